#include "platform/save/PosixRecordFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryMark = ".tmp-";

// The browser build's files live in the page's memory, and the page copies the finished ones to
// its storage after the frame. There is no disk to sync, and no other process can see the folder,
// let alone remove it: syncing or checking that the folder is still the claimed one would cost
// the frame a few calls into the page's file system for nothing.
#ifdef __EMSCRIPTEN__
constexpr bool kFilesInMemory = true;
#else
constexpr bool kFilesInMemory = false;
#endif

RecordFolder::Status Failed(int error) {
    return {PosixRecordFolder::FaultOf(error), std::strerror(error)};
}

// One write may take only part: of 10000 bytes it may accept 4096, and the loop goes on with the
// other 5904. An interrupted call is repeated.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Syncs the folder so that a rename in it survives a power loss.
void SyncFolder(const fs::path& folder) {
    if constexpr (kFilesInMemory) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PosixRecordFolder::PosixRecordFolder(fs::path folder) : _folder(std::move(folder)) {}

PosixRecordFolder::~PosixRecordFolder() {
    for (const auto& [file, fd] : _openRecords)
        if (fd >= 0) ::close(fd);
    if (_lock >= 0) ::close(_lock);
}

RecordFolder::Fault PosixRecordFolder::FaultOf(int error) {
    switch (error) {
        case 0: return Fault::None;
        case EROFS: return Fault::ReadOnly;
        case ENOSPC:
        case EDQUOT: return Fault::Full;
        case EACCES:
        case EPERM: return Fault::Denied;
        case EISDIR:
        case ELOOP:
        case ENOTEMPTY:
        // Write ends up here when all eight temporary names it tried were taken.
        case EEXIST: return Fault::NotAFile;
        case ENOENT:
        case ENOTDIR: return Fault::Gone;
        default: return Fault::Other;
    }
}

bool PosixRecordFolder::Lock(std::string& error, bool& inUse) {
    inUse = false;
    const int fd = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the save folder " + _folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        inUse = e == EWOULDBLOCK;
        error = inUse ? "the save folder " + _folder.string() + " is in use by another Cashfall process"
                      : "cannot lock the save folder " + _folder.string() + ": " + std::strerror(e);
        return false;
    }
    if (_lock >= 0) ::close(_lock);
    _lock = fd;
    return true;
}

bool PosixRecordFolder::Claim(std::string& error) {
    std::lock_guard guard(_lockMutex);
    if (_lock >= 0) return true;
    bool inUse = false;
    if (!Lock(error, inUse)) return false;
    RemoveLeftoverTemporaries();
    return true;
}

RecordFolder::Status PosixRecordFolder::HoldFolder() {
    if constexpr (kFilesInMemory) return {};
    std::lock_guard guard(_lockMutex);
    if (_lock < 0) return {};  // never claimed: the store writes nothing then
    struct stat held {}, now {};
    if (::fstat(_lock, &held) != 0) return Failed(errno);
    if (::stat(_folder.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) return {};
    // The claimed folder was removed, perhaps made again by someone else: the records go into a
    // folder at the path only once this process holds it, never beside another game's.
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    if (ec) return {Fault::Gone, ec.message()};
    std::string error;
    bool inUse = false;
    if (!Lock(error, inUse)) return {inUse ? Fault::Taken : Fault::Other, "it was removed; " + error};
    _renewed = true;
    return {};
}

void PosixRecordFolder::RemoveLeftoverTemporaries() {
    // Only the holder of the claim writes here, so any temporary file is a dead process's.
    std::error_code ec;
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.find(".json");
        if (mark == std::string::npos) continue;
        // "scores.json.tmp-412-3" leaves ".tmp-412-3" and is deleted; "scores.json.damaged" leaves
        // ".damaged" and stays.
        const std::string rest = name.substr(mark + 5);
        if (rest == ".tmp" || rest.rfind(kTemporaryMark, 0) == 0) ::unlink(it->path().c_str());
    }
}

