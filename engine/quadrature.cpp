// Single-precision Romberg integration with a minimum refinement, and
// Gauss-Legendre rules of eleven orders.
#include "quadrature.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics.h"

using num::D;
using num::store;

namespace pattern {

// TRAPZD and QROMBCN share this single instance: IT, the tables and the evaluation count live here
// between calls. An integrand passed to either must therefore not run another such integral
// itself, or the outer one loses its place.
QrombcnState qrombcn_state;
PolintState polint_state;

// Nodes and weights of the standard Gauss-Legendre rules on [-1, 1]
// (Abramowitz and Stegun, table 25.4), rounded to single precision.
const std::array<int, GL_RULES> GL_ORDER = {3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 32};
// Offset of each rule's first entry in GL_NODES. A rule of order N stores N / 2 nodes, the
// positive ones: order 5 starts at 3 and holds two, so order 6 starts at 5.
const std::array<int, GL_RULES> GL_NODE_START = {0, 1, 3, 5, 8, 11, 15, 19, 24, 30, 38};
// Offsets into GL_WEIGHTS differ from the node offsets because an odd order stores one weight
// more, for the centre: order 5 starts at 4 and holds three, so order 6 starts at 7.
const std::array<int, GL_RULES> GL_WEIGHT_START = {0, 2, 4, 7, 10, 14, 18, 23, 28, 34, 42};
const std::array<float, 54> GL_NODES = {
    // 3
    0.774596669241f,
    // 4
    0.339981043585f, 0.861136311594f,
    // 5
    0.538469310106f, 0.906179845939f,
    // 6
    0.238619186083f, 0.661209386466f, 0.932469514203f,
    // 7
    0.405845151377f, 0.741531185599f, 0.949107912343f,
    // 8
    0.183434642496f, 0.525532409916f, 0.796666477414f, 0.960289856498f,
    // 9
    0.324253423404f, 0.613371432701f, 0.836031107327f, 0.968160239508f,
    // 10
    0.148874338982f, 0.433395394129f, 0.679409568299f, 0.865063366689f, 0.973906528517f,
    // 12
    0.125233408511f, 0.367831498998f, 0.587317954287f, 0.769902674194f, 0.904117256370f,
    0.981560634247f,
    // 16
    0.095012509838f, 0.281603550779f, 0.458016777657f, 0.617876244403f, 0.755404408355f,
    0.865631202388f, 0.944575023073f, 0.989400934992f,
    // 32
    0.048307665688f, 0.144471961583f, 0.239287362252f, 0.331868602282f, 0.421351276131f,
    0.506899908932f, 0.587715757241f, 0.663044266930f, 0.732182118740f, 0.794483795968f,
    0.849367613733f, 0.896321155766f, 0.934906075938f, 0.964762255588f, 0.985611511545f,
    0.997263861849f,
};
const std::array<float, 58> GL_WEIGHTS = {
    // 3: centre, then positive nodes
    0.888888888889f, 0.555555555556f,
    // 4
    0.652145154863f, 0.347854845137f,
    // 5
    0.568888888889f, 0.478628670499f, 0.236926885056f,
    // 6
    0.467913934573f, 0.360761573048f, 0.171324492379f,
    // 7
    0.417959183673f, 0.381830050505f, 0.279705391489f, 0.129484966169f,
    // 8
    0.362683783378f, 0.313706645878f, 0.222381034453f, 0.101228536290f,
    // 9
    0.330239355001f, 0.312347077040f, 0.260610696403f, 0.180648160695f, 0.081274388362f,
    // 10
    0.295524224715f, 0.269266719310f, 0.219086362516f, 0.149451349151f, 0.066671344309f,
    // 12
    0.249147045813f, 0.233492536538f, 0.203167426723f, 0.160078328543f, 0.106939325995f,
    0.047175336387f,
    // 16
    0.189450610455f, 0.182603415045f, 0.169156519395f, 0.149595988817f, 0.124628971256f,
    0.095158511683f, 0.062253523939f, 0.027152459412f,
    // 32
    0.096540088515f, 0.095638720079f, 0.093844399081f, 0.091173878696f, 0.087652093004f,
    0.083311924227f, 0.078193895787f, 0.072345794109f, 0.065822222776f, 0.058684093479f,
    0.050998059262f, 0.042835898022f, 0.034273862913f, 0.025392065309f, 0.016274394731f,
    0.007018610009f,
};

}  // namespace pattern

using pattern::qrombcn_state;

