#pragma once
// A one-line edit holding CP1251 text. A character the code page cannot hold is refused at
// input (typed or pasted; a refused paste says why), so Text() always has the whole of what
// the user sees.
//
// With an edit mask, typing fills the places from the left: a click into the blank places, or
// a key typed or a text pasted with the cursor there, puts the cursor on the first blank place
// of that run (a click in the middle of an empty field would otherwise keep only the digits
// that fit after it). What the field cannot take whole is refused, not cut: a typed character
// with no place for it, a paste or a drop of which a character would be dropped (no place
// left, or none that allows it); the field stays as it was, and OnRefused says so (without it
// the bell sounds).
#include <QLineEdit>
#include <functional>
#include <string>
#include <string_view>

namespace ui::widgets {

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
    std::string Text() const;
    void SetText(std::string_view cp1251);

    // A masked field's word when it refuses what was typed, pasted or dropped (the field as
    // it was); none: the bell.
    std::function<void()> OnRefused;

protected:
    // The ways to paste: its keys, the context menu, the middle button's selection, a drop.
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // With a mask and the cursor on a blank place (or past the last place): the cursor moves
    // back to the first blank place of that run.
    void ToFirstBlank();
    // Whether the field takes the text whole at the place a paste puts it (the selection, or
    // the cursor): always without a mask.
    bool TakesWhole(const QString& text, int at) const;
    // The paste of the clipboard (of its mode): refused when the code page cannot hold it or
    // the mask cannot take it whole; true when it may go in.
    bool MayPaste(int mode);
    void Refuse();
};

}  // namespace ui::widgets
