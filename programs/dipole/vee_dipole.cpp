// Vee-dipole current builder and induced-EMF impedance.
#include "vee_dipole.h"

#include <array>
#include <cmath>
#include <vector>

#include "constants.h"
#include "current.h"
#include "io.h"
#include "nearfield.h"
#include "threads.h"
#include "vector3.h"

using num::D;
using num::store;

namespace {

// The mirror image in z = 0 of a position and an electric moment.
void mirror(float* pos, num::complex* J) {
    // The vertical moment keeps its sign: an element at (1, 2, 3) with moment (a, b, c) becomes
    // one at (1, 2, -3) with (-a, -b, c).
    pos[2] = -pos[2];
    J[0] = -J[0];
    J[1] = -J[1];
}

engine::Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// Field points of the impedance sum that pay for one more thread (a point
// sums the field of the whole set: some microseconds each).
constexpr double POINTS_PER_THREAD = 16.0;

}  // namespace

namespace vee {

void vee_currents(engine::CurrentSet& set, float FREQ, const engine::Vec3& ORG, float L, const engine::Vec3& DIR1,
                  const engine::Vec3& DIR2, int N, num::complex CUR, VeeMode mode, int channel) {
    const float wavelength = store(D(constants::LIGHT_SPEED) / D(FREQ));
    float k = store(2.0 * D(constants::PI) / D(wavelength));

    // Element numbers count from 1, as the file records do. With N = 10, NewImage gives np = 40
    // and fills elements 21 to 40, leaving the set's first 20 entries untouched.
    long first = 1;  // the first element written
    int np = 2 * N;
    if (mode == VeeMode::NewImage) {
        np = 4 * N;
        first = 2L * N + 1;
    } else if (mode == VeeMode::AppendVee || mode == VeeMode::AppendImage) {
        // The old count must be read before set_NP replaces it. Taking k from the set means FREQ
        // has no effect when appending, so all the elements share one wavenumber.
        const int old = set.NP();
        k = set.AK();
        np = old + 2 * N;
        first = old + 1L;
    }
    engine::require_element_capacity(np, "vee dipole");
    set.set_NP(np);
    set.set_ITYPE(engine::KIND_ELECTRIC);
    set.set_AK(k);
    engine::write_current_header(channel, {np, engine::KIND_ELECTRIC, k});

    const bool image = (mode == VeeMode::NewImage || mode == VeeMode::AppendImage);
    // With L = 0.5 and N = 10, ds is 0.025 and the elements sit at s = 0.0125 to 0.2375 on each
    // arm, so none falls on the feed or on an arm's end.
    const float ds = store(D(L) / (2.0 * N));
    const float half = store(D(L) / 2.0);
    long element = first;
    const engine::Vec3* dirs[2] = {&DIR1, &DIR2};
    for (int arm = 0; arm < 2; ++arm) {
        const double sign = arm == 0 ? 1.0 : -1.0;
        const float* u = dirs[arm]->data();
        for (int j = 1; j <= N; ++j) {
            const float s = store((j - 0.5) * D(ds));
            engine::CurrentElement e;
            VLINC(1.0f, ORG.data(), s, u, e.position.data());
            const num::complex a = store(num::D(CUR) * (sign * std::sin(D(k) * (D(half) - D(s))) * D(ds)));
            for (int c = 0; c < 3; ++c) e.J[c] = store(num::D(a) * D(u[c]));
            // Mirroring comes after ORG has been added, because the reflection is in the plane z =
            // 0 and not about the feed, and before the write, so that file and set hold the same
            // element.
            if (image) mirror(e.position.data(), e.J.data());
            engine::write_current_element(channel, element, e);
            const int i = static_cast<int>(element - 1);
            set.RP(i) = e.position;
            set.EAREA(i) = 0.0f;
            set.CJ(i) = e.J;
            set.CM(i) = engine::Moment{};
            ++element;
        }
    }
}

// Adds up field times current along the receiving vee and divides by both feed factors. The set
// must have been built with unit scale and length L2; its own wavenumber is used for the receiving
// current too.
num::complex vee_mutual(const engine::CurrentSet& set, const engine::Vec3& ORG, float L1, float L2,
                        const engine::Vec3& DIR1, const engine::Vec3& DIR2, int N) {
    const float ak = set.AK();
    num::complex Z(0.0f, 0.0f);
    const float ds = store(D(L1) / (2.0 * N));
    const float half = store(D(L1) / 2.0);
    // the arm along DIR2 first (current against it), then the arm along DIR1
    const engine::Vec3* dirs[2] = {&DIR2, &DIR1};
    // Paired by index with dirs, so the two orders must change together.
    const double weights[2] = {-1.0, 1.0};
    // The field along the arm at each point (point k: arm k / N, segment
    // k % N + 1), the points shared out over the threads once the first has
    // made the engine's copy of the set; then the sum in the points' order.
    const int points = N > 0 ? 2 * N : 0;
    // Sized before the threads start; each point writes only its own slot, so no lock is needed.
    std::vector<num::dcomplex> along(static_cast<std::size_t>(points));
    auto field_along = [&](long k) {
        // With N = 10, point 13 is on dirs[1] at s = 3.5 ds; the sum below finds it again as arm
        // 1, j = 4.
        const float* u = dirs[k / N]->data();
        const float s = store((k % N + 0.5) * D(ds));
        engine::Vec3 p{};
        VLINC(1.0f, ORG.data(), s, u, p.data());
        std::array<num::complex, 3> E{}, H{};
        engine::near_field(set, engine::ORIGIN, p, E.data(), H.data());
        along[static_cast<std::size_t>(k)] =
            num::D(E[0]) * D(u[0]) + num::D(E[1]) * D(u[1]) + num::D(E[2]) * D(u[2]);
    };
    // With no segments this guard also keeps field_along from dividing by N = 0.
    if (points > 0) {
        field_along(0);
        engine::detail::parallel_for(points - 1, [&](long k) { field_along(k + 1); },
                                     engine::detail::threads_for(points - 1.0, POINTS_PER_THREAD));
    }
    for (int arm = 0; arm < 2; ++arm) {
        for (int j = 1; j <= N; ++j) {
            const float s = store((j - 0.5) * D(ds));
            const float w = store(weights[arm] * std::sin(D(ak) * (D(half) - D(s))));
            // Z is rounded to single precision after every term, so the result depends on the
            // order of addition; summing serially keeps it independent of the number of threads.
            Z = store(num::D(Z) + along[static_cast<std::size_t>(arm * N + j - 1)] * D(w) * D(ds));
        }
    }
    // For two half-wave vees both sines are 1 and the impedance is simply minus the sum.
    const double feeds = std::sin(D(ak) * D(L1) / 2.0) * std::sin(D(ak) * D(L2) / 2.0);
    return store(-num::D(Z) / feeds);
}

FeedScale vee_feed(float FREQ, const engine::Vec3& ORG, float L, float RAD, const engine::Vec3& DIR1,
              const engine::Vec3& DIR2, int N, Ground ground, int channel, int decimals) {
    FeedScale f;
    vee_currents(f.vee, FREQ, ORG, L, DIR1, DIR2, N, num::complex(1.0f, 0.0f), VeeMode::NewVee, channel);

    // Without this shift the field points would coincide with the set's elements, which use the
    // same N and spacing, and the field of a point element is singular there.
    const engine::Vec3 displaced = {ORG[0], store(D(ORG[1]) + D(RAD)), ORG[2]};
    f.ZS = vee_mutual(f.vee, displaced, L, L, DIR1, DIR2, N);

    if (ground == Ground::Plane) {
        // The receiving vee is reflected instead of the source, so the set built above serves both
        // terms. No radius shift is added here.
        const engine::Vec3 mirrored = {ORG[0], ORG[1], -ORG[2]};
        const engine::Vec3 dir1 = {DIR1[0], DIR1[1], -DIR1[2]};
        const engine::Vec3 dir2 = {DIR2[0], DIR2[1], -DIR2[2]};
        const num::complex ZM = vee_mutual(f.vee, mirrored, L, L, dir1, dir2, N);
        const num::complex total = store(num::D(f.ZS) - num::D(ZM));
        auto pair = [decimals](num::complex z) {
            return io::F(z.real(), 9, decimals) + io::F(z.imag(), 9, decimals);
        };
        // Formatted before ZS is replaced by the total, so the first line shows the value without
        // the ground plane.
        const std::string lines[3] = {
            " Dipole Self impedance:     " + pair(f.ZS),
            "        Mutual impedance:   " + pair(ZM),
            "        Total impedance:    " + pair(total),
        };
        for (const auto& line : lines) io::write_record(io::CONSOLE, line);
        for (const auto& line : lines) io::write_record(channels::LISTING, line);
        // the image carries the opposite horizontal current: its share is -ZM
        f.ZS = total;
    }
    // With Re ZS = 64 and a feed factor of 0.5, CMAG is 0.25; the feed current is then 0.125 and
    // the power 0.5 x 0.125^2 x 64 = 1/2. Where the feed factor is negative, as at 1.5
    // wavelengths, CMAG is negative too and the feed current stays positive.
    f.CMAG = store(1.0 / (std::sqrt(D(f.ZS.real())) * feed_factor(FREQ, L)));
    return f;
}

}  // namespace vee

