// Tests of the dialogue readers: the yes/no reader, the title reader and the
// title editor, driven through the keyboard channel as raw bytes, and a whole
// dialogue process driven through its real standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "built_program.h"
#include "dialogue.h"
#include "io.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

using antenna_test::read_file;
using antenna_test::write_file;

// A title field of 76 columns.
std::string title76(const std::string& text) { return antenna_test::padded(text, TITLE_WIDTH); }

class Dialogue : public antenna_test::DirectoryTest {
protected:
    void SetUp() override {
        antenna_test::reset_dialogue();
        make_directory("dialogue_test");
    }
    void TearDown() override {
        io::test_end();
        INPUTL.INUNIT = io::KEYBOARD;
        remove_directory();
    }
};

// ---------------------------------------------------------------------------
// NYES
// ---------------------------------------------------------------------------

// The programs' answers: one record of mixed kinds with its echo from the
// answer file, none at the keyboard; a refusal at the keyboard lets the
// caller ask again, from the answer file it ends the run with status 1.
TEST_F(Dialogue, AnswersOfMixedKindsEchoedFromTheAnswerFile) {
    write_file(path("answers.txt"), "3, 0.25 -1.5D2\n7\n");
    io::test_begin("");
    io::open_answer_file(path("answers.txt"));
    INPUTL.INUNIT = io::ANSWER_FILE;
    int n = 0;
    float f = 0.0f;
    double d = 0.0;
    dialogue::ask(" Three kinds ", n, f, d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(d, -150.0);
    EXPECT_EQ(dialogue::ask_int(" One more "), 7);
    EXPECT_EQ(io::test_console(), " Three kinds  3 0.25 -150.\n One more  7\n");
    EXPECT_TRUE(dialogue::from_answer_file());
    EXPECT_EXIT(dialogue::refuse("Answer 7 refused"), ::testing::ExitedWithCode(dialogue::REFUSED_STATUS),
                "");

    io::test_begin("2.5\n");
    INPUTL.INUNIT = io::KEYBOARD;
    EXPECT_EQ(dialogue::ask_real(" A real "), 2.5f);
    dialogue::refuse("Answer 2.5 refused");
    EXPECT_EQ(io::test_console(), " A real  Answer 2.5 refused\n");
    EXPECT_EQ(dialogue::text_of(2.5f), "2.5");
}

TEST_F(Dialogue, YesNoAnswers) {
    struct Case {
        const char* answer;
        int result;
    } cases[] = {
        {"yes", 1},      {"   yes", 1},   {"Y", 1},        {"Ja", 1},         {"si", 1},     {"da", 1},
        {"J", 1},        {"S", 1},        {"D", 1},        {"no", -1},        {"NO", -1},    {"nein", -1},
        {"  N", -1},     {"", 0},         {"   ", 0},      {"ok", 0},         {"any", -1},   {"Yes, no", 1},
        {"1", 0},        {"x y", 1},      {"OK Yes", 1},   {"\tn", -1},       {"ok, yes", 1},
        {"                   y", 1},   // column 20 is still read
        {"                    y", 0},  // column 21 is not
    };
    std::string keyboard;
    for (const Case& c : cases) keyboard += std::string(c.answer) + "\n";
    io::test_begin(keyboard);
    for (const Case& c : cases) {
        int dummy = 99;
        int r = NYES(dummy);
        EXPECT_EQ(r, c.result) << "answer [" << c.answer << "]";
        EXPECT_EQ(dummy, r);
    }
    // Keyboard answers are not echoed.
    EXPECT_EQ(io::test_console(), "");
}

TEST_F(Dialogue, YesNoEchoFromTheAnswerFileIsTwentyColumns) {
    write_file(path("answers.txt"), "yes\n" + std::string(30, 'n') + "\n\n");
    io::test_begin("");
    io::open_answer_file(path("answers.txt"));
    INPUTL.INUNIT = io::ANSWER_FILE;
    int d = 0;
    io::write_prompt(io::CONSOLE, " Plot outputs? ");
    EXPECT_EQ(NYES(d), 1);
    io::write_prompt(io::CONSOLE, " New frequency? ");
    EXPECT_EQ(NYES(d), -1);
    io::write_prompt(io::CONSOLE, " Another dipole? ");
    EXPECT_EQ(NYES(d), 0);
    EXPECT_EQ(io::test_console(), " Plot outputs? yes" + blanks(17) + "\n New frequency? " + std::string(20, 'n') +
                                      "\n Another dipole? " + blanks(20) + "\n");
    EXPECT_EQ(nyes_state().buffer, blanks(20));
    // Past the end of the answer file the program ends with a message.
    EXPECT_EXIT(NYES(d), ::testing::ExitedWithCode(2), "End of file.*channel 50");
}

// ---------------------------------------------------------------------------
// TITLL
// ---------------------------------------------------------------------------

TEST_F(Dialogue, TitleReadFreshAtTheKeyboardAndFromTheAnswerFile) {
    std::string long_title(90, 'L');
    io::test_begin("Spacing (wavelengths)\n" + long_title + "\n\n");
    std::string title;
    int length = -1;
    int flag = 0;
    TITLL(title, length, io::KEYBOARD, flag);
    EXPECT_EQ(title, title76("Spacing (wavelengths)"));
    EXPECT_EQ(length, 21);
    EXPECT_EQ(flag, 1);
    flag = 0;
    TITLL(title, length, io::KEYBOARD, flag);
    EXPECT_EQ(title, std::string(76, 'L'));  // cut at 76 columns
    EXPECT_EQ(length, 76);
    flag = 0;
    TITLL(title, length, io::KEYBOARD, flag);
    EXPECT_EQ(title, blanks(76));
    EXPECT_EQ(length, 0);  // a blank title
    EXPECT_EQ(io::test_console(), "");  // nothing echoed at the keyboard

    // From the answer file: read fresh even when a title was entered before,
    // and echoed as all 76 columns, no leading blank.
    write_file(path("answers.txt"), "Coupling (dB)\n");
    io::test_begin("");
    io::open_answer_file(path("answers.txt"));
    flag = 1;
    TITLL(title, length, io::ANSWER_FILE, flag);
    EXPECT_EQ(title, title76("Coupling (dB)"));
    EXPECT_EQ(length, 13);
    EXPECT_EQ(io::test_console(), title76("Coupling (dB)") + "\n");
}

TEST_F(Dialogue, TitleWithAnOddFlagIsKept) {
    io::test_begin("not read\n");
    std::string title = title76("kept");
    int length = 0;
    int flag = 7;
    TITLL(title, length, io::KEYBOARD, flag);
    EXPECT_EQ(title, title76("kept"));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(flag, 1);
    std::string rest;
    ASSERT_TRUE(io::read_record(io::KEYBOARD, rest));
    EXPECT_EQ(rest, "not read");
}

// A second entry of a title at the keyboard goes through the editor: the
// title is shown, each command is prompted with " /", P shows the result, E
// ends.  A line that is no command changes nothing.
TEST_F(Dialogue, TitleEditorSession) {
    io::test_begin("P/X\n bad line\nE\n");
    std::string title = title76("ABCDEF");
    int length = 0;
    int flag = 1;
    TITLL(title, length, io::KEYBOARD, flag);
    EXPECT_EQ(title, title76("AXCDEF"));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(io::test_console(), "   " + title76("ABCDEF") + "\n /" + "   " + title76("AXCDEF") + "\n /" + " /");
    EXPECT_EQ(title_editor().result, 5);
}

// The prompt character set by X stays for every later title of the run.
TEST_F(Dialogue, PromptCharacterPersists) {
    io::test_begin("X#\nP#Z\nE\nP#Q\ne\n");
    std::string title = title76("ABC");
    int length = 0;
    int flag = 1;
    TITLL(title, length, io::KEYBOARD, flag);
    EXPECT_EQ(title, title76("AZC"));
    std::string other = title76("123");
    TITLL(other, length, io::KEYBOARD, flag);
    EXPECT_EQ(other, title76("1Q3"));
    EXPECT_EQ(io::test_console(), "   " + title76("ABC") + "\n /" + " #" + "   " + title76("AZC") + "\n #" + "   " +
                                      title76("123") + "\n #" + "   " + title76("1Q3") + "\n #");
    reset_title_editor();
    EXPECT_EQ(title_editor().prompt, '/');
}

TEST_F(Dialogue, EditorEndOfKeyboardIsFatal) {
    io::test_begin("P\n");
    std::string title = title76("ABC");
    int length = 0;
    int flag = 1;
    EXPECT_EXIT(TITLL(title, length, io::KEYBOARD, flag), ::testing::ExitedWithCode(2), "End of file.*channel 5");
}

// ---------------------------------------------------------------------------
// EDITC
// ---------------------------------------------------------------------------

TEST_F(Dialogue, EditorCommands) {
    const std::string ctrl_s(1, EDIT_INSERT);
    const std::string ctrl_t(1, EDIT_TRUNCATE);
    const std::string ctrl_d(1, EDIT_DELETE);
    std::string long_old = std::string(75, 'o') + "@";  // a title using column 76
    struct Case {
        std::string name, title, line, want;
        int result;
        bool shown;
    } cases[] = {
        {"P alone shows the title unchanged", "ABCDEF", "P", "ABCDEF", 0, true},
        {"prompt keeps, a letter replaces", "ABCDEF", "P/X", "AXCDEF", 0, true},
        {"two deletions", "ABCDEF", "P" + ctrl_d + ctrl_d, "CDEF", 0, true},
        {"insertion", "ABCDEF", "P/" + ctrl_s + "12", "A12BCDEF", 0, true},
        {"truncation", "ABCDEF", "P/" + ctrl_t, "A", 0, true},
        {"truncation ignores the rest and deletions", "ABCDEF", "P" + ctrl_d + "//" + ctrl_t + "zz", "AB", 0, true},
        {"typed text, then a deletion where the old title resumes", "ABCDEF", "PZ" + ctrl_d, "ZCDEF", 0, true},
        {"deletion before an insertion", "ABCDEF", "P" + ctrl_d + "/" + ctrl_s + "XY", "AXYCDEF", 0, true},
        {"lower-case p", "ABCDEF", "p//q", "ABqDEF", 0, true},
        {"typing past the end of the title", "AB", "P//CDE", "ABCDE", 0, true},
        {"column 76 is out of the P command's reach", long_old, "P" + std::string(75, 'q') + "ZZ",
         std::string(75, 'q') + "@", 0, true},
        {"deletions blank the end", long_old, "P" + ctrl_d + ctrl_d + ctrl_d, std::string(72, 'o') + "@", 0, true},
        {"R alone blanks the title", "ABCDEF", "R", "", 0, false},
        {"R with a text replaces the title", "ABCDEF", "Rnew title", "new title", 0, false},
        {"r, and text with inner blanks", "ABCDEF", "r x  y", " x  y", 0, false},
        {"R reaches columns 1 to 75", long_old, "R" + std::string(75, 'r') + "YZ", std::string(75, 'r'), 0, false},
        {"E ends the edit", "ABCDEF", "E", "ABCDEF", 5, false},
        {"e ends the edit", "ABCDEF", "e anything", "ABCDEF", 5, false},
        {"a blank first column is no command", "ABCDEF", " P/X", "ABCDEF", -1, false},
        {"an empty line is no command", "ABCDEF", "", "ABCDEF", -1, false},
        {"an unknown letter is no command", "ABCDEF", "Q", "ABCDEF", -1, false},
    };
    for (const Case& c : cases) {
        io::test_begin("");
        reset_title_editor();
        std::string title = title76(c.title);
        int result = 99;
        char prompt = '/';
        EDITC(c.line, title, result, prompt);
        EXPECT_EQ(title, title76(c.want)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(prompt, '/') << c.name;
        EXPECT_EQ(io::test_console(), c.shown ? "   " + title76(c.want) + "\n" : std::string()) << c.name;
    }
}

TEST_F(Dialogue, EditorPromptCharacter) {
    io::test_begin("");
    std::string title = title76("ABCDEF");
    int result = 99;
    char prompt = '/';
    EDITC("X", title, result, prompt);  // column 2 blank: the prompt character becomes a blank
    EXPECT_EQ(prompt, ' ');
    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, title76("ABCDEF"));
    EDITC("P  Z", title, result, prompt);  // blanks now keep the title's characters
    EXPECT_EQ(title, title76("ABZDEF"));
    EDITC("P/", title, result, prompt);  // and a slash is an ordinary character
    EXPECT_EQ(title, title76("/BZDEF"));
    EDITC("x*", title, result, prompt);
    EXPECT_EQ(prompt, '*');
}

TEST_F(Dialogue, EditorHelpText) {
    io::test_begin("");
    std::string title = title76("ABCDEF");
    int result = 99;
    char prompt = '/';
    EDITC("?", title, result, prompt);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, title76("ABCDEF"));
    EXPECT_EQ(io::test_console(),
              " Editer Commands\n"
              "   ?  . . . . List Commands\n"
              "   R  . . . . Replace Pending Line with Text\n"
              "   P  . . . . Edit Pending Line\n"
              "     Prompt . Retain Text\n"
              "     CTRL S . Insert Text\n"
              "     CTRL T . Delete Remaining Text\n"
              "     CTRL D . Delete Character\n"
              "   X  . . . . Change Prompt Character\n"
              "   E  . . . . End Edit\n");
}

