#include "platform/os/FileSystem.hpp"

#ifdef __EMSCRIPTEN__
#include "platform/os/BrowserStorage.hpp"
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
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
    int fd;
};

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

std::filesystem::path TemporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = path.filename().string();
    name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return path.parent_path() / name;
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

std::filesystem::path FileSystem::MoveAside(const std::filesystem::path& path, const std::string& suffix) {
    const auto base = path.filename().string() + suffix;
    auto target = path.parent_path() / base;
    for (int n = 1; std::filesystem::exists(target); ++n) {
        target = path.parent_path() / (base + "-" + std::to_string(n));
    }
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
