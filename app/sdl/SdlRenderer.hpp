#pragma once

#include "app/sdl/Backdrop.hpp"
#include "app/sdl/DrawList.hpp"
#include "app/sdl/FontSet.hpp"
#include "app/sdl/RenderCounts.hpp"
#include "app/sdl/SpriteCache.hpp"
#include "platform/ui/UiCanvas.hpp"
#include "platform/ui/UiTree.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace zeroin::platform {
class UiImage;
}

namespace zeroin::sdl {

// Draws the screen framework's tree with SDL, a frame at a time: sprites from its SpriteCache (nine-sliced,
// covering, radially filled or fitted), texts and text fields through its FontSet, and a frame around
// the selected control. Nothing is drawn under a layer that hides the whole window.
class SdlRenderer {
public:
    using MainFonts = FontSet::MainFonts;

    SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsFolder, MainFonts fonts);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;
    ~SdlRenderer();

    // FontSet::FindFonts.
    static MainFonts FindFonts(const std::filesystem::path& fontFolder);

    // Follows the renderer's output size; call when the window changes.
    void UpdateCanvas();
    const platform::UiCanvas& Canvas() const { return canvas; }

    // One frame of the whole tree, drawn only when it differs from the frame shown (Counts().drawn).
    void Draw();
    // Draws the frame shown again if this frame drew nothing, so that the pixels can be read back.
    void EnsureDrawn();
    // The next frame is drawn whatever it shows: the window lost what it showed.
    void Invalidate();
    // Whether the backdrop is composited (Backdrop::SetEnabled); the next frame is drawn either way.
    void SetCompositing(bool on) {
        backdrop.SetEnabled(on);
        Invalidate();
    }
    // What the last frame cost.
    const RenderCounts& Counts() const { return counts; }

    // The sprites that images covering the window may show (the backgrounds): rasterised ahead on worker
    // threads at the size they cover the window at, and kept while they are the ones named here, so that
    // switching an image to one of them costs the frame nothing. Prepared again when the window changes.
    void PrepareCovering(std::vector<std::string> paths);
    // Waits for the covering sprites being prepared, for tests and benchmarks to start from a steady state.
    void FinishPreparing();
    // Whether covering sprites are still being prepared: each frame takes in one that is done.
    bool IsPreparing() const { return sprites.IsPreparing(); }

    // SVG rasterisations of a sprite made while drawing a frame, the costly part of drawing it the first
    // time at a size; those made ahead on a worker are not counted.
    std::uint64_t Rasterisations(const std::string& path) const { return sprites.Rasterisations(path); }

private:
    // The frame's drawing, as commands in `list`.
    void Describe();
    // Draws the frame shown to the window.
    void RunShown();
    // The last of the nodes that hides everything drawn before it, if one does.
    std::optional<std::size_t> LastHidingAll(const std::vector<platform::UiTree::Node>& nodes);
    bool HidesAll(const platform::UiTree::Node& node);
    // A fill of opaque black, with no sprite.
    static bool IsBlackFill(const platform::UiTree::Node& node);
    // The node's pixels are opaque and cover the window, whatever its alpha.
    bool CoversWithOpaquePixels(const platform::UiTree::Node& node);
    // Keeps the textures of a node that is drawn over, so that they are there when it shows again.
    void KeepTextures(const platform::UiTree::Node& node);
    // How a node's colour meets what lies below it.
    enum class Layer {
        Blended,
        // It hides what lies below, so it is copied without blending.
        Opaque,
        // Right over a black layer it covers: its colour scaled by its alpha, copied without blending, is
        // the same as blending it over the black, which need not be drawn.
        OverBlack,
    };
    void DrawNode(const platform::UiTree::Node& node, Layer layer);
    void DrawImage(const platform::UiTree::Node& node, Layer layer);
    void FillRect(const platform::Rect& rect, const platform::Color& color, bool opaque = false);
    // A frame around the rectangle, just outside it.
    void Outline(const platform::Rect& rect, const platform::Color& color);
    void FillFrame(const platform::Rect& rect, float width, const platform::Color& color);
    void DrawRadial(SDL_Texture* texture, const platform::Rect& pixels, float amount,
                    const platform::Color& color);
    void DrawCovering(const platform::UiImage& image, const platform::Rect& pixels,
                      const platform::Color& color, bool opaque);
    void DrawSliced(const platform::UiImage& image, const platform::Rect& pixels,
                    const platform::Color& color);
    // Hands the sprite cache the rectangle of the window's covering images and the sprites they show.
    void PrepareAhead(const std::vector<platform::UiTree::Node>& nodes);

    SDL_Renderer* renderer;
    platform::UiCanvas canvas;
    std::uint64_t frame = 0;
    DrawList list;
    DrawList shown;
    bool stale = true;
    RenderCounts counts;
    Backdrop backdrop;
    SpriteCache sprites;
    FontSet fontSet;
};

} // namespace zeroin::sdl
