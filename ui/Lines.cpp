#include "ui/Lines.h"

namespace ui {

static std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

void Lines::Changed() {
    if (updating_) {
        pending_ = true;
        return;
    }
    if (observer_) observer_->LinesChanged();
}

void Lines::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (observer_) observer_->LinesChanged();
    }
}

void Lines::Add(std::string_view text) {
    int first = Count();
    for (auto& l : Split(text)) lines_.push_back(std::move(l));
    if (updating_) {
        pending_ = true;
    } else if (observer_) {
        for (int i = first; i < Count(); ++i) observer_->LineAdded(i);
    }
}

void Lines::Set(int i, std::string text) {
    if (i < 0 || i >= Count()) return;
    lines_[static_cast<std::size_t>(i)] = std::move(text);
    Changed();
}

void Lines::Insert(int i, std::string text) {
    if (i < 0 || i > Count()) return;
    lines_.insert(lines_.begin() + i, std::move(text));
    Changed();
}

void Lines::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    lines_.erase(lines_.begin() + i);
    Changed();
}

void Lines::Clear() {
    lines_.clear();
    Changed();
}

std::string Lines::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void Lines::SetText(std::string_view text) {
    lines_.clear();
    if (!text.empty()) {
        lines_ = Split(text);
        // A trailing line break ends the last line rather than starting an empty one.
        if (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
    }
    Changed();
}

}  // namespace ui