RecordFolder::ReadResult PosixRecordFolder::Read(const std::string& file, std::size_t maxBytes) {
    ReadResult r;
    const fs::path path = _folder / file;
    // A symbolic link is refused, and O_NONBLOCK keeps the open from hanging on a named pipe
    // before the file type is tested.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing folder holds no records; writing will tell the folder's trouble.
        if (errno == ENOENT || errno == ENOTDIR) return r;
        r.kind = ReadResult::Kind::Unreadable;
        r.status = Failed(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.kind = ReadResult::Kind::Unreadable;
        r.status = {Fault::NotAFile, "not a plain file"};
        return r;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.kind = ReadResult::Kind::Unreadable;
            r.status = Failed(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        r.text.append(chunk, static_cast<size_t>(n));
        // Exactly maxBytes is accepted. Testing after each chunk keeps the text less than 4096
        // bytes over the limit.
        if (r.text.size() > maxBytes) {
            ::close(fd);
            r.kind = ReadResult::Kind::TooLarge;
            r.text.clear();
            return r;
        }
    }
    ::close(fd);
    r.kind = ReadResult::Kind::Read;
    return r;
}

RecordFolder::Status PosixRecordFolder::Write(const std::string& file, const std::string& text) {
    if (Status held = HoldFolder(); !held) return held;
    const fs::path path = _folder / file;
    if constexpr (kFilesInMemory) return WriteInPlace(file, text);
    fs::path tmp;
    int fd = -1;
    // A name that is taken (a stray file, a planted link) is skipped, never opened.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        tmp = path;
        tmp += kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(_nextTemporary++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failed(errno);
    int error = 0;
    if (!WriteAll(fd, text)) error = errno ? errno : EIO;
    else if (!kFilesInMemory && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tmp.c_str());
        return Failed(error);
    }
    SyncFolder(_folder);
    return {};
}

// The page's files are memory that a write fills in one call, and the page copies them to its
// storage only after the frame: nothing can see a record half written, so the record is written
// over where it stands. Each new file the page's file system makes costs it a failed look-up (an
// exception) and the rename another walk, at every commit of every frame that saves; even opening
// an existing file walks its path. So each record's file stays open from its first write until it
// is removed or set aside (this folder's own calls; nothing else in the page touches it).
RecordFolder::Status PosixRecordFolder::WriteInPlace(const std::string& file, const std::string& text) {
    int& fd = _openRecords.try_emplace(file, -1).first->second;
    if (fd < 0) fd = ::open((_folder / file).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    int error = fd < 0 ? errno : 0;
    if (!error && (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)) error = errno;
    if (!error && !WriteAll(fd, text)) error = errno ? errno : EIO;
    if (error) {
        CloseRecord(file);
        return Failed(error);
    }
    return {};
}

void PosixRecordFolder::CloseRecord(const std::string& file) {
    if constexpr (!kFilesInMemory) return;  // no descriptors kept: nothing shared between threads
    const auto it = _openRecords.find(file);
    if (it == _openRecords.end()) return;
    if (it->second >= 0) ::close(it->second);
    _openRecords.erase(it);
}

RecordFolder::Status PosixRecordFolder::Probe() {
    fs::path probe = _folder / "probe.json";
    probe += kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(_nextTemporary++);
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Failed(errno);
    ::close(fd);
    if (::unlink(probe.c_str()) != 0) return Failed(errno);
    return {};
}

RecordFolder::Status PosixRecordFolder::Remove(const std::string& file) {
    if (Status held = HoldFolder(); !held) return held;
    CloseRecord(file);
    const fs::path path = _folder / file;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failed(errno);
    SyncFolder(_folder);
    return {};
}

RecordFolder::Status PosixRecordFolder::SetAside(const std::string& file, std::string& movedTo) {
    CloseRecord(file);
    const fs::path path = _folder / file;
    std::string aside = file + ".damaged";
    struct stat st {};
    for (int n = 1; ::lstat((_folder / aside).c_str(), &st) == 0; ++n) aside = file + ".damaged-" + std::to_string(n);
    if (::rename(path.c_str(), (_folder / aside).c_str()) != 0) return Failed(errno);
    SyncFolder(_folder);
    movedTo = aside;
    return {};
}

}  // namespace platform
