/*
 * Holds a list of lines as records that point into character chunks. New text goes to the end of
 * the last chunk through Store; replaced and deleted text stays behind until PackIfWasteful copies
 * the live lines into new chunks. The methods that change lines keep live_ and dead_ in step for
 * that test. Changes reach the observer at once, or at the outermost EndUpdate when a batch is
 * open.
 */
#include "ui/Lines.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

// Each chunk is twice the size of the last, from a small first one (a pane of a few lines costs
// little) up to a size at which the memory left unused at the end is a constant.
constexpr std::size_t kFirstChunk = 256;
constexpr std::size_t kLargestChunk = std::size_t{1} << 20;

}  // namespace

// Copies only live text, so dead_ starts at 0; PackIfWasteful relies on this. The observer comes
// along, an open update batch does not.
Lines::Lines(const Lines& other) : observer_(other.observer_) {
    for (const SLine& l : other.lines_) {
        lines_.push_back(Store({other.chunks_[l.chunk].data.get() + l.offset, l.length}));
        live_ += l.length;
    }
}

Lines& Lines::operator=(const Lines& other) {
    if (this != &other) {
        Lines copy(other);
        chunks_ = std::move(copy.chunks_);
        lines_ = std::move(copy.lines_);
        live_ = copy.live_;
        dead_ = 0;
        observer_ = other.observer_;
    }
    return *this;
}

// text may be a view of one of these lines: adding a chunk moves the chunk records, not the
// characters.
Lines::SLine Lines::Store(std::string_view text) {
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < text.size()) {
        const std::size_t last = chunks_.empty() ? 0 : chunks_.back().size;
        // After a 256-byte chunk, a line of 1000 characters gets a chunk of 1000 rather than 512,
        // and the next chunk has at least 2000.
        const std::size_t room = std::max(std::clamp(2 * last, kFirstChunk, kLargestChunk), text.size());
        SChunk c;
        c.data = std::make_unique_for_overwrite<char[]>(room);
        c.size = room;
        chunks_.push_back(std::move(c));
    }
    SChunk& c = chunks_.back();
    SLine l{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(c.used),
            static_cast<std::uint32_t>(text.size())};
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!text.empty()) std::memcpy(c.data.get() + c.used, text.data(), text.size());
    c.used += text.size();
    return l;
}

void Lines::PackIfWasteful() {
    // With 100000 live characters, 70000 dead ones are left alone and packing waits for 100000;
    // below 65536 dead it does not happen at all.
    if (dead_ < 64 * 1024 || dead_ < live_) return;
    Lines packed(*this);
    chunks_ = std::move(packed.chunks_);
    lines_ = std::move(packed.lines_);
    dead_ = 0;
}

// Adds at least one line: "" gives an empty one, and "a\r\nb" gives "a" and "b" because the pair
// counts as one break.
void Lines::AppendSplit(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        const std::string_view line = text.substr(start, i - start);
        lines_.push_back(Store(line));
        live_ += line.size();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    const std::string_view last = text.substr(std::min(start, text.size()));
    lines_.push_back(Store(last));
    live_ += last.size();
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

std::vector<std::string> Lines::All() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (std::string_view l : *this) out.emplace_back(l);
    return out;
}

void Lines::Add(std::string_view text) {
    const int first = Count();
    AppendSplit(text);
    if (updating_) {
        pending_ = true;
    } else if (observer_) {
        for (int i = first; i < Count(); ++i) observer_->LineAdded(i);
    }
}

void Lines::Set(int i, std::string_view text) {
    if (i < 0 || i >= Count()) return;
    SLine& l = lines_[static_cast<std::size_t>(i)];
    // The old length must be counted before the new record replaces it.
    Forget(l);
    live_ -= l.length;
    l = Store(text);
    live_ += text.size();
    PackIfWasteful();
    Changed();
}

// Line breaks in text are not split here, nor in Set.
void Lines::Insert(int i, std::string_view text) {
    if (i < 0 || i > Count()) return;
    lines_.insert(lines_.begin() + i, Store(text));
    live_ += text.size();
    Changed();
}

void Lines::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    const auto at = lines_.begin() + i;
    Forget(*at);
    live_ -= at->length;
    lines_.erase(at);
    PackIfWasteful();
    Changed();
}

void Lines::Clear() {
    std::vector<SChunk>().swap(chunks_);
    std::deque<SLine>().swap(lines_);
    live_ = dead_ = 0;
    Changed();
}

std::string Lines::Text() const {
    std::string out;
    out.reserve(live_ + 2 * lines_.size());
    for (std::string_view l : *this) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// text must not point into these lines, whose characters are freed first.
void Lines::SetText(std::string_view text) {
    std::vector<SChunk>().swap(chunks_);
    std::deque<SLine>().swap(lines_);
    live_ = dead_ = 0;
    if (!text.empty()) {
        // "a\n" splits into "a" and "", and the empty one is then dropped; "a\n\n" keeps one empty
        // line.
        AppendSplit(text);
        // A trailing line break ends the last line rather than starting an empty one.
        if (lines_.back().length == 0) lines_.pop_back();
    }
    Changed();
}

}  // namespace ui
