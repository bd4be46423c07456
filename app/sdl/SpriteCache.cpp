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
    // FIXME: the web build has no threads: a background's full size is rasterised on a frame after the
    // one that first shows it (a long frame then), not ahead.
    return 0;
#else
    return std::clamp(std::thread::hardware_concurrency() / 2U, 1U, 4U);
#endif
}

bool IsSvg(const std::string& path) {
    return path.size() > 4 && path.substr(path.size() - 4) == ".svg";
}

} // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetsFolder,
                         std::optional<unsigned> aheadThreads)
    : renderer(renderer), assets(std::move(assetsFolder)), worker(aheadThreads.value_or(AheadThreads())) {}

SpriteCache::~SpriteCache() {
    for (const auto* textures : {&sprites, &standIns}) {
        for (const auto& [key, cached] : *textures) {
            if (cached.texture != nullptr) {
                SDL_DestroyTexture(cached.texture);
            }
        }
    }
    for (SDL_Texture* texture : retired) {
        SDL_DestroyTexture(texture);
    }
}

void SpriteCache::PrepareCovering(std::vector<std::string> paths) {
    covering = std::move(paths);
    preparedFor = {0, 0};
}

void SpriteCache::PrepareAhead(const platform::Rect& pixels, std::vector<std::string> shown) {
    // The first frame waits for nothing it does not show, nor shares the cores with the worker.
    if (framesStarted <= 1) {
        deferred.emplace(pixels, std::move(shown));
        return;
    }
    deferred.reset();
    Queue(pixels, std::move(shown));
    // A texture a frame, so that the uploads spread over frames too.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->second->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            const SpriteKey key = it->first;
            const SvgWorker::Job job = it->second;
            pending.erase(it);
            AdoptPrepared(key, job);
            break;
        }
    }
}

