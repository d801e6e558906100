// Whole runs of a built program, as a user at a terminal would make them: the
// given files put in a folder, the keyboard lines on standard input, the
// console and error output captured in that folder, the exit status returned.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace test_program {

// Every byte of a file ("" when there is none).
inline std::string read_file(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of exactly `bytes`, made anew.
inline void write_file(const std::filesystem::path& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

struct Run {
    int status = -1;  // exit status; -1 when the program did not exit
    std::string console, errors;
    std::filesystem::path dir;  // the folder it ran in
    std::string file(const std::string& name) const { return read_file(dir / name); }
};

// Run `exe` in the folder `dir` with `keyboard` on standard input, after
// writing the `files` (name, bytes) there; its output goes to console.txt and
// errors.txt beside them.  `environment` (assignments such as
// "OMP_NUM_THREADS=4") stands before the command.
inline Run run_in(const std::filesystem::path& dir, const std::string& exe, const std::string& keyboard,
                  const std::map<std::string, std::string>& files = {}, const std::string& environment = "") {
    for (const auto& [name, bytes] : files) write_file(dir / name, bytes);
    write_file(dir / "keyboard.txt", keyboard);
    const std::string cmd = "cd '" + dir.string() + "' && " + environment + " '" + exe +
                            "' < keyboard.txt > console.txt 2> errors.txt";
    const int rc = std::system(cmd.c_str());
    Run run;
    run.dir = dir;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.console = run.file("console.txt");
    run.errors = run.file("errors.txt");
    return run;
}

// The same in a fresh folder of its own inside the running test's scratch
// folder, removed with it when the test ends.
inline Run run_fresh(const std::string& exe, const std::string& keyboard,
                     const std::map<std::string, std::string>& files = {}, const std::string& environment = "") {
    return run_in(test_scratch::make_folder(test_scratch::folder()), exe, keyboard, files, environment);
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// How often `what` stands in `text`, overlapping places counted.
inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace test_program
