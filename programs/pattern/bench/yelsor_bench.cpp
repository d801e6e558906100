// yelsor's pattern integrals on a grid from cuts sampled every 0.1 degree
// (four two-sided cuts: 9 rows of 1801 polar angles, as the regridding of
// fine_cuts.py's cuts gives), on the pattern file's field source:
// - the two-element integral at a spacing, with the element's gains already
//   kept (every integral of a sweep after the first at its plane) and from
//   a new header call (the first one);
// - the directivity integral, every point a query;
// - one stage of queries at one azimuth.
// The second argument is the thread count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "constants.h"
#include "field_source.h"
#include "io.h"
#include "pattern_file.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "threads.h"

namespace {

constexpr int CHANNEL = 19;
const double PI = 3.14159265358979323846;

// The element of fine_cuts.py: E-theta = f cos(phi), E-phi = -f sin(phi).
void element(double th_deg, double ph_deg, num::complex& eth, num::complex& eph) {
    const double t = std::fabs(th_deg) * PI / 180;
    const double a = 2.0 * std::pow(std::cos(t / 2), 6) + 0.15 * std::pow(std::sin(3 * t), 2) + 0.02;
    const num::dcomplex f = std::polar(a, 0.8 * std::sin(t));
    eth = num::store(f * std::cos(ph_deg * PI / 180));
    eph = num::store(-f * std::sin(ph_deg * PI / 180));
}

// The pattern file, written in a folder of its own (removed when the
// benchmarks are done) and left open on CHANNEL.
class FineGrid {
public:
    FineGrid() {
        std::string templ = (std::filesystem::temp_directory_path() / "yelsor_bench.XXXXXX").string();
        folder_ = mkdtemp(templ.data());
        pattern::PatternHeader h;
        h.kind = 2;
        h.nrow = 9;     // azimuths 0 to 360 by 45
        h.ncol = 1801;  // polar angles 0 to 180 by 0.1
        h.freq = 10.0f;
        h.row0 = 0.0f;
        h.drow = 45.0f;
        h.col0 = 0.0f;
        h.dcol = 0.1f;
        io::open_direct(CHANNEL, (folder_ / "fine.paf").string(), pattern::PATTERN_RECORD);
        unsigned char r1[16], r2[16], rec[16];
        pattern::encode_header(h, r1, r2);
        io::write_direct(CHANNEL, 1, r1);
        io::write_direct(CHANNEL, 2, r2);
        for (int r = 1; r <= h.nrow; ++r)
            for (int m = 1; m <= h.ncol; ++m) {
                num::complex et, ep;
                element(0.1 * (m - 1), 45.0 * ((r - 1) % 8), et, ep);
                pattern::encode_point(et, ep, rec);
                io::write_direct(CHANNEL, long(r - 1) * h.ncol + m + 2, rec);
            }
        header_call();
    }
    ~FineGrid() {
        io::close(CHANNEL);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    static void header_call() {
        num::complex a, b;
        PATINF(CHANNEL, 1, 0.0f, 0.0f, a, b);
    }

private:
    std::filesystem::path folder_;
};

// The pattern setup of a yelsor pass with polarization code 7.
struct YelsorPass {
    pattern::PatternFileSource source{CHANNEL};
    engine::PatternSetup setup() {
        engine::PatternSetup s;
        s.source = &source;
        s.theta_limit = engine::HALF_SPACE;
        s.peak = engine::PeakRule::Component;
        s.peak_code = 7;
        return s;
    }
};

// The two-element integral at spacing s and plane angle plane_deg, the
// running maximum carried in `peak` from call to call.
double two_element(const engine::PatternSetup& setup, float& peak, float s, float plane_deg) {
    ZELTF pattern{};
    pattern.setup = setup;
    pattern.pi_s = num::store(PI * double(s));
    pattern.phi0 = num::store(double(plane_deg) * double(constants::DEGREE));
    pattern.psi = 0.0f;
    pattern.peak = peak;
    double S2 = 0.0;
    QROMBC8(pattern, 0.0, 2.0 * constants::DPI, S2);
    peak = pattern.peak;
    return S2;
}

// Spacing range(0) / 10 wavelengths, plane 45 degrees, gains kept.
void BM_YelsorPatternIntegral(benchmark::State& state) {
    engine::detail::set_thread_count(static_cast<int>(state.range(1)));
    YelsorPass pass;
    const engine::PatternSetup setup = pass.setup();
    float peak = 0.0f;
    const float s = static_cast<float>(state.range(0)) / 10.0f;
    two_element(setup, peak, s, 45.0f);  // the first integral keeps the gains
    for (auto _ : state) benchmark::DoNotOptimize(two_element(setup, peak, s, 45.0f));
}
BENCHMARK(BM_YelsorPatternIntegral)
    ->ArgsProduct({{5, 25, 50}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same from a new header call: every gain from the grid.
void BM_YelsorFirstPatternIntegral(benchmark::State& state) {
    engine::detail::set_thread_count(static_cast<int>(state.range(1)));
    YelsorPass pass;
    const engine::PatternSetup setup = pass.setup();
    float peak = 0.0f;
    const float s = static_cast<float>(state.range(0)) / 10.0f;
    for (auto _ : state) {
        FineGrid::header_call();
        benchmark::DoNotOptimize(two_element(setup, peak, s, 45.0f));
    }
}
BENCHMARK(BM_YelsorFirstPatternIntegral)
    ->ArgsProduct({{5, 50}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_YelsorDirectivity(benchmark::State& state) {
    engine::detail::set_thread_count(static_cast<int>(state.range(0)));
    YelsorPass pass;
    const engine::PatternSetup setup = pass.setup();
    for (auto _ : state) {
        ZELDF directivity{};
        directivity.setup = setup;
        double T = 0.0;
        QROMBC8(directivity, 0.0, 2.0 * constants::DPI, T);
        benchmark::DoNotOptimize(T);
    }
}
BENCHMARK(BM_YelsorDirectivity)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1025 polar angles 0 to 90 degrees at azimuth 0.3 radians, per query.
void BM_YelsorFieldStage(benchmark::State& state) {
    pattern::PatternFileSource source(CHANNEL);
    const int n = 1025;
    std::vector<float> theta(n), phi(n, 0.3f);
    for (int i = 0; i < n; ++i) theta[static_cast<std::size_t>(i)] = num::store(PI / 2 * i / (n - 1));
    std::vector<num::complex> et(n), ep(n);
    for (auto _ : state) {
        source.far_fields(theta.data(), phi.data(), n, et.data(), ep.data());
        benchmark::DoNotOptimize(et.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_YelsorFieldStage);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FineGrid grid;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
