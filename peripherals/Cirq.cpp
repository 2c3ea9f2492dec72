#include "peripherals/Cirq.h"

#include <string>

#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/VhdlText.h"
#include "peripherals/CirqView.h"
#include "peripherals/Cports.h"
#include "peripherals/Schedule.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

CIRQ Irq;

namespace {

// Reads the name at a position of the name index.
auto NameIn(const std::vector<std::string>& names) {
    return [&names](std::int32_t i) -> const std::string& { return names[static_cast<std::size_t>(i)]; };
}

}  // namespace

CIRQ::~CIRQ() { ClearSources(); }

// --- compile time

// From one sequence, as the port list's: two different lists never share a revision, and a
// copy carries its list's.
std::uint64_t CIRQ::NextRevision() {
    static std::uint64_t last = 0;
    return ++last;
}

void CIRQ::ClearSources() {
    revision_ = NextRevision();
    names_.clear();
    byName_.Clear();
    pending_.clear();
    running_.clear();
    vectors_.clear();
    priorities_.clear();
    request_.clear();
    edge_.clear();
    endedAt_.clear();
    calledAt_.clear();
    pendingCount_ = 0;
    requestCount_ = 0;
    edgeCount_ = 0;
    held_ = false;
}

void CIRQ::Add(const std::string& name, std::int32_t priority) {
    revision_ = NextRevision();
    names_.push_back(name);
    byName_.Add(name, static_cast<std::int32_t>(names_.size() - 1), NameIn(names_));
    pending_.push_back(0);
    running_.push_back(0);
    vectors_.push_back(0);
    priorities_.push_back(priority);
    request_.push_back(0);
    edge_.push_back(0);
    endedAt_.push_back(-1);
    calledAt_.push_back(-1);
    held_ = false;
}

std::int32_t CIRQ::CountHigh() const {
    std::int32_t n = 0;
    for (auto p : priorities_)
        if (p < kHighClassLimit) ++n;
    return n;
}

std::int32_t CIRQ::CountLow() const { return GetSourceCount() - CountHigh(); }

std::int32_t CIRQ::IndexOf(const std::string& name) const {
    return byName_.Find(name, NameIn(names_));
}

void CIRQ::Reindex() {
    byName_.Clear();
    for (std::size_t i = 0; i < names_.size(); ++i)
        byName_.Add(names_[i], static_cast<std::int32_t>(i), NameIn(names_));
}

bool CIRQ::Has(const std::string& name) const { return IndexOf(name) >= 0; }

// --- link time

void CIRQ::ResolveVectors() {
    // The vector is set on the source the loop is at, not on the first source of its name: two
    // sources of one name (a port "x_in" and a UART "x" both make "IRQ_x_in") would otherwise
    // leave the second with vector 0, the top-level code. A source without a handler is dropped;
    // all sources of that name share the same handler lookup, so the same ones are dropped as by name. The
    // sources that stay close up in one pass: the ports dialog names an interrupt for every
    // input, and most have no handler.
    const std::size_t n = names_.size();
    std::size_t kept = 0;
    auto each = [this](auto&& f) {
        f(names_), f(pending_), f(running_), f(vectors_), f(priorities_), f(request_), f(edge_), f(endedAt_),
            f(calledAt_);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto address = static_cast<std::uint32_t>(Rom.FindFunctionAddress(names_[i]));
        if (address == 0) {
            SetPendingFlag(i, false);
            SetRequestFlag(i, false);
            if (edge_[i] != 0) --edgeCount_;
            continue;
        }
        vectors_[i] = address;
        if (kept != i) each([&](auto& v) { v[kept] = std::move(v[i]); });
        ++kept;
    }
    if (kept == n) return;
    each([&](auto& v) { v.resize(kept); });
    revision_ = NextRevision();
    held_ = false;
    Reindex();
}

void CIRQ::SetVector(const std::string& name, std::uint32_t address) {
    std::int32_t i = IndexOf(name);
    if (i >= 0) vectors_[static_cast<std::size_t>(i)] = address;
}

