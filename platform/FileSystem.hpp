#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeroin::platform {

// A file that could not be read, written or moved; the message names the file and the reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileSystem {
public:
    // The whole file as bytes. Throws FileError.
    static std::string ReadText(const std::filesystem::path& path);

    // Writes a temporary file next to the target, flushes it to the device and renames it over the target,
    // so that a crash at any moment leaves either the old file or the new one whole. Throws FileError.
    static void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

    // Renames the file to "<name><suffix>" in its folder, adding "-1", "-2"... if that name is taken, and
    // returns the new path. Throws FileError.
    static std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& suffix);
};

} // namespace zeroin::platform
