// Cost of one frequency of the directivity programs: DRCPA over every
// ordered pair of a 32 x 32 array (N^2 lookups), with the lookup by spacing
// and angle in a two-plane table and by spacing only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "array_directivity.h"
#include "io.h"
#include "resistance_lookup.h"

namespace {

// A two-plane table of short dipoles, 0.01 to 12 wavelengths.
std::string write_table() {
    const std::string path = (std::filesystem::temp_directory_path() / "directivity_bench.nmr").string();
    const int nspc = 1200;
    // Four header words: the gain 1.5, a place for the two counts, then the first spacing and the
    // step. Spacing i is therefore 0.01 i, and number 1200 is 12.
    std::vector<float> words = {1.5f, 0.0f, 0.01f, 0.01f};
    std::int16_t counts[2] = {static_cast<std::int16_t>(nspc), 2};
    // The two 16-bit counts share one 4-byte word. Copying the bytes keeps their bit pattern,
    // which a conversion to float would not.
    std::memcpy(&words[1], counts, 4);
    for (int p = 0; p < 2; ++p)
        for (int i = 1; i <= nspc; ++i) {
            // i starts at 1, so x is never 0 and the divisions below are defined.
            const double x = 2.0 * 3.141592653589793 * 0.01 * i;
            const double j0 = std::sin(x) / x;
            const double j2 = (3.0 / (x * x * x) - 1.0 / x) * std::sin(x) - 3.0 * std::cos(x) / (x * x);
            // j0 and j2 are spherical Bessel functions. As x goes to 0, j0 tends to 1 and j2 to 0,
            // so both planes approach 1, the value RRRO returns at zero spacing.
            words.push_back(static_cast<float>(p == 0 ? j0 + j2 : j0 - 0.5 * j2));
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(words.data(), 4, words.size(), f);
    std::fclose(f);
    return path;
}

void load_square(int side) {
    array_dir::APAR[7] = static_cast<float>(side * side);
    for (int i = 0; i < side * side; ++i) {
        // Elements run along x first: with side 32, element 33 has column 1 and row 1, so it lies
        // at (0.6, 0.6).
        array_dir::LOCATE.XW[i] = 0.6f * static_cast<float>(i % side);
        array_dir::LOCATE.YW[i] = 0.6f * static_cast<float>(i / side);
        array_dir::LOCATE.CA[i] = {1.0f, 0.0f};
    }
    array_dir::APAR[0] = 0.0f;
    array_dir::APAR[1] = 0.0f;
    array_dir::APAR[4] = 1.0f;
}

void run(benchmark::State& state, array_dir::Variant variant, rrro::Form form) {
    const std::string path = write_table();
    // After SkipWithError the timed loop runs no iteration, while the cleanup below still runs.
    if (!rrro::open_and_load(path, form).empty()) state.SkipWithError("table not loaded");
    load_square(32);
    for (auto _ : state) benchmark::DoNotOptimize(array_dir::DRCPA(variant, array_dir::APAR, 30.0f));
    // The library multiplies this by the iterations and divides by the time, giving lookups per
    // second.
    state.counters["lookups"] = benchmark::Counter(1024.0 * 1024.0, benchmark::Counter::kIsIterationInvariantRate);
    io::close(rrro::CHANNEL);
    std::filesystem::remove(path);
}

void BM_DrcpaSpacingAndAngle(benchmark::State& state) {
    run(state, array_dir::Variant::Morvind, rrro::Form::SpacingAndAngle);
}
void BM_DrcpaSpacingOnly(benchmark::State& state) { run(state, array_dir::Variant::Tulvan, rrro::Form::SpacingOnly); }

}  // namespace

BENCHMARK(BM_DrcpaSpacingAndAngle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrcpaSpacingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