void CIRQ::Remove(const std::string& name) {
    std::int32_t i = IndexOf(name);
    if (i >= 0) Erase(static_cast<std::size_t>(i));
}

void CIRQ::Erase(std::size_t i) {
    revision_ = NextRevision();
    SetPendingFlag(i, false);
    SetRequestFlag(i, false);
    if (edge_[i] != 0) --edgeCount_;
    const auto at = static_cast<std::ptrdiff_t>(i);
    names_.erase(names_.begin() + at);
    pending_.erase(pending_.begin() + at);
    running_.erase(running_.begin() + at);
    vectors_.erase(vectors_.begin() + at);
    priorities_.erase(priorities_.begin() + at);
    request_.erase(request_.begin() + at);
    edge_.erase(edge_.begin() + at);
    endedAt_.erase(endedAt_.begin() + at);
    calledAt_.erase(calledAt_.begin() + at);
    held_ = false;
    Reindex();
}

void CIRQ::SetPendingFlag(std::size_t i, bool state) {
    if ((pending_[i] != 0) == state) return;
    pending_[i] = state ? 1 : 0;
    pendingCount_ += state ? 1 : -1;
    held_ = false;
}

void CIRQ::SetRequestFlag(std::size_t i, bool state) {
    if ((request_[i] != 0) == state) return;
    request_[i] = state ? 1 : 0;
    requestCount_ += state ? 1 : -1;
}

// --- simulation


// A latch becomes pending at an edge at which the handler does not run; one that returned in
// the clock before that edge still ran at it. Then what the last clock's stores cleared, and
// the edges of the pins, reach their latches, which a pending request holds clear.
void CIRQ::LatchRequests(std::int64_t now) {
    for (std::size_t i = 0; i < names_.size() && requestCount_ != 0; ++i)
        if (request_[i] && !pending_[i] && !running_[i] && endedAt_[i] != now - 1) {
            SetPendingFlag(i, true);
            SetRequestFlag(i, false);
        }
    if (edgeCount_ == 0) return;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (edge_[i] & 2) SetRequestFlag(i, false);
        if ((edge_[i] & 1) && !pending_[i]) SetRequestFlag(i, true);
        edge_[i] = 0;
    }
    edgeCount_ = 0;
}

void CIRQ::PinEdge(const std::string& name) {
    const std::int32_t i = IndexOf(name);
    if (i < 0) return;
    if (!edge_[static_cast<std::size_t>(i)]) ++edgeCount_;
    edge_[static_cast<std::size_t>(i)] |= 1;
    WakeDividers();
}

void CIRQ::Request(std::int32_t i) {
    if (i < 0 || i >= GetSourceCount() || pending_[static_cast<std::size_t>(i)]) return;  // the pending bit holds the latch clear
    SetRequestFlag(static_cast<std::size_t>(i), true);
    WakeDividers();
}

void CIRQ::SetRequest(std::int32_t i, bool state, std::int32_t delay) {
    if (i < 0 || i >= GetSourceCount()) return;
    const auto k = static_cast<std::size_t>(i);
    const bool held = pending_[k] || (delay <= 1 && calledAt_[k] == ClockNow() - 1);
    SetRequestFlag(k, state && !held);
    if (state) WakeDividers();
}

void CIRQ::ClearRequestAfterEdge(std::int32_t i) {
    if (i < 0 || i >= GetSourceCount() || !request_[static_cast<std::size_t>(i)]) return;
    if (!edge_[static_cast<std::size_t>(i)]) ++edgeCount_;
    edge_[static_cast<std::size_t>(i)] |= 2;
    WakeDividers();
}

bool CIRQ::Masked(std::size_t i) const {
    // The masking ports are there while the program uses them.
    if (Ports.EnableRegister(false) != 0) return true;
    return priorities_[i] >= kHighClassLimit && Ports.EnableRegister(true) != 0;
}

