#pragma once
// Tests write their texts in UTF-8; the program holds CP1251 bytes.
#include <string>
#include <string_view>

#include "ui/Cp1251.h"

namespace tvrtest {

inline std::string Cp(const std::string& utf8) { return cp1251::FromUtf8Lossy(utf8); }
inline std::string U8(std::string_view cp) { return cp1251::ToUtf8(cp); }

}  // namespace tvrtest
