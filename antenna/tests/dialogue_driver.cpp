// A small dialogue on the real standard input and output: the input-mode
// question, an optional answer file, one yes/no answer, one pair of numbers,
// one title and the pause.  Used by the tests that run a whole process.
#include <string>

#include "dialogue.h"
#include "io.h"

int main() {
    INPUTL.INUNIT = io::KEYBOARD;
    io::write_prompt(io::CONSOLE, " Enter input: 1 keyboard, 2 file ");
    int mode = 1;
    io::read_list(io::KEYBOARD, {&mode});
    if (mode == 2) {
        io::write_prompt(io::CONSOLE, " Enter file ");
        std::string name = io::read_text(io::KEYBOARD, 40);
        io::open_answer_file(name);
        INPUTL.INUNIT = io::ANSWER_FILE;
    }
    io::write_prompt(io::CONSOLE, " Plot outputs? ");
    int dummy = 0;
    int yes = NYES(dummy);
    io::write_prompt(io::CONSOLE, " Enter Frequency (GHz) ");
    float freq = 0.0f;
    int points = 0;
    io::read_answer(INPUTL.INUNIT, {&freq, &points});
    io::write_record(io::CONSOLE, " Enter X axis title");
    std::string title(TITLE_WIDTH, ' ');
    int length = 0;
    int flag = 0;
    TITLL(title, length, INPUTL.INUNIT, flag);
    io::write_record(io::CONSOLE, " yes:" + io::I(yes, 3) + " freq:" + io::F(freq, 8, 3) + " points:" +
                                      io::I(points, 5) + " length:" + io::I(length, 3));
    io::pause_line(" bad argument n in bessj");
    io::write_record(io::CONSOLE, " done");
    io::stop(0);
}
