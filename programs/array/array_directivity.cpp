// Loaded planar array, coupled directivity and element efficiencies.
#include "array_directivity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "array_dialogue.h"
#include "array_file.h"
#include "io.h"
#include "resistance_lookup.h"
#include "threads.h"

using num::D;
using num::store;

namespace array_dir {

// Evaluates a planar array whose elements share radiated power through mutual resistance. KOLVIG
// drives it: a load fills LOCATE and the count in APAR, mode 2 runs DRCPA and, except for Zenbor,
// DRCPE, and mode 3 closes the array file. The load must come first, and the close last, because
// DRCPE rereads the array file while it writes the weighted copy. DRCPA and DRCPE both take their
// coupling from pair_resistance, and NaN from no_value marks results without a logarithm through
// to printing.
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

// The count travels as a float inside APAR; whole numbers up to MAX_ELEMENTS are exact in a float,
// so truncation loses nothing.
int count_of(const std::array<float, 8>& apar) { return num::trunc_int(D(apar[7])); }

PairLookup pair_lookup = PairLookup::Automatic;

// Where the lookup sees two elements whose positions differ by dx, dy
// (wavelengths at FREQ0): the spacing at the evaluation frequency and, but in
// tulvan, the angle (degrees, 0 to 90) from the beam ellipse's axes.
struct PairGeometry {
    float spacing = 0.0f;
    float angle = 0.0f;
};
PairGeometry pair_geometry(Variant variant, float dx, float dy, float ratio, const PairAxes& axes) {
    if (variant == Variant::Tulvan) {
        const float r = store(std::sqrt(D(dx) * D(dx) + D(dy) * D(dy)));
        return {store(D(r) * D(ratio)), 0.0f};
    }
    const float u = store(D(axes.cr) * D(dx) + D(axes.sr) * D(dy));
    const float v = store(D(axes.cr) * D(dy) - D(axes.sr) * D(dx));
    const float alpha = store(D(ATAN3(std::fabs(v), std::fabs(u))) / D(DEG_TO_RAD));
    const float r = store(std::sqrt(D(u) * D(u) + D(v) * D(v)));
    return {store(D(r) * D(ratio)), alpha};
}

// The resistance of two elements whose positions differ by dx, dy: the
// lookup of pair_resistance for i != j.
float offset_resistance(Variant variant, float dx, float dy, float ratio, const PairAxes& axes,
                        rrro::LookupScratch& scratch) {
    const PairGeometry g = pair_geometry(variant, dx, dy, ratio, axes);
    return variant == Variant::Tulvan ? rrro::lookup(g.spacing) : rrro::lookup(g.spacing, g.angle, scratch);
}

std::uint32_t bits_of(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}

// Index of `b` among the sorted distinct bit patterns `of`.
int index_of(const std::vector<std::uint32_t>& of, std::uint32_t b) {
    return static_cast<int>(std::lower_bound(of.begin(), of.end(), b) - of.begin());
}

// Largest tables of the offset form: differences of one coordinate, and
// offsets looked up.
constexpr long MAX_DIFFERENCES = 1L << 22;
constexpr long MAX_OFFSETS = 1L << 24;

// One coordinate of the array: its distinct values (by bit pattern, so that
// a difference is a function of the two indices), each element's index among
// them, and the distinct differences store(a - b) of every two values.
struct Axis {
    std::vector<float> values;
    std::vector<int> element;     // element -> index in values
    std::vector<float> deltas;    // distinct differences
    std::vector<int> delta;       // a * values + b -> index in deltas
    // The distinct values only; false when there are more than `most`.
    bool count(const float* position, int n, long most) {
        std::vector<std::uint32_t> b(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) b[i] = bits_of(position[i]);
        std::sort(b.begin(), b.end());
        b.erase(std::unique(b.begin(), b.end()), b.end());
        if (static_cast<long>(b.size()) > most) return false;
        values.resize(b.size());
        for (std::size_t a = 0; a < b.size(); ++a) std::memcpy(&values[a], &b[a], 4);
        return true;
    }
    // The element indices and the differences, after count().
    void build(const float* position, int n) {
        std::vector<std::uint32_t> b(values.size());
        for (std::size_t a = 0; a < values.size(); ++a) b[a] = bits_of(values[a]);
        const long k = static_cast<long>(b.size());
        element.resize(n);
        for (int i = 0; i < n; ++i) element[i] = index_of(b, bits_of(position[i]));
        std::vector<std::uint32_t> d(static_cast<std::size_t>(k * k));
        for (long a = 0; a < k; ++a)
            for (long c = 0; c < k; ++c) d[a * k + c] = bits_of(store(D(values[a]) - D(values[c])));
        std::vector<std::uint32_t> distinct = d;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        deltas.resize(distinct.size());
        for (std::size_t a = 0; a < distinct.size(); ++a) std::memcpy(&deltas[a], &distinct[a], 4);
        delta.resize(d.size());
        for (std::size_t a = 0; a < d.size(); ++a) delta[a] = index_of(distinct, d[a]);
    }
};

// The resistances of the pairs of the loaded array for one evaluation, row
// by row.
class PairResistances {
public:
    PairResistances(Variant variant, int n, float ratio, const PairAxes& axes)
        : variant_(variant), n_(n), ratio_(ratio), axes_(axes) {
        shared_ = rrro::rrro_state().intervals_distinct && !(ratio < 0.0f);
        if (!shared_ || pair_lookup == PairLookup::Pairs || n < 2) return;
        // k distinct values have some 2k - 1 distinct differences or more: an
        // array with too many for the table, or (automatic) with more offsets
        // than half its pairs, is seen before the differences are formed.
        const long most = static_cast<long>(std::sqrt(static_cast<double>(MAX_DIFFERENCES)));
        if (!x_.count(LOCATE.XW.data(), n, most) || !y_.count(LOCATE.YW.data(), n, most)) return;
        const long least = (2L * static_cast<long>(x_.values.size()) - 1) * (2L * static_cast<long>(y_.values.size()) - 1);
        if (pair_lookup == PairLookup::Automatic && least > static_cast<long>(n) * n / 2) return;
        x_.build(LOCATE.XW.data(), n);
        y_.build(LOCATE.YW.data(), n);
        const long offsets = static_cast<long>(x_.deltas.size()) * static_cast<long>(y_.deltas.size());
        if (offsets > MAX_OFFSETS) return;
        if (pair_lookup == PairLookup::Automatic && offsets > static_cast<long>(n) * n / 2) return;
        by_offset_ = true;
        const int nx = static_cast<int>(x_.deltas.size());
        table_.resize(static_cast<std::size_t>(offsets));
        engine::detail::parallel_for(static_cast<long>(y_.deltas.size()), [&](long b) {
            rrro::LookupScratch scratch;
            for (int a = 0; a < nx; ++a)
                table_[b * nx + a] = offset_resistance(variant_, x_.deltas[a], y_.deltas[b], ratio_, axes_, scratch);
        });
    }
    // True when rows may be computed on several threads at once.
    bool shared() const { return shared_; }
    // R(i, j) for every j of row i.
    void row(int i, float* out, rrro::LookupScratch& scratch) const {
        if (by_offset_) {
            const int nx = static_cast<int>(x_.values.size()), ny = static_cast<int>(y_.values.size());
            const int ndx = static_cast<int>(x_.deltas.size());
            const int* dx = &x_.delta[static_cast<std::size_t>(x_.element[i]) * nx];
            const int* dy = &y_.delta[static_cast<std::size_t>(y_.element[i]) * ny];
            for (int j = 0; j < n_; ++j)
                out[j] = table_[static_cast<std::size_t>(dy[y_.element[j]]) * ndx + dx[x_.element[j]]];
        } else {
            const float xi = LOCATE.XW[i], yi = LOCATE.YW[i];
            for (int j = 0; j < n_; ++j) {
                const float dx = store(D(xi) - D(LOCATE.XW[j]));
                const float dy = store(D(yi) - D(LOCATE.YW[j]));
                out[j] = offset_resistance(variant_, dx, dy, ratio_, axes_, scratch);
            }
        }
        out[i] = 1.0f;
    }

private:
    Variant variant_;
    int n_;
    float ratio_;
    PairAxes axes_;
    bool shared_ = false, by_offset_ = false;
    Axis x_, y_;
    std::vector<float> table_;  // offset (dx index a, dy index b) at b * dx count + a
};

// A row buffer and lookup scratch of the calling thread.
float* row_buffer(int n) {
    thread_local std::vector<float> row;
    if (static_cast<int>(row.size()) < n) row.resize(n);
    return row.data();
}
rrro::LookupScratch& thread_scratch() {
    thread_local rrro::LookupScratch scratch;
    return scratch;
}

}  // namespace

