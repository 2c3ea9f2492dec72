#include "base/Cfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>

#include "ui/Cp1251.h"

namespace {

// The message for a name that is no regular file, by what it is.
std::string NotAFile(const std::string& shown, mode_t mode) {
    if (S_ISDIR(mode)) return shown + " - это папка, а не файл"_cp;
    if (S_ISFIFO(mode)) return shown + " - это именованный канал, а не файл"_cp;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return shown + " - это устройство, а не файл"_cp;
    if (S_ISSOCK(mode)) return shown + " - это сокет, а не файл"_cp;
    return shown + " - не обычный файл"_cp;
}

}  // namespace

SFileStamp SFileStamp::Of(const std::uint8_t* bytes, std::size_t n) {
    // Eight bytes a step, and every step a one-to-one map of the state: files of one length
    // that differ in a single word never share a hash; otherwise two share one by chance only.
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0x243F6A8885A308D3ull ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = std::rotl((h ^ w) * kOdd, 27);
    }
    if (i < n) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes + i, n - i);
        h = std::rotl((h ^ w) * kOdd, 27);
    }
    return {EKind::kFile, n, h};
}

SFileStamp SFileStamp::At(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? EKind::kNone : EKind::kUnreadable, 0, 0};
    if (!S_ISREG(st.st_mode)) return {EKind::kNotAFile, 0, 0};
    CInFile f;
    std::string error;
    if (!CInFile::Load(path, f, error)) return {EKind::kUnreadable, 0, 0};
    return f.Stamp();
}

bool CInFile::Load(const std::string& path, CInFile& out, std::string& error) {
    const std::string name = cp1251::FromUtf8Lossy(path);
    // What is no regular file is refused before it is opened: opening a device may do
    // something of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = NotAFile(name, st.st_mode);
        return false;
    }
    // Plain system calls: every failure, a read error halfway included, comes back here as a
    // result instead of an exception from inside a stream. Opened without waiting (a named
    // pipe would hold the open until some program writes to it) and judged again on the
    // descriptor itself, so that a name swapped after the check above cannot block either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A socket cannot be opened at all.
        if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            error = NotAFile(name, st.st_mode);
        else
            error = (err == ENOENT ? "Нет файла "_cp : "Нет доступа к файлу "_cp) + name;
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) {
        error = "Нет доступа к файлу "_cp + name;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotAFile(name, st.st_mode);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const auto tooLarge = [&] {
        error = "Файл "_cp + name + " больше "_cp + std::to_string(kMaxBytes >> 20) + " МБ"_cp;
        return false;
    };
    std::vector<std::uint8_t> bytes;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxBytes) return tooLarge();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    // Read to the end whatever the size said (the file may change meanwhile), one byte beyond
    // the limit at most.
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "Ошибка чтения файла "_cp + name;
            return false;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxBytes) return tooLarge();
        bytes.insert(bytes.end(), chunk, chunk + n);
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

std::size_t COutFile::Write(const void* src, std::size_t n) {
    std::size_t room = limit_ > bytes_.size() ? limit_ - bytes_.size() : 0;
    std::size_t k = n < room ? n : room;
    const auto* p = static_cast<const std::uint8_t*>(src);
    bytes_.insert(bytes_.end(), p, p + k);
    return k;
}

