// The TICRA array exporter.
#include "ticra_export.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "array_dialogue.h"
#include "array_directivity.h"
#include "array_file.h"
#include "constants.h"
#include "deviates.h"
#include "dialogue.h"
#include "io.h"
#include "numerics.h"
#include "vector3.h"

using num::D;
using num::store;
using namespace array_dialogue;

namespace ticra {

namespace {

// Turns array files into TICRA text files through a console dialogue: one element-position file
// per array, then one excitation file per beam, with each beam echoed to the listing. The array
// file stays open on its channel while its beams are made, and each pass reads the elements again
// by number. The asking helpers loop until an answer gives finite results, so a beam's excitation
// file is opened only after its last question. An element's phase goes through steered_phase, then
// QUPHS when quantization is on, and receives its random feed error last.
constexpr int ISP_CHANNEL = 56;
constexpr int EXI_CHANNEL = 57;
constexpr float DEGREE = constants::DEGREE;  // 0.01745329 radians per degree
constexpr int MAX_ELEMENTS = 32767;            // the header's 16-bit count

// The generator state of the run, used only by the deviates.
std::int32_t generator = 0;

// The argument is a double so that a sum of angles can be formed before the single rounding to
// float.
float degrees(double radians) { return store(radians / D(DEGREE)); }

// An output file name of the run (dialogue::ask_output_name).
std::string ask_output_name(const std::string& prompt, const std::string& what, const std::string& role) {
    dialogue::OutputQuestion q;
    q.prompt = prompt;
    q.what = what;
    q.role = role;
    return dialogue::ask_output_name(q);
}

// QX and QY are the degrees added at distance RX and RY from the centre, the radii being in the
// user's length unit. The phase grows with the square of the distance: QX = 90 with RX = 10 gives
// 22.5 degrees at x = 5.
struct Taper {
    float QX = 0, QY = 0, RX = 0, RY = 0;
};

// `unbounded`: the first element whose phase the taper leaves without a
// finite value, or 0.
template <class Check>
Taper ask_taper(const Check& unbounded) {
    for (;;) {
        Taper t;
        io::write_prompt(io::CONSOLE, " Enter quadratic phase taper (deg) X,Y, Max Radius X,Y ");
        io::read_list(INPUTL.INUNIT, {&t.QX, &t.QY, &t.RX, &t.RY});
        if (from_answer_file()) console(io::F(t.QX, 9, 2) + io::F(t.QY, 9, 2) + io::F(t.RX, 9, 2) + io::F(t.RY, 9, 2));
        // The tests run from cheap to costly: finite values, then the radii, then a pass through
        // the elements.
        if (!std::isfinite(t.QX) || !std::isfinite(t.QY) || !std::isfinite(t.RX) || !std::isfinite(t.RY)) {
            refuse("Phase taper" + io::free_format({t.QX, t.QY, t.RX, t.RY}) + " refused: every value must be finite");
            continue;
        }
        // A zero radius is accepted on an axis whose taper is zero, because steered_phase then
        // skips the division for that axis.
        if ((t.QX != 0.0f && t.RX == 0.0f) || (t.QY != 0.0f && t.RY == 0.0f)) {
            refuse("Phase taper" + io::free_format({t.QX, t.QY, t.RX, t.RY}) +
                   " refused: a taper over a radius of zero has no value");
            continue;
        }
        // Finite answers can still overflow: 1 degree over a radius of 1e-30 squares to about 1e60
        // at x = 1, beyond single precision. The callback returns the number of the element
        // concerned, so 0 means accepted.
        if (const int i = unbounded(t)) {
            refuse("Phase taper" + io::free_format({t.QX, t.QY, t.RX, t.RY}) + " refused: the phase of element " +
                   std::to_string(i) + " has no finite value");
            continue;
        }
        return t;
    }
}

float ask_efficiency() {
    for (;;) {
        // The factor is tested after rounding to float, since run divides by that rounded value.
        // An answer of -1000 dB would round to 0, while -3 dB gives about 0.708.
        const float e = ask_real(" Enter array efficiency dB ");
        if (std::isfinite(e) && std::isfinite(store(std::pow(10.0, D(e) / 20.0))) &&
            store(std::pow(10.0, D(e) / 20.0)) > 0.0f) {
            return e;
        }
        refuse("Array efficiency " + text_of(e) + " dB refused: its amplitude factor is not a finite positive number");
    }
}

int ask_bits() {
    for (;;) {
        const int bits = ask_int(" Enter Number of Phase Bits ");
        // The upper limit also bounds the shift and the search loop in QUPHS: 16 bits make 32768
        // steps per half turn.
        if (bits >= 1 && bits <= MAX_BITS) return bits;
        refuse("Number of phase bits " + std::to_string(bits) + " refused: it must be 1 to " + std::to_string(MAX_BITS));
    }
}

void ask_pair(const std::string& prompt, const std::string& what, float& a, float& b) {
    for (;;) {
        ask_reals(prompt, a, b);
        if (std::isfinite(a) && std::isfinite(b)) return;
        refuse(what + io::free_format({a, b}) + " refused: both must be finite");
    }
}

std::string open_array(array_file::Header& header) {
    for (;;) {
        const std::string name = ask_input_name(" Enter KOLVE array File Name ", "Array", 40);
        // An empty reason means that the file is open on the array channel and the header is
        // filled. The channel is left open for read_element, and run closes it after the last
        // beam.
        const std::string reason = array_file::open_checked(array_file::CHANNEL, name, MAX_ELEMENTS, header);
        if (reason.empty()) return io::trimmed(name);
        refuse(reason);
    }
}

// The element's position in inches.
void position(const array_file::Element& e, float k0, float* xyz) {
    // The file holds coordinates multiplied by the wavenumber, so k0 must come from the same
    // file's frequency, not from the beam pointing frequency.
    xyz[0] = store(D(e.KX) / D(k0));
    xyz[1] = store(D(e.KY) / D(k0));
    xyz[2] = store(D(e.KZ) / D(k0));
}

// The element's phase before quantization and feed errors, radians: the
// excitation phase p0, the quadratic taper over the radii (in the user's
// unit, `factor` user units per inch) and the steering phase -k_b r . u0,
// brought into (-2 pi, 2 pi).
float steered_phase(float p0, const float* xyz, const Taper& t, double factor, float kb, const float* u0,
                    float two_pi) {
    // A taper of 0 degrees is none, whatever its radius.
    const double tx = t.QX != 0.0f ? D(t.QX) * (D(xyz[0]) * factor / D(t.RX)) * (D(xyz[0]) * factor / D(t.RX)) : 0.0;
    const double ty = t.QY != 0.0f ? D(t.QY) * (D(xyz[1]) * factor / D(t.RY)) * (D(xyz[1]) * factor / D(t.RY)) : 0.0;
    // Both axis terms are in degrees up to here; the steering term below is already in radians.
    float taper = store((ty + tx) * D(DEGREE));
    taper = store(D(taper) - D(kb) * D(DOT(xyz, u0)));
    // fmod keeps the sign of its first argument, so -7 radians becomes about -0.717 and not a
    // positive angle. An infinite taper gives NaN here, which is what first_unbounded_phase looks
    // for.
    return store(std::fmod(D(p0) + D(taper), D(two_pi)));
}

// The first element (1-based) of the array on the array channel whose phase
// before the feed errors has no finite value, or 0 when every one has.
int first_unbounded_phase(int n, float k0, const Taper& t, double factor, float kb, const float* u0, float two_pi) {
    // Uses the same position and steered_phase calls as the loop that writes the excitations, so a
    // result of 0 holds for the phases computed there with the same arguments. A change to the
    // phase formula must stay shared by both.
    for (int i = 1; i <= n; ++i) {
        const array_file::Element e = array_file::read_element(array_file::CHANNEL, i);
        float xyz[3];
        position(e, k0, xyz);
        const float p0 = store(std::atan2(D(e.EXIM), D(e.EXRE)));
        if (!std::isfinite(steered_phase(p0, xyz, t, factor, kb, u0, two_pi))) return i;
    }
    return 0;
}

}  // namespace

// Folds the phase into -180 to 180 degrees, quantizes its magnitude, and reflects the result for
// negative phases.
float QUPHS(float phase, int bits) {
    // The turn and the dB factor below are single-precision constants.
    float p = degrees(std::fmod(D(phase), D(6.283185f)));
    // After fmod the angle can still be almost a full turn in size; 270 degrees becomes -90. The
    // sign below must be taken after this step.
    if (std::fabs(p) > 180.0f) p = p > 0.0f ? store(D(p) - 360.0) : store(D(p) + 360.0);
    const bool negative = p < 0.0f;
    const float a = std::fabs(p);
    float q = 0.0f;
    if (bits > 1) {
        // nq is the number of steps in half a turn. With 3 bits nq is 4 and the step is 45
        // degrees.
        const int nq = 1 << (bits - 1);
        const float step = store(180.0 / nq);
        // The last k whose lower midpoint lies below the angle wins. For 100 degrees and 45-degree
        // steps, 67.5 passes and 112.5 does not, so q is 90. The strict comparison sends an exact
        // midpoint down.
        for (int k = 1; k <= nq; ++k)
            if ((k - 0.5) * D(step) < D(a)) q = store(k * D(step));
    } else {
        // One bit leaves only 0 and 180 degrees; exactly 90 goes to 0, as the strict comparison
        // above would have it.
        q = a > 90.0f ? 180.0f : 0.0f;
    }
    // -100 degrees with 3 bits has q = 90 and comes out as 270.
    const float result = negative ? store(360.0 - D(q)) : q;
    return store(D(result) * D(DEGREE));
}

// The outer loop takes one array file per pass and the inner loop one beam per pass; the label,
// unit and element positions are shared by the beams of an array.
void run() {
    // The generator starts from the same value in each run and is not restarted between beams. A
    // beam's feed errors therefore depend on how many deviates were drawn before it.
    deviates::reset_deviates();
    generator = -1;
    deviates::RAN1(generator);
    INPUTL.INUNIT = io::KEYBOARD;
    io::write_prompt(io::CONSOLE, " Enter input 0 keyboard, 1 file ");
    int choice = 0;
    io::read_list(io::KEYBOARD, {&choice});
    // The answer file is opened before the listing, which would overwrite a
    // file of that name.
    if (choice == 1) dialogue::open_answer_file(40, {"jandro.out"});
    io::open_text(LISTING, "jandro.out", io::TextOpen::Rewrite);

    const float two_pi = store(2.0 * D(constants::PI));
    // Declared outside both loops, so a beam that is not steered, and is not asked about
    // quantization, keeps the setting of the last steered one.
    int bits = -1;  // no quantization until a beam asks for it
    for (;;) {
        array_file::Header header;
        open_array(header);
        const int n = header.NELEM;
        console(" Number of Elements: " + io::I(n, 6));
        console(" Frequency:          " + io::F(header.FREQ0, 8, 3) + "GHz");
        const float k0 = store(D(constants::WAVENUMBER_INCH) * D(header.FREQ0));

        const std::string isp_name =
            ask_output_name(" Enter Ticra element position output filename (.isp) ", "Element-position",
                            "element-position file");
        // The unit code counts from 1, hence the index one lower. The factor scales the written
        // positions and also the element coordinates that are compared with the taper radii.
        const int unit = ask_unit();
        const double factor = D(constants::UNIT_FROM_INCH[unit - 1]);
        console(" Enter label ");
        const std::string label = io::read_answer_text(INPUTL.INUNIT, 60);
        const std::string source = ask_text(" Enter TICRA source object name for element pattern ", 40);

        // The element-position file, written whole once its answers are in.
        io::open_text(ISP_CHANNEL, isp_name, io::TextOpen::Rewrite);
        io::write_record(ISP_CHANNEL, io::A(label, 60));
        io::write_record(ISP_CHANNEL, "++++" + std::string(56, ' '));
        io::write_record(ISP_CHANNEL, array_dir::UNIT_LABEL2[unit - 1]);
        for (int i = 1; i <= n; ++i) {
            const array_file::Element e = array_file::read_element(array_file::CHANNEL, i);
            float xyz[3];
            position(e, k0, xyz);
            std::string line = io::I(i, 5);
            for (float c : xyz) line += io::PE(store(D(c) * factor), 14, 6);
            // The third angle is the sum of ANGA and ANGC, formed in double before conversion to
            // degrees.
            line += io::F(degrees(D(e.ANGB)), 9, 3) + io::F(degrees(D(e.ANGA)), 9, 3) +
                    io::F(degrees(D(e.ANGA) + D(e.ANGC)), 9, 3) + "  " + io::A(source, 40);
            io::write_record(ISP_CHANNEL, line);
        }
        io::close(ISP_CHANNEL);

        for (;;) {
            const std::string exi_name =
                ask_output_name(" Enter Ticra excitation output filename (.exi) ", "Excitation", "excitation file");
            listing("");
            // Cut or padded to 40 characters for the listing only; the file itself is opened under
            // the full name.
            std::string exi_field = exi_name.substr(0, 40);
            exi_field.resize(40, ' ');
            listing(" Excitation file out: " + exi_field);
            const float no_beam[3] = {0.0f, 0.0f, 0.0f};
            // The steering is not known yet, so the taper is checked alone with a zero wavenumber.
            // The two together are checked when the pointing frequency is given.
            const Taper t = ask_taper([&](const Taper& taper) {
                return first_unbounded_phase(n, k0, taper, factor, 0.0f, no_beam, two_pi);
            });
            listing(" X-axis Quadratic phase taper (deg): " + io::F(t.QX, 7, 2) + " Radius: " + io::F(t.RX, 8, 3));
            listing(" Y-axis Quadratic phase taper (deg): " + io::F(t.QY, 7, 2) + " Radius: " + io::F(t.RY, 8, 3));
            const float eff = ask_efficiency();
            listing(" Array efficiency dB: " + io::F(eff, 7, 2));
            const float g = store(std::pow(10.0, D(eff) / 20.0));

            float power = 0.0f;
            for (int i = 1; i <= n; ++i) {
                const array_file::Element e = array_file::read_element(array_file::CHANNEL, i);
                power = store(D(power) + D(e.EXRE) * D(e.EXRE) + D(e.EXIM) * D(e.EXIM));
            }
            // Scales the excitations so that their squares sum to the square of g. Four equal
            // elements of amplitude 1 at 0 dB give anorm = 2 and -6.02 dB each; at -3 dB
            // efficiency each gets -9.02 dB.
            const float anorm = store(std::sqrt(D(power)) / D(g));

            // With these zeros the steering term vanishes, so an array without a formed beam needs
            // no separate path.
            float kb = 0.0f;
            float u0[3] = {0.0f, 0.0f, 0.0f};
            if (ask_int(" Enter 1 to form beam of array ") == 1) {
                float theta = 0.0f, phi = 0.0f, fb = 0.0f;
                ask_pair(" Enter scan direction of array Theta, Phi ", "Scan direction", theta, phi);
                listing(" Scan direction of array: Theta: " + io::F(theta, 7, 2) + "  Phi: " + io::F(phi, 7, 2));
                // The direction has radius 1 and its angles in radians; u0 receives the vector
                // that steered_phase multiplies with the position.
                const float dir[3] = {1.0f, store(D(theta) * D(DEGREE)), store(D(phi) * D(DEGREE))};
                ARADS(dir, u0);
                for (;;) {
                    fb = ask_real(" Enter beam pointing frequency (GHz) ");
                    if (!std::isfinite(fb)) {
                        refuse("Beam pointing frequency " + text_of(fb) + " refused: it must be finite");
                        continue;
                    }
                    // This wavenumber belongs to the pointing frequency, which may differ from the
                    // array file's. It is per inch, like the positions.
                    kb = store(2.0 * D(constants::PI) * D(fb) / D(constants::LIGHT_SPEED_INCH));
                    if (const int i = first_unbounded_phase(n, k0, t, factor, kb, u0, two_pi)) {
                        refuse("Beam pointing frequency " + text_of(fb) + " GHz refused: the phase of element " +
                               std::to_string(i) + " has no finite value");
                        continue;
                    }
                    break;
                }
                listing(" Beam pointing frequency (GHz): " + io::F(fb, 8, 3));
                if (ask_yes(" Quantize Phase? ")) {
                    bits = ask_bits();
                    listing(" Quantized Phase Shifters with " + io::I(bits, 2) + " bits");
                } else {
                    bits = -1;
                }
            }
            float sigma_a = 0.0f, sigma_p = 0.0f, s_a = 0.0f, s_p = 0.0f;
            for (;;) {
                ask_pair(" Enter Feed Error (1 Sigma) Ampl(dB), Phase(deg) ", "Feed error", sigma_a, sigma_p);
                // The amplitude sigma becomes a relative deviation: 0.5 dB gives about 0.0593.
                s_a = store(std::pow(10.0, D(sigma_a) / 20.0) - 1.0);
                s_p = store(D(sigma_p) * D(DEGREE));
                // A normal deviate of the generator stays below 9 in size, so
                // 16 sigma bounds every phase error.
                if (std::isfinite(s_a) && std::isfinite(store(16.0 * D(s_p) / D(DEGREE)))) break;
                refuse("Feed error" + io::free_format({sigma_a, sigma_p}) +
                       " refused: its amplitude or phase errors have no finite value");
            }
            listing(" Feed (1 Sigma) error, dB: " + io::F(sigma_a, 7, 2) + " Phase: " + io::F(sigma_p, 7, 2));

            io::open_text(EXI_CHANNEL, exi_name, io::TextOpen::Rewrite);
            io::write_record(EXI_CHANNEL, io::A(label, 60));
            io::write_record(EXI_CHANNEL, "++++" + std::string(56, ' '));
            listing("");
            listing("  No." + std::string(11, ' ') + " Element Position" + std::string(11, ' ') + " Ampl(dB)  Phase");
            for (int i = 1; i <= n; ++i) {
                const array_file::Element e = array_file::read_element(array_file::CHANNEL, i);
                const double amplitude = std::hypot(D(e.EXRE), D(e.EXIM));
                // anorm is zero when no element is excited; the ratio is then set to 0 without
                // dividing, and the element gets the floor level.
                const double ratio = anorm > 0.0f ? amplitude / D(anorm) : 0.0;
                // 8.68589 = 20 / ln 10.
                float a = ratio > 1.0e-12 ? store(D(8.68589f) * std::log(ratio)) : FLOOR_DB;
                const float p0 = store(std::atan2(D(e.EXIM), D(e.EXRE)));
                float xyz[3];
                position(e, k0, xyz);
                float p = steered_phase(p0, xyz, t, factor, kb, u0, two_pi);
                // Quantization comes before the feed error, so the random part is not rounded to
                // the phase steps.
                if (bits > 0) p = QUPHS(p, bits);
                // The phase deviate is drawn before the amplitude deviate. Two are drawn per
                // element even with zero sigmas; changing the order or the number alters the
                // following errors.
                p = store(D(p) + D(s_p) * D(deviates::GASDEV(generator)));
                // With s_a = 0.0593 a deviate of -2 gives a factor of 0.881, or about -1.1 dB.
                const double amp_factor = 1.0 + D(s_a) * D(deviates::GASDEV(generator));
                // An amplitude driven to nothing or below by the feed error:
                // the element is off.
                a = amp_factor > 1.0e-12 ? store(D(a) + 20.0 * std::log10(amp_factor)) : FLOOR_DB;
                // The angle is not reduced again after the feed error, so it can lie slightly
                // outside a full turn.
                const float pdeg = degrees(D(p));
                io::write_record(EXI_CHANNEL, io::I(i, 5) + io::F(a, 10, 3) + io::F(pdeg, 10, 3));
                std::string line = io::I(i, 5);
                for (float c : xyz) line += io::PE(store(D(c) * factor), 13, 5);
                listing(line + io::F(a, 8, 2) + io::F(pdeg, 8, 2));
            }
            io::close(EXI_CHANNEL);
            if (!ask_yes(" Another beam excitation file? ")) break;
        }
        // Closed only here because each beam reads the elements again.
        io::close(array_file::CHANNEL);
        if (!ask_yes(" Process another array file? ")) break;
    }
    io::stop(0);
}

}  // namespace ticra
