// Thin vee dipoles as point electric current elements, their induced-EMF
// self and mutual impedance, and the current scale that feeds a vee over the
// ground plane with the reference power.
//
// A vee has a feed point ORG, a total length L (each arm L/2) and unit arm
// directions DIR1, DIR2.  The current at distance s from the feed is
// sin(k (L/2 - s)), directed along DIR1 on arm 1 and against DIR2 on arm 2,
// so a straight dipole (DIR2 = -DIR1) carries it the same way on both arms;
// the feed current is sin(k L/2) times the scale.  Each arm is cut into N
// equal segments with one element at each segment's middle, moment = current
// times segment length.  The image in the perfectly conducting plane z = 0
// sits at (x, y, -z) with moment (-Jx, -Jy, +Jz).
//
// Lengths in metres, frequency in GHz, impedances in ohms.
#pragma once

#include "current.h"
#include "numerics.h"

namespace vee {

// Where WEKCUR puts a vee: into a new set, or after the elements already
// there (keeping the set's wavenumber); the vee itself or its image in the
// ground plane.  The values are WEKCUR's MODE codes 0 to 3.
enum class VeeMode {
    NewVee = 0,         // count 2N, the vee
    NewImage = 1,       // count 4N, the image after a NewVee
    AppendVee = 2,      // the vee after the set's elements
    AppendImage = 3,    // the image after the set's elements
};

// With or without the ground plane (WEKCMG's IGRND 1 and 0).
enum class Ground { Free = 0, Plane = 1 };

// The elements of a vee into `set` as WEKCUR forms them, and their records
// (the header, then each new element) into the current file on `channel`.
// The set is never read back from the file.
void vee_currents(engine::CurrentSet& set, float FREQ, const engine::Vec3& ORG, float L, const engine::Vec3& DIR1,
                  const engine::Vec3& DIR2, int N, num::complex CUR, VeeMode mode, int channel);

// WEKMUC with `set` as the transmitting vee.
num::complex vee_mutual(const engine::CurrentSet& set, const engine::Vec3& ORG, float L1, float L2,
                        const engine::Vec3& DIR1, const engine::Vec3& DIR2, int N);

// The input impedance and current scale of WEKCMG, and the unit-scale vee it
// built (also written to the current file on `channel`).
struct FeedScale {
    float CMAG = 0.0f;
    num::complex ZS;
    engine::CurrentSet vee;
};
FeedScale vee_feed(float FREQ, const engine::Vec3& ORG, float L, float RAD, const engine::Vec3& DIR1,
              const engine::Vec3& DIR2, int N, Ground ground, int channel, int decimals = 3);

}  // namespace vee

// Elements of a vee (and on request its image) into the current file on
// channel IU (vee::vee_currents with the file's header as the set).  MODE 0: new file, the vee (NP = 2N); 1: new header NP = 4N and
// the image after a mode-0 vee; 2: the vee appended to the file's elements,
// the file's wavenumber kept; 3: as 2 with the image.
void WEKCUR(float FREQ, const float* ORG, float L, const float* DIR1, const float* DIR2, int N,
            num::complex CUR, int MODE, int IU);

// Induced-EMF mutual impedance between the system's set (CURRENP) (a vee of total
// length L2 built with unit scale) and a receiving vee (feed ORG, length L1,
// arms DIR1, DIR2, N points per arm), referred to both feed currents.
void WEKMUC(const float* ORG, float L1, float L2, const float* DIR1, const float* DIR2, int N,
            num::complex& Z);

// Input impedance ZS of the vee (over the ground plane when IGRND = 1) and
// the current scale CMAG that makes its feed current 1/sqrt(Re ZS), so that
// it takes the reference input power 1/2.  RAD is the wire radius (m): the
// self term is taken on a line displaced by it.  The current file on channel
// IU is overwritten with the bare vee.  With IGRND = 1 the self, image
// (mutual) and total impedance lines are written to the console and then to
// the listing (channel 66), each part in a 9-wide field with `decimals`
// decimals.  CMAG is not finite when Re ZS is not positive or L is a whole
// number of wavelengths; the caller checks (vee_feed_usable).  The bare vee
// is left in the system's set (vee::vee_feed).
void WEKCMG(float FREQ, const float* ORG, float L, float RAD, const float* DIR1, const float* DIR2,
            int N, float& CMAG, int IGRND, int IU, num::complex& ZS, int decimals = 3);

namespace vee {

// sin(k L/2) at FREQ (GHz) for total length L (m), pi single precision.
// Near a whole number of wavelengths it is small and the input impedance
// referred to the feed current large, but the current scale CMAG, and with
// it every gain and coupling, stays finite and smooth: such lengths (the
// full-wave dipole) are computed; only an exact zero cannot be.
double feed_factor(float FREQ, float L);

// True when the impedance and current scale of a vee can be formed: the
// feed factor is not zero, ZS is finite with a positive real part and CMAG
// finite.
bool vee_feed_usable(float FREQ, float L, num::complex ZS, float CMAG);

}  // namespace vee
