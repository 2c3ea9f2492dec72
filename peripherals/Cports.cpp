/*
 * Holds the processor's ports in one list whose order fixes their data addresses, and derives
 * command operands, simulated values, grid rows and VHDL text from it. Lookups by name go through
 * an index of positions, so a change to the list must renew that index and the revision as well.
 * The table of what a store drives carries the revision it was resolved for and is rebuilt once
 * the two differ. The base has to be set before operands, address literals or grid addresses are
 * taken, because they add the position to it. VHDL comes in three pieces: pins, then declarations,
 * then a body that refers to the names of both.
 */
#include "peripherals/Cports.h"

#include "core/Bits.h"
#include "core/Ccommandforth.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/ProcessorReset.h"
#include "core/VhdlText.h"
#include "peripherals/CportsView.h"
#include "peripherals/Schedule.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

CPorts Ports;

namespace {

// Revisions are drawn from one sequence, so two different lists never share one; a copy of a
// list carries its revision along with the same contents.
std::uint64_t NextRevision() {
    // Counting starts at 1, so neither 0 nor the all-ones mark of unresolved drives is a revision
    // in practice. The increment is not atomic; list changes belong to one thread.
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

CPorts::CPorts() : revision_(NextRevision()) {}

// Leaves drives_ as it is: the new revision alone makes DrivesStale true, and the next DriveAt or
// EnableRegister resolves again. A change of the list without this call would let a new position
// be looked up in a table sized for the old list.
void CPorts::Touch() { revision_ = NextRevision(); }

// --- list and linking

void CPorts::Clear() {
    ports_.clear();
    byName_.Clear();
    sameNames_ = false;
    Touch();
}

void CPorts::Add(CPort port) {
    // The port must be in the list before Index runs, which reads the name back from there. Growth
    // may move the vector, so references obtained from At do not outlast this call.
    ports_.push_back(std::move(port));
    Index(ports_.size() - 1);
    Touch();
}

namespace {

// Reads the name at a position of the name index.
auto NameIn(const std::vector<CPort>& ports) {
    // The explicit return type hands out the stored name itself instead of a copy. The vector is
    // captured by reference, so the reader must not outlive it.
    return [&ports](std::int32_t i) -> const std::string& { return ports[static_cast<std::size_t>(i)].GetName(); };
}

}  // namespace

void CPorts::Index(std::size_t index) {
    // A name already present keeps its first position, and the later port can be reached by
    // address but not by name. The flag tells MarkUsed that one lookup is not enough.
    if (!byName_.Add(ports_[index].GetName(), static_cast<std::int32_t>(index), NameIn(ports_))) sameNames_ = true;
}

void CPorts::Reindex() {
    byName_.Clear();
    sameNames_ = false;
    // Ascending order keeps the first port of a name as the one found. The flag is worked out
    // afresh, since a removal may have taken away the last duplicate.
    for (std::size_t i = 0; i < ports_.size(); ++i) Index(i);
}

std::int32_t CPorts::IndexOf(std::string_view name) const {
    return byName_.Find(name, NameIn(ports_));
}

void CPorts::Remove(std::string_view name) {
    std::int32_t i = IndexOf(name);
    if (i < 0) return;
    // Takes out only the first port of that name. Later ports drop one address: with base 256 and
    // ports a, b, c, removing b moves c from 258 to 257, so operands taken earlier for c no longer
    // fit.
    ports_.erase(ports_.begin() + i);
    Reindex();  // the ports behind it moved up
    Touch();
}

void CPorts::MarkUsed(std::string_view name) {
    // Names are unique in the list as the compile makes it; a list given two ports of one
    // name has each of them raised.
    if (sameNames_) {
        for (auto& p : ports_)
            if (p.GetName() == name) p.IncUse();
        return;
    }
    const std::int32_t i = IndexOf(name);
    if (i >= 0) At(i).IncUse();
}

bool CPorts::IsUsed(std::string_view name) const {
    std::int32_t i = IndexOf(name);
    // Looking at the first port suffices, because MarkUsed raises all ports sharing a name.
    return i >= 0 && At(i).GetUseCount() > 0;
}

bool CPorts::Has(std::string_view name) const { return IndexOf(name) >= 0; }

void CPorts::SetAddressing(std::int32_t addressOpcode, std::uint32_t base) {
    // No new revision is needed: drives_ is indexed by position, and the base is subtracted before
    // it is consulted.
    addressOpcode_ = addressOpcode;
    base_ = base;
}

CCommandForth CPorts::GetCode(std::string_view name) const {
    std::int32_t i = IndexOf(name);
    return i < 0 ? CCommandForth() : GetCodeAt(i);
}

CCommandForth CPorts::GetCodeAt(std::int32_t index) const {
    // The sum is formed unsigned, where overflow wraps instead of being undefined. Base 256 and
    // index 3 give operand 259.
    auto operand = static_cast<std::int32_t>(base_ + static_cast<std::uint32_t>(index));
    return CCommandForth(At(index).GetName(), addressOpcode_, operand, "ADDRESS");
}

// --- simulation

void CPorts::ResolveDrives() {
    // Starting from default entries keeps a port that a unit has given up from retaining its old
    // drive.
    drives_.assign(ports_.size(), schedule::SPortDrive{});
    enable_[0] = IndexOf(kIrqEnablePort);
    enable_[1] = IndexOf(kIrqEnableLowPort);
    schedule::ResolveUnits(*this, drives_);
    // Both stamps are needed, as either the list or the units can change without the other.
    drivesFor_ = revision_;
    unitsFor_ = schedule::unitsRevision;
}

void CPorts::ResetValues() {
    // The zeros go straight into the ports and not through WriteAt, so no unit is told of a store;
    // the schedule is dropped afterwards because it was planned from the old values.
    for (auto& p : ports_) p.ResetValues();
    schedule::Unplan();
}

void CPorts::Reset() { blocks::Reset(blocks::EReset::kPorts); }

bool CPorts::GetValue(const std::string& name, std::uint32_t& value) const {
    std::int32_t i = IndexOf(name);
    if (i < 0) return false;
    // An unknown name leaves the caller's value untouched.
    value = At(i).GetValue();
    return true;
}

bool CPorts::GetOutput(const std::string& name, std::uint32_t& value) const {
    std::int32_t i = IndexOf(name);
    if (i < 0) return false;
    // The result says that the name exists, not that the port has an output; without one the value
    // is 0.
    value = At(i).GetOutput();
    return true;
}

// An input set from outside (a timer's count among them) may bring a unit's event nearer.
void CPorts::SetInputByName(const std::string& name, std::uint32_t value) {
    std::int32_t i = IndexOf(name);
    if (i >= 0) At(i).SetInput(value);
    schedule::Unplan();
}

void CPorts::SetInput(std::uint32_t address, std::uint32_t value) {
    // Addresses below the base belong to RAM. Returning here also keeps the unsigned subtraction
    // from wrapping to a huge index.
    if (address < base_) return;
    std::uint32_t i = address - base_;
    if (i < ports_.size()) ports_[i].SetInput(value);
    schedule::Unplan();
}

// --- views

std::int32_t CPorts::AddressDigits() const { return bits::HexDigits(Ram.GetAddressBits()); }

void CPorts::ShowInGrid(ui::Grid* grid) { view_.Show(grid, *this, ports_.size()); }

void CPorts::RefreshGrid() { view_.Refresh(*this, ports_.size()); }

void CPorts::FillInputGrid(ui::Grid& grid) const {
    int inputs = 0;
    for (const auto& p : ports_)
        if (p.HasInput()) ++inputs;
    grid.SetRowCount(inputs + 1);
    if (inputs + 1 > 1) grid.SetFixedRows(1);
    const std::int32_t d = AddressDigits();
    int row = 1;
    // i counts all ports while row counts inputs only, so the address stays the port's own: with
    // base 256, inputs at positions 0 and 2 fill rows 1 and 2 with addresses 100 and 102
    // hexadecimal.
    for (std::size_t i = 0; i < ports_.size(); ++i) {
        const CPort& p = ports_[i];
        if (!p.HasInput()) continue;
        grid.SetCell(0, row, bits::Hex(base_ + static_cast<std::uint32_t>(i), d));
        grid.SetCell(1, row, p.GetName());
        grid.SetCell(2, row, bits::Hex(p.GetInputValue(), bits::HexDigits(p.GetWidth())));
        ++row;
    }
}

// --- VHDL

namespace {

const std::string kPin(11, ' ');

std::string Range(std::int32_t h, std::int32_t l) { return vhdl::FormatRange(h, l); }
std::string Downto(std::int32_t h, std::int32_t l) { return vhdl::FormatDownto(h, l); }

// The type of a system port's signal or of a register: a vector from two bits on.
std::string SignalType(std::int32_t w) { return w >= 2 ? "std_logic_vector" + Range(w - 1, 0) : "std_logic"; }

// The pin of an input whose interrupt the link kept.
bool HasIrqPin(const CPort& p, CPorts::FKeptSource kept) {
    // Shared by the pin list and the body, so that an interrupt process is written exactly for the
    // ports that got an _irq pin. The callback is asked only about a non-empty name.
    return !p.IsSystem() && p.HasInput() && !p.GetInterrupt().empty() && kept(p.GetInterrupt());
}

}  // namespace

void CPorts::WriteVhdlPorts(ui::Lines& memo, FKeptSource kept) {
    // The counts restart here and WriteVhdlDeclarations adds to them, so this emitter has to run
    // first in a generation.
    writtenCount_ = 0;
    readableCount_ = 0;
    for (const auto& p : ports_) {
        if (p.IsSystem()) continue;
        const std::string& name = p.GetName();
        std::int32_t w = p.GetWidth();
        if (p.HasInput()) {
            ++readableCount_;
            if (w > 1) memo.Add(kPin + name + "_in : in std_logic_vector" + Range(w - 1, 0) + ";");
            else if (w == 1) memo.Add(kPin + name + "_in : in std_logic;");
            if (HasIrqPin(p, kept)) memo.Add(kPin + name + "_irq : in std_logic;");
        }
        if (p.HasOutput()) {
            ++writtenCount_;
            if (w > 1) memo.Add(kPin + name + "_out : out std_logic_vector" + Range(w - 1, 0) + ";");
            else if (w == 1) memo.Add(kPin + name + "_out : out std_logic;");
            if (p.HasOutputIrq()) memo.Add(kPin + name + "_out_irq : out std_logic;");
        }
    }
}

void CPorts::WriteVhdlDeclarations(ui::Lines& memo) {
    for (const auto& p : ports_) {
        const std::string& name = p.GetName();
        std::int32_t w = p.GetWidth();
        // System ports have no pins. Internal signals under the same _in and _out names let the
        // body treat both kinds alike.
        if (p.IsSystem()) {
            if (p.HasInput()) {
                ++readableCount_;
                memo.Add("   signal " + name + "_in : " + SignalType(w) + ";");
            }
            if (p.HasOutput()) {
                ++writtenCount_;
                memo.Add("   signal " + name + "_out : " + SignalType(w) + ";");
                if (p.HasOutputIrq()) memo.Add("   signal " + name + "_out_irq : std_logic;");
            }
        }
        // The register is separate from the _out signal because the body reads it back onto the
        // bus, which an out pin does not allow in older VHDL.
        if (p.HasOutput()) {
            ++readableCount_;
            memo.Add("   signal tv_" + name + "_out : " + SignalType(w) + ";");
        }
    }
}

void CPorts::WriteVhdlBody(ui::Lines& memo, FKeptSource kept) const {
    if (ports_.empty()) {
        memo.Add("   tv_bus_data <= tv_ram;");
        return;
    }
    memo.Add("--порты в реализации"_cp);
    const std::int32_t W = static_cast<std::int32_t>(Ram.GetDataWidth());
    // The counts the two other emitters keep, taken from the list itself, so that the body does
    // not depend on having been preceded by them in the same generation.
    std::int32_t written = 0, readable = 0;
    for (const auto& p : ports_) {
        written += p.HasOutput() ? 1 : 0;
        // A port with both directions counts twice here; only whether the sums exceed zero matters
        // below.
        readable += (p.HasInput() ? 1 : 0) + (p.HasOutput() ? 1 : 0);
    }
    if (written > 0) {
        memo.Add("p_port: process (clk, tv_rst)");
        memo.Add("   begin");
        // Reset is tested ahead of the clock edge and stands in the sensitivity list, so the
        // registers clear without waiting for a clock.
        memo.Add("      if tv_rst = '1' then");
        for (const auto& p : ports_) {
            if (!p.HasOutput()) continue;
            std::int32_t w = p.GetWidth();
            if (w > 1) memo.Add("         tv_" + p.GetName() + "_out <= " + vhdl::FormatBinary(0, w) + ";");
            else memo.Add("         tv_" + p.GetName() + "_out <= '0';");
            if (p.HasOutputIrq()) memo.Add("         " + p.GetName() + "_out_irq <= '0';");
        }
        memo.Add("      else if clk = '1' and clk'event then");
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            const CPort& p = ports_[i];
            if (!p.HasOutput()) continue;
            const std::string& name = p.GetName();
            std::int32_t w = p.GetWidth();
            // A register wider than the data word takes the word and zeros above it: the
            // stack cell has no bits beyond its own width.
            std::string value = "tv_stack_data(1)" + Range(w - 1, 0);
            // With a 16-bit word and a 24-bit port, this gives eight zeros joined to bits 15 down
            // to 0 of the cell.
            if (w > W && W >= 1)
                value = "(" + vhdl::FormatZeros(w - W) + " & tv_stack_data(1)" + Downto(W - 1, 0) + ")";
            std::string head = "            if (tv_address_data =  " + AddressLiteralAt(static_cast<std::int32_t>(i)) +
                               ") and (tv_vz = '1') then tv_" + name + "_out <= " + value + ";";
            // A store raises the strobe, and the first clock without one lowers it again. Stores
            // on consecutive clocks therefore keep it at '1'.
            if (p.HasOutputIrq()) {
                memo.Add(head + " " + name + "_out_irq <= '1';");
                memo.Add("            else " + name + "_out_irq <= '0'; end if;");
            } else {
                memo.Add(head + " end if;");
            }
        }
        // The text above uses "else if", which nests a second if in VHDL, so two closings are
        // required.
        memo.Add("         end if;");
        memo.Add("      end if;");
        memo.Add("   end process;");
        for (const auto& p : ports_)
            if (p.HasOutput()) memo.Add("   " + p.GetName() + "_out <= tv_" + p.GetName() + "_out;");
    }
    if (readable > 0) {
        memo.Add("   with tv_address_data select tv_bus_data <= ");
        // The bus is a vector also when the data word has one bit: a one-bit value is wrapped
        // into a vector and the zero word written as a bit string.
        std::string zeroWord = W == 1 ? "\"0\"" : vhdl::FormatZeros(W);
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            const CPort& p = ports_[i];
            // Input takes precedence over the register, the same choice CPort::GetValue makes in
            // the simulator.
            std::string signal = p.HasInput() ? p.GetName() + "_in" : "tv_" + p.GetName() + "_out";
            std::int32_t w = p.GetWidth();
            std::string addr = AddressLiteralAt(static_cast<std::int32_t>(i));
            std::string value;
            // For a 16-bit word, a 16-bit port is passed as it is, a 24-bit one gives its low 16
            // bits, and an 8-bit one gets eight zeros in front.
            if (w < 1) value = zeroWord;
            else if (w == W) value = w == 1 ? "(0 => " + signal + ")" : signal;
            else if (w > W) value = signal + Downto(W - 1, 0);
            else value = "(" + vhdl::FormatZeros(W - w) + " & " + signal + ")";
            memo.Add("      " + value + " when " + addr + ",");
        }
        memo.Add("      tv_ram when others;");
    } else {
        memo.Add("   tv_bus_data <= tv_ram;");
    }
    for (const auto& p : ports_) {
        if (!HasIrqPin(p, kept)) continue;
        const std::string& n = p.GetName();
        const std::string& irq = p.GetInterrupt();
        memo.Add("p_port_" + n + "_irq: process (tv_rst, " + n + "_irq, " + irq + "(1)) begin");
        // Element 1 of the interrupt signal clears the request in element 0. It is tested before
        // the pin's rising edge, so while it or reset is '1' a new edge sets nothing.
        memo.Add("      if tv_rst = '1' or " + irq + "(1) = '1' then " + irq + "(0) <= '0';");
        memo.Add("      else if " + n + "_irq = '1' and " + n + "_irq'event then " + irq +
                 "(0) <= '1'; end if; end if;");
        memo.Add("   end process;");
    }
}

std::string CPorts::AddressLiteralAt(std::int32_t index) const {
    std::uint32_t v = base_ + static_cast<std::uint32_t>(index);
    std::uint32_t n = Program.GetDataAddressBits();
    std::string s = "\"";
    // Writes the highest bit first: base 5, index 1 and four address bits give "0110". The k < 32
    // test avoids an undefined shift and pads wider addresses with zeros. Bits above the width are
    // cut off, so the width must cover the last port's address for the literals to stay distinct.
    for (std::uint32_t k = n; k-- > 0;) s += (k < 32 && ((v >> k) & 1u)) ? '1' : '0';
    s += '"';
    return s;
}

std::string CPorts::AddressLiteral(const std::string& name) const {
    std::int32_t i = IndexOf(name);
    return i < 0 ? std::string() : AddressLiteralAt(i);
}