// ---------------------------------------------------------------------------
// A whole process on its real standard input and output
// ---------------------------------------------------------------------------

using DriverRun = test_program::Run;

DriverRun run_driver(const fs::path& dir, const std::string& keyboard) {
    return test_program::run_in(dir, IO_DIALOGUE_DRIVER, keyboard);
}

TEST_F(Dialogue, ProcessAtTheKeyboard) {
    DriverRun r = run_driver(dir, "1\nyes\n2.5 7\nMy title\n\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.console,
              " Enter input: 1 keyboard, 2 file  Plot outputs?  Enter Frequency (GHz)  Enter X axis title\n"
              " yes:  1 freq:   2.500 points:    7 length:  8\n"
              " bad argument n in bessj\n"
              " done\n");
    EXPECT_EQ(r.errors, "");
}

// Answers come from the file and are echoed after their prompts; the pause
// still waits on the keyboard (here its end of input counts as Enter).
TEST_F(Dialogue, ProcessWithAnAnswerFile) {
    write_file(dir / "answers.txt", "Yes\n2.5, 7\nMy title\n");
    DriverRun r = run_driver(dir, "2\nanswers.txt\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.console, " Enter input: 1 keyboard, 2 file  Enter file  Plot outputs? Yes" + blanks(17) +
                         "\n Enter Frequency (GHz)  2.5 7\n Enter X axis title\n" + title76("My title") +
                         "\n yes:  1 freq:   2.500 points:    7 length:  8\n bad argument n in bessj\n done\n");
}

