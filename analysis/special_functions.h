// Log-gamma, the regularised incomplete gamma function and the error function.
//
// References: Lanczos' approximation of Γ (six-term series, γ = 5); the incomplete gamma function by its power
// series below a + 1 and by a continued fraction (modified Lentz evaluation) above.
#pragma once

namespace oreval {

// ln Γ(x) for x > 0, in double precision (about 10 correct digits).
double LogGamma(float x);
// P(a, x) = γ(a, x) / Γ(a); arguments are not checked.
float IncompleteGammaP(float a, float x);
// erf(x) through P(1/2, x²), to about seven digits.
float ErrorFunction(float x);

}  // namespace oreval
