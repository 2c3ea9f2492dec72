#pragma once
// What a widget shows, as UTF-8 text to compare with the tests' literals.
#include <QString>

#include <string>

namespace tvrtest {

inline std::string U8(const QString& s) { return s.toStdString(); }

}  // namespace tvrtest
