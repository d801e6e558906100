// File names and keyboard slips through a whole dialogue process: a name
// longer than its field, an output in a missing folder, an output on a file
// the run reads or writes (reached by a hard link or another spelling), and
// letters where a number is asked.  At the keyboard each is asked again and
// the run goes on; from the answer file the run ends at that answer with
// status 1 (2 for a number that does not convert) and a message naming it,
// and no file is made or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "built_program.h"
#include "io.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using test_program::read_file;
using test_program::write_file;

const std::string DATA = "measured 1\n";
const std::string LONG_NAME = "a_plot_file_name_of_forty_one_characters";  // 40: cut here
const std::string LONG_PLOT = LONG_NAME + "s";

// A fresh folder with the data file, a hard link to it, a folder for
// another spelling, the listing and a hard link to the listing.
fs::path prepare() {
    const fs::path dir = test_scratch::make_folder(test_scratch::folder());
    write_file(dir / "data.txt", DATA);
    fs::create_hard_link(dir / "data.txt", dir / "link.txt");
    fs::create_directory(dir / "sub");
    write_file(dir / "driver.out", "old listing\n");
    fs::create_hard_link(dir / "driver.out", dir / "out.lnk");
    return dir;
}

struct Case {
    const char* what;
    std::vector<std::string> answers;  // data file, frequency, plot file: the refused one last
    std::string message;               // the console line of the refusal
    bool file_only = false;            // the answer file itself is the name
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"letters for a number", {"data.txt", "abc"}, " Bad real value \"abc\" for item 1: type the answer again"},
        {"a word for a number", {"data.txt", "one"}, " Bad real value \"one\" for item 1: type the answer again"},
        {"a plot name longer than 40", {"data.txt", "2.5", LONG_PLOT},
         " Plot file " + LONG_PLOT + " refused: a file name has at most 40 characters"},
        {"a data name longer than 40", {LONG_PLOT},
         " Data file " + LONG_PLOT + " refused: a file name has at most 40 characters"},
        {"a plot in a missing folder", {"data.txt", "2.5", "nosuchdir/hand.plt"},
         " Plot file nosuchdir/hand.plt refused: its folder nosuchdir does not exist"},
        {"the data file by a hard link", {"data.txt", "2.5", "link.txt"},
         " Plot file link.txt refused: the program reads that file"},
        {"the data file by another spelling", {"data.txt", "2.5", "sub/../data.txt"},
         " Plot file sub/../data.txt refused: the program reads that file"},
        {"the listing by a hard link", {"data.txt", "2.5", "out.lnk"},
         " Plot file out.lnk refused: the program has that file open already"},
        {"the listing as the data file", {"driver.out"},
         " Data file driver.out refused: the program writes that file itself"},
        {"the answer file as the plot", {"data.txt", "2.5", "a.ans"},
         " Plot file a.ans refused: the program has that file open already", true},
    };
    return table;
}

std::string lines(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    return text;
}

// The answers that complete the dialogue after the refused one.
std::string rest_after(const std::vector<std::string>& answers) {
    std::vector<std::string> good = {"data.txt", "2.5", "out.plt", "y"};
    std::string text;
    for (std::size_t k = answers.size() - 1; k < good.size(); ++k) text += good[k] + "\n";
    return text;
}

TEST(FileNames, AtTheKeyboardARefusedAnswerIsAskedAgain) {
    for (const Case& c : cases()) {
        if (c.file_only) continue;
        SCOPED_TRACE(c.what);
        const fs::path dir = prepare();
        const auto run = test_program::run_in(dir, IO_NAME_DRIVER, "1\n" + lines(c.answers) + rest_after(c.answers));
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.console.find(c.message + "\n"), std::string::npos) << run.console;
        EXPECT_NE(run.console.find(" freq:   2.500 plot: out.plt\n"), std::string::npos) << run.console;
        EXPECT_EQ(read_file(dir / "out.plt"), "IN;\n");
        EXPECT_EQ(read_file(dir / "data.txt"), DATA);
        EXPECT_EQ(read_file(dir / "driver.out"), " data: measured 1\n");
        EXPECT_FALSE(fs::exists(dir / LONG_NAME));
        EXPECT_FALSE(fs::exists(dir / "nosuchdir"));
    }
}

