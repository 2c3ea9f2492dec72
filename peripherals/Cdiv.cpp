#include "peripherals/Cdiv.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/VhdlText.h"
#include "peripherals/Cirq.h"
#include "peripherals/Schedule.h"
#include "base/Tables.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "ui/MessageBox.h"
#include "ui/NumberText.h"

using D = tables::Div;

CDiv Div;

CDiv::~CDiv() { Clear(); }

void CDiv::Clear() {
    names_.clear();
    divisors_.clear();
    fullDivisors_.clear();
    parents_.clear();
    outputs_.clear();
    rows_.clear();
    origin_ = 0;
    ServiceAt(1);  // step count 0
}

std::int32_t CDiv::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<std::int32_t>(i);
    return -1;
}

bool CDiv::Has(const std::string& name) const { return IndexOf(name) >= 0; }

bool CDiv::Add(const std::string& name, std::int64_t divisor, bool output, std::int32_t row) {
    if (Has(name)) return false;
    rows_.push_back(row > 0 ? row : static_cast<std::int32_t>(rows_.size()) + 1);
    if (divisor < 1) divisor = 1;  // a ratio below 1 has no clock; the check never makes one
    names_.push_back(name);
    divisors_.push_back(divisor);
    fullDivisors_.push_back(divisor);
    parents_.push_back(-1);
    outputs_.push_back(output ? 1 : 0);
    Touch();
    return true;
}

bool CDiv::AddQuarter(const std::string& name) {
    std::int32_t i = IndexOf(name);
    if (i < 0) return false;
    const std::string quarterName = schedule::QuarterClock(name);
    const std::int32_t q = IndexOf(quarterName);
    if (q >= 0) return rows_[static_cast<std::size_t>(q)] == 0;  // another transmitter's, or a grid row's
    Add(quarterName, 4 * divisors_[static_cast<std::size_t>(i)], false);
    rows_.back() = 0;
    return true;
}

void CDiv::BuildChains() {
    std::size_t n = names_.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (divisors_[i] > divisors_[j]) {
                std::swap(names_[i], names_[j]);
                std::swap(divisors_[i], divisors_[j]);
                std::swap(fullDivisors_[i], fullDivisors_[j]);
                std::swap(outputs_[i], outputs_[j]);
                std::swap(rows_[i], rows_[j]);
            }
    for (std::size_t i = n; i-- > 1;)
        for (std::size_t j = i; j-- > 0;)
            if (divisors_[i] % divisors_[j] == 0) {
                parents_[i] = static_cast<std::int32_t>(j);
                divisors_[i] /= divisors_[j];
                break;
            }
    origin_ = 0;
    ServiceAt(1);  // step count 0
}

// The divided clocks as the hardware makes them. Counted in edges of the processor clock from
// the reset's last (0): a source's rising edges fall at first + k * period. A divider fed by
// the processor clock and counting its edges itself (a ratio of 2 or an even one) is still
// kept in reset at edge 0; one fed by another divided clock, or an odd one, whose counter
// runs on the clock's exclusive-or with its source, already counts it. Ratio 1 passes its
// source on, 2 toggles at every rising edge, an even ratio d toggles at every d/2-th, an odd
// one counts both edges of its source and first rises at its (d + 1)/2-th rising edge.
std::int64_t CDiv::FirstTick(std::int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    const std::int64_t d = divisors_[k];
    const std::int32_t parent = parents_[k];
    std::int64_t first = 0, period = 1;
    if (parent >= 0) {
        first = FirstTick(parent) - 1;
        period = fullDivisors_[static_cast<std::size_t>(parent)];
    } else if (d >= 2 && d % 2 == 0) {
        first = 1;
    }
    if (d >= 4 && d % 2 == 0) first += (d / 2 - 1) * period;
    else if (d >= 3) first += (d - 1) / 2 * period;
    return first + 1;  // an edge's tick reaches the commands of the clock after it
}

// A divided clock is a signal driven from its source: one delta cycle later, two for an odd
// ratio, whose counter runs on the exclusive-or of its clock and the source.
std::int32_t CDiv::EdgeDelay(std::int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    const std::int32_t parent = parents_[k];
    const std::int64_t d = divisors_[k];
    return (parent >= 0 ? EdgeDelay(parent) : 0) + (d >= 3 && d % 2 != 0 ? 2 : 1);
}

