// Loaded planar array, coupled directivity and element efficiencies.
#include "array_directivity.h"

#include <cmath>
#include <limits>

#include "array_dialogue.h"
#include "array_file.h"
#include "io.h"
#include "resistance_lookup.h"

using num::D;
using num::store;

namespace array_dir {

Locate LOCATE;
Elements ELEMENTS;
std::array<float, 8> APAR{};

const std::array<const char*, 5> UNIT_LABEL2 = {"in", "ft", "mm", "cm", "m "};

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float DEG_TO_RAD = 0.017453292f;

// Element efficiencies and gains of the last DRCPE, dB.
struct DrcpeTables {
    std::array<float, MAX_ELEMENTS> efficiency{}, gain{};
};
DrcpeTables drcpe_tables;

int count_of(const std::array<float, 8>& apar) { return num::trunc_int(D(apar[7])); }

}  // namespace

float no_value() { return std::numeric_limits<float>::quiet_NaN(); }

std::string listing_file(Variant variant) {
    switch (variant) {
        case Variant::Morvind: return "morvind.out";
        case Variant::Tulvan: return "tulvan.out";
        default: return "zenbor.out";
    }
}

float ATAN3(float y, float x) {
    if (x == 0.0f) {
        if (y == 0.0f) return 0.0f;
        return y < 0.0f ? -1.5707963f : 1.5707963f;
    }
    if (y == 0.0f) return x > 0.0f ? 0.0f : 3.1415927f;
    return store(std::atan2(D(y), D(x)));
}

void AVEVAR(const float* data, int n, float& mean, float& variance) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum = store(D(sum) + D(data[i]));
    mean = store(D(sum) / n);
    float squares = 0.0f;
    for (int i = 0; i < n; ++i) {
        const double d = D(data[i]) - D(mean);
        squares = store(D(squares) + d * d);
    }
    variance = n > 1 ? store(D(squares) / (n - 1)) : 0.0f;
}

PairAxes pair_axes(float rotation) {
    const double rot = D(rotation) * D(DEG_TO_RAD);
    return {store(std::cos(rot)), store(std::sin(rot))};
}

float pair_resistance(Variant variant, int i, int j, float ratio, const PairAxes& axes) {
    if (i == j) return 1.0f;
    const float dx = store(D(LOCATE.XW[i]) - D(LOCATE.XW[j]));
    const float dy = store(D(LOCATE.YW[i]) - D(LOCATE.YW[j]));
    if (variant == Variant::Tulvan) {
        const float r = store(std::sqrt(D(dx) * D(dx) + D(dy) * D(dy)));
        return rrro::RRRO(store(D(r) * D(ratio)));
    }
    const float u = store(D(axes.cr) * D(dx) + D(axes.sr) * D(dy));
    const float v = store(D(axes.cr) * D(dy) - D(axes.sr) * D(dx));
    const float alpha = store(D(ATAN3(std::fabs(v), std::fabs(u))) / D(DEG_TO_RAD));
    const float r = store(std::sqrt(D(u) * D(u) + D(v) * D(v)));
    return rrro::RRRO(store(D(r) * D(ratio)), alpha);
}

num::complex PLPAF(std::array<float, 8>& apar) {
    const double s = std::sin(D(apar[0]));
    const float u = store(s * std::cos(D(apar[1])) * D(apar[4]));
    const float v = store(s * std::sin(D(apar[1])) * D(apar[4]));
    const int n = count_of(apar);
    num::complex sum(0.0f, 0.0f);
    float power = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float psi = store(D(TWO_PI) * (D(u) * D(LOCATE.XW[i]) + D(v) * D(LOCATE.YW[i])));
        const num::dcomplex term = num::D(LOCATE.CA[i]) * num::dcomplex(std::cos(D(psi)), std::sin(D(psi)));
        sum = store(num::D(sum) + term);
        power = store(D(power) + std::norm(num::D(LOCATE.CA[i])));
    }
    // No excitation at all: no taper ratio (its logarithm has no value).
    apar[2] = power > 0.0f ? store(D(sum.real()) / std::sqrt(D(power))) : 0.0f;
    return sum;
}

float DRCPA(Variant variant, std::array<float, 8>& apar, float rotation) {
    const int n = count_of(apar);
    const num::complex s = PLPAF(apar);
    const float ratio = apar[4];
    const PairAxes axes = pair_axes(rotation);
    float w = 0.0f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float r = pair_resistance(variant, i, j, ratio, axes);
            const double re = (num::D(LOCATE.CA[j]) * std::conj(num::D(LOCATE.CA[i]))).real();
            w = store(D(w) + D(r) * re);
        }
    }
    const double s2 = std::norm(num::D(s));
    const float d = (s2 > 0.0 && w > 0.0f) ? store(10.0 * std::log10(s2 / D(w))) : no_value();
    apar[3] = (std::isfinite(d) && apar[2] > 0.0f) ? store(D(d) - 20.0 * std::log10(D(apar[2]))) : no_value();
    return d;
}

