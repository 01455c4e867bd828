#include "world/fp.h"

#include <bit>
#include <cmath>

namespace {

// A double has 52 stored significand bits; 24-bit rounding keeps the top 23.
constexpr int DROPPED_BITS = 52 - 23;
constexpr uint64_t DROPPED_MASK = (uint64_t{1} << DROPPED_BITS) - 1;
constexpr uint64_t HALF_ULP = uint64_t{1} << (DROPPED_BITS - 1);
constexpr uint64_t ULP = uint64_t{1} << DROPPED_BITS;

// Rounds the double s, known to be the double nearest to an exact result
// s + err (err exact, or only its sign meaningful), to 24 bits as if the exact
// result had been rounded directly. Only when s lies exactly halfway between two
// 24-bit neighbours can err change the answer: it then points to the neighbour
// the exact result is nearer to.
double round_once(double s, double err) {
    if (!std::isfinite(s)) return s;
    uint64_t bits = std::bit_cast<uint64_t>(s);
    uint64_t low = bits & DROPPED_MASK;
    bits &= ~DROPPED_MASK;   // truncated toward zero in magnitude
    bool up;
    if (low != HALF_ULP) {
        up = low > HALF_ULP;
    } else if (err == 0.0 || std::isnan(err)) {
        up = (bits & ULP) != 0;   // a true tie: to even
    } else {
        up = (err > 0.0) == (s > 0.0);   // away from zero when err grows |s|
    }
    if (up) bits += ULP;   // a carry into the exponent is the right result
    return std::bit_cast<double>(bits);
}

}   // namespace

double fp_add(double a, double b) {
    double s = a + b;
    // Knuth's two-sum: the exact error of the double addition.
    double bb = s - a;
    double err = (a - (s - bb)) + (b - bb);
    return round_once(s, err);
}

double fp_sub(double a, double b) { return fp_add(a, -b); }

double fp_mul(double a, double b) {
    double p = a * b;
    return round_once(p, std::fma(a, b, -p));
}

double fp_div(double a, double b) {
    double q = a / b;
    // a - q * b is exact; its sign, over the sign of b, is the sign of a/b - q.
    double r = std::fma(-q, b, a);
    return round_once(q, b < 0.0 ? -r : r);
}

int32_t fp_trunc(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}
