// Which build of the engine's vector kernels runs: the x86-64 baseline, AVX2
// (four lanes) or AVX-512 (eight lanes), the widest that the processor has.
// All give the same results bit for bit.  Internal to the engine.
#pragma once

namespace engine::detail::simd {

// The builds of a kernel, narrowest first.
enum class Build { baseline, avx2, avx512 };

// The widest build the run-time choice may take; tests and benchmarks
// narrow it to run the narrower builds through the same entry points (set
// it before work is shared out).
inline Build& widest_build() {
    static Build b = Build::avx512;
    return b;
}

}  // namespace engine::detail::simd