void SpriteCache::Queue(const platform::Rect& pixels, std::vector<std::string> shown) {
    const std::pair<int, int> size{static_cast<int>(std::lround(pixels.w)),
                                   static_cast<int>(std::lround(pixels.h))};
    if (size == preparedFor) {
        return;
    }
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

void SpriteCache::FinishPreparing() {
    if (deferred && worker.Ahead()) {
        auto [pixels, shown] = std::move(*deferred);
        deferred.reset();
        Queue(pixels, std::move(shown));
    }
    MakeAwaited(awaited.size());
    auto jobs = std::move(pending);
    pending.clear();
    for (auto& [key, job] : jobs) {
        AdoptPrepared(key, job);
    }
}

bool SpriteCache::StartFrame(std::uint64_t frame) {
    now = frame;
    ++framesStarted;
    const bool destroyed = !retired.empty();
    for (SDL_Texture* texture : retired) {
        SDL_DestroyTexture(texture);
    }
    retired.clear();
    // After the frame that asked for them was shown; without a worker one a frame, each a long frame.
    MakeAwaited(1);
    return destroyed;
}

void SpriteCache::MakeAwaited(std::size_t most) {
    auto due = std::move(awaited);
    awaited.clear();
    for (const auto& key : due) {
        const auto& [path, width, height] = key;
        // One no longer shown (the window changed, or the image shows another sprite) is asked for again
        // at its next showing.
        const auto standIn = standIns.find(key);
        if (standIn == standIns.end() || now - standIn->second.lastUsed > 2 || sprites.count(key) != 0 ||
            pending.count(key) != 0) {
            continue;
        }
        if (worker.Ahead()) {
            pending.emplace(key, worker.Rasterise(assets / path, width, height, true));
        } else if (most > 0) {
            --most;
            ++rasterisations[path];
            const Raster raster = RasteriseSvg(assets / path, width, height);
            Store(key, raster.surface.get(), true, raster.opaque);
        } else {
            awaited.push_back(key);
        }
    }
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
    for (auto* textures : {&sprites, &standIns}) {
        for (auto it = textures->lower_bound({path, INT_MIN, INT_MIN});
             it != textures->end() && std::get<0>(it->first) == path; ++it) {
            it->second.lastUsed = now;
        }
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
    if (!size) {
        return nullptr;
    }
    const SpriteKey key{path, size->first, size->second};
    if (!IsSvg(path) || Ready(key)) {
        return Sprite(path, size->first, size->second, false);
    }
    return StandIn(key);
}

float SpriteCache::StandInScale(const std::string& path, std::pair<int, int> standIn,
                                std::pair<int, int> full) {
    // The rasteriser scales a document by one factor, the smaller of the two that fit it in the surface;
    // the rest of the surface stays empty. The stand-in's rounded size leaves such a sliver, which is
    // not drawn when the same part of the document is taken from both.
    const auto fit = [](std::pair<int, int> size, float nw, float nh) {
        return std::min(static_cast<float>(size.first) / nw, static_cast<float>(size.second) / nh);
    };
    if (const auto natural = NaturalSize(path)) {
        const auto nw = static_cast<float>(natural->first);
        const auto nh = static_cast<float>(natural->second);
        return fit(standIn, nw, nh) / fit(full, nw, nh);
    }
    return static_cast<float>(standIn.first) / static_cast<float>(full.first);
}

SDL_Rect SpriteCache::TexturePart(const CachedTexture& sprite, const SDL_Rect& part) {
    if (sprite.scale == 1.0F) {
        return part;
    }
    const auto x = static_cast<float>(part.x) * sprite.scale;
    const auto y = static_cast<float>(part.y) * sprite.scale;
    // Rounded in: the stand-in's rounded size leaves a sliver of no document at its far edges.
    const auto right = std::floor(static_cast<float>(part.x + part.w) * sprite.scale);
    const auto bottom = std::floor(static_cast<float>(part.y + part.h) * sprite.scale);
    const int left = static_cast<int>(std::ceil(x));
    const int top = static_cast<int>(std::ceil(y));
    return {left, top, std::max(1, static_cast<int>(right) - left),
            std::max(1, static_cast<int>(bottom) - top)};
}

bool SpriteCache::Ready(const SpriteKey& key) const {
    if (sprites.find(key) != sprites.end()) {
        return true;
    }
    const auto job = pending.find(key);
    return job != pending.end() &&
           job->second->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const CachedTexture* SpriteCache::StandIn(const SpriteKey& key) {
    if (pending.count(key) == 0 && std::find(awaited.begin(), awaited.end(), key) == awaited.end()) {
        awaited.push_back(key);
    }
    if (auto found = standIns.find(key); found != standIns.end()) {
        found->second.lastUsed = now;
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    const auto& [path, width, height] = key;
    ++rasterisations[path];
    // Rounded up, so that the stand-in still covers what the full size covers.
    const Raster raster = RasteriseSvg(assets / path, (width + StandInDivisor - 1) / StandInDivisor,
                                       (height + StandInDivisor - 1) / StandInDivisor);
    CachedTexture cached = Upload(path, raster.surface.get(), raster.opaque);
    if (cached.texture != nullptr) {
        cached.scale = StandInScale(path, {cached.width, cached.height}, {width, height});
        cached.width = width;
        cached.height = height;
    }
    const auto& stored = standIns.emplace(key, cached).first->second;
    return stored.texture != nullptr ? &stored : nullptr;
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

CachedTexture SpriteCache::Upload(const std::string& path, SDL_Surface* surface, bool opaque) {
    CachedTexture cached;
    cached.lastUsed = now;
    if (surface == nullptr) {
        if (!reportedMissing[path]) {
            reportedMissing[path] = true;
            platform::Log::Warning("Sprite \"" + path + "\" cannot be loaded: " + IMG_GetError());
        }
        return cached;
    }
    cached.texture = SDL_CreateTextureFromSurface(renderer, surface);
    ++uploads;
    SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
    cached.width = surface->w;
    cached.height = surface->h;
    cached.opaque = opaque && surface->format->BytesPerPixel == 4 && surface->format->Amask == 0xFF000000U;
    return cached;
}

const CachedTexture* SpriteCache::Store(const SpriteKey& key, SDL_Surface* surface, bool svg, bool opaque) {
    if (auto found = sprites.find(key); found != sprites.end()) {
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    const auto& [path, width, height] = key;
    CachedTexture cached = Upload(path, surface, opaque);
    if (cached.texture != nullptr && !svg) {
        // A sprite asked for at size 0 keeps its natural size.
        cached.width = width == 0 ? surface->w : width;
        cached.height = height == 0 ? surface->h : std::abs(height);
    }
    // The full size replaces its stand-in.
    if (auto standIn = standIns.find(key); standIn != standIns.end()) {
        if (standIn->second.texture != nullptr) {
            retired.push_back(standIn->second.texture);
        }
        standIns.erase(standIn);
    }
    const auto& stored = sprites.emplace(key, cached).first->second;
    return stored.texture != nullptr ? &stored : nullptr;
}

void SpriteCache::Evict() {
    for (auto it = standIns.begin(); it != standIns.end();) {
        if (now - it->second.lastUsed > EvictAfterFrames) {
            if (it->second.texture != nullptr) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = standIns.erase(it);
        } else {
            ++it;
        }
    }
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
