#pragma once
// Random programs for the property tests: every visible primitive of the table
// (core/Primitives.h), so that a new word is in them without a list here, literals at the
// edges of the data width, RAM cells and an output port, IF/ELSE, DO/LOOP, BEGIN/UNTIL, calls
// and QUIT, on a random chip, width, signedness and stack depths. The same seed makes the
// same program.
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Primitives.h"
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
        // A word that goes elsewhere: QUIT, a restart that keeps what was stored.
        if (Pick(2) == 0) p.lines.back() += " " + Draw(Words().last);
        return p;
    }

private:
    // The visible primitives by where a program may put them, from the table's columns: a
    // word that goes on to the next command goes anywhere (a word that pushes onto the return
    // stack only before one that takes from it, and the other way round, so that a word still
    // returns where it was called from); one that goes elsewhere (QUIT) ends the program.
    struct SWords {
        std::vector<std::string> plain, toReturn, fromReturn, last;
    };
    static const SWords& Words() {
        static const SWords words = [] {
            SWords w;
            for (int i = 0; i < kOpCount; ++i) {
                const SPrimitive& row = PrimitiveOf(static_cast<EOp>(i));
                if (!row.visible) continue;
                const std::string name(row.name);
                if (row.next != ENext::Fall)
                    w.last.push_back(name);
                else if (row.ret == EReturn::Pop)
                    w.fromReturn.push_back(name);
                else if (row.ret != EReturn::None)
                    w.toReturn.push_back(name);
                else
                    w.plain.push_back(name);
            }
            return w;
        }();
        return words;
    }

    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }
    const std::string& Draw(const std::vector<std::string>& from) {
        return from[static_cast<std::size_t>(Pick(from.size()))];
    }

    // A cell's or the port's data address.
    std::string Address() {
        static const char* const kAddresses[] = {"X", "Y", "B", "B 1+", "B 2+", "led"};
        return kAddresses[Pick(sizeof kAddresses / sizeof kAddresses[0])];
    }

    // A word that goes on to the next command, with what it takes: a data address for one
    // that reads the bus at T (@), a value and an address for one that takes two cells (!), a
    // literal or what is on the stack for the others.
    std::string Plain(const std::string& word) {
        switch (PrimitiveOf(OpFromName(word)).effect) {
        case EStackEffect::TopBus: return Address() + " " + word;
        case EStackEffect::Pop2:
            return (Pick(2) == 0 ? std::string("DUP") : Literal()) + " " + Address() + " " + word;
        default: return Pick(2) == 0 ? word : Literal() + " " + word;
        }
    }

    // Any visible word that goes on to the next command, all alike likely.
    std::string Primitive() {
        const SWords& w = Words();
        std::size_t i = static_cast<std::size_t>(Pick(w.plain.size() + w.toReturn.size() + w.fromReturn.size()));
        if (i < w.plain.size()) return Plain(w.plain[i]);
        i -= w.plain.size();
        const bool to = i < w.toReturn.size();
        const std::string& push = to ? w.toReturn[i] : Draw(w.toReturn);
        const std::string& pop = to ? Draw(w.fromReturn) : w.fromReturn[i - w.toReturn.size()];
        std::string between;
        for (int k = Pick(3); k > 0; --k) between += " " + Plain(Draw(w.plain));
        return push + between + " " + pop;
    }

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
        switch (Pick(12)) {
        case 0: case 1: case 2: return Literal();
        case 3: case 4: case 5: case 6: return Primitive();
        case 7: {
            static const char* const ram[] = {"X @", "Y @", "B @", "B 1+ @", "B 2+ @", "DUP X !", "DUP Y !",
                                              "DUP B 2+ !", "DUP led !", "led @"};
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
