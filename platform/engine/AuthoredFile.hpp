#pragma once

#include "platform/data/Json.hpp"

#include <cstddef>
#include <filesystem>
#include <string>

namespace zeroin::platform {

// The largest authored file read as text: far above the biggest shipped (the scene, about 120 KiB), far
// below what would stall the start or hold memory for nothing.
inline constexpr std::size_t MaxAuthoredFileBytes = std::size_t{4} * 1024 * 1024;

// The whole of a shipped text file (scenes, asset data, string tables), read the way the saves are: a
// regular file only (a link is followed to one), of at most MaxAuthoredFileBytes, opened without
// waiting. Anything else throws an AssetError naming the file, so the game stops instead of hanging.
std::string ReadAuthoredFile(const std::filesystem::path& file);

// The file's JSON document, nested at most MaxJsonDepth levels; throws an AssetError naming the file.
Json ReadAuthoredJson(const std::filesystem::path& file);

} // namespace zeroin::platform
