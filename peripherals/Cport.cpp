#include "peripherals/Cport.h"

#include <utility>

namespace {

// All ones shifted right by ((32 - width) mod 32), computed without a shift by 32 and for any
// width the record may be handed.
std::uint32_t MaskOf(std::int32_t width) {
    std::int64_t shift = (32 - static_cast<std::int64_t>(width)) % 32;
    if (shift < 0) shift += 32;
    return 0xFFFFFFFFu >> shift;
}

}  // namespace

CPort::CPort(std::string name, std::int32_t width, SPortFlags flags)
    : hasInput_(flags.input),
      hasOutput_(flags.output),
      hasOutputIrq_(flags.outputIrq),
      name_(std::move(name)),
      system_(flags.system),
      width_(width),
      mask_(MaskOf(width)) {}
