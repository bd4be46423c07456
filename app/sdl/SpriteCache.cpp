#include "app/sdl/SpriteCache.hpp"

#include "app/sdl/SvgSize.hpp"
#include "platform/os/Log.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <thread>

namespace zeroin::sdl {

namespace {

// Threads that rasterise the covering sprites ahead: a few, beside the main thread.
unsigned AheadThreads() {
#ifdef __EMSCRIPTEN__
    // FIXME: the web build has no threads, so its backgrounds are still rasterised on the frame that
    // first shows them.
    return 0;
#else
    return std::clamp(std::thread::hardware_concurrency() / 2U, 1U, 4U);
#endif
}

bool IsSvg(const std::string& path) {
    return path.size() > 4 && path.substr(path.size() - 4) == ".svg";
}

} // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetsFolder)
    : renderer(renderer), assets(std::move(assetsFolder)), worker(AheadThreads()) {}

SpriteCache::~SpriteCache() {
    for (auto& [key, cached] : sprites) {
        if (cached.texture != nullptr) {
            SDL_DestroyTexture(cached.texture);
        }
    }
}

void SpriteCache::PrepareCovering(std::vector<std::string> paths) {
    covering = std::move(paths);
    preparedFor = {0, 0};
}

void SpriteCache::PrepareAhead(const platform::Rect& pixels, std::vector<std::string> shown) {
    const std::pair<int, int> size{static_cast<int>(std::lround(pixels.w)),
                                   static_cast<int>(std::lround(pixels.h))};
    if (size != preparedFor) {
        preparedFor = size;
        worker.DropQueued();
        pending.clear();
        kept.clear();
        shown.insert(shown.end(), covering.begin(), covering.end());
        for (const auto& path : shown) {
            const auto wanted = IsSvg(path) ? CoveringSize(path, pixels) : std::nullopt;
            if (!wanted) {
                continue;
            }
            const SpriteKey key{path, wanted->first, wanted->second};
            if (kept.insert(key).second && sprites.find(key) == sprites.end()) {
                pending.emplace(key, worker.Rasterise(assets / path, wanted->first, wanted->second));
            }
        }
    }
    // A texture a frame, so that the uploads spread over frames too.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->second->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            AdoptPrepared(it->first, it->second);
            pending.erase(it);
            break;
        }
    }
}

void SpriteCache::FinishPreparing() {
    for (auto& [key, job] : pending) {
        AdoptPrepared(key, job);
    }
    pending.clear();
}

const CachedTexture* SpriteCache::AdoptPrepared(const SpriteKey& key, const SvgWorker::Job& job) {
    try {
        const Raster raster = job->result.get();
        return Store(key, raster.surface.get(), true, raster.opaque);
    } catch (const std::future_error&) {
        // Dropped before it began: drawn as any other sprite.
        return nullptr;
    }
}

void SpriteCache::Keep(const std::string& path) {
    for (auto it = sprites.lower_bound({path, INT_MIN, INT_MIN});
         it != sprites.end() && std::get<0>(it->first) == path; ++it) {
        it->second.lastUsed = now;
    }
}

std::optional<std::pair<int, int>> SpriteCache::CoveringSize(const std::string& path,
                                                             const platform::Rect& pixels) {
    const auto natural = NaturalSize(path);
    if (!natural) {
        return std::nullopt;
    }
    // Scaled so that the rectangle is covered, the overhang cut evenly from both sides.
    const auto nw = static_cast<float>(natural->first);
    const auto nh = static_cast<float>(natural->second);
    const float factor = std::max(pixels.w / nw, pixels.h / nh);
    return std::make_pair(std::max(1, static_cast<int>(std::ceil(nw * factor))),
                          std::max(1, static_cast<int>(std::ceil(nh * factor))));
}

const CachedTexture* SpriteCache::CoveringSprite(const std::string& path, const platform::Rect& pixels) {
    const auto size = CoveringSize(path, pixels);
    return size ? Sprite(path, size->first, size->second, false) : nullptr;
}

