// Vee-dipole current builder and induced-EMF impedance.
#include "vee_dipole.h"

#include <array>
#include <cmath>

#include "constants.h"
#include "current.h"
#include "io.h"
#include "nearfield.h"
#include "vector3.h"

using num::D;
using num::store;

namespace {

void write_header(int IU, int np, float ak) {
    engine::CurrentHeader h;
    h.NP = np;
    h.ITYPE = engine::KIND_ELECTRIC;
    h.AK = ak;
    engine::write_current_header(IU, h);
}

// The mirror image in z = 0 of a position and an electric moment.
void mirror(float* pos, num::complex* J) {
    // J[2] keeps its sign: a perfectly conducting plane reverses the horizontal parts of a moment
    // in the image but not the vertical part.
    pos[2] = -pos[2];
    J[0] = -J[0];
    J[1] = -J[1];
}

}  // namespace

void WEKCUR(float FREQ, const float* ORG, float L, const float* DIR1, const float* DIR2, int N,
            num::complex CUR, int MODE, int IU) {
    const float wavelength = store(D(constants::LIGHT_SPEED) / D(FREQ));
    float k = store(2.0 * D(constants::PI) / D(wavelength));

    long first = 1;  // the first element written
    int np = 2 * N;
    if (MODE == 1) {
        // Relies on a mode-0 call with the same N having filled elements 1 to 2N. With N = 10 this
        // call sets the count to 40 and writes elements 21 to 40.
        np = 4 * N;
        first = 2L * N + 1;
    } else if (MODE == 2 || MODE == 3) {
        engine::CurrentHeader head;
        if (!engine::read_current_header(IU, head)) io::fatal("vee dipole: current file has no header to append to");
        const int old = head.NP;
        // The file's wavenumber replaces the one formed from FREQ, so in modes 2 and 3 FREQ has no
        // effect on the elements.
        k = head.AK;
        np = old + 2 * N;
        first = old + 1L;
    }
    engine::require_element_capacity(np, "vee dipole");
    write_header(IU, np, k);

    const bool image = (MODE == 1 || MODE == 3);
    // An arm is L/2 long, hence the 2N. For L = 1 and N = 5, ds is 0.1 and the elements sit at s =
    // 0.05, 0.15 up to 0.45, never on the feed or the tip.
    const float ds = store(D(L) / (2.0 * N));
    const float half = store(D(L) / 2.0);
    long element = first;
    const float* dirs[2] = {DIR1, DIR2};
    for (int arm = 0; arm < 2; ++arm) {
        const double sign = arm == 0 ? 1.0 : -1.0;
        const float* u = dirs[arm];
        for (int j = 1; j <= N; ++j) {
            const float s = store((j - 0.5) * D(ds));
            engine::CurrentElement e;
            VLINC(1.0f, ORG, s, u, e.position.data());
            const num::complex a = store(num::D(CUR) * (sign * std::sin(D(k) * (D(half) - D(s))) * D(ds)));
            for (int c = 0; c < 3; ++c) e.J[c] = store(num::D(a) * D(u[c]));
            if (image) mirror(e.position.data(), e.J.data());
            engine::write_current_element(IU, element++, e);
        }
    }
}