namespace {

COutFile::SysCalls& Calls() {
    static COutFile::SysCalls calls = COutFile::DefaultSysCalls();
    return calls;
}

std::string Shown(const std::string& path) { return cp1251::FromUtf8Lossy(path); }

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the system said, in the program's language: the causes a save can meet by name, any
// other by its number (the system's own text would be English inside a Russian message).
std::string SystemReason(int err) {
    switch (err) {
        case EIO: return "ошибка ввода-вывода"_cp;
        case EXDEV: return "файл нельзя перенести на другой диск"_cp;
        case ELOOP: return "слишком много символических ссылок"_cp;
        case EMFILE:
        case ENFILE: return "открыто слишком много файлов"_cp;
        case EFBIG: return "файл слишком велик"_cp;
        case EBUSY:
        case ETXTBSY: return "файл занят"_cp;
        case EINTR: return "запись прервана"_cp;
        default: return "ошибка системы № "_cp + std::to_string(err);
    }
}

// The reason a file could not be made or written in a folder, from errno.
std::string FolderReason(int err, const std::string& dir) {
    switch (err) {
        case EACCES:
        case EPERM: return "Нет права записи в папку "_cp + Shown(dir);
        case ENOENT:
        case ENOTDIR: return "Нет папки "_cp + Shown(dir);
        case EROFS: return "Папка "_cp + Shown(dir) + " на диске, открытом только для чтения"_cp;
        case ENOSPC:
        case EDQUOT: return "На диске нет места для папки "_cp + Shown(dir);
        case ENAMETOOLONG: return "Слишком длинный путь к папке "_cp + Shown(dir);
        default: return "Не могу записать в папку "_cp + Shown(dir) + ": " + SystemReason(err);
    }
}

std::string WriteReason(int err, const std::string& path) {
    if (err == ENOSPC || err == EDQUOT) return "На диске нет места для файла "_cp + Shown(path);
    return "Ошибка записи файла "_cp + Shown(path) + ": " + SystemReason(err);
}

// The longest name a folder holds (a file name, not a path).
constexpr std::size_t kNameMax = 255;
// A new file's name beside the target: "." + the target's name + "." + 8 letters or digits +
// ".tmp~", the target's name cut (at a character of UTF-8) so that the whole stays a name
// the folder can hold. Every save of the target uses this form; a later one removes what a
// save that was killed left of it.
constexpr std::size_t kTagLength = 8;
constexpr const char* kTempEnd = ".tmp~";

std::string TempStem(const std::string& name) {
    const std::size_t room = kNameMax - 2 - kTagLength - std::strlen(kTempEnd);
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + ".";
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to path really replaces: path with every symbolic link followed, a link to
// a file that is not there yet included (the write creates it).
bool FollowLinks(std::string path, std::string& target, std::string& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) break;
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
    }
    error = "Слишком длинная цепочка символических ссылок: "_cp + Shown(path);
    return false;
}

// A new file beside the target, made exclusively (never an existing file or a planted link)
// under a name no other save uses; readable by the owner only until it takes its place.
constexpr const char kTagLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Whether fd and the name path are one file.
bool SameFile(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

int Lock(int fd, int how) {
    int r;
    while ((r = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return r;
}

// The folder of a save that looks at the file before it replaces it, locked from the look to
// the rename: saves of this program that look take their turns there. (Where the folder
// cannot be opened or locked, the save goes on unlocked and fails, if it does, for its own
// reason.)
class FolderLock {
public:
    explicit FolderLock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) Lock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// The file is kept locked from its making until it has taken the target's place: a save of
// the same file in another program leaves it alone, one killed midway releases the lock. Made and
// locked are two steps, between which another save's sweep may take the file for a leftover
// and remove it; so the name is looked at again once the lock is held, and a file that lost
// it is given up for a new one. (Where the file system has no locks, no sweep gets one
// either, and nothing is removed.)
int CreateBeside(const std::string& target, bool replacing, std::string& tmp, int& err) {
    const std::string dir = DirectoryOf(target);
    const std::string stem = TempStem(NameOf(target));
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tag;
        for (std::size_t k = 0; k < kTagLength; ++k) tag += kTagLetters[random() % 36];
        tmp = dir + "/" + stem + tag + kTempEnd;
        // A new project file gets what the umask leaves of rw-rw-rw-, as any new file does.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd >= 0) {
            Lock(fd, LOCK_EX);
            if (SameFile(fd, tmp)) return fd;
            ::close(fd);
            errno = EBUSY;  // should every name be lost so
            continue;
        }
        if (errno != EEXIST) break;
    }
    err = errno;
    return -1;
}

// Removes what saves of the target that were killed midway left beside it: files of the
// temporary form that nobody holds locked. A save that is still going holds its file locked
// until the file has its place, so none is removed that a save may yet rename.
void RemoveLeftovers(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    const std::string stem = TempStem(NameOf(target));
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    struct Closer {
        DIR* d;
        ~Closer() { ::closedir(d); }
    } closer{d};
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != stem.size() + kTagLength + std::strlen(kTempEnd) || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(stem.size() + kTagLength, std::string::npos, kTempEnd) != 0 ||
            name.find_first_not_of(kTagLetters, stem.size()) != stem.size() + kTagLength)
            continue;
        const std::string path = dir + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The name must still be the file locked here, not one made under it since.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Lock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Why the new file could not take the target's place, from errno.
std::string RenameReason(int err, const std::string& tmp, const std::string& target) {
    const std::string dir = DirectoryOf(target);
    struct stat st {};
    switch (err) {
        case ENOENT:
            // The folder is there: the new file is gone from it (removed by another program).
            if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                return "Новый файл "_cp + Shown(tmp) + " удалён из папки до того, как заменил файл "_cp + Shown(target);
            return "Нет папки "_cp + Shown(dir);
        case EISDIR: return Shown(target) + " - это папка, а не файл"_cp;
        case EBUSY: return "Файл "_cp + Shown(target) + " занят другой программой"_cp;
        default: return FolderReason(err, dir);
    }
}

}  // namespace

