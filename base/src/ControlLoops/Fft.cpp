#include "Fft.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace ControlLoops {
namespace {

constexpr int MAX_FACTORS = 32;
constexpr int MAX_PRIME = 37;
constexpr double FFT_TWO_PI = 2.0 * std::numbers::pi;

// The factors in transform order: primes found by trial division first
// (largest first), then the radices 2, 3, 4, 5, 8 and 10 from the smallest.
// Returns the factor count, 0 when more factors would be needed than fit.
int Factorise(int n, std::array<int, MAX_FACTORS + 1>& f)
{
    int found[MAX_FACTORS];
    int m = 0;
    if (n == 1) {
        f[1] = 1;
        return 1;
    }
    int remaining = n;
    int last_eight = -1;
    for (const int radix : {10, 8, 5, 4, 3, 2}) {
        if (remaining <= 1) {
            break;
        }
        while (remaining % radix == 0) {
            if (m == MAX_FACTORS) {
                return 0;
            }
            if (radix == 8) {
                last_eight = m;
            }
            found[m++] = radix;
            remaining /= radix;
        }
    }
    // Two radix-4 passes are cheaper than a radix-8 and a radix-2 pass.
    if (m > 0 && found[m - 1] == 2 && last_eight >= 0) {
        found[last_eight] = 4;
        found[m - 1] = 4;
    }
    for (int divisor = 2; remaining > 1 && divisor < std::sqrt(static_cast<double>(remaining)) + 1.0; ++divisor) {
        while (remaining % divisor == 0) {
            if (m == MAX_FACTORS) {
                return 0;
            }
            found[m++] = divisor;
            remaining /= divisor;
        }
    }
    if (remaining > 1) {
        if (m == MAX_FACTORS) {
            return 0;
        }
        found[m++] = remaining;
    }
    for (int i = 0; i < m; ++i) {
        f[i + 1] = found[m - 1 - i];
    }
    return m;
}

inline Complex MulMinusI(Complex a) { return {a.imag(), -a.real()}; }

void Butterfly2(Complex* a)
{
    const Complex t = a[0];
    a[0] = t + a[1];
    a[1] = t - a[1];
}

void Butterfly3(Complex* a)
{
    static const double S = std::sin(FFT_TWO_PI / 3.0);
    const Complex t1 = a[1] + a[2];
    const Complex t2 = a[0] - 0.5 * t1;
    const Complex t3 = MulMinusI(S * (a[1] - a[2]));
    a[0] += t1;
    a[1] = t2 + t3;
    a[2] = t2 - t3;
}

void Butterfly4(Complex* a)
{
    const Complex s02 = a[0] + a[2];
    const Complex d02 = a[0] - a[2];
    const Complex s13 = a[1] + a[3];
    const Complex d13 = MulMinusI(a[1] - a[3]);
    a[0] = s02 + s13;
    a[1] = d02 + d13;
    a[2] = s02 - s13;
    a[3] = d02 - d13;
}

// Five points in, five out (the arrays may be distinct, for radix 10).
void Dft5(const Complex* in, Complex* out)
{
    static const double C1 = std::cos(FFT_TWO_PI / 5.0);
    static const double C2 = std::cos(2.0 * FFT_TWO_PI / 5.0);
    static const double S1 = std::sin(FFT_TWO_PI / 5.0);
    static const double S2 = std::sin(2.0 * FFT_TWO_PI / 5.0);
    const Complex t1 = in[1] + in[4];
    const Complex t2 = in[2] + in[3];
    const Complex d1 = in[1] - in[4];
    const Complex d2 = in[2] - in[3];
    const Complex a0 = in[0];
    const Complex r1 = a0 + C1 * t1 + C2 * t2;
    const Complex r2 = a0 + C2 * t1 + C1 * t2;
    const Complex i1 = MulMinusI(S1 * d1 + S2 * d2);
    const Complex i2 = MulMinusI(S2 * d1 - S1 * d2);
    out[0] = a0 + t1 + t2;
    out[1] = r1 + i1;
    out[4] = r1 - i1;
    out[2] = r2 + i2;
    out[3] = r2 - i2;
}

void Butterfly5(Complex* a)
{
    Complex out[5];
    Dft5(a, out);
    for (int i = 0; i < 5; ++i) {
        a[i] = out[i];
    }
}

void Butterfly8(Complex* a)
{
    static const double H = std::numbers::sqrt2 / 2.0;
    Complex even[4] = {a[0], a[2], a[4], a[6]};
    Complex odd[4] = {a[1], a[3], a[5], a[7]};
    Butterfly4(even);
    Butterfly4(odd);
    const Complex w[4] = {odd[0], H * Complex(odd[1].real() + odd[1].imag(), odd[1].imag() - odd[1].real()),
                          MulMinusI(odd[2]),
                          H * Complex(odd[3].imag() - odd[3].real(), -odd[3].real() - odd[3].imag())};
    for (int k = 0; k < 4; ++k) {
        a[k] = even[k] + w[k];
        a[k + 4] = even[k] - w[k];
    }
}

// Two five-point transforms and a radix-2 stage.
void Butterfly10(Complex* a)
{
    static const std::array<Complex, 5> TWIDDLE = [] {
        std::array<Complex, 5> t{};
        for (int k = 0; k < 5; ++k) {
            t[k] = std::polar(1.0, -FFT_TWO_PI * k / 10.0);
        }
        return t;
    }();
    const Complex even_in[5] = {a[0], a[2], a[4], a[6], a[8]};
    const Complex odd_in[5] = {a[1], a[3], a[5], a[7], a[9]};
    Complex even[5];
    Complex odd[5];
    Dft5(even_in, even);
    Dft5(odd_in, odd);
    for (int k = 0; k < 5; ++k) {
        const Complex w = TWIDDLE[k] * odd[k];
        a[k] = even[k] + w;
        a[k + 5] = even[k] - w;
    }
}

// Any odd prime r up to 37, from the table cos/sin(2 pi j / r).
void ButterflyPrime(Complex* a, int r, const Complex* table)
{
    Complex out[MAX_PRIME];
    for (int k = 0; k < r; ++k) {
        Complex sum = a[0];
        int index = 0;
        for (int j = 1; j < r; ++j) {
            index += k;
            if (index >= r) {
                index -= r;
            }
            sum += a[j] * table[index];
        }
        out[k] = sum;
    }
    for (int k = 0; k < r; ++k) {
        a[k] = out[k];
    }
}

}  // namespace