void DRCPE(Variant variant, std::array<float, 8>& apar, float rotation, float element_directivity, int listing_flag,
           int unit) {
    using namespace array_dialogue;
    const int n = count_of(apar);
    const bool to_listing = listing_flag == 1;

    const int answer = ask_int(" Enter 1 for output KOLVE file ");
    std::string copy_name;
    if (answer == 1) {
        // The listing may be opened only at a later array of the run, and
        // would then rewrite the copy.
        dialogue::reserve_outputs({listing_file(variant)});
        dialogue::OutputQuestion q;
        q.prompt = " Enter file ";
        q.what = "KOLVE";
        q.role = "KOLVE file copy";
        q.width = 51;
        q.own_channel = COPY_CHANNEL;
        copy_name = dialogue::ask_output_name(q);
    }

    const double dir_db = 10.0 * std::log10(D(element_directivity));
    const float ratio = apar[4];
    const PairAxes axes = pair_axes(rotation);
    bool all_valid = true;
    for (int i = 0; i < n; ++i) {
        float t = 0.0f;
        for (int j = 0; j < n; ++j) t = store(D(t) + D(pair_resistance(variant, i, j, ratio, axes)));
        // An uncoupled element (T = 1) has the efficiency 0, not -0.
        drcpe_tables.efficiency[i] = t > 0.0f ? store(0.0 - 10.0 * std::log10(D(t))) : no_value();
        drcpe_tables.gain[i] = std::isfinite(drcpe_tables.efficiency[i])
                                   ? store(dir_db + D(drcpe_tables.efficiency[i]))
                                   : no_value();
        if (!std::isfinite(drcpe_tables.efficiency[i])) all_valid = false;
    }

    const bool copying = answer == 1 && all_valid;
    if (copying) {
        io::open_direct(COPY_CHANNEL, io::trimmed(copy_name), array_file::RECORD_BYTES);
        array_file::Record record{};
        array_file::read(array_file::CHANNEL, 1, record);
        array_file::write(COPY_CHANNEL, 1, record);
    }

    const auto both = [&](const std::string& line) {
        console(line);
        if (to_listing) listing(line);
    };
    if (answer == 1 && !all_valid) {
        both(" KOLVE file not written: some element efficiencies have no value (resistance sum not positive)");
    }
    both("");
    both(std::string("  No.  Element Location ") + UNIT_LABEL2[unit - 1] + "      Gain dB  Eff (dB)");
    for (int i = 0; i < n; ++i) {
        if (copying) {
            array_file::Record record{};
            array_file::read(array_file::CHANNEL, i + 2, record);
            const array_file::Element e = array_file::element_of(record);
            const double scale = std::pow(10.0, D(drcpe_tables.efficiency[i]) / 20.0);
            array_file::set_excitation(record, store(D(e.EXRE) * scale), store(D(e.EXIM) * scale));
            array_file::write(COPY_CHANNEL, i + 2, record);
        }
        both(io::I(i + 1, 5) + io::PE(ELEMENTS.XPOS[i], 13, 5) + io::PE(ELEMENTS.YPOS[i], 13, 5) +
             F_or_marker(drcpe_tables.gain[i], 8, 3) + F_or_marker(drcpe_tables.efficiency[i], 9, 3));
    }
    float mean_gain = no_value(), var_gain = no_value(), mean_eff = no_value();
    if (all_valid) {
        float unused = 0.0f;
        AVEVAR(drcpe_tables.gain.data(), n, mean_gain, var_gain);
        AVEVAR(drcpe_tables.efficiency.data(), n, mean_eff, unused);
    }
    const float sigma = std::isfinite(var_gain) ? store(std::sqrt(D(var_gain))) : no_value();
    both(" Average element gain: " + F_or_marker(mean_gain, 8, 3) + " 1 Sigma: " + F_or_marker(sigma, 7, 3));
    both(" Average efficiency dB: " + F_or_marker(mean_eff, 7, 3));
    if (copying) io::close(COPY_CHANNEL);
}

void KOLVIG(Variant variant, int mode, float theta, float phi, float rotation, float element_directivity,
            float& frequency, float& directivity, float& efficiency, int listing_flag, int unit) {
    if (mode == 3) {
        io::close(array_file::CHANNEL);
        return;
    }
    if (mode == 2) {
        APAR[0] = theta;
        APAR[1] = phi;
        APAR[4] = frequency;
        const float d = variant == Variant::Tulvan ? DRCPA(variant, APAR, 0.0f) : DRCPA(variant, APAR, rotation);
        directivity = std::isfinite(d) ? store(10.0 * std::log10(D(element_directivity)) + D(d)) : no_value();
        efficiency = APAR[3];
        if (variant != Variant::Zenbor) DRCPE(variant, APAR, rotation, element_directivity, listing_flag, unit);
        return;
    }
    array_file::Record record{};
    array_file::read(array_file::CHANNEL, 1, record);
    const array_file::Header header = array_file::header_of(record);
    frequency = header.FREQ0;
    if (header.NELEM > MAX_ELEMENTS) {
        io::fatal("Array file holds " + std::to_string(header.NELEM) + " elements; the program holds at most " +
                  std::to_string(MAX_ELEMENTS));
    }
    APAR[7] = static_cast<float>(header.NELEM);
    for (int i = 0; i < header.NELEM; ++i) {
        const array_file::Element e = array_file::read_element(array_file::CHANNEL, i + 1);
        LOCATE.XW[i] = store(D(e.KX) / D(TWO_PI));
        LOCATE.YW[i] = store(D(e.KY) / D(TWO_PI));
        if (variant != Variant::Zenbor) LOCATE.ZW[i] = store(D(e.KZ) / D(TWO_PI));
        LOCATE.CA[i] = num::complex(e.EXRE, e.EXIM);
    }
}

}  // namespace array_dir
