#pragma once
// Windows font names to installed families, in one place, so that the pixel geometry the
// editor and the graphs are built on holds with the metric-compatible stand-ins.
#include <QFont>
#include <QString>
#include <string_view>

#include "ui/Canvas.h"

namespace ui::widgets {

// "Courier New" -> "Liberation Mono", "Times New Roman" -> "Liberation Serif", "Arial" ->
// "Liberation Sans", unless the system has the original.
QString MapFontFamily(std::string_view windowsName);
// A QFont in pixels (the font's pixel height), with its styles.
QFont MakeQFont(const ui::Font& f);

}  // namespace ui::widgets
