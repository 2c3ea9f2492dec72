#pragma once
// A Forth page as the project file keeps it and the compiler reads it: lines of exactly
// kLineLength characters. The editor's line, the compiler's page reader and the main window's
// horizontal scroll range all take the length from here.
namespace page {

inline constexpr int kLineLength = 200;

}  // namespace page
