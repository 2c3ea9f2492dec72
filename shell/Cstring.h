#pragma once
// An owned CP1251 text with its project-file form: a 32-bit little-endian length N and
// N + 1 bytes, the terminating zero included.
#include <cstdint>
#include <string>
#include <string_view>

class CInFile;
class COutFile;

// Thrown on a short read or write of a CString (and on a stored length the file cannot hold).
class CError {};

class CString {
public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}  // NOLINT: texts convert freely
    CString(std::string text) : text_(std::move(text)) {}  // NOLINT
    CString(std::string_view text) : text_(text) {}         // NOLINT
    explicit CString(CInFile& f);  // throws CError
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(CString&&) noexcept = default;

    void Save(COutFile& f) const;  // throws CError
    const std::string& ToAnsiString() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool IsEmpty() const { return text_.empty(); }
    bool operator==(const CString& o) const { return text_ == o.text_; }

private:
    std::string text_;
};

// Absolute value; the most negative number maps to itself (two's complement).
std::int32_t Abs(std::int32_t v);
