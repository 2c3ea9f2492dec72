#pragma once
// The whole-VHDL generator: writes the generated processor as one design unit (context
// clause, entity, architecture) into the VHDL memo, calling the blocks' emitters in a fixed
// order. It runs on the main thread right after a successful link, when every model holds
// the linked program.
#include <string>

namespace ui {
class Lines;
}  // namespace ui

class CVhdl {
public:
    // Replaces the memo's text with the whole VHDL text. The entity name is written as it is
    // (CP1251), whatever its form.
    void Generate(const std::string& entityName, ui::Lines& memo);

private:
    ui::Lines* memo_ = nullptr;  // the memo of the last generation, not owned
};