const CachedTexture* SpriteCache::ScaledSprite(const std::string& path, float factor) {
    const auto natural = NaturalSize(path);
    if (!natural) {
        return nullptr;
    }
    return Sprite(
        path, std::max(1, static_cast<int>(std::lround(static_cast<float>(natural->first) * factor))),
        std::max(1, static_cast<int>(std::lround(static_cast<float>(natural->second) * factor))), false);
}

std::optional<std::pair<int, int>> SpriteCache::NaturalSize(const std::string& path) {
    if (auto found = naturalSizes.find(path); found != naturalSizes.end()) {
        return found->second;
    }
    std::optional<std::pair<int, int>> size;
    if (IsSvg(path)) {
        // Rasterised at its own size, an SVG is its width and height rounded up.
        if (const auto read = ReadSvgFileSize(assets / path)) {
            size = {static_cast<int>(std::ceil(read->width)), static_cast<int>(std::ceil(read->height))};
        }
    }
    // A PNG, or an SVG whose size only rasterising tells: its unscaled load, which stays cached.
    if (!size) {
        if (const CachedTexture* natural = Sprite(path, 0, 0, false)) {
            size = {natural->width, natural->height};
        } else {
            return std::nullopt;
        }
    }
    return naturalSizes.emplace(path, size).first->second;
}

const CachedTexture* SpriteCache::Sprite(const std::string& path, int width, int height, bool keepAspect) {
    const SpriteKey key{path, width, keepAspect ? -height : height};
    if (auto found = sprites.find(key); found != sprites.end()) {
        found->second.lastUsed = now;
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    const bool svg = IsSvg(path);
    // Prepared ahead: taken when done, waited for when begun; one not begun yet is quicker done here.
    if (auto job = pending.find(key); job != pending.end()) {
        const auto prepared = job->second;
        pending.erase(job);
        if (prepared->begun) {
            return AdoptPrepared(key, prepared);
        }
    }
    if (!svg) {
        SDL_Surface* surface = IMG_Load((assets / path).string().c_str());
        const CachedTexture* stored = Store(key, surface, false, false);
        SDL_FreeSurface(surface);
        return stored;
    }
    ++rasterisations[path];
    // Rasterised at the size drawn, so it stays crisp at any window size.
    int w = width;
    int h = height;
    if (keepAspect) {
        if (const auto natural = NaturalSize(path)) {
            const auto nw = static_cast<float>(natural->first);
            const auto nh = static_cast<float>(natural->second);
            const float fit = std::min(static_cast<float>(width) / nw, static_cast<float>(height) / nh);
            w = std::max(1, static_cast<int>(std::lround(nw * fit)));
            h = std::max(1, static_cast<int>(std::lround(nh * fit)));
        }
    }
    const Raster raster = RasteriseSvg(assets / path, w, h);
    return Store(key, raster.surface.get(), true, raster.opaque);
}

const CachedTexture* SpriteCache::Store(const SpriteKey& key, SDL_Surface* surface, bool svg, bool opaque) {
    if (auto found = sprites.find(key); found != sprites.end()) {
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    const auto& [path, width, height] = key;
    CachedTexture cached;
    cached.lastUsed = now;
    if (surface == nullptr) {
        if (!reportedMissing[path]) {
            reportedMissing[path] = true;
            platform::Log::Warning("Sprite \"" + path + "\" cannot be loaded: " + IMG_GetError());
        }
    } else {
        cached.texture = SDL_CreateTextureFromSurface(renderer, surface);
        ++uploads;
        SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
        // A sprite asked for at size 0 keeps its natural size.
        cached.width = svg || width == 0 ? surface->w : width;
        cached.height = svg || height == 0 ? surface->h : std::abs(height);
        cached.opaque =
            opaque && surface->format->BytesPerPixel == 4 && surface->format->Amask == 0xFF000000U;
    }
    const auto& stored = sprites.emplace(key, cached).first->second;
    return stored.texture != nullptr ? &stored : nullptr;
}

void SpriteCache::Evict() {
    for (auto it = sprites.begin(); it != sprites.end();) {
        if (now - it->second.lastUsed > EvictAfterFrames && kept.count(it->first) == 0) {
            if (it->second.texture != nullptr) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = sprites.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace zeroin::sdl
