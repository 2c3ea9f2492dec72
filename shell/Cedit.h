#pragma once
// A Forth source page: lines of CLine with a caret, insert or overwrite mode, a selection, a
// ring of ten undo snapshots, the editing keys, the clipboard, and its view on the main
// window's paint box and scroll bars. A page is a value: a copy carries lines, snapshots,
// caret, modes, selection and the references to paint box and scroll bars.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/ClineList.h"

class CInFile;
class COutFile;

namespace ui {
class PaintBox;
class ScrollBar;
}  // namespace ui

// What ReadTextLine reads: from position (counting from 1) up to and including the first CR
// or LF, or to the end. On return the position is that of the break (of the LF of a CR LF),
// or the length + 1.
std::string ReadTextLine(const std::string& text, int& position);

class CEdit {
public:
    static constexpr int kSnapshots = 10;
    // The most characters one paste takes: a clipboard holding more is not pasted (a box says so).
    static constexpr std::size_t kPasteLimit = 99999;

    CEdit(ui::PaintBox* box, ui::ScrollBar* scrollX, ui::ScrollBar* scrollY);
    CEdit(CInFile& f, ui::PaintBox* box, ui::ScrollBar* scrollX, ui::ScrollBar* scrollY);

    // Storage and the compiler's text.
    // False when the block was short or damaged (what could be read is kept).
    bool Load(CInFile& f);
    bool Save(COutFile& f) const;
    std::string GetText() const;  // each line's 200 characters and a line feed

    // Selection.
    void GetSelection(int& fromCol, int& toCol, int& fromLine, int& toLine) const;
    void SetShift(bool held) { shift_ = held; }
    void StartSelection();
    void UpdateSelection();

    // Focus.
    bool IsFocused() const { return focused_; }
    void SetFocused(bool value);

    // Editing. KeyPress returns whether the key changed the page's text (a key that moves the
    // caret, selects, copies, switches the mode or finds nothing to do changes nothing).
    bool KeyPress(unsigned char key, bool isVirtual);
    std::string InsertText(const std::string& text);
    void InsertLine(const std::string& text, bool indent);
    void JoinNextLine();
    void DeleteSelection(bool toClipboard);
    void Copy();
    void Paste();
    void PushUndo();
    void Undo();

    // View.
    void Attach(ui::PaintBox* box, ui::ScrollBar* scrollX, ui::ScrollBar* scrollY);
    void Paint();
    void DrawStatus();
    void DrawCaret(bool show);
    void BlinkCaret();
    bool ScrollToCaret();
    bool ScrollCaretIntoView();
    void OnScrollX();
    void OnScrollY();
    void Wheel(int step);
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp() { buttonHeld_ = false; }
    int ColumnToX(int column) const;
    int LineToY(int line) const;
    int XToColumn(int x) const;
    int YToLine(int y) const;
    int VisibleColumns() const;
    int VisibleLines() const;

    // Reads for the other units and the tests.
    int LineCount() const { return lines_.Count(); }
    const CLine& GetLine(int i) const { return lines_[i]; }
    const CLineList& Lines() const { return lines_; }
    int CaretColumn() const { return caretCol_; }
    int CaretLine() const { return caretLine_; }
    void SetCaret(int column, int line);  // clamped to the page; for the owner and tests
    bool InsertMode() const { return insertMode_; }
    bool SelectionActive() const { return selActive_; }
    bool CaretShown() const { return caretShown_; }
    int FirstColumn() const { return firstCol_; }
    int FirstLine() const { return firstLine_; }
    ui::PaintBox* Box() const { return box_; }

private:
    int BoxWidth() const;
    int BoxHeight() const;
    std::string SelectedText(bool remove);
    bool PasteFits(const std::string& text) const;
    void EnsureLine();
    void SetScrollX(int position);
    void SetScrollY(int position);

    // The undo ring: snapshot 0 is the newest, each with its caret. Shared by copies of the
    // page and unshared before a change; a page that holds one blank line shares one ring with
    // every such page.
    struct Snapshot {
        CLineList lines;
        int col = 0;
        int line = 0;
    };
    using Ring = std::array<Snapshot, kSnapshots>;
    static std::shared_ptr<Ring> RingOf(const CLineList& lines);
    Ring& EditRing();

    // What the page last drew on its canvas, screen row by screen row, so that a paint draws
    // again only the rows that look otherwise now. It holds while nothing else drew on the
    // canvas since (its serial says so). It belongs to the drawing, not to the page's value: a
    // copy of the page starts without it.
    struct ShownRow {
        CLine line;  // the text and the styles drawn
        int selFrom = 0, selTo = 0;
        bool valid = false;
    };
    struct Shown {
        const ui::Canvas* canvas = nullptr;
        std::uint64_t serial = 0;  // the canvas's, after the page's own drawing
        int width = -1, height = -1, firstCol = -1;
        std::vector<ShownRow> rows;
        bool Holds(const ui::Canvas& c) const { return canvas == &c && serial == c.Serial(); }
    };
    class ShownMemo {
    public:
        ShownMemo() = default;
        ShownMemo(const ShownMemo&) {}
        ShownMemo& operator=(const ShownMemo&) {
            p_.reset();
            return *this;
        }
        ShownMemo(ShownMemo&&) noexcept = default;
        ShownMemo& operator=(ShownMemo&&) noexcept = default;
        Shown* Get() const { return p_.get(); }
        Shown& Make() {
            if (!p_) p_ = std::make_unique<Shown>();
            return *p_;
        }

    private:
        std::unique_ptr<Shown> p_;
    };
    // The row of pixel row y forgets what it showed (a caret was drawn or wiped there).
    void ForgetRowAt(int y);

    // Members are grouped by size: a page of the many a file may hold stays small.
    ui::PaintBox* box_ = nullptr;
    ui::ScrollBar* scrollX_ = nullptr;
    ui::ScrollBar* scrollY_ = nullptr;
    CLineList lines_;
    std::shared_ptr<Ring> ring_;
    ShownMemo shown_;
    int firstCol_ = 0;
    int firstLine_ = 0;
    int lastCaretX_ = -1;
    int lastCaretY_ = 0;
    int caretCol_ = 0;
    int caretLine_ = 0;
    int anchorCol_ = 0;
    int endCol_ = 0;
    int anchorLine_ = 0;
    int endLine_ = 0;
    int wheelCount_ = 0;
    int batch_ = 0;          // inside a step that repaints at its end: scrolling does not paint
    bool caretShown_ = false;
    bool focused_ = false;
    bool insertMode_ = true;
    bool buttonHeld_ = false;
    bool shift_ = false;
    bool selActive_ = false;
    bool inserted_ = false;  // whether the last InsertText wrote its text
};
