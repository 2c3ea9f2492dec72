// The command ROM as VHDL block RAMs preloaded with the program image. Both ports read at
// once, port A at the next command's address and port B at the one after it, so that a
// two-word command is whole in one clock; the joined word is cut into opcode and operand.
#include <string>

#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/VhdlText.h"
#include "base/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

using enum COptions::EChip;

namespace {

// These strings become part of the signal names, so the declarations and the body must both take
// them from here to match.
const char* PartName(int part) { return part == 0 ? "low" : "height"; }
using vhdl::Num;
std::string Downto(std::int32_t a, std::int32_t b) { return vhdl::FormatDownto(a, b); }
std::string Zeros(std::int32_t n) { return vhdl::FormatZeros(n); }

}  // namespace

// Each of these sets wLow_ and wHigh_, the widths of the two slices a ROM word is cut into. The
// block counts follow from them, so the choice comes first.
void CROM::ChooseBlockWidthsRamb4() { vhdl::SplitWidths(true, format_.h, size_, wLow_, wHigh_); }
void CROM::ChooseBlockWidthsRamb16() { vhdl::SplitWidths(false, format_.h, size_, wLow_, wHigh_); }
void CROM::ChooseBlockWidthsSpartan6() { ChooseBlockWidthsRamb16(); }

// The low part takes the word's bits from 0 up, the high part those from wLow_ up. Each part gets
// a Words() of its own, because every call of that function moves on by one word and both parts
// must start at address 0.
void CROM::BuildInitStrings() {
    for (int part = 0; part < 2; ++part)
        initLines_[part] = vhdl::InitLines(Words(), size_, part == 0 ? 0 : wLow_, part == 0 ? wLow_ : wHigh_);
}

// Must run before WriteVhdlBody for the same program and chip: it sets the slice widths and block
// counts that the body reads. For a chip other than these three it writes nothing and leaves those
// fields as they were.
void CROM::WriteVhdlDeclarations(ui::Lines& memo) {
    const std::int32_t chip = Options.GetChip();
    if (chip == kSpartan2) ChooseBlockWidthsRamb4();
    else if (chip == kSpartan3) ChooseBlockWidthsRamb16();
    else if (chip == kSpartan6) ChooseBlockWidthsSpartan6();
    else return;
    nLow_ = vhdl::BlockCount(size_, vhdl::BlockDepth(chip, static_cast<std::int32_t>(wLow_)));
    // A count of 0 makes every later loop skip the high part when one slice holds the whole word.
    nHigh_ = wHigh_ != 0 ? vhdl::BlockCount(size_, vhdl::BlockDepth(chip, static_cast<std::int32_t>(wHigh_))) : 0;

    const std::int32_t e = static_cast<std::int32_t>(GetAddressBits());
    const std::int32_t h = static_cast<std::int32_t>(format_.h);
    for (int part = 0; part < 2; ++part) {
        const std::int32_t w = static_cast<std::int32_t>(part == 0 ? wLow_ : wHigh_);
        const std::uint32_t blocks = part == 0 ? nLow_ : nHigh_;
        const std::string pn = PartName(part);
        for (std::uint32_t j = 0; j < blocks; ++j) {
            const std::string js = Num(j);
            memo.Add("   signal tv_rom_a_" + pn + "_" + js + (part == 0 ? "," : ", ") + "tv_rom_b_" + pn + "_" + js +
                     " : std_logic_vector" + Downto(w - 1, 0) + ";");
            memo.Add("   signal tv_rom_a_" + pn + "_spartan6_" + js + ",tv_rom_b_" + pn + "_spartan6_" + js +
                     " : std_logic_vector(31 downto 0);");
            // Select signals are needed only to choose among several blocks; a lone block has its
            // reset tied to '0' in WriteRomBlocks.
            if (blocks > 1)
                memo.Add("   signal tv_en_rom_" + pn + "_a_" + js + ", tv_en_rom_" + pn + "_b_" + js + " : std_logic;");
            if (chip != kSpartan6) {
                const std::string key = "RAMB_S" + Num(w) + "_S" + Num(w);
                // Ram keeps the register of declared components, so a width that both parts use,
                // or that was registered before, is declared once in the text.
                if (!Ram.IsComponentRegistered(key)) {
                    Ram.RegisterComponent(key);
                    vhdl::WriteBlockComponent(memo, chip, w, static_cast<std::int32_t>(vhdl::BlockAddressBits(chip, w)),
                                              "             ");
                }
            }
        }
    }
    for (int part = 0; part < 2; ++part) {
        const std::int32_t w = static_cast<std::int32_t>(part == 0 ? wLow_ : wHigh_);
        const std::uint32_t blocks = part == 0 ? nLow_ : nHigh_;
        const std::int32_t a = static_cast<std::int32_t>(vhdl::BlockAddressBits(chip, w));
        const std::string pn = PartName(part);
        // The block has more address inputs than the ROM has address bits, so a padded address
        // signal is needed. WriteVhdlBody drives it and WriteRomBlocks connects it under the same
        // test of e against a; the three must stay in step.
        if (e < a && blocks != 0)
            memo.Add("   signal tv_rom_addr_a_" + pn + ", tv_rom_addr_b_" + pn + " : std_logic_vector" +
                     Downto(a - 1, 0) + ";");
    }
    memo.Add("   signal tv_rom_a, tv_rom_b : std_logic_vector" + Downto(h - 1, 0) + ";");
    memo.Add("   signal tv_rom : std_logic_vector" + Downto(2 * h - 1, 0) + ";");
    memo.Add("   signal tv_kod1 : std_logic_vector" + Downto(static_cast<std::int32_t>(format_.k1) - 1, 0) + ";");
    memo.Add("   signal tv_kod2 : std_logic_vector" + Downto(static_cast<std::int32_t>(format_.k2) - 1, 0) + ";");
}

