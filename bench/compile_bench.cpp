// The compile of a generated program: pages of words that call each other, with loops and
// conditionals, and top-level code calling them. Two sizes show that the time grows linearly
// with the number of source lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compiler/Clinker.h"
#include "base/Coptions.h"
#include "support/BuildFixture.h"

namespace {

constexpr int kLinesPerPage = 500;

std::string Line(const std::string& text) {
    std::string l = text;
    l.resize(200, ' ');
    l += '\n';
    return l;
}

// Every fourth line is top-level code; the others define a word that calls the word before it.
std::vector<std::string> Program(int lines) {
    std::vector<std::string> pages;
    std::string page;
    int word = 0;
    for (int i = 0; i < lines; ++i) {
        std::string text;
        if (i % 4 == 3) {
            text.append("W").append(std::to_string(word - 1)).append(" DROP 5 0 DO DUP 1+ LOOP ( top level )");
        } else {
            text.append(": W").append(std::to_string(word)).append(" ");
            if (word == 0)
                text.append("DUP");
            else
                text.append("W").append(std::to_string(word - 1));
            text.append(" DUP IF 1+ ELSE 2* THEN ").append(std::to_string(i % 97));
            text.append(" 0 DO DUP DROP LOOP BEGIN 1- DUP 0= UNTIL ; \\ w");
            ++word;
        }
        page += Line(text);
        if ((i + 1) % kLinesPerPage == 0) {
            pages.push_back(std::move(page));
            page.clear();
        }
    }
    if (!page.empty()) pages.push_back(std::move(page));
    return pages;
}

// The link's report is not part of what is measured.
struct Setup : tvrtest::BuildFixture {
    Setup() { Linker.SetErrorOutput(nullptr); }
};

void BM_Compile(benchmark::State& state) {
    const std::vector<std::string> pages = Program(static_cast<int>(state.range(0)));
    Setup s;
    for (auto _ : state) {
        s.messages.Clear();
        if (!s.compiler.Compile(pages)) state.SkipWithError("compile failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Compile)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CompileAndLink(benchmark::State& state) {
    const std::vector<std::string> pages = Program(static_cast<int>(state.range(0)));
    Setup s;
    for (auto _ : state) {
        s.messages.Clear();
        if (!s.compiler.Compile(pages) || !Linker.Link(Options)) state.SkipWithError("compile or link failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompileAndLink)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
