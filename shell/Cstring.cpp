#include "shell/Cstring.h"

#include "shell/Cfile.h"

CString::CString(CInFile& f) {
    std::int32_t n = 0;
    if (!ReadI32(f, n)) throw CError();
    // The length is checked against what the file still holds before anything is allocated:
    // a damaged length must not make the program allocate more than the file has.
    if (n < 0 || static_cast<std::uint64_t>(n) + 1 > f.Remaining()) throw CError();
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    if (f.Read(s.data(), s.size()) != s.size()) throw CError();
    s.resize(static_cast<std::size_t>(n));  // the stored terminator is replaced by ours
    // A zero inside the stored text ends it, as a zero-terminated text would.
    auto z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    text_ = std::move(s);
}

void CString::Save(COutFile& f) const {
    if (!WriteI32(f, static_cast<std::int32_t>(text_.size()))) throw CError();
    if (f.Write(text_.c_str(), text_.size() + 1) != text_.size() + 1) throw CError();
}

std::int32_t Abs(std::int32_t v) {
    return v >= 0 ? v : static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}
