// Whole runs of yelsor, sotrel and morvind on the names of their files: no answer
// file, cut file or resistance file may be one of the run's other files
// (reached by its own name, a hard link or another spelling), an output in
// a missing folder or with a name longer than its field is refused when it
// is given, and a slip at the keyboard is asked again.  Every refused run
// leaves the files it was given as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "built_program.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using test_program::read_file;
using ProgramRun = test_program::Run;

const std::string YELSOR = YELSOR_EXE;
const std::string SOTREL = SOTREL_EXE;
const std::string MORVIND = MORVIND_EXE;

std::string sample(const char* folder, const std::string& name) { return read_file(fs::path(folder) / name); }

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An answer file named like yelsor's cut record file or pattern file would
// be overwritten by the pass before the rest of it is read: refused at the
// keyboard, the file untouched.
TEST(YelsorFiles, AnswerFileNamedLikeAnOutputIsRefused) {
    const std::string answers = sample(PATTERN_SAMPLES, "yelsor.ans");
    for (const char* name : {"YELSOR.001", "YELSOR001.PAF", "./YELSOR.001"}) {
        SCOPED_TRACE(name);
        const ProgramRun r = test_program::run_fresh(
            YELSOR, std::string("2\n") + name + "\n",
            {{"YELSOR.001", answers}, {"YELSOR001.PAF", answers},
             {"yelsor_sample.cut", sample(PATTERN_SAMPLES, "yelsor_sample.cut")}});
        EXPECT_NE(r.console.find(std::string(" Enter file  Answer file ") + name +
                                 " refused: the program writes that file\n Enter file "),
                  std::string::npos)
            << r.console;
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.file("YELSOR.001") == answers) << "the answer file was changed";
        EXPECT_TRUE(r.file("YELSOR001.PAF") == answers) << "the answer file was changed";
    }
}

// The resistance file may not be the cut file the pass read, under any
// spelling; nor may the cut file be the cut record file the pass writes.
TEST(YelsorFiles, ResistanceOrCutFileOnAnotherFileOfTheRunIsRefused) {
    const std::string cut = sample(PATTERN_SAMPLES, "yelsor_sample.cut");
    const std::string answers = sample(PATTERN_SAMPLES, "yelsor.ans");
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {"yelsor.rnm", "yelsor_sample.cut",
         " Normalized mutual resistance file yelsor_sample.cut refused: the program reads that file\n"},
        {"yelsor.rnm", "./yelsor_sample.cut",
         " Normalized mutual resistance file ./yelsor_sample.cut refused: the program reads that file\n"},
        {"yelsor.rnm", "cut.lnk", " Normalized mutual resistance file cut.lnk refused: the program reads that file\n"},
        {"yelsor.rnm", "YELSOR001.PAF",
         " Normalized mutual resistance file YELSOR001.PAF refused: the program has that file open already\n"},
        {"yelsor_sample.cut", "YELSOR.001", " TICRA cut file YELSOR.001 refused: the program writes that file itself\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const fs::path dir = test_scratch::make_folder(test_scratch::folder());
        test_program::write_file(dir / "yelsor_sample.cut", cut);
        test_program::write_file(dir / "YELSOR.001", cut);
        fs::create_hard_link(dir / "yelsor_sample.cut", dir / "cut.lnk");
        const ProgramRun r = test_program::run_in(dir, YELSOR, "2\ny.ans\n0,4,0.25\n",
                                           {{"y.ans", replaced(answers, c.from, c.to)}});
        EXPECT_EQ(r.status, 1) << r.errors;
        EXPECT_TRUE(ends_with(r.console, c.message)) << r.console;
        EXPECT_TRUE(r.file("yelsor_sample.cut") == cut) << "the cut file was changed";
        // The cut file named like the cut record file is refused before
        // that file is written.
        if (c.to == "YELSOR.001") {
            EXPECT_TRUE(r.file("YELSOR.001") == cut);
        }
    }
}

