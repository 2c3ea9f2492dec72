#pragma once
// CP1251 <-> QString: the one place where program text meets Qt's strings.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ui::widgets {

// CP1251 bytes to a QString (an undefined byte shows as U+FFFD).
QString ToQString(std::string_view cp1251);
// Short form for captions: Q("Текст"_cp).
inline QString Q(std::string_view cp1251) { return ToQString(cp1251); }
// QString to CP1251; empty optional when a character has no CP1251 code.
std::optional<std::string> FromQString(const QString& s);
// Whether every character of the text has a CP1251 code.
bool Representable(const QString& s);

}  // namespace ui::widgets
