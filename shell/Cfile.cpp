/*
 * Holds files whole in memory: reading takes bytes from a loaded buffer at a moving position, and
 * writing gathers bytes up to a limit until Commit puts them on disk. Read and Write return how
 * many bytes they handled, and the integer and byte helpers turn a short count into false.
 */
#include "shell/Cfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ui/Cp1251.h"

// out is assigned only after the whole file was read; on failure it keeps its contents and error
// holds the message.
bool CInFile::Load(const std::string& path, CInFile& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Не могу открыть файл "_cp + cp1251::FromUtf8Lossy(path);
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end is the normal way out of the loop, so bad() is tested and not the
    // end-of-file or fail state.
    if (in.bad()) {
        error = "Ошибка чтения файла "_cp + cp1251::FromUtf8Lossy(path);
        return false;
    }
    out = CInFile(std::move(bytes));
    return true;
}

std::size_t CInFile::Read(void* dst, std::size_t n) {
    std::size_t k = n < Remaining() ? n : Remaining();
    if (k) std::memcpy(dst, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
}

// What fits is kept and the rest dropped: with a limit of 10 and 8 bytes held, writing 4 stores 2
// and returns 2. The comparison keeps the unsigned subtraction from wrapping.
std::size_t COutFile::Write(const void* src, std::size_t n) {
    std::size_t room = limit_ > bytes_.size() ? limit_ - bytes_.size() : 0;
    std::size_t k = n < room ? n : room;
    const auto* p = static_cast<const std::uint8_t*>(src);
    bytes_.insert(bytes_.end(), p, p + k);
    return k;
}

// Writes beside the target and renames at the end, so a failed write leaves the existing file as
// it was.
bool COutFile::Commit(const std::string& path, std::string& error) const {
    std::string tmp = path + ".tmp~";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "Не могу записать файл "_cp + cp1251::FromUtf8Lossy(path);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        // Flushing brings write errors out before the stream is tested.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            error = "Ошибка записи файла "_cp + cp1251::FromUtf8Lossy(path);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "Не могу записать файл "_cp + cp1251::FromUtf8Lossy(path);
        return false;
    }
    return true;
}

// Low byte first on any machine: 01 02 00 00 gives 513. A short read leaves v unchanged but uses
// up the bytes it got.
bool ReadI32(CInFile& f, std::int32_t& v) {
    std::uint8_t b[4];
    if (f.Read(b, 4) != 4) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                  (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
}

bool ReadU8(CInFile& f, std::uint8_t& v) { return f.Read(&v, 1) == 1; }

bool WriteI32(COutFile& f, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                         static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    return f.Write(b, 4) == 4;
}

bool WriteU8(COutFile& f, std::uint8_t v) { return f.Write(&v, 1) == 1; }
