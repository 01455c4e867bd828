// The world's floating-point rule, in one place: values are held as doubles,
// every +, -, *, / is rounded to single precision (24-bit significand, to
// nearest), sin/cos/atan stay double precision, and whole pixels are taken by
// truncation toward zero. Recorded plays replay only under exactly this rule.
#pragma once
#include <cstdint>

// Rounds a double to the nearest single-precision value, kept as a double.
inline double fp_round(double v) { return static_cast<double>(static_cast<float>(v)); }

double fp_add(double a, double b);
double fp_sub(double a, double b);
double fp_mul(double a, double b);
double fp_div(double a, double b);

// Conversion to whole pixels: truncation toward zero.
inline int32_t fp_trunc(double v) { return static_cast<int32_t>(v); }
