// The pattern file: complex E-theta and E-phi of an element on a regular
// grid of rows (azimuths) and columns (polar angles), built from the cut
// record file by FRNPAF, with a wrap row or column where the grid closes on
// itself and two-sided cuts folded onto one-sided rows; PATINF answers point
// queries by bilinear interpolation from the grid its header call read from
// the open file in one pass (queries read no record, so they may run on
// several threads at once); RETSP turns a rectangular vector into spherical
// coordinates.
//
// Pattern file: 16-byte little-endian records.  Record 1: kind (int32),
// rows, columns (int32), frequency (float).  Record 2: angle of row 1, row
// step, angle of column 1, column step (floats, degrees).  Record
// (r - 1) NCOL + m + 2: E-theta (re, im) and E-phi (re, im) at row r,
// column m.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "field_source.h"
#include "numerics.h"

namespace pattern {

constexpr int PATTERN_RECORD = 16;

// The two header records.
struct PatternHeader {
    int kind = 0;     // 2: rows are azimuths (the kind written here); 1: rows
                      // are polar angles; -2: azimuths 0 to 180, polar angles 0 to 360
    int nrow = 0;
    int ncol = 0;
    float freq = 0.0f;
    float row0 = 0.0f, drow = 0.0f, col0 = 0.0f, dcol = 0.0f;
};
void encode_header(const PatternHeader& h, unsigned char rec1[16], unsigned char rec2[16]);
PatternHeader decode_header(const unsigned char rec1[16], const unsigned char rec2[16]);
void encode_point(num::complex eth, num::complex eph, unsigned char rec[16]);
void decode_point(const unsigned char rec[16], num::complex& eth, num::complex& eph);

// PATINF's state between calls, set by the header call: the header, the
// component scales and the grid records as the file held them then.
struct PatinfState {
    PatternHeader header;
    float S1 = 0.0f, S2 = 0.0f;  // component scales (10^(dB/20) / 0.1826374)
    bool ready = false;
    // E-theta (re, im) and E-phi (re, im) of record (r - 1) NCOL + m + 2 at
    // grid[4 ((r - 1) NCOL + m - 1)]; the records the file did not hold are
    // missing at the end (they read as zero).
    std::vector<float> grid;
    int NC = 0, NR = 0;  // columns and rows of a turn, as the queries count them
    // Whether sin(THV 0.01745329) < 0 for the lower neighbour's polar angle
    // THV at index I (column for kinds 2 and -2, row for kind 1) of the
    // queries, at sign_below[I - 1] for I = 1 .. size (further indices
    // compute it).
    std::vector<unsigned char> sign_below;
    // Changes at every header call (never 0 once one was made): the grid the
    // engine's pattern integrals may keep gains of.
    unsigned long tag = 0;
};
// The state the last header call left, and its reset.
const PatinfState& patinf_state();
void reset_patinf();

// The field of the pattern file open on `channel` as the engine's field
// source: PATINF queries in degrees, from the grid of the last header call.
// The queries only read that grid, so a stage of directions may be shared
// out over threads; the integrals may keep the gains they met until the
// next header call.
class PatternFileSource : public engine::FieldSource {
public:
    explicit PatternFileSource(int channel) : channel_(channel) {}
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override;
    void far_field_degrees(float theta_deg, float phi_deg, num::complex& eth, num::complex& eph) override;
    // far_field() at each direction, bit for bit, with the sines and cosines
    // of an azimuth that repeats from one direction to the next taken once,
    // and those of the polar angles (with the arccosine that takes each
    // direction back) kept by stage on the calling thread for the stages
    // that come again.
    void far_fields(const float* theta, const float* phi, int count, num::complex* eth,
                    num::complex* eph) override;
    bool concurrent() const override { return true; }
    unsigned long field_tag() const override { return patinf_state().ready ? patinf_state().tag : 0; }

private:
    int channel_;
};

}  // namespace pattern

// Regrid the cut record file CRNAME into the pattern file PAFNAME, left open
// on channel N.  KIND 2 (the only kind the programs ask) detects two-sided
// cuts and the azimuth wrap; IC1, IC2 the component blocks of E-theta and
// E-phi; ISIGN 1 keeps E-phi; LAYOUT 3 component blocks, 2 interleaved.
// Cuts at PHI1 to PHI2 in steps of DPHI, points from TH1 to TH2 in steps of
// DTH (degrees).  Cuts in descending azimuth (DPHI < 0) fill the rows in
// ascending order, last cut first, as the same cuts given ascending would.
// A single cut (infinite DPHI) gets the row step 3.4028235E+38, the largest
// single: one row (two for a cut through the pole) that serves every
// azimuth.  A grid position outside the table (an angle that folds beyond
// the last column) ends the run with a message naming the cut file
// `source_name` and the cut; so does a zero step.
void FRNPAF(int N, const std::string& CRNAME, const std::string& PAFNAME, int KIND, int IC1, int IC2,
            int ISIGN, int LAYOUT, float PHI1, float PHI2, float DPHI, float TH1, float TH2, float DTH,
            const std::string& source_name = "");

// MODE < 2: header call (A1, A2 gain offsets of E-theta and E-phi in dB),
// which reads the header and the grid of the file open on channel N;
// MODE >= 2: the field at polar angle A1 and azimuth A2 degrees, from that
// grid (a pattern file written since needs a header call of its own).
void PATINF(int N, int MODE, float A1, float A2, num::complex& ETH, num::complex& EPH);

// S = (r, theta, phi) of the rectangular vector X, angles in radians.
void RETSP(const float* X, float* S);
