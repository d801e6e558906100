// The dialogue readers shared by every program: the answer channel, the
// yes/no reader, the title reader and the title editor.
#pragma once

#include <string>
#include <vector>

#include "channels.h"
#include "io.h"

// The channel from which every dialogue answer is read: io::KEYBOARD (5)
// until the user names an answer file, then io::ANSWER_FILE (50).
struct InputL {
    int INUNIT = 5;
};
extern InputL INPUTL;

// Width of the yes/no answer field, of a title and of an editor line.
constexpr int YES_NO_WIDTH = 20;
constexpr int TITLE_WIDTH = 76;
constexpr int EDIT_LINE_WIDTH = 78;

// Control characters of the title editor's P command.
constexpr char EDIT_INSERT = 19;      // control-S: insert the rest of the line
constexpr char EDIT_TRUNCATE = 20;    // control-T: blank the rest of the title
constexpr char EDIT_DELETE = 4;       // control-D: delete one character

// State of NYES between calls: its 20-column answer buffer, shown by
// nyes_state() and cleared by reset_nyes_state().
struct NyesState {
    std::string buffer = std::string(YES_NO_WIDTH, ' ');
};
const NyesState& nyes_state();
void reset_nyes_state();

// State of the title reader and editor between calls: the last edit line, the
// last command result, the prompt character (shared by TITLL and EDITC, kept
// for the whole run) and EDITC's working and old copies of the title; shown
// by title_editor() and set back to its start by reset_title_editor().
struct TitleEditorState {
    std::string line = std::string(EDIT_LINE_WIDTH, ' ');
    int result = 0;
    char prompt = '/';
    std::string work = std::string(TITLE_WIDTH, ' ');
    std::string old = std::string(TITLE_WIDTH, ' ');
};
const TitleEditorState& title_editor();
void reset_title_editor();

// Read one yes/no answer from INPUTL.INUNIT (echoed when it is the answer
// file): 1 when the first of y, s, d, j (either case) or n, N found in the 20
// columns is a yes letter, -1 when it is n, 0 when there is none.  The result
// is also stored in `dummy`.
int NYES(int& dummy);

// Read a 76-character title from `channel`, or, at the keyboard for a title
// entered before (flag 1), edit it with the title editor until the command E.
// `length` receives the position of the last non-blank column (0 for a blank
// title); `flag` is set to 1.
void TITLL(std::string& title, int& length, int channel, int& flag);

// One command of the title editor: `line` (78 columns) holds the command
// letter in column 1 and its text after it; `title` (76 columns) is edited in
// place; `result` is 5 after E, -1 after a line that is no command, else 0;
// `prompt` is the prompt character, changed by X.
void EDITC(const std::string& line, std::string& title, int& result, char& prompt);

// ---------------------------------------------------------------------------
// The programs' answers: prompt, free-format answer with its echo, refusal,
// console and listing lines.
// ---------------------------------------------------------------------------

namespace dialogue {

// Exit status of a run ended because an answer from the answer file was
// refused.
constexpr int REFUSED_STATUS = 1;

// True when answers come from the answer file.
bool from_answer_file();

// Prompt (cursor left on the line) and one free-format record of answers
// from INPUTL.INUNIT into the variables (int, float or double), echoed when
// that is the answer file.
template <class... T>
void ask(const std::string& prompt, T&... values) {
    io::write_prompt(channels::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {io::ListItem(&values)...});
}
int ask_int(const std::string& prompt);
float ask_real(const std::string& prompt);
inline void ask_ints(const std::string& prompt, int& a, int& b) { ask(prompt, a, b); }
inline void ask_reals(const std::string& prompt, float& a, float& b) { ask(prompt, a, b); }
inline void ask_reals(const std::string& prompt, float& a, float& b, float& c) { ask(prompt, a, b, c); }
// A yes/no question: the NYES result (1 yes, -1 no, 0 neither), or true only
// for yes.
int ask_nyes(const std::string& prompt);
bool ask_yes(const std::string& prompt);

// A length-unit code 1 to 5 (in., ft, mm, cm, m) asked with `prompt`; any
// other code is refused and asked again.
int ask_length_unit(const std::string& prompt);
// A frequency in GHz asked with `prompt`; zero, negative and non-finite
// values are refused and asked again.
float ask_frequency(const std::string& prompt);

// Refuse an answer: write " <message>" on the console.  At the keyboard the
// caller then asks again; from the answer file the run ends here with
// REFUSED_STATUS (every file flushed and closed).
void refuse(const std::string& message);

// A line to the console, to the listing (channel 66), or to both in that order.
void console(const std::string& line);
void listing(const std::string& line);
void console_and_listing(const std::string& line);

// A value as the free-format echo writes it, without the leading blank
// ("1.", "0.25"), for messages that name an answer.
std::string text_of(float v);

// The answer file's name, typed at the keyboard after " Enter file " as a
// text of at most `width` characters, opened on channel 50 (a missing file
// or a directory ends the run with a message) and made the answer channel.
// `outputs` are the files the program writes under names of its own (its
// listing, its current files, ...): they are noted as the program's own
// (io::FileUse::Own) for every later name of the run, and an answer file
// that leads to one of them would be overwritten before it is read: it is
// refused and asked again, as is a name longer than `width`.
void open_answer_file(int width, const std::vector<std::string>& outputs);

// Note the program's own outputs (io::FileUse::Own): no answer, input or
// output name of the run may lead to them.
void reserve_outputs(const std::vector<std::string>& names);

// A file name answer: `prompt`, then one record from `channel` (echoed from
// the answer file as a field of `width` columns).  A name longer than `width`
// is refused (" <what> file <name> refused: a file name has at most <width>
// characters"), and so is an input that is one of the program's own outputs
// (`input` true; " ... refused: the program writes that file itself"): asked
// again at the keyboard, the end of the run (REFUSED_STATUS) from the answer
// file.  The name is returned as a field of `width` columns.
std::string ask_file_name(const std::string& prompt, const std::string& what, int width, int channel, bool input);

// A question for the name of an output file.
struct OutputQuestion {
    std::string heading;  // a console line written before every prompt, "" for none
    std::string prompt;   // " Enter Plot File Name "
    std::string what;     // "Plot": messages " Plot file <name> refused: ..."
    std::string role;     // "plot file": what the file is to the rest of the run
    int width = 40;       // most characters of the name
    int channel = -1;     // channel of the answer; -1: INPUTL.INUNIT
    int own_channel = 0;  // the channel it is opened on, which may hold its last file
    bool must_not_exist = false;  // an existing file is refused
};

// Ask for an output file's name until one is accepted, and return it
// without trailing blanks.  Refused, with a message naming the answer: a
// blank name (" <what> file name is blank"), a name longer than the width,
// a file the run reads, one of the program's own outputs, a file named
// before for another output or open on a channel other than `own_channel`
// (the same file reached by a hard link or another spelling counts), an
// existing file when `must_not_exist`, and a name under which no file can
// be made (a missing folder).  Nothing is left on disk by the check.  A
// refusal asks again at the keyboard and ends the run (REFUSED_STATUS) from
// the answer file.  The accepted name is noted with the question's role.
std::string ask_output_name(const OutputQuestion& q);

}  // namespace dialogue
