#pragma once
// Byte streams of the project file. A file is read whole into memory, so a reader always
// knows how much is left; a file is written into memory and put on disk only when the whole
// write succeeded, so a failed save never destroys the file that was there.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What is stored at a path, told by the bytes (their length and a 64-bit hash), not by the
// file's times: a file system keeps times in coarse ticks, so two writes within one tick look
// alike, and a rewrite of the same bytes (a save of an unchanged project) loses nothing. A
// window keeps the stamp of what it last read or wrote, to learn before a save whether
// another program has changed the file since.
struct SFileStamp {
    enum class EKind : std::uint8_t {
        kNone,        // no file (nor a link to one)
        kFile,        // a regular file of these bytes
        kUnreadable,  // a regular file that cannot be read (no right, too large, a read error)
        kNotAFile,    // a folder, a named pipe, a device, a socket: a write refuses it anyway
    };
    EKind kind = EKind::kNone;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    static SFileStamp Of(const std::uint8_t* bytes, std::size_t n);
    // What is stored at path (UTF-8) now, read whole.
    static SFileStamp At(const std::string& path);
    bool operator==(const SFileStamp&) const = default;
};

class CInFile {
public:
    // The largest project file that is read, and so the largest that is saved: about 1.3
    // million lines or 800 filter records, beyond any project edited in the window, while what
    // a file of this size loads (at most twenty bytes of memory a byte of file) stays within
    // what a desktop machine has.
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    CInFile() = default;
    explicit CInFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Reads the file at path (UTF-8). False with the reason (CP1251) when it cannot be opened,
    // is no regular file (a folder, a named pipe, a device, a socket: refused at once, never
    // waited on), fails while being read, or holds more than kMaxBytes.
    static bool Load(const std::string& path, CInFile& out, std::string& error);

    // Moves up to n bytes; returns how many were moved (fewer at the end of the file).
    std::size_t Read(void* dst, std::size_t n);
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return bytes_.size(); }
    SFileStamp Stamp() const { return SFileStamp::Of(bytes_.data(), bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

class COutFile {
public:
    // Moves up to n bytes; fewer when the limit (tests: a full disk) is reached.
    std::size_t Write(const void* src, std::size_t n);
    void SetLimit(std::size_t limit) { limit_ = limit; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // Puts the bytes on disk at path (UTF-8) in one step, so that a failure anywhere leaves the
    // file that was there as it was: they go into a new file made beside the file really
    // written (path with every symbolic link followed), which is flushed to the disk and then
    // renamed over it, taking its permission bits (and owner, where allowed). A file that is
    // not writable (its write bits all clear count too, also for the superuser) is refused, as
    // is a folder or a device. A successful commit removes the new files that commits of the
    // same path killed midway left beside it. False with the reason (CP1251) on failure.
    bool Commit(const std::string& path, std::string& error) const;
    // The same, but only while the file at path is still *expected (what the caller last read
    // or wrote there): another program may have changed or removed it since. Then nothing is
    // written, *expected becomes what is there now and the result is kChanged. Saves of
    // this program hold the folder locked from the look to the rename, so two of them never
    // both replace the same file; other programs take no lock. On kDone *expected is the stamp
    // of the bytes written.
    enum class EResult { kDone, kFailed, kChanged };
    EResult Commit(const std::string& path, SFileStamp& expected, std::string& error) const;

    // The system calls of a commit after its new file was created; a test puts a failing one
    // in to see a full disk, a failed flush, close or rename handled. Returns the previous set.
    struct SysCalls {
        ssize_t (*write)(int fd, const void* buf, std::size_t n);
        int (*fsync)(int fd);
        int (*close)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static SysCalls SetSysCalls(const SysCalls& calls);
    static SysCalls DefaultSysCalls();

private:
    EResult CommitTo(const std::string& path, SFileStamp* expected, std::string& error) const;

    std::vector<std::uint8_t> bytes_;
    std::size_t limit_ = static_cast<std::size_t>(-1);
};

// Little-endian integers; false on a short read or write.
bool ReadI32(CInFile& f, std::int32_t& v);
bool ReadU8(CInFile& f, std::uint8_t& v);
bool WriteI32(COutFile& f, std::int32_t v);
bool WriteU8(COutFile& f, std::uint8_t v);
