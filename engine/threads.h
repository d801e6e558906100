// How the engine shares its work out over the processor's cores.  Internal
// to the engine.
//
// A pool of threads, made at the first use and kept for the life of the
// process; a thread without work sleeps (it does not spin), so a machine
// busy with other work loses nothing to it.  OMP_NUM_THREADS, when set to a
// positive count, limits the threads (1: everything on the calling thread);
// otherwise every core the processor reports is used.  The thread count
// never changes a result: the engine's share-outs form independent terms
// and combine them in a fixed order.
#pragma once

#include <functional>

namespace engine::detail {

// Threads the share-outs use (the calling thread included).
int thread_count();
// Sets that count (at least 1), for tests and benchmarks.
void set_thread_count(int threads);

// Threads worth giving to `work` units of work, when a thread pays for its
// waking and joining only with at least `share` units: between 1 and
// thread_count().
int threads_for(double work, double share);

// body(i) for i = 0 .. count-1, spread over at most `most` threads (the
// calling thread among them; 0: all of thread_count()); returns when every
// call has returned.  A call from inside a body runs on its own thread,
// one index after the other.
void parallel_for(long count, const std::function<void(long)>& body, int most = 0);

}  // namespace engine::detail
