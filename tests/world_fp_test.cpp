// The world's rounding rule: each +, -, *, / rounds once, from the exact result,
// to a 24-bit significand. The reference is the x87 unit itself in 24-bit
// precision mode, the arithmetic the recorded plays were made with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "world/fp.h"

namespace {

const double P24 = std::ldexp(1.0, -24);   // half a 24-bit ulp at 1.0
const double P23 = std::ldexp(1.0, -23);   // a 24-bit ulp at 1.0

struct OpCase {
    const char* what;
    char op;
    double a, b, expected;
};

double apply(char op, double a, double b) {
    switch (op) {
    case '+': return fp_add(a, b);
    case '-': return fp_sub(a, b);
    case '*': return fp_mul(a, b);
    default: return fp_div(a, b);
    }
}

TEST(FpRule, RoundsOnceFromTheExactResult) {
    // Each case's double result lies exactly halfway between two 24-bit values
    // while the exact result does not, so rounding via double picks the wrong one.
    const OpCase cases[] = {
        {"sum just above a tie rounds up", '+', 1.0, P24 + std::ldexp(1.0, -60), 1.0 + P23},
        {"sum just below a tie rounds down", '+', 1.0 + P23, P24 - std::ldexp(1.0, -60), 1.0 + P23},
        {"difference just below a tie rounds down", '-', 1.0 + P23, -(P24 - std::ldexp(1.0, -60)), 1.0 + P23},
        {"negative sum just beyond a tie rounds away", '+', -1.0, -(P24 + std::ldexp(1.0, -60)), -(1.0 + P23)},
        {"product just above a tie rounds up", '*', 1.0 + std::ldexp(1.0, -30), 1.0 + P24 - std::ldexp(1.0, -30),
         1.0 + P23},
        {"quotient just below a tie rounds down", '/', 1.0 + 3 * P24 + std::ldexp(1.0, -31), 1.0 + std::ldexp(1.0, -31),
         1.0 + P23},
        {"quotient by a negative divisor", '/', 1.0 + 3 * P24 + std::ldexp(1.0, -31), -(1.0 + std::ldexp(1.0, -31)),
         -(1.0 + P23)},
        {"an exact tie goes to even (down)", '+', 1.0, P24, 1.0},
        {"an exact tie goes to even (up)", '+', 1.0 + P23, P24, 1.0 + 2 * P23},
        {"an exact result stays", '*', 1.5, 2.0, 3.0},
        {"0.1 + 0.2 is the single-precision sum", '+', 0.1, 0.2, 0.30000001192092896},
        {"10 / 3", '/', 10.0, 3.0, 3.3333332538604736},
    };
    for (const OpCase& c : cases) EXPECT_EQ(apply(c.op, c.a, c.b), c.expected) << c.what;
}

TEST(FpRule, KeepsTheDoubleExponentRange) {
    // Held in 64-bit registers, values beyond the single-precision range neither
    // overflow nor lose significand bits as single-precision subnormals would.
    double big = fp_mul(1e30, 1e30);
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_NEAR(big / 1e60, 1.0, P23);
    double tiny = fp_mul(std::ldexp(1.0, -140), 1.0 + P23);
    EXPECT_EQ(tiny, std::ldexp(1.0 + P23, -140));
    EXPECT_EQ(fp_mul(1.0 / 3.0, 1.0), static_cast<double>(1.0f / 3.0f));
    EXPECT_TRUE(std::isinf(fp_div(1.0, 0.0)));
    EXPECT_TRUE(std::isnan(fp_sub(INFINITY, INFINITY)));
    EXPECT_EQ(fp_add(-0.0, -0.0), 0.0);
    EXPECT_TRUE(std::signbit(fp_add(-0.0, -0.0)));
}

TEST(FpRule, TruncatesTowardZero) {
    const struct {
        double v;
        int32_t expected;
    } cases[] = {
        {0.9, 0},
        {-0.9, 0},
        {7.999, 7},
        {-7.07, -7},
        {8.0, 8},
        {2147483647.5, 2147483647},
        {-2147483648.5, INT32_MIN},
        {3e9, INT32_MIN},
        {-3e9, INT32_MIN},
        {NAN, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(fp_trunc(c.v), c.expected) << c.v;
}

#if defined(__x86_64__) || defined(__i386__)

// One operation on the x87 unit with precision control set to 24 bits.
double x87_single(char op, double a, double b) {
    uint16_t saved, single;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    single = static_cast<uint16_t>(saved & ~0x0F00);   // 24-bit precision, to nearest
    volatile long double la = a, lb = b, r;
    __asm__ volatile("fldcw %0" : : "m"(single) : "memory");
    switch (op) {
    case '+': r = la + lb; break;
    case '-': r = la - lb; break;
    case '*': r = la * lb; break;
    default: r = la / lb; break;
    }
    __asm__ volatile("fldcw %0" : : "m"(saved) : "memory");
    return static_cast<double>(r);
}

TEST(FpRule, MatchesThe24BitUnitNearTies) {
    // Operands are built so that the results fall at or within a few double ulps
    // of 24-bit ties, where rounding twice goes wrong; plain random pairs too.
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-20, 20), nudge(-3, 3);
    const char ops[] = {'+', '-', '*', '/'};
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        char op = ops[i % 4];
        double a = std::ldexp(unit(rng), exponent(rng));
        if (rng() & 1) a = -a;
        // A 24-bit tie (25 significant bits ending in 1) near a for the sums, anywhere
        // in range for the products and quotients.
        int e;
        std::frexp(a, &e);
        e += (op == '+' || op == '-') ? nudge(rng) : exponent(rng);
        double tie = std::ldexp(static_cast<double>((1u << 23) + (rng() & 0x7FFFFF)) + 0.5, e - 24);
        if (rng() & 1) tie = -tie;
        double b;
        switch (op) {
        case '+': b = tie - a; break;
        case '-': b = a - tie; break;
        case '*': b = tie / a; break;
        default: b = a / tie; break;
        }
        if (i % 8 == 7) b = std::ldexp(unit(rng), exponent(rng));
        for (int k = nudge(rng); k != 0; k += k > 0 ? -1 : 1) b = std::nextafter(b, k > 0 ? INFINITY : -INFINITY);
        if (b == 0.0 || !std::isfinite(b)) continue;
        double want = x87_single(op, a, b);
        double got = apply(op, a, b);
        if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << a << ' ' << op << ' ' << b << ": " << got << " want " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

#endif

// The player's ice step, vx := vx + ax rounded and clamped to -8..8, moving by
// vx truncated. Pixels moved in each update, as runs of (pixels, updates).
struct Run {
    int32_t pixels;
    int updates;
};

std::vector<int32_t> ice_steps(double vx, bool hold_right, int updates, double* final_vx) {
    std::vector<int32_t> moved;
    double ax = 0.0;
    for (int i = 0; i < updates; ++i) {
        if (hold_right) {
            ax = 0.2;
        } else if (vx >= 0.1) {
            ax = -0.1;
        } else if (vx <= -0.1) {
            ax = 0.1;
        } else {
            vx = 0.0;
            ax = 0.0;
        }
        vx = fp_add(vx, ax);
        if (vx > 8.0) vx = 8.0;
        if (vx < -8.0) vx = -8.0;
        moved.push_back(fp_trunc(vx));
    }
    *final_vx = vx;
    return moved;
}

std::vector<int32_t> expand(std::initializer_list<Run> runs) {
    std::vector<int32_t> out;
    for (const Run& r : runs) out.insert(out.end(), r.updates, r.pixels);
    return out;
}

TEST(FpRule, IceAccelerationFromRest) {
    double vx;
    std::vector<int32_t> moved = ice_steps(0.0, true, 45, &vx);
    EXPECT_EQ(moved, expand({{0, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 6}, {5, 5}, {6, 5}, {7, 5}, {8, 5}}));
    EXPECT_EQ(vx, 8.0);
}

TEST(FpRule, IceFrictionFromFullSpeed) {
    double vx;
    std::vector<int32_t> moved = ice_steps(8.0, false, 80, &vx);
    EXPECT_EQ(moved, expand({{7, 10}, {6, 10}, {5, 10}, {4, 10}, {3, 10}, {2, 10}, {1, 10}, {0, 10}}));
    EXPECT_NE(vx, 0.0);   // still a sliver of speed after 80 updates
    ice_steps(vx, false, 1, &vx);
    EXPECT_EQ(vx, 0.0);   // the 81st update stops it exactly
}

}   // namespace
