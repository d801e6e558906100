// The console and file I/O layer.  See io.h for the contract of every
// routine; this file holds the channel table, the list-directed reader, the
// free-format writer, the edit-descriptor formatters and the record files.
#include "io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

// Only blanks are removed, not tabs or other white space, and an all-blank text gives an empty
// string. File names rely on this: a fixed-width field left blank becomes an empty path, which the
// open routines refuse.
std::string trimmed(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

namespace {

// ---------------------------------------------------------------------------
// Channel table
// ---------------------------------------------------------------------------

enum class Kind { Text, Direct };

// One open channel. The kind decides which group of fields is in use: file for text, fd and the
// shared image for records. There is no destructor that closes the file, so close_channel must run
// before an entry leaves the table.
struct Channel {
    Kind kind = Kind::Text;
    std::string name;

    // Text files.
    std::FILE* file = nullptr;
    LineEnd ends = LineEnd::LF;
    // Becomes false when open_text could only open the file for reading. The open itself succeeds
    // then, and the program ends only if a write is tried.
    bool writable = true;
    bool writing = false;  // last operation was a write (the file ends at the position)

    // Record files: the whole file image, kept in step with the file.  Two
    // channels open on the same file share one image, so each sees the
    // other's writes as the file itself would show them.
    int fd = -1;
    // The record length belongs to the channel and not to the image: two channels on one file may
    // cut the same bytes into records of different lengths.
    std::size_t record_bytes = 0;
    std::shared_ptr<std::vector<unsigned char>> shared_image;
    // Device and inode together identify the file whatever path led to it. open_direct compares
    // them to find a channel whose image it must share.
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<unsigned char>& image() { return *shared_image; }
};

// The table is created once and never destroyed, so it is still there for the
// exit handler whatever the order of static destruction.
std::map<int, std::unique_ptr<Channel>>& channels() {
    static auto* table = new std::map<int, std::unique_ptr<Channel>>();
    return *table;
}

// In-process test redirection of the keyboard and the console.
struct TestConsole {
    // While this is true, keyboard_line takes its lines from the keyboard text and console_write
    // appends to the console text, so stdin and stdout are left alone.
    bool active = false;
    std::string keyboard;
    std::size_t keyboard_pos = 0;
    std::string console;
};

// The state is allocated on first use and never freed, so console output during program exit still
// finds it.
TestConsole& test_state() {
    static auto* state = new TestConsole();
    return *state;
}

bool g_exit_handler_registered = false;

void close_all();

void exit_handler() { close_all(); }

// The flag keeps the handler registered once however many files are opened. Both open routines
// call this first, so a program that simply returns from main still has its files closed.
void ensure_exit_handler() {
    if (!g_exit_handler_registered) {
        g_exit_handler_registered = true;
        std::atexit(exit_handler);
    }
}

// A name as a file-system path: trailing blanks of the fixed-width field removed.
std::string trim_name(const std::string& name) { return trimmed(name); }

// Names a channel for an error message. The file name is looked up in the table, so the label has
// to be built before close_all empties it; callers do so by passing the finished text to fatal.
std::string channel_label(int channel) {
    if (channel == KEYBOARD) return "channel 5 (keyboard)";
    if (channel == CONSOLE) return "channel 6 (console)";
    std::string label = "channel " + std::to_string(channel);
    auto it = channels().find(channel);
    if (it != channels().end() && !it->second->name.empty()) label += " (file " + it->second->name + ")";
    return label;
}

// The last channel looked up: the engine reads one record file thousands of
// times in a row.  Reset whenever the table changes.
int g_cached_number = -1;
// Points into an object owned by the table. It stays valid while other entries come and go,
// because the map holds pointers to the channels, but it dangles once its own entry is erased
// unless forget_cache runs.
Channel* g_cached = nullptr;

void forget_cache() {
    g_cached_number = -1;
    g_cached = nullptr;
}

// Returns null for a channel that is not open, and does not remember that result, so a channel
// opened later is found at once. The keyboard and the console never have an entry here, since the
// open routines refuse their numbers.
Channel* find(int channel) {
    if (g_cached != nullptr && channel == g_cached_number) return g_cached;
    auto it = channels().find(channel);
    if (it == channels().end()) return nullptr;
    g_cached_number = channel;
    g_cached = it->second.get();
    return g_cached;
}

// Resetting the handles makes a second call harmless. The system call is written with :: because
// io::close, which takes a channel number, would otherwise be meant. The shared image is left
// alone; it is freed with the last channel that holds it.
void close_channel(Channel& ch) {
    if (ch.file != nullptr) {
        std::fclose(ch.file);
        ch.file = nullptr;
    }
    if (ch.fd >= 0) {
        ::close(ch.fd);
        ch.fd = -1;
    }
}

// Console output is flushed before the files are closed, so it precedes a message that fatal then
// writes to stderr. The cache must be dropped as well, since clearing the table destroys the
// channel it points to. A further call finds an empty table and only flushes.
void close_all() {
    std::fflush(stdout);
    for (auto& entry : channels()) close_channel(*entry.second);
    channels().clear();
    forget_cache();
    std::fflush(stdout);
    std::fflush(stderr);
}


// Looks up a channel and insists on the text kind, so callers may use the file pointer without a
// check. A wrong or closed channel ends the program in fatal, which does not return; the word
// passed in opens the message.
Channel& text_channel(int channel, const char* what) {
    Channel* ch = find(channel);
    if (ch == nullptr) fatal(std::string(what) + " on channel " + std::to_string(channel) + ", which is not open");
    if (ch->kind != Kind::Text)
        fatal(std::string(what) + " on " + channel_label(channel) + ", which is a record file, not a text file");
    return *ch;
}

// The counterpart of text_channel for record files: the result has a valid descriptor, a non-zero
// record length and an image.
Channel& direct_channel(int channel, const char* what) {
    Channel* ch = find(channel);
    if (ch == nullptr) fatal(std::string(what) + " on channel " + std::to_string(channel) + ", which is not open");
    if (ch->kind != Kind::Direct)
        fatal(std::string(what) + " on " + channel_label(channel) + ", which is a text file, not a record file");
    return *ch;
}

// The text channel for a write.  A sequential file ends after the last record
// written: the first write after reads (or after opening) cuts the file at the
// present position.
Channel& writable_text_channel(int channel) {
    Channel& ch = text_channel(channel, "Write");
    if (!ch.writable) fatal("Write on " + channel_label(channel) + ", which is read-only");
    // Only the first write of a run of writes cuts the file. With three records in the file and
    // one read, a write drops records two and three and becomes the new second record; a write
    // straight after opening replaces the whole content.
    if (!ch.writing) {
        // ftell gives the position the program has read to, not the descriptor's own position,
        // which may be further on because the stream reads ahead in blocks. The cut has to use the
        // former.
        long pos = std::ftell(ch.file);
        std::fflush(ch.file);
        // A stream that cannot be positioned, such as a pipe, gives -1 here and is written without
        // a cut.
        if (pos >= 0) {
            if (::ftruncate(fileno(ch.file), pos) != 0)
                fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
            // The seek discards what was read ahead and is also the positioning call that the C
            // library demands between reading and writing on one stream.
            std::fseek(ch.file, pos, SEEK_SET);
        }
        ch.writing = true;
    }
    return ch;
}

// ---------------------------------------------------------------------------
// Raw record input and output
// ---------------------------------------------------------------------------

void console_write(const std::string& text) {
    TestConsole& t = test_state();
    if (t.active) {
        t.console += text;
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

// One line from a stream: false at the end of input with nothing read.
bool read_line(std::FILE* f, std::string& line) {
    // The line end is not stored, and a carriage return before it is dropped, so LF and CRLF files
    // read alike. A last line without a line end still counts as a line; an empty line gives true
    // with an empty text, unlike the end of input.
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool keyboard_line(std::string& line) {
    TestConsole& t = test_state();
    // The test text follows the rules of read_line: a final line without a newline is delivered, a
    // trailing carriage return is dropped, and false comes only when nothing is left.
    if (t.active) {
        line.clear();
        if (t.keyboard_pos >= t.keyboard.size()) return false;
        std::size_t nl = t.keyboard.find('\n', t.keyboard_pos);
        if (nl == std::string::npos) {
            line = t.keyboard.substr(t.keyboard_pos);
            t.keyboard_pos = t.keyboard.size();
        } else {
            line = t.keyboard.substr(t.keyboard_pos, nl - t.keyboard_pos);
            t.keyboard_pos = nl + 1;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    // What was written to the console must be visible before the user types.
    std::fflush(stdout);
    return read_line(stdin, line);
}

// ---------------------------------------------------------------------------
// Number conversion for the list-directed reader
// ---------------------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only and does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the first text is lowered, so the second must be given in lower case or it can never match.
bool equals_nocase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lower(a[i]) != b[i]) return false;
    return true;
}

// An integer item: optional sign and decimal digits, within 32 bits.
bool parse_int(const std::string& s, int& out) {
    // The whole text must be used up, so "12.0" or "1e3" is refused for an integer item, as is a
    // sign with no digit after it.
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    if (i >= s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        // Stopping as soon as the limit is passed keeps the 64-bit sum from overflowing on a long
        // digit string. The limit is one above the largest positive value, because the sign is
        // applied later: -2147483648 is accepted, while 2147483648 fails the range test below.
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    out = static_cast<int>(v);
    return true;
}

// A real item in any Fortran input form: [sign] digits [. [digits]] or
// [sign] . digits, then an optional exponent (E, D or Q with an optional
// sign, or a sign alone) followed by digits; also Inf, Infinity and NaN.
// The result is the C form "[-]digits.digitsE[sign]digits" for strtod/strtof.
bool normalize_real(const std::string& s, std::string& c_form, bool& special) {
    special = false;
    // The text is checked and rewritten in one pass. For example "2.5D3" becomes "2.5e3", "1.5-3"
    // becomes "1.5e-3", and a leading plus sign is dropped.
    std::size_t i = 0;
    std::string out;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') out.push_back('-');
        ++i;
    }
    std::string rest = s.substr(i);
    if (equals_nocase(rest, "inf") || equals_nocase(rest, "infinity")) {
        c_form = out + "inf";
        special = true;
        return true;
    }
    // NaN, also with a parenthesised payload "NaN(...)", which is ignored.
    bool nan_payload = rest.size() >= 5 && equals_nocase(rest.substr(0, 4), "nan(") && rest.back() == ')';
    if (nan_payload) {
        // The characters between the parentheses must be letters, digits or underscores; otherwise
        // the text is not taken as NaN and fails at the digit count below. An empty pair of
        // parentheses is accepted.
        for (std::size_t k = 4; k + 1 < rest.size(); ++k) {
            char c = rest[k];
            if (!(is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_')) nan_payload = false;
        }
    }
    if (equals_nocase(rest, "nan") || nan_payload) {
        c_form = out + "nan";
        special = true;
        return true;
    }
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) {
        out.push_back(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        out.push_back('.');
        ++i;
        while (i < s.size() && is_digit(s[i])) {
            out.push_back(s[i++]);
            ++digits;
        }
    }
    // One digit on either side of the point is enough, so "5." and ".5" pass, but a lone point or
    // sign does not.
    if (digits == 0) return false;
    if (i < s.size()) {
        char c = lower(s[i]);
        // After a letter the index moves on; after a bare sign it stays, so that the step below
        // copies the sign into the exponent in both cases.
        if (c == 'e' || c == 'd' || c == 'q') {
            ++i;
        } else if (c != '+' && c != '-') {
            return false;
        }
        out.push_back('e');
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.push_back(s[i++]);
        std::size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) {
            out.push_back(s[i++]);
            ++exp_digits;
        }
        // An exponent without digits, or anything left after it, makes the whole text invalid:
        // "1e" and "1e5x" are both refused.
        if (exp_digits == 0 || i != s.size()) return false;
    }
    c_form = out;
    return true;
}

// The output is set only when the text is valid. Conversion goes straight to single precision,
// which avoids the second rounding that a detour through double could bring.
bool parse_float(const std::string& s, float& out) {
    std::string c;
    bool special = false;
    if (!normalize_real(s, c, special)) return false;
    // Out of range gives an infinity (or zero), as the Fortran run-time does.
    out = std::strtof(c.c_str(), nullptr);
    return true;
}

// Accepts the same forms as parse_float, with the conversion done in double precision.
bool parse_double(const std::string& s, double& out) {
    std::string c;
    bool special = false;
    if (!normalize_real(s, c, special)) return false;
    out = std::strtod(c.c_str(), nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Decimal digits of a value
// ---------------------------------------------------------------------------

// printf of one precision and one value into a string of the length needed.
// The C library's conversion is exact and rounds exact ties to even, as the
// Fortran run-time does.
std::string printf_text(const char* format, int precision, double value) {
    // The first call writes nothing and only returns the length. The buffer gets one extra byte
    // for the terminating zero, which the last resize removes again.
    int n = std::snprintf(nullptr, 0, format, precision, value);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, precision, value);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

// The value |v| rounded to `sig` significant digits: the digit string and the
// decimal exponent of its first digit (v = d1.d2d3... x 10^exp10).
void sig_digits(double v, int sig, std::string& digits, int& exp10) {
    // The %e form has one digit before the point, hence sig - 1 decimals. For 1234.5 and three
    // digits it gives "1.23e+03", so the digits are "123" and the exponent is 3. A rounding that
    // carries, as 9.99 to two digits, yields "10" with exponent 1.
    std::string buf = printf_text("%.*e", sig - 1, std::fabs(v));
    digits.clear();
    const char* p = buf.c_str();
    for (; *p != 'e'; ++p)
        if (is_digit(*p)) digits.push_back(*p);
    exp10 = std::atoi(p + 1);
}

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

// Right-justifies in w columns. A text too long for the field is replaced by w asterisks rather
// than cut, and a width of 0 or less returns the text as it is.
std::string right(const std::string& s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// NaN and infinities as gfortran writes them in a field of width w.
std::string non_finite(double v, int w) {
    // The longest form that fits is chosen: -infinity gives "-Infinity" from 9 columns, "-Inf"
    // from 4 and asterisks below that. Width 0 means just as wide as needed.
    if (std::isnan(v)) return w == 0 ? "NaN" : (w < 3 ? stars(w) : right("NaN", w));
    bool neg = std::signbit(v);
    if (w == 0) return neg ? "-Inf" : "Inf";
    if (neg) {
        if (w >= 9) return right("-Infinity", w);
        if (w >= 4) return right("-Inf", w);
        return stars(w);
    }
    if (w >= 8) return right("Infinity", w);
    if (w >= 3) return right("Inf", w);
    return stars(w);
}

// Shortest decimal form of a single-precision value, at most 7 significant
// digits: the digits (no trailing zeros) and the exponent of the first digit.
void shortest_float_digits(float f, std::string& digits, int& exp10) {
    // Tries one digit more each time until the text converts back to the same single-precision
    // value; 0.25 stops at "25" with exponent -1. If seven digits do not reproduce the value, the
    // seven-digit rounding is kept.
    for (int p = 1; p <= 7; ++p) {
        sig_digits(f, p, digits, exp10);
        std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exp10);
        if (std::strtof(text.c_str(), nullptr) == std::fabs(f)) break;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Values whose first digit has an exponent from -4 to 6 are written plainly, others with an
// exponent: 120 gives "120.", 0.0001 gives "0.0001" and 12000000 gives "1.2E+07". The point is
// written even for whole numbers.
std::string free_real(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    std::string sign = std::signbit(value) ? "-" : "";
    std::string digits;
    int exp10 = 0;
    if (value == 0.0) return sign + "0.";
    // The bound is the largest single-precision value. Up to it a double is first narrowed, so it
    // prints with the digits of a single; beyond it the narrowing would overflow, and seven digits
    // are taken from the double itself.
    if (std::fabs(value) <= 3.4028234663852886e38) {
        shortest_float_digits(static_cast<float>(value), digits, exp10);
    } else {
        sig_digits(value, 7, digits, exp10);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    }
    if (exp10 >= -4 && exp10 <= 6) {
        std::string out;
        if (exp10 >= 0) {
            std::size_t int_len = static_cast<std::size_t>(exp10) + 1;
            // Trailing zeros were stripped from the digits, so the integer part is filled up
            // again: digits "12" with exponent 2 become "120" before the point is set.
            if (digits.size() < int_len) digits.append(int_len - digits.size(), '0');
            out = digits.substr(0, int_len) + "." + digits.substr(int_len);
        } else {
            out = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
        }
        return sign + out;
    }
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    return sign + digits.substr(0, 1) + "." + digits.substr(1) + exp_text;
}

// Each type held by the variant has its own form; a text is passed on unchanged, without quotes or
// padding.
std::string free_value(const ListValue& v) {
    if (std::holds_alternative<int>(v)) return std::to_string(std::get<int>(v));
    if (std::holds_alternative<float>(v)) return free_real(static_cast<double>(std::get<float>(v)));
    if (std::holds_alternative<double>(v)) return free_real(std::get<double>(v));
    return std::get<std::string>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Ending the program
// ---------------------------------------------------------------------------

void flush_all() {
    // Record files need no flush here, because write_direct hands its bytes to the system at once.
    std::fflush(stdout);
    for (auto& entry : channels())
        if (entry.second->file != nullptr) std::fflush(entry.second->file);
}

// Files are closed first, so the output written so far is on disk and console text comes before
// the message. std::exit then runs the exit handler, which finds the table already empty. The exit
// status is 2.
void fatal(const std::string& message) {
    close_all();
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(2);
}

void stop(int status) {
    close_all();
    std::exit(status);
}

// ---------------------------------------------------------------------------
// Sequential text files
// ---------------------------------------------------------------------------

void open_text(int channel, const std::string& name, TextOpen how, LineEnd ends) {
    ensure_exit_handler();
    if (channel == KEYBOARD || channel == CONSOLE)
        fatal("Channel " + std::to_string(channel) + " is the console and cannot be opened on a file");
    std::string path = trim_name(name);
    // Whatever was open on this channel is closed before the new file is opened, so its buffered
    // output is already written if the same file is being opened again.
    close(channel);
    if (path.empty()) fatal("No file name given for channel " + std::to_string(channel));
    auto ch = std::make_unique<Channel>();
    ch->kind = Kind::Text;
    ch->name = path;
    ch->ends = ends;
    std::FILE* f = nullptr;
    switch (how) {
        case TextOpen::Existing:
            // This mode neither creates nor empties the file, and it fails if the file may not be
            // written. For any failure but a missing file, a second attempt opens it for reading
            // only.
            f = std::fopen(path.c_str(), "r+b");
            if (f == nullptr && errno != ENOENT) {
                f = std::fopen(path.c_str(), "rb");
                ch->writable = false;
            }
            if (f == nullptr && errno == ENOENT) fatal("File not found: " + path + " (channel " + std::to_string(channel) + ")");
            break;
        case TextOpen::ReadOrCreate:
            f = std::fopen(path.c_str(), "r+b");
            // The mode "w+b" empties an existing file, so it is tried only when the first attempt
            // reported that there is none.
            if (f == nullptr && errno == ENOENT) f = std::fopen(path.c_str(), "w+b");
            if (f == nullptr && errno == EACCES) {
                f = std::fopen(path.c_str(), "rb");
                ch->writable = false;
            }
            break;
        case TextOpen::Rewrite:
            f = std::fopen(path.c_str(), "w+b");
            break;
    }
    if (f == nullptr)
        fatal("Cannot open file " + path + " on channel " + std::to_string(channel) + ": " + std::strerror(errno));
    ch->file = f;
    // The entry joins the table only after the open has succeeded, so each text channel found
    // there has a valid stream.
    channels()[channel] = std::move(ch);
    forget_cache();
}

// Closing a channel that is not open does nothing, which lets the open routines call this
// unconditionally. The file is closed before the entry is erased, and the cache is dropped because
// it may point to that entry.
void close(int channel) {
    auto it = channels().find(channel);
    if (it == channels().end()) return;
    close_channel(*it->second);
    channels().erase(it);
    forget_cache();
}

bool is_open(int channel) { return find(channel) != nullptr; }

// An unopened channel gives an empty text, and so do the keyboard and the console, which have no
// table entry.
std::string channel_name(int channel) {
    Channel* ch = find(channel);
    return ch == nullptr ? std::string() : ch->name;
}

// A file counts as open if its path has the same spelling or leads to the same device and inode,
// which also catches links and forms such as "./a" for "a". An exception of 0 means that no
// channel is left out.
bool names_open_file(const std::string& name, int except_channel) {
    std::string path = trim_name(name);
    if (path.empty()) return false;
    struct stat wanted {};
    bool have_wanted = ::stat(path.c_str(), &wanted) == 0;
    for (auto& entry : channels()) {
        if (except_channel != 0 && entry.first == except_channel) continue;
        const Channel& ch = *entry.second;
        if (ch.name == path) return true;
        if (have_wanted) {
            struct stat st {};
            // The descriptor comes from the stream for a text file and is stored directly for a
            // record file.
            int fd = ch.file != nullptr ? fileno(ch.file) : ch.fd;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
                return true;
        }
    }
    return false;
}

// The console gets a plain newline, while a file gets the line end chosen at opening. The record
// goes out in one piece, and a short write ends the program.
void write_record(int channel, const std::string& text) {
    if (channel == CONSOLE) {
        console_write(text + "\n");
        return;
    }
    if (channel == KEYBOARD) fatal("Write on channel 5, the keyboard");
    Channel& ch = writable_text_channel(channel);
    std::string record = text + (ch.ends == LineEnd::CRLF ? "\r\n" : "\n");
    if (std::fwrite(record.data(), 1, record.size(), ch.file) != record.size())
        fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
}

void write_prompt(int channel, const std::string& text) {
    if (channel == CONSOLE) {
        console_write(text);
        // The text has no line end, so a line-buffered stdout would hold it back; the flush makes
        // the prompt visible before the answer is awaited.
        if (!test_state().active) std::fflush(stdout);
        return;
    }
    if (channel == KEYBOARD) fatal("Write on channel 5, the keyboard");
    Channel& ch = writable_text_channel(channel);
    std::fwrite(text.data(), 1, text.size(), ch.file);
    std::fflush(ch.file);
}

bool read_record(int channel, std::string& line) {
    if (channel == KEYBOARD) return keyboard_line(line);
    if (channel == CONSOLE) fatal("Read on channel 6, the console");
    Channel& ch = text_channel(channel, "Read");
    // After writing, the C library requires a flush and a positioning call before the stream may
    // be read. Clearing the flag makes the next write cut the file at its position again.
    if (ch.writing) {
        std::fflush(ch.file);
        std::fseek(ch.file, 0, SEEK_CUR);
        ch.writing = false;
    }
    return read_line(ch.file, line);
}

std::string read_text(int channel, int width) {
    std::string line;
    // Unlike read_record, which reports the end of input to its caller, this ends the program
    // there. The result is exactly width characters long: longer lines are cut and shorter ones
    // filled with blanks, so callers can address columns directly.
    if (!read_record(channel, line)) fatal("End of file reading a text from " + channel_label(channel));
    std::size_t w = static_cast<std::size_t>(width > 0 ? width : 0);
    if (line.size() > w) line.resize(w);
    line.append(w - line.size(), ' ');
    return line;
}

// ---------------------------------------------------------------------------
// Free-format (list-directed) input
// ---------------------------------------------------------------------------

void read_list(int channel, std::initializer_list<ListItem> items) {
    // Each call begins with a new record, so values left over on the previous call's last record
    // are lost. If the items need more values than a record holds, further records are read until
    // all are settled.
    const ListItem* item = items.begin();
    const ListItem* const end = items.end();
    std::string line;
    if (!read_record(channel, line)) fatal("End of file in list input from " + channel_label(channel));
    if (item == end) return;  // a read without items skips one record

    // Where the scan stands relative to the separators: at the start of the
    // read, just after a value, or just after a comma.
    enum class After { Start, Value, Comma };
    // This state tells a comma that closes a value from one that stands for an empty value. In
    // "1,,3" the first comma only follows the 1, the second skips item 2, and 3 goes to item 3. It
    // survives the change to a new record.
    After after = After::Start;
    std::size_t pos = 0;
    int item_number = 1;

    // Converts the text by the type of the current item, which the lambda sees by reference as the
    // loop advances. A variable is stored only after a valid conversion; a bad text ends the
    // program with the item number.
    auto assign = [&](const std::string& text) {
        const ListItem& it = *item;
        bool ok = false;
        if (std::holds_alternative<int*>(it)) {
            int v = 0;
            ok = parse_int(text, v);
            if (ok) *std::get<int*>(it) = v;
        } else if (std::holds_alternative<float*>(it)) {
            float v = 0.0f;
            ok = parse_float(text, v);
            if (ok) *std::get<float*>(it) = v;
        } else {
            double v = 0.0;
            ok = parse_double(text, v);
            if (ok) *std::get<double*>(it) = v;
        }
        if (!ok) {
            const char* type = std::holds_alternative<int*>(it) ? "integer" : "real";
            fatal("Bad " + std::string(type) + " value \"" + text + "\" for item " + std::to_string(item_number) +
                  " in list input from " + channel_label(channel));
        }
    };

    while (item != end) {
        // Blanks, tabs and the end of a record separate values.
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size()) {
            if (!read_record(channel, line))
                fatal("End of file in list input from " + channel_label(channel) + " (item " +
                      std::to_string(item_number) + " of " + std::to_string(items.size()) + " not read)");
            pos = 0;
            continue;
        }
        char c = line[pos];
        // The Fortran run-time takes a semicolon as a comma.
        if (c == ',' || c == ';') {
            // At the start of the read a comma also counts as an empty value, so ",5" leaves item
            // 1 alone and sets item 2.
            if (after != After::Value) {  // an empty value: the item keeps its value
                ++item;
                ++item_number;
            }
            after = After::Comma;
            ++pos;
            continue;
        }
        // A slash ends the read: the items not yet reached keep their values, and the rest of the
        // record is ignored. Since it also ends a value, "5/" sets one item first.
        if (c == '/') return;
        std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',' && line[pos] != ';' &&
               line[pos] != '/')
            ++pos;
        std::string token = line.substr(start, pos - start);
        // An asterisk marks a repeat: "3*1.5" gives 1.5 to three items, and "3*" with nothing
        // after it skips three items, leaving their values unchanged.
        std::size_t star = token.find('*');
        if (star != std::string::npos) {
            std::string count_text = token.substr(0, star);
            int count = 0;
            bool count_ok = !count_text.empty();
            for (char d : count_text) count_ok = count_ok && is_digit(d);
            // The digits are checked beforehand because parse_int would also take a sign. A count
            // of zero, or one beyond 32 bits, is refused.
            if (count_ok) count_ok = parse_int(count_text, count) && count > 0;
            if (!count_ok)
                fatal("Bad repeat count in \"" + token + "\" for item " + std::to_string(item_number) +
                      " in list input from " + channel_label(channel));
            std::string value = token.substr(star + 1);
            // The Fortran run-time gives one repeated value to items of one
            // type only (integer, single or double precision).
            const std::size_t first_type = item->index();
            // A count larger than the number of items left is not an error; the surplus is
            // dropped.
            for (int k = 0; k < count && item != end; ++k) {
                if (!value.empty()) {
                    if (item->index() != first_type)
                        fatal("Repeated value \"" + token + "\" meets item " + std::to_string(item_number) +
                              " of another type in list input from " + channel_label(channel));
                    assign(value);
                }
                ++item;
                ++item_number;
            }
        } else {
            assign(token);
            ++item;
            ++item_number;
        }
        after = After::Value;
    }
}

// ---------------------------------------------------------------------------
// Free-format output and the answer echo
// ---------------------------------------------------------------------------

std::string free_format(std::initializer_list<ListValue> values) {
    // Each value has one blank before it, so an integer 3 and a real 2.5 give " 3 2.5".
    std::string out;
    for (const ListValue& v : values) {
        out.push_back(' ');
        out += free_value(v);
    }
    return out;
}

void write_free(int channel, std::initializer_list<ListValue> values) { write_record(channel, free_format(values)); }

void read_answer(int channel, std::initializer_list<ListItem> items) {
    // The echo is formed from the variables after the read, not from the line itself. Items
    // skipped by an empty value or a slash therefore appear with the values they already had.
    read_list(channel, items);
    if (channel != ANSWER_FILE) return;
    std::string echo;
    for (const ListItem& it : items) {
        echo.push_back(' ');
        if (std::holds_alternative<int*>(it))
            echo += free_value(*std::get<int*>(it));
        else if (std::holds_alternative<float*>(it))
            echo += free_value(*std::get<float*>(it));
        else
            echo += free_value(*std::get<double*>(it));
    }
    write_record(CONSOLE, echo);
}

std::string read_answer_text(int channel, int width) {
    std::string text = read_text(channel, width);
    // Answers typed at the keyboard are already on the screen, so only those from the answer file
    // are repeated on the console. The echo has the full width, including the blanks added.
    if (channel == ANSWER_FILE) write_record(CONSOLE, text);
    return text;
}

void open_answer_file(const std::string& name) {
    std::string path = trim_name(name);
    struct stat st {};
    // The check comes before open_text so that a blank name and a missing file give the same
    // message, worded for the answer file.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) fatal(" Answer file not found: " + path);
    open_text(ANSWER_FILE, path, TextOpen::Existing);
}

// ---------------------------------------------------------------------------
// Formatted output by edit descriptor
// ---------------------------------------------------------------------------

std::string I(long long value, int w) { return I(value, w, 1); }

std::string I(long long value, int w, int m) {
    // With m of 0 the value 0 has no digits at all and gives a blank field. Otherwise m is the
    // least number of digits: I(7, 5, 3) is "  007".
    std::string digits;
    if (value != 0 || m > 0) {
        // The negation is done in unsigned arithmetic, because the most negative 64-bit value has
        // no positive counterpart in the signed type.
        unsigned long long mag =
            value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        digits = std::to_string(mag);
        if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    }
    std::string s = (value < 0 ? "-" : "") + digits;
    if (w == 0) return s.empty() ? std::string(" ") : s;
    return right(s, w);
}

std::string F(double value, int w, int d) {
    if (!std::isfinite(value)) return non_finite(value, w);
    // The sign is kept apart from the digits, so a small negative value that rounds to zero still
    // shows it: -0.001 with two decimals is "-0.00".
    std::string s = printf_text("%.*f", d, std::fabs(value));
    if (d == 0) s += ".";
    bool neg = std::signbit(value);
    std::string sign = neg ? "-" : "";
    if (w == 0) {
        if (d > 0 && s[0] == '0') s.erase(0, 1);
        return sign + s;
    }
    // The zero before the point is optional and is given up only when the field is one column too
    // narrow: 0.5 with w 3 and d 2 becomes ".50". If that is not enough, right fills the field
    // with asterisks.
    if (static_cast<int>(sign.size() + s.size()) > w && d > 0 && s[0] == '0') s.erase(0, 1);
    return right(sign + s, w);
}

namespace {

// The exponent part of an E or 1PE field: "E+xx" with e == 0 (no Ee given;
// a three-digit exponent drops the E), "E+" and e digits otherwise.  Empty
// when the exponent does not fit.
std::string exponent_part(int x, int e) {
    int mag = x < 0 ? -x : x;
    char sign = x < 0 ? '-' : '+';
    char buf[32];
    if (e == 0) {
        // Exponent -5 gives "E-05", while 100 gives "+100": both take four columns, so the width
        // of the field does not change.
        if (mag <= 99) {
            std::snprintf(buf, sizeof buf, "E%c%02d", sign, mag);
        } else if (mag <= 999) {
            std::snprintf(buf, sizeof buf, "%c%03d", sign, mag);
        } else {
            return std::string();
        }
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%0*d", e, mag);
    if (static_cast<int>(std::strlen(buf)) > e) return std::string();
    return std::string("E") + sign + buf;
}

// E (scale 0: 0.ddd) or 1PE (scale 1: d.ddd) fields.
std::string exp_field(double value, int w, int d, int e, int scale) {
    if (!std::isfinite(value)) return non_finite(value, w);
    std::string sign = std::signbit(value) ? "-" : "";
    // The 1PE form has one digit before the point in addition to the d decimals, while in the E
    // form the d digits all follow the point.
    int sig = scale == 1 ? d + 1 : d;
    if (sig < 1) sig = 1;
    std::string digits;
    int x = 0;
    if (value == 0.0) {
        digits.assign(static_cast<std::size_t>(sig), '0');
        x = scale == 1 ? 0 : 0;
    } else {
        // sig_digits counts the exponent for d.ddd, so the E form needs one more. 1500 with d of 4
        // gives digits "1500" and exponent 3, written as "1.5000E+03" by 1PE with its fifth digit
        // and as "0.1500E+04" by E.
        sig_digits(value, sig, digits, x);
        if (scale == 0) x += 1;  // 0.d1d2... x 10^(x)
    }
    std::string exp = exponent_part(x, e);
    if (exp.empty()) return stars(w);
    std::string mant;
    if (scale == 1) {
        mant = digits.substr(0, 1) + "." + digits.substr(1);
    } else {
        mant = "0." + digits;
    }
    std::string s = sign + mant + exp;
    if (w == 0) return s;
    // Only the E form can drop the zero before its point to gain a column; the digit before the
    // point in the 1PE form is significant.
    if (static_cast<int>(s.size()) > w && scale == 0) s = sign + mant.substr(1) + exp;
    return right(s, w);
}

}  // namespace

std::string E(double value, int w, int d, int e) { return exp_field(value, w, d, e, 0); }

std::string PE(double value, int w, int d, int e) { return exp_field(value, w, d, e, 1); }

namespace {

// The decade k of a G field, 10^(k-1) <= |value| < 10^k after rounding to d
// digits, or -1 when the value needs the E form.  The bounds are
// 10^(k-1) (1 - 0.5 10^-d), formed in the value's own precision as the
// Fortran run-time does: a value that single precision holds exactly is
// taken as single precision.
template <typename Real>
int g_decade(Real m, int d) {
    const Real shrink = Real(1) - Real(0.5) / static_cast<Real>(std::pow(10.0, d));
    const Real top = static_cast<Real>(std::pow(10.0, d));
    // Values below 0.1 after rounding, or within one half of 10^d or above it, need the E form.
    // With d of 4, 9999.5 is refused here because it would round to 10000, which has five digits.
    if (m < Real(0.1) * shrink || Real(0.5) >= top - m) return -1;
    // The first bound above the value gives the decade. For 12.5 and d of 4 the bounds 0.99995 and
    // 9.9995 are passed and 99.995 is not, so k is 2.
    for (int k = 0; k <= d; ++k) {
        Real bound = static_cast<Real>(std::pow(10.0, k)) * shrink;
        if (m < bound) return k;
    }
    return d;
}

// The F form of a G field: Fw-4.d and four blanks, or w asterisks when the
// number does not fit.
std::string g_fixed(double value, int w, int d) {
    // Four columns are kept for the blanks that stand where an exponent would be, which lines the
    // numbers up with fields in the E form.
    if (w - 4 <= 0) return stars(w);
    std::string f = F(value, w - 4, d);
    if (f[0] == '*') return stars(w);
    return f + "    ";
}

}  // namespace

std::string G(double value, int w, int d) {
    if (!std::isfinite(value)) return non_finite(value, w);
    // Zero has no decade, so it is written directly in the fixed form with d - 1 decimals.
    if (value == 0.0) return g_fixed(value, w, d - 1);
    double m = std::fabs(value);
    float mf = static_cast<float>(m);
    // Converting to single and back shows whether the value fits single precision exactly. The
    // decade then sets the decimals: 12.5 with w 10 and d 4 has k of 2, hence two decimals, and
    // gives " 12.50" and four blanks.
    int k = static_cast<double>(mf) == m ? g_decade<float>(mf, d) : g_decade<double>(m, d);
    if (k < 0) return E(value, w, d);
    return g_fixed(value, w, d - k);
}

std::string A(const std::string& text, int w) {
    // A long text keeps its first w characters, while a short one is filled with blanks on the
    // left, so A("ab", 4) is "  ab".
    std::size_t n = static_cast<std::size_t>(w > 0 ? w : 0);
    if (text.size() >= n) return text.substr(0, n);
    return std::string(n - text.size(), ' ') + text;
}

std::string A(const std::string& text) { return text; }

std::string X(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

// ---------------------------------------------------------------------------
// Binary files of fixed-length records
// ---------------------------------------------------------------------------

void open_direct(int channel, const std::string& name, std::size_t record_bytes) {
    ensure_exit_handler();
    if (channel == KEYBOARD || channel == CONSOLE)
        fatal("Channel " + std::to_string(channel) + " is the console and cannot be opened on a file");
    // A zero length is refused because direct_records divides by it.
    if (record_bytes == 0) fatal("Record length 0 for channel " + std::to_string(channel));
    std::string path = trim_name(name);
    close(channel);
    if (path.empty()) fatal("No file name given for channel " + std::to_string(channel));
    // The file is created when missing, and existing content is kept; there is no read-only
    // fallback as for text files.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0)
        fatal("Cannot open file " + path + " on channel " + std::to_string(channel) + ": " + std::strerror(errno));
    auto ch = std::make_unique<Channel>();
    ch->kind = Kind::Direct;
    ch->name = path;
    ch->fd = fd;
    ch->record_bytes = record_bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) fatal("Cannot read file " + path + ": " + std::strerror(errno));
    ch->device = st.st_dev;
    ch->inode = st.st_ino;
    // The search runs before the new channel enters the table. A match means the file is already
    // in memory, and taking the same image makes later writes through either channel visible to
    // both.
    for (auto& entry : channels()) {
        const Channel& other = *entry.second;
        if (other.kind == Kind::Direct && other.device == st.st_dev && other.inode == st.st_ino)
            ch->shared_image = other.shared_image;
    }
    if (!ch->shared_image) {
        ch->shared_image = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(st.st_size));
        std::vector<unsigned char>& image = ch->image();
        std::size_t got = 0;
        // pread may deliver less than was asked or be interrupted by a signal, so the loop goes on
        // from the bytes received. Reaching the end before the size reported by fstat is treated
        // as an error.
        while (got < image.size()) {
            ssize_t n = ::pread(fd, image.data() + got, image.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fatal("Cannot read file " + path + ": " + std::strerror(errno));
            got += static_cast<std::size_t>(n);
        }
    }
    channels()[channel] = std::move(ch);
    forget_cache();
}

void write_direct(int channel, long record, const void* bytes) {
    Channel& ch = direct_channel(channel, "Record write");
    if (record < 1)
        fatal("Record number " + std::to_string(record) + " written on " + channel_label(channel) +
              " (records start at 1)");
    // Records count from 1: with a length of 8, record 3 starts at byte 16 and ends before byte
    // 24.
    std::size_t offset = static_cast<std::size_t>(record - 1) * ch.record_bytes;
    std::vector<unsigned char>& image = ch.image();
    // Writing past the end enlarges the image, and the records skipped over read as zeros, which
    // matches what the file shows for a gap. The buffer may move here, so pointers into the image
    // must not be kept across a write.
    if (image.size() < offset + ch.record_bytes) image.resize(offset + ch.record_bytes, 0);
    std::memcpy(image.data() + offset, bytes, ch.record_bytes);
    std::size_t done = 0;
    while (done < ch.record_bytes) {
        // The bytes are written at a given position, so the descriptor's own position plays no
        // part. The loop repeats after a partial write or an interrupting signal until the whole
        // record is out.
        ssize_t n = ::pwrite(ch.fd, image.data() + offset + done, ch.record_bytes - done,
                             static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

bool read_direct(int channel, long record, void* bytes) {
    Channel& ch = direct_channel(channel, "Record read");
    // A record number below 1 or beyond the end gives false and leaves the caller's buffer
    // untouched, whereas a write with such a low number ends the program. A partial record at the
    // end of the file also counts as absent.
    if (record < 1) return false;
    std::size_t offset = static_cast<std::size_t>(record - 1) * ch.record_bytes;
    const std::vector<unsigned char>& image = ch.image();
    if (offset + ch.record_bytes > image.size()) return false;
    std::memcpy(bytes, image.data() + offset, ch.record_bytes);
    return true;
}

long direct_records(int channel) {
    Channel& ch = direct_channel(channel, "Record count");
    // The division drops a partial record at the end, in agreement with read_direct.
    return static_cast<long>(ch.image().size() / ch.record_bytes);
}

void put_i32(unsigned char* at, std::int32_t v) {
    // The lowest byte goes first whatever the byte order of the machine: 258 is stored as 2, 1, 0,
    // 0. Shifting is done on the unsigned type so that negative values keep their bit pattern.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFFu);
}

void put_f32(unsigned char* at, float v) {
    std::uint32_t u = 0;
    // The bits of the value are copied, not converted, so NaN and negative zero pass through the
    // integer form as bit patterns.
    std::memcpy(&u, &v, 4);
    put_i32(at, static_cast<std::int32_t>(u));
}

std::int32_t get_i32(const unsigned char* at) {
    // Each byte is widened to 32 bits before the shift; a plain int could overflow into its sign
    // bit when the top byte is shifted by 24.
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(at[k]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

float get_f32(const unsigned char* at) {
    // Reverses put_f32: the four bytes are put in order as an integer, and their bits are then
    // copied into the float.
    std::uint32_t u = static_cast<std::uint32_t>(get_i32(at));
    float v = 0.0f;
    std::memcpy(&v, &u, 4);
    return v;
}

void put_i16(unsigned char* at, std::int16_t v) {
    // Uses the same order as put_i32, lowest byte first, so records are laid out alike on every
    // machine.
    std::uint16_t u = static_cast<std::uint16_t>(v);
    at[0] = static_cast<unsigned char>(u & 0xFFu);
    at[1] = static_cast<unsigned char>((u >> 8) & 0xFFu);
}

std::int16_t get_i16(const unsigned char* at) {
    std::uint16_t u = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    return static_cast<std::int16_t>(u);
}

// ---------------------------------------------------------------------------
// The pause
// ---------------------------------------------------------------------------

void pause_line(const std::string& line) {
    write_record(CONSOLE, line);
    if (!test_state().active) std::fflush(stdout);
    std::string ignored;
    // The pause waits on the keyboard even while answers come from a file. The text typed is
    // dropped, and the end of input counts as having answered.
    keyboard_line(ignored);
}

// ---------------------------------------------------------------------------
// Testing support
// ---------------------------------------------------------------------------

void test_begin(const std::string& keyboard_text) {
    // Channels left open by an earlier run are closed first, so each test starts with an empty
    // table, an unread keyboard text and an empty console.
    close_all();
    TestConsole& t = test_state();
    t.active = true;
    t.keyboard = keyboard_text;
    t.keyboard_pos = 0;
    t.console.clear();
}

std::string test_console() { return test_state().console; }

void test_end() {
    // Files are closed before the redirection ends. The captured console text is cleared here, so
    // it has to be fetched with test_console beforehand.
    close_all();
    TestConsole& t = test_state();
    t.active = false;
    t.keyboard.clear();
    t.keyboard_pos = 0;
    t.console.clear();
}

}  // namespace io