// Refines S in place. N = 1 gives the two-point trapezoid; each later call halves the interval
// width and samples just the new midpoints. Calls must run in sequence from N = 1 with the same A
// and B, handing back the previous S; beyond the test for 1, N has no effect, since IT holds the
// progress.
void TRAPZD(pattern::SingleIntegrand FUNC, float* X, int IVAR, float A, float B, float& S, int N) {
    // IVAR counts from 1. The integration variable is written straight into X, so the other
    // entries reach FUNC as fixed parameters, and X[IVAR - 1] does not keep its value on entry.
    float& x = X[IVAR - 1];
    int& IT = qrombcn_state.IT;
    if (N == 1) {
        x = A;
        float fa = FUNC(X);
        x = B;
        float fb = FUNC(X);
        qrombcn_state.evaluations += 2;
        S = store(0.5 * (D(B) - D(A)) * (D(fa) + D(fb)));
        IT = 1;
        return;
    }
    float tnm = static_cast<float>(IT);
    float del = store((D(B) - D(A)) / D(tnm));
    // The new points sit at the middle of the old intervals: for A = 0, B = 1 and IT = 2, del is
    // 0.5 and the points are 0.25 and 0.75.
    x = store(D(A) + 0.5 * D(del));
    float sum = 0.0f;
    for (int j = 0; j < IT; ++j) {
        sum = store(D(sum) + D(FUNC(X)));
        x = store(D(x) + D(del));
    }
    qrombcn_state.evaluations += IT;
    // Averages the old trapezoid with the midpoint sum. For x squared on [0, 1], the first S is
    // 0.5 and the midpoint value 0.25, giving 0.5 * (0.5 + 0.25) = 0.375.
    S = store(0.5 * (D(S) + (D(B) - D(A)) * D(sum) / D(tnm)));
    IT *= 2;
}

void QROMBCN(pattern::SingleIntegrand FUNC, float* X, int IVAR, float A, float B, int NMIN, float& S) {
    using pattern::RombergEnd;
    // For K0 below, NMIN = 100 gives log2 + 1.2 = 7.84, cut to 7: 64 intervals. Extrapolation then
    // begins at stage 12, with 2049 points.
    auto& st = qrombcn_state;
    // Stage K0 has a power of two of intervals between 0.57 and 1.15 NMIN.
    st.K0 = NMIN >= 1 ? num::trunc_int(std::log(D(NMIN)) / D(0.6931472f) + D(1.2f)) : 1;
    st.evaluations = 0;
    // H is the squared step relative to B - A. The trapezoid error of a smooth integrand runs in
    // even powers of the step, so halving the step quarters H and the estimate wanted is the one
    // at H = 0.
    st.H[0] = 1.0f;
    S = 0.0f;
    // Twenty stages past the window's start at most (and never beyond the
    // tables): past that, single-precision sums and abscissas stepped by
    // repeated addition no longer improve the estimate, and an integral whose
    // value is lost in rounding (near zero) would otherwise run to 2^40 points.
    const int last = std::min(st.K0 + pattern::QROMBCN_EXTRA_STAGES, pattern::QROMBCN_TABLE - 1);
    // Stages 1 to J evaluate 2^(J-1) + 1 points.  When the first
    // extrapolation (stage K0 + 5) lies beyond the work bound the integral
    // cannot converge within it: abandoned before any evaluation.
    auto points_through = [](int J) { return (1L << (J - 1)) + 1; };
    const int first_extrapolation = st.K0 + 5;
    // The comparison with 40 comes first, so that the shift in points_through stays bounded.
    if (first_extrapolation > 40 || points_through(first_extrapolation) > pattern::QROMBCN_WORK_LIMIT) {
        st.stage = 0;
        S = std::numeric_limits<float>::quiet_NaN();
        st.end = RombergEnd::WorkLimit;
        return;
    }
    for (int J = 1; J <= last; ++J) {
        // Reaching the bound midway discards the latest estimate for a NaN, while st.stage still
        // names the last stage evaluated.
        if (points_through(J) > pattern::QROMBCN_WORK_LIMIT) {
            S = std::numeric_limits<float>::quiet_NaN();
            st.end = RombergEnd::WorkLimit;
            return;
        }
        st.stage = J;
        TRAPZD(FUNC, X, IVAR, A, B, st.S[J - 1], J);
        if (!std::isfinite(st.S[J - 1])) {
            // A NaN or infinite sample never converges: stop on it.
            S = st.S[J - 1];
            st.end = RombergEnd::NonFinite;
            return;
        }
        if (J - st.K0 >= 5) {
            float dss = 0.0f;
            int ierr = 0;
            // The window is stages J - 4 to J. Their H values all differ, so POLINT meets no zero
            // denominator here.
            POLINT(&st.H[J - 5], &st.S[J - 5], 5, 0.0f, S, dss, ierr);
            if (!std::isfinite(S) || !std::isfinite(dss)) {
                st.end = RombergEnd::NonFinite;
                return;
            }
            if (std::fabs(D(dss)) < D(1.0e-6f) * std::fabs(D(S))) {
                st.end = RombergEnd::Converged;
                return;
            }
            if (S == 0.0f && dss == 0.0f) {
                // Zero at every sample: the strict relative test cannot pass.
                st.end = RombergEnd::Zero;
                return;
            }
        }
        // TRAPZD updates its sum in place, so the next slot is seeded with this stage's value.
        // Index J is written even on the last pass, which is why last stops at QROMBCN_TABLE - 1.
        st.S[J] = st.S[J - 1];
        st.H[J] = store(0.25 * D(st.H[J - 1]));
    }
    // S keeps the last extrapolated value though it failed the tolerance; st.end is what tells the
    // caller.
    st.end = RombergEnd::StageLimit;
}

