// The RAM as VHDL block RAMs, the block geometry and split rule it shares with the ROM, the
// component registry, and the literal and range helpers every emitter writes with.
#include <algorithm>
#include <string>

#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Cstackdata.h"
#include "core/VhdlText.h"
#include "base/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

using enum COptions::EChip;

namespace vhdl {

// The result is the base-2 logarithm of block bits divided by port width: 4,096 / 8 = 512 words
// need 9 bits, 16,384 / 8 = 2,048 words need 11. An unsupported width gives 0, which BlockDepth
// and BlockCount carry on as no depth and no blocks.
std::uint32_t BlockAddressBits(std::int32_t chip, std::int32_t portWidth) {
    // Spartan 2 blocks hold 4,096 bits, the RAMB16 blocks 16,384; a 32-bit port exists only
    // in the RAMB16 geometry (512 words), which Spartan 2 borrows.
    switch (portWidth) {
        case 1: return chip == kSpartan2 ? 12 : 14;
        case 2: return chip == kSpartan2 ? 11 : 13;
        case 4: return chip == kSpartan2 ? 10 : 12;
        case 8: return chip == kSpartan2 ? 9 : 11;
        case 16: return chip == kSpartan2 ? 8 : 10;
        case 32: return 9;
        default: return 0;
    }
}

// One INIT line holds 256 bits, so 16 lines fill 4,096 bits and 64 lines fill 16,384.
std::uint32_t BlockInitLines(std::int32_t chip) { return chip == kSpartan2 ? 16 : 64; }

std::uint32_t BlockDepth(std::int32_t chip, std::int32_t portWidth) {
    std::uint32_t a = BlockAddressBits(chip, portWidth);
    // The zero case is kept apart because 1 << 0 would turn an unsupported width into a block one
    // word deep.
    return a == 0 ? 0 : (1u << a);
}

std::uint32_t Spartan6LowBits(std::int32_t portWidth) {
    std::uint32_t a = BlockAddressBits(kSpartan6, portWidth);
    // The Spartan 6 address port has 14 bits for every width, with the word address at the top. A
    // 16-bit port uses 10 of them and leaves 4 low bits; a 1-bit port leaves none.
    return a == 0 ? 0 : 14 - a;
}

void SplitWidths(bool ramb4, std::uint32_t w, std::uint32_t n, std::uint32_t& low,
                 std::uint32_t& high) {
    // For a width outside 1 to 32 both results keep the values the caller passed in.
    if (w == 0 || w > 32) return;
    // While the words fit one block of the rounded-up width, take one part of that width;
    // beyond it, the power of two below plus the remainder rounded up.
    auto pick = [&](std::uint32_t limit, std::uint32_t lo, std::uint32_t hi, std::uint32_t whole) {
        // For 10-bit words in RAMB16 blocks the limit is 1,024. 1,000 words take one 16-bit part;
        // 1,500 words would need two such blocks, but fit one 8-bit block and one 2-bit block,
        // both at least 2,048 deep. Exactly 1,024 words still take the whole width.
        if (n > limit) {
            low = lo;
            high = hi;
        } else {
            low = whole;
            high = 0;
        }
    };
    // These depths are the limits handed to pick and must agree with BlockAddressBits: 2^9 and
    // 2^11 words at 8 bits, 2^8 and 2^10 at 16 bits. The 512 used further down is likewise the
    // depth of a 32-bit RAMB16 port.
    const std::uint32_t t8 = ramb4 ? 512 : 2048;   // depth of an 8-bit block
    const std::uint32_t t16 = ramb4 ? 256 : 1024;  // of a 16-bit block
    if (w == 1) { low = 1; high = 0; }
    else if (w == 2) { low = 2; high = 0; }
    else if (w <= 4) { low = 4; high = 0; }
    else if (w == 5) pick(t8, 4, 1, 8);
    else if (w == 6) pick(t8, 4, 2, 8);
    else if (w <= 8) { low = 8; high = 0; }
    else if (w == 9) pick(t16, 8, 1, 16);
    else if (w == 10) pick(t16, 8, 2, 16);
    else if (w <= 12) pick(t16, 8, 4, 16);
    else if (w <= 16) { low = 16; high = 0; }
    else if (ramb4) {
        // RAMB4 has no 32-bit port, so words above 16 bits are split whatever their number: 22
        // bits become 16 + 8, with two bits of the high part left over.
        low = 16;
        high = w == 17 ? 1 : w == 18 ? 2 : w <= 20 ? 4 : w <= 24 ? 8 : 16;
    } else if (w == 17) pick(512, 16, 1, 32);
    else if (w == 18) pick(512, 16, 2, 32);
    else if (w <= 20) pick(512, 16, 4, 32);
    else if (w <= 24) pick(512, 16, 8, 32);
    else { low = 32; high = 0; }
}

std::uint32_t BlockCount(std::uint32_t words, std::uint32_t depth) {
    if (depth == 0) return 0;
    // Rounds up without adding depth - 1, which could overflow: 1,500 words at depth 1,024 give 1
    // plus 1 for the remaining 476.
    return words / depth + (words % depth != 0 ? 1 : 0);
}

// Nothing is read here. Next draws the words one at a time from the source and counts them off in
// left_, so the source is called at most words times, in address order.
InitLines::InitLines(std::function<std::uint32_t()> next, std::uint64_t words, std::uint32_t offset,
                     std::uint32_t partWidth)
    : next_(std::move(next)), left_(words), offset_(offset), width_(partWidth) {}

void InitLines::Next(char (&digits)[64]) {
    static const char kHex[] = "0123456789ABCDEF";
    // The line's 256 bits, stream bit 0 lowest: bit s of the part's stream is bit
    // (offset + s mod partWidth) of word s / partWidth, 0 at and above bit 32.
    std::uint64_t line[4] = {0, 0, 0, 0};
    std::uint32_t have = 0;
    auto put = [&](std::uint64_t v, std::uint32_t n) {
        while (n != 0 && have < 256) {
            // A piece never crosses a 64-bit element of line and never exceeds 32 bits, so neither
            // the shift that builds the mask nor the one into place can reach 64.
            const std::uint32_t take = std::min({n, 32u, 64 - have % 64});
            line[have / 64] |= (v & ((std::uint64_t{1} << take) - 1)) << (have % 64);
            v >>= take;
            n -= take;
            have += take;
        }
        // Widths that divide 256 leave nothing over. With 24-bit parts ten words fill 240 bits,
        // the eleventh gives 16 more, and its upper 8 bits start the next line.
        carry_ = v;  // what the line had no room for opens the next one
        carried_ = n;
    };
    if (carried_ != 0) put(carry_, carried_);
    // Once the words run out the rest of the line stays zero, so a partly filled block is padded
    // and further calls give lines of zeros.
    while (have < 256 && left_ != 0 && width_ != 0) {
        const std::uint32_t word = next_();
        --left_;
        // Shifting a 32-bit word by 32 or more is undefined, so such an offset yields 0. Bits
        // above the part's width need no mask here, as put takes just width_ of them.
        put(offset_ < 32 ? word >> offset_ : 0u, width_);
    }
    // The lowest digit goes to the right end, as a VHDL hex literal expects. With 8-bit words 12
    // and 34 (hex) coming first, the line ends in 3412. The 64 characters carry no terminating
    // zero.
    for (int d = 0; d < 64; ++d) digits[63 - d] = kHex[(line[d / 16] >> (d % 16 * 4)) & 15];
}

// Reading moves init forward, so a second call with the same reader continues with the words of
// the next block. lastEnd decides whether the generic list closes after the last line or goes on
// with further entries.
void WriteInitGenerics(ui::Lines& memo, InitLines& init, std::uint32_t lines, const char* lastEnd) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string line;  // one buffer for every line: a big program has thousands
    char digits[64];
    for (std::uint32_t k = 0; k < lines; ++k) {
        init.Next(digits);
        line.assign("       INIT_");
        // The line number is written as two hex digits: k = 26 gives INIT_1A.
        line += kHex[(k >> 4) & 15];
        line += kHex[k & 15];
        line += " => X\"";
        line.append(digits, sizeof digits);
        line += '"';
        line += k + 1 == lines ? lastEnd : ",";
        memo.Add(line);
    }
}

}  // namespace vhdl

