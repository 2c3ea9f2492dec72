#pragma once
// Helpers of the filter graphs (the drawing itself is CFilters' in Cgraph.cpp): the traces'
// colours, which the dialog's trace buttons carry too, and the text of the frequency labels.
#include <cstdint>
#include <string>

#include "ui/Canvas.h"

namespace graph {

// Trace 1 the test input, 2 the double-precision output, 3 the hardware-number output.
constexpr ui::Color kTraceColour[3] = {ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0)};

// The fixed notation of the labels: rounded to 9 significant digits, 2 digits after the
// separator; a value with more than 9 integer digits in scientific notation ("1.07374182E9").
std::string FormatFixed92(double value, char separator);

}  // namespace graph
