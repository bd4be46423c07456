// The window: where it opens, fullscreen and back, and the placement kept between launches.
#include "app/sdl/SdlFrontEnd.hpp"
#include "platform/os/Log.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <climits>
#include <string>

namespace zeroin::sdl {

namespace {

// The app icon for the window's title bar and task switcher; the game goes on without it.
void SetWindowIcon(SDL_Window* window, const std::filesystem::path& assets) {
    constexpr int Size = 128;
    const auto file = assets / "sprites" / "ui" / "app-icon.svg";
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* icon = source != nullptr ? IMG_LoadSizedSVG_RW(source, Size, Size) : nullptr;
    if (source != nullptr) {
        SDL_RWclose(source);
    }
    if (icon == nullptr) {
        platform::Log::Warning(file.string() + ": the window icon cannot be loaded: " + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// A place on a display that is gone (or moved) would open the window out of sight.
bool OnSomeDisplay(const WindowPlacement& place) {
    const SDL_Rect wanted{place.x, place.y, place.width, place.height};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        SDL_Rect overlap;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 &&
            SDL_IntersectRect(&wanted, &bounds, &overlap) == SDL_TRUE && overlap.w >= 64 && overlap.h >= 64) {
            return true;
        }
    }
    return false;
}

// How long after opening or leaving fullscreen the window is watched to be where it was asked, and how
// many times at most it is moved again to get there.
constexpr std::uint64_t RestoreMilliseconds = 1500;
constexpr int RestoreMoves = 4;

} // namespace

void SdlFrontEnd::OpenWindow(const Options& options) {
    placementFile = options.placementFile;
    windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height, false};
    if (placementFile) {
        if (const auto kept = WindowPlacement::Load(*placementFile)) {
            windowed = *kept;
            if (!OnSomeDisplay(*kept)) {
                windowed.x = SDL_WINDOWPOS_CENTERED;
                windowed.y = SDL_WINDOWPOS_CENTERED;
            }
        }
    }
    window = SDL_CreateWindow("Zero In", windowed.x, windowed.y, windowed.width, windowed.height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        throw NoDisplayError(std::string("no window can be opened: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    // Set after the first frame is shown, which it is no part of.
    iconFolder = options.assets;
    RememberWindowed();
    if (windowed.fullscreen) {
        windowed.fullscreen = false;
        ToggleFullscreen();
    } else if (windowed.x != SDL_WINDOWPOS_CENTERED) {
        StartRestore();
    }
}

void SdlFrontEnd::SetIconOnce() {
    if (!iconFolder.empty()) {
        SetWindowIcon(window, iconFolder);
        iconFolder.clear();
    }
}

void SdlFrontEnd::RememberWindowed() {
    // While the window is put back after fullscreen, the places it passes through are not the player's.
    if (restore.active || IsFullscreen() ||
        (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
        return;
    }
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
}

bool SdlFrontEnd::IsFullscreen() const {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlFrontEnd::ToggleFullscreen() {
    RememberWindowed();
    const bool leaving = IsFullscreen();
    if (SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        platform::Log::Warning(std::string("fullscreen cannot be switched: ") + SDL_GetError());
    } else if (leaving) {
        // Back to the window as it was, also after a launch that opened fullscreen.
        SDL_SetWindowSize(window, windowed.width, windowed.height);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
        StartRestore();
    }
    // At start-up the renderer comes after the window, and measures the window then.
    if (drawing != nullptr) {
        drawing->UpdateCanvas();
    }
}

void SdlFrontEnd::StartRestore() {
    restore = {true, 0, RestoreMoves, windowed.x, windowed.y, INT_MIN, INT_MIN};
}

void SdlFrontEnd::FollowRestore() {
    if (!restore.active) {
        return;
    }
    // Timed from the first frame: loading the game after opening the window may take longer.
    const std::uint64_t now = SDL_GetTicks64();
    if (restore.until == 0) {
        restore.until = now + RestoreMilliseconds;
    }
    if (now > restore.until) {
        restore.active = false;
        RememberWindowed();
        return;
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    // Only a place not seen yet tells of a request answered; the same one again is still waiting.
    if (x == restore.seenX && y == restore.seenY) {
        return;
    }
    restore.seenX = x;
    restore.seenY = y;
    if ((x == windowed.x && y == windowed.y) || restore.moves == 0) {
        return;
    }
    // A window manager that frames the window puts its frame, not the window, where it was asked while
    // SDL does not know the frame yet (on opening, and after fullscreen, which has none). Asked again, SDL
    // allows for the frame; should the window still land elsewhere, the next request is off by the miss.
    if (restore.moves < RestoreMoves) {
        restore.askedX += windowed.x - x;
        restore.askedY += windowed.y - y;
    }
    --restore.moves;
    SDL_SetWindowPosition(window, restore.askedX, restore.askedY);
}

WindowPlacement SdlFrontEnd::Placement() const {
    auto placement = windowed;
    placement.fullscreen = IsFullscreen();
    return placement;
}

} // namespace zeroin::sdl
