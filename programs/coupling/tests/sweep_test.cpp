// The spacing sweep of the coupling programs, in whole runs of the built
// programs on their samples: a sweep whose step points away from its last
// spacing is said and, typed at the keyboard, asked again; the run then
// writes every file byte for byte as the run typed right at once.  From an
// answer file such a sweep ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "built_program.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_program::count_of;
using test_program::read_file;
using ProgramRun = test_program::Run;

const std::string PROMPT = " Enter Spacing (wavelengths)  Start,Stop,Step ";

// The sample files of a family (answer files, data files), by name.
std::map<std::string, std::string> sample_files(const fs::path& samples) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(samples))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

// `text` with `line` put before its first line equal to `before`.
std::string with_line_before(const std::string& text, const std::string& before, const std::string& line) {
    const std::string at = "\n" + before + "\n";
    const auto pos = ("\n" + text).find(at);
    if (pos == std::string::npos) {
        ADD_FAILURE() << "no line " << before;
        return text;
    }
    return text.substr(0, pos) + line + "\n" + text.substr(pos);
}

// Every file of a run's folder but its console, errors and keyboard.
std::map<std::string, std::string> outputs(const ProgramRun& run) {
    static const std::set<std::string> not_outputs = {"console.txt", "errors.txt", "keyboard.txt"};
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(run.dir)) {
        const std::string name = entry.path().filename().string();
        if (!not_outputs.count(name)) files[name] = read_file(entry.path());
    }
    return files;
}

struct Case {
    const char* program;
    std::string exe;
    std::string samples;
    bool keyboard_mode;      // every answer typed: "1", then the sample's answer file as keyboard lines
    const char* sweep;       // the sample's first sweep line
    const char* backwards;   // typed before it
    const char* said;        // the line that says why it is asked again
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.program << " " << c.backwards; }

class BackwardsSweepAtTheKeyboard : public ::testing::TestWithParam<Case> {};

TEST_P(BackwardsSweepAtTheKeyboard, IsAskedAgainAndTheRunIsTheRunTypedRight) {
    const Case& c = GetParam();
    const std::map<std::string, std::string> files = sample_files(c.samples);
    const std::string stem = c.program;
    const std::string keys =
        c.keyboard_mode ? "1\n" + files.at(stem + ".ans") : files.count(stem + ".keys") ? files.at(stem + ".keys") : "";
    const ProgramRun right = test_program::run_fresh(c.exe, keys, files);
    ASSERT_EQ(right.status, 0) << right.console << right.errors;
    const ProgramRun slip = test_program::run_fresh(c.exe, with_line_before(keys, c.sweep, c.backwards), files);
    EXPECT_EQ(slip.status, 0) << slip.console << slip.errors;
    EXPECT_EQ(count_of(slip.console, c.said), 1) << slip.console;
    // the console of the run typed right, with the line and the prompt again
    // after the first sweep prompt
    const auto at = right.console.find(PROMPT);
    ASSERT_NE(at, std::string::npos);
    const std::size_t cut = at + PROMPT.size();
    EXPECT_EQ(slip.console, right.console.substr(0, cut) + c.said + "\n" + PROMPT + right.console.substr(cut));
    const auto made = outputs(right);
    EXPECT_GT(made.size(), files.size()) << "the run typed right writes files";
    EXPECT_EQ(outputs(slip), made);
}

const std::string DIPOLES = std::string(SAMPLES) + "/dipole/samples";
const std::string PATCHES = std::string(SAMPLES) + "/patch/samples";
const std::string HORNS = std::string(SAMPLES) + "/horn/samples";
const std::string PATTERNS = std::string(SAMPLES) + "/pattern/samples";

