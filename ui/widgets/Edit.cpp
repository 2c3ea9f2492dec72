#include "ui/widgets/Edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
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

void Edit::Refuse() {
    if (OnRefused)
        OnRefused();
    else
        QApplication::beep();
}

bool Edit::TakesWhole(const QString& text, int at) const {
    if (inputMask().isEmpty()) return true;
    // Tried on a copy: the field's characters put back at their places, then the text inserted
    // as a paste inserts it. A mask cuts what has no room and passes over what no place allows.
    QLineEdit copy;
    copy.setInputMask(inputMask());
    const QString shown = displayText(), blank = copy.displayText();
    for (int i = 0; i < shown.size() && i < blank.size(); ++i) {
        if (shown[i] == blank[i]) continue;
        copy.setCursorPosition(i);
        copy.insert(QString(shown[i]));
    }
    if (copy.displayText() != shown) return true;  // not a field the copy can stand for: as Qt pastes
    if (hasSelectedText() && at == selectionStart())
        copy.setSelection(selectionStart(), selectionLength());
    else
        copy.setCursorPosition(at);
    copy.insert(text);
    return copy.displayText().mid(at, text.size()) == text;
}

bool Edit::MayPaste(int mode) {
    const QString text = QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(mode));
    // The validator would drop such a paste without a word.
    if (!AcceptPastedText(text)) return false;
    if (inputMask().isEmpty()) return true;
    if (mode == QClipboard::Selection) deselect();  // the middle button's paste goes in at the cursor
    ToFirstBlank();  // as a key typed there
    if (TakesWhole(text, hasSelectedText() ? selectionStart() : cursorPosition())) return true;
    Refuse();
    return false;
}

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
    if (displayText() == before && cursorPosition() == at) Refuse();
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

void Edit::dropEvent(QDropEvent* e) {
    if (!isReadOnly() && e->mimeData()->hasText()) {
        // Dropped where the mouse lets it go (onto the field's own selection it is no drop).
        const int at = cursorPositionAt(e->position().toPoint());
        if (!(hasSelectedText() && at >= selectionStart() && at < selectionEnd()) &&
            !TakesWhole(e->mimeData()->text(), at)) {
            e->ignore();
            Refuse();
            return;
        }
    }
    QLineEdit::dropEvent(e);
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
