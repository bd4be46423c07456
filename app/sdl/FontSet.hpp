#pragma once

#include "app/sdl/CachedTexture.hpp"
#include "app/sdl/DrawList.hpp"
#include "app/sdl/FontFallback.hpp"
#include "app/sdl/TextAtlas.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiCanvas.hpp"
#include "platform/ui/UiTypes.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace zeroin::sdl {

// The game's texts in DejaVu Sans at the pixel size they are drawn at, with a font the system offers for
// the characters it lacks: measured for the layout and drawn from textures that are dropped when unused
// for a while.
class FontSet {
public:
    // The two files the texts are drawn in.
    struct MainFonts {
        std::filesystem::path regular;
        std::filesystem::path bold;
    };

    // Texts are drawn at the scale of `canvas`, which must outlive the set.
    FontSet(SDL_Renderer* renderer, const platform::UiCanvas& canvas, MainFonts fonts);
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;
    ~FontSet();

    // From fontFolder's DejaVuSans.ttf and DejaVuSans-Bold.ttf; with no folder, the first of the system's
    // candidates (FontFallback::MainFontCandidates, then Debian's DejaVu path) that opens. Throws, naming
    // every file tried, when no font can be opened.
    static MainFonts FindFonts(const std::filesystem::path& fontFolder);

    // The texts drawn from now on count as used in this frame.
    void StartFrame(std::uint64_t frame) { now = frame; }
    // Drops the textures of texts unused for EvictAfterFrames frames.
    void Evict();

    // The width of the text in canvas units, measured at the size it is drawn at.
    float Measure(std::string_view text, float fontSize, bool bold);
    // The markup laid out in the rectangle (canvas units) and drawn in the colour; links lighter and
    // underlined.
    void Draw(DrawList& list, const std::string& markup, const platform::Rect& rect,
              const platform::TextStyle& style, const platform::Color& color);
    // Text textures made so far.
    std::uint64_t Uploads() const { return uploads; }

private:
    // Stretches of a text with the font that draws them: the main font, or one the system offers for
    // characters it lacks.
    struct FontRun {
        TTF_Font* font = nullptr;
        std::string text;
    };
    std::vector<FontRun> Runs(std::string_view text, int pixelSize, bool bold);
    TTF_Font* Font(int pixelSize, bool bold);
    TTF_Font* FallbackFont(const FontFallback::Face& face, int pixelSize);
    SDL_Surface* RenderRuns(const std::vector<FontRun>& runs);
    // A text's pixels: a place on an atlas page (src set), or a texture of its own when none has room.
    struct CachedText {
        CachedTexture cached;
        std::optional<SDL_Rect> src;
    };
    const CachedText* TextTexture(const std::string& text, int pixelSize, bool bold);

    SDL_Renderer* renderer;
    const platform::UiCanvas& canvas;
    MainFonts fonts;
    std::uint64_t now = 0;
    std::uint64_t uploads = 0;
    TextAtlas atlas;
    std::map<std::tuple<std::string, int, bool>, CachedText> texts;
    std::map<std::pair<int, bool>, TTF_Font*> fontCache;
    FontFallback fallback;
    std::map<std::pair<FontFallback::Face, int>, TTF_Font*> fallbackFonts;
};

} // namespace zeroin::sdl
