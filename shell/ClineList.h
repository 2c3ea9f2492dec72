#pragma once
// The list a page (CEdit) keeps its lines in, shared with its copies and its undo ring.
#include <cstddef>
#include <memory>
#include <vector>

#include "shell/Cline.h"

class CInFile;

// The lines of a page. Lines live in shared, immutable chunks, and the index of the chunks is
// shared too, so that a copy (an undo snapshot, a page copy) costs one pointer and an edit
// copies the index and the one chunk it touches: a key press on a long page costs what it
// touches, not the page's length, and the ten snapshots of a page just read cost nothing.
class CLineList {
public:
    CLineList() = default;
    // One blank line, shared by every list made so: a new or empty page costs no line memory.
    static CLineList Blank();
    int Count() const { return rep_ ? rep_->count : 0; }
    bool Empty() const { return Count() == 0; }
    const CLine& operator[](int i) const;
    CLine& Mutable(int i);            // unshares the chunk that holds line i
    void Insert(int i, const CLine& line);  // before line i; i == Count() appends
    void Erase(int i);
    void EraseRange(int from, int to);      // lines from .. to-1
    void Clear() { rep_.reset(); }
    void PushBack(const CLine& line) { Insert(Count(), line); }
    // Replaces the list by n lines read from the file (fewer when it ends: false), in full
    // chunks that hold no spare capacity beyond their lines.
    bool Read(CInFile& f, int n);
    // The comment flag ("(" open) at the start of line i, the page starting outside a comment.
    bool CommentBefore(int i) const;
    bool operator==(const CLineList& o) const;

private:
    struct Chunk;
    struct Rep {
        std::vector<std::shared_ptr<Chunk>> chunks;  // never changed while shared
        std::vector<int> starts;  // index of each chunk's first line
        int count = 0;
    };
    struct Locate {
        std::size_t chunk;
        int offset;
    };
    Locate Find(int i) const;
    Rep& Edit();  // the index, unshared first
    void Unshare(std::size_t chunk);
    void Reindex(std::size_t fromChunk);
    std::shared_ptr<Rep> rep_;  // never changed while shared; null for no line
};
