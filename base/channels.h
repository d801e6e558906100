// The channel numbers of the suite, in one table.  Files and the console are
// addressed by channel number throughout (see io.h).
#pragma once

namespace channels {

constexpr int KEYBOARD = 5;          // standard input
constexpr int CONSOLE = 6;           // standard output
constexpr int PLOT = 13;             // the HP-GL plot file of a graph or chart
constexpr int ELEMENT_CURRENTS = 19; // the element's current file (pattern file of the cut-file program)
constexpr int COPY_CURRENTS = 20;    // the copy of the set read by the reaction
constexpr int ANSWER_FILE = 50;      // the answer file
constexpr int RESISTANCE_FILE = 55;  // the normalized mutual resistance file (writers)
constexpr int LISTING = 66;          // the program's listing file

}  // namespace channels