// The per-clock path: a divider that drives nothing is left out, the others wait for the step
// count of their next tick instead of dividing the count at every step.
void CDiv::RebuildSinks(std::int64_t stepCount) {
    lastTick_ = nullptr;
    lastIndex_ = lastSink_ = -1;
    lastNext_ = 0;
    dues_.clear();
    sinks_.clear();
    actions_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const auto first = static_cast<std::int32_t>(actions_.size());
        schedule::CollectClocked(names_[i], actions_);
        const auto count = static_cast<std::int32_t>(actions_.size()) - first;
        if (count == 0) continue;
        const std::int64_t full = fullDivisors_[i];
        // The next of its ticks from this step on.
        const std::int64_t tick = origin_ + FirstTick(static_cast<std::int32_t>(i));
        const std::int64_t due = stepCount <= tick ? tick : tick + (stepCount - tick + full - 1) / full * full;
        dues_.push_back({due, static_cast<std::int32_t>(sinks_.size())});
        const std::uint64_t reciprocal = full > 1 ? ~std::uint64_t{0} / static_cast<std::uint64_t>(full) + 1 : 0;
        sinks_.push_back({full, first, count, EdgeDelay(static_cast<std::int32_t>(i)), reciprocal});
        sinks_.back().next = due;
    }
    std::sort(dues_.begin(), dues_.end());
    cacheValid_ = true;
}

void CDiv::Skip(const SSink& s, std::int64_t ticks) {
    for (std::int32_t k = s.first; k < s.first + s.count; ++k) {
        const schedule::SClocked& a = actions_[static_cast<std::size_t>(k)];
        a.skip(a.index, ticks);
    }
}

void CDiv::SkipThrough(SDue& due, SSink& s, std::int64_t stepCount) {
    const std::int64_t ticks = s.Ticks(stepCount - due.step) + 1;
    Skip(s, ticks);
    due.step = s.next = due.step + ticks * s.fullDivisor;
}

void CDiv::TickNow(const SSink& s) {
    for (std::int32_t k = s.first; k < s.first + s.count; ++k) {
        const schedule::SClocked& a = actions_[static_cast<std::size_t>(k)];
        a.tick(a.index, s.delay);
    }
}

void CDiv::Service() {
    schedule::SSteps& steps = schedule::steps;
    const std::int64_t now = steps.dueAt - steps.left;
    // The edge before this clock comes before its ticks.
    Irq.ClockEdge(now);
    if (!cacheValid_) RebuildSinks(now);
    else if (!dues_.empty() && dues_.front().step < now) SkipTo(now - 1);  // a run left them so
    while (!dues_.empty() && dues_.front().step == now) {
        SDue due = dues_.front();
        SSink& s = sinks_[static_cast<std::size_t>(due.sink)];
        TickNow(s);
        // A tick before its plan's event only counted, and the plan holds.
        if (now >= s.eventAt) {
            s.revision = kUnplanned;
            ++steps.plans;
        }
        due.step += s.fullDivisor;
        s.next = due.step;
        std::size_t i = 1;
        for (; i < dues_.size() && dues_[i] < due; ++i) dues_[i - 1] = dues_[i];
        dues_[i - 1] = due;
    }
    NextService(now);
    // The plan holds past ticks it counted on to only count; at its event it is made again,
    // the units' part at theirs.
    if (now >= steps.eventAt) steps.planned = false;
    if (now >= steps.unitsAt) steps.unitsPlanned = false;
}

void CDiv::ServiceEvent() {
    schedule::SSteps& steps = schedule::steps;
    if (!cacheValid_) return Service();
    const std::int64_t now = schedule::Now();
    Irq.ClockEdge(now);
    if (steps.unitsPlanned && now < steps.unitsAt) {
        // The interrupt table's edge alone: every tick at this clock only counts, and waits
        // with the others; the plan is the units' unless the table wants the next edge too.
        if (Irq.NeedsNextEdge() || steps.wakeAt > now) {
            steps.eventAt = now + 1;
            if (steps.dueAt > now + 1) {
                steps.dueAt = now + 1;
                steps.left = 1;
            }
        } else {
            steps.eventAt = steps.unitsAt;
        }
        steps.planned = true;
        return;
    }
    steps.planned = false;
    // The dividers whose plan ends at this clock, or which have none, take their tick (and
    // the ones a run left behind before it); the others' ticks only count and wait. Unlike
    // Service's, their order is not the list's: each source is one unit's (the compile refuses
    // a name twice), so that the ticks of two dividers share nothing that either changes.
    bool moved = false;
    for (std::size_t i = 0; i < dues_.size() && dues_[i].step <= now; ++i) {
        SDue& due = dues_[i];
        SSink& s = sinks_[static_cast<std::size_t>(due.sink)];
        if (s.Planned() && s.eventAt > now) continue;
        if (due.step < now) {
            const std::int64_t ticks = s.Ticks(now - due.step);
            if (due.step + ticks * s.fullDivisor != now) continue;  // none at this clock
            Skip(s, ticks);
        }
        TickNow(s);
        s.revision = kUnplanned;
        ++steps.plans;
        due.step = s.next = now + s.fullDivisor;
        moved = true;
    }
    if (moved) {
        SortDues();
        steps.unitsPlanned = false;
    }
    if (dues_.empty() || dues_.front().step > now) {
        NextService(now);
    } else {
        steps.dueAt = dues_.front().step;  // the catch-up the next look at the units makes
        steps.left = steps.dueAt - now;
    }
}