std::int32_t CIRQ::Accept(std::uint32_t& vector, bool commit) {
    if (pendingCount_ == 0) return 0;
    const std::size_t n = names_.size();
    std::size_t best = n;
    std::int32_t bestPriority = kNoneRunning, lowestRunning = kNoneRunning;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t priority = priorities_[i];
        if (running_[i] && priority < lowestRunning) lowestRunning = priority;
        if (pending_[i] && priority < bestPriority) {
            best = i;
            bestPriority = priority;
        }
    }
    if (best == n) return 0;
    // The most urgent request waits while a handler of the same or a more urgent priority runs,
    // and while it is masked; so do all others, which are less urgent or masked alike.
    if (!(bestPriority < lowestRunning) || Masked(best)) {
        held_ = true;
        return 0;
    }
    vector = vectors_[best];
    if (commit) Commit(static_cast<std::int32_t>(best) + 1);
    return static_cast<std::int32_t>(best) + 1;
}

void CIRQ::Commit(std::int32_t n) {
    const auto i = static_cast<std::size_t>(n - 1);
    running_[i] = 1;
    calledAt_[i] = ClockNow();
    SetPendingFlag(i, false);
}

std::int32_t CIRQ::LowestRunningPriority() const {
    std::int32_t low = kNoneRunning;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (running_[i] && priorities_[i] < low) low = priorities_[i];
    return low;
}

void CIRQ::Reset() {
    for (auto& p : pending_) p = 0;
    for (auto& r : running_) r = 0;
    for (auto& q : request_) q = 0;
    for (auto& e : edge_) e = 0;
    for (auto& e : endedAt_) e = -1;
    for (auto& c : calledAt_) c = -1;
    pendingCount_ = 0;
    requestCount_ = 0;
    edgeCount_ = 0;
    held_ = false;
    schedule::Unplan();
}

void CIRQ::Raise(const std::string& name, bool state) {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name && !running_[i]) {
            SetPendingFlag(i, state);
            return;
        }
}

void CIRQ::SetPending(std::int32_t index, bool state) {
    if (index >= 0 && index < GetSourceCount()) SetPendingFlag(static_cast<std::size_t>(index), state);
    schedule::Unplan();  // a latch it held may want the next edge
}

// --- views

const char* CIRQ::StateText(std::size_t i) const {
    if (running_[i]) return "выполн."_cp;
    if (pending_[i]) return "активное"_cp;
    return "";
}

void CIRQ::ShowInGrid(ui::Grid* grid) { view_.Show(grid, *this, names_.size()); }

void CIRQ::RefreshGrid() { view_.Refresh(*this, names_.size()); }

void CIRQ::FillStateGrid(ui::Grid& grid) const {
    int rows = GetSourceCount() + 1;
    grid.SetRowCount(rows);
    if (rows > 1) grid.SetFixedRows(1);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, names_[i]);
        grid.SetCell(1, row, pending_[i] ? "активное"_cp : "");
    }
}

// --- VHDL

namespace {

std::string Range(std::int32_t h, std::int32_t l) { return vhdl::FormatRange(h, l); }

// The handler address: a vector of the ROM address width, also when that width is 1 (the
// control unit takes it as a vector), so its literals are bit strings then too.
std::string AddressLiteral(std::uint32_t value, std::int32_t a) {
    return a == 1 ? std::string("\"") + ((value & 1u) ? '1' : '0') + '"' : vhdl::FormatBinary(value, a);
}

}  // namespace

void CIRQ::WriteVhdlDeclarations(ui::Lines& memo) const {
    const std::int32_t n = GetSourceCount();
    if (n == 0) return;
    const std::int32_t s = StackReturn.GetTagBits();
    const std::int32_t a = static_cast<std::int32_t>(Rom.GetAddressBits());
    std::string all;
    for (std::size_t i = 0; i < names_.size(); ++i) all += (i ? ", " : "") + names_[i];
    memo.Add("   signal " + all + " : std_logic_vector(2 downto 0);");
    if (n == 1) memo.Add("   signal tv_irq_run_line, tv_irq_run_line_ok : std_logic;");
    else memo.Add("   signal tv_irq_run_line: std_logic_vector" + Range(n - 1, 0) + ";");
    if (s < 2) memo.Add("   signal tv_irq_run_number : std_logic;");
    else memo.Add("   signal tv_irq_run_number : std_logic_vector" + Range(s - 1, 0) + ";");
    memo.Add("   signal tv_address_irq : std_logic_vector" + vhdl::FormatDownto(a - 1, 0) + ";");
}

