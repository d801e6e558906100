// Cost of one frequency of the directivity programs: DRCPA over every
// ordered pair of a square array (N^2 pairs), with the lookup by spacing and
// angle in a two-plane table and by spacing only; the pairs' resistances
// from the table of the array's distinct offsets or by a lookup per pair, on
// one thread or on every thread (argument 0).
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
#include "threads.h"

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

// Arguments: side of the square array, threads (0: every thread).
void run(benchmark::State& state, array_dir::Variant variant, rrro::Form form, array_dir::PairLookup how) {
    const std::string path = write_table();
    if (!rrro::open_and_load(path, form).empty()) state.SkipWithError("table not loaded");
    const int side = static_cast<int>(state.range(0));
    load_square(side);
    const int threads_before = engine::detail::thread_count();
    if (state.range(1) > 0) engine::detail::set_thread_count(static_cast<int>(state.range(1)));
    array_dir::set_pair_lookup(how);
    for (auto _ : state) benchmark::DoNotOptimize(array_dir::DRCPA(variant, array_dir::APAR, 30.0f));
    const double pairs = static_cast<double>(side) * side * side * side;
    state.counters["pairs"] = benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["threads"] = engine::detail::thread_count();
    array_dir::set_pair_lookup(array_dir::PairLookup::Automatic);
    engine::detail::set_thread_count(threads_before);
    io::close(rrro::CHANNEL);
    std::filesystem::remove(path);
}

void BM_DrcpaSpacingAndAngleOffsets(benchmark::State& state) {
    run(state, array_dir::Variant::Morvind, rrro::Form::SpacingAndAngle, array_dir::PairLookup::Offsets);
}
void BM_DrcpaSpacingAndAnglePerPair(benchmark::State& state) {
    run(state, array_dir::Variant::Morvind, rrro::Form::SpacingAndAngle, array_dir::PairLookup::Pairs);
}
void BM_DrcpaSpacingOnlyOffsets(benchmark::State& state) {
    run(state, array_dir::Variant::Tulvan, rrro::Form::SpacingOnly, array_dir::PairLookup::Offsets);
}
void BM_DrcpaSpacingOnlyPerPair(benchmark::State& state) {
    run(state, array_dir::Variant::Tulvan, rrro::Form::SpacingOnly, array_dir::PairLookup::Pairs);
}

}  // namespace

BENCHMARK(BM_DrcpaSpacingAndAngleOffsets)->Args({32, 1})->Args({32, 0})->Args({64, 1})->Args({64, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrcpaSpacingAndAnglePerPair)->Args({32, 1})->Args({32, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrcpaSpacingOnlyOffsets)->Args({32, 1})->Args({32, 0})->Args({64, 1})->Args({64, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrcpaSpacingOnlyPerPair)->Args({32, 1})->Args({32, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
