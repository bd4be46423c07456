#pragma once

#include "app/sdl/FontFallback.hpp"
#include "app/sdl/SvgRaster.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiCanvas.hpp"
#include "platform/ui/UiTree.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace zeroin::platform {
class UiImage;
}
typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace zeroin::sdl {

// Draws the screen framework's tree with SDL: sprites (SVG rasterised at the size drawn, PNG), radial
// fills, texts in DejaVu Sans (with a system font for the characters it lacks), text fields. Textures are
// cached and dropped when unused for a while. Nothing is drawn under a layer that hides the whole window.
class SdlRenderer {
public:
    // The two files the texts are drawn in.
    struct MainFonts {
        std::filesystem::path regular;
        std::filesystem::path bold;
    };

    SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsFolder, MainFonts fonts);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;
    ~SdlRenderer();

    // From fontFolder's DejaVuSans.ttf and DejaVuSans-Bold.ttf; with no folder, the first of the system's
    // candidates (FontFallback::MainFontCandidates, then Debian's DejaVu path) that opens. Throws, naming
    // every file tried, when no font can be opened.
    static MainFonts FindFonts(const std::filesystem::path& fontFolder);

    // Follows the renderer's output size; call when the window changes.
    void UpdateCanvas();
    const platform::UiCanvas& Canvas() const { return canvas; }

    // One frame of the whole tree.
    void Draw();

    // The sprites that images covering the window may show (the backgrounds): rasterised ahead on worker
    // threads at the size they cover the window at, and kept while they are the ones named here, so that
    // switching an image to one of them costs the frame nothing. Prepared again when the window changes.
    void PrepareCovering(std::vector<std::string> paths);
    // Waits for the covering sprites being prepared, for tests and benchmarks to start from a steady state.
    void FinishPreparing();

    // SVG rasterisations of a sprite made while drawing a frame, the costly part of drawing it the first
    // time at a size; those made ahead on a worker are not counted.
    std::uint64_t Rasterisations(const std::string& path) const {
        const auto found = rasterisations.find(path);
        return found == rasterisations.end() ? 0 : found->second;
    }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
        bool opaque = false;
    };
    using SpriteKey = std::tuple<std::string, int, int>;

    // The last of the nodes that hides everything drawn before it, if one does.
    std::optional<std::size_t> LastHidingAll(const std::vector<platform::UiTree::Node>& nodes);
    bool HidesAll(const platform::UiTree::Node& node);
    // Keeps the textures of a node that is drawn over, so that they are there when it shows again.
    void KeepTextures(const platform::UiTree::Node& node);
    // `opaque`: the node hides what lies below, so it is copied without blending.
    void DrawNode(const platform::UiTree::Node& node, bool opaque);
    void DrawImage(const platform::UiTree::Node& node, bool opaque);
    void FillRect(const platform::Rect& rect, const platform::Color& color, bool opaque = false);
    // A frame around the rectangle, just outside it.
    void Outline(const platform::Rect& rect, const platform::Color& color);
    void DrawRadial(SDL_Texture* texture, const platform::Rect& pixels, float amount,
                    const platform::Color& color);
    void DrawTextPieces(const std::string& markup, const platform::Rect& rect,
                        const platform::TextStyle& style, const platform::Color& color);
    const Cached* Sprite(const std::string& path, int width, int height, bool keepAspect);
    const Cached* Store(const SpriteKey& key, SDL_Surface* surface, bool svg, bool opaque);
    // The size a sprite is drawn at unscaled: an SVG's read from its document, without rasterising it.
    std::optional<std::pair<int, int>> NaturalSize(const std::string& path);
    // The sprite at its own aspect, scaled by a factor of its natural size.
    const Cached* ScaledSprite(const std::string& path, float factor);
    // The size at which the sprite covers the rectangle at its own aspect.
    std::optional<std::pair<int, int>> CoveringSize(const std::string& path, const platform::Rect& pixels);
    const Cached* CoveringSprite(const std::string& path, const platform::Rect& pixels);
    void DrawCovering(const platform::UiImage& image, const platform::Rect& pixels,
                      const platform::Color& color, bool opaque);
    // Asks the worker for the covering sprites at the size of the window's covering images, when it
    // changed, and turns one finished rasterisation a frame into a texture.
    void PrepareAhead(const std::vector<platform::UiTree::Node>& nodes);
    const Cached* AdoptPrepared(const SpriteKey& key, const SvgWorker::Job& job);
    void DrawSliced(const platform::UiImage& image, const platform::Rect& pixels,
                    const platform::Color& color);
    // Stretches of a text with the font that draws them: the main font, or one the system offers for
    // characters it lacks.
    struct FontRun {
        TTF_Font* font = nullptr;
        std::string text;
    };
    std::vector<FontRun> Runs(std::string_view text, int pixelSize, bool bold);
    TTF_Font* FallbackFont(const FontFallback::Face& face, int pixelSize);
    SDL_Surface* RenderRuns(const std::vector<FontRun>& runs);
    const Cached* TextTexture(const std::string& text, int pixelSize, bool bold);
    TTF_Font* Font(int pixelSize, bool bold);
    float Measure(std::string_view text, float fontSize, bool bold);
    void Evict();

    SDL_Renderer* renderer;
    std::filesystem::path assets;
    MainFonts fonts;
    platform::UiCanvas canvas;
    std::uint64_t frame = 0;
    std::map<std::string, std::uint64_t> rasterisations;
    std::map<SpriteKey, Cached> sprites;
    std::map<std::tuple<std::string, int, bool>, Cached> texts;
    std::map<std::pair<int, bool>, TTF_Font*> fontCache;
    FontFallback fallback;
    std::map<std::pair<FontFallback::Face, int>, TTF_Font*> fallbackFonts;
    std::map<std::string, bool> reportedMissing;
    std::map<std::string, std::optional<std::pair<int, int>>> naturalSizes;
    std::vector<std::string> covering;
    // The size of the rectangle the covering sprites are prepared for.
    std::pair<int, int> preparedFor{0, 0};
    std::set<SpriteKey> kept;
    std::map<SpriteKey, SvgWorker::Job> pending;
    // Last, so that it stops before the textures and surfaces above go.
    SvgWorker worker;
};

} // namespace zeroin::sdl
