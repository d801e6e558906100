// Circular-patch gain table and physical-optics surface cells.
#include "patch_auxiliary.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "beamwidth.h"
#include "constants.h"
#include "current.h"
#include "io.h"
#include "nearfield.h"
#include "vector3.h"

using num::D;
using num::store;

namespace {

constexpr int GAIN_ROWS = 25;
// Radius in wavelengths, 0.06 to 0.30 in steps of 0.01.
constexpr std::array<float, GAIN_ROWS> GAIN_X = {
    0.06f, 0.07f, 0.08f, 0.09f, 0.10f, 0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f, 0.17f, 0.18f,
    0.19f, 0.20f, 0.21f, 0.22f, 0.23f, 0.24f, 0.25f, 0.26f, 0.27f, 0.28f, 0.29f, 0.30f};
// Entry i belongs to the radius GAIN_X[i], so both tables must keep the same order and length.
constexpr std::array<float, GAIN_ROWS> GAIN_T = {
    103.56f, 89.684f, 79.408f, 71.539f, 65.358f, 60.408f, 56.386f, 53.081f, 50.343f, 48.061f, 46.154f, 44.557f, 43.22f,
    42.103f, 41.173f, 40.401f, 39.762f, 39.234f, 38.794f, 38.421f, 38.093f, 37.789f, 37.487f, 37.163f, 36.796f};

}  // namespace

// Interpolates T at radius X, forms pi/eta0 times (pi X T) squared, and returns it in dB. With X =
// 0.10 and T = 65.358 the product is about 20.53, the ratio 3.52 and the result 5.46 dB.
float CPGAIN(float X) {
    const float t = ALINP(X, GAIN_X.data(), GAIN_T.data(), GAIN_ROWS, 3);
    const double pxt = D(constants::PI) * D(X) * D(t);
    const float g = store(D(constants::PI) / D(constants::ETA0) * pxt * pxt);
    return store(10.0 * std::log10(D(g)));
}

// Splits a disc of diameter D_ into rings about DELTA wide, and each ring into cells about DELTA
// long. D_ = 4 and DELTA = 1 give two rings of 4 and 12 cells. A diameter below DELTA gives no
// rings, leaving only a header with count zero.
void PLCGEO(float D_, const float* CEN, float DELTA, int IU) {
    const int NR = num::trunc_int(D(D_) / D(DELTA) / 2.0 + 0.5);
    engine::CurrentElement cell;
    cell.normal = {0.0f, 0.0f, 1.0f};
    long written = 0;
    if (NR > 0) {
        const float DR = store(D(D_) / 2.0 / NR);
        for (int j = 1; j <= NR; ++j) {
            const float r = store((j - 1 + 0.5) * D(DR));
            const float r1 = store(D(r) - D(DR) / 2.0);
            const float r2 = store(D(r) + D(DR) / 2.0);
            const int n = num::trunc_int(2.0 * D(constants::PI) * D(r) / D(DELTA) + 0.5);
            // Gives a multiple of four and at least four, so the cells repeat in each quadrant; n
            // = 3 becomes 4, and n = 8 becomes 12.
            const int NC = 4 * (n / 4) + 4;
            const float DPHI = store(2.0 * D(constants::PI) / NC);
            cell.area = store((D(r2) * D(r2) - D(r1) * D(r1)) * D(DPHI) / 2.0);
            for (int k = 1; k <= NC; ++k) {
                const float phi = store((k - 1) * D(DPHI));
                const float dir[3] = {store(std::cos(D(phi))), store(std::sin(D(phi))), 0.0f};
                VLINC(1.0f, CEN, r, dir, cell.position.data());
                engine::write_current_element(IU, ++written, cell);
            }
        }
    }
    // The header goes last because the count is known only after the rings are done; its zero
    // wavenumber is filled in by REFCUR.
    engine::write_current_header(IU, {static_cast<std::int32_t>(written), engine::KIND_ELECTRIC, 0.0f});
}

void REFCUR(const float* OFFSET, float AK, int IU, int MODE) {
    // The header's kind and wavenumber are set; its count and later words
    // go back as read.
    engine::CurrentRecordBytes raw{};
    if (!io::read_direct(IU, 1, raw.data()))
        io::fatal("Surface-cell file " + io::channel_name(IU) + " has no header");
    engine::CurrentHeader head = engine::decode_header(raw.data());
    head.ITYPE = engine::KIND_ELECTRIC;
    head.AK = AK;
    const engine::CurrentRecordBytes set = engine::encode_header(head);
    // Bytes 4 to 11 hold the kind and wavenumber; copying only these keeps the count.
    std::copy(set.begin() + 4, set.begin() + 12, raw.begin() + 4);
    io::write_direct(IU, 1, raw.data());
    for (long i = 1; i <= head.NP; ++i) {
        engine::CurrentElement cell;
        if (!engine::read_current_element(IU, i, cell))
            io::fatal("Surface-cell file " + io::channel_name(IU) + " ends before cell " + std::to_string(i));
        num::complex E[3], H[3];
        NFPATR(OFFSET, cell.position.data(), E, H);
        cell.M = {};
        num::complex an[3];
        // Physical optics takes the surface current as 2 n x H; the area factor turns it into the
        // cell's moment.
        for (int c = 0; c < 3; ++c) an[c] = num::complex(store(2.0 * D(cell.area) * D(cell.normal[c])), 0.0f);
        num::complex induced[3];
        CCROSS(an, H, induced);
        // MODE 1 adds to the stored current, so repeating a pass counts its field twice; other
        // values replace it.
        for (int c = 0; c < 3; ++c)
            cell.J[c] = MODE == 1 ? store(num::D(cell.J[c]) + num::D(induced[c])) : induced[c];
        engine::write_current_element(IU, i, cell);
    }
}