using vhdl::BlockCount;
using vhdl::Num;

// ---- Geometry and registry ----------------------------------------------------------------

std::uint32_t CRAM::GetBlockDepth(std::int32_t portWidth) const {
    return vhdl::BlockDepth(Options.GetChip(), portWidth);
}

std::uint32_t CRAM::GetBlockAddressBits(std::int32_t portWidth) const {
    return vhdl::BlockAddressBits(Options.GetChip(), portWidth);
}

// The split depends on the data width and the cell count, so both must be final before any of
// these three runs. Spartan 6 shares the RAMB16 rule, as its blocks have the same 16,384 data
// bits.
void CRAM::ChooseBlockWidthsRamb16() { vhdl::SplitWidths(false, width_, cellCount_, wLow_, wHigh_); }
void CRAM::ChooseBlockWidthsRamb4() { vhdl::SplitWidths(true, width_, cellCount_, wLow_, wHigh_); }
void CRAM::ChooseBlockWidthsSpartan6() { ChooseBlockWidthsRamb16(); }

// Adds without looking for duplicates; a writer asks IsComponentRegistered first, as
// WriteVhdlDeclarations does.
void CRAM::RegisterComponent(const std::string& key) { componentKeys_.push_back(key); }

bool CRAM::IsComponentRegistered(const std::string& key) const {
    return std::find(componentKeys_.begin(), componentKeys_.end(), key) != componentKeys_.end();
}

