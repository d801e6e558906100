// The console and file I/O layer: the one run-time that every program and
// library of the suite uses for the console, text files, record files and
// formatted output.  Files and the console are addressed by channel number,
// as the programs do throughout:
//   5  the keyboard (standard input)
//   6  the console (standard output)
//   50 the answer file
//   any other number: a file opened on it by name.
//
// The layer's source is split by concern: io_channels.cpp (the channel
// table, text and record files, the end of the program, test redirection),
// io_list_input.cpp (list-directed reading and the answer echo),
// io_format.cpp (free-format output and edit descriptors) and io_pause.cpp.
//
// Failures that the programs do not handle themselves (a missing file that
// must exist, a value that does not convert, reading past the end of the
// input) end the program through io::fatal(): a clear message on standard
// error, every open file flushed and closed, exit status 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "channels.h"

namespace io {

constexpr int KEYBOARD = channels::KEYBOARD;
constexpr int CONSOLE = channels::CONSOLE;
constexpr int ANSWER_FILE = channels::ANSWER_FILE;

// ---------------------------------------------------------------------------
// Ending the program
// ---------------------------------------------------------------------------

// A fixed-width text without its trailing blanks (a name as a path).
std::string trimmed(const std::string& text);

// Write "<message>" as one line to standard error, flush and close every
// channel (files are complete on disk), and exit with status 2.
[[noreturn]] void fatal(const std::string& message);

// Normal end of a program: flush and close every channel, exit with `status`.
// A program that simply returns from main, or calls std::exit, gets the same
// flushing and closing from an exit handler registered at the first open.
[[noreturn]] void stop(int status = 0);

// Flush every open channel (console and files); used before any exit.
void flush_all();

// ---------------------------------------------------------------------------
// Sequential text files
// ---------------------------------------------------------------------------

enum class TextOpen {
    Existing,      // must exist (fatal otherwise), read from its start
    ReadOrCreate,  // open an existing file, create an empty one when missing
    Rewrite,       // create, or rewrite an existing file from its start
};

enum class LineEnd { LF, CRLF };

// Open `name` (trailing blanks ignored) on `channel` as a formatted sequential
// file.  A channel already open is closed first.  Records written to it end in
// `ends`.  Channels 5 and 6 cannot be reopened.  As in a Fortran sequential
// file, the file ends after the last record written: the first write after
// opening (or after reads) cuts the file at that point.  An existing file
// without write permission is opened for reading only (writes are fatal).
void open_text(int channel, const std::string& name, TextOpen how, LineEnd ends = LineEnd::LF);

// Open the answer file the user named on channel 50 (ANSWER_FILE) for
// reading.  A name that does not exist is not created: the program ends with
// " Answer file not found: <name>" on standard error and exit status 2.
void open_answer_file(const std::string& name);

// Close a channel (no-op when it is not open); the file is kept.
void close(int channel);
bool is_open(int channel);

// Name a channel was opened with (trailing blanks removed), "" when not open
// or for channels 5 and 6.
std::string channel_name(int channel);

// True when `name` (trailing blanks ignored) names the same file as one that
// is open on any channel other than `except_channel` (0: every channel).
bool names_open_file(const std::string& name, int except_channel = 0);

// ---------------------------------------------------------------------------
// The files of the run
// ---------------------------------------------------------------------------

// True when the two names (trailing blanks ignored) lead to one file: for
// files that exist, the same device and inode, so that a hard link, a
// symbolic link and another spelling of the path are the same file; for
// names that do not exist yet, the same absolute path with the links of its
// folders resolved.  A blank name is no file.
bool same_file(const std::string& a, const std::string& b);

// How the run uses a file it keeps a note of.
enum class FileUse {
    Own,     // one of the program's own outputs, under a name of its own
             // (listing, current files, scratch files), opened or not yet
    Read,    // a file the run reads (the answer file, a cut file, ...)
    Output,  // an output the user named for one question (its `role`)
    Opened,  // any other file opened on a channel in this run
};

// Keep a note that the run uses the file `name`.  Every file opened on a
// channel is noted by the open itself (Read for a file that must exist,
// Opened otherwise); a name noted before keeps its first use, except that a
// file read becomes Read unless it is Own.
void note_file(const std::string& name, FileUse use, const std::string& role = "");

// True when a file of `use` noted in this run is the file `name`.
bool noted(const std::string& name, FileUse use);

// Why no output of `role` may be opened on the file `name`, "" when it may:
// "the program has that file open already" (open on a channel other than
// `own_channel`), "the program writes that file itself" (Own), "the
// program reads that file" (Read), "it is the <role> of this run" (an
// Output of another role) or "the program uses that file in this run"
// (Opened).  A file named before for the same role may be named again: the
// new output replaces the old one.
std::string output_clash(const std::string& name, const std::string& role, int own_channel = 0);

// Why no file can be written under `name`, "" when one can: the name is
// checked by making the file (and removing it again), or, for a file that
// exists, by opening it for writing without changing it, so that nothing is
// left behind.
std::string cannot_write(const std::string& name);

// Forget every note (done by test_begin and test_end).
void forget_files();

// Write `text` and a line end as one record.  Channel 6 is standard output
// (line end LF).
void write_record(int channel, const std::string& text);

// Hold back the records written to a text channel from now on: they reach
// the file only at release(), and never after discard() (nor when the
// channel is closed or the program ends first).  A program holds its
// listing while it checks what it is about to describe, so that a refused
// answer leaves nothing in the file.  release() and discard() do nothing on
// a channel that is not holding.
void hold(int channel);
void release(int channel);
void discard(int channel);

// Write `text` without a line end and flush: a prompt that leaves the cursor
// on its line.
void write_prompt(int channel, const std::string& text);

// Read one record (without its line end; a trailing CR is dropped).
// Returns false at end of input.
bool read_record(int channel, std::string& line);

// Read one record as a fixed-width text field: blank-padded to `width`, cut at
// `width`.  End of input is fatal.
std::string read_text(int channel, int width);

// ---------------------------------------------------------------------------
// Free-format (list-directed) input
// ---------------------------------------------------------------------------

// A variable of a list-directed read.
using ListItem = std::variant<int*, float*, double*>;

// One list-directed read of the items from `channel`, as Fortran's READ(ch,*):
// values separated by blanks, commas or tabs; a record with too few values
// continues on the next record; values left on the last record are dropped;
// blank records are skipped; an empty value (",,") leaves its variable
// unchanged; "/" ends the read, leaving the rest unchanged; "r*c" repeats c
// r times and "r*" is r empty values.  The end of the input is fatal.  A
// value that does not convert is fatal too when it comes from a file (the
// message names the text, the item, the channel and the record); at the
// keyboard it is a slip of the typist: the line " Bad real value "abc" for
// item 1: type the answer again", the prompt last written to the console
// again, and the whole read again, the items as they were before it.
// As in the Fortran run-time: a comma at the start of the first record is an
// empty value, but one after the end of a record is not; a semicolon counts
// as a comma; an integer item takes an optional sign and digits only ("2.5"
// and "1e3" are refused), within 32 bits; a real item takes 1.5, 1.5E3,
// 1.5e+3, 1.5D3, 1.5Q3, 1.5+3 (exponent sign without letter), .5, 5., +5,
// integer text, Inf, Infinity, NaN and NaN(...), rounded correctly to its precision,
// and a value beyond the range gives an infinity; one repeated value ("2*7")
// may only fill items of one type (int, float or double), as gfortran
// requires, while repeated empty values ("2*") may span types.  A read without
// items skips one record.
void read_list(int channel, std::initializer_list<ListItem> items);

// ---------------------------------------------------------------------------
// Free-format output and the answer echo
// ---------------------------------------------------------------------------

// A value of a free-format output record.
using ListValue = std::variant<int, float, double, std::string>;

// The one free-format form of the suite: each value is preceded by one blank;
// integers in their shortest decimal form; reals (float and double alike) in
// the shortest form that reads back to the same single-precision value, at
// most 7 significant digits, always with a decimal point ("1.", "0.25",
// "-3.5E-05", "1.234568E+10"); texts as they stand.
// Reals whose first significant digit has the decimal exponent -4 to 6
// (1.0E-4 <= |x| < 1.0E+7 after rounding) are written in positional form
// ("0.0001", "1234567."), all others as one digit, the point, the remaining
// digits and "E", sign, two exponent digits ("1.E+07", "-3.5E-05").  Zero is
// "0." ("-0." for negative zero); NaN and infinities "NaN", "Infinity",
// "-Infinity".  A double beyond the single-precision range keeps 7 digits
// and as many exponent digits as it needs.
std::string free_format(std::initializer_list<ListValue> values);

// Write free_format(values) as one record.
void write_free(int channel, std::initializer_list<ListValue> values);

// The read-and-echo convention of every dialogue answer: read the items from
// `channel`; when `channel` is the answer file (50), echo them at once to the
// console as one free-format record.  Use read_answer_text for texts.
void read_answer(int channel, std::initializer_list<ListItem> items);

// Read a fixed-width text answer from `channel`; when it is the answer file,
// echo the whole field (trailing blanks included, no leading blank) to the
// console as one record.
std::string read_answer_text(int channel, int width);

// ---------------------------------------------------------------------------
// Formatted output by edit descriptor (each returns the field text)
// ---------------------------------------------------------------------------
// Fortran behaviours kept: a value too wide for its field prints w asterisks;
// a negative value that rounds to zero keeps its sign ("-0.000"); F drops the
// leading zero only when the field is too narrow for it; NaN and infinities
// print as in gfortran ("NaN", "Infinity", "-Inf", right-aligned, or asterisks).

std::string I(long long value, int w);             // Iw
std::string I(long long value, int w, int m);      // Iw.m (at least m digits)
std::string F(double value, int w, int d);         // Fw.d
// e = 0 is the form without Ee: "E+xx", and for an exponent of three digits
// the E is dropped ("0.100+101"); e > 0 is the Ee form: "E", sign and e
// digits, asterisks when the exponent needs more.
// d must be at least 1 for E (the Fortran run-time refuses E w.0).
std::string E(double value, int w, int d, int e = 0);   // Ew.d[Ee]: 0.ddddE+xx
std::string PE(double value, int w, int d, int e = 0);  // 1PEw.d[Ee]: d.ddddE+xx
// Gw.d: Fw-4.(d-k) and four blanks for 0.1 <= |value| < 10^d after rounding
// to d digits (10^(k-1) <= |value| < 10^k), Ew.d otherwise; the decade bounds
// are formed in single precision for a value that single precision holds
// exactly, as gfortran does for REAL variables.
std::string G(double value, int w, int d);
std::string A(const std::string& text, int w);     // Aw: the first w characters, or right-aligned in w
std::string A(const std::string& text);            // A: the text as it stands
std::string X(int n);                              // nX: n blanks

// ---------------------------------------------------------------------------
// Binary files of fixed-length records (direct access)
// ---------------------------------------------------------------------------

// Open `name` on `channel` as a binary file of `record_bytes`-byte records
// addressed from record 1.  A missing file is created; an existing one is
// reused without truncation (records not written keep their old bytes).
// The file's contents are held in memory as well, so reads cost no system
// call; writes go to memory and to the file.
void open_direct(int channel, const std::string& name, std::size_t record_bytes);

// Write one record (exactly record_bytes bytes) at record number `record`.
void write_direct(int channel, long record, const void* bytes);

// Read one record into `bytes`; returns false when the record lies beyond the
// end of the file (then `bytes` is untouched).
bool read_direct(int channel, long record, void* bytes);

// Number of whole records in the file.
long direct_records(int channel);

// Little-endian 4-byte words of record files.
void put_i32(unsigned char* at, std::int32_t v);
void put_f32(unsigned char* at, float v);
std::int32_t get_i32(const unsigned char* at);
float get_f32(const unsigned char* at);
// Little-endian 2-byte integers (the two counts of a 4-byte record).
void put_i16(unsigned char* at, std::int16_t v);
std::int16_t get_i16(const unsigned char* at);

// ---------------------------------------------------------------------------
// The numerical routines' pause
// ---------------------------------------------------------------------------

// Write `line` to the console as one record and wait until the user presses
// Enter: one record is read from the keyboard (channel 5, whatever the answer
// channel); the end of input counts as Enter.
void pause_line(const std::string& line);

// ---------------------------------------------------------------------------
// Testing support
// ---------------------------------------------------------------------------

// Redirect the keyboard (channel 5) to read from `text` and the console
// (channel 6) to an internal buffer, for tests that drive routines in-process.
// Every channel is closed first.
void test_begin(const std::string& keyboard_text);
// The console output written since test_begin().
std::string test_console();
// Back to the real standard input and output; every channel closed.
void test_end();

// What fatal() and stop() throw, once every channel is closed, in place of
// ending the process while end_by_throwing(true) is in force: a harness that
// runs a reader over and over in one process (the fuzz targets) takes the
// end of the program as the end of one run.  The message of stop() is "".
struct ProgramEnd {
    int status;
    std::string message;
};
void end_by_throwing(bool on);

}  // namespace io
