// Where the labels of an HP-GL plot file stand on the page, read from the
// file as a plotter reads it: the pen position of PA, the lettering direction
// of DI, the character size of SI (width and height in centimetres, 400
// plotter units each) and the text of LB up to the end-of-text character.
// A plotter letters a character of width w and height h in a cell 1.5 w
// wide: the body of character k (from 0) of a label covers 1.5 w k to
// 1.5 w k + w along the lettering direction and 0 to h across it (towards
// the left of the direction).  Blanks draw nothing; the line ends that
// follow a label's record, before its end-of-text character, only move the
// pen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace antenna_test {

// A rectangle of the page in plotter units.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct PlacedLabel {
    std::string text;        // the characters lettered, without blanks at its ends
    bool vertical = false;   // lettered upwards (DI0,1)
    double width = 0;        // character width in plotter units
    double height = 0;       // character height in plotter units
    Box box;                 // the bodies of its characters
    // The character pitch along the lettering direction.
    double pitch() const { return 1.5 * width; }
};

// The non-blank labels of a plot file's records, in the order they are
// lettered.  A label record whose text goes on past its own record with
// anything but blanks fails the test: the reader does not follow line feeds.
inline std::vector<PlacedLabel> placed_labels(const std::vector<std::string>& records) {
    std::vector<PlacedLabel> out;
    double px = 0, py = 0;
    double dx = 1, dy = 0;
    double w = 0.187 * 400, h = 0.269 * 400;   // the plotter's own size before any SI
    const auto numbers = [](const std::string& args) {
        std::vector<double> v;
        const char* p = args.c_str();
        while (*p) {
            char* end = nullptr;
            const double d = std::strtod(p, &end);
            if (end == p) {
                ++p;
                continue;
            }
            v.push_back(d);
            p = end;
        }
        return v;
    };
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::string rec = records[r];
        std::size_t at = 0;
        while (at < rec.size()) {
            while (at < rec.size() && (rec[at] == ' ' || rec[at] == ';')) ++at;
            if (at + 2 > rec.size()) break;
            const std::string op = rec.substr(at, 2);
            at += 2;
            if (op == "LB") {
                std::string text = rec.substr(at);
                // The label goes on to the end-of-text character.
                if (text.find('\x03') != std::string::npos) {
                    text = text.substr(0, text.find('\x03'));
                } else {
                    while (r + 1 < records.size()) {
                        const std::string& more = records[++r];
                        const std::size_t e = more.find('\x03');
                        EXPECT_EQ(more.substr(0, e).find_first_not_of(' '), std::string::npos)
                            << "label text after a line end: " << more;
                        if (e != std::string::npos) break;
                    }
                }
                const std::size_t first = text.find_first_not_of(' ');
                if (first != std::string::npos) {
                    const std::size_t last = text.find_last_not_of(' ');
                    PlacedLabel l;
                    l.text = text.substr(first, last - first + 1);
                    l.vertical = dx == 0 && dy > 0;
                    l.width = w;
                    l.height = h;
                    const double a0 = 1.5 * w * static_cast<double>(first);
                    const double a1 = 1.5 * w * static_cast<double>(last) + w;
                    if (l.vertical)
                        l.box = {px - h, py + a0, px, py + a1};
                    else
                        l.box = {px + a0, py, px + a1, py + h};
                    out.push_back(l);
                }
                break;   // the rest of the record is text
            }
            const std::size_t end = rec.find(';', at);
            const std::string args = rec.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? rec.size() : end + 1;
            const std::vector<double> v = numbers(args);
            if (op == "PA" && v.size() >= 2) {
                px = v[v.size() - 2];
                py = v[v.size() - 1];
            } else if (op == "DI" && v.size() >= 2) {
                const double n = std::hypot(v[0], v[1]);
                dx = v[0] / n;
                dy = v[1] / n;
            } else if (op == "DI") {
                dx = 1;
                dy = 0;
            } else if (op == "SI" && v.size() >= 2) {
                w = v[0] * 400;
                h = v[1] * 400;
            }
        }
    }
    return out;
}

// The value of a label that is an axis number, or false when its text is no
// number.
inline bool number_of(const PlacedLabel& l, double& v) {
    const char* s = l.text.c_str();
    char* end = nullptr;
    v = std::strtod(s, &end);
    return end != s && *end == '\0';
}

// The page a graph is laid out for: letter size across, 11 by 8.5 in, at
// 1016 plotter units per inch.
constexpr double PAGE_WIDTH = 11 * 1016.0;
constexpr double PAGE_HEIGHT = 8.5 * 1016.0;