void CDiv::NextService(std::int64_t now) {
    schedule::SSteps& steps = schedule::steps;
    steps.dueAt = dues_.empty() ? std::numeric_limits<std::int64_t>::max() : dues_.front().step;
    if (Irq.NeedsNextEdge() || steps.wakeAt == now + 1) steps.dueAt = now + 1;
    steps.left = steps.dueAt - now;
}

void CDiv::SkipTo(std::int64_t stepCount) {
    if (!cacheValid_) return;  // the next service builds the ticks from the step count
    // The dues in their order: those up to the step count come first.
    std::size_t moved = 0;
    for (; moved < dues_.size() && dues_[moved].step <= stepCount; ++moved) {
        SDue& due = dues_[moved];
        SkipThrough(due, sinks_[static_cast<std::size_t>(due.sink)], stepCount);
    }
    // Each moved one to its place among those after it, which stay in order.
    for (std::size_t i = moved; i-- > 0;) {
        const SDue due = dues_[i];
        std::size_t k = i;
        for (; k + 1 < dues_.size() && dues_[k + 1] < due; ++k) dues_[k] = dues_[k + 1];
        dues_[k] = due;
    }
}

// A few dividers, mostly in order already: by insertion.
void CDiv::SortDues() {
    for (std::size_t i = 1; i < dues_.size(); ++i) {
        const SDue due = dues_[i];
        std::size_t k = i;
        for (; k > 0 && due < dues_[k - 1]; --k) dues_[k] = dues_[k - 1];
        dues_[k] = due;
    }
}

std::int32_t CDiv::FindSink(schedule::FTick tick, std::int32_t index) {
    std::int32_t sink = -1;
    for (std::size_t i = 0; i < sinks_.size() && sink < 0; ++i)
        for (std::int32_t k = sinks_[i].first; k < sinks_[i].first + sinks_[i].count; ++k)
            if (actions_[static_cast<std::size_t>(k)].tick == tick && actions_[static_cast<std::size_t>(k)].index == index)
                sink = static_cast<std::int32_t>(i);
    lastTick_ = tick;
    lastIndex_ = index;
    lastSink_ = sink;
    lastNext_ = 0;
    return sink;
}

// The divider's next tick is where its event may now come first: a service there makes its
// plan again. (No quiet computed here: a loop may store into the unit at every pass.)
void CDiv::UnplanUnit(schedule::FTick tick, std::int32_t index) {
    schedule::SSteps& steps = schedule::steps;
    const std::int32_t sink = cacheValid_ ? SinkOf(tick, index) : -1;
    if (sink < 0) {
        schedule::Unplan();
        return;
    }
    SSink& s = sinks_[static_cast<std::size_t>(sink)];
    if (!s.Planned()) return;  // made anew at the next plan
    // A part that ends at the next tick already (a loop's last store put it there) holds: the
    // only tick within a period from now.
    const std::int64_t now = schedule::Now();
    if (s.eventAt <= now + s.fullDivisor) return;
    const std::int64_t next = std::max(now + 1, s.next);
    s.eventAt = next;
    steps.unitsAt = std::min(steps.unitsAt, next);
    steps.planned = false;
    ++steps.plans;
}

