#pragma once

#include "app/sdl/CachedTexture.hpp"
#include "app/sdl/SvgRaster.hpp"
#include "platform/ui/UiTypes.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;

namespace zeroin::sdl {

// The textures of the sprites, SVGs rasterised at the size they are drawn at and PNGs as they are, kept
// while drawn and dropped when unused for a while. The sprites that images covering the window may show
// are rasterised ahead on SvgWorker threads, so that switching to one costs a frame nothing.
class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetsFolder);
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;
    ~SpriteCache();

    // The sprites drawn from now on count as used in this frame.
    void StartFrame(std::uint64_t frame) { now = frame; }
    // Drops the textures unused for EvictAfterFrames frames, but for the covering sprites prepared.
    void Evict();

    // The sprite at width × height pixels, or fitted into them at its own aspect; null when it cannot be
    // loaded (said once in the log).
    const CachedTexture* Sprite(const std::string& path, int width, int height, bool keepAspect);
    // The sprite at its own aspect, scaled by a factor of its natural size.
    const CachedTexture* ScaledSprite(const std::string& path, float factor);
    // The sprite at the size at which it covers the rectangle at its own aspect.
    const CachedTexture* CoveringSprite(const std::string& path, const platform::Rect& pixels);
    // Counts every size of the sprite as used, for an image that is drawn over.
    void Keep(const std::string& path);

    // The sprites the covering images may show, prepared again at the next PrepareAhead.
    void PrepareCovering(std::vector<std::string> paths);
    bool PreparesAhead() const { return worker.Ahead() && !covering.empty(); }
    // Asks the worker for the covering sprites at the size of `pixels`, the rectangle of the window's
    // covering images, when it changed (`shown`, the sprites those images show, first), and turns one
    // finished rasterisation a frame into a texture.
    void PrepareAhead(const platform::Rect& pixels, std::vector<std::string> shown);
    // Waits for the covering sprites being prepared.
    void FinishPreparing();
    bool IsPreparing() const { return !pending.empty(); }

    // Sprite textures made so far.
    std::uint64_t Uploads() const { return uploads; }
    std::uint64_t Rasterisations(const std::string& path) const {
        const auto found = rasterisations.find(path);
        return found == rasterisations.end() ? 0 : found->second;
    }

private:
    using SpriteKey = std::tuple<std::string, int, int>;

    const CachedTexture* Store(const SpriteKey& key, SDL_Surface* surface, bool svg, bool opaque);
    const CachedTexture* AdoptPrepared(const SpriteKey& key, const SvgWorker::Job& job);
    // The size a sprite is drawn at unscaled: an SVG's read from its document, without rasterising it.
    std::optional<std::pair<int, int>> NaturalSize(const std::string& path);
    std::optional<std::pair<int, int>> CoveringSize(const std::string& path, const platform::Rect& pixels);

    std::uint64_t uploads = 0;
    SDL_Renderer* renderer;
    std::filesystem::path assets;
    std::uint64_t now = 0;
    std::map<std::string, std::uint64_t> rasterisations;
    std::map<SpriteKey, CachedTexture> sprites;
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
