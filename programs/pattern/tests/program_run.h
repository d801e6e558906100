// Whole program runs in the test's scratch folder: keyboard lines on
// standard input, console and error output captured, exit status returned.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "scratch_dir.h"

namespace pattern_test {

using RunResult = test_program::Run;
using test_program::lines_of;

// Run `exe` in the current (scratch) folder with `keys` on standard input.
inline RunResult run_program(const std::string& exe, const std::string& keys) {
    return test_program::run_in(std::filesystem::current_path(), exe, keys);
}

// Table rows of a listing: lines whose first field is a number, as
// (spacing, value columns...).
inline std::vector<std::vector<double>> numeric_rows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    for (const auto& line : lines_of(text)) {
        std::istringstream in(line);
        std::vector<double> v;
        std::string tok;
        bool ok = true;
        while (in >> tok) {
            char* end = nullptr;
            double x = std::strtod(tok.c_str(), &end);
            if (end == tok.c_str() || *end != '\0') {
                ok = false;
                break;
            }
            v.push_back(x);
        }
        if (ok && v.size() >= 3) rows.push_back(v);
    }
    return rows;
}

}  // namespace pattern_test