void CDiv::CatchUpUnitNow(schedule::FTick tick, std::int32_t index, FIgnores ignores) {
    if (!cacheValid_) return;  // no tick to catch up (CatchUpNow's)
    const std::int32_t sink = SinkOf(tick, index);
    if (sink < 0) {
        lastNext_ = std::numeric_limits<std::int64_t>::max();  // no divider ticks it
        return;
    }
    const std::int64_t now = schedule::Now();
    SSink& s = sinks_[static_cast<std::size_t>(sink)];
    if (s.next <= now) {
        // Its ticks up to now, skipped as SkipTo's; the others' wait for the next catch-up of
        // all, which comes at once while any waits (the next service's clock stays).
        std::size_t i = 0;
        while (dues_[i].sink != sink) ++i;
        SDue due = dues_[i];
        SkipThrough(due, s, now);
        for (; i + 1 < dues_.size() && dues_[i + 1] < due; ++i) dues_[i] = dues_[i + 1];
        dues_[i] = due;
        if (dues_.front().step > now) NextService(now);  // none waits
    }
    // Its store as it stands holds up to the first tick that may change it (a run's store that
    // the unit ignores changes nothing that those ticks' later catch-up would find otherwise).
    const std::int64_t still = ignores ? std::min<std::int64_t>(ignores(index), std::int64_t{1} << 31) : 0;
    lastNext_ = s.next + still * s.fullDivisor;
}

void CDiv::CatchUpNow() {
    if (!cacheValid_) return;  // the next service builds the ticks from the step count
    const std::int64_t now = schedule::Now();
    SkipTo(now);
    NextService(now);
}

// The first clock from now on at which a tick may do more than its unit's skip computes (the
// sinks in the order of their next ticks, none looked at past the earliest event found), or
// the interrupt table wants the edge. A sink's part is made again only where it does not hold.
void CDiv::Plan() {
    schedule::SSteps& steps = schedule::steps;
    steps.planned = true;
    const std::int64_t now = schedule::Now();
    if (!cacheValid_) {
        steps.eventAt = now + 1;  // a service first, which builds the ticks
        steps.unitsPlanned = false;
        return;
    }
    if (!steps.unitsPlanned) {
        std::int64_t event = schedule::kForever;
        bool moved = false;
        for (SDue& due : dues_) {
            if (due.step >= event) break;
            SSink& s = sinks_[static_cast<std::size_t>(due.sink)];
            if (!s.Planned()) {
                // Its ticks up to this clock, which a run left behind, only counted by the plan
                // it had then: the new one is from its next tick on.
                if (due.step <= now) {
                    SkipThrough(due, s, now);
                    moved = true;
                }
                std::int64_t at = schedule::kForever;
                for (std::int32_t k = s.first; k < s.first + s.count; ++k) {
                    const schedule::SClocked& a = actions_[static_cast<std::size_t>(k)];
                    // Ticks beyond 2^31 are planned as 2^31: an event too soon is only a service more.
                    const std::int64_t quiet = std::min<std::int64_t>(a.quiet(a.index, due.step), std::int64_t{1} << 31);
                    at = std::min(at, due.step + quiet * s.fullDivisor);
                }
                s.eventAt = at;
                s.revision = steps.revision;
                ++steps.plans;
            }
            event = std::min(event, s.eventAt);
        }
        if (moved) SortDues();
        steps.unitsAt = event;
        steps.unitsPlanned = true;
    }
    steps.eventAt = Irq.NeedsNextEdge() || steps.wakeAt > now ? now + 1 : steps.unitsAt;
}

// --- the divider check

namespace {

char g_separator = 0;  // 0: ask the locale

std::string WithoutBlanks(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    return s;
}

const unsigned kErrorBox = ui::MB_OK | ui::MB_ICONERROR | ui::MB_TASKMODAL;

}  // namespace

