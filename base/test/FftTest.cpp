// The mixed-radix FFT against a plain DFT, the Hann window and the summed
// spectra with their transfer-function quotient.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Fft.h"

namespace {

using ControlLoops::Complex;

std::vector<Complex> PlainDft(const std::vector<Complex>& x)
{
    const std::size_t n = x.size();
    std::vector<Complex> table(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        table[i] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    }
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            sum += x[j] * table[(j * k) % n];
        }
        y[k] = sum;
    }
    return y;
}

std::vector<Complex> RandomSignal(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Complex> x(n);
    for (Complex& c : x) {
        c = Complex(value(generator), value(generator));
    }
    return x;
}

double RelativeError(const std::vector<Complex>& a, const std::vector<Complex>& b)
{
    double difference = 0.0;
    double magnitude = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference += std::norm(a[i] - b[i]);
        magnitude += std::norm(b[i]);
    }
    return std::sqrt(difference / magnitude);
}

TEST(FftTest, MatchesPlainDftOnMixedRadixAndPrimeLengths)
{
    // Radix 4 and 8; 10-10-10; 8-8-8-3 with the 8-and-2 rule; 2 x 37; a
    // prime; the odd primes 7 to 31 with radix passes; small lengths.
    for (const int n : {2048, 1000, 1536, 74, 37, 16, 2, 3, 4, 5, 8, 10, 1, 7 * 11 * 13, 17 * 19 * 6, 23 * 29, 31 * 20}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::vector<Complex> x = RandomSignal(static_cast<std::size_t>(n), static_cast<unsigned>(n));
        std::vector<Complex> y(static_cast<std::size_t>(n));
        ASSERT_EQ(ControlLoops::Fft(n, x.data(), y.data()), 0);
        EXPECT_LT(RelativeError(y, PlainDft(x)), 1e-9);
    }
}

TEST(FftTest, PrimeFactorAbove37AndEmptyLengthAnswerOne)
{
    std::vector<Complex> x(82), y(82);
    EXPECT_EQ(ControlLoops::Fft(41, x.data(), y.data()), 1);
    EXPECT_EQ(ControlLoops::Fft(82, x.data(), y.data()), 1);
    EXPECT_EQ(ControlLoops::Fft(0, x.data(), y.data()), 1);
}

TEST(FftTest, PositiveFrequencyExponentialLandsInBinOne)
{
    for (const int n : {2048, 1000, 74}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        std::vector<Complex> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            x[static_cast<std::size_t>(j)] = std::polar(1.0, 2.0 * std::numbers::pi * j / n);
        }
        ASSERT_EQ(ControlLoops::Fft(n, x.data(), y.data()), 0);
        EXPECT_NEAR(y[1].real(), n, 1e-9 * n);
        EXPECT_NEAR(y[1].imag(), 0.0, 1e-9 * n);
        for (int k = 0; k < n; ++k) {
            if (k != 1) {
                ASSERT_LT(std::abs(y[static_cast<std::size_t>(k)]), 1e-9 * n) << "bin " << k;
            }
        }
    }
}

TEST(FftTest, HannWindowIsPeriodic)
{
    double w[4];
    ControlLoops::HannWindow(4, w);
    EXPECT_NEAR(w[0], 0.0, 1e-15);
    EXPECT_NEAR(w[1], 0.5, 1e-15);
    EXPECT_NEAR(w[2], 1.0, 1e-15);
    EXPECT_NEAR(w[3], 0.5, 1e-15);
}

TEST(FftTest, AutoSpectrumSumsThirtyHalfOverlappingSegments)
{
    constexpr int COUNT = 32000;
    constexpr int N = 2048;
    const std::vector<Complex> x = RandomSignal(COUNT, 7);
    std::vector<Complex> out(N);
    ASSERT_EQ(ControlLoops::AutoSpectrum(COUNT, N, 50, x.data(), out.data()), 0);

    std::vector<double> window(N);
    ControlLoops::HannWindow(N, window.data());
    std::vector<double> expected(N, 0.0);
    int segments = 0;
    for (int start = 0; start + N <= COUNT; start += N / 2) {
        std::vector<Complex> segment(N);
        for (int i = 0; i < N; ++i) {
            segment[static_cast<std::size_t>(i)] = window[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(start + i)].real();
        }
        const std::vector<Complex> transform = PlainDft(segment);
        for (int k = 0; k < N; ++k) {
            expected[static_cast<std::size_t>(k)] += std::norm(transform[static_cast<std::size_t>(k)]);
        }
        ++segments;
    }
    EXPECT_EQ(segments, 30);
    for (int k = 0; k < N; ++k) {
        ASSERT_NEAR(out[static_cast<std::size_t>(k)].real(), expected[static_cast<std::size_t>(k)], 1e-9 * expected[static_cast<std::size_t>(k)] + 1e-12) << "bin " << k;
        ASSERT_EQ(out[static_cast<std::size_t>(k)].imag(), 0.0);
    }
}

TEST(FftTest, SpectraWithoutAWholeSegmentAnswerOneAndLeaveTheOutput)
{
    const std::vector<Complex> x = RandomSignal(2048, 3);
    std::vector<Complex> out(2048, Complex(5.0, 5.0));
    EXPECT_EQ(ControlLoops::AutoSpectrum(2047, 2048, 50, x.data(), out.data()), 1);
    EXPECT_EQ(ControlLoops::CrossSpectrum(2047, 2048, 50, x.data(), x.data(), out.data()), 1);
    // No samples at all with 50 % overlap (a negative segment count), and a
    // full overlap that would never advance.
    EXPECT_EQ(ControlLoops::AutoSpectrum(0, 2048, 50, x.data(), out.data()), 1);
    EXPECT_EQ(ControlLoops::AutoSpectrum(2048, 2048, 100, x.data(), out.data()), 1);
    EXPECT_EQ(out[0], Complex(5.0, 5.0));
    // One whole segment.
    EXPECT_EQ(ControlLoops::AutoSpectrum(2048, 2048, 50, x.data(), out.data()), 0);
    // A length with a prime factor above 37.
    EXPECT_EQ(ControlLoops::AutoSpectrum(2048, 41, 50, x.data(), out.data()), 1);
}

TEST(FftTest, TransferFunctionOfDoubledSignalIsTwo)
{
    constexpr int COUNT = 8000;
    constexpr int N = 1000;
    const std::vector<Complex> x = RandomSignal(COUNT, 11);
    std::vector<Complex> y(COUNT);
    for (std::size_t i = 0; i < x.size(); ++i) {
        y[i] = 2.0 * x[i];
    }
    std::vector<Complex> sxx(N), sxy(N), h(N);
    ASSERT_EQ(ControlLoops::AutoSpectrum(COUNT, N, 50, x.data(), sxx.data()), 0);
    ASSERT_EQ(ControlLoops::CrossSpectrum(COUNT, N, 50, x.data(), y.data(), sxy.data()), 0);
    ControlLoops::TransferFunction(N, sxy.data(), sxx.data(), h.data());
    for (int k = 0; k < N; ++k) {
        if (sxx[static_cast<std::size_t>(k)].real() != 0.0) {
            ASSERT_NEAR(h[static_cast<std::size_t>(k)].real(), 2.0, 1e-12) << "bin " << k;
            ASSERT_NEAR(h[static_cast<std::size_t>(k)].imag(), 0.0, 1e-12) << "bin " << k;
        }
    }
}

}  // namespace