// Sums the field of the loaded set along the receiving arms, weighted by the receiving current.
// The source set and CURRENP.AK must therefore be in place before the call.
void WEKMUC(const float* ORG, float L1, float L2, const float* DIR1, const float* DIR2, int N,
            num::complex& Z) {
    const float ak = CURRENP.AK;
    Z = num::complex(0.0f, 0.0f);
    const float ds = store(D(L1) / (2.0 * N));
    const float half = store(D(L1) / 2.0);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // the arm along DIR2 first (current against it), then the arm along DIR1
    const float* dirs[2] = {DIR2, DIR1};
    // These signs pair with the swapped order of dirs; changing one array without the other
    // reverses the receiving current and the sign of Z.
    const double weights[2] = {-1.0, 1.0};
    for (int arm = 0; arm < 2; ++arm) {
        const float* u = dirs[arm];
        for (int j = 1; j <= N; ++j) {
            const float s = store((j - 0.5) * D(ds));
            const float w = store(weights[arm] * std::sin(D(ak) * (D(half) - D(s))));
            std::array<float, 3> p{};
            VLINC(1.0f, ORG, s, u, p.data());
            std::array<num::complex, 3> E{}, H{};
            NFPATR(zero, p.data(), E.data(), H.data());
            const num::dcomplex along = num::D(E[0]) * D(u[0]) + num::D(E[1]) * D(u[1]) + num::D(E[2]) * D(u[2]);
            // Z is rounded to single precision after each point, so the order of arms and points
            // can affect its last digits.
            Z = store(num::D(Z) + along * D(w) * D(ds));
        }
    }
    // L2 enters only here, as the feed current of the source vee. For two half-wave vees both
    // sines are 1.
    const double feeds = std::sin(D(ak) * D(L1) / 2.0) * std::sin(D(ak) * D(L2) / 2.0);
    Z = store(-num::D(Z) / feeds);
}

void WEKCMG(float FREQ, const float* ORG, float L, float RAD, const float* DIR1, const float* DIR2,
            int N, float& CMAG, int IGRND, int IU, num::complex& ZS, int decimals) {
    WEKCUR(FREQ, ORG, L, DIR1, DIR2, N, num::complex(1.0f, 0.0f), 0, IU);
    // Must come between WEKCUR and WEKMUC, which integrates the set in memory and not the file.
    CURCOM(IU);

    // The shift along y keeps the test line off the source axis, where the field is singular. It
    // is perpendicular to the arms only if they lie in a plane of constant y.
    const float displaced[3] = {ORG[0], store(D(ORG[1]) + D(RAD)), ORG[2]};
    WEKMUC(displaced, L, L, DIR1, DIR2, N, ZS);

    if (IGRND == 1) {
        const float mirrored[3] = {ORG[0], ORG[1], -ORG[2]};
        const float dir1[3] = {DIR1[0], DIR1[1], -DIR1[2]};
        const float dir2[3] = {DIR2[0], DIR2[1], -DIR2[2]};
        num::complex ZM;
        WEKMUC(mirrored, L, L, dir1, dir2, N, ZM);
        // The mirrored vee carries (Jx, Jy, -Jz), exactly the negative of the true image moment,
        // so its share is subtracted whole.
        const num::complex total = store(num::D(ZS) - num::D(ZM));
        auto pair = [decimals](num::complex z) {
            return io::F(z.real(), 9, decimals) + io::F(z.imag(), 9, decimals);
        };
        const std::string lines[3] = {
            " Dipole Self impedance:     " + pair(ZS),
            "        Mutual impedance:   " + pair(ZM),
            "        Total impedance:    " + pair(total),
        };
        for (const auto& line : lines) io::write_record(io::CONSOLE, line);
        for (const auto& line : lines) io::write_record(channels::LISTING, line);
        // the image carries the opposite horizontal current: its share is -ZM
        ZS = total;
    }
    // For Re ZS = 64 and a feed factor of 1, CMAG is 1/8 and the power is 64 x (1/8)^2 / 2 = 1/2.
    CMAG = store(1.0 / (std::sqrt(D(ZS.real())) * vee::feed_factor(FREQ, L)));
}

namespace vee {

double feed_factor(float FREQ, float L) {
    return std::sin(D(constants::PI) * D(L) * D(FREQ) / D(constants::LIGHT_SPEED));
}

bool vee_feed_usable(float FREQ, float L, num::complex ZS, float CMAG) {
    return feed_factor(FREQ, L) != 0.0 && std::isfinite(ZS.real()) && std::isfinite(ZS.imag()) && ZS.real() > 0.0f &&
           std::isfinite(CMAG);
}

}  // namespace vee
