#include "world/fp.h"

// Simple form; refined to a single correctly rounded step by the world core.
double fp_add(double a, double b) { return fp_round(a + b); }
double fp_sub(double a, double b) { return fp_round(a - b); }
double fp_mul(double a, double b) { return fp_round(a * b); }
double fp_div(double a, double b) { return fp_round(a / b); }
