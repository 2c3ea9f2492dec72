#include "shell/ClineList.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/Cfile.h"

namespace {
constexpr int kLen = CLine::kLength;
// A chunk is split when it grows beyond kMaxChunk lines and merged with the next when it
// shrinks below kMergeBelow and both fit in one.
constexpr int kMaxChunk = 64;
constexpr int kMergeBelow = 16;
}  // namespace

struct CLineList::Chunk {
    std::vector<CLine> lines;
    // The comment flag after the chunk for a flag of false (bit 0) and true (bit 1) before it,
    // with bit 2 set once computed. Chunks are immutable while shared, so the cache stays true.
    mutable std::atomic<int> transfer{0};

    Chunk() = default;
    Chunk(const Chunk& o) : lines(o.lines) {}

    bool After(bool comment) const {
        int t = transfer.load(std::memory_order_relaxed);
        if (!(t & 4)) {
            bool f0 = false, f1 = true;
            for (const CLine& l : lines) {
                f0 = l.CommentAfter(f0);
                f1 = l.CommentAfter(f1);
            }
            t = 4 | (f0 ? 1 : 0) | (f1 ? 2 : 0);
            transfer.store(t, std::memory_order_relaxed);
        }
        return (t & (comment ? 2 : 1)) != 0;
    }
};

CLineList CLineList::Blank() {
    static const CLineList blank = [] {
        CLineList l;
        l.PushBack(CLine());
        return l;
    }();
    return blank;
}

CLineList::Locate CLineList::Find(int i) const {
    // The last chunk whose first line is at or before i.
    const auto& starts = rep_->starts;
    auto it = std::upper_bound(starts.begin(), starts.end(), i);
    std::size_t k = static_cast<std::size_t>(it - starts.begin()) - 1;
    return {k, i - starts[k]};
}

const CLine& CLineList::operator[](int i) const {
    Locate l = Find(i);
    return rep_->chunks[l.chunk]->lines[static_cast<std::size_t>(l.offset)];
}

CLineList::Rep& CLineList::Edit() {
    if (!rep_)
        rep_ = std::make_shared<Rep>();
    else if (rep_.use_count() > 1)
        rep_ = std::make_shared<Rep>(*rep_);
    return *rep_;
}

void CLineList::Unshare(std::size_t k) {
    auto& chunk = rep_->chunks[k];
    if (chunk.use_count() > 1)
        chunk = std::make_shared<Chunk>(*chunk);
    else
        chunk->transfer.store(0, std::memory_order_relaxed);
}

CLine& CLineList::Mutable(int i) {
    Edit();
    Locate l = Find(i);
    Unshare(l.chunk);
    return rep_->chunks[l.chunk]->lines[static_cast<std::size_t>(l.offset)];
}

void CLineList::Reindex(std::size_t from) {
    Rep& r = *rep_;
    r.starts.resize(r.chunks.size());
    int start = from == 0 ? 0 : r.starts[from - 1] + static_cast<int>(r.chunks[from - 1]->lines.size());
    for (std::size_t k = from; k < r.chunks.size(); ++k) {
        r.starts[k] = start;
        start += static_cast<int>(r.chunks[k]->lines.size());
    }
    r.count = start;
}

void CLineList::Insert(int i, const CLine& line) {
    Rep& r = Edit();
    if (r.chunks.empty()) {
        r.chunks.push_back(std::make_shared<Chunk>());
        r.starts.push_back(0);
    }
    Locate l = i >= r.count ? Locate{r.chunks.size() - 1, static_cast<int>(r.chunks.back()->lines.size())} : Find(i);
    Unshare(l.chunk);
    auto& v = r.chunks[l.chunk]->lines;
    v.insert(v.begin() + l.offset, line);
    if (static_cast<int>(v.size()) > kMaxChunk) {
        auto half = std::make_shared<Chunk>();
        half->lines.assign(v.begin() + kMaxChunk / 2, v.end());
        v.erase(v.begin() + kMaxChunk / 2, v.end());
        v.shrink_to_fit();
        r.chunks.insert(r.chunks.begin() + static_cast<std::ptrdiff_t>(l.chunk) + 1, std::move(half));
    }
    Reindex(l.chunk);
}

void CLineList::Erase(int i) {
    Rep& r = Edit();
    Locate l = Find(i);
    Unshare(l.chunk);
    auto& v = r.chunks[l.chunk]->lines;
    v.erase(v.begin() + l.offset);
    std::size_t k = l.chunk;
    if (v.empty()) {
        r.chunks.erase(r.chunks.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (static_cast<int>(v.size()) < kMergeBelow && k + 1 < r.chunks.size() &&
               static_cast<int>(v.size() + r.chunks[k + 1]->lines.size()) <= kMaxChunk) {
        const auto& next = r.chunks[k + 1]->lines;
        v.insert(v.end(), next.begin(), next.end());
        r.chunks.erase(r.chunks.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }
    if (r.chunks.empty()) {
        rep_.reset();
        return;
    }
    Reindex(std::min(k, r.chunks.size()));
}

void CLineList::EraseRange(int from, int to) {
    for (int i = to - 1; i >= from; --i) Erase(i);
}

bool CLineList::Read(CInFile& f, int n) {
    rep_.reset();
    bool whole = true;
    for (int done = 0; done < n;) {
        // Every line takes 200 bytes of the file (the last one may be cut short): a damaged
        // count never makes more lines than the file holds.
        const std::size_t left = f.Remaining();
        if (left == 0) return false;
        const int take = static_cast<int>(std::min<std::size_t>(
            {static_cast<std::size_t>(n - done), static_cast<std::size_t>(kMaxChunk), (left + kLen - 1) / kLen}));
        Rep& r = Edit();
        auto chunk = std::make_shared<Chunk>();
        chunk->lines.reserve(static_cast<std::size_t>(take));
        for (int j = 0; j < take; ++j) {
            if (f.Remaining() < static_cast<std::size_t>(kLen)) whole = false;
            chunk->lines.emplace_back(f);
        }
        r.starts.push_back(r.count);
        r.chunks.push_back(std::move(chunk));
        r.count += take;
        done += take;
    }
    return whole;
}

bool CLineList::CommentBefore(int i) const {
    if (i <= 0 || !rep_) return false;
    const Rep& r = *rep_;
    if (i >= r.count) i = r.count;
    Locate l = i >= r.count ? Locate{r.chunks.size() - 1, static_cast<int>(r.chunks.back()->lines.size())} : Find(i);
    bool comment = false;
    for (std::size_t k = 0; k < l.chunk; ++k) comment = r.chunks[k]->After(comment);
    const auto& v = r.chunks[l.chunk]->lines;
    for (int j = 0; j < l.offset; ++j) comment = v[static_cast<std::size_t>(j)].CommentAfter(comment);
    return comment;
}

bool CLineList::operator==(const CLineList& o) const {
    if (rep_ == o.rep_) return true;
    if (Count() != o.Count()) return false;
    // An edit unshares the chunks it touches only: of two lists laid out alike, the chunks
    // still shared are equal without a look at their lines.
    if (rep_ && o.rep_ && rep_->starts == o.rep_->starts) {
        for (std::size_t k = 0; k < rep_->chunks.size(); ++k)
            if (rep_->chunks[k] != o.rep_->chunks[k] && rep_->chunks[k]->lines != o.rep_->chunks[k]->lines)
                return false;
        return true;
    }
    for (int i = 0; i < Count(); ++i)
        if (!((*this)[i] == o[i])) return false;
    return true;
}