COutFile::SysCalls COutFile::DefaultSysCalls() { return {::write, ::fsync, ::close, ::rename}; }

COutFile::SysCalls COutFile::SetSysCalls(const SysCalls& calls) {
    SysCalls old = Calls();
    Calls() = calls;
    return old;
}

bool COutFile::Commit(const std::string& path, std::string& error) const {
    return CommitTo(path, nullptr, error) == EResult::kDone;
}

COutFile::EResult COutFile::Commit(const std::string& path, SFileStamp& expected, std::string& error) const {
    return CommitTo(path, &expected, error);
}

COutFile::EResult COutFile::CommitTo(const std::string& path, SFileStamp* expected, std::string& error) const {
    constexpr EResult kFailed = EResult::kFailed;
    std::string target;
    if (!FollowLinks(path, target, error)) return kFailed;
    if (NameOf(target).size() > kNameMax) {
        error = "Слишком длинное имя файла "_cp + Shown(target);
        return kFailed;
    }
    std::optional<FolderLock> turn;
    if (expected) {
        turn.emplace(DirectoryOf(target));
        // What is no file is refused below with its own reason.
        const SFileStamp found = SFileStamp::At(target);
        if (found.kind != SFileStamp::EKind::kNotAFile && found != *expected) {
            *expected = found;
            return EResult::kChanged;
        }
    }

    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing) {
        if (!S_ISREG(st.st_mode)) {
            error = NotAFile(Shown(target), st.st_mode);
            return kFailed;
        }
        // The superuser may write anything: a file whose write bits are all clear is refused
        // all the same, as its owner meant it to stay as it is.
        const bool mayWrite = ::access(target.c_str(), W_OK) == 0;
        if (!mayWrite && errno == EROFS) {
            error = "Файл "_cp + Shown(target) + " на диске, открытом только для чтения"_cp;
            return kFailed;
        }
        if (!mayWrite || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            error = "Файл "_cp + Shown(target) + " защищён от записи"_cp;
            return kFailed;
        }
    }

    std::string tmp;
    int err = 0;
    const int fd = CreateBeside(target, replacing, tmp, err);
    if (fd < 0) {
        error = FolderReason(err, DirectoryOf(target));
        return kFailed;
    }
    const SysCalls& sys = Calls();
    bool open = true;
    // A second descriptor of the new file keeps its lock from the checked close of the first
    // until the rename is done.
    int hold = -1;
    auto fail = [&](std::string reason) {
        if (open) sys.close(fd);
        ::unlink(tmp.c_str());
        if (hold >= 0) ::close(hold);
        error = std::move(reason);
        return kFailed;
    };
    for (std::size_t done = 0; done < bytes_.size();) {
        const ssize_t n = sys.write(fd, bytes_.data() + done, bytes_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(WriteReason(n < 0 ? errno : ENOSPC, target));
        done += static_cast<std::size_t>(n);
    }
    if (replacing) {
        ::fchmod(fd, st.st_mode & 07777);
        // The owner and group come along where this user may give them (the superuser, or a
        // group the user belongs to); otherwise the file becomes the saving user's.
        const bool kept = ::fchown(fd, st.st_uid, st.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
        static_cast<void>(kept);
        // fchown may clear the set-user and set-group bits: put the bits back.
        ::fchmod(fd, st.st_mode & 07777);
    }
    if (sys.fsync(fd) != 0) return fail(WriteReason(errno, target));
    hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (hold < 0) return fail(WriteReason(errno, target));
    open = false;
    if (sys.close(fd) != 0) return fail(WriteReason(errno, target));
    if (sys.rename(tmp.c_str(), target.c_str()) != 0) return fail(RenameReason(errno, tmp, target));
    ::close(hold);
    // The file is in its place: what follows only tidies up, and a failure there (memory for a
    // name) must not report the save as failed.
    try {
        // The rename itself reaches the disk with the folder's entry.
        const int dirFd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        RemoveLeftovers(target);
    } catch (...) {
    }
    if (expected) *expected = SFileStamp::Of(bytes_.data(), bytes_.size());
    return EResult::kDone;
}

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
