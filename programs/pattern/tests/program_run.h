// Whole program runs in the test's scratch folder: keyboard lines on
// standard input, console and error output captured, exit status returned.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "scratch_dir.h"

namespace pattern_test {

struct RunResult {
    int status = -1;
    std::string console;
    std::string errors;
};

// Run `exe` in the current (scratch) folder with `keys` on standard input.
inline RunResult run_program(const std::string& exe, const std::string& keys) {
    write_text("keys.txt", keys);
    std::string cmd = "'" + exe + "' < keys.txt > console.txt 2> errors.txt";
    int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.console = read_text("console.txt");
    r.errors = read_text("errors.txt");
    return r;
}

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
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
