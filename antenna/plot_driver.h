// The HP-GL plot driver and the plot state of every graph.
//
// Plot files are text files of HP-GL commands, one command per record, each
// record ending in CR LF, written on channel 13.  Pen moves are given in
// inches (MOVEAP, MOVEPP) or in thousandths of an inch (SPLOT, PLPAT); the
// driver turns thousandths of an inch into plotter units of a page whose
// corner lies at (10160, 10160), about 1016 units per inch.
//
// Records of the plot file (n, m integers right-aligned in 6 characters,
// w, h fixed 6.3 fields):
//   "IN;"                    initialise, first record of every file
//   "SPn;"                   pen select (one digit; "*" outside 0 to 9)
//   "PU;PAnnnnnn,mmmmmm;"    pen-up move
//   "PD;PAnnnnnn,mmmmmm;"    pen-down move
//   "SIwwwwww,hhhhhh;"       character size (cell times 2.5/1.5)
//   "LB..."                  label text
//   " \x03"                  label end (free-format record)
//   "\x03"                   legend-label end
//   " DI0.,1." / " DI1.,0."  vertical / horizontal lettering
#pragma once

#include <string>
#include <vector>

#include "channels.h"

// Plot state shared by the driver, the axes, the curves and the graph.
//   XLEFT, YBOT, XRIGHT, YTOP  frame, inch
//   CHWID, CHHGT               character cell width and height, inch
//   XORIG, YORIG               data values at the frame's left and bottom edges
//   XSCAL, YSCAL               inch per data unit
//   DASHL                      dash step of patterned lines, inch; 0 or less:
//                              one pattern step per move
//   IPUNIT                     plot channel: 0 until a plot file is opened, then 13
struct PlotIf { float XLEFT = 0, YBOT = 0, XRIGHT = 0, YTOP = 0, CHWID = 0, CHHGT = 0,
                XORIG = 0, YORIG = 0, XSCAL = 0, YSCAL = 0, DASHL = 0; int IPUNIT = 0; };
extern PlotIf PLOTIF;

constexpr int PLOT_CHANNEL = channels::PLOT;

// Open the plot file `name` (40 characters, trailing blanks ignored) on
// channel 13, closing the previous plot file, and start it with "IN;" and,
// once the program has set the character cell, the character-size record
// of that cell.
// Device 1 (a screen) is not supported: the program ends with
// " VGA NOT SUPPORTED " on the console.
void PINITF(int device, const std::string& name);

// The device driver.  function -3 (or -5, which also selects pen 1)
// initialises with origin (pen, flag) and corner (ix, iy) in plotter units
// (a negative pen asks the plotter for its corners); 1 moves (flag 1: pen -1
// up, 1 down, others nothing) or selects pen ix (flag 0), ix and iy in
// thousandths of an inch; 3 advances the page ("PG;").  Moves before the
// first initialisation are ignored.
void SPLOT(int function, int pen, int flag, int ix, int iy);

// Pen-select record for `pen`.
void PPEN(int pen);

// One solid move to (x, y) inches: pen -1 up, 1 down.  A coordinate that is
// not a number writes nothing; one too large for the plotter's fields prints
// as asterisks.
void MOVEAP(int pen, float x, float y);

// A patterned move to (x, y) inches: pen -1 starts a new line (pen up);
// otherwise the segment from the last step point is drawn in dash steps of
// DASHL in the dash cycle of `pattern` (one step per call when DASHL <= 0).
// Pattern 1 is solid; 2 to 7 and 8 or more are dash cycles; a negative
// pattern is a cycle of |pattern| steps lifted at steps 4 and 6; pattern 0
// draws solid.
void MOVEPP(int pen, float x, float y, int pattern);

// The integer twin of MOVEPP in thousandths of an inch, through SPLOT
// directly; pen 0 initialises with the dash length ix.  Result always 0.
float PLPAT(int pen, int pattern, int ix, int iy);

// Set the character cell of PLOTIF and write the character-size record.
void LTSIZE(float width, float height);

// PLOTIF and every static state of the driver back to their start values.
void reset_plot_driver();

// The plot-file name dialogue of the graphs: prompts " Enter Plot File Name "
// and reads the name from `channel` through dialogue::ask_output_name (a
// name of at most 40 characters, refused when blank, when it is a file the
// run reads or writes for another purpose, or when no file can be made under
// it).  The plot file still open from the previous graph may be named again.
// A refused name is asked again at the keyboard; from an answer file the
// program ends with status 1.
std::string read_plot_file_name(int channel);

// Names of files the program writes itself but may not have opened yet (its
// listing, opened at the first listing output): noted as the program's own
// outputs (dialogue::reserve_outputs), refused as plot file names by the
// file they lead to.
void reserve_plot_file_names(const std::vector<std::string>& names);
