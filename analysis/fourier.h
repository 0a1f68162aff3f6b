// Radix-2 Fourier transforms over 1-based double vectors, and circular convolution/deconvolution through them.
//
// Conventions shared by every routine here: a vector [1..n] is stored in n + 1 doubles, element 0 is never
// touched. Complex sequences are interleaved (harmonic k at 2k+1 real, 2k+2 imaginary). The forward transform
// (isign = +1) uses exp(+2πi·jk/n); the inverse (isign = −1) uses exp(−2πi·jk/n) and is not divided by n.
// Lengths are powers of two and the spans must hold the stated ranges (both checked: std::invalid_argument or
// std::out_of_range instead of an access outside the vector).
//
// Reference: Danielson–Lanczos radix-2 decimation with bit reversal and a trigonometric recurrence for the
// twiddle factors (two sines per stage); real transforms by the usual split of one half-length complex transform.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace oreval {

// In place: data[1..2nn] (nn complex points) becomes its transform.
void ComplexFft(std::span<double> data, uint32_t nn, int isign);

// isign = +1: data[1..n] (real) becomes its packed spectrum — data[1] harmonic 0, data[2] the real value of
// harmonic n/2, then real/imaginary pairs of harmonics 1 … n/2−1. isign = −1: a packed spectrum becomes the real
// sequence multiplied by n/2. n is a power of two, at least 4.
void RealFft(std::span<double> data, uint32_t n, int isign);

// Both real sequences data1[1..n] and data2[1..n] with one complex transform of length n; fft1 and fft2 [1..2n]
// receive their full interleaved spectra.
void TwoRealFft(std::span<const double> data1, std::span<const double> data2, std::span<double> fft1,
                std::span<double> fft2, uint32_t n);

// isign = +1: ans[1..n] = circular convolution of data with response; isign = −1: the circular deconvolution.
// response is full length in wrap-around order (lag 0 at element 1). ans needs room for [1..2n]; it carries the
// response's spectrum on the way. A harmonic where the response's spectrum vanishes gives 0 in a deconvolution.
void convlv(std::span<const double> data, uint32_t n, std::span<const double> response, int isign,
            std::span<double> ans);

// A circular deconvolution that stops where the division would amplify rounding and model error instead of
// signal: from the first harmonic k ≥ 1 at which |G_k| < epsilon·|G_0| (the response has nothing left to divide
// by), |F_k| < epsilon·|F_0| (the data have nothing left to divide), or the quotient's magnitude rises by more than
// epsilon·|Q_0| above its smallest value so far (a deconvolved profile's coefficients do not grow), every
// harmonic is set to zero.
struct TCutDeconvolution {
  std::vector<double> Profile;                  // [1..n], as convlv(−1) gives it with the removed harmonics
  std::vector<std::complex<double>> Quotient;   // [0..n/2], F_k/G_k, zero from Cutoff on
  uint32_t Cutoff = 0;                          // first harmonic removed; n/2 + 1 when every one was kept
  double DataNyquist = 0, ResponseNyquist = 0;  // |F|, |G| at harmonic n/2 over harmonic 0
};
TCutDeconvolution DeconvolveWithCutoff(std::span<const double> data, uint32_t n, std::span<const double> response,
                                       double epsilon);

}  // namespace oreval