void CROM::WriteVhdlBody(ui::Lines& memo) {
    // An empty program has no blocks to read, so opcode and operand are held at zero.
    if (size_ == 0) {
        memo.Add("   tv_kod1 <= (others => '0');");
        memo.Add("   tv_kod2 <= (others => '0');");
        return;
    }
    const std::int32_t chip = Options.GetChip();
    memo.Add("--команды нового процессора"_cp);
    // Must come before the blocks are written, as they take their contents from initLines_.
    BuildInitStrings();
    const std::int32_t e = static_cast<std::int32_t>(GetAddressBits());
    const std::int32_t h = static_cast<std::int32_t>(format_.h);
    for (int part = 0; part < 2; ++part) {
        const std::int32_t w = static_cast<std::int32_t>(part == 0 ? wLow_ : wHigh_);
        const std::uint32_t blocks = part == 0 ? nLow_ : nHigh_;
        const std::int32_t a = static_cast<std::int32_t>(vhdl::BlockAddressBits(chip, w));
        // With e >= a the block ports take their address bits straight from the address signals,
        // and a part without blocks has no such signal declared.
        if (!(e < a && blocks != 0)) continue;
        const std::string pn = PartName(part);
        for (int port = 0; port < 2; ++port) {
            const std::string sig = std::string("   tv_rom_addr_") + (port == 0 ? "a_" : "b_") + pn + " <= (";
            const std::string next = port == 0 ? "tv_address_commands_next" : "tv_address_commands_next1";
            // Either form fills a bits. With a = 11 and z = 3, e = 7 gives one zero, the address
            // and three zeros; e = 9 does not fit above the low bits and gives two zeros and the
            // address. WriteRomBlocks then adds three zeros on top in the first case and below in
            // the second, so the address starts at bit 3 of the 14 both times.
            if (chip == kSpartan6) {
                const std::int32_t z = static_cast<std::int32_t>(vhdl::Spartan6LowBits(w));
                // The word address goes to bits 13 downto z of the block; see the RAM.
                if (e <= a - z) memo.Add(sig + Zeros(a - e - z) + " & " + next + " & " + Zeros(z) + ");");
                else memo.Add(sig + Zeros(a - e) + " & " + next + ");");
            } else {
                memo.Add(sig + Zeros(a - e) + " & " + next + ");");
            }
        }
    }
    if (chip == kSpartan2) WriteSpartan2Blocks(memo);
    else if (chip == kSpartan3) WriteSpartan3Blocks(memo);
    else if (chip == kSpartan6) WriteSpartan6Blocks(memo);
    // The INIT lines are in the text now; the next VHDL makes them anew.
    for (auto& part : initLines_) part = vhdl::InitLines();
    memo.Add("   tv_rom <= tv_rom_a & tv_rom_b;");
    // With k1 = 5, k2 = 10 and h = 8 the opcode is bits 15 downto 11 and the operand bits 9 downto
    // 0; bit 10 is the gap. The joined word 0x0923 gives opcode 1 and operand 0x123.
    memo.Add("   tv_kod1 <= tv_rom" + Downto(2 * h - 1, 2 * h - static_cast<std::int32_t>(format_.k1)) + ";");
    memo.Add("   tv_kod2 <= tv_rom" + Downto(static_cast<std::int32_t>(format_.k2) - 1, 0) + ";");
}