// Plotter units of a page position in inches, as the plot file defines
// them: INT(INT(x 1000) / SX), SX = 9999/10160 in single precision, x in
// single precision and the product x 1000 formed in double.
inline double units_of(double inches) {
    const float x = static_cast<float>(inches);
    const float sx = static_cast<float>(9999.0 / 10160.0);
    return std::trunc(std::trunc(static_cast<double>(x) * 1000.0) / static_cast<double>(sx));
}

// What the numbers of one axis must show: one number per grid line, the
// values and the page positions of their ticks (plotter units) from the
// start of the axis on.
struct AxisLines {
    double step = 0;
    std::vector<double> values, ticks;
};

// The grid lines of an axis from `start` to `stop` every `step`, the frame
// running from `from` to `to` inches along the axis; with `every` > 1 only
// one line in `every`, from the start on.
inline AxisLines axis_lines(double start, double stop, double step, double from, double to, int every = 1) {
    AxisLines a;
    a.step = std::fabs(step);
    const int n = static_cast<int>(std::lround((stop - start) / step));
    for (int i = 0; i <= n; i += every) {
        const double v = start + i * step;
        a.values.push_back(v);
        a.ticks.push_back(units_of(from + (v - start) / (stop - start) * (to - from)));
    }
    return a;
}

// Every label on the page and clear of every other; the numbers of each
// axis one per grid line, the lowest included, each at its tick and clear of
// its neighbours; the y numbers left of the
// frame and within its height, so clear of the x numbers below it and of the
// page titles above it; the x numbers below the frame.
inline void expect_readable_numbers(const std::vector<PlacedLabel>& labels, const Box& frame,
                                    const AxisLines& x, const AxisLines& y) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Box& b = labels[i].box;
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= PAGE_WIDTH && b.y1 <= PAGE_HEIGHT)
            << "off the page: " << labels[i].text;
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(b.overlaps(labels[j].box)) << labels[i].text << " overlaps " << labels[j].text;
    }
    std::vector<PlacedLabel> xs, ys;
    for (const PlacedLabel& l : labels) {
        double v = 0;
        if (!number_of(l, v)) continue;
        (l.vertical ? ys : xs).push_back(l);
    }
    const auto check_axis = [](std::vector<PlacedLabel> nums, const AxisLines& lines, bool vertical) {
        SCOPED_TRACE(vertical ? "y numbers" : "x numbers");
        const auto lo = [vertical](const PlacedLabel& l) { return vertical ? l.box.y0 : l.box.x0; };
        const auto hi = [vertical](const PlacedLabel& l) { return vertical ? l.box.y1 : l.box.x1; };
        std::stable_sort(nums.begin(), nums.end(),
                         [&](const PlacedLabel& a, const PlacedLabel& b) { return lo(a) < lo(b); });
        ASSERT_EQ(nums.size(), lines.values.size()) << "a number per grid line";
        for (std::size_t i = 0; i < nums.size(); ++i) {
            double v = 0;
            number_of(nums[i], v);
            const double want = lines.values[i];
            EXPECT_NEAR(v, want, 1e-3 * lines.step) << nums[i].text;
            // At its tick: the tick within the number, or within half a
            // character of its ends.
            const double half = nums[i].pitch() / 2;
            EXPECT_GE(lines.ticks[i], lo(nums[i]) - half) << nums[i].text;
            EXPECT_LE(lines.ticks[i], hi(nums[i]) + half) << nums[i].text;
            // Two numbers further apart than twice the room between two
            // letters of one.
            if (i > 0) {
                const double letters = nums[i].pitch() - nums[i].width;
                EXPECT_GE(lo(nums[i]) - hi(nums[i - 1]), 2 * letters)
                    << nums[i - 1].text << " and " << nums[i].text << " read as one";
            }
        }
    };
    check_axis(xs, x, false);
    check_axis(ys, y, true);
    for (const PlacedLabel& l : ys) {
        EXPECT_LE(l.box.x1, frame.x0) << l.text << " inside the frame";
        EXPECT_GE(l.box.y0, frame.y0 - 1) << l.text << " below the frame";
        EXPECT_LE(l.box.y1, frame.y1 + 1) << l.text << " above the frame";
    }
    for (const PlacedLabel& l : xs) EXPECT_LE(l.box.y1, frame.y0) << l.text << " inside the frame";
}

}  // namespace antenna_test