char CDiv::DecimalSeparator() {
    if (g_separator) return g_separator;
    const std::lconv* lc = std::localeconv();
    return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

void CDiv::SetDecimalSeparator(char c) { g_separator = c; }

std::string CDiv::FormatFixed(double value, int significant, int decimals, char separator) {
    if (significant < 1) significant = 1;
    if (decimals < 0) decimals = 0;
    bool negative = value < 0;
    std::string digits;  // the significant digits
    int exponent = 0;    // of the first of them
    if (value != 0 && std::isfinite(value)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(value));
        for (const char* p = buf; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') digits += *p;
        const char* e = std::strchr(buf, 'e');
        exponent = e ? std::atoi(e + 1) : 0;
        // Fewer places after the separator than the significant digits need: the value is
        // rounded at the last place shown (7.95e-6 to six places is 0.000008), not cut there.
        if (exponent + 1 + decimals < significant && decimals < 60) {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
            std::string s;
            bool zero = true;
            for (const char* p = buf; *p; ++p) {
                if (*p >= '0' && *p <= '9') {
                    s += *p;
                    zero = zero && *p == '0';
                } else {
                    s += separator;  // the C locale's point, whatever the user's is
                }
            }
            return negative && !zero ? "-" + s : s;
        }
    }
    // Digit at decimal position k (k = 0 the units, k < 0 after the separator).
    auto digitAt = [&](int k) -> char {
        int idx = exponent - k;
        if (digits.empty() || idx < 0 || idx >= static_cast<int>(digits.size())) return '0';
        return digits[static_cast<std::size_t>(idx)];
    };
    std::string s;
    if (negative && !digits.empty()) s += '-';
    int top = exponent > 0 && !digits.empty() ? exponent : 0;
    for (int k = top; k >= 0; --k) s += digitAt(k);
    if (decimals > 0) {
        s += separator;
        for (int k = -1; k >= -decimals; --k) s += digitAt(k);
    }
    return s;
}

bool CDiv::CheckGrid(ui::Grid& grid, std::string& clockText, std::int32_t* clockHz) {
    Clear();
    std::vector<SChecked> dividers;
    if (!Check(grid, clockText, clockHz, &dividers)) return false;
    for (const SChecked& d : dividers) Add(d.name, d.divisor, d.output, d.row);
    return true;
}

bool CDiv::Check(ui::Grid& grid, std::string& clockText, std::int32_t* clockHz, std::vector<SChecked>* dividers) {
    std::vector<std::string> names;  // of the dividers made so far: a name comes once
    std::int32_t F = 0;
    // The field gives digits and blanks only: a text of any other character is no clock (a
    // file's "0x100000008" is not 100000008 Hz).
    if (number_text::ReadDecimal(clockText, number_text::ESkip::kBlanks, F) == number_text::ERead::kOther) {
        if (clockHz) *clockHz = 0;
        ui::MessageBox(number_text::NotANumber(clockText, ": в поле частоты процессора только цифры и пробелы"_cp),
                       "Частота процессора"_cp, kErrorBox);
        return false;
    }
    // The field holds nine digits; a longer text comes from no field, and its clock would make
    // counters the VHDL cannot write.
    if (F > D::kMostClock) {
        if (clockHz) *clockHz = 0;
        ui::MessageBox("Частота процессора "_cp + clockText + " больше "_cp + std::to_string(D::kMostClock) + " Гц"_cp,
                       "Частота процессора"_cp, kErrorBox);
        return false;
    }
    if (clockHz) *clockHz = F;
    if (F == 0) {
        ui::MessageBox("Нет входной частоты?"_cp, "Частота процессора"_cp, kErrorBox);
        return false;
    }
    clockText = std::to_string(F);
    char sep = DecimalSeparator();
    for (int row = 1; row < grid.RowCount(); ++row) {
        std::string name = WithoutBlanks(grid.Cell(D::kName, row));
        grid.SetCell(D::kName, row, name);
        const std::string& typed = grid.Cell(D::kFrequency, row);
        std::int32_t f = 0;
        const number_text::ERead read = number_text::ReadDecimal(typed, number_text::ESkip::kBlanks, f);
        std::string caption = "Частота '"_cp + name + "'";
        // A stored table may hold what the cell's mask never gives: other characters ("1e3"
        // is no 13 Hz), or more digits than a frequency holds (no clock in place of a number
        // nobody typed). No divider, as for 0; the compile refuses the row with its text.
        if (read == number_text::ERead::kOther) {
            if (!name.empty()) ui::MessageBox(number_text::NotANumber(typed), caption, kErrorBox);
            continue;
        }
        if (read == number_text::ERead::kTooLarge) {
            if (!name.empty()) ui::MessageBox(number_text::TooLarge(typed, {}, INT32_MAX), caption, kErrorBox);
            continue;
        }
        if (f == 0) {
            if (!name.empty()) ui::MessageBox("Должна быть больше 0!"_cp, caption, kErrorBox);
            continue;
        }
        if (f > F) f = F;
        grid.SetCell(D::kFrequency, row, std::to_string(f));
        std::int32_t N = F / f;
        float c1 = static_cast<float>(static_cast<double>(F) / N);
        float c2 = static_cast<float>(static_cast<double>(F) / (static_cast<double>(N) + 1));
        float d1 = static_cast<float>(std::fabs(static_cast<double>(f) - static_cast<double>(c1)));
        float d2 = static_cast<float>(std::fabs(static_cast<double>(f) - static_cast<double>(c2)));
        std::int32_t divisor = N;
        float real = c1;
        if (d1 > d2) {
            divisor = N + 1;
            real = c2;
        }
        grid.SetCell(D::kReal, row, FormatFixed(real, 9, 9, sep));
        double error = std::fabs((static_cast<double>(f) - static_cast<double>(real)) * 100.0 / f);
        grid.SetCell(D::kError, row, FormatFixed(error, 3, 6, sep));
        bool output = grid.Cell(D::kOutput, row) == D::kOutputOn;
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            ui::MessageBox("С таким именем частота уже есть."_cp, caption, kErrorBox);
            continue;
        }
        names.push_back(name);
        if (dividers) dividers->push_back({name, divisor, output, row});
    }
    return true;
}