// Each part gets a reader with its own position, so low and high pass over the image
// independently. For 10-bit words split 8 + 2, the low part takes bits 7 to 0 and the high part
// starts at bit 8. The readers refer to current_ and not to a copy, so the image must keep its
// size until the blocks are written.
void CRAM::BuildInitStrings() {
    // Made from the cells as the blocks are written, a line at a time.
    for (int part = 0; part < 2; ++part)
        initLines_[part] = vhdl::InitLines([this, at = std::size_t{0}]() mutable { return current_[at++]; },
                                           current_.size(), part == 0 ? 0 : wLow_, part == 0 ? wLow_ : wHigh_);
}

// ---- RAM VHDL -----------------------------------------------------------------------------

namespace {

// These words become part of the signal names, so the declarations and the body must both take
// them from here. "height" is the spelling in the generated VHDL.
const char* PartName(int part) { return part == 0 ? "low" : "height"; }

}  // namespace

// Must run before WriteVhdlBody: it chooses the part widths and block counts that the body only
// reads. For a chip outside the three families it returns without writing or changing anything.
void CRAM::WriteVhdlDeclarations(ui::Lines& memo) {
    const std::int32_t chip = Options.GetChip();
    if (chip == kSpartan2) ChooseBlockWidthsRamb4();
    else if (chip == kSpartan3) ChooseBlockWidthsRamb16();
    else if (chip == kSpartan6) ChooseBlockWidthsSpartan6();
    else return;
    const std::uint32_t n = cellCount_;
    // The parts can need different numbers of blocks, because a narrower port is deeper. 3,000
    // words split 8 + 2 in RAMB16 blocks take two low blocks of 2,048 and one high block of 8,192.
    nLow_ = BlockCount(n, GetBlockDepth(static_cast<std::int32_t>(wLow_)));
    nHigh_ = wHigh_ != 0 ? BlockCount(n, GetBlockDepth(static_cast<std::int32_t>(wHigh_))) : 0;

    const std::uint32_t W = width_;
    const std::uint32_t dab = Program.GetDataAddressBits();
    for (int part = 0; part < 2; ++part) {
        const std::uint32_t w = part == 0 ? wLow_ : wHigh_;
        const std::uint32_t blocks = part == 0 ? nLow_ : nHigh_;
        const std::uint32_t a = GetBlockAddressBits(static_cast<std::int32_t>(w));
        for (std::uint32_t j = 0; j < blocks; ++j) {
            const std::string pj = std::string(PartName(part)) + "_" + Num(j);
            memo.Add("   signal tv_ram_" + pj + " : std_logic_vector" +
                     vhdl::FormatDownto(static_cast<std::int32_t>(w) - 1, 0) + ";");
            memo.Add("   signal tv_ram_" + std::string(PartName(part)) + "_spartan6_" + Num(j) +
                     " : std_logic_vector(31 downto 0);");
            // A select signal exists only where there is something to choose between;
            // WriteRamBlocks uses the same test before it names one.
            if (blocks > 1) memo.Add("   signal tv_en_ram_" + pj + " : std_logic;");
            if (chip != kSpartan6) {
                const std::string key = "RAMB_S" + Num(w) + "_S" + Num(w);
                // A VHDL component may be declared only once in the architecture. Two 16-bit RAMB4
                // parts share one declaration, and so does any other emitter that registers the
                // same key.
                if (!IsComponentRegistered(key)) {
                    RegisterComponent(key);
                    vhdl::WriteBlockComponent(memo, chip, static_cast<std::int32_t>(w), static_cast<std::int32_t>(a), "            ");
                }
            }
        }
    }
    if (chip == kSpartan6) memo.Add("   signal tv_vz4 : std_logic_vector(3 downto 0);");
    // The padded input signals are needed when the parts are wider than the data word: 7-bit words
    // in an 8-bit part, or 11-bit words in 8 + 4. The body and WriteRamBlocks repeat these
    // conditions, so a change must be made in all three places.
    if (W < wLow_ && nLow_ != 0)
        memo.Add("   signal tv_ram_di_low : std_logic_vector" +
                 vhdl::FormatDownto(static_cast<std::int32_t>(wLow_) - 1, 0) + ";");
    if (W < wLow_ + wHigh_ && nHigh_ != 0)
        memo.Add("   signal tv_ram_di_height : std_logic_vector" +
                 vhdl::FormatDownto(static_cast<std::int32_t>(wHigh_) - 1, 0) + ";");
    for (int part = 0; part < 2; ++part) {
        const std::uint32_t w = part == 0 ? wLow_ : wHigh_;
        const std::uint32_t blocks = part == 0 ? nLow_ : nHigh_;
        const std::uint32_t a = GetBlockAddressBits(static_cast<std::int32_t>(w));
        // A data address shorter than the block's address port needs a signal in which it can be
        // filled up with zeros.
        if (dab < a && blocks != 0)
            memo.Add("   signal tv_ram_addr_" + std::string(PartName(part)) + " : std_logic_vector" +
                     vhdl::FormatDownto(static_cast<std::int32_t>(a) - 1, 0) + ";");
    }
    // A store at a data address beyond the RAM's own address bits (a port's) must not reach
    // the block that the cut address would select.
    if (n != 0 && dab > GetAddressBits()) memo.Add("   signal tv_vz_ram : std_logic;");
    memo.Add("   signal tv_ram : std_logic_vector" + vhdl::FormatDownto(static_cast<std::int32_t>(W) - 1, 0) + ";");
}

