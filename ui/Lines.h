#pragma once
// Memo and rich-edit text: a list of lines. A line added with embedded line feeds becomes
// several lines, as the platform's memo does.
//
// The characters lie in chunks that never move, each line whole in one chunk, and a line is
// a record of where it lies: the VHDL of a big program (hundreds of thousands of lines) costs
// little more than its characters, with no heap string a line and no copy of the whole when
// the list grows. A line changed or deleted leaves its old characters behind until they
// outweigh the live ones, when the chunks are packed anew.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class LinesObserver {
public:
    virtual ~LinesObserver() = default;
    virtual void LinesChanged() = 0;
    virtual void LineAdded(int /*index*/) { LinesChanged(); }
};

class Lines {
public:
    Lines() = default;
    Lines(const Lines& other);
    Lines& operator=(const Lines& other);
    Lines(Lines&&) noexcept = default;
    Lines& operator=(Lines&&) noexcept = default;
    ~Lines() = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    // Valid until the Lines next change.
    std::string_view operator[](int i) const {
        const SLine& l = lines_[static_cast<std::size_t>(i)];
        return {chunks_[l.chunk].data.get() + l.offset, l.length};
    }
    // Every line as a string of its own (a copy: for short texts and tests).
    std::vector<std::string> All() const;

    // The lines in order, as views.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        Iterator() = default;
        Iterator(const Lines* lines, int i) : lines_(lines), i_(i) {}
        std::string_view operator*() const { return (*lines_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const Lines* lines_ = nullptr;
        int i_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, Count()}; }

    void Add(std::string_view text);  // splits at "\r\n", "\n" and "\r"
    void Set(int i, std::string_view text);
    void Insert(int i, std::string_view text);
    void Delete(int i);
    void Clear();
    // Every line followed by "\r\n", as the platform's Text property gives it.
    std::string Text() const;
    void SetText(std::string_view text);

    // A batch of changes notifies the view once, at the end.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    void SetObserver(LinesObserver* o) { observer_ = o; }

private:
    struct SChunk {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    struct SLine {
        std::uint32_t chunk;
        std::uint32_t offset;
        std::uint32_t length;
    };
    void Changed();
    // Copies the characters into the last chunk (a new one when they do not fit) and gives
    // where they lie.
    SLine Store(std::string_view text);
    void Forget(const SLine& l) { dead_ += l.length; }
    // Packs the chunks when the characters of forgotten lines (Forget) outweigh the live ones.
    void PackIfWasteful();
    void AppendSplit(std::string_view text);

    std::vector<SChunk> chunks_;
    std::deque<SLine> lines_;  // grows without moving what it holds
    std::size_t live_ = 0;     // characters of the lines
    std::size_t dead_ = 0;     // characters left behind by changed and deleted lines
    LinesObserver* observer_ = nullptr;
    int updating_ = 0;
    bool pending_ = false;
};

}  // namespace ui