// A plot file or a resistance file in a missing folder, or with a name
// longer than 40 characters, ends an answer-file run at that answer, before
// the title dialogue or the table, and no file of a cut name is written.
TEST(SotrelFiles, OutputNameRefusedWhenGivenFromTheAnswerFile) {
    const std::string answers = sample(DIPOLE_SAMPLES, "sotrel.ans");
    const std::string keys = sample(DIPOLE_SAMPLES, "sotrel.keys");
    const std::string long_name = "coupling_results_for_vee_dipole_at_1GHz_plane0.nmr";
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {"sotrel-coupling.plt", "nosuchdir/hand.plt",
         " Plot file nosuchdir/hand.plt refused: its folder nosuchdir does not exist\n"},
        {"sotrel.nmr", "nosuchdir/r.nmr",
         " Normalized mutual resistance file nosuchdir/r.nmr refused: its folder nosuchdir does not exist\n"},
        {"sotrel.nmr", long_name,
         " Normalized mutual resistance file " + long_name + " refused: a file name has at most 40 characters\n"},
        {"sotrel-coupling.plt", "sotrel.ans", " Plot file sotrel.ans refused: the program has that file open already\n"},
        {"sotrel-coupling.plt", "sotrel.nmr",
         " Plot file sotrel.nmr refused: the program has that file open already\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string ans = replaced(answers, c.from, c.to);
        const ProgramRun r = test_program::run_fresh(SOTREL, keys, {{"sotrel.ans", ans}});
        EXPECT_EQ(r.status, 1) << r.errors;
        EXPECT_TRUE(ends_with(r.console, c.message)) << r.console;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.file("sotrel.ans"), ans);
        EXPECT_FALSE(fs::exists(r.dir / "nosuchdir"));
        EXPECT_FALSE(fs::exists(r.dir / long_name.substr(0, 40)));
    }
}

// Letters where the keyboard is asked a number: the message, the same
// prompt again, and the run goes on to the very files of the clean run.
TEST(SotrelFiles, SlipsAtTheKeyboardAreAskedAgain) {
    const std::map<std::string, std::string> files = {{"sotrel.ans", sample(DIPOLE_SAMPLES, "sotrel.ans")}};
    const ProgramRun clean = test_program::run_fresh(SOTREL, sample(DIPOLE_SAMPLES, "sotrel.keys"), files);
    ASSERT_EQ(clean.status, 0) << clean.errors;
    const ProgramRun slips = test_program::run_fresh(
        SOTREL, "two\n2\nsotrel.ans\n0.5 five 0.25\n0.5 5 0.25\nx\n0.5 5 0.25\n", files);
    EXPECT_EQ(slips.status, 0) << slips.errors;
    EXPECT_NE(slips.console.find(" Enter input: 1 keyboard, 2 file  Bad integer value \"two\" for item 1: type the "
                                 "answer again\n Enter input: 1 keyboard, 2 file  Enter file "),
              std::string::npos)
        << slips.console;
    EXPECT_NE(slips.console.find(" Enter Spacing (wavelengths)  Start,Stop,Step  Bad real value \"five\" for item 2: "
                                 "type the answer again\n Enter Spacing (wavelengths)  Start,Stop,Step  Gain ="),
              std::string::npos)
        << slips.console;
    EXPECT_NE(slips.console.find("Bad real value \"x\" for item 1: type the answer again\n"), std::string::npos);
    for (const char* f : {"sotrel.out", "sotrel.nmr", "sotrel2.nmr", "sotrel-coupling.plt"})
        EXPECT_TRUE(slips.file(f) == clean.file(f)) << f << " differs from the clean run's";
}

// An array's efficiency-weighted copy may not be written over the array
// file of an earlier array of the run, though that file is no longer open,
// nor over the coupling file it read.
TEST(MorvindFiles, CopyOntoAFileReadEarlierInTheRunIsRefused) {
    const std::map<std::string, std::string> files = {
        {"square16.kol", sample(ARRAY_SAMPLES, "square16.kol")},
        {"line8.kol", sample(ARRAY_SAMPLES, "line8.kol")},
        {"hertzian.nmr", sample(ARRAY_SAMPLES, "hertzian.nmr")}};
    const std::string first = "square16.kol\n4\nhertzian.nmr\n0\nn\n10 10 1\n0\ny\n";
    const std::string second = "line8.kol\n4\nhertzian.nmr\n0\nn\n10 10 1\n1\n";
    for (const char* name : {"square16.kol", "./square16.kol", "hertzian.nmr"}) {
        SCOPED_TRACE(name);
        std::map<std::string, std::string> given = files;
        given["m.ans"] = first + second + name + "\n";
        const ProgramRun r = test_program::run_fresh(MORVIND, "1\nm.ans\n", given);
        EXPECT_EQ(r.status, 1) << r.errors;
        EXPECT_TRUE(ends_with(r.console, std::string(" KOLVE file ") + name + " refused: the program " +
                                             (std::string(name) == "hertzian.nmr" ? "has that file open already\n"
                                                                                  : "reads that file\n")))
            << r.console;
        for (const auto& [file, bytes] : files) EXPECT_TRUE(r.file(file) == bytes) << file << " was changed";
    }
}

}  // namespace
