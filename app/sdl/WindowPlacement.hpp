#pragma once

#include <filesystem>
#include <optional>

namespace zeroin::sdl {

// Where the window was and how big, windowed, and whether it was fullscreen: kept between launches in
// "window.json" in the game's configuration folder.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;

    bool operator==(const WindowPlacement&) const = default;

    // $XDG_CONFIG_HOME/zeroin/window.json, or ~/.config/zeroin/window.json; nothing without either variable.
    static std::optional<std::filesystem::path> DefaultFile();
    // What the file holds, or nothing when there is no file or it is not a placement (said in the log).
    static std::optional<WindowPlacement> Load(const std::filesystem::path& file);
    // Written whole or not at all (a temporary file renamed over the old one). Throws on failure.
    void Save(const std::filesystem::path& file) const;
};

} // namespace zeroin::sdl
