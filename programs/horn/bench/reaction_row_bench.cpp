// One reaction row of a circular TE11 horn: the reaction of the aperture's
// current set on its copy two diameters away, for apertures of 1 and 3
// wavelengths at 10 GHz with patches of a twelfth of a wavelength (2.5 mm,
// the sample's patch length).  The element count is reported as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "aperture.h"
#include "current.h"
#include "io.h"
#include "mode_roots.h"
#include "mutual_terms.h"

namespace {

constexpr int COPY = 20;

void ReactionRow(benchmark::State& state) {
    const float wavelengths = static_cast<float>(state.range(0));
    const float k = float(2.0 * 3.1415927 * 10.0 / 0.2997925), wl = float(0.2997925 / 10.0);
    const float a = 0.5f * wavelengths * wl;
    float kc = 0.0f;
    CEHCUT(a, 1, 1, kc);
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("horn-bench-" + std::to_string(static_cast<long>(::getpid())))).string();
    std::filesystem::create_directories(dir);
    io::open_direct(COPY, dir + "/mode.cur", engine::CURRENT_RECORD_BYTES);
    const num::complex one(1.0f, 0.0f), zero(0.0f, 0.0f);
    CHRCURR(one, zero, one, zero, 1, a, 1e3f, kc, k, 0.0025f, COPY, 0.0f);
    CURCOM(COPY);
    bool coincident = false;
    for (auto _ : state) benchmark::DoNotOptimize(coupling::reaction_sum(4.0f * a, 0.0f, coincident));
    state.counters["elements"] = CURRENP.NP();
    io::close(COPY);
    std::filesystem::remove_all(dir);
}
BENCHMARK(ReactionRow)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
