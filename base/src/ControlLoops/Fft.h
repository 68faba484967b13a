// Forward complex FFT of any length whose prime factors do not exceed 37
// (mixed radix: dedicated passes for 2, 3, 4, 5, 8 and 10, a general pass for
// the other odd primes), a periodic Hann window and the Welch-style summed
// auto and cross spectra with their transfer-function quotient. The inertia
// measurement estimates its frequency response with them.
#pragma once

#include <complex>

namespace ControlLoops {

using Complex = std::complex<double>;

// y[k] = sum over j of x[j] e^(-2 pi i j k / n), unnormalised; x and y are
// distinct arrays of n values. 0 on success, 1 when n has a prime factor
// above 37 or is below 1 (y is then undefined).
int Fft(int n, const Complex* x, Complex* y);

// w[i] = (1 - cos(2 pi i / n)) / 2, i = 0..n-1.
void HannWindow(int n, double* w);

// Sum over the Hann-windowed segments of n points (overlapping by
// overlap_percent) of |X[k]|^2, in the real parts of out[n]; only the real
// parts of x are used. 1, and out untouched, when no whole segment fits or a
// transform fails.
int AutoSpectrum(int count, int n, int overlap_percent, const Complex* x, Complex* out);

// As AutoSpectrum, with the sum of conj(X[k]) Y[k].
int CrossSpectrum(int count, int n, int overlap_percent, const Complex* x, const Complex* y, Complex* out);

// out[k] = numerator[k] / denominator[k] (a zero denominator gives the
// floating-point result of the division).
void TransferFunction(int n, const Complex* numerator, const Complex* denominator, Complex* out);

}  // namespace ControlLoops
