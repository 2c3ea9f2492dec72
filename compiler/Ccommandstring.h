#pragma once
// One source token: the word as spelled, its page (from 1) and its line (from 1).
#include <cstdint>
#include <string>

class CCommandString {
public:
    CCommandString() = default;
    CCommandString(std::string text, std::int32_t page, std::int32_t line)
        : text_(std::move(text)), page_(page), line_(line) {}
    CCommandString(const CCommandString&) = default;
    CCommandString(CCommandString&&) noexcept = default;
    CCommandString& operator=(const CCommandString&) = default;
    CCommandString& operator=(CCommandString&&) noexcept = default;

    const std::string& GetText() const { return text_; }
    std::int32_t GetPage() const { return page_; }
    std::int32_t GetLine() const { return line_; }

private:
    std::string text_;
    std::int32_t page_ = 0;
    std::int32_t line_ = 0;
};
