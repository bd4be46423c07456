#include "platform/engine/AuthoredFile.hpp"

#include "platform/engine/Asset.hpp"
#include "platform/os/FileSystem.hpp"

namespace zeroin::platform {

std::string ReadAuthoredFile(const std::filesystem::path& file) {
    std::optional<std::string> text;
    try {
        text = FileSystem::ReadRegularFile(file, MaxAuthoredFileBytes, FileSystem::Links::Follow);
    } catch (const UnusableFileError& failure) {
        // "<file> is not a regular file", "<file> is larger than ..."
        throw AssetError(failure.what());
    } catch (const FileError& failure) {
        throw AssetError(file.string() + ": " + failure.what());
    }
    if (!text) {
        throw AssetError(file.string() + ": there is no such file");
    }
    return std::move(*text);
}

Json ReadAuthoredJson(const std::filesystem::path& file) {
    const std::string text = ReadAuthoredFile(file);
    try {
        return ParseJson(text);
    } catch (const JsonError& failure) {
        throw AssetError(file.string() + ": " + failure.what());
    }
}

} // namespace zeroin::platform
