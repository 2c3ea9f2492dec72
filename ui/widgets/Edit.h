#pragma once
// A one-line edit holding CP1251 text. A character the code page cannot hold is refused at
// input (typed or pasted; a refused paste says why), so Text() always has the whole of what
// the user sees.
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
    // The three roads of a paste: its keys, the context menu, the middle button's selection.
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace ui::widgets
