// The dialogue of the vee-dipole coupling programs.
#include "vee_program.h"

#include <array>
#include <cmath>

#include "constants.h"
#include "coupling_skeleton.h"
#include "current.h"
#include "dialogue.h"
#include "io.h"
#include "nearfield.h"
#include "vee_dipole.h"

using num::D;
using num::store;

namespace vee {

namespace {

using coupling::ask_real;
using coupling::ask_reals;
using coupling::ask_yes;
using coupling::console;
using coupling::listing;
using coupling::refuse;

constexpr float RSQRT2 = 0.70710677f;

// What stays fixed for one element (entered again after the closing question).
struct Element {
    float length = 0.0f;    // entered unit
    float diameter = 0.0f;  // entered unit
    float radius = 0.0f;    // metres
    float pol = 0.0f;       // polarization code (reaction form)
    num::complex WX{}, WY{};
};

struct Run {
    const Program* program = nullptr;
    bool plots = false;
    int iunit = 1;
    float factor = 1.0f;
};

std::string text_of(float v) {
    std::string s = io::free_format({v});
    return s.substr(1);
}

int read_length_unit() {
    for (;;) {
        const int iunit = coupling::ask_int(" Enter length units: 1 in., 2 ft, 3 mm, 4 cm, 5 m ");
        if (iunit >= 1 && iunit <= 5) return iunit;
        refuse("Length unit " + std::to_string(iunit) + " refused: it must be 1 to 5");
    }
}

void read_element(const Run& run, Element& el) {
    for (;;) {
        ask_reals(" Enter length, element diameter ", el.length, el.diameter);
        if (el.length > 0.0f && el.diameter > 0.0f && std::isfinite(el.length) && std::isfinite(el.diameter)) break;
        refuse("Dipole length and diameter " + text_of(el.length) + ", " + text_of(el.diameter) +
               " refused: both must be positive and finite");
    }
    el.radius = store(D(el.diameter) * D(run.factor) / 2.0);

    if (run.program->feed == Feed::Polarization) {
        for (;;) {
            el.pol = ask_real(" Enter polarization: 0 linear, -1 RHC, +1 LHC ");
            if (polarization_weights(el.pol, el.WX, el.WY)) break;
            refuse("Polarization " + text_of(el.pol) + " refused: it must be 0, -1 or +1");
        }
    } else {
        for (;;) {
            float ax = 0, px = 0, ay = 0, py = 0;
            ask_reals(" Enter X-axis Amplitude (dB), Phase ", ax, px);
            ask_reals(" Enter Y-axis Amplitude (dB), Phase ", ay, py);
            if (amplitude_weights(ax, px, ay, py, el.WX, el.WY)) break;
            // Amplitudes are stored as single-precision ratios: above about
            // 770 dB they overflow, far below they vanish.
            const bool finite = std::isfinite(px) && std::isfinite(py) &&
                                std::isfinite(store(std::pow(10.0, D(ax) / 20.0))) &&
                                std::isfinite(store(std::pow(10.0, D(ay) / 20.0)));
            refuse("X-axis and Y-axis amplitudes " + text_of(ax) + ", " + text_of(ay) + " dB, phases " + text_of(px) +
                   ", " + text_of(py) +
                   (finite ? " refused: both feed weights vanish" : " refused: the feed weights are not finite"));
        }
    }
}

int beamwidth_code(const Run& run, const Element& el) {
    if (run.program->feed == Feed::Polarization) {
        if (el.pol == 0.0f) return 7;
        return el.pol == -1.0f ? 3 : 4;
    }
    for (;;) {
        const int answer = coupling::ask_int(" Enter pattern polarization: 2 RHC, 3 LHC, 7 Linear ");
        if (answer == 2) return 3;
        if (answer == 3) return 4;
        if (answer >= 1 && answer <= 8) return answer;
        refuse("Pattern polarization " + std::to_string(answer) + " refused: it must be 2, 3 or 7 (or a code 1 to 8)");
    }
}

// How a pass at one frequency ended: done, or refused at the keyboard and to
// be asked again from the frequency or, when the dipole itself is at fault,
// from its length and diameter.
enum class PassEnd { Done, AskFrequency, AskElement };

// One pass at one frequency, from the frequency answer to the last plane.
PassEnd frequency_pass(const Run& run, const Element& el) {
    const Program& program = *run.program;
    float freq = 0.0f;
    for (;;) {
        freq = ask_real(" Enter Frequency (GHz) ");
        if (freq > 0.0f && std::isfinite(freq)) break;
        refuse("Frequency " + text_of(freq) + " GHz refused: it must be positive");
    }
    CURRENP.AK = store(2.0 * D(constants::PI) * D(freq) / D(constants::LIGHT_SPEED));
    const float wavelength = store(D(constants::LIGHT_SPEED) / D(freq));

    float h = 0.0f, tilt = 0.0f;
    for (;;) {
        h = ask_real(" Enter ground plane height of dipole ");
        tilt = ask_real(" Enter element tilt ");
        const double tip = D(h) - D(el.length) / 2.0 * std::sin(D(tilt) * D(constants::DEGREE));
        if (h > 0.0f && tip > 0.0 && std::isfinite(tip)) break;
        refuse("Height " + text_of(h) + " and tilt " + text_of(tilt) +
               " refused: the feed and the arm tips must lie above the ground plane");
    }

    listing(" Dipole length:        " + io::F(el.length, 8, 3) + constants::UNIT_LABEL[run.iunit - 1]);
    listing(" Dipole Diameter:      " + io::F(el.diameter, 8, 4));
    listing(" Center height:        " + io::F(h, 8, 3));
    listing(" Element tilt (deg):   " + io::F(tilt, 8, 2));
    listing(" Frequency (GHz):      " + io::F(freq, 8, 3));
    const float hm = store(D(h) * D(run.factor));
    const float lm = store(D(el.length) * D(run.factor));
    const float t = store(D(tilt) * D(constants::DEGREE));

    int n1 = 0, n2 = 0;
    for (;;) {
        coupling::ask_ints(" Enter points on pole for integrals imped, pattern ", n1, n2);
        if (n1 < 1 || n2 < 1) {
            refuse("Points " + std::to_string(n1) + ", " + std::to_string(n2) + " refused: both must be 1 or more");
            continue;
        }
        if (!coupling::elements_fit(2L * n1, "Impedance points " + std::to_string(n1))) continue;
        if (!coupling::elements_fit(8L * n2, "Pattern points " + std::to_string(n2))) continue;
        break;
    }

    const Geometry g = geometry(hm, t);
    if (feed_factor(freq, lm) == 0.0) {
        refuse("Dipole length " + text_of(el.length) + " is a whole number of wavelengths at " + text_of(freq) +
               " GHz: its feed current vanishes");
        return PassEnd::AskFrequency;
    }
    float cmag = 0.0f;
    num::complex zs;
    engine::reset_near_field_guard();
    WEKCMG(freq, g.org, lm, el.radius, g.x1, g.x2, n1, cmag, 1, coupling::ELEMENT_FILE, zs,
           program.impedance_decimals);
    if (engine::near_field_guard.coincident > 0) {
        refuse("Dipole diameter " + text_of(el.diameter) + " is too small for the impedance integral at " +
               text_of(freq) + " GHz");
        return PassEnd::AskElement;
    }
    if (!vee_feed_usable(freq, lm, zs, cmag)) {
        refuse("Dipole input resistance is not positive at " + text_of(freq) + " GHz: no unit-power feed");
        return PassEnd::AskFrequency;
    }

    build_element(freq, g, lm, n2, cmag, el.WX, el.WY);
    const float g0 = coupling::boresight_gain();
    std::array<float, 8> X{};
    const coupling::Directivity dir = coupling::directivity(X.data());
    if (!dir.usable) {
        refuse("Directivity integral of the element failed at " + text_of(freq) + " GHz");
        return PassEnd::AskFrequency;
    }
    console(" Boresight gain (dB): " + io::F(coupling::power_db(g0), 8, 3));
    console(" Directivity (dB):  " + io::F(coupling::power_db(dir.D), 8, 3));
    console(" Pattern Peak (dB): " + io::F(coupling::power_db(dir.PMAX), 8, 3));
    const float sw = ask_real(" Enter method switch spacing (wavelengths): ");

    const coupling::Beamwidths bw = coupling::beamwidths(beamwidth_code(run, el));
    const std::string widths[3] = {
        " E-plane beamwidth: " + coupling::width_field(bw.e, bw.e_ok),
        " H-plane beamwidth: " + coupling::width_field(bw.h, bw.h_ok),
        " D-plane beamwidth: " + coupling::width_field(bw.d, bw.d_ok),
    };
    listing(" Spacing (wavel) Switch to vector effective height: " + io::F(sw, 7, 2));
    for (const auto& line : widths) listing(line);
    for (const auto& line : widths) console(line);

    const coupling::Sweep sweep = coupling::read_sweep(io::KEYBOARD);
    const int nphi = coupling::ask_plane_count(coupling::power_db(g0), sweep.count);
    listing(" Boresidght Gain (dB):" + io::F(coupling::power_db(g0), 7, 2));
    listing(" Number of Phi planes: " + io::I(nphi, 3));
    listing("");
    coupling::open_resistance_file(g0, sweep, nphi);

    coupling::PlaneLoop loop;
    loop.sweep = sweep;
    loop.nphi = nphi;
    loop.switch_spacing = sw;
    loop.wavelength = wavelength;
    loop.unit_factor = run.factor;
    loop.plots = run.plots;
    float g90 = 0.0f;
    loop.begin_plane = [&](int, float, float phi) {
        X[5] = phi;
        g90 = coupling::horizon_gain(phi);
        return g90;
    };
    // Over the ground plane both elements radiate into the upper half space:
    // the far-region mutual impedance is half the free-space form.
    const bool reaction = program.near == NearForm::Reaction;
    loop.far_term = [&](float s, float, float) {
        coupling::MutualTerm term;
        term.z = coupling::far_mutual(store(D(g90) / 2.0), s);
        // The far form falls off as 1/s: at a zero spacing (a switch spacing
        // below zero) or a spacing so small that it overflows it has no value.
        if (!std::isfinite(term.z.real()) || !std::isfinite(term.z.imag())) {
            term.valid = false;
            term.reason = "the far-field form has no value at this spacing";
            return term;
        }
        if (reaction) term.coupling = coupling::amplitude_db(std::abs(num::D(coupling::coupling_amplitude(term.z))));
        return term;
    };
    if (reaction) {
        loop.form = coupling::TableForm::Reaction;
        loop.plot_questions = {
            {" Plot normalized resistance? ", coupling::Column::Resistance},
            {" Plot normalized reactance? ", coupling::Column::Reactance},
            {" Plot normalized resistance dB? ", coupling::Column::ResistanceDb},
            {" Plot coupling (dB)? ", coupling::Column::Coupling},
        };
        loop.near_term = [&](float, float d, float phi) {
            coupling::MutualTerm term;
            bool coincident = false;
            const num::complex q = coupling::reaction_q(d, phi, coincident);
            if (coincident) {
                term.valid = false;
                term.reason = "receiving points lie on source points: no reaction at this spacing";
                return term;
            }
            term.z = reaction_impedance(q);
            term.coupling = coupling::amplitude_db(std::abs(num::D(q)));
            return term;
        };
    } else {
        loop.form = coupling::TableForm::Resistance;
        loop.plot_questions = {
            {" Plot normalized resistance? ", coupling::Column::Resistance},
            {" Plot normalized reactance? ", coupling::Column::Reactance},
            {" Plot normalized resistance dB? ", coupling::Column::ResistanceDb},
        };
        loop.near_term = [&](float s, float, float phi) {
            coupling::MutualTerm term;
            bool usable = false;
            const float r = coupling::pattern_resistance(X.data(), s, phi, dir, usable);
            if (!usable) {
                term.valid = false;
                term.reason = "pattern integral failed at this spacing";
                return term;
            }
            term.z = num::complex(r, 0.0f);
            return term;
        };
    }
    coupling::run_planes(loop);
    return PassEnd::Done;
}

}  // namespace

bool polarization_weights(float pol, num::complex& WX, num::complex& WY) {
    if (pol == 0.0f) {
        WX = num::complex(1.0f, 0.0f);
        WY = num::complex(0.0f, 0.0f);
    } else if (pol == -1.0f) {
        WX = num::complex(RSQRT2, 0.0f);
        WY = num::complex(0.0f, -RSQRT2);
    } else if (pol == 1.0f) {
        WX = num::complex(RSQRT2, 0.0f);
        WY = num::complex(0.0f, RSQRT2);
    } else {
        return false;
    }
    return true;
}

bool amplitude_weights(float AX, float PX, float AY, float PY, num::complex& WX, num::complex& WY) {
    // Amplitudes and components are stored one real at a time: each weight
    // is the single-precision value, so amplitudes that underflow to zero
    // are seen as zero.
    const float ax = store(std::pow(10.0, D(AX) / 20.0));
    const float ay = store(std::pow(10.0, D(AY) / 20.0));
    const float px = store(D(PX) * D(constants::DEGREE));
    const float py = store(D(PY) * D(constants::DEGREE));
    const float wxr = store(D(ax) * std::cos(D(px))), wxi = store(D(ax) * std::sin(D(px)));
    const float wyr = store(D(ay) * std::cos(D(py))), wyi = store(D(ay) * std::sin(D(py)));
    const double norm = std::sqrt(D(wxr) * D(wxr) + D(wxi) * D(wxi) + D(wyr) * D(wyr) + D(wyi) * D(wyi));
    if (!(norm > 0.0) || !std::isfinite(norm)) return false;
    WX = num::complex(store(D(wxr) / norm), store(D(wxi) / norm));
    WY = num::complex(store(D(wyr) / norm), store(D(wyi) / norm));
    return true;
}

Geometry geometry(float h, float t) {
    const float c = store(std::cos(D(t)));
    const float s = store(std::sin(D(t)));
    Geometry g{};
    g.org[0] = 0.0f;
    g.org[1] = 0.0f;
    g.org[2] = h;
    const float x1[3] = {c, 0.0f, -s}, x2[3] = {-c, 0.0f, -s};
    const float y1[3] = {0.0f, c, -s}, y2[3] = {0.0f, -c, -s};
    for (int k = 0; k < 3; ++k) {
        g.x1[k] = x1[k];
        g.x2[k] = x2[k];
        g.y1[k] = y1[k];
        g.y2[k] = y2[k];
    }
    return g;
}

void build_element(float FREQ, const Geometry& g, float L, int N2, float CMAG, num::complex WX, num::complex WY) {
    const num::complex cx = store(num::D(WX) * D(CMAG));
    const num::complex cy = store(num::D(WY) * D(CMAG));
    WEKCUR(FREQ, g.org, L, g.x1, g.x2, N2, cx, 0, coupling::ELEMENT_FILE);
    WEKCUR(FREQ, g.org, L, g.x1, g.x2, N2, cx, 1, coupling::ELEMENT_FILE);
    WEKCUR(FREQ, g.org, L, g.y1, g.y2, N2, cy, 2, coupling::ELEMENT_FILE);
    WEKCUR(FREQ, g.org, L, g.y1, g.y2, N2, cy, 3, coupling::ELEMENT_FILE);
    CURCOM(coupling::ELEMENT_FILE);
    CURSAV(coupling::COPY_FILE);
}

num::complex reaction_impedance(num::complex Q) {
    const num::dcomplex q = num::D(Q);
    return store(-2.0 * q / (1.0 - q * q));
}

void run(const Program& program) {
    coupling::start_program(program.title, program.plot_form);
    Run state;
    state.program = &program;
    state.plots = ask_yes(" Plot outputs? ");
    state.iunit = read_length_unit();
    state.factor = constants::UNIT_TO_METRE[state.iunit - 1];

    io::open_text(coupling::LISTING, program.stem + ".out", io::TextOpen::Rewrite);
    io::open_direct(coupling::ELEMENT_FILE, program.stem + ".cur", engine::CURRENT_RECORD_BYTES);
    io::open_direct(coupling::COPY_FILE, program.stem + "1.cur", engine::CURRENT_RECORD_BYTES);

    for (;;) {
        Element el;
        read_element(state, el);
        PassEnd end = PassEnd::Done;
        for (;;) {
            end = frequency_pass(state, el);
            if (end == PassEnd::AskFrequency) continue;
            if (end == PassEnd::AskElement) break;
            if (ask_yes(" New frequency? ")) continue;
            break;
        }
        if (end == PassEnd::AskElement) continue;
        if (!ask_yes(program.closing_question)) break;
    }
    io::stop(0);
}

}  // namespace vee
