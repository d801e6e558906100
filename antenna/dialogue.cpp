// The dialogue readers: yes/no answers, titles and the title editor.
#include "dialogue.h"

#include <cmath>
#include <fstream>

#include "io.h"

// Reads the answers typed or filed for the program's questions, and refuses those that cannot be
// used. Yes/no and number questions read the channel held in INPUTL.INUNIT, which is the keyboard
// until open_answer_file has opened a file. TITLL is given its channel by the caller and hands
// edit lines one at a time to EDITC, the two sharing `editor`. File names pass through read_name
// and are checked against names already noted in io, so reserve_outputs has to run before the
// questions it protects. A refused answer is asked again at the keyboard but ends the run when it
// came from a file.
InputL INPUTL;

namespace {

// Kept between calls for the whole run: NYES's answer buffer, and the title
// editor's line, result, prompt character and copies (TITLL and EDITC).
NyesState nyes_memory;
TitleEditorState editor;

// A text as a field of `width` columns: cut, or padded with blanks.
std::string field(const std::string& text, int width) {
    std::string out = text.substr(0, static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// Position (1-based) of the last non-blank character among the first `columns`
// characters of `text`; 0 when they are all blank.
int last_non_blank(const std::string& text, int columns) {
    // `text` must hold at least `columns` characters, as the scan starts at the far end without
    // checking the size.
    for (int n = columns; n >= 1; --n)
        if (text[static_cast<std::size_t>(n - 1)] != ' ') return n;
    return 0;
}

// The title shown on the console: three blanks, then its 76 columns.
void show_title(const std::string& title) { io::write_record(io::CONSOLE, "   " + title); }

void write_help() {
    io::write_record(io::CONSOLE, " Editer Commands");
    io::write_record(io::CONSOLE, "   ?  . . . . List Commands");
    io::write_record(io::CONSOLE, "   R  . . . . Replace Pending Line with Text");
    io::write_record(io::CONSOLE, "   P  . . . . Edit Pending Line");
    io::write_record(io::CONSOLE, "     Prompt . Retain Text");
    io::write_record(io::CONSOLE, "     CTRL S . Insert Text");
    io::write_record(io::CONSOLE, "     CTRL T . Delete Remaining Text");
    io::write_record(io::CONSOLE, "     CTRL D . Delete Character");
    io::write_record(io::CONSOLE, "   X  . . . . Change Prompt Character");
    io::write_record(io::CONSOLE, "   E  . . . . End Edit");
}

}  // namespace

const NyesState& nyes_state() { return nyes_memory; }
void reset_nyes_state() { nyes_memory = NyesState(); }

const TitleEditorState& title_editor() { return editor; }
// This also puts the prompt character back to '/', undoing any X command.
void reset_title_editor() { editor = TitleEditorState(); }

int NYES(int& dummy) {
    int result = 0;
    nyes_memory.buffer.assign(YES_NO_WIDTH, ' ');
    nyes_memory.buffer = io::read_text(INPUTL.INUNIT, YES_NO_WIDTH);
    if (INPUTL.INUNIT == io::ANSWER_FILE) io::write_record(io::CONSOLE, nyes_memory.buffer);
    // The first deciding letter wins, wherever it stands, and other characters are skipped: "  ok,
    // yes" gives 1 at the y, while "and" gives -1 because n comes before d.
    for (char c : nyes_memory.buffer) {
        if (c == 'y' || c == 'Y' || c == 's' || c == 'S' || c == 'd' || c == 'D' || c == 'j' || c == 'J') {
            result = 1;
            break;
        }
        if (c == 'n' || c == 'N') {
            result = -1;
            break;
        }
    }
    dummy = result;
    return result;
}

void TITLL(std::string& title, int& length, int channel, int& flag) {
    title = field(title, TITLE_WIDTH);
    // Editing needs both the keyboard and flag 1. Flag 0 at the keyboard reads a new title, and
    // any other channel reads one whatever the flag is.
    if (channel == io::KEYBOARD && flag == 1) {
        // The title editor, at the keyboard always.
        show_title(title);
        // Only E ends the loop; an unknown command (-1) just brings the prompt again. P and R
        // change `title` at once, so E has nothing left to store.
        do {
            io::write_prompt(io::CONSOLE, std::string(" ") + editor.prompt);
            editor.line = io::read_text(io::KEYBOARD, EDIT_LINE_WIDTH);
            EDITC(editor.line, title, editor.result, editor.prompt);
        } while (editor.result != 5);
    } else if (channel == io::KEYBOARD && flag != 0) {
        // Neither new nor entered before: the title is kept as it is.
    } else {
        title = io::read_text(channel, TITLE_WIDTH);
        if (channel == io::ANSWER_FILE) io::write_record(io::CONSOLE, title);
    }
    length = last_non_blank(title, TITLE_WIDTH);
    // From now on a keyboard call with this flag edits the title instead of reading it, so each
    // title needs a flag of its own.
    flag = 1;
}

void EDITC(const std::string& line_in, std::string& title, int& result, char& prompt) {
    const std::string line = field(line_in, EDIT_LINE_WIDTH);
    std::string& work = editor.work;
    std::string& old = editor.old;
    work = field(title, TITLE_WIDTH);
    // `work` is overwritten column by column, so the P command needs this untouched copy to fetch
    // the tail of the title from.
    old = work;
    result = 0;

    // Columns 77 and 78 of the line are never looked at.
    const int n = last_non_blank(line, TITLE_WIDTH);
    auto L = [&](int column) { return line[static_cast<std::size_t>(column - 1)]; };
    auto T = [&](int column) -> char& { return work[static_cast<std::size_t>(column - 1)]; };
    // A start column beyond 76 blanks nothing, so callers need not test for a full title.
    auto blank_from = [&](int column) {
        for (int c = column; c <= TITLE_WIDTH; ++c) T(c) = ' ';
    };

    switch (L(1)) {
        case 'P':
        case 'p': {
            // Walk the line (i) and the title (j); d counts deletions, k is the
            // column of the old title where it resumes after the typed text.
            int i = 2;
            // Column 1 of the line is the command letter, hence i starts one ahead of j. Deletions
            // advance only i, so j stays below i, and with n at most 76 every write in this loop
            // stays inside the title.
            int j = 1;
            int d = 0;
            int k = 0;
            bool resume = true;
            bool resume_set = false;
            while (i <= n) {
                char c = L(i);
                // The prompt character leaves the title's column as it is. It is tested before the
                // control characters and so takes precedence over them.
                if (c == prompt) {
                    ++i;
                    ++j;
                } else if (c == EDIT_INSERT) {
                    // Everything after control-S is taken literally, prompt characters included.
                    // The old title resumes at the column where the insertion began: with title
                    // "ABEF", two prompt characters, control-S and "CD", j_before is 3, C and D go
                    // to columns 3 and 4, and E and F follow from k = 3, giving "ABCDEF". What is
                    // pushed past column 76 is lost.
                    int j_before = j;
                    for (int m = i + 1; m <= n; ++m) T(j++) = L(m);
                    k = j_before + d;
                    resume_set = true;
                    break;
                } else if (c == EDIT_TRUNCATE) {
                    // Without clearing `resume`, the copy after the loop would bring the old tail
                    // back.
                    blank_from(j);
                    resume = false;
                    break;
                } else if (c == EDIT_DELETE) {
                    ++d;
                    ++i;
                } else {
                    // A typed blank overwrites too, but trailing blanks do not, since n stops at
                    // the last non-blank column.
                    T(j) = c;
                    ++i;
                    ++j;
                }
            }
            if (resume) {
                // Each deletion moves the resume point one column to the right. With title
                // "ABCDE", one prompt character and one control-D, j is 2 and d is 1, so copying
                // starts at k = 3 and gives "ACDE". With d = 0 the tail is copied onto itself.
                if (!resume_set) k = j + d;
                while (j <= TITLE_WIDTH && k <= TITLE_WIDTH) T(j++) = old[static_cast<std::size_t>(k++ - 1)];
                // After deletions the old title runs out before column 76 is reached; the columns
                // left over still hold old characters and must be blanked.
                if (d > 0 && k > TITLE_WIDTH) blank_from(j);
            }
            title = work;
            show_title(title);
            break;
        }
        case 'R':
        case 'r':
            for (int c = 1; c <= n - 1; ++c) T(c) = L(c + 1);
            // The text fills columns 1 to n - 1, so blanking starts at n: "RABC" has n = 4, stores
            // ABC and blanks from column 4. R alone blanks the whole title.
            blank_from(n < 1 ? 1 : n);
            title = work;
            break;
        case 'X':
        case 'x':
            // Only column 2 counts. X with nothing after it makes the blank the prompt character,
            // and blanks in a P line then retain text.
            prompt = L(2);
            break;
        case 'E':
        case 'e':
            // 5 is the value TITLL's loop waits for.
            result = 5;
            break;
        case '?':
            write_help();
            break;
        default:
            result = -1;
            break;
    }
}

namespace dialogue {

bool from_answer_file() { return INPUTL.INUNIT == channels::ANSWER_FILE; }

namespace {

// Refuse an answer read from `channel`: the message, then (from a file) the
// end of the run.
void refuse_from(int channel, const std::string& message) {
    // The channel passed in decides here, not INPUTL.INUNIT as in refuse(), because file names may
    // be read from a channel the caller chose.
    io::write_record(channels::CONSOLE, " " + message);
    if (channel != channels::KEYBOARD) io::stop(REFUSED_STATUS);
}

// One file name record from `channel`, echoed from the answer file: as a
// field of `width` columns, or whole when it is longer.  `name` receives the
// name without trailing blanks; false when it is longer than `width`.
bool read_name(int channel, int width, std::string& name) {
    std::string line;
    // End of file is kept apart from the false return, which means "too long" and makes the
    // callers ask again.
    if (!io::read_record(channel, line)) io::fatal("End of file reading a file name from channel " + std::to_string(channel));
    name = io::trimmed(line);
    const bool fits = name.size() <= static_cast<std::size_t>(width);
    if (channel == channels::ANSWER_FILE) io::write_record(channels::CONSOLE, fits ? field(line, width) : line);
    return fits;
}

std::string too_long(const std::string& what, const std::string& name, int width) {
    return what + " file " + name + " refused: a file name has at most " + std::to_string(width) + " characters";
}

}  // namespace

void reserve_outputs(const std::vector<std::string>& names) {
    for (const std::string& n : names) io::note_file(n, io::FileUse::Own);
}

void open_answer_file(int width, const std::vector<std::string>& outputs) {
    reserve_outputs(outputs);
    // Names are read from the keyboard here, so a refusal simply loops and needs no refuse_from.
    for (;;) {
        io::write_prompt(channels::CONSOLE, " Enter file ");
        std::string name;
        if (!read_name(channels::KEYBOARD, width, name)) {
            io::write_record(channels::CONSOLE, " " + too_long("Answer", name, width));
            continue;
        }
        bool output = false;
        for (const std::string& o : outputs) output = output || io::same_file(name, o);
        if (!output) {
            io::open_answer_file(name);
            break;
        }
        io::write_record(channels::CONSOLE, " Answer file " + name + " refused: the program writes that file");
    }
    // Set only after the file has been opened; from here on NYES and ask() read from it and echo
    // what they read.
    INPUTL.INUNIT = channels::ANSWER_FILE;
}

std::string ask_file_name(const std::string& prompt, const std::string& what, int width, int channel, bool input) {
    for (;;) {
        io::write_prompt(channels::CONSOLE, prompt);
        std::string name;
        if (!read_name(channel, width, name)) {
            refuse_from(channel, too_long(what, name, width));
            continue;
        }
        if (input && io::noted(name, io::FileUse::Own)) {
            refuse_from(channel, what + " file " + name + " refused: the program writes that file itself");
            continue;
        }
        // The result is padded to `width`, unlike that of ask_output_name. With `input` false a
        // blank name is accepted and comes back as all blanks.
        return field(name, width);
    }
}

std::string ask_output_name(const OutputQuestion& q) {
    const int channel = q.channel < 0 ? INPUTL.INUNIT : q.channel;
    for (;;) {
        if (!q.heading.empty()) io::write_record(channels::CONSOLE, q.heading);
        io::write_prompt(channels::CONSOLE, q.prompt);
        std::string name;
        const bool fits = read_name(channel, q.width, name);
        const std::string file = q.what + " file " + name;
        std::string reason;
        if (name.empty()) {
            refuse_from(channel, q.what + " file name is blank");
            continue;
        }
        if (!fits) {
            refuse_from(channel, too_long(q.what, name, q.width));
            continue;
        }
        // The tests run in order and the first reason found is the one reported, so
        // io::cannot_write tries only names that passed the earlier tests.
        reason = io::output_clash(name, q.role, q.own_channel);
        if (reason.empty() && q.must_not_exist && std::ifstream(name).good()) reason = "it exists already";
        if (reason.empty()) reason = io::cannot_write(name);
        if (!reason.empty()) {
            refuse_from(channel, file + " refused: " + reason);
            continue;
        }
        // Only an accepted name is noted, so a refused one does not clash with later questions.
        io::note_file(name, io::FileUse::Output, q.role);
        return name;
    }
}

int ask_int(const std::string& prompt) {
    int v = 0;
    ask(prompt, v);
    return v;
}

float ask_real(const std::string& prompt) {
    float v = 0.0f;
    ask(prompt, v);
    return v;
}

int ask_nyes(const std::string& prompt) {
    io::write_prompt(channels::CONSOLE, prompt);
    int answer = 0;
    return NYES(answer);
}

bool ask_yes(const std::string& prompt) { return ask_nyes(prompt) == 1; }

int ask_length_unit(const std::string& prompt) {
    // refuse() comes back only for keyboard answers, so the loop repeats there and a bad code in
    // the answer file ends the run.
    for (;;) {
        const int unit = ask_int(prompt);
        if (unit >= 1 && unit <= 5) return unit;
        refuse("Length unit " + std::to_string(unit) + " refused: it must be 1 to 5");
    }
}

float ask_frequency(const std::string& prompt) {
    for (;;) {
        const float f = ask_real(prompt);
        // NaN fails the comparison with 0, and isfinite keeps out infinity.
        if (f > 0.0f && std::isfinite(f)) return f;
        refuse("Frequency " + text_of(f) + " GHz refused: it must be positive");
    }
}

void refuse(const std::string& message) {
    io::write_record(channels::CONSOLE, " " + message);
    if (from_answer_file()) io::stop(REFUSED_STATUS);
}

void console(const std::string& line) { io::write_record(channels::CONSOLE, line); }
void listing(const std::string& line) { io::write_record(channels::LISTING, line); }
void console_and_listing(const std::string& line) {
    console(line);
    listing(line);
}

// The free-format text begins with a blank, which substr(1) drops.
std::string text_of(float v) { return io::free_format({v}).substr(1); }

}  // namespace dialogue
