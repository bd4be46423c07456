#include "app/sdl/SvgRaster.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace zeroin::sdl {

namespace {

bool EveryPixelOpaque(SDL_Surface* surface) {
    if (surface->format->Amask == 0) {
        return true;
    }
    if (surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) {
        return false;
    }
    const Uint32 mask = surface->format->Amask;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & mask) != mask) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

Raster RasteriseSvg(const std::filesystem::path& file, int width, int height) {
    SDL_RWops* source = SDL_RWFromFile(file.string().c_str(), "rb");
    if (source == nullptr) {
        return {};
    }
    SDL_Surface* surface =
        width > 0 && height > 0 ? IMG_LoadSizedSVG_RW(source, width, height) : IMG_LoadSVG_RW(source);
    SDL_RWclose(source);
    if (surface == nullptr) {
        return {};
    }
    const bool opaque = EveryPixelOpaque(surface);
    return {std::shared_ptr<SDL_Surface>(surface, SDL_FreeSurface), opaque};
}

SvgWorker::SvgWorker(unsigned count) {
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
}

SvgWorker::Job SvgWorker::Rasterise(std::filesystem::path file, int width, int height) {
    Task task{std::packaged_task<Raster()>(
                  [file = std::move(file), width, height] { return RasteriseSvg(file, width, height); }),
              std::make_shared<Pending>()};
    task.job->result = task.run.get_future().share();
    Job job = task.job;
    {
        const std::lock_guard lock(mutex);
        queue.push_back(std::move(task));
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
