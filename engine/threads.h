// How the engine shares its work out over threads (OpenMP).  Internal to
// the engine.
#pragma once

namespace engine::detail {

// Called before a parallel region of the engine: unless the user set
// OMP_DYNAMIC, lets OpenMP give fewer threads than cores while the machine
// is busy with other work (a share-out over busy cores waits for the
// slowest).  OMP_NUM_THREADS still caps the count, and the count never
// changes a result.
void threads_ready();

}  // namespace engine::detail
