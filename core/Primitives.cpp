#include "core/Primitives.h"

#include <array>

namespace {

// The names as strings, for the decode fields that hand them out by reference.
std::array<std::string, kOpCount + 1> Names() {
    std::array<std::string, kOpCount + 1> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::string(kPrimitives[i].name);
    return names;
}

const std::array<std::string, kOpCount + 1> kNames = Names();

}  // namespace

EOp OpFromName(std::string_view name) {
    for (int i = 0; i < kOpCount; ++i)
        if (kPrimitives[i].name == name) return static_cast<EOp>(i);
    return EOp::None;
}

const std::string& OpName(EOp op) {
    const auto i = static_cast<std::size_t>(op);
    return kNames[i < static_cast<std::size_t>(kOpCount) ? i : static_cast<std::size_t>(kOpCount)];
}
