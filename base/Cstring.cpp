#include "base/Cstring.h"

#include <algorithm>
#include <cstring>

#include "base/Cfile.h"
#include "ui/Cp1251.h"

std::string ByteText(std::size_t at) { return "на байте "_cp + std::to_string(at); }

std::string ShownText(const std::string& text) {
    constexpr std::size_t kLongest = 40;
    const bool printable = std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || b == 0x98;
    });
    if (!printable || text.size() > kLongest) return "текст длиной "_cp + std::to_string(text.size());
    return "'" + text + "'";
}

void ThrowCut(const char* item, std::size_t at, const CInFile& f) {
    throw CFileDamage(std::string(item) + " " + ByteText(at) + " обрывается: файл кончается на байте "_cp +
                          std::to_string(f.Size()),
                      at);
}

CString::CString(CInFile& f) {
    const std::size_t at = f.Position();
    std::int32_t n = 0;
    if (!ReadI32(f, n)) ThrowCut("текст"_cp, at, f);
    // The length is checked against what the file still holds before anything is allocated:
    // a damaged length must not make the program allocate more than the file has.
    if (n < 0)
        throw CFileDamage("длина текста "_cp + std::to_string(n) + " " + ByteText(at) + " меньше нуля"_cp, at);
    if (static_cast<std::uint64_t>(n) + 1 > f.Remaining())
        throw CFileDamage("длина текста "_cp + std::to_string(n) + " " + ByteText(at) +
                              " больше, чем осталось в файле ("_cp + std::to_string(f.Remaining()) + " байт)"_cp,
                          at);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    f.Read(s.data(), s.size());
    // A stored text is a zero-terminated one: a zero before its end, or none at its end, means
    // its length is not the one it was written with.
    const std::size_t zero = s.find('\0');
    if (zero != static_cast<std::size_t>(n)) {
        const std::size_t where = at + 4 + zero;
        throw CFileDamage(zero == std::string::npos
                              ? "текст длиной "_cp + std::to_string(n) + " " + ByteText(at) + " не кончается нулём"_cp
                              : "ноль внутри текста длиной "_cp + std::to_string(n) + " " + ByteText(where),
                          zero == std::string::npos ? at : where);
    }
    s.pop_back();
    text_ = std::move(s);
}

void CString::Save(COutFile& f) const {
    const std::size_t n = std::strlen(text_.c_str());
    if (!WriteI32(f, static_cast<std::int32_t>(n))) throw CError();
    if (f.Write(text_.c_str(), n + 1) != n + 1) throw CError();
}

std::int32_t Abs(std::int32_t v) {
    return v >= 0 ? v : static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}