// Neville's scheme: evaluates at XX the polynomial through N points, with DY the last correction
// added, used as the error estimate. IERR is 0 on success, -1 when N exceeds the tables (Y and DY
// untouched) and -2 when two abscissas coincide.
void POLINT(const float* XA, const float* YA, int N, float XX, float& Y, float& DY, int& IERR) {
    auto& C = pattern::polint_state.C;
    auto& Dt = pattern::polint_state.Dtab;
    IERR = -1;
    if (N > pattern::POLINT_MAX) return;
    int ns = 1;
    float dif = store(std::fabs(D(XX) - D(XA[0])));
    for (int i = 1; i <= N; ++i) {
        float dift = store(std::fabs(D(XX) - D(XA[i - 1])));
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        C[i - 1] = YA[i - 1];
        Dt[i - 1] = YA[i - 1];
    }
    Y = YA[ns - 1];
    ns -= 1;
    IERR = -2;
    for (int m = 1; m <= N - 1; ++m) {
        for (int i = 1; i <= N - m; ++i) {
            float ho = store(D(XA[i - 1]) - D(XX));
            float hp = store(D(XA[i + m - 1]) - D(XX));
            // C[i] still belongs to the previous column, because i rises and only C[i - 1] is
            // overwritten; running the loop downwards would break this.
            float w = store(D(C[i]) - D(Dt[i - 1]));
            float den = store(D(ho) - D(hp));
            if (den == 0.0f) return;
            den = store(D(w) / D(den));
            Dt[i - 1] = store(D(hp) * D(den));
            C[i - 1] = store(D(ho) * D(den));
        }
        // Picks the correction that keeps the path centred on the nearest point. With points (1,
        // 0.5) and (0.25, 0.375) at XX = 0, Y starts at 0.375, the Dt branch adds -0.041667 and Y
        // becomes 0.33333.
        if (2 * ns < N - m) {
            DY = C[ns];
        } else {
            DY = Dt[ns - 1];
            ns -= 1;
        }
        Y = store(D(Y) + D(DY));
    }
    IERR = 0;
}

// Gauss-Legendre integral of FUNC over entry IVAR of X, from A to B. An order N absent from
// GL_ORDER returns S = 0 without calling FUNC, which looks the same as a zero integral.
void GLINN(float A, float B, float* X, int IVAR, pattern::SingleIntegrand FUNC, int N, float& S) {
    using namespace pattern;
    int rule = -1;
    for (int r = 0; r < GL_RULES; ++r)
        if (GL_ORDER[r] == N) rule = r;
    S = 0.0f;
    if (rule < 0) return;
    float& x = X[IVAR - 1];
    float half = store((D(B) - D(A)) / 2.0);
    float mid = store((D(B) + D(A)) / 2.0);
    int M = N / 2;
    bool odd = N > 2 * M;
    const int w0 = GL_WEIGHT_START[rule];
    // Odd rules store the centre weight first, so the paired weights begin one entry later.
    const int wstart = odd ? w0 + 1 : w0;
    for (int i = 0; i < M; ++i) {
        float xi = GL_NODES[GL_NODE_START[rule] + i];
        float wi = GL_WEIGHTS[wstart + i];
        x = store(D(mid) - D(half) * D(xi));
        S = store(D(S) + D(wi) * D(FUNC(X)));
        x = store(D(mid) + D(half) * D(xi));
        S = store(D(S) + D(wi) * D(FUNC(X)));
    }
    if (odd) {
        x = mid;
        // The centre term and the scaling by half are done in double and rounded once; splitting
        // the statement could change the last bit. For x squared on [0, 2] with N = 3, the pair
        // gives 1.7778 and the centre 0.8889, together 2.6667.
        S = store((D(S) + D(GL_WEIGHTS[w0]) * D(FUNC(X))) * D(half));
    } else {
        S = store(D(half) * D(S));
    }
}
