// Made-up size/strain data with known answers for the Warren–Averbach tests.
#pragma once

#include <string>

namespace oreval::testing {

inline constexpr double kNaClSpacing = 3.2563709882833276;  // d of NaCl 111, Å
inline constexpr double kCopperLambdaMean = 1.541838;

// 2θ of order k of a reflection with first-order spacing d1.
double OrderTwoTheta(int order, double d1 = kNaClSpacing, double lambda = kCopperLambdaMean);

// A coefficient file as a single-line run writes it, from ln A_k(L) = −L/size − 2π²·L²·ε²·k²/d1² with
// L = (line − 1)·m. Past harmonic lines/2 a file holds leftovers of the transform: here values that grow with
// the order (so a strain read from them is wrong).
std::string CoefficientFileText(int order, double epsilon, double m, int lines, double size = 250,
                                double d1 = kNaClSpacing);

}  // namespace oreval::testing
