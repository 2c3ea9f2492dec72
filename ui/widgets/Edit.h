#pragma once
// A one-line edit holding CP1251 text. A character the code page cannot hold is refused at
// input (typed or pasted; a refused paste says why), so Text() always has the whole of what
// the user sees.
//
// With an edit mask, typing fills the places from the left: a click into the blank places, or
// a key typed with the cursor there, puts the cursor on the first blank place of that run (a
// click in the middle of an empty field would otherwise keep only the digits that fit after
// it), and a typed character the field cannot take sounds the bell instead of vanishing.
#include <QLineEdit>
#include <string>
#include <string_view>

namespace ui::widgets {

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
    std::string Text() const;
    void SetText(std::string_view cp1251);

protected:
    // The three ways to paste: its keys, the context menu, the middle button's selection.
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // With a mask and the cursor on a blank place (or past the last place): the cursor moves
    // back to the first blank place of that run.
    void ToFirstBlank();
};

}  // namespace ui::widgets
