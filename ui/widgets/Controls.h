#pragma once
// Small wrappers the forms need beside Qt's own widgets.
#include <QFrame>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QSpinBox>
#include <QToolButton>
#include <functional>
#include <string_view>

namespace ui::widgets {

// Integer entry with up/down buttons; the value stays within MinValue..MaxValue. A number
// typed outside the range stays as typed until the box loses the focus (or Enter is
// pressed), and then goes to the nearest bound; an empty text reads as the minimum.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    SpinEdit(int min, int max, int value, QWidget* parent = nullptr);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

// A panel that takes the keyboard focus and tells when it gets and loses it.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

protected:
    bool event(QEvent* e) override;  // guarded: OnEnter, OnExit
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

// A tool-bar button with a glyph and a hint (CP1251), raising OnClick.
class BitButton : public QToolButton {
    Q_OBJECT
public:
    explicit BitButton(std::string_view hint, QWidget* parent = nullptr);
    void SetHint(std::string_view hint);
    void SetCaption(std::string_view caption);
    std::function<void()> OnClick;
};

// A label with a CP1251 caption; bold when asked.
QLabel* MakeLabel(std::string_view caption, QWidget* parent, bool bold = false);

// The size a window takes on the screen with its frame: its own frame once it has been shown;
// before that, the frame of the window it belongs to, which the same window manager draws.
QSize OuterSize(const QWidget& w);

// The text with a break allowed (an invisible one) in every run of more than kBreakRun
// characters without a blank: after each path separator, and every kBreakRun characters
// where there is none, so that a word-wrapped label wraps a long path instead of cutting it.
inline constexpr int kBreakRun = 40;
QString Wrappable(const QString& text);

}  // namespace ui::widgets
