// The filter test run: the test signal through the filter in double precision with the exact
// coefficients, and through the number model with the coefficients quantised as the hardware
// holds them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "coprocessors/Cfilter.h"

namespace {

constexpr double K = 6.283185307179586;
constexpr int kSamples = SFilter::kSamples;
constexpr int kMaxSize = SFilter::kCoefficients;

// Truncation toward zero to 32 bits. A value the 32 bits cannot hold (an unstable filter's
// output, or the undefined sines of a zero sampling frequency) must not be converted as it
// stands: NaN gives 0, values beyond the range give its nearest end.
std::int32_t T(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Sums of the three terms wrap in 32 bits, as the hardware's samples would.
std::int32_t WrapSum(std::int32_t a, std::int32_t b, std::int32_t c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) +
                                     static_cast<std::uint32_t>(c));
}

void Run(SFilter& r) {
    const int n = std::clamp(r.size, 1, kMaxSize);
    const double fd = r.fd;

    // 1. The test input: three sines, the offset belonging to the first one.
    std::int32_t* x = r.samples[0];
    for (int i = 0; i < kSamples; ++i) {
        const double t1 = std::sin(((r.fr1 * K) * i) / fd) * r.amp1 + r.offset;
        const double t2 = std::sin(((r.fr2 * K) * i) / fd) * r.amp2;
        const double t3 = std::sin(((r.fr3 * K) * i) / fd) * r.amp3;
        x[i] = WrapSum(T(t1), T(t2), T(t3));
    }

    // 2. Double precision: y[n] = b0 x[n] + sum over h of (b[h] x[n-h] - a[h] y[n-h]).
    {
        double X[kMaxSize + 1] = {};
        double Y[kMaxSize + 1] = {};
        std::int32_t* out = r.samples[1];
        for (int i = 0; i < kSamples; ++i) {
            X[n] = x[i];
            Y[n] = 0;
            for (int h = 1; h < n; ++h) {
                Y[n] = Y[n] + r.b[h] * X[n - h];
                Y[n] = Y[n] - r.a[h] * Y[n - h];
            }
            Y[n] = Y[n] + r.b[0] * X[n];
            for (int m = 1; m < n; ++m) {
                X[m] = X[m + 1];
                Y[m] = Y[m + 1];
            }
            out[i] = T(Y[n]);
        }
    }

    // 3. The coefficients as the hardware holds them.
    CDataFilter::SetFormat(r.mantissaBits, r.exponentBits);
    for (int k = 0; k < n; ++k) {
        r.quantB[k].FromDouble(r.b[k]);
        r.quantNegA[k].FromDouble(-r.a[k]);
    }

    // 4. The number model: the accumulator is the left operand of every sum, the coefficient
    // the left operand of every product.
    {
        CDataFilter XH[kMaxSize + 1];
        CDataFilter YH[kMaxSize + 1];
        std::int32_t* out = r.samples[2];
        for (int i = 0; i < kSamples; ++i) {
            XH[n].FromInt(x[i]);
            YH[n] = CDataFilter();
            for (int h = 1; h < n; ++h) {
                YH[n] = YH[n].Add(r.quantB[h].Multiply(XH[n - h]));
                YH[n] = YH[n].Add(r.quantNegA[h].Multiply(YH[n - h]));
            }
            YH[n] = YH[n].Add(r.quantB[0].Multiply(XH[n]));
            for (int m = 1; m < n; ++m) {
                XH[m] = XH[m + 1];
                YH[m] = YH[m + 1];
            }
            out[i] = YH[n].ToInt();
        }
    }
}

}  // namespace

std::uint64_t SFilter::RunInputs() const {
    // FNV-1a over the bytes of every field Run reads.
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    };
    const std::int32_t ints[] = {size, mantissaBits, exponentBits, fd, fr1, fr2, fr3, amp1, amp2, amp3, offset};
    mix(ints, sizeof ints);
    const auto n = static_cast<std::size_t>(std::clamp(size, 1, kMaxSize));
    mix(a, n * sizeof a[0]);
    mix(b, n * sizeof b[0]);
    return h == 0 ? 1 : h;
}

void CFilters::Simulate(std::int32_t i) {
    if (i < 0 || i >= GetCount()) return;
    SFilter& r = filters_[static_cast<std::size_t>(i)];
    Run(r);
    r.runOf = r.RunInputs();
}

void CFilters::SimulateIfStale(std::int32_t i) {
    if (i < 0 || i >= GetCount()) return;
    const SFilter& r = filters_[static_cast<std::size_t>(i)];
    if (r.runOf == 0 || r.runOf != r.RunInputs()) Simulate(i);
}

void CFilters::SimulateAll() {
    for (std::int32_t i = 0; i < GetCount(); ++i) Simulate(i);
}