TEST_F(Dialogue, ProcessFailures) {
    DriverRun missing = run_driver(dir, "2\nnothere.txt\n");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.errors, " Answer file not found: nothere.txt\n");
    EXPECT_FALSE(fs::exists(dir / "nothere.txt"));
    EXPECT_EQ(missing.console, " Enter input: 1 keyboard, 2 file  Enter file ");

    write_file(dir / "short.txt", "y\n");
    DriverRun short_file = run_driver(dir, "2\nshort.txt\n");
    EXPECT_EQ(short_file.status, 2);
    EXPECT_NE(short_file.errors.find("End of file in list input from channel 50 (file short.txt)"), std::string::npos)
        << short_file.errors;

    // A value that does not convert ends the run from the answer file,
    // naming the record.
    write_file(dir / "bad.txt", "y\n2.5 seven\n");
    DriverRun bad = run_driver(dir, "2\nbad.txt\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.errors, "Bad integer value \"seven\" for item 2 in list input from channel 50 (file bad.txt), record 2\n");
    // What was written before the failure reached the console.
    EXPECT_EQ(bad.console, " Enter input: 1 keyboard, 2 file  Enter file  Plot outputs? y" + blanks(19) +
                               "\n Enter Frequency (GHz) ");
}

// At the keyboard the same slip is asked again: a message, the same prompt,
// and the run goes on with the answer typed then; the values of a read that
// failed half-way are not kept.
TEST_F(Dialogue, ProcessAsksAgainAfterASlipAtTheKeyboard) {
    DriverRun r = run_driver(dir, "one\n1\nyes\n2.5 seven\nabc\n,7\nMy title\n\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.console,
              " Enter input: 1 keyboard, 2 file  Bad integer value \"one\" for item 1: type the answer again\n"
              " Enter input: 1 keyboard, 2 file  Plot outputs?  Enter Frequency (GHz)  Bad integer value \"seven\" for "
              "item 2: type the answer again\n Enter Frequency (GHz)  Bad real value \"abc\" for item 1: type the "
              "answer again\n Enter Frequency (GHz)  Enter X axis title\n"
              " yes:  1 freq:   0.000 points:    7 length:  8\n"
              " bad argument n in bessj\n"
              " done\n");
    EXPECT_EQ(r.errors, "");
}

}  // namespace