void set_pair_lookup(PairLookup how) { pair_lookup = how; }

float no_value() { return std::numeric_limits<float>::quiet_NaN(); }

std::string listing_file(Variant variant) {
    switch (variant) {
        case Variant::Morvind: return "morvind.out";
        case Variant::Tulvan: return "tulvan.out";
        default: return "zenbor.out";
    }
}

// The zero cases fix the results on the axes: (0, 0) gives 0, and y = 0 with negative x gives +pi
// even when y is negative zero.
float ATAN3(float y, float x) {
    if (x == 0.0f) {
        if (y == 0.0f) return 0.0f;
        return y < 0.0f ? -1.5707963f : 1.5707963f;
    }
    if (y == 0.0f) return x > 0.0f ? 0.0f : 3.1415927f;
    return store(std::atan2(D(y), D(x)));
}

// Two passes, the mean first and then the squared deviations: 1, 2, 3 give mean 2, squares 2 and
// variance 1. n must be at least 1, since the mean divides by it.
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
    const PairGeometry g = pair_geometry(variant, dx, dy, ratio, axes);
    return variant == Variant::Tulvan ? rrro::RRRO(g.spacing) : rrro::RRRO(g.spacing, g.angle);
}

num::complex PLPAF(std::array<float, 8>& apar) {
    const double s = std::sin(D(apar[0]));
    // Positions are in wavelengths at the design frequency, so the direction cosines are
    // multiplied by f / FREQ0 to give the phase at the actual frequency.
    const float u = store(s * std::cos(D(apar[1])) * D(apar[4]));
    const float v = store(s * std::sin(D(apar[1])) * D(apar[4]));
    const int n = count_of(apar);
    num::complex sum(0.0f, 0.0f);
    float power = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float psi = store(D(TWO_PI) * (D(u) * D(LOCATE.XW[i]) + D(v) * D(LOCATE.YW[i])));
        const num::dcomplex term = num::D(LOCATE.CA[i]) * num::dcomplex(std::cos(D(psi)), std::sin(D(psi)));
        sum = store(num::D(sum) + term);
        // Uncoupled power, the reference for the taper ratio. Four unit excitations at theta 0
        // give sum 4 and power 4, hence a ratio of 4 / 2 = 2.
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
    const PairResistances pairs(variant, n, ratio, axes);
    if (pairs.shared() && n > 0) {
        // The terms of a block of rows on the threads; meanwhile one thread
        // adds those of the block before, one by one in the order of the
        // pairs.  A term of exactly 0 (a pair beyond the table's last
        // spacing) changes the sum at most from -0 to +0, which no result
        // tells apart, and is not kept.
        std::vector<num::dcomplex> ca(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) ca[i] = num::D(LOCATE.CA[i]);
        const int block = std::max(1, (1 << 19) / n);
        const int blocks = (n + block - 1) / block;
        struct Terms {
            std::vector<double> value;  // row k's terms from k n on
            std::vector<int> count;     // terms kept of row k
            int rows = 0;
        } terms[2];
        for (Terms& t : terms) {
            t.value.resize(static_cast<std::size_t>(std::min(block, n)) * n);
            t.count.resize(static_cast<std::size_t>(std::min(block, n)));
        }
        for (int b = 0; b <= blocks; ++b) {
            const int i0 = b * block;
            Terms& next = terms[b % 2];
            const Terms& before = terms[(b + 1) % 2];
            next.rows = b < blocks ? std::min(block, n - i0) : 0;
            engine::detail::parallel_for(next.rows + 1, [&](long k) {
                if (k == 0) {
                    if (b == 0) return;
                    for (int row = 0; row < before.rows; ++row) {
                        const double* t = &before.value[static_cast<std::size_t>(row) * n];
                        for (int m = 0; m < before.count[row]; ++m) w = store(D(w) + t[m]);
                    }
                    return;
                }
                const int i = i0 + static_cast<int>(k - 1);
                float* r = row_buffer(n);
                pairs.row(i, r, thread_scratch());
                const num::dcomplex ci = std::conj(ca[i]);
                double* t = &next.value[static_cast<std::size_t>(k - 1) * n];
                int kept = 0;
                for (int j = 0; j < n; ++j) {
                    const double term = D(r[j]) * (ca[j] * ci).real();
                    t[kept] = term;
                    kept += term != 0.0 ? 1 : 0;
                }
                next.count[k - 1] = kept;
            });
        }
    } else {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const float r = pair_resistance(variant, i, j, ratio, axes);
                const double re = (num::D(LOCATE.CA[j]) * std::conj(num::D(LOCATE.CA[i]))).real();
                w = store(D(w) + D(r) * re);
            }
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
    // Element i's efficiency and gain from its resistance sum T.
    const auto element = [&](int i, float t) {
        // An uncoupled element (T = 1) has the efficiency 0, not -0.
        drcpe_tables.efficiency[i] = t > 0.0f ? store(0.0 - 10.0 * std::log10(D(t))) : no_value();
        drcpe_tables.gain[i] = std::isfinite(drcpe_tables.efficiency[i])
                                   ? store(dir_db + D(drcpe_tables.efficiency[i]))
                                   : no_value();
    };
    const PairResistances pairs(variant, n, ratio, axes);
    if (pairs.shared()) {
        // Each row's sum on one thread, in the order of the row; a
        // resistance of exactly 0 leaves the sum as it is.
        engine::detail::parallel_for(n, [&](long k) {
            const int i = static_cast<int>(k);
            float* r = row_buffer(n);
            pairs.row(i, r, thread_scratch());
            float t = 0.0f;
            for (int j = 0; j < n; ++j)
                if (r[j] != 0.0f) t = store(D(t) + D(r[j]));
            element(i, t);
        });
    } else {
        for (int i = 0; i < n; ++i) {
            float t = 0.0f;
            for (int j = 0; j < n; ++j) t = store(D(t) + D(pair_resistance(variant, i, j, ratio, axes)));
            element(i, t);
        }
    }
    bool all_valid = true;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(drcpe_tables.efficiency[i])) all_valid = false;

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

