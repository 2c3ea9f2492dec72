#include "peripherals/Ctimers.h"

#include <utility>

#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"

CTimers Timers;

CTimers::STimer::STimer(std::string name_, std::string frequency_, std::int32_t width_, std::string irqName_)
    : name(std::move(name_)), frequency(std::move(frequency_)), width(width_), irqName(std::move(irqName_)) {}

CTimers::~CTimers() { timers_.clear(); }  // not Clear: the dividers may be gone already

void CTimers::Clear() {
    timers_.clear();
    Div.Invalidate();
    portsRevision_ = ~std::uint64_t{0};
}

void CTimers::AddTimer(const std::string& name, const std::string& frequency, std::int32_t width,
                       const std::string& irqName) {
    timers_.emplace_back(name, frequency, width, irqName);
    Div.Invalidate();
    portsRevision_ = ~std::uint64_t{0};
}

void CTimers::Reset() {
    for (auto& t : timers_) t.running = false;
}

void CTimers::FindPorts() {
    portIndex_.resize(timers_.size());
    for (std::size_t i = 0; i < timers_.size(); ++i) portIndex_[i] = Ports.IndexOf(timers_[i].name);
    portsRevision_ = Ports.GetRevision();
}

void CTimers::TickTimer(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    std::int32_t p = PortIndex(static_cast<std::size_t>(index));
    if (p < 0) return;
    CPort& port = Ports.At(p);
    if (port.GetOutput() == 0) return;
    port.SetInput(port.GetValue() + 1);
    if (port.GetValue() == port.GetOutput()) {
        Irq.Raise(timers_[static_cast<std::size_t>(index)].irqName, true);
        port.SetInput(0);
    }
}

void CTimers::OnClockTick(const std::string& dividerName) {
    for (std::size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i].frequency == dividerName) TickTimer(static_cast<std::int32_t>(i));
}

void CTimers::OnPortWrite(const std::string& portName, std::uint32_t value) {
    for (auto& t : timers_) {
        if (t.name != portName) continue;
        t.running = value != 0;
        if (value == 0) Ports.SetInputByName(t.name, 0);
    }
}

void CTimers::ShowInGrid(ui::Grid* grid) {
    view_ = grid;
    if (!grid) return;
    int rows = GetCount() + 1;
    grid->SetRowCount(rows);
    if (rows > 1) grid->SetFixedRows(1);
    for (std::size_t i = 0; i < timers_.size(); ++i) grid->SetCell(0, static_cast<int>(i) + 1, timers_[i].name);
    RefreshGrid();
}

void CTimers::RefreshGrid() {
    if (!view_) return;
    int n = GetCount();
    if (view_->RowCount() - 1 < n) n = view_->RowCount() - 1;
    for (int i = 0; i < n; ++i)
        view_->SetCell(1, i + 1, timers_[static_cast<std::size_t>(i)].running ? "счёт"_cp : "");
}
