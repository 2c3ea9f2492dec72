#include "ui/widgets/Edit.h"

#include <QValidator>

#include "ui/widgets/Text.h"

namespace ui::widgets {

namespace {
class Cp1251Only : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return Representable(input) ? Acceptable : Invalid; }
};
}  // namespace

Edit::Edit(QWidget* parent) : QLineEdit(parent) { setValidator(new Cp1251Only(this)); }

std::string Edit::Text() const { return FromQString(text()).value_or(std::string()); }

void Edit::SetText(std::string_view cp1251) { setText(ToQString(cp1251)); }

}  // namespace ui::widgets