void CIRQ::WriteVhdlBody(ui::Lines& memo) const {
    const std::int32_t n = GetSourceCount();
    // A masking port the link kept reads back its register, as in the model, whether or not a
    // source is left for it to hold back and whether or not the program names it: nothing
    // else drives its input.
    const std::string en = kEnablePort, low = kEnableLowPort;
    auto readBack = [&] {
        if (Ports.Has(low)) memo.Add("   " + low + "_in <= " + low + "_out;");
        if (Ports.Has(en)) memo.Add("   " + en + "_in <= " + en + "_out;");
    };
    if (n == 0) {
        readBack();
        return;
    }
    const std::int32_t s = StackReturn.GetTagBits();
    const std::int32_t w = StackReturn.GetWidth();
    const std::int32_t a = static_cast<std::int32_t>(Rom.GetAddressBits());
    const bool enUsed = Ports.IsUsed(kEnablePort);
    const bool lowUsed = Ports.IsUsed(kEnableLowPort);
    auto line = [&](std::size_t i) {
        return n == 1 ? std::string("tv_irq_run_line") : "tv_irq_run_line(" + std::to_string(i) + ")";
    };
    auto number = [&](std::size_t i) { return vhdl::FormatBinary(static_cast<std::uint32_t>(i) + 1, s); };

    memo.Add("--так будут происходить прерывания"_cp);
    for (const auto& name : names_) {
        memo.Add("p_irq_state_" + name + ": process (tv_rst, clk, " + name + "(2)) begin");
        memo.Add("      if tv_rst = '1' or " + name + "(2) = '1' then " + name + "(1) <= '0';");
        memo.Add("      else if clk = '1' and clk'event then  if " + name + "(0) = '1' then " + name +
                 "(1) <= '1'; end if; end if; end if;");
        memo.Add("   end process;");
    }
    memo.Add("p_irq_run: process (clk) begin");
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        memo.Add("      if clk = '1' and clk'event then");
        memo.Add("         if tv_rst = '1' or (tv_return = '1' and tv_stack_return(0)" + Range(w - 1, w - s) + " = " +
                 number(i) + ") then " + name + "(2) <= '0';");
        memo.Add("         else if " + line(i) + " = '1' then " + name + "(2) <= '1'; end if; end if; end if;");
    }
    memo.Add("   end process;");
    readBack();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        std::string c = names_[i] + "(1)";
        if (enUsed) c += " and not " + en + "_out";
        if (priorities_[i] >= kHighClassLimit && lowUsed) c += " and not " + low + "_out";
        for (std::size_t j = 0; j < names_.size(); ++j)
            if (j != i && (priorities_[j] < priorities_[i] || (priorities_[j] == priorities_[i] && j < i)))
                c += " and not " + names_[j] + "(1)";
        for (std::size_t j = 0; j < names_.size(); ++j)
            if (j != i && priorities_[j] <= priorities_[i]) c += " and not " + names_[j] + "(2)";
        memo.Add("   " + line(i) + " <= " + c + ";");
    }
    memo.Add("   tv_irq_run_number <= ");
    for (std::size_t i = 0; i < names_.size(); ++i)
        memo.Add("      " + number(i) + " when " + line(i) + " = '1' else");
    memo.Add("      " + vhdl::FormatBinary(0, s) + ";");
    memo.Add("   with tv_irq_run_number select tv_address_irq <=");
    for (std::size_t i = 0; i < names_.size(); ++i)
        memo.Add("      " + AddressLiteral(vectors_[i], a) + " when " + number(i) + ",");
    memo.Add("      " + AddressLiteral(0, a) + " when others;");
}