INSTANTIATE_TEST_SUITE_P(
    Programs, BackwardsSweepAtTheKeyboard,
    ::testing::Values(
        // typed at the keyboard while the other answers come from the answer file
        Case{"sotrel", SOTREL_EXE, DIPOLES, false, "0.5 5 0.25", "5 0.5 0.25",
             " No spacing from 5. to 0.5 in steps of 0.25: the step points away from the last spacing"},
        Case{"dernol", DERNOL_EXE, HORNS, false, "1 4 0.25", "1 4 -0.25",
             " No spacing from 1. to 4. in steps of -0.25: the step points away from the last spacing"},
        Case{"bredok", BREDOK_EXE, PATCHES, false, "0.5 4 0.25", "4 0.5 0.5",
             " No spacing from 4. to 0.5 in steps of 0.5: the step points away from the last spacing"},
        Case{"yelsor", YELSOR_EXE, PATTERNS, false, "0,4,0.25", "4,0,0.25",
             " No spacing from 4. to 0. in steps of 0.25: the step points away from the last spacing"},
        // every answer at the keyboard
        Case{"wimbar", WIMBAR_EXE, PATCHES, true, "0.5 4 0.25", "4 0.5 0.5",
             " No spacing from 4. to 0.5 in steps of 0.5: the step points away from the last spacing"},
        Case{"quelbar", QUELBAR_EXE, PATTERNS, false, "0,3,0.25", "3 0 0.25",
             " No spacing from 3. to 0. in steps of 0.25: the step points away from the last spacing"}));

// From the answer file (the reaction-form patch programs read the sweep
// there) a sweep of no spacing ends the run with status 1 and its reason;
// no resistance file is written.
TEST(BackwardsSweepFromTheAnswerFile, EndsTheRun) {
    std::map<std::string, std::string> files = sample_files(PATCHES);
    files["felgan.ans"] = with_line_before(files.at("felgan.ans"), "0.5 4 0.25", "4 0.5 0.25");
    files["felgan.ans"].erase(files["felgan.ans"].find("0.5 4 0.25\n"), 11);
    const ProgramRun run = test_program::run_fresh(FELGAN_EXE, files.at("felgan.keys"), files);
    EXPECT_EQ(run.status, 1) << run.console << run.errors;
    EXPECT_EQ(count_of(run.console, " No spacing from 4. to 0.5 in steps of 0.25: the step points away from the last spacing"),
              1)
        << run.console;
    EXPECT_EQ(count_of(run.console, PROMPT), 1) << run.console;
    EXPECT_FALSE(fs::exists(run.dir / "felgan.nmr"));
}

}  // namespace

// A frequency so low that its wavelength, times the spacings of the sweep,
// leaves single precision in the listing's unit (1e-36 GHz: 3e38 mm per
// wavelength): the sweep is refused before any row, and no listing line
// holds a non-finite number.  From the answer file the run ends; typed at
// the keyboard the sweep is asked again and a sweep of finite lengths runs.
TEST(SweepInTheListingUnit, SpacingsBeyondSinglePrecisionAreRefused) {
    const std::string answers = "n\n2.2\n3\n0\n32\n1e-36\n2\n";
    const std::string tail = "3\nw.nmr\nn\nn\n";
    const std::string said =
        " Spacing sweep 0.5 4. 0.25 refused: its spacings are no finite length in the listing's unit at this frequency";
    const ProgramRun file = test_program::run_fresh(WIMBAR_EXE, "2\nw.ans\n", {{"w.ans", answers + "0.5 4 0.25\n" + tail}});
    EXPECT_EQ(file.status, 1) << file.console << file.errors;
    EXPECT_EQ(count_of(file.console, said), 1) << file.console;
    const ProgramRun typed = test_program::run_fresh(WIMBAR_EXE, "1\n" + answers + "0.5 4 0.25\n0.5 0.75 0.25\n" + tail, {});
    EXPECT_EQ(typed.status, 0) << typed.console << typed.errors;
    EXPECT_EQ(count_of(typed.console, said), 1) << typed.console;
    for (const ProgramRun* run : {&file, &typed}) {
        const std::string listing = run->file("wimbar.out");
        EXPECT_EQ(listing.find("Infinity"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("NaN"), std::string::npos) << listing;
    }
    EXPECT_NE(typed.file("wimbar.out").find("      0.7500"), std::string::npos) << typed.file("wimbar.out");
}