namespace {

// What WriteRomBlocks needs of the ROM. w, n and init are indexed by part, 0 low and 1 high; init
// points at the ROM's own lines and is not owned.
struct SRomBlocks {
    std::int32_t chip;
    std::int32_t e, h;
    std::uint32_t w[2];
    std::uint32_t n[2];
    vhdl::InitLines* init;
};

// Writes one block instance after another for each part, gathering the block outputs in orA and
// orB, and ends the part by assigning these to its bits of tv_rom_a and tv_rom_b. The INIT lines
// are made as the blocks are written, so each text needs a fresh BuildInitStrings.
void WriteRomBlocks(ui::Lines& memo, const SRomBlocks& g) {
    const std::int32_t chip = g.chip;
    const std::int32_t e = g.e, h = g.h;
    const std::int32_t wl = static_cast<std::int32_t>(g.w[0]);
    const char* R = chip == kSpartan3 ? "SSR" : "RST";
    const std::string z64(64, '0');
    for (int part = 0; part < 2; ++part) {
        const std::int32_t w = static_cast<std::int32_t>(g.w[part]);
        const std::uint32_t blocks = g.n[part];
        const std::int32_t a = static_cast<std::int32_t>(vhdl::BlockAddressBits(chip, w));
        const std::string pn = PartName(part);
        std::string orA, orB;
        for (std::uint32_t j = 0; j < blocks; ++j) {
            const std::string js = Num(j);
            const std::string label = "tv_rom_" + Num(part) + "_" + js;
            vhdl::WriteBlockGenerics(memo, chip, label, w, blocks, g.init[part], z64, "       ", false);
            memo.Add("  port map(DIA => (others => '0'), DIB => (others => '0'),");
            // Spartan-3 blocks narrower than 8 bits have no parity ports to connect.
            if (chip == kSpartan6 || (chip == kSpartan3 && w >= 8)) memo.Add("           DIPA => (others => '0'), DIPB => (others => '0'),");
            // With several blocks the reset input does the selecting: a block not addressed is
            // reset at the clock edge and puts out zeros, so the outputs can simply be joined with
            // "or".
            if (blocks == 1)
                memo.Add(std::string("           ") + R + "A => '0', " + R + "B => '0',");
            else
                memo.Add(std::string("           ") + R + "A => tv_en_rom_" + pn + "_a_" + js + ", " + R +
                         "B => tv_en_rom_" + pn + "_b_" + js + ",");
            if (chip == kSpartan6) {
                memo.Add("           REGCEA => '0', REGCEB => '0',");
                // Spartan-6 has a write enable per byte, hence four bits. On every chip the writes
                // stay off and both ports only read.
                memo.Add("           WEA => \"0000\", WEB => \"0000\", ENA => '1', ENB => '1', CLKA => clk, CLKB => clk,");
            } else {
                memo.Add("           WEA => '0', WEB => '0', ENA => '1', ENB => '1', CLKA => clk, CLKB => clk,");
            }
            std::string addrA, addrB;
            if (e < a) {
                addrA = "tv_rom_addr_a_" + pn;
                addrB = "tv_rom_addr_b_" + pn;
                // The Spartan-6 address port is 14 bits wide whatever the data width, so the a
                // bits are filled up to 14.
                if (chip == kSpartan6 && a != 14) {
                    const std::int32_t z = 14 - a;
                    // The word address sits above the z low bits the port ignores.
                    if (e <= a - z) {
                        addrA = "(" + Zeros(z) + " & " + addrA + ")";
                        addrB = "(" + Zeros(z) + " & " + addrB + ")";
                    } else {
                        addrA = "(" + addrA + " & " + Zeros(z) + ")";
                        addrB = "(" + addrB + " & " + Zeros(z) + ")";
                    }
                }
            } else {
                // The low a address bits go to every block of the part; the bits above them, if
                // any, choose the block.
                addrA = "tv_address_commands_next" + vhdl::FormatRange(a - 1, 0);
                addrB = "tv_address_commands_next1" + vhdl::FormatRange(a - 1, 0);
                if (chip == kSpartan6 && a != 14) {
                    addrA = "(" + addrA + " & " + Zeros(14 - a) + ")";
                    addrB = "(" + addrB + " & " + Zeros(14 - a) + ")";
                }
            }
            memo.Add("           ADDRA => " + addrA + ", ADDRB => " + addrB + ",");
            const std::string outA = "tv_rom_a_" + pn + (chip == kSpartan6 ? "_spartan6_" : "_") + js;
            const std::string outB = "tv_rom_b_" + pn + (chip == kSpartan6 ? "_spartan6_" : "_") + js;
            memo.Add("           DOA => " + outA + ", DOB => " + outB + ");");
            if (chip == kSpartan6) {
                // The Spartan-6 data port has 32 bits, of which the slice uses the low w.
                memo.Add("   tv_rom_a_" + pn + "_" + js + " <= " + outA + Downto(w - 1, 0) + ";");
                memo.Add("   tv_rom_b_" + pn + "_" + js + " <= " + outB + Downto(w - 1, 0) + ";");
            }
            std::string slice;
            // A block may be wider than the bits left for it. With h = 13 and slices of 8 and 8,
            // the high part takes only bits 4 downto 0 of its blocks, which fill bits 12 downto 8
            // of the word.
            if (part == 0 && h < wl) slice = Downto(h - 1, 0);
            if (part == 1 && h < wl + w) slice = Downto(h - wl - 1, 0);
            if (j != 0) {
                orA += " or ";
                orB += " or ";
            }
            orA += "tv_rom_a_" + pn + "_" + js + slice;
            orB += "tv_rom_b_" + pn + "_" + js + slice;
            if (blocks > 1) {
                // A single select bit is written as an index and compared with a one-bit value,
                // several as a range. With a = 11, e = 12 tests bit 11 alone, while e = 13
                // compares bits 12 downto 11 with the block number. The signal is '0' for the
                // block addressed, since it drives a reset.
                const std::string sel = e - a <= 1 ? "(" + Num(e - 1) + ")" : vhdl::FormatRange(e - 1, a);
                const std::string bits = e - a <= 1 ? vhdl::FormatBinary(j, 1) : vhdl::FormatBinary(j, e - a);
                memo.Add("   tv_en_rom_" + pn + "_a_" + js + " <= '0' when tv_address_commands_next" + sel + " = " + bits +
                         " else '1';");
                memo.Add("   tv_en_rom_" + pn + "_b_" + js + " <= '0' when tv_address_commands_next1" + sel + " = " +
                         bits + " else '1';");
            }
        }
        if (part == 0) {
            if (h < wl) {
                memo.Add("   tv_rom_a <= " + orA + ";");
                memo.Add("   tv_rom_b <= " + orB + ";");
            } else {
                memo.Add("   tv_rom_a" + Downto(wl - 1, 0) + " <= " + orA + ";");
                memo.Add("   tv_rom_b" + Downto(wl - 1, 0) + " <= " + orB + ";");
            }
        } else if (!orA.empty()) {
            // Reached only when the high part has blocks; otherwise the low part has already
            // assigned the whole word.
            memo.Add("   tv_rom_a" + Downto(h - 1, wl) + " <= " + orA + ";");
            memo.Add("   tv_rom_b" + Downto(h - 1, wl) + " <= " + orB + ";");
        }
    }
}

}  // namespace

// The first value is the chip number that WriteRomBlocks compares with the kSpartan constants, so
// it must agree with COptions::EChip. The widths and counts must already be set by
// WriteVhdlDeclarations.
void CROM::WriteSpartan2Blocks(ui::Lines& memo) {
    WriteRomBlocks(memo, {0, static_cast<std::int32_t>(GetAddressBits()), static_cast<std::int32_t>(format_.h),
                          {wLow_, wHigh_}, {nLow_, nHigh_}, initLines_});
}
void CROM::WriteSpartan3Blocks(ui::Lines& memo) {
    WriteRomBlocks(memo, {1, static_cast<std::int32_t>(GetAddressBits()), static_cast<std::int32_t>(format_.h),
                          {wLow_, wHigh_}, {nLow_, nHigh_}, initLines_});
}
void CROM::WriteSpartan6Blocks(ui::Lines& memo) {
    WriteRomBlocks(memo, {2, static_cast<std::int32_t>(GetAddressBits()), static_cast<std::int32_t>(format_.h),
                          {wLow_, wHigh_}, {nLow_, nHigh_}, initLines_});
}
