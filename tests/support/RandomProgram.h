#pragma once
// Random programs for the property tests: every primitive, literals at the edges of the data
// width, RAM cells and an output port, IF/ELSE, DO/LOOP, BEGIN/UNTIL, calls and QUIT, on a
// random chip, width, signedness and stack depths. The same seed makes the same program.
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "vhdl/vhdl_fixture.h"

namespace tvrtest {

class CProgramMaker {
public:
    explicit CProgramMaker(std::uint32_t seed) : rng_(seed) {}

    SProgram Make() {
        SProgram p;
        p.chip = Pick(3);
        static const std::int32_t widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24, 31, 32};
        p.width = widths[Pick(sizeof widths / sizeof widths[0])];
        p.sign = Pick(2) == 1;
        p.dataDepth = 4 + Pick(9);
        p.returnDepth = 4 + Pick(9);
        width_ = p.width;
        sign_ = p.sign;
        p.cells = {{"X", "1", "variable", Literal()}, {"Y", "1", "variable", Literal()},
                   {"B", "3", "variable", Literal() + ", " + Literal() + ", " + Literal()}};
        p.ports = {{"led", std::to_string(p.width), "", "", "", "1", ""}};
        words_ = 0;
        for (int w = 0; w < 2; ++w) {
            p.lines.push_back(Line(": w" + std::to_string(w) + " ", 1, " ;"));
            ++words_;
        }
        for (int l = 0; l < 3; ++l) p.lines.push_back(Line("", 0, ""));
        if (Pick(2) == 0) p.lines.back() += " QUIT";  // a restart that keeps what was stored
        return p;
    }

private:
    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }

    // A number for this width: at its edges, small, or anywhere in its range.
    std::string Literal() {
        const std::int64_t top = width_ == 32 ? (std::int64_t{1} << 32) - 1 : (std::int64_t{1} << width_) - 1;
        const std::int64_t half = (top + 1) / 2;
        std::int64_t v = 0;
        switch (Pick(8)) {
        case 0: v = 0; break;
        case 1: v = 1; break;
        case 2: v = 2 + Pick(3); break;
        case 3: v = sign_ ? -1 : top; break;
        case 4: v = sign_ ? half - 1 : top - 1; break;
        case 5: v = sign_ ? -half : half; break;
        case 6: v = sign_ ? -(2 + Pick(3)) : half - 1; break;
        default: v = static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(top + 1)) - (sign_ ? half : 0); break;
        }
        return std::to_string(v);
    }

    std::string Item(int depth) {
        static const char* const unary[] = {"NOT", "0=", "0<", "0>", "2*", "2/", "ABS", "NEGATE", "1+", "1-", "2+", "2-", "DUP", "DROP"};
        static const char* const binary[] = {"+", "-", "*", "AND", "OR", "XOR", "=", "<>", "<", ">", "<=", ">=", "MIN", "MAX",
                                             "SWAP", "OVER"};
        switch (Pick(12)) {
        case 0: case 1: case 2: return Literal();
        case 3: case 4: return unary[Pick(sizeof unary / sizeof unary[0])];
        case 5: case 6: return Literal() + " " + binary[Pick(sizeof binary / sizeof binary[0])];
        case 7: {
            static const char* const ram[] = {"X @", "Y @", "B @", "B 1+ @", "B 2+ @", "DUP X !", "DUP Y !",
                                              "DUP B 2+ !", "DUP led !", "led @", "ROT", ">R R>", "DUP >R R@ R> DROP"};
            return ram[Pick(sizeof ram / sizeof ram[0])];
        }
        case 8:
            if (depth < 2) return "IF " + Body(depth + 1, 1 + Pick(3)) + " ELSE " + Body(depth + 1, 1 + Pick(3)) + " THEN";
            return "DUP";
        case 9:
            if (depth < 2) return std::to_string(1 + Pick(3)) + " 0 DO " + Body(depth + 1, 1 + Pick(3)) + " LOOP";
            return "1+";
        case 10:
            if (depth < 2) return std::to_string(1 + Pick(3)) + " BEGIN 1- DUP 0= UNTIL DROP";
            return "1-";
        default:
            return words_ > 0 ? "w" + std::to_string(Pick(static_cast<std::size_t>(words_))) : "SWAP";
        }
    }

    // A structure must close on its own line, and a line holds at most 200 characters.
    std::string Line(const std::string& head, int depth, const std::string& tail) {
        for (;;) {
            std::string l = head + Body(depth, 4 + Pick(8)) + tail;
            if (l.size() <= 190) return l;
        }
    }

    std::string Body(int depth, int items) {
        std::string s;
        for (int i = 0; i < items; ++i) s += (i ? " " : "") + Item(depth);
        return s;
    }

    std::mt19937 rng_;
    std::int32_t width_ = 8;
    bool sign_ = false;
    int words_ = 0;
};

inline std::string Describe(const SProgram& p) {
    std::ostringstream o;
    o << "chip " << p.chip << ", width " << p.width << (p.sign ? " signed" : " unsigned") << ", stacks " << p.dataDepth
      << "/" << p.returnDepth << "\nRAM:";
    for (const auto& c : p.cells) o << " " << c[0] << "=" << c[3];
    o << "\n";
    for (const std::string& l : p.lines) o << l << "\n";
    return o.str();
}

}  // namespace tvrtest
