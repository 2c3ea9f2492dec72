#include "ui/widgets/Edit.h"

#include <QAction>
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

void Edit::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste) && !isReadOnly() && !MayPaste(QClipboard::Clipboard)) return;
    QLineEdit::keyPressEvent(e);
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