void WEKCUR(float FREQ, const float* ORG, float L, const float* DIR1, const float* DIR2, int N,
            num::complex CUR, int MODE, int IU) {
    // Only a carrier for the count and wavenumber: the file's earlier elements are not loaded, and
    // the set is dropped on return.
    engine::CurrentSet set;
    if (MODE == 2 || MODE == 3) {
        engine::CurrentHeader head;
        if (!engine::read_current_header(IU, head)) io::fatal("vee dipole: current file has no header to append to");
        set.set_NP(head.NP);
        set.set_AK(head.AK);
    }
    // Any MODE other than 1, 2 or 3 starts a new vee.
    const vee::VeeMode mode = MODE == 1   ? vee::VeeMode::NewImage
                              : MODE == 2 ? vee::VeeMode::AppendVee
                              : MODE == 3 ? vee::VeeMode::AppendImage
                                          : vee::VeeMode::NewVee;
    vee::vee_currents(set, FREQ, vec(ORG), L, vec(DIR1), vec(DIR2), N, CUR, mode, IU);
}

void WEKMUC(const float* ORG, float L1, float L2, const float* DIR1, const float* DIR2, int N,
            num::complex& Z) {
    // CURRENP must already hold the transmitting vee, for instance from WEKCMG, since its
    // wavenumber is used as well.
    Z = vee::vee_mutual(CURRENP, vec(ORG), L1, L2, vec(DIR1), vec(DIR2), N);
}