int Fft(int n, const Complex* x, Complex* y)
{
    if (n < 1) {
        return 1;
    }
    std::array<int, MAX_FACTORS + 1> f{};
    const int m = Factorise(n, f);
    if (m == 0 || f[1] > MAX_PRIME) {
        return 1;
    }
    std::array<int, MAX_FACTORS + 2> remain{};
    std::array<int, MAX_FACTORS + 1> sofar{};
    remain[0] = n;
    sofar[1] = 1;
    remain[1] = n / f[1];
    for (int i = 2; i <= m; ++i) {
        sofar[i] = sofar[i - 1] * f[i - 1];
        remain[i] = remain[i - 1] / f[i];
    }

    // Digit reversal of the input into y.
    std::array<int, MAX_FACTORS + 2> counter{};
    int k = 0;
    for (int i = 0; i < n - 1; ++i) {
        y[i] = x[k];
        k += remain[1];
        ++counter[1];
        int j = 1;
        while (counter[j] >= f[j]) {
            counter[j] = 0;
            k = k - remain[j - 1] + remain[j + 1];
            ++j;
            ++counter[j];
        }
    }
    y[n - 1] = x[n - 1];

    Complex work[MAX_PRIME];
    Complex twiddle[MAX_PRIME];
    Complex table[MAX_PRIME];
    int table_radix = 0;
    for (int pass = 1; pass <= m; ++pass) {
        const int r = f[pass];
        const int s = sofar[pass];
        const int g = remain[pass];
        if (r == 1) {
            continue;
        }
        const bool general = r != 2 && r != 3 && r != 4 && r != 5 && r != 8 && r != 10;
        if (general && table_radix != r) {
            for (int j = 0; j < r; ++j) {
                table[j] = std::polar(1.0, -FFT_TWO_PI * j / r);
            }
            table_radix = r;
        }
        for (int d = 0; d < s; ++d) {
            const Complex base = std::polar(1.0, -FFT_TWO_PI * d / (static_cast<double>(s) * r));
            twiddle[0] = 1.0;
            for (int b = 1; b < r; ++b) {
                twiddle[b] = twiddle[b - 1] * base;
            }
            for (int q = 0; q < g; ++q) {
                Complex* group = y + d + static_cast<std::ptrdiff_t>(q) * s * r;
                for (int b = 0; b < r; ++b) {
                    work[b] = d == 0 ? group[b * s] : group[b * s] * twiddle[b];
                }
                switch (r) {
                case 2: Butterfly2(work); break;
                case 3: Butterfly3(work); break;
                case 4: Butterfly4(work); break;
                case 5: Butterfly5(work); break;
                case 8: Butterfly8(work); break;
                case 10: Butterfly10(work); break;
                default: ButterflyPrime(work, r, table); break;
                }
                for (int b = 0; b < r; ++b) {
                    group[b * s] = work[b];
                }
            }
        }
    }
    return 0;
}

