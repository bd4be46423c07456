/*
 * Turns a window placement into a small JSON file and back. Save writes the five values under the
 * keys that Load looks up, so a key renamed on one side alone makes Load reject the file. Load
 * gives a full placement or none: broken JSON, a missing key, a wrong type or a failed range check
 * throws, and its one handler logs the reason.
 */
#include "app/sdl/WindowPlacement.hpp"

#include "platform/os/FileSystem.hpp"
#include "platform/os/Log.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace zeroin::sdl {

namespace {
constexpr std::size_t MaxFileBytes = 4096;
// Bigger than any screen, so that a damaged file cannot ask for a window SDL would refuse.
constexpr int MaxExtent = 32768;
} // namespace

std::optional<std::filesystem::path> WindowPlacement::DefaultFile() {
    // An empty or relative value counts as unset, so the path never depends on the working
    // directory.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return std::filesystem::path(config) / "zeroin" / "window.json";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".config" / "zeroin" / "window.json";
    }
    return std::nullopt;
}

std::optional<WindowPlacement> WindowPlacement::Load(const std::filesystem::path& file) {
    try {
        const auto text = platform::FileSystem::ReadRegularFile(file, MaxFileBytes);
        if (!text) {
            return std::nullopt;
        }
        const auto json = nlohmann::json::parse(*text);
        WindowPlacement placement{json.at("x").get<int>(), json.at("y").get<int>(),
                                  json.at("width").get<int>(), json.at("height").get<int>(),
                                  json.at("fullscreen").get<bool>()};
        // A position may be negative, a size may not: x = -1920 passes, while width = 0 or x =
        // -40000 is refused.
        if (placement.width <= 0 || placement.height <= 0 || placement.width > MaxExtent ||
            placement.height > MaxExtent || std::abs(placement.x) > MaxExtent ||
            std::abs(placement.y) > MaxExtent) {
            throw std::out_of_range("a size or position out of range");
        }
        return placement;
    } catch (const std::exception& failure) {
        platform::Log::Warning(file.string() + ": the window's placement is not used: " + failure.what());
        return std::nullopt;
    }
}

void WindowPlacement::Save(const std::filesystem::path& file) const {
    const nlohmann::json json = {
        {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"fullscreen", fullscreen}};
    // The folder may not exist yet; one that does is no error.
    std::filesystem::create_directories(file.parent_path());
    platform::FileSystem::WriteAtomically(file, json.dump(2) + "\n");
}

} // namespace zeroin::sdl
