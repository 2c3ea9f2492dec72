#pragma once
// Memo and rich-edit text: a list of lines. A line added with embedded line feeds becomes
// several lines, as the platform's memo does.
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
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int i) const { return lines_[static_cast<std::size_t>(i)]; }
    const std::vector<std::string>& All() const { return lines_; }

    void Add(std::string_view text);  // splits at "\r\n", "\n" and "\r"
    void Set(int i, std::string text);
    void Insert(int i, std::string text);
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
    void Changed();
    std::vector<std::string> lines_;
    LinesObserver* observer_ = nullptr;
    int updating_ = 0;
    bool pending_ = false;
};

}  // namespace ui