void CRAM::WriteVhdlBody(ui::Lines& memo) {
    const std::int32_t chip = Options.GetChip();
    // Without cells there is no block to drive tv_ram, so it gets a constant zero for its readers.
    if (cellCount_ == 0) {
        memo.Add("   tv_ram <= (others => '0');");
        return;
    }
    memo.Add("--храниние данных"_cp);
    // The readers are used up by writing, so they are made anew for each body and must be ready
    // before the blocks are written.
    BuildInitStrings();
    const std::int32_t W = static_cast<std::int32_t>(width_);
    const std::int32_t wl = static_cast<std::int32_t>(wLow_);
    const std::int32_t wh = static_cast<std::int32_t>(wHigh_);
    const std::int32_t dab = static_cast<std::int32_t>(Program.GetDataAddressBits());
    const std::int32_t r = static_cast<std::int32_t>(GetAddressBits());
    if (W < wl && nLow_ != 0)
        memo.Add("   tv_ram_di_low <= (" + vhdl::FormatZeros(wl - W) + " & tv_stack_data(1)" +
                 vhdl::FormatDownto(W - 1, 0) + ");");
    // For 11-bit data in 8 + 4 bits this puts one zero in front of bits 10 downto 8, which makes
    // up the 4 bits of the high part.
    if (W < wl + wh && nHigh_ != 0)
        memo.Add("   tv_ram_di_height <=(" + vhdl::FormatZeros(wl + wh - W) + " & tv_stack_data(1)" +
                 vhdl::FormatDownto(W - 1, wl) + ");");
    for (int part = 0; part < 2; ++part) {
        const std::int32_t w = part == 0 ? wl : wh;
        const std::uint32_t blocks = part == 0 ? nLow_ : nHigh_;
        const std::int32_t a = static_cast<std::int32_t>(GetBlockAddressBits(w));
        // The same condition as in the declarations: an assignment without its declared signal
        // would not compile.
        if (!(dab < a && blocks != 0)) continue;
        const std::string sig = std::string("   tv_ram_addr_") + PartName(part) + " <= (";
        if (chip == kSpartan6) {
            const std::int32_t z = static_cast<std::int32_t>(vhdl::Spartan6LowBits(w));
            // The block takes the word address in bits 13 downto z. When the data address is
            // too wide for the zeros-both-sides form, the signal holds the word address and
            // the zeros go on the right at the port.
            if (dab <= a - z)
                memo.Add(sig + vhdl::FormatZeros(a - dab - z) + " & tv_address_data & " +
                         vhdl::FormatZeros(z) + ");");
            else
                memo.Add(sig + vhdl::FormatZeros(a - dab) + " & tv_address_data);");
        } else {
            memo.Add(sig + vhdl::FormatZeros(a - dab) + " & tv_address_data);");
        }
    }
    // With an 8-bit data address and 6 RAM address bits, the write strobe passes only while bits 7
    // downto 6 are zero.
    if (dab > r) {
        const std::string high = "tv_address_data" + vhdl::FormatDownto(dab - 1, r);
        memo.Add("   tv_vz_ram <= tv_vz when " + high + " = " + vhdl::VectorZeros(dab - r) +
                 " else '0';");
    }
    if (chip == kSpartan2) WriteSpartan2Blocks(memo);
    else if (chip == kSpartan3) WriteSpartan3Blocks(memo);
    else if (chip == kSpartan6) WriteSpartan6Blocks(memo);
    // The INIT lines are in the text now; the next VHDL makes them anew.
    for (auto& part : initLines_) part = vhdl::InitLines();
}