// --- VHDL

std::int32_t CDiv::CounterBits(std::int64_t n) {
    for (std::int32_t e = 2; e <= 99; ++e)
        if (e >= 63 || (std::int64_t{1} << e) > n) return e;
    return 2;
}

void CDiv::WriteVhdlPorts(ui::Lines& memo) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (outputs_[i]) memo.Add("           clk_" + names_[i] + " : out std_logic;");
}

void CDiv::WriteVhdlDeclarations(ui::Lines& memo) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        const std::int64_t d = divisors_[i];
        if (d < 2) {
            memo.Add("   signal tv_clk_" + name + " : std_logic;");
            continue;
        }
        std::int32_t bits = CounterBits((d + 1) / 2 - 1);  // d/2 rounded up, minus 1
        memo.Add("   signal tv_st_" + name + " : std_logic_vector" + vhdl::FormatRange(bits - 1, 0) + ";");
        if (d % 2 != 0) memo.Add("   signal tv_clk_" + name + ", tv_clk_" + name + "_real : std_logic;");
        else memo.Add("   signal tv_clk_" + name + " : std_logic;");
    }
}

void CDiv::WriteVhdlBody(ui::Lines& memo) const {
    if (names_.empty()) return;
    memo.Add("--делим частоту для внутренних и внешних потребностей"_cp);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (outputs_[i]) memo.Add("   clk_" + names_[i] + " <= tv_clk_" + names_[i] + ";");
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& n = names_[i];
        const std::int64_t d = divisors_[i];
        std::int32_t parent = parents_[i];
        std::string src = parent < 0 ? std::string("clk") : "tv_clk_" + names_[static_cast<std::size_t>(parent)];
        if (d < 2) {
            memo.Add("   tv_clk_" + n + " <= " + src + ";");
            continue;
        }
        if (d == 2) {
            memo.Add("p_clk_" + n + ": process (" + src + ", tv_rst) begin");
            memo.Add("      if tv_rst = '1' then tv_clk_" + n + " <= '0'; else");
            memo.Add("      if " + src + " = '1' and " + src + "'event then tv_clk_" + n + " <= not tv_clk_" + n +
                     "; end if; end if;");
            memo.Add("   end process;");
            continue;
        }
        // Below 2^31 for every divisor a check and a quarter clock make (at most 4 * 999999999).
        const std::int64_t last = d % 2 == 0 ? d / 2 - 1 : (d - 1) / 2;
        std::int32_t bits = CounterBits(last);
        std::string zeros = vhdl::FormatBinary(0, bits);
        std::string lastLit = vhdl::FormatBinary(static_cast<std::uint32_t>(last), bits);
        std::string st = "tv_st_" + n;
        std::string clock = d % 2 == 0 ? src : "tv_clk_" + n + "_real";
        if (d % 2 == 0) memo.Add("p_st_" + n + ": process (" + src + ", tv_rst) begin");
        else memo.Add("p_st_" + n + ": process (" + clock + ", tv_rst) begin");
        memo.Add("      if tv_rst = '1' then " + st + " <= " + zeros + "; tv_clk_" + n + " <= '0';");
        memo.Add("      else if " + clock + " = '1' and " + clock + "'event then");
        memo.Add("         if " + st + " = " + lastLit + " then " + st + " <= " + zeros + "; tv_clk_" + n +
                 " <= not tv_clk_" + n + "; else " + st + " <= " + st + " + 1; end if; end if; end if;");
        memo.Add("   end process;");
        if (d % 2 != 0) memo.Add("   tv_clk_" + n + "_real <= tv_clk_" + n + " xor " + src + ";");
    }
}
