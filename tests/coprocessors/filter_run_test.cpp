// The filter test run: the test signal, the double-precision output, the quantised
// coefficients and the output in the hardware's number format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "coprocessors/Cfilter.h"

namespace {

// Records are large: keep them on the heap.
std::unique_ptr<SFilter> Record(std::int32_t n, std::initializer_list<double> b, std::initializer_list<double> a) {
    auto r = std::make_unique<SFilter>();
    r->size = n;
    std::copy(b.begin(), b.end(), r->b);
    std::copy(a.begin(), a.end(), r->a);
    r->fd = 10000;
    return r;
}

// Runs the record through a list of its own and gives back the result.
std::unique_ptr<SFilter> TestRun(const SFilter& r) {
    CFilters list;
    list.Insert(0, r);
    list.Simulate(0);
    return std::make_unique<SFilter>(list.Get(0));
}

TEST(FilterRun, SilenceGivesZeroTraces) {
    auto r = Record(3, {0.5, 0.25, 0.125}, {1, -0.5, 0.25});
    r->fr1 = 100, r->fr2 = 200, r->fr3 = 300;
    auto out = TestRun(*r);
    for (int t = 0; t < SFilter::kTraces; ++t)
        for (int i = 0; i < SFilter::kSamples; ++i) ASSERT_EQ(out->samples[t][i], 0) << t << " " << i;
}

TEST(FilterRun, TestSignal) {
    auto r = Record(2, {1, 0}, {1, 0});
    r->fr1 = 1000, r->fr2 = 250, r->fr3 = 3000;
    r->amp1 = 40, r->amp2 = 30, r->amp3 = 20;
    r->offset = 7;
    auto out = TestRun(*r);
    EXPECT_EQ(out->samples[0][0], 7);  // every sine starts at 0
    const double K = 6.283185307179586;
    for (int n : {1, 2, 3, 77, 9999}) {
        // The offset belongs to the first term, before its truncation.
        std::int32_t want = static_cast<std::int32_t>(std::sin(1000 * K * n / 10000) * 40 + 7) +
                            static_cast<std::int32_t>(std::sin(250 * K * n / 10000) * 30) +
                            static_cast<std::int32_t>(std::sin(3000 * K * n / 10000) * 20);
        EXPECT_EQ(out->samples[0][n], want) << n;
    }
    // Inputs below 2^(M-1) pass an identity filter unchanged in both outputs.
    for (int i = 0; i < SFilter::kSamples; ++i) {
        ASSERT_EQ(out->samples[1][i], out->samples[0][i]) << i;
        ASSERT_EQ(out->samples[2][i], out->samples[0][i]) << i;
    }
}

TEST(FilterRun, HardwareTraceKeepsTheLowBitsAndDropsLargeResults) {
    // Input 200 with M = 8: the hardware number keeps its low 7 bits (72).
    auto r = Record(2, {1, 0}, {1, 0});
    r->offset = 200;
    auto out = TestRun(*r);
    EXPECT_EQ(out->samples[1][5], 200);
    EXPECT_EQ(out->samples[2][5], 72);
    // An output of 2^(M-1) or more shows 0 in the hardware trace.
    r->offset = 100;
    r->b[0] = 2;
    out = TestRun(*r);
    EXPECT_EQ(out->samples[1][5], 200);
    EXPECT_EQ(out->samples[2][5], 0);
    // A wider mantissa holds it.
    r->mantissaBits = 12;
    out = TestRun(*r);
    EXPECT_EQ(out->samples[2][5], 200);
}

TEST(FilterRun, HistoriesDelayBySamples) {
    auto r = Record(2, {0, 1}, {1, 0});  // y[n] = x[n-1]
    r->fr1 = 700;
    r->amp1 = 60;
    auto out = TestRun(*r);
    EXPECT_EQ(out->samples[1][0], 0);
    EXPECT_EQ(out->samples[2][0], 0);
    for (int i = 1; i < SFilter::kSamples; ++i) {
        ASSERT_EQ(out->samples[1][i], out->samples[0][i - 1]) << i;
        ASSERT_EQ(out->samples[2][i], out->samples[0][i - 1]) << i;
    }
    // Feedback: y[n] = x[n] + 0.5 y[n-1] with a step input of 64 settles at 128 in double
    // precision; in the hardware trace (M = 8) the truncated half of y stops the sum at 127.
    auto fb = Record(3, {1, 0, 0}, {1, -0.5, 0});
    fb->offset = 64;
    auto o = TestRun(*fb);
    EXPECT_EQ(o->samples[1][0], 64);
    EXPECT_EQ(o->samples[1][1], 96);
    EXPECT_EQ(o->samples[1][2], 112);
    EXPECT_EQ(o->samples[2][0], 64);
    EXPECT_EQ(o->samples[2][1], 96);
    EXPECT_EQ(o->samples[2][2], 112);
    EXPECT_EQ(o->samples[1][100], 128);
    EXPECT_EQ(o->samples[2][100], 127);
}

TEST(FilterRun, QuantisesTheFirstNCoefficients) {
    auto r = Record(3, {1.0, 0.5, -0.3}, {1, -0.25, 0.1});
    r->mantissaBits = 10;
    r->exponentBits = 7;
    r->quantB[3].mantissa = 99;  // beyond N: kept as it was
    auto out = TestRun(*r);
    CDataFilter::SetFormat(10, 7);
    for (int k = 0; k < 3; ++k) {
        CDataFilter b = CDataFilter().FromDouble(r->b[k]), a = CDataFilter().FromDouble(-r->a[k]);
        EXPECT_EQ(out->quantB[k].FormatMantissa() + out->quantB[k].FormatExponent() + out->quantB[k].FormatSign(),
                  b.FormatMantissa() + b.FormatExponent() + b.FormatSign())
            << k;
        EXPECT_EQ(out->quantNegA[k].mantissa, a.mantissa) << k;
        EXPECT_EQ(out->quantNegA[k].exponent, a.exponent) << k;
        EXPECT_EQ(out->quantNegA[k].positive, a.positive) << k;
    }
    EXPECT_EQ(out->quantB[3].mantissa, 99);
    // -a[1] = 0.25: positive, mantissa 256 of 9 bits, exponent -1.
    EXPECT_TRUE(out->quantNegA[1].positive);
    EXPECT_EQ(out->quantNegA[1].mantissa, 256);
    EXPECT_EQ(CDataFilter::SignExtendExponent(out->quantNegA[1].exponent), -1);
    // The run leaves the number format set to the filter's.
    TestRun(*r);
    EXPECT_EQ(CDataFilter::mantissaBits, 10);
    EXPECT_EQ(CDataFilter::exponentBits, 7);
}

TEST(FilterRun, RepeatsAndTouchesNothingElse) {
    auto r = Record(4, {0.3, 0.2, 0.1, 0.05}, {1, -0.4, 0.2, -0.1});
    r->fr1 = 123, r->fr2 = 456, r->fr3 = 789, r->amp1 = 50, r->amp2 = 20, r->amp3 = 10, r->offset = -5;
    r->SetName("F");
    r->spectrum[1].re[3] = 2.5;
    r->selectedTrace = 3;
    auto first = TestRun(*r);
    // The stale results of the first run are replaced, the rest of the record is left alone.
    auto second = TestRun(*first);
    EXPECT_EQ(std::memcmp(first->samples, second->samples, sizeof first->samples), 0);
    EXPECT_EQ(second->spectrum[1].re[3], 2.5);
    EXPECT_EQ(second->selectedTrace, 3);
    EXPECT_EQ(second->GetName(), "F");
}

TEST(FilterRun, IndexesOutsideTheListDoNothing) {
    CFilters list;
    list.Simulate(0);
    list.SimulateAll();
    auto r = Record(2, {1, 0}, {1, 0});
    r->offset = 9;
    list.Insert(0, *r);
    list.Insert(1, *r);
    list.Simulate(-1);
    list.Simulate(2);
    EXPECT_EQ(list.Get(0).samples[0][0], 0);
    list.SimulateAll();
    EXPECT_EQ(list.Get(0).samples[0][0], 9);
    EXPECT_EQ(list.Get(1).samples[2][3], 9);
}

// Values a test run cannot represent: no undefined conversion, no stray result.
TEST(FilterRun, UnrepresentableValues) {
    // A zero sampling frequency makes every sine undefined: the input trace is zero.
    auto r = Record(2, {1, 0}, {1, 0});
    r->fd = 0;
    r->offset = 5;
    r->amp1 = 10;
    auto out = TestRun(*r);
    for (int t = 0; t < SFilter::kTraces; ++t) EXPECT_EQ(out->samples[t][0] | out->samples[t][9999], 0) << t;
    // An unstable filter: the double-precision output saturates at the 32-bit limits.
    auto u = Record(2, {1, 0}, {1, -2});
    u->offset = 1;
    out = TestRun(*u);
    EXPECT_EQ(out->samples[1][3], 15);
    EXPECT_EQ(out->samples[1][40], std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(out->samples[1][9999], std::numeric_limits<std::int32_t>::max());
    // Three terms whose sum leaves 32 bits wrap.
    auto w = Record(2, {1, 0}, {1, 0});
    w->offset = 2000000000;
    w->amp2 = 2000000000;
    w->fr2 = 2500;  // sin = 1 at n = 1
    out = TestRun(*w);
    EXPECT_EQ(out->samples[0][1], static_cast<std::int32_t>(4000000000u));
}

}  // namespace
