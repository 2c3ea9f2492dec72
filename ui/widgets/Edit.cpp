#include "ui/widgets/Edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <memory>

#include "ui/widgets/Application.h"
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

namespace {
// The validator would drop such a paste without a word.
bool MayPaste(QClipboard::Mode mode) { return AcceptPastedText(QGuiApplication::clipboard()->text(mode)); }
}  // namespace

void Edit::ToFirstBlank() {
    const QString mask = inputMask();
    if (mask.isEmpty() || hasSelectedText()) return;
    const int semi = static_cast<int>(mask.lastIndexOf(';'));
    const QChar blank = semi >= 0 && semi + 1 < mask.size() ? mask[semi + 1] : QChar(' ');
    const QString shown = displayText();
    int p = cursorPosition();
    if (p < shown.size() && shown[p] != blank) return;
    while (p > 0 && shown[p - 1] == blank) --p;
    if (p != cursorPosition()) setCursorPosition(p);
}

void Edit::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste) && !isReadOnly() && !MayPaste(QClipboard::Clipboard)) return;
    const QString typed = e->text();
    const bool printable = !isReadOnly() && !typed.isEmpty() && typed[0].isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable || inputMask().isEmpty()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    ToFirstBlank();
    const QString before = displayText();
    const int at = cursorPosition();
    QLineEdit::keyPressEvent(e);
    // A full field, or a character the mask does not allow there: refused, but not in silence.
    if (displayText() == before && cursorPosition() == at) QApplication::beep();
}

void Edit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) ToFirstBlank();
}

void Edit::contextMenuEvent(QContextMenuEvent* e) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste is the action that calls paste() (Qt connects it by name): it asks first.
    for (QAction* a : menu->actions())
        if (disconnect(a, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(a, &QAction::triggered, this, &QLineEdit::paste))
            connect(a, &QAction::triggered, this, Guard([this] {
                if (MayPaste(QClipboard::Clipboard)) paste();
            }));
    menu->exec(e->globalPos());
}

void Edit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection() &&
        !MayPaste(QClipboard::Selection)) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

}  // namespace ui::widgets
