#include "peripherals/Schedule.h"

// The schedule's calls that reach the dividers and the units are defined with the blocks'
// table (system/Blocks.cpp), which knows them; here only the names of the clocks.
namespace schedule {

std::string QuarterClock(std::string_view frequency) { return std::string(frequency) + "4"; }

bool IsQuarterClockOf(std::string_view divider, std::string_view frequency) {
    return divider.size() == frequency.size() + 1 && divider.back() == '4' &&
           divider.compare(0, frequency.size(), frequency) == 0;
}

}  // namespace schedule