void HannWindow(int n, double* w)
{
    for (int i = 0; i < n; ++i) {
        w[i] = (1.0 - std::cos(FFT_TWO_PI * i / n)) * 0.5;
    }
}

namespace {

// The segments of a spectrum: 0 when none fits (also for a hop of 0 or
// less, which would never advance).
struct SSegments
{
    int count = 0;
    int hop = 0;
};

SSegments CountSegments(int count, int n, int overlap_percent)
{
    if (n < 1) {
        return {};
    }
    const long long overlap = static_cast<long long>(n) * overlap_percent / 100;
    const long long hop = n - overlap;
    if (hop <= 0) {
        return {};
    }
    const long long segments = (count - overlap) / hop;
    if (segments <= 0) {
        return {};
    }
    return {static_cast<int>(segments), static_cast<int>(hop)};
}

// One windowed segment's transform (real parts of the input only).
int WindowedFft(int n, const double* window, const Complex* x, std::vector<Complex>& segment,
                std::vector<Complex>& transform)
{
    for (int i = 0; i < n; ++i) {
        segment[i] = Complex(window[i] * x[i].real(), 0.0);
    }
    return Fft(n, segment.data(), transform.data());
}

}  // namespace

int AutoSpectrum(int count, int n, int overlap_percent, const Complex* x, Complex* out)
{
    const SSegments segments = CountSegments(count, n, overlap_percent);
    if (segments.count == 0) {
        return 1;
    }
    std::vector<double> window(n);
    HannWindow(n, window.data());
    std::vector<Complex> segment(n), transform(n), sum(n);
    for (int s = 0; s < segments.count; ++s) {
        const Complex* start = x + static_cast<std::ptrdiff_t>(s) * segments.hop;
        if (WindowedFft(n, window.data(), start, segment, transform) != 0) {
            return 1;
        }
        for (int k = 0; k < n; ++k) {
            sum[k] += std::norm(transform[k]);
        }
    }
    for (int k = 0; k < n; ++k) {
        out[k] = sum[k];
    }
    return 0;
}

int CrossSpectrum(int count, int n, int overlap_percent, const Complex* x, const Complex* y, Complex* out)
{
    const SSegments segments = CountSegments(count, n, overlap_percent);
    if (segments.count == 0) {
        return 1;
    }
    std::vector<double> window(n);
    HannWindow(n, window.data());
    std::vector<Complex> segment(n), fx(n), fy(n), sum(n);
    for (int s = 0; s < segments.count; ++s) {
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(s) * segments.hop;
        if (WindowedFft(n, window.data(), x + offset, segment, fx) != 0 ||
            WindowedFft(n, window.data(), y + offset, segment, fy) != 0) {
            return 1;
        }
        for (int k = 0; k < n; ++k) {
            sum[k] += std::conj(fx[k]) * fy[k];
        }
    }
    for (int k = 0; k < n; ++k) {
        out[k] = sum[k];
    }
    return 0;
}

void TransferFunction(int n, const Complex* numerator, const Complex* denominator, Complex* out)
{
    for (int k = 0; k < n; ++k) {
        const double a = numerator[k].real();
        const double b = numerator[k].imag();
        const double c = denominator[k].real();
        const double d = denominator[k].imag();
        const double magnitude = c * c + d * d;
        out[k] = Complex((a * c + b * d) / magnitude, (b * c - a * d) / magnitude);
    }
}

}  // namespace ControlLoops
