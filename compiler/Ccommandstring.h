#pragma once
// One source token: the word as spelled, its page (from 1) and its line (from 1).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class CCommandString {
public:
    CCommandString() { SetLocal(0); }
    CCommandString(std::string_view text, std::int32_t page, std::int32_t line) : page_(page), line_(line) {
        Assign(text);
    }
    CCommandString(const CCommandString& o) : page_(o.page_), line_(o.line_) { Assign(o.GetText()); }
    CCommandString(CCommandString&& o) noexcept : page_(o.page_), line_(o.line_) {
        std::memcpy(text_, o.text_, sizeof text_);
        o.SetLocal(0);
    }
    CCommandString& operator=(const CCommandString& o) {
        if (this != &o) *this = CCommandString(o);
        return *this;
    }
    CCommandString& operator=(CCommandString&& o) noexcept {
        if (this != &o) {
            Free();
            std::memcpy(text_, o.text_, sizeof text_);
            page_ = o.page_;
            line_ = o.line_;
            o.SetLocal(0);
        }
        return *this;
    }
    ~CCommandString() { Free(); }

    std::string_view GetText() const {
        if (IsLocal()) return std::string_view(text_, static_cast<unsigned char>(text_[kLast]));
        return std::string_view(HeapData(), HeapSize());
    }
    std::int32_t GetPage() const { return page_; }
    std::int32_t GetLine() const { return line_; }

private:
    // A program holds a token for every word of its source: a word of up to 15 characters
    // (nearly all) is kept in place, its length in the last byte; a longer one on the heap,
    // the pointer and the length in place and kHeap in the last byte.
    static constexpr std::size_t kLast = 15;
    static constexpr unsigned char kHeap = 0xFF;

    bool IsLocal() const { return static_cast<unsigned char>(text_[kLast]) != kHeap; }
    void SetLocal(std::size_t n) { text_[kLast] = static_cast<char>(n); }
    char* HeapData() const {
        char* p;
        std::memcpy(&p, text_, sizeof p);
        return p;
    }
    std::uint32_t HeapSize() const {
        std::uint32_t n;
        std::memcpy(&n, text_ + sizeof(char*), sizeof n);
        return n;
    }
    void Assign(std::string_view text) {
        if (text.size() <= kLast) {
            std::memcpy(text_, text.data(), text.size());
            SetLocal(text.size());
            return;
        }
        char* p = new char[text.size()];
        std::memcpy(p, text.data(), text.size());
        const auto n = static_cast<std::uint32_t>(text.size());
        std::memcpy(text_, &p, sizeof p);
        std::memcpy(text_ + sizeof(char*), &n, sizeof n);
        text_[kLast] = static_cast<char>(kHeap);
    }
    void Free() {
        if (!IsLocal()) delete[] HeapData();
        SetLocal(0);
    }

    char text_[16];
    std::int32_t page_ = 0;
    std::int32_t line_ = 0;
};
