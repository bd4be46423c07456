#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeroin::platform {

// A file that could not be read, written or moved; the message names the file and the reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// There is something under the name, but no regular file of a bounded size (a link, a folder, a pipe, a
// device, or far too big): its bytes are of no use, so it may be moved aside.
class UnusableFileError : public FileError {
public:
    using FileError::FileError;
};

// A file that cannot be read now (no permission, an I/O error). It may hold what matters, so it stays.
class UnreadableFileError : public FileError {
public:
    using FileError::FileError;
};

class FileSystem {
public:
    // Whether a link is read as the file it names. Saves and the session refuse links: their folder is
    // the player's to write. Shipped data may be linked by whoever installs it.
    enum class Links { Refuse, Follow };

    // The whole of a regular file of at most maxBytes, or nothing when there is no file. Links are
    // followed only when asked, and opening never waits (a pipe under the name does not hang the
    // caller). Throws UnusableFileError or UnreadableFileError.
    static std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                      Links links = Links::Refuse);

    // Writes a temporary file next to the target, flushes it to the device and renames it over the target,
    // so that a crash at any moment leaves either the old file or the new one whole. Throws FileError.
    static void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

    // Removes the temporary files that writes of the file by processes now gone left behind (a crash or a
    // kill between creating and renaming one), and returns how many. A temporary file of a process that
    // still runs may be a write in progress and stays, unless it dates from before the system started.
    // Call it on the thread that writes the file: one under this process's own pid is then no write under
    // way but an earlier process's that had the pid. Throws FileError when the folder cannot be listed.
    static int RemoveInterruptedWrites(const std::filesystem::path& path);

    // Renames the file to "<name><suffix>" in its folder, adding "-1", "-2"... if that name is taken, and
    // returns the new path. Throws FileError.
    static std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& suffix);
};

} // namespace zeroin::platform
