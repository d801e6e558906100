// The I/O layer's list-directed (free-format) input and the answer echo.
// See io.h.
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

#include "io_detail.h"

namespace io {

using namespace detail;

namespace {

// ---------------------------------------------------------------------------
// Number conversion for the list-directed reader
// ---------------------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lower(a[i]) != b[i]) return false;
    return true;
}

// An integer item: optional sign and decimal digits, within 32 bits.
bool parse_int(const std::string& s, int& out) {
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
    if (digits == 0) return false;
    if (i < s.size()) {
        char c = lower(s[i]);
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
        if (exp_digits == 0 || i != s.size()) return false;
    }
    c_form = out;
    return true;
}

bool parse_float(const std::string& s, float& out) {
    std::string c;
    bool special = false;
    if (!normalize_real(s, c, special)) return false;
    // Out of range gives an infinity (or zero), as the Fortran run-time does.
    out = std::strtof(c.c_str(), nullptr);
    return true;
}

bool parse_double(const std::string& s, double& out) {
    std::string c;
    bool special = false;
    if (!normalize_real(s, c, special)) return false;
    out = std::strtod(c.c_str(), nullptr);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free-format (list-directed) input
// ---------------------------------------------------------------------------

namespace {

// One list-directed read: "" when it is complete, otherwise what failed to
// convert ("Bad real value "abc" for item 1"), the items read before it
// assigned.  The end of the input is fatal.
std::string read_list_once(int channel, std::initializer_list<ListItem> items) {
    const ListItem* item = items.begin();
    const ListItem* const end = items.end();
    std::string line;
    if (!read_record(channel, line)) fatal("End of file in list input from " + channel_label(channel));
    if (item == end) return "";  // a read without items skips one record

    // Where the scan stands relative to the separators: at the start of the
    // read, just after a value, or just after a comma.
    enum class After { Start, Value, Comma };
    After after = After::Start;
    std::size_t pos = 0;
    int item_number = 1;

    auto assign = [&](const std::string& text) -> std::string {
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
        if (ok) return "";
        const char* type = std::holds_alternative<int*>(it) ? "integer" : "real";
        return "Bad " + std::string(type) + " value \"" + text + "\" for item " + std::to_string(item_number);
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
            if (after != After::Value) {  // an empty value: the item keeps its value
                ++item;
                ++item_number;
            }
            after = After::Comma;
            ++pos;
            continue;
        }
        if (c == '/') return "";
        std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',' && line[pos] != ';' &&
               line[pos] != '/')
            ++pos;
        std::string token = line.substr(start, pos - start);
        std::size_t star = token.find('*');
        if (star != std::string::npos) {
            std::string count_text = token.substr(0, star);
            int count = 0;
            bool count_ok = !count_text.empty();
            for (char d : count_text) count_ok = count_ok && is_digit(d);
            if (count_ok) count_ok = parse_int(count_text, count) && count > 0;
            if (!count_ok) return "Bad repeat count in \"" + token + "\" for item " + std::to_string(item_number);
            std::string value = token.substr(star + 1);
            // The Fortran run-time gives one repeated value to items of one
            // type only (integer, single or double precision).
            const std::size_t first_type = item->index();
            for (int k = 0; k < count && item != end; ++k) {
                if (!value.empty()) {
                    if (item->index() != first_type)
                        return "Repeated value \"" + token + "\" meets item " + std::to_string(item_number) +
                               " of another type";
                    const std::string bad = assign(value);
                    if (!bad.empty()) return bad;
                }
                ++item;
                ++item_number;
            }
        } else {
            const std::string bad = assign(token);
            if (!bad.empty()) return bad;
            ++item;
            ++item_number;
        }
        after = After::Value;
    }
    return "";
}

using ItemValue = std::variant<int, float, double>;

ItemValue value_of(const ListItem& it) {
    if (std::holds_alternative<int*>(it)) return *std::get<int*>(it);
    if (std::holds_alternative<float*>(it)) return *std::get<float*>(it);
    return *std::get<double*>(it);
}

void restore(const ListItem& it, const ItemValue& v) {
    if (std::holds_alternative<int*>(it))
        *std::get<int*>(it) = std::get<int>(v);
    else if (std::holds_alternative<float*>(it))
        *std::get<float*>(it) = std::get<float>(v);
    else
        *std::get<double*>(it) = std::get<double>(v);
}

}  // namespace

void read_list(int channel, std::initializer_list<ListItem> items) {
    // At the keyboard an answer that does not convert is a slip of the
    // typist: say so and ask the same question again, the variables as they
    // were before the answer.  From a file it ends the run, naming the record.
    const std::string prompt = channel == KEYBOARD ? pending_prompt() : std::string();
    std::vector<ItemValue> before;
    if (channel == KEYBOARD)
        for (const ListItem& it : items) before.push_back(value_of(it));
    for (;;) {
        const std::string bad = read_list_once(channel, items);
        if (bad.empty()) return;
        if (channel != KEYBOARD) {
            std::string where = " in list input from " + channel_label(channel);
            const Channel* ch = find(channel);
            if (ch != nullptr && ch->kind == Kind::Text) where += ", record " + std::to_string(ch->records_read);
            fatal(bad + where);
        }
        std::size_t k = 0;
        for (const ListItem& it : items) restore(it, before[k++]);
        write_record(CONSOLE, " " + bad + ": type the answer again");
        if (!prompt.empty()) write_prompt(CONSOLE, prompt);
    }
}

void read_answer(int channel, std::initializer_list<ListItem> items) {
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
    if (channel == ANSWER_FILE) write_record(CONSOLE, text);
    return text;
}

void open_answer_file(const std::string& name) {
    std::string path = trimmed(name);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) fatal(" Answer file not found: " + path);
    if (S_ISDIR(st.st_mode)) fatal(" Answer file " + path + " is a directory, not a file of answers");
    open_text(ANSWER_FILE, path, TextOpen::Existing);
}

}  // namespace io
