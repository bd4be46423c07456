#include "app/sdl/SvgRaster.hpp"

#include "platform/engine/Asset.hpp"
#include "platform/engine/AuthoredFile.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <string>

namespace zeroin::sdl {

namespace {

// Whether every 32-bit word's top byte, where SDL_image's SVG surfaces keep alpha, is full. The format
// itself is not read here: SDL shares it between threads under a lock of its own.
bool EveryTopByteFull(const SDL_Surface* surface) {
    if (surface->pitch < surface->w * 4 || SDL_MUSTLOCK(surface)) {
        return false;
    }
    constexpr Uint32 Top = 0xFF000000U;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & Top) != Top) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

Raster RasteriseSvg(const std::filesystem::path& file, int width, int height) {
    std::string document;
    try {
        document = platform::ReadAuthoredFile(file);
    } catch (const platform::AssetError&) {
        // Drawn as a sprite that is not there; the caller names the file.
        return {};
    }
    SDL_RWops* source = SDL_RWFromConstMem(document.data(), static_cast<int>(document.size()));
    if (source == nullptr) {
        return {};
    }
    SDL_Surface* surface =
        width > 0 && height > 0 ? IMG_LoadSizedSVG_RW(source, width, height) : IMG_LoadSVG_RW(source);
    SDL_RWclose(source);
    if (surface == nullptr) {
        return {};
    }
    const bool opaque = EveryTopByteFull(surface);
    return {std::shared_ptr<SDL_Surface>(surface, SDL_FreeSurface), opaque};
}

SvgWorker::SvgWorker(unsigned count) {
    // SDL keeps one pixel format per kind for all surfaces, under a lock that tools checking threads do
    // not see: the format is made on this thread, which reads it, before any worker asks for it.
    if (count > 0) {
        format = SDL_AllocFormat(SDL_PIXELFORMAT_ABGR8888);
    }
    for (unsigned i = 0; i < count; ++i) {
        threads.emplace_back([this] { Work(); });
    }
}

SvgWorker::~SvgWorker() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
    if (format != nullptr) {
        SDL_FreeFormat(format);
    }
}

SvgWorker::Job SvgWorker::Rasterise(std::filesystem::path file, int width, int height, bool first) {
    Task task{std::packaged_task<Raster()>(
                  [file = std::move(file), width, height] { return RasteriseSvg(file, width, height); }),
              std::make_shared<Pending>()};
    task.job->result = task.run.get_future().share();
    Job job = task.job;
    {
        const std::lock_guard lock(mutex);
        if (first) {
            queue.push_front(std::move(task));
        } else {
            queue.push_back(std::move(task));
        }
    }
    wake.notify_one();
    return job;
}

void SvgWorker::DropQueued() {
    const std::lock_guard lock(mutex);
    queue.clear();
}

void SvgWorker::Work() {
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) {
                return;
            }
            task = std::move(queue.front());
            queue.pop_front();
        }
        task.job->begun = true;
        task.run();
    }
}

} // namespace zeroin::sdl
