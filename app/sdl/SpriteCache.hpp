#pragma once

#include "app/sdl/CachedTexture.hpp"
#include "app/sdl/SvgRaster.hpp"
#include "platform/ui/UiTypes.hpp"

#include <SDL_rect.h>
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
// are rasterised ahead on SvgWorker threads, so that switching to one costs a frame nothing. A covering
// sprite not ready at its full size is drawn from a raster a quarter as wide and high, scaled up by the
// renderer, until the full one is made: by the worker, or without one on a later frame, one a frame.
// Nothing is asked of the worker before the first frame is shown.
class SpriteCache {
public:
    // `aheadThreads`: the worker's threads, by default a few where the build has threads and none where not.
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetsFolder,
                std::optional<unsigned> aheadThreads = std::nullopt);
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;
    ~SpriteCache();

    // The sprites drawn from now on count as used in this frame. Makes a full-size covering sprite that a
    // stand-in shows (without a worker), or asks the worker for them. True when textures were destroyed:
    // a texture made later may be given a dropped one's address.
    bool StartFrame(std::uint64_t frame);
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
    // Waits for the covering sprites being prepared, and makes the full sizes that stand-ins show.
    void FinishPreparing();
    // Covering sprites drawn from a smaller raster for now, and rasterisations asked of the worker and not
    // yet taken.
    std::size_t StandIns() const { return standIns.size(); }
    std::size_t Pending() const { return pending.size(); }

    // The texture's pixels that show the part of the sprite given in pixels of its width × height: for
    // a stand-in, the same part of the document, its edges inside the document's.
    static SDL_Rect TexturePart(const CachedTexture& sprite, const SDL_Rect& part);

    // Each covering sprite's stand-in is this many times smaller in width and height.
    static constexpr int StandInDivisor = 4;
    // Rasterisations are still to come (asked of the worker, put off past the first frame, or the full
    // size of a stand-in still shown): a frame must follow to show them.
    bool IsPreparing() const { return !pending.empty() || !awaited.empty() || deferred.has_value(); }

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
    // The texture of a surface (none, said once, without one); its size is the surface's.
    CachedTexture Upload(const std::string& path, SDL_Surface* surface, bool opaque);
    bool Ready(const SpriteKey& key) const;
    // The smaller raster drawn for a covering sprite until its full size is made.
    const CachedTexture* StandIn(const SpriteKey& key);
    // Stand-in pixels per full-size pixel of the document drawn.
    float StandInScale(const std::string& path, std::pair<int, int> standIn, std::pair<int, int> full);
    // Asks for the full sizes the stand-ins show: of the worker, or made here, at most `most` of them.
    void MakeAwaited(std::size_t most);
    // Queues the covering sprites for the rectangle when its size changed, the ones shown first.
    void Queue(const platform::Rect& pixels, std::vector<std::string> shown);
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
    // Smaller rasters of covering sprites, by the key of their full size, and the full sizes to make.
    std::map<SpriteKey, CachedTexture> standIns;
    std::vector<SpriteKey> awaited;
    // Stand-ins replaced: the draw list being made may name them, so they go at the next frame's start.
    std::vector<SDL_Texture*> retired;
    std::uint64_t framesStarted = 0;
    // What the first frame would have queued, queued after it.
    std::optional<std::pair<platform::Rect, std::vector<std::string>>> deferred;
    // Last, so that it stops before the textures and surfaces above go.
    SvgWorker worker;
};

} // namespace zeroin::sdl