static void WriteRamBlocks(CRAM& ram, ui::Lines& memo, std::int32_t chip, std::uint32_t wLow,
                           std::uint32_t wHigh, std::uint32_t nLow, std::uint32_t nHigh,
                           vhdl::InitLines* init);

// WriteRamBlocks compares the number passed here and in the next two methods with the chip
// constants, so it must stay equal to the matching enumerator.
void CRAM::WriteSpartan2Blocks(ui::Lines& memo) {
    WriteRamBlocks(*this, memo, 0, wLow_, wHigh_, nLow_, nHigh_, initLines_);
}
void CRAM::WriteSpartan3Blocks(ui::Lines& memo) {
    WriteRamBlocks(*this, memo, 1, wLow_, wHigh_, nLow_, nHigh_, initLines_);
}
void CRAM::WriteSpartan6Blocks(ui::Lines& memo) {
    WriteRamBlocks(*this, memo, 2, wLow_, wHigh_, nLow_, nHigh_, initLines_);
}

// Writes every block of both parts, then joins their outputs into tv_ram. Port A only reads,
// clocked by clk_not; port B only writes, clocked by clk; both get the same address. Widths and
// counts must be those the declarations were written with, since the signal names and ranges
// follow from them.
static void WriteRamBlocks(CRAM& ram, ui::Lines& memo, std::int32_t chip, std::uint32_t wLowU,
                           std::uint32_t wHighU, std::uint32_t nLow, std::uint32_t nHigh,
                           vhdl::InitLines* init) {
    const std::int32_t W = static_cast<std::int32_t>(ram.GetDataWidth());
    const std::int32_t wl = static_cast<std::int32_t>(wLowU);
    const std::int32_t wh = static_cast<std::int32_t>(wHighU);
    const std::int32_t dab = static_cast<std::int32_t>(Program.GetDataAddressBits());
    const std::int32_t r = static_cast<std::int32_t>(ram.GetAddressBits());
    // Takes the gated strobe under the condition that made WriteVhdlDeclarations and WriteVhdlBody
    // create it.
    const std::string vz = dab > r ? "tv_vz_ram" : "tv_vz";
    const char* R = chip == kSpartan3 ? "SSR" : "RST";
    // The Spartan 6 block has one write enable per byte; giving all four the same strobe stores
    // the whole word at once.
    if (chip == kSpartan6) memo.Add("   tv_vz4 <= (others => " + vz + ");");
    for (int part = 0; part < 2; ++part) {
        const std::int32_t w = part == 0 ? wl : wh;
        const std::uint32_t blocks = part == 0 ? nLow : nHigh;
        const std::int32_t a = static_cast<std::int32_t>(ram.GetBlockAddressBits(w));
        const std::string pn = PartName(part);
        const bool widened = part == 0 ? W < wl : W < wl + wh;
        // Unpadded data goes straight from the top of the stack: bits wl - 1 downto 0 to the low
        // part, the remaining bits up to W - 1 to the high part.
        std::string source = widened ? "tv_ram_di_" + pn
                             : part == 0 ? "tv_stack_data(1)" + vhdl::FormatDownto(wl - 1, 0)
                                         : "tv_stack_data(1)" + vhdl::FormatDownto(W - 1, wl);
        std::string orList;
        for (std::uint32_t j = 0; j < blocks; ++j) {
            const std::string js = Num(j);
            // Each call takes one block's worth of words from init[part], so the blocks must be
            // written in rising order for block j to receive the words from j * depth on.
            vhdl::WriteBlockGenerics(memo, chip, "tv_ram_" + Num(part) + "_" + js, w, blocks, init[part],
                                     std::string(16, '0'), "           ", true);
            // Port map.
            if (chip == kSpartan6 && w != 32)
                memo.Add("  port map(DIA => (others => '0'), DIB => (" + vhdl::FormatZeros(32 - w) +
                         " & " + source + "),");
            else
                memo.Add("  port map(DIA => (others => '0'), DIB => " + source + ",");
            // Only one block may contribute to the joined output. With several, tv_en_ram is '1'
            // for an unselected block and holds its port A output at zero through the reset; a
            // lone block needs no reset.
            if (blocks == 1)
                memo.Add(std::string("           ") + R + "A => '0', " + R + "B => '0',");
            else
                memo.Add(std::string("           ") + R + "A => tv_en_ram_" + pn + "_" + js + ", " + R + "B => '1',");
            const std::string we = chip == kSpartan6 ? "WEA => \"0000\", WEB => tv_vz4" : "WEA => '0', WEB => " + vz;
            // The select signal is low for the chosen block, hence the "not": a store reaches that
            // block alone.
            const std::string enb = blocks == 1 ? "'1'" : "not tv_en_ram_" + pn + "_" + js;
            memo.Add("           " + we + ", ENA => '1', ENB => " + enb + ", CLKA => clk_not, CLKB => clk,");
            if (chip == kSpartan6) memo.Add("           REGCEA => '1', REGCEB => '1',");
            // Parity inputs exist only on ports of 8 bits and more in the 16 Kbit blocks; RAMB4
            // has none.
            if (chip != kSpartan2 && w >= 8) memo.Add("           DIPA => (others => '0'), DIPB => (others => '0'),");
            std::string addr;
            if (dab < a) {
                addr = "tv_ram_addr_" + pn;
                if (chip == kSpartan6 && a != 14) {
                    const std::int32_t z = 14 - a;
                    // The word address sits above the z low bits the port ignores.
                    addr = dab <= a - z ? "(" + vhdl::FormatZeros(z) + " & " + addr + ")"
                                        : "(" + addr + " & " + vhdl::FormatZeros(z) + ")";
                }
            } else {
                // The low a bits select the word within a block; the bits above them select the
                // block through tv_en_ram.
                addr = "tv_address_data" + vhdl::FormatDownto(a - 1, 0);
                if (chip == kSpartan6 && a != 14) addr = "(" + addr + " & " + vhdl::FormatZeros(14 - a) + ")";
            }
            memo.Add("           ADDRA => " + addr + ", ADDRB => " + addr + ",");
            if (chip == kSpartan6) {
                memo.Add("           DOA => tv_ram_" + pn + "_spartan6_" + js + ");");
                memo.Add("   tv_ram_" + pn + "_" + js + " <= tv_ram_" + pn + "_spartan6_" + js +
                         vhdl::FormatDownto(w - 1, 0) + ";");
            } else {
                memo.Add("           DOA => tv_ram_" + pn + "_" + js + ");");
            }
            if (j != 0) orList += " or ";
            orList += "tv_ram_" + pn + "_" + js;
            // Drops the padding bits again, so that every term has the width of its target: 11-bit
            // data in 8 + 4 takes bits 2 downto 0 of the high blocks.
            if (part == 0 && W < wl) orList += vhdl::FormatDownto(W - 1, 0);
            if (part == 1 && W < wl + wh) orList += vhdl::FormatDownto(W - wl - 1, 0);
            // With a = 10 and r = 11, block 1 is selected when address bit 10 is '1'. Each part
            // compares its own range, as a differs with the port width.
            if (blocks > 1)
                memo.Add("   tv_en_ram_" + pn + "_" + js + " <= '0' when tv_address_data" + vhdl::FormatRange(r - 1, a) +
                         " = " + vhdl::FormatBinary(j, r - a) + " else '1';");
        }
        if (part == 0) {
            // A low part wider than the data drives all of tv_ram; otherwise it drives only its
            // own bits and the high part the rest.
            if (W < wl) memo.Add("   tv_ram <= " + orList + ";");
            else memo.Add("   tv_ram" + vhdl::FormatDownto(wl - 1, 0) + " <= " + orList + ";");
        } else if (!orList.empty()) {
            // Without a high part the list is empty and this assignment is left out, as the low
            // part already covers the word.
            memo.Add("   tv_ram" + vhdl::FormatDownto(W - 1, wl) + " <= " + orList + ";");
        }
    }
}

