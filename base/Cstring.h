#pragma once
// An owned CP1251 text with its project-file form: a 32-bit little-endian length N and
// N + 1 bytes, the terminating zero included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CInFile;
class COutFile;

// Thrown on a short read or write of a CString.
class CError {};

// A project file that is cut short or damaged: what is wrong with it (CP1251, starting in lower
// case, naming the byte where it was found) and that byte's offset in the file. The project
// file's readers throw it; the reader of a block puts the block's name before the text.
class CFileDamage : public CError {
public:
    CFileDamage(std::string what, std::size_t at) : what_(std::move(what)), at_(at) {}
    const std::string& What() const { return what_; }
    std::size_t At() const { return at_; }
    // The place inside which the damage was found, put before the text: "строка 3" and the
    // like, joined with ": ".
    CFileDamage& Within(const std::string& place) {
        what_ = place + ": " + what_;
        return *this;
    }

private:
    std::string what_;
    std::size_t at_;
};

// The texts of the damage that every reader of the file meets. The byte is given as a number
// in the text and as the damage's offset.
[[noreturn]] void ThrowCut(const char* item, std::size_t at, const CInFile& f);
std::string ByteText(std::size_t at);  // "на байте {at}"
// A stored text as such a message shows it: a short printable one between quotes, any other by
// its length.
std::string ShownText(const std::string& text);

class CString {
public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}  // NOLINT: texts convert freely
    CString(std::string text) : text_(std::move(text)) {}  // NOLINT
    CString(std::string_view text) : text_(text) {}         // NOLINT
    // Reads the file form whole: a length from 0 to what the file still holds, that many bytes
    // without a zero among them, and the terminating zero. Anything else throws CFileDamage,
    // before anything is allocated for it.
    explicit CString(CInFile& f);
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(CString&&) noexcept = default;

    // Writes the text up to its first zero, as a zero-terminated text holds it, so that what
    // is written reads back; throws CError on a short write.
    void Save(COutFile& f) const;
    const std::string& ToAnsiString() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool IsEmpty() const { return text_.empty(); }
    bool operator==(const CString& o) const { return text_ == o.text_; }

private:
    std::string text_;
};

// Absolute value; the most negative number maps to itself (two's complement).
std::int32_t Abs(std::int32_t v);
