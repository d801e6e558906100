// The numerical routines' pause.  See io.h.
#include "io.h"

#include <cstdio>
#include <string>

#include "io_detail.h"

namespace io {

using namespace detail;

// ---------------------------------------------------------------------------
// The pause
// ---------------------------------------------------------------------------

void pause_line(const std::string& line) {
    write_record(CONSOLE, line);
    if (!test_state().active) std::fflush(stdout);
    std::string ignored;
    keyboard_line(ignored);
}

}  // namespace io
