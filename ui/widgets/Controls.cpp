/*
 * Small Qt widgets and helpers for forms. The number box lets an out-of-range entry stand while it
 * is typed and corrects it in fixup. The panel and the button pass focus changes and clicks on to
 * optional callbacks, run inside Guarded or Guard so that what they throw stops before Qt's
 * delivery code. The free functions measure a framed window, prepare long text for wrapping and
 * build labels.
 */
#include "ui/widgets/Controls.h"

#include <QFocusEvent>
#include <QMargins>
#include <QWindow>
#include <algorithm>

#include "ui/widgets/Application.h"
#include "ui/widgets/Text.h"

namespace ui::widgets {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {}

SpinEdit::SpinEdit(int min, int max, int value, QWidget* parent) : QSpinBox(parent) {
    setRange(min, max);
    setValue(value);
}

namespace {
// The digits (and a leading minus) a spin edit's text may hold, leading zeros aside: ten digits
// reach past any 32-bit range.
constexpr int kSpinDigits = 10;
}  // namespace

QValidator::State SpinEdit::validate(QString& text, int&) const {
    const QString t = text.trimmed();
    if (t.isEmpty() || (t == "-" && minimum() < 0)) return QValidator::Intermediate;
    // Leading zeros do not count towards the digit limit, but the last digit is kept: "007" and
    // "000" both count as one digit.
    qsizetype first = t.startsWith('-') ? 1 : 0;
    while (first < t.size() - 1 && t[first] == '0') ++first;
    const int digits = static_cast<int>(t.size() - first);
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // With a range of 0..100, "500" passes here and stays Intermediate, while "-5" and an
    // eleven-digit number are refused at the keystroke.
    if (!ok || digits > kSpinDigits || (v < 0 && minimum() >= 0)) return QValidator::Invalid;
    // Beyond the range the keystroke is kept, not refused: the bound comes at the end.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& text) const {
    bool ok = false;
    qlonglong v = text.trimmed().toLongLong(&ok);
    // An empty text or a lone minus does not parse and becomes the minimum; with 0..100, "500"
    // parses and is clamped to 100.
    if (!ok) v = minimum();
    text = QString::number(std::clamp<qlonglong>(v, minimum(), maximum()));
}

Panel::Panel(QWidget* parent) : QFrame(parent) { setFocusPolicy(Qt::StrongFocus); }

bool Panel::event(QEvent* e) {
    // Stays true when a callback throws, so the event then counts as handled.
    bool handled = true;
    Guarded([&] { handled = QFrame::event(e); });
    return handled;
}

void Panel::focusInEvent(QFocusEvent* e) {
    QFrame::focusInEvent(e);
    if (OnEnter) OnEnter();
}

void Panel::focusOutEvent(QFocusEvent* e) {
    QFrame::focusOutEvent(e);
    if (OnExit) OnExit();
}

void Panel::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(e);
}

BitButton::BitButton(std::string_view hint, QWidget* parent) : QToolButton(parent) {
    SetHint(hint);
    setAutoRaise(true);
    // OnClick is read at each click, so it may be set or replaced after construction.
    connect(this, &QToolButton::clicked, this, Guard([this] {
        if (OnClick) OnClick();
    }));
}

void BitButton::SetHint(std::string_view hint) {
    setToolTip(ToQString(hint));
    setStatusTip(ToQString(hint));
}

void BitButton::SetCaption(std::string_view caption) { setText(ToQString(caption)); }

namespace {
QMargins FrameOf(const QWidget* w) {
    // windowHandle() is null until the widget has a native window, and the frame is known only
    // once a platform window stands behind it.
    const QWindow* h = w ? w->windowHandle() : nullptr;
    return h && h->handle() ? h->frameMargins() : QMargins();
}
}  // namespace

QSize OuterSize(const QWidget& w) {
    if (w.windowFlags() & Qt::FramelessWindowHint) return w.size();
    QMargins frame = FrameOf(&w);
    if (frame.isNull() && w.parentWidget()) frame = FrameOf(w.parentWidget()->window());
    return w.size().grownBy(frame);
}

QString Wrappable(const QString& text) {
    const QChar zeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace()) ++end;
        if (end - i <= kBreakRun) {
            out += text.mid(i, end - i);
        } else {
            int run = 0;  // characters since the last break
            for (qsizetype k = i; k < end; ++k) {
                out += text[k];
                ++run;
                const bool separator = text[k] == '/' || text[k] == '\\';
                // A separator restarts the count, and no break follows the run's last character:
                // 100 letters without a separator break after 40 and after 80.
                if (k + 1 < end && (separator || run == kBreakRun)) {
                    out += zeroWidthSpace;
                    run = 0;
                }
            }
        }
        for (i = end; i < text.size() && text[i].isSpace(); ++i) out += text[i];
    }
    return out;
}

QLabel* MakeLabel(std::string_view caption, QWidget* parent, bool bold) {
    auto* l = new QLabel(ToQString(caption), parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace ui::widgets
