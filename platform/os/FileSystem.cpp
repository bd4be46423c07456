#include "platform/os/FileSystem.hpp"

#ifdef __EMSCRIPTEN__
#include "platform/os/BrowserStorage.hpp"
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace zeroin::platform {

namespace {

[[noreturn]] void Fail(std::string_view what, const std::filesystem::path& path, int error) {
    throw FileError(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int Get() const { return fd; }
    // Closing can report a failed write-back; the caller must hear of it.
    int Close() { return ::close(std::exchange(fd, -1)); }

private:
    // Negative means there is nothing to close: the open failed, or Close swapped in -1 so that
    // the destructor does not close a number the system may have handed out again.
    int fd;
};

// Each pass drops the bytes that were taken, so a short write goes on with the rest; EINTR means
// nothing was taken, and the same bytes are tried again.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("cannot write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

constexpr std::string_view TemporaryMark = ".tmp-";

// "<name>.tmp-<pid>-<count>": the pid tells a later process whether the write can still be going on.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = path.filename().string();
    name += std::string(TemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return path.parent_path() / name;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer's pid when the name is one that TemporaryName gives the file, else nothing.
std::optional<pid_t> TemporaryWriter(std::string_view name, std::string_view target) {
    if (!name.starts_with(target) || !name.substr(target.size()).starts_with(TemporaryMark)) {
        return std::nullopt;
    }
    const auto rest = name.substr(target.size() + TemporaryMark.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !IsDigits(rest.substr(0, dash)) ||
        !IsDigits(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    pid_t pid = 0;
    const auto digits = rest.substr(0, dash);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc{} || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

bool IsStale(const std::filesystem::path& file, pid_t writer) {
#ifdef __EMSCRIPTEN__
    // A page is one process on one thread: no other write into its storage can be going on.
    static_cast<void>(file);
    static_cast<void>(writer);
    return true;
#else
    // The caller writes the file on this thread, so none of our own writes of it is under way.
    if (writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH)) {
        return true;
    }
    // After a restart the pid may belong to an unrelated process; nothing from before the start runs.
    struct stat status {};
    timespec now{};
    timespec sinceStart{};
    if (::lstat(file.c_str(), &status) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &sinceStart) != 0) {
        return false;
    }
    return status.st_mtim.tv_sec < now.tv_sec - sinceStart.tv_sec;
#endif
}

} // namespace

std::optional<std::string> FileSystem::ReadRegularFile(const std::filesystem::path& path,
                                                       std::size_t maxBytes, Links links) {
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow));
    if (file.Get() < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return std::nullopt;
        }
        if (error == ELOOP || error == ENXIO) {
            throw UnusableFileError(path.string() + " is not a regular file: " + std::strerror(error));
        }
        throw UnreadableFileError("cannot open " + path.string() + ": " + std::strerror(error));
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw UnreadableFileError("cannot inspect " + path.string() + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw UnusableFileError(path.string() + " is not a regular file");
    }
    const auto tooBig = [&] {
        return UnusableFileError(path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        throw tooBig();
    }
    std::string text;
    char buffer[8192];
    while (true) {
        const auto got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw UnreadableFileError("cannot read " + path.string() + ": " + std::strerror(errno));
        }
        if (got == 0) {
            return text;
        }
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
            throw tooBig();
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

void FileSystem::WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto temporary = TemporaryName(path);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        Fail("cannot create", temporary, errno);
    }
    try {
        WriteAll(file.Get(), bytes, temporary);
        if (::fsync(file.Get()) != 0) {
            Fail("cannot flush", temporary, errno);
        }
        // Closed before the rename, so that an error reported only now still leaves the old target
        // in place.
        if (file.Close() != 0) {
            Fail("cannot close", temporary, errno);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            Fail("cannot replace", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The rename itself must reach the device too; a folder that cannot be flushed still holds the file.
    auto folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) {
        ::fsync(directory.Get());
    }
#ifdef __EMSCRIPTEN__
    // In the browser the device is the page's IndexedDB copy of the folder.
    web::FlushToBrowserStorage();
#endif
}

int FileSystem::RemoveInterruptedWrites(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const auto target = path.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) {
            return 0;
        }
        throw FileError("cannot list " + folder.string() + ": " + error.message());
    }
    int removed = 0;
    for (const auto& entry : entries) {
        const auto name = entry.path().filename().string();
        const auto writer = TemporaryWriter(name, target);
        // Only regular files: whatever else carries such a name is not ours to remove.
        if (writer && entry.is_regular_file(error) && !entry.is_symlink(error) &&
            IsStale(entry.path(), *writer) && ::unlink(entry.path().c_str()) == 0) {
            ++removed;
        }
    }
#ifdef __EMSCRIPTEN__
    if (removed > 0) {
        web::FlushToBrowserStorage();
    }
#endif
    return removed;
}

std::filesystem::path FileSystem::MoveAside(const std::filesystem::path& path, const std::string& suffix) {
    const auto base = path.filename().string() + suffix;
    auto target = path.parent_path() / base;
    // Stops at the first free name: with notes.txt.bad and notes.txt.bad-1 taken, the second pass
    // gives notes.txt.bad-2.
    for (int n = 1; std::filesystem::exists(target); ++n) {
        target = path.parent_path() / (base + "-" + std::to_string(n));
    }
    // The error_code form lets a failed rename leave as FileError instead of filesystem_error.
    std::error_code error;
    std::filesystem::rename(path, target, error);
    if (error) {
        throw FileError("cannot move " + path.string() + " aside: " + error.message());
    }
#ifdef __EMSCRIPTEN__
    web::FlushToBrowserStorage();
#endif
    return target;
}

} // namespace zeroin::platform
