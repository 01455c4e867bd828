// The world's floating-point rule, in one place: values are held as doubles,
// every +, -, *, / is rounded once to single precision (24-bit significand, to
// nearest, ties to even), sin/cos/atan stay double precision, and whole pixels
// are taken by truncation toward zero. Recorded plays replay only under exactly
// this rule, so the rounding must be a single step from the exact result: the
// operations below correct the rare cases where rounding first to double and
// then to 24 bits would land on the other neighbour.
#pragma once
#include <cstdint>

// The exponent keeps the double's range (the values live in 64-bit registers),
// so nothing overflows or underflows at the single-precision limits.
double fp_add(double a, double b);
double fp_sub(double a, double b);
double fp_mul(double a, double b);
double fp_div(double a, double b);

// Conversion to whole pixels: truncation toward zero. Values outside the 32-bit
// range, and NaN, give INT32_MIN, as the processor's conversion does.
int32_t fp_trunc(double v);
