// The fresh temporary folder of the running test: made under the system's
// temporary folder when a test starts, removed with all it holds when that
// test ends, so that a test run leaves nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test_scratch {

struct State {
    std::filesystem::path folder;  // under the system's temporary folder
    std::filesystem::path local;   // a short relative one, for names of limited width
};
inline State state;

inline std::filesystem::path make_folder(const std::filesystem::path& where) {
    const std::string tmpl = (where / "t_XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch folder from " << tmpl;
        return {};
    }
    return buf.data();
}

// Makes the folder when a test starts (so that a death test's child, which
// never ends its test, writes into the folder its parent removes) and
// removes it when the test ends.
class Remover : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        state.folder = make_folder(std::filesystem::temp_directory_path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ec;
        for (std::filesystem::path* f : {&state.folder, &state.local}) {
            if (!f->empty()) std::filesystem::remove_all(*f, ec);
            f->clear();
        }
    }
};

// Registered once per test program, before the first test runs.
inline const bool remover_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Remover);
    return true;
}();

// The running test's folder.
inline std::filesystem::path folder() {
    if (state.folder.empty()) state.folder = make_folder(std::filesystem::temp_directory_path());
    return state.folder;
}

// A file name in the running test's folder, as a string ending in `name`.
inline std::string file(const std::string& name) { return (folder() / name).string(); }

// A file name of at most `width` characters: in the test's folder when that
// is short enough, else in a fresh folder of the test's own below the
// working folder (removed with the other).
inline std::string short_file(const std::string& name, std::size_t width) {
    const std::string there = file(name);
    if (there.size() <= width) return there;
    if (state.local.empty()) state.local = make_folder(".");
    return (state.local / name).lexically_normal().string();
}

}  // namespace test_scratch
