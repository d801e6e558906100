// What every fuzz target shares: a scratch folder of its own, where the
// readers find the bytes under test as a file and write what they write,
// and one run of a reader in which the end of the program (io::fatal,
// io::stop) is the end of the run.  The keyboard reads as empty (a pause
// returns at once, a question asked again ends the run) and the console
// goes to a buffer that each run starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "io.h"

namespace fuzz {

inline std::string& scratch_folder() {
    static std::string path;
    return path;
}

inline void remove_scratch_folder() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_folder(), ec);
}

// Make a fresh folder under the temporary directory the working folder of
// the process, once; it is removed when the process exits.
inline void enter_scratch_folder() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/suite-fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::perror("fuzz scratch folder");
        std::abort();
    }
    scratch_folder() = pattern;
    std::atexit(remove_scratch_folder);
    io::end_by_throwing(true);
}

// Write the bytes as the file `name` in the scratch folder.
inline void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(name);
        std::abort();
    }
}

// Run `body` as one program run: it may end by returning or by the end of
// the program; every channel is closed afterwards.
template <class Body>
void run(Body&& body) {
    enter_scratch_folder();
    io::test_begin("");
    try {
        body();
    } catch (const io::ProgramEnd&) {
        // The reader refused the input and ended the run: a proper outcome.
    }
    io::test_end();
}

}  // namespace fuzz
