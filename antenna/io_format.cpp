// The I/O layer's formatter: free-format output and the edit-descriptor
// fields.  See io.h.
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------
// Decimal digits of a value
// ---------------------------------------------------------------------------

// printf of one precision and one value into a string of the length needed.
// The C library's conversion is exact and rounds exact ties to even, as the
// Fortran run-time does.
std::string printf_text(const char* format, int precision, double value) {
    int n = std::snprintf(nullptr, 0, format, precision, value);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, precision, value);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

// The value |v| rounded to `sig` significant digits: the digit string and the
// decimal exponent of its first digit (v = d1.d2d3... x 10^exp10).
void sig_digits(double v, int sig, std::string& digits, int& exp10) {
    std::string buf = printf_text("%.*e", sig - 1, std::fabs(v));
    digits.clear();
    const char* p = buf.c_str();
    for (; *p != 'e'; ++p)
        if (is_digit(*p)) digits.push_back(*p);
    exp10 = std::atoi(p + 1);
}

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

std::string right(const std::string& s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// NaN and infinities as gfortran writes them in a field of width w.
std::string non_finite(double v, int w) {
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
    for (int p = 1; p <= 7; ++p) {
        sig_digits(f, p, digits, exp10);
        std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exp10);
        if (std::strtof(text.c_str(), nullptr) == std::fabs(f)) break;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string free_real(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    std::string sign = std::signbit(value) ? "-" : "";
    std::string digits;
    int exp10 = 0;
    if (value == 0.0) return sign + "0.";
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

}  // namespace

namespace detail {

std::string free_value(const ListValue& v) {
    if (std::holds_alternative<int>(v)) return std::to_string(std::get<int>(v));
    if (std::holds_alternative<float>(v)) return free_real(static_cast<double>(std::get<float>(v)));
    if (std::holds_alternative<double>(v)) return free_real(std::get<double>(v));
    return std::get<std::string>(v);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Free-format output and the answer echo
// ---------------------------------------------------------------------------

std::string free_format(std::initializer_list<ListValue> values) {
    std::string out;
    for (const ListValue& v : values) {
        out.push_back(' ');
        out += free_value(v);
    }
    return out;
}

void write_free(int channel, std::initializer_list<ListValue> values) { write_record(channel, free_format(values)); }

// ---------------------------------------------------------------------------
// Formatted output by edit descriptor
// ---------------------------------------------------------------------------

std::string I(long long value, int w) { return I(value, w, 1); }

std::string I(long long value, int w, int m) {
    std::string digits;
    if (value != 0 || m > 0) {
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
    std::string s = printf_text("%.*f", d, std::fabs(value));
    if (d == 0) s += ".";
    bool neg = std::signbit(value);
    std::string sign = neg ? "-" : "";
    if (w == 0) {
        if (d > 0 && s[0] == '0') s.erase(0, 1);
        return sign + s;
    }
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
    int sig = scale == 1 ? d + 1 : d;
    if (sig < 1) sig = 1;
    std::string digits;
    int x = 0;
    if (value == 0.0) {
        digits.assign(static_cast<std::size_t>(sig), '0');
        x = scale == 1 ? 0 : 0;
    } else {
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
    if (m < Real(0.1) * shrink || Real(0.5) >= top - m) return -1;
    for (int k = 0; k <= d; ++k) {
        Real bound = static_cast<Real>(std::pow(10.0, k)) * shrink;
        if (m < bound) return k;
    }
    return d;
}

// The F form of a G field: Fw-4.d and four blanks, or w asterisks when the
// number does not fit.
std::string g_fixed(double value, int w, int d) {
    if (w - 4 <= 0) return stars(w);
    std::string f = F(value, w - 4, d);
    if (f[0] == '*') return stars(w);
    return f + "    ";
}

}  // namespace

std::string G(double value, int w, int d) {
    if (!std::isfinite(value)) return non_finite(value, w);
    if (value == 0.0) return g_fixed(value, w, d - 1);
    double m = std::fabs(value);
    float mf = static_cast<float>(m);
    int k = static_cast<double>(mf) == m ? g_decade<float>(mf, d) : g_decade<double>(m, d);
    if (k < 0) return E(value, w, d);
    return g_fixed(value, w, d - k);
}

std::string A(const std::string& text, int w) {
    std::size_t n = static_cast<std::size_t>(w > 0 ? w : 0);
    if (text.size() >= n) return text.substr(0, n);
    return std::string(n - text.size(), ' ') + text;
}

std::string A(const std::string& text) { return text; }

std::string X(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

}  // namespace io
