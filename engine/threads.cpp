// Thread settings of the engine's parallel regions.
#include "threads.h"

#include <omp.h>

#include <cstdlib>

namespace engine::detail {

void threads_ready() {
    static const bool ready = [] {
        if (std::getenv("OMP_DYNAMIC") == nullptr) omp_set_dynamic(1);
        return true;
    }();
    (void)ready;
}

}  // namespace engine::detail