// The meaning of `frequency` changes with the mode: the load returns FREQ0 in it, but mode 2
// expects the ratio, so a caller must replace the loaded value before evaluating.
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
        // The element pattern multiplies the array's directivity, so the dB values add: an element
        // directivity of 2 and an array value of 6.02 dB give 9.03 dB.
        directivity = std::isfinite(d) ? store(10.0 * std::log10(D(element_directivity)) + D(d)) : no_value();
        efficiency = APAR[3];
        if (variant != Variant::Zenbor) DRCPE(variant, APAR, rotation, element_directivity, listing_flag, unit);
        return;
    }
    array_file::Record record{};
    array_file::read(array_file::CHANNEL, 1, record);
    const array_file::Header header = array_file::header_of(record);
    frequency = header.FREQ0;
    // Must precede the loop, which writes into the fixed arrays of LOCATE.
    if (header.NELEM > MAX_ELEMENTS) {
        io::fatal("Array file holds " + std::to_string(header.NELEM) + " elements; the program holds at most " +
                  std::to_string(MAX_ELEMENTS));
    }
    APAR[7] = static_cast<float>(header.NELEM);
    for (int i = 0; i < header.NELEM; ++i) {
        const array_file::Element e = array_file::read_element(array_file::CHANNEL, i + 1);
        // KX is a phase in radians at the design frequency; dividing by 2 pi gives wavelengths, so
        // a KX of pi becomes 0.5.
        LOCATE.XW[i] = store(D(e.KX) / D(TWO_PI));
        LOCATE.YW[i] = store(D(e.KY) / D(TWO_PI));
        if (variant != Variant::Zenbor) LOCATE.ZW[i] = store(D(e.KZ) / D(TWO_PI));
        LOCATE.CA[i] = num::complex(e.EXRE, e.EXIM);
    }
}

}  // namespace array_dir
