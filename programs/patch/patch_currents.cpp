// Circular, rectangular and square patch builders.
#include "patch_currents.h"

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "beamwidth.h"
#include "constants.h"
#include "current.h"
#include "quadrature.h"

using num::D;
using num::store;

namespace {

constexpr float ROOT2 = 1.4142135f;  // the quadrature split by sqrt 2
constexpr float HALF_PI = 1.5707964f;

// Rim amplitudes t of the circular patch by radius in wavelengths, one column
// per mode order 0 to 4 and one for every order of 5 or more.
constexpr std::array<float, patch::RIM_TABLE_ROWS> RIM_X = {
    0.06f, 0.07f, 0.08f, 0.09f, 0.10f, 0.11f, 0.12f, 0.14f, 0.16f, 0.18f, 0.20f, 0.22f,
    0.24f, 0.26f, 0.28f, 0.30f, 0.35f, 0.40f, 0.45f, 0.50f, 0.55f, 0.60f, 0.65f, 0.70f};
// RIM_T is indexed by mode order first, and entry i of an order belongs to RIM_X[i]. A new radius
// must go into RIM_X and all six orders at the same place, with RIM_TABLE_ROWS raised; a forgotten
// trailing value still compiles and reads as 0.
constexpr std::array<std::array<float, patch::RIM_TABLE_ROWS>, 6> RIM_T = {{
    {100.26f, 85.828f, 74.985f, 66.538f, 59.767f, 54.214f, 49.576f, 42.257f, 36.731f, 32.397f, 28.896f, 25.997f,
     23.547f, 21.438f, 19.596f, 17.797f, 15.19f, 13.723f, 13.135f, 13.211f, 13.763f, 14.497f, 14.799f, 14.158f},
    {103.53f, 89.652f, 79.381f, 71.514f, 65.335f, 60.387f, 56.367f, 50.325f, 46.138f, 43.205f, 41.159f, 39.749f,
     38.78f, 38.08f, 37.474f, 36.783f, 33.75f, 28.687f, 23.397f, 19.268f, 16.472f, 14.748f, 13.842f, 13.581f},
    {129.016f, 110.306f, 96.234f, 85.252f, 76.433f, 69.186f, 63.116f, 53.497f, 46.18f, 40.388f, 35.655f, 31.678f,
     28.258f, 25.325f, 23.033f, 21.25f, 18.334f, 16.81f, 17.027f, 17.065f, 16.283f, 14.627f, 12.657f, 11.013f},
    {148.38f, 127.04f, 111.02f, 98.546f, 88.548f, 80.352f, 73.509f, 62.719f, 54.582f, 48.074f, 43.074f, 38.831f,
     35.256f, 32.192f, 29.526f, 27.174f, 22.287f, 18.332f, 15.131f, 13.144f, 11.973f, 11.86f, 12.264f, 12.333f},
    {162.76f, 139.43f, 121.92f, 108.29f, 97.375f, 88.435f, 80.98f, 69.242f, 60.414f, 53.525f, 47.992f, 43.445f,
     39.635f, 36.393f, 33.594f, 31.15f, 26.182f, 22.338f, 19.218f, 16.571f, 14.222f, 12.072f, 10.538f, 9.5747f},
    {174.29f, 149.41f, 130.74f, 116.02f, 104.39f, 94.885f, 86.897f, 74.376f, 64.968f, 57.632f, 51.753f, 46.93f,
     42.897f, 39.475f, 36.53f, 33.966f, 28.796f, 24.856f, 21.727f, 19.155f, 16.972f, 15.065f, 13.346f, 11.744f},
}};

// Edge amplitudes t of the square patch by side in wavelengths.
constexpr std::array<float, patch::EDGE_TABLE_ROWS> EDGE_X = {
    0.10f, 0.12f, 0.14f, 0.16f, 0.18f, 0.20f, 0.22f, 0.24f, 0.26f, 0.28f, 0.30f,
    0.32f, 0.34f, 0.36f, 0.38f, 0.40f, 0.42f, 0.44f, 0.46f, 0.48f, 0.50f, 0.52f};
constexpr std::array<float, patch::EDGE_TABLE_ROWS> EDGE_T = {
    111.6f, 93.759f, 81.13f, 71.755f, 64.546f, 58.848f, 54.246f, 50.458f, 47.292f, 44.606f, 42.296f,
    40.283f, 38.504f, 36.911f, 35.464f, 34.131f, 32.885f, 31.707f, 30.579f, 29.49f, 28.431f, 27.398f};

// Inverse of unit_power_amplitude, so a builder recovers the table's t. For order 1 at radius
// 0.10, t = 65.335 gives half = 32.6675 and a result of about 9.371e-4, and 2 sqrt(1/9.371e-4) is
// 65.335 again. A t of zero would divide by zero.
float power_from_amplitude(float t) {
    const float half = store(D(t) / 2.0);
    return store(1.0 / (D(half) * D(half)));
}

// 2 sqrt(1/G): the amplitude that gives unit power when G is the power of
// unit amplitude (in the measure 1/(t/2)^2 of the tables).
float unit_power_amplitude(float G) { return store(2.0 * std::sqrt(1.0 / D(G))); }

// F is in GHz and the result in radians per metre, so LIGHT_SPEED has to be in metre-GHz for
// lambda to come out in metres.
float wavenumber(float F) {
    const float lambda = store(D(constants::LIGHT_SPEED) / D(F));
    return store(2.0 * D(constants::PI) / D(lambda));
}

engine::CurrentElement magnetic_element(const float* pos, const num::complex* M) {
    engine::CurrentElement e;
    for (int c = 0; c < 3; ++c) {
        e.position[c] = pos[c];
        e.M[c] = M[c];
    }
    return e;
}

// The header and the elements into the file, all of them or, when a word of
// one is not a finite number, none (false): a set beyond single precision
// never reaches the file.
// The set as written goes to `set` when one is given.
bool write_patch(int IU, const engine::CurrentHeader& h, const std::vector<engine::CurrentElement>& elements,
                 engine::CurrentSet* set) {
    if (!engine::is_finite(h)) return false;
    for (const auto& e : elements)
        if (!engine::is_finite(e)) return false;
    engine::write_current_header(IU, h);
    long record = 1;  // element number: record 2 onwards
    for (const auto& e : elements) engine::write_current_element(IU, record++, e);
    if (set != nullptr) {
        *set = engine::CurrentSet{};
        set->set_NP(h.NP);
        set->set_ITYPE(h.ITYPE);
        set->set_AK(h.AK);
        for (int i = 0; i < set->elements() && i < static_cast<int>(elements.size()); ++i) {
            const engine::CurrentElement& e = elements[static_cast<std::size_t>(i)];
            set->RP(i) = e.position;
            set->CJ(i) = e.J;
            set->CM(i) = e.M;
        }
    }
    return true;
}

// The moment amp J D of one element.
void scaled_moment(float amp, const num::complex* J, float step, num::complex* M) {
    // The factors are real, so each component keeps its phase. The cell length turns a current
    // into a moment, which makes the total over an edge or rim nearly independent of the number of
    // cells.
    for (int c = 0; c < 3; ++c)
        M[c] = num::complex(store(D(amp) * D(J[c].real()) * D(step)), store(D(amp) * D(J[c].imag()) * D(step)));
}

// The amplitude of a patch whose quadrature mode, of weight POL, radiates
// `ratio` times the power of its linear mode: the two modes are orthogonal,
// so (w + j POL q)/sqrt 2 radiates (1 + POL^2 ratio)/2 of the linear mode's
// power, and the amplitude is scaled back to unit power.  POL = 0, and
// POL = +-1 with ratio 1, keep the amplitude as it is.
float weighted_amplitude(float amp, float POL, double ratio) {
    if (POL == 0.0f) return amp;
    const double share = (1.0 + D(POL) * D(POL) * ratio) / 2.0;
    return store(D(amp) / std::sqrt(share));
}

// The four edges of a rectangle, N cells each at their midpoints.
std::vector<engine::CurrentElement> edges(float L, float W, float POL, int N, float R, float amp) {
    std::vector<engine::CurrentElement> out;
    if (N < 1) return out;
    out.reserve(4 * static_cast<std::size_t>(N));
    const float DW = store(D(W) / N);
    const float DL = store(D(L) / N);
    for (int E = 1; E <= 4; ++E) {
        const float step = (E == 1 || E == 3) ? DW : DL;
        for (int j = 1; j <= N; ++j) {
            const float u = store((j - 0.5) * D(step));
            float pos[3];
            num::complex J[3], M[3];
            LUMERM(u, L, W, pos, J, E, POL, R);
            scaled_moment(amp, J, step, M);
            out.push_back(magnetic_element(pos, M));
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Circular patch
// ---------------------------------------------------------------------------

float CRADCN(float X, int M) {
    // The clamp keeps the index inside the six columns: order 7 reads column 5, and a negative
    // order reads column 0.
    const int column = M < 0 ? 0 : (M > 5 ? 5 : M);
    const float t = ALINP(X, RIM_X.data(), RIM_T[column].data(), patch::RIM_TABLE_ROWS, 3);
    return power_from_amplitude(t);
}

// The current follows the rim's tangent (-sin phi, cos phi), weighted by cos(M phi). A non-zero
// POL puts a second pattern in the imaginary part, a quarter period away in time. A must not be
// zero, since phi is S / A.
void KOBERM(float S, float A, float* POS, num::complex* J, float POL, int M) {
    const float phi = store(D(S) / D(A));
    POS[0] = store(D(A) * std::cos(D(phi)));
    POS[1] = store(D(A) * std::sin(D(phi)));
    POS[2] = 0.0f;
    const float w = store(std::cos(D(static_cast<float>(M)) * D(phi)));
    const double s = std::sin(D(phi)), c = std::cos(D(phi));
    if (POL == 0.0f) {
        J[0] = num::complex(store(-s * D(w)), 0.0f);
        J[1] = num::complex(store(c * D(w)), 0.0f);
    } else {
        // For M = 1 the second weight is cos(phi - pi/2) = sin phi, the first pattern turned by 90
        // degrees. The test on M also keeps M = 0 away from the division.
        const float psi = M < 2 ? store(D(static_cast<float>(M)) * D(phi) - D(HALF_PI))
                                : store(D(static_cast<float>(M)) * D(phi) - D(HALF_PI) / M);
        const double q = D(POL) * std::cos(D(psi));  // quadrature weight
        J[0] = num::complex(store(-s * D(w) / D(ROOT2)), store(-s * q / D(ROOT2)));
        J[1] = num::complex(store(c * D(w) / D(ROOT2)), store(c * q / D(ROOT2)));
    }
    J[2] = num::complex(0.0f, 0.0f);
}

bool CPACUR(float A, float F, float POL, int M, int N, int IU, engine::CurrentSet* set) {
    const float lambda = store(D(constants::LIGHT_SPEED) / D(F));
    const float k = wavenumber(F);
    const float G = CRADCN(store(D(A) / D(lambda)), M);
    // The quadrature mode cos(M phi - pi/2) of M = 1 (and the rotated
    // cos(M phi) of higher orders) radiates the power of the linear mode.
    const float amp = weighted_amplitude(unit_power_amplitude(G), POL, 1.0);
    engine::require_element_capacity(N, "circular patch");
    std::vector<engine::CurrentElement> ring;
    const float delta = store(2.0 * D(constants::PI) * D(A) / N);
    for (int i = 1; i <= N; ++i) {
        const float s = store((i - 1) * D(delta));
        float pos[3];
        num::complex J[3], Mo[3];
        KOBERM(s, A, pos, J, POL, M);
        scaled_moment(amp, J, delta, Mo);
        ring.push_back(magnetic_element(pos, Mo));
    }
    return write_patch(IU, {N, engine::KIND_MAGNETIC, k}, ring, set);
}

// ---------------------------------------------------------------------------
// Rectangular patch
// ---------------------------------------------------------------------------

void LUMERM(float U, float L, float W, float* POS, num::complex* J, int E, float POL, float R) {
    // R shifts weight between the halves of the patch: the sides at +L/2 and +W/2 get sqrt R, the
    // opposite ones 1/sqrt R. R = 4 gives 2 and 0.5, R = 1 leaves both equal. R must be positive,
    // or the weights become infinite or NaN.
    const float root = store(std::sqrt(D(R)));
    const float inverse = store(1.0 / D(root));
    POS[2] = 0.0f;
    J[2] = num::complex(0.0f, 0.0f);
    if (E < 1 || E > 4) return;
    const bool along_y = (E == 1 || E == 3);
    float coord;
    if (along_y) {
        POS[0] = store((E == 1 ? 0.5 : -0.5) * D(L));
        coord = store(D(U) - D(W) / 2.0);
        POS[1] = coord;
    } else {
        coord = store(D(U) - D(L) / 2.0);
        POS[0] = coord;
        POS[1] = store((E == 2 ? 0.5 : -0.5) * D(W));
    }
    // Along an edge the weight changes at its midpoint; a coordinate of exactly zero counts with
    // the positive half.
    const float g = coord < 0.0f ? inverse : root;
    // sine of pi times the coordinate in metres over 2
    const double sine = std::sin(D(constants::PI) * D(coord) / 2.0);
    double re = 0.0, im = 0.0;
    // The part that is constant along the edge is real on edges 1 and 3 and imaginary on edges 2
    // and 4. The sine parts have opposite signs on opposite edges. With POL = 0 the imaginary part
    // is dropped below.
    switch (E) {
        case 1: re = D(root); im = -D(POL) * D(g) * sine; break;
        case 2: re = -D(g) * sine; im = -D(POL) * D(root); break;
        case 3: re = D(inverse); im = D(POL) * D(g) * sine; break;
        case 4: re = D(g) * sine; im = -D(POL) * D(inverse); break;
    }
    num::complex value;
    if (POL == 0.0f) {
        value = num::complex(store(re), 0.0f);
    } else {
        value = num::complex(store(re / D(ROOT2)), store(im / D(ROOT2)));
    }
    const num::complex zero(0.0f, 0.0f);
    J[0] = along_y ? zero : value;
    J[1] = along_y ? value : zero;
}

float PRIN2::operator()(float azimuth) const {
    const double phi = D(azimuth);
    const double st = D(sin_theta);
    const float a = store(std::sin(D(half_kw) * st * std::sin(phi)));
    const float q = store(D(a) * std::cos(phi) / (D(constants::PI) * std::sin(phi) * st));
    const double s = 2.0 * D(a) * D(slot) / D(constants::PI);
    return store(D(q) * D(q) + s * s);
}

float PRIN::operator()(float elevation) const {
    const double theta = D(elevation);
    PRIN2 inner;
    inner.half_kw = half_kw;
    const float ct = store(std::cos(theta));
    inner.sin_theta = store(std::sin(theta));
    inner.slot = store(D(ct) * D(inner.sin_theta) / (D(ct) * D(ct) - D(ratio)));
    float I = 0.0f;
    GLIN2(-1.570796f, 1.570796f, inner, 16, I);
    const double array = std::cos(D(half_kl) * std::cos(theta));
    return store(4.0 * D(I) * array * array * std::sin(theta));
}

void MPPRD(float W, float L, float F, float& P) {
    const float k = store(20.958446 * D(F));
    PRIN outer;
    outer.half_kw = store(D(k) * D(W) / 2.0);
    outer.half_kl = store(D(k) * D(L) / 2.0);
    const double r = D(constants::PI) / (D(k) * D(L));
    outer.ratio = store(r * r);
    float S = 0.0f;
    GLIN1(0.0f, constants::PI, outer, 16, S);
    P = store(D(S) / D(constants::ETA0));
}

namespace {
// Radiated power, on an arbitrary common scale, of the edge currents of one
// mode of the rectangle (the linear mode, or the quadrature mode alone):
// N_MODEL elements per edge, |r x F|^2 = |F|^2 - |r . F|^2 of their array
// factor F integrated over the upper half space by the midpoint rule in
// double precision.  Only the ratio of two such powers is used.
double edge_mode_power(float L, float W, float F, bool quadrature) {
    constexpr int N_MODEL = 16, N_THETA = 45, N_PHI = 90;
    const double k = 2.0 * D(constants::PI) * D(F) / D(constants::LIGHT_SPEED);
    struct Source {
        double x, y;
        std::complex<double> mx, my;
    };
    std::vector<Source> sources;
    for (int E = 1; E <= 4; ++E) {
        const double step = (E == 1 || E == 3) ? D(W) / N_MODEL : D(L) / N_MODEL;
        for (int j = 1; j <= N_MODEL; ++j) {
            float pos[3];
            num::complex lin[3], mixed[3];
            LUMERM(store((j - 0.5) * step), L, W, pos, lin, E, 0.0f, 1.0f);
            LUMERM(store((j - 0.5) * step), L, W, pos, mixed, E, 1.0f, 1.0f);
            // (lin + quad)/sqrt 2 with POL = 1: the quadrature part alone.
            auto part = [&](int c) {
                return quadrature ? std::sqrt(2.0) * D(mixed[c]) - D(lin[c]) : num::dcomplex(D(lin[c]));
            };
            sources.push_back({D(pos[0]), D(pos[1]), part(0) * step, part(1) * step});
        }
    }
    const double dt = D(constants::DPI) / 2.0 / N_THETA, dp = 2.0 * D(constants::DPI) / N_PHI;
    double sum = 0.0;
    for (int i = 0; i < N_THETA; ++i) {
        const double th = (i + 0.5) * dt, st = std::sin(th);
        for (int j = 0; j < N_PHI; ++j) {
            const double ph = (j + 0.5) * dp, ux = st * std::cos(ph), uy = st * std::sin(ph);
            std::complex<double> fx, fy;
            for (const Source& src : sources) {
                const std::complex<double> e = std::polar(1.0, k * (src.x * ux + src.y * uy));
                fx += src.mx * e;
                fy += src.my * e;
            }
            const std::complex<double> along = ux * fx + uy * fy;
            sum += (std::norm(fx) + std::norm(fy) - std::norm(along)) * st;
        }
    }
    return sum * dt * dp;
}
}  // namespace

bool RPACUR(float L, float W, float F, float POL, int N, int IU, float R, engine::CurrentSet* set) {
    const float k = wavenumber(F);
    float P = 0.0f;
    MPPRD(W, L, F, P);
    // The quadrature mode drives the other pair of edges (the slots of
    // length L across the width W); its share of the power is that of its
    // edge currents against the linear mode's (1 for a square).
    double ratio = 1.0;
    if (POL != 0.0f && L != W) ratio = edge_mode_power(L, W, F, true) / edge_mode_power(L, W, F, false);
    const float amp = weighted_amplitude(unit_power_amplitude(P), POL, ratio);
    engine::require_element_capacity(4L * N, "rectangular patch");
    return write_patch(IU, {4 * N, engine::KIND_MAGNETIC, k}, edges(L, W, POL, N, R, amp), set);
}

// ---------------------------------------------------------------------------
// Square patch
// ---------------------------------------------------------------------------

float RRADCN(float X) {
    // At side 0.50 the table's t = 28.431 gives 1/14.2155^2, about 4.95e-3.
    const float t = ALINP(X, EDGE_X.data(), EDGE_T.data(), patch::EDGE_TABLE_ROWS, 3);
    return power_from_amplitude(t);
}

bool SPACUR(float W, float F, float POL, int N, int IU, float R, engine::CurrentSet* set) {
    const float lambda = store(D(constants::LIGHT_SPEED) / D(F));
    const float k = wavenumber(F);
    const float G = RRADCN(store(D(W) / D(lambda)));
    // The quadrature mode is the linear one turned by 90 degrees.
    const float amp = weighted_amplitude(unit_power_amplitude(G), POL, 1.0);
    engine::require_element_capacity(4L * N, "square patch");
    return write_patch(IU, {4 * N, engine::KIND_MAGNETIC, k}, edges(W, W, POL, N, R, amp), set);
}