TEST(FileNames, FromTheAnswerFileARefusedAnswerEndsTheRun) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const fs::path dir = prepare();
        const std::string answers = lines(c.answers) + rest_after(c.answers);
        write_file(dir / "a.ans", answers);
        const auto run = test_program::run_in(dir, IO_NAME_DRIVER, "2\na.ans\n");
        const bool number = c.message.find("Bad real value") != std::string::npos;
        if (number) {
            // The run ends as the list-directed reader ends it, naming the record.
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.errors, "Bad real value \"" + c.answers[1] +
                                      "\" for item 1 in list input from channel 50 (file a.ans), record 2\n");
        } else {
            EXPECT_EQ(run.status, 1) << run.errors;
            // The refusal is the last line: nothing is asked after it.
            const std::string tail = c.message + "\n";
            ASSERT_GE(run.console.size(), tail.size()) << run.console;
            EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail) << run.console;
        }
        EXPECT_FALSE(fs::exists(dir / "out.plt"));
        EXPECT_EQ(read_file(dir / "data.txt"), DATA);
        EXPECT_EQ(read_file(dir / "a.ans"), answers);
        EXPECT_FALSE(fs::exists(dir / LONG_NAME));
        EXPECT_FALSE(fs::exists(dir / "nosuchdir"));
    }
}

// The answer file's own name is typed at the keyboard: a name longer than
// the field is refused and asked again, not cut to a name that is then not
// found.
TEST(FileNames, ALongAnswerFileNameIsAskedAgain) {
    const fs::path dir = prepare();
    write_file(dir / "a.ans", "data.txt\n2.5\nout.plt\ny\n");
    const std::string long_name = LONG_NAME + ".ans";
    const auto run = test_program::run_in(dir, IO_NAME_DRIVER, "2\n" + long_name + "\na.ans\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.console.find(" Enter file  Answer file " + long_name +
                               " refused: a file name has at most 40 characters\n Enter file "),
              std::string::npos)
        << run.console;
    EXPECT_EQ(read_file(dir / "out.plt"), "IN;\n");
}

// The check of an output's name leaves no file behind: a plot named but not
// written is not on disk.
TEST(FileNames, ANameCheckedButNotWrittenLeavesNoFile) {
    const fs::path dir = prepare();
    const auto run = test_program::run_in(dir, IO_NAME_DRIVER, "1\ndata.txt\n2.5\nnot.plt\nn\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "not.plt"));
}

// Two names of one file: the same inode for files that exist, the same
// absolute path for names not made yet.
TEST(FileNames, SameFileComparesByIdentity) {
    const fs::path dir = prepare();
    const std::string d = dir.string();
    struct Pair {
        std::string a, b;
        bool same;
    } pairs[] = {
        {d + "/data.txt", d + "/link.txt", true},
        {d + "/data.txt", d + "/sub/../data.txt", true},
        {d + "/data.txt", d + "/data.txt   ", true},
        {d + "/data.txt", d + "/driver.out", false},
        {d + "/new.plt", d + "/sub/../new.plt", true},
        {d + "/new.plt", d + "/sub/new.plt", false},
        {d + "/data.txt", d + "/sub/data.txt", false},
        {"", "", false},
    };
    for (const Pair& p : pairs) EXPECT_EQ(io::same_file(p.a, p.b), p.same) << p.a << " | " << p.b;
    std::error_code ec;
    fs::create_symlink(dir / "sub", dir / "alias", ec);
    ASSERT_FALSE(ec);
    EXPECT_TRUE(io::same_file(d + "/alias/new.plt", d + "/sub/new.plt"));
    EXPECT_FALSE(fs::exists(dir / "new.plt"));
}

}  // namespace
