#pragma once
// The port list: the processor's I/O space as the program sees it. Port k of the list sits at
// data address base + k, base being the number of used RAM cells; the compiled operands, the
// simulator and the VHDL all use that one address.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Calu.h"
#include "core/OpenTable.h"
#include "peripherals/Cport.h"
#include "peripherals/Schedule.h"
#include "ui/Columns.h"

class CCommandForth;
class CPortsView;
namespace ui {
class Grid;
class Lines;
}  // namespace ui

class CPorts {
public:
    // The interrupt-enable ports the compile adds (system ports of one bit; the interrupt
    // table, CIRQ, says what they hold back). Named here, where their registers are.
    static constexpr const char* kIrqEnablePort = "irq_en";
    static constexpr const char* kIrqEnableLowPort = "irq_en_low";
    // Whether the interrupt table kept the source of that name (the link drops a source
    // without its handler): an input's interrupt pin is written only then.
    using FKeptSource = bool (*)(const std::string& interrupt);

    CPorts();
    // A copy takes every member, the view included (the inputs dialog works on a copy).
    CPorts(const CPorts&) = default;
    CPorts& operator=(const CPorts&) = default;

    // --- list and linking (main thread)
    void Clear();                       // empties the list; addressing, counts and view stay
    void Add(CPort port);               // appends; the caller has checked the name and flags
    void Remove(std::string_view name);
    void MarkUsed(std::string_view name);
    bool IsUsed(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(ports_.size()); }
    void SetAddressing(std::int32_t addressOpcode, std::uint32_t base);
    // The ADDRESS command a port name compiles to; an empty occurrence for an unknown name.
    CCommandForth GetCode(std::string_view name) const;
    CCommandForth GetCodeAt(std::int32_t index) const;  // of the port at that index

    std::int32_t GetAddressOpcode() const { return addressOpcode_; }
    std::uint32_t GetBase() const { return base_; }
    // Index of the first port of that name, -1 when there is none.
    std::int32_t IndexOf(std::string_view name) const;
    const CPort& At(std::int32_t index) const { return ports_[static_cast<std::size_t>(index)]; }
    CPort& At(std::int32_t index) { return ports_[static_cast<std::size_t>(index)]; }
    const std::vector<CPort>& GetPorts() const { return ports_; }
    // Changes whenever the list itself changes (not its values): lets the peripheral models
    // keep port indexes instead of looking names up at every clock.
    std::uint64_t GetRevision() const { return revision_; }

    // --- simulation (debugger's run thread)
    std::uint32_t Read(std::uint32_t address) const {
        if (address < base_) return 0;
        const std::uint32_t i = address - base_;
        return Alu.Mask(i < ports_.size() ? ports_[i].GetValue() : 0u);
    }
    void Write(std::uint32_t address, std::uint32_t value) {
        if (Holds(address)) WriteAt(address - base_, value);
    }
    bool Holds(std::uint32_t address) const { return address >= base_ && address - base_ < ports_.size(); }
    // The index of the port that a store of that value at that address reaches, when the store
    // leaves the interrupt table and the dividers' schedule alone (schedule::LeavesScheduleAlone):
    // a plain port's, a UART's, a timer's of a period other than 0; else -1. A run of commands
    // alone may make such a store, through WriteAt.
    std::int32_t QuietStore(std::uint32_t address, std::uint32_t value) {
        if (!Holds(address)) return -1;
        const std::uint32_t i = address - base_;
        const CPort& p = ports_[i];
        return schedule::LeavesScheduleAlone(DriveAt(i), p.HasOutput() ? p.Mask(value) : 0u)
                   ? static_cast<std::int32_t>(i)
                   : -1;
    }
    // Whether a store into the port at that index reaches a unit (a run catches the units up
    // first), and whether a read at that address reads what a unit's ticks change (a timer's
    // count, likewise).
    bool DrivesAt(std::uint32_t index) { return DriveAt(index).drives != 0; }
    bool TickedAt(std::uint32_t address) { return Holds(address) && DriveAt(address - base_).ticked; }
    // The drive of the port that QuietStore has just found, which it has brought up to date.
    const schedule::SPortDrive& DriveOf(std::uint32_t index) const { return drives_[index]; }
    // The store into the port at that index: its register, then what the port drives; a plain
    // port's store ends at its register.
    void WriteAt(std::uint32_t index, std::uint32_t value) {
        CPort& p = ports_[index];
        p.SetOutput(value);
        const schedule::SPortDrive& d = DriveAt(index);
        if (d.drives != 0) [[unlikely]] schedule::PortWritten(d, p);
    }
    // What each port's store drives, from the list and the UARTs and timers as they stand: the
    // link resolves it, and the first store after the list or the units changed.
    void ResolveDrives();
    // The register of irq_en (low false) or of irq_en_low (true); 0 while there is no such port.
    std::uint32_t EnableRegister(bool low) {
        if (DrivesStale()) [[unlikely]] ResolveDrives();
        const std::int32_t i = enable_[low ? 1 : 0];
        return i >= 0 ? ports_[static_cast<std::size_t>(i)].GetOutput() : 0u;
    }
    // What the processor's reset (and QUIT's clock of it) does to the ports and what they
    // drive: their values, and the UARTs, timers and divided clocks start again
    // (blocks::EReset::kPorts). ResetValues: the values alone.
    void Reset();
    void ResetValues();
    bool GetValue(const std::string& name, std::uint32_t& value) const;
    bool GetOutput(const std::string& name, std::uint32_t& value) const;
    void SetInputByName(const std::string& name, std::uint32_t value);
    void SetInput(std::uint32_t address, std::uint32_t value);  // inputs dialog, main thread

    // --- views (main thread); the ports view shows hexadecimal only
    void ShowInGrid(ui::Grid* grid);
    void RefreshGrid();
    void FillInputGrid(ui::Grid& grid) const;
    std::int32_t AddressDigits() const;  // a data address's hexadecimal digits, as the views show it

    // --- VHDL
    void WriteVhdlPorts(ui::Lines& memo, FKeptSource kept);
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo, FKeptSource kept) const;
    // base + index as a quoted bit string of the link's data-address width.
    std::string AddressLiteralAt(std::int32_t index) const;
    // The same for the port of that name; "" when there is none.
    std::string AddressLiteral(const std::string& name) const;

private:
    bool DrivesStale() const { return drivesFor_ != revision_ || unitsFor_ != schedule::unitsRevision; }
    const schedule::SPortDrive& DriveAt(std::uint32_t index) {
        if (DrivesStale()) [[unlikely]] ResolveDrives();
        return drives_[index];
    }
    void Touch();
    void Index(std::size_t index);
    void Reindex();

    std::vector<CPort> ports_;
    std::int32_t addressOpcode_ = 0;
    std::uint32_t base_ = 0;
    std::int32_t writtenCount_ = 0;
    std::int32_t readableCount_ = 0;
    ui::BoundView<CPortsView> view_;
    std::uint64_t revision_ = 0;
    // The first port of each name: the compile asks for every port name of the program, and
    // a project may have thousands of ports.
    open_table::NameIndex byName_;
    bool sameNames_ = false;  // a port was added under a name already in the list
    // What each port drives, resolved for the list of revision drivesFor_ and the units of
    // schedule::unitsRevision unitsFor_; the ports irq_en and irq_en_low (-1 for none).
    std::vector<schedule::SPortDrive> drives_;
    std::uint64_t drivesFor_ = ~std::uint64_t{0};
    std::uint64_t unitsFor_ = ~std::uint64_t{0};
    std::int32_t enable_[2] = {-1, -1};
};

extern CPorts Ports;