void WEKCMG(float FREQ, const float* ORG, float L, float RAD, const float* DIR1, const float* DIR2,
            int N, float& CMAG, int IGRND, int IU, num::complex& ZS, int decimals) {
    vee::FeedScale f = vee::vee_feed(FREQ, vec(ORG), L, RAD, vec(DIR1), vec(DIR2), N,
                                IGRND == 1 ? vee::Ground::Plane : vee::Ground::Free, IU, decimals);
    CMAG = f.CMAG;
    ZS = f.ZS;
    // Replaces whatever the system's set held, so a following WEKMUC sees this vee at unit scale,
    // not multiplied by CMAG.
    CURRENP = std::move(f.vee);
}

namespace vee {

// This is k L/2 written as pi L / wavelength: a half-wave vee gives 1, a sixth of a wavelength
// 0.5.
double feed_factor(float FREQ, float L) {
    return std::sin(D(constants::PI) * D(L) * D(FREQ) / D(constants::LIGHT_SPEED));
}

// FREQ and L must be those given to vee_feed. A negative CMAG passes, as only its finiteness
// matters.
bool vee_feed_usable(float FREQ, float L, num::complex ZS, float CMAG) {
    return feed_factor(FREQ, L) != 0.0 && std::isfinite(ZS.real()) && std::isfinite(ZS.imag()) && ZS.real() > 0.0f &&
           std::isfinite(CMAG);
}

}  // namespace vee