namespace vhdl {

// Writes the declaration of a dual-port block with equal port widths. Every chip other than
// Spartan 2 gets the RAMB16 form, so callers leave Spartan 6 out. The names and ranges must match
// the instances from WriteBlockGenerics and the port maps.
void WriteBlockComponent(ui::Lines& memo, std::int32_t chip, std::int32_t w, std::int32_t a, const char* indent) {
    const std::string dw = vhdl::FormatDownto(w - 1, 0);
    const std::string da = vhdl::FormatDownto(a - 1, 0);
    const std::string in(indent);
    if (chip == kSpartan2) {
        memo.Add("   component RAMB4_S" + Num(w) + "_S" + Num(w));
        memo.Add("     generic(INIT_00, INIT_01,  INIT_02,  INIT_03,  INIT_04,  INIT_05,  INIT_06,  INIT_07, INIT_08, INIT_09,  INIT_0A,  INIT_0B,  INIT_0C,  INIT_0D,  INIT_0E,  INIT_0F : bit_vector);");
        memo.Add("        port(DIA, DIB : in std_logic_vector" + dw + ";");
        memo.Add("             ENA, ENB, WEA, WEB, RSTA, RSTB, CLKA, CLKB: in std_logic; ");
        memo.Add("             ADDRA, ADDRB: in std_logic_vector" + da + ";");
        memo.Add("             DOA, DOB : out std_logic_vector" + dw + ");");
        memo.Add("   end component;");
        return;
    }
    // RAMB16 names count one parity bit per byte: 8, 16 and 32 data bits give S9, S18 and S36. For
    // 1, 2 and 4 the integer division adds nothing.
    const std::int32_t p = w + w / 8;
    memo.Add("   component RAMB16_S" + Num(p) + "_S" + Num(p));
    memo.Add("     generic(INIT_A, INIT_B : bit_vector;");
    static const char* const kInitRows[4] = {
        "INIT_00, INIT_01,  INIT_02,  INIT_03,  INIT_04,  INIT_05,  INIT_06,  INIT_07, INIT_08, INIT_09,  INIT_0A,  INIT_0B,  INIT_0C,  INIT_0D,  INIT_0E,  INIT_0F : bit_vector;",
        "INIT_10, INIT_11,  INIT_12,  INIT_13,  INIT_14,  INIT_15,  INIT_16,  INIT_17, INIT_18, INIT_19,  INIT_1A,  INIT_1B,  INIT_1C,  INIT_1D,  INIT_1E,  INIT_1F : bit_vector;",
        "INIT_20, INIT_21,  INIT_22,  INIT_23,  INIT_24,  INIT_25,  INIT_26,  INIT_27, INIT_28, INIT_29,  INIT_2A,  INIT_2B,  INIT_2C,  INIT_2D,  INIT_2E,  INIT_2F : bit_vector;",
        "INIT_30, INIT_31,  INIT_32,  INIT_33,  INIT_34,  INIT_35,  INIT_36,  INIT_37, INIT_38, INIT_39,  INIT_3A,  INIT_3B,  INIT_3C,  INIT_3D,  INIT_3E,  INIT_3F : bit_vector;"};
    for (const char* row : kInitRows) memo.Add(in + row);
    if (w >= 8)
        memo.Add(in + "INITP_00, INITP_01,  INITP_02,  INITP_03,  INITP_04,  INITP_05,  INITP_06,  INITP_07 : bit_vector;");
    memo.Add(in + "SRVAL_A, SRVAL_B : bit_vector := X\"0\";");
    memo.Add(in + "WRITE_MODE_A, WRITE_MODE_B : string := \"WRITE_FIRST\");");
    memo.Add("        port(DIA, DIB : in std_logic_vector" + dw + ";");
    // One parity bit per data byte: a 16-bit port gets the range 1 downto 0.
    if (w >= 8) memo.Add(in + "DIPA, DIPB : in std_logic_vector(" + Num(w / 8 - 1) + " downto 0);");
    memo.Add("             ENA, ENB, WEA, WEB, SSRA, SSRB, CLKA, CLKB: in std_logic; ");
    memo.Add("             ADDRA, ADDRB: in std_logic_vector" + da + ";");
    if (w >= 8) memo.Add("             DOPA, DOPB : out std_logic_vector(" + Num(w / 8 - 1) + " downto 0);");
    memo.Add("             DOA, DOB : out std_logic_vector" + dw + ");");
    memo.Add("   end component;");
}

// Writes the label, the primitive's name and its generic map up to the closing bracket; the caller
// must go on with the port map. Entries before the INIT lines end in a comma, because the list is
// still open there.
void WriteBlockGenerics(ui::Lines& memo, std::int32_t chip, const std::string& label, std::int32_t w,
                        std::uint32_t blocks, InitLines& init, const std::string& initpZeros,
                        const char* tailIndent, bool tailSpacer) {
    const std::string z64(64, '0');
    const std::int32_t p = w + w / 8;
    if (chip == kSpartan2) {
        memo.Add(label + ":RAMB4_S" + Num(w) + "_S" + Num(w));
        memo.Add("   generic map(");
    } else if (chip == kSpartan3) {
        // The literal covers data and parity bits, rounded up to whole hex digits: 9 bits take 3
        // digits, 18 take 5 and 36 take 9.
        const char* v = w <= 4 ? "0" : w == 8 ? "000" : w == 16 ? "00000" : "000000000";
        memo.Add(label + ":RAMB16_S" + Num(p) + "_S" + Num(p));
        memo.Add(std::string("   generic map(INIT_A => X\"") + v + "\", INIT_B => X\"" + v + "\",");
        if (w >= 8)
            for (int x = 0; x < 8; ++x) memo.Add("       INITP_0" + Num(x) + " => X\"" + initpZeros + "\",");
    } else {
        // DATA_WIDTH includes the parity bits, so 8, 16 and 32 become 9, 18 and 36; narrower ports
        // have no parity and keep their width.
        const std::int32_t d = w == 8 ? 9 : w == 16 ? 18 : w == 32 ? 36 : w;
        memo.Add(label + ":RAMB16BWER");
        memo.Add("   generic map(");
        memo.Add("       DATA_WIDTH_A=>" + Num(d) + ",");
        memo.Add("       DATA_WIDTH_B=>" + Num(d) + ",");
        memo.Add("       DOA_REG=>0, DOB_REG=>0,");
        // Several blocks share the outputs through "or": the unselected ones must be
        // held at zero by a reset that acts, and acts at the clock edge.
        memo.Add(blocks > 1 ? "       EN_RSTRAM_A=>TRUE, EN_RSTRAM_B=>TRUE,"
                            : "       EN_RSTRAM_A=>FALSE, EN_RSTRAM_B=>FALSE,");
        for (int x = 0; x < 8; ++x) memo.Add("       INITP_0" + Num(x) + " => X\"" + z64 + "\",");
    }
    // On Spartan 6 more generics follow, so the last INIT line ends in a comma and WRITE_MODE_B
    // closes the list. For the other chips the bracket comes right here.
    WriteInitGenerics(memo, init, BlockInitLines(chip), chip == kSpartan6 ? "," : ")");
    if (chip != kSpartan6) return;
    const std::string in(tailIndent);
    memo.Add(in + "INIT_A => X\"000000000\", INIT_B => X\"000000000\",");
    memo.Add(in + "INIT_FILE=>\"NONE\",");
    memo.Add(in + (blocks > 1 ? "RSTTYPE=>\"SYNC\"," : "RSTTYPE=>\"ASYNC\","));
    memo.Add(in + "RST_PRIORITY_A=>\"SR\",");
    memo.Add(in + "RST_PRIORITY_B=>\"SR\",");
    memo.Add(in + "SIM_COLLISION_CHECK=>\"ALL\",");
    memo.Add(in + "SIM_DEVICE=>\"SPARTAN3ADSP\",");
    memo.Add(in + "SRVAL_A => X\"000000000\", SRVAL_B => X\"000000000\",");
    memo.Add(in + "WRITE_MODE_A=>\"WRITE_FIRST\",");
    memo.Add(in + "WRITE_MODE_B=>\"WRITE_FIRST\")");
    if (tailSpacer) memo.Add("           ");
}

}  // namespace vhdl
