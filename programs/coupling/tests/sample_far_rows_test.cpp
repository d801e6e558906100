// Every coupling program's sample holds its numbers beyond its switch
// spacing: its far rows agree within 0.5 dB with the same sample run with
// the switch beyond its sweep (every row the near form).  The size of a row
// is |z| in an impedance table and the amplitude from the row and the one a
// quarter wavelength beyond in a resistance table (a single resistance may
// lie near a zero of its oscillation).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"

namespace {

namespace fs = std::filesystem;
using test_program::lines_of;
using test_program::read_file;

// The rows of each table in a listing: the numeric lines after a column
// header " Spacing (wavel...", as (spacing, values...).
std::vector<std::vector<std::vector<double>>> tables_of(const std::string& listing) {
    std::vector<std::vector<std::vector<double>>> tables;
    bool in_table = false;
    for (const auto& line : lines_of(listing)) {
        if (line.rfind(" Spacing (wavel", 0) == 0) {
            tables.emplace_back();
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        if (line.empty() && tables.back().empty()) continue;  // the blank line under a header
        std::istringstream in(line);
        std::vector<double> row;
        std::string token;
        bool numeric = true;
        while (in >> token) {
            char* end = nullptr;
            const double v = std::strtod(token.c_str(), &end);
            if (*end != '\0') numeric = false;
            row.push_back(v);
        }
        // rows that report a reason instead of a value stay in the table
        if (numeric && row.size() >= 3) {
            tables.back().push_back(row);
        } else if (line.size() < 16 || line.find("at this spacing") == std::string::npos) {
            in_table = false;
        }
    }
    return tables;
}

// The size of the row at spacing s of a table, 0 when it has none.
double size_at(const std::vector<std::vector<double>>& table, double s) {
    auto row = [&table](double at) -> const std::vector<double>* {
        for (const auto& r : table)
            if (std::fabs(r[0] - at) < 1e-4) return &r;
        return nullptr;
    };
    const std::vector<double>* a = row(s);
    if (!a) return 0.0;
    if (a->size() >= 6) return std::hypot((*a)[1], (*a)[2]);
    const std::vector<double>* b = row(s + 0.25);
    return b ? std::hypot((*a)[1], (*b)[1]) : 0.0;
}

struct Sample {
    const char* program;
    std::string exe;
    const char* family;
    bool answer_file;               // the switch spacings stand in <program>.ans, else in <program>.keys
    std::vector<int> switch_lines;  // 0-based lines of the switch spacing, one per pass
};

const Sample SAMPLES[] = {
    {"sotrel", SOTREL_EXE, "dipole", true, {8, 39}},
    {"kalfern", KALFERN_EXE, "dipole", true, {9}},
    {"wimbar", WIMBAR_EXE, "patch", true, {6}},
    {"felgan", FELGAN_EXE, "patch", true, {7}},
    {"tavrid", TAVRID_EXE, "patch", true, {6}},
    {"bredok", BREDOK_EXE, "patch", true, {5}},
    {"gombel", GOMBEL_EXE, "patch", true, {6}},
    {"hondar", HONDAR_EXE, "patch", true, {5}},
    {"lorvak", LORVAK_EXE, "horn", true, {12, 37, 64}},
    {"dernol", DERNOL_EXE, "horn", true, {17}},
    {"nuskor", NUSKOR_EXE, "horn", true, {22, 27}},
    {"pexlan", PEXLAN_EXE, "horn", true, {14}},
    {"yelsor", YELSOR_EXE, "pattern", true, {5}},
    {"akrell", AKRELL_EXE, "pattern", false, {4}},
    {"iskadi", ISKADI_EXE, "pattern", false, {3}},
    {"ovindo", OVINDO_EXE, "pattern", false, {3}},
    {"ulmeth", ULMETH_EXE, "pattern", false, {3}},
};

// The sample's listing, with every switch spacing replaced by `sw` when
// given.
std::string run_sample(const Sample& s, const std::string& sw) {
    const fs::path samples = fs::path(SAMPLES_ROOT) / s.family / "samples";
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(samples)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (ext == ".keys" || ext == ".py" || ext == ".sh") continue;
        if (ext == ".ans" && name != std::string(s.program) + ".ans") continue;
        files[name] = read_file(entry.path());
    }
    files["keys"] = read_file(samples / (std::string(s.program) + ".keys"));
    std::string& edited = files[s.answer_file ? std::string(s.program) + ".ans" : "keys"];
    if (!sw.empty()) {
        std::vector<std::string> lines = lines_of(edited);
        for (int k : s.switch_lines) {
            EXPECT_LT(k, static_cast<int>(lines.size())) << s.program;
            if (k < static_cast<int>(lines.size())) lines[static_cast<std::size_t>(k)] = sw;
        }
        edited.clear();
        for (const auto& line : lines) edited += line + "\n";
    }
    const std::string keyboard = files["keys"];
    files.erase("keys");
    const test_program::Run run = test_program::run_fresh(s.exe, keyboard, files);
    EXPECT_EQ(run.status, 0) << s.program << run.errors;
    return run.file(std::string(s.program) + ".out");
}

TEST(Samples, FarRowsHoldAgainstTheNearFormWithinHalfADecibel) {
    for (const Sample& s : SAMPLES) {
        const std::string listing = run_sample(s, "");
        EXPECT_EQ(listing.find(" Near and far-field forms differ"), std::string::npos) << s.program;
        const auto as_given = tables_of(listing);
        const auto near = tables_of(run_sample(s, "1000"));
        ASSERT_EQ(as_given.size(), near.size()) << s.program;
        ASSERT_FALSE(as_given.empty()) << s.program;
        double worst = 0.0;
        int compared = 0;
        for (std::size_t t = 0; t < near.size(); ++t) {
            ASSERT_EQ(as_given[t].size(), near[t].size()) << s.program << " table " << t;
            for (const auto& row : near[t]) {
                const double a = size_at(as_given[t], row[0]), b = size_at(near[t], row[0]);
                if (a == 0.0 || b == 0.0) continue;
                const double db = std::fabs(20.0 * std::log10(a / b));
                worst = std::max(worst, db);
                ++compared;
                EXPECT_LT(db, 0.5) << s.program << " table " << t << " at " << row[0];
            }
        }
        EXPECT_GT(compared, 0) << s.program;
        std::printf("[  sample  ] %-8s worst far row against the near form: %.3f dB\n", s.program, worst);
    }
}

}  // namespace
