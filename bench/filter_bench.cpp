// The filter test run, which the coprocessor dialog runs whenever it shows a filter and the
// VHDL generation runs for every filter: 10,000 samples through the double-precision filter
// and the number model, for the smallest and the largest filter.
#include <benchmark/benchmark.h>

#include <memory>

#include "coprocessors/Cfilter.h"

namespace {

void BM_FilterTestRun(benchmark::State& state) {
    const auto taps = static_cast<std::int32_t>(state.range(0));
    auto r = std::make_unique<SFilter>();
    r->size = taps;
    r->mantissaBits = 24;
    r->exponentBits = 8;
    for (std::int32_t k = 0; k < taps; ++k) {
        r->b[k] = 0.01 * (k % 5 + 1);
        r->a[k] = k == 0 ? 1 : -0.002 * (k % 3);
    }
    r->fr1 = 100, r->fr2 = 1000, r->fr3 = 3000;
    r->amp1 = 1000, r->amp2 = 500, r->amp3 = 100;
    CFilters list;
    list.Insert(0, *r);
    for (auto _ : state) {
        list.Simulate(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SFilter::kSamples);
}
BENCHMARK(BM_FilterTestRun)->Arg(2)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
