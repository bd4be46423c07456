#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Surface;
struct SDL_PixelFormat;

namespace zeroin::sdl {

// An SVG file rasterised into a surface, and whether every pixel of it is opaque if its format keeps
// alpha in the top byte of a 32-bit word (SDL_image's does; the user checks it on the main thread).
struct Raster {
    std::shared_ptr<SDL_Surface> surface;
    bool opaque = false;
};

// Rasterises the file at the given size (0 × 0: its own size); no surface if it cannot be read.
Raster RasteriseSvg(const std::filesystem::path& file, int width, int height);

// Rasterises SVG files on threads of its own, in the order asked, so that no frame waits for them.
class SvgWorker {
public:
    // With no threads (a build without them) nothing is rasterised ahead: Ahead() says so.
    explicit SvgWorker(unsigned threads);
    SvgWorker(const SvgWorker&) = delete;
    SvgWorker& operator=(const SvgWorker&) = delete;
    // Drops what has not begun and waits for what has.
    ~SvgWorker();

    struct Pending {
        std::shared_future<Raster> result;
        // Once begun, waiting for it is sooner than rasterising it again.
        std::atomic<bool> begun{false};
    };
    using Job = std::shared_ptr<Pending>;

    bool Ahead() const { return !threads.empty(); }
    // `first`: ahead of the jobs queued, for a sprite on screen now.
    Job Rasterise(std::filesystem::path file, int width, int height, bool first = false);
    // Jobs not yet begun are dropped; their results report a broken promise.
    void DropQueued();

private:
    struct Task {
        std::packaged_task<Raster()> run;
        Job job;
    };
    void Work();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    bool stopping = false;
    // SDL_image's SVG surfaces share this format with each other; made here, on the main thread.
    SDL_PixelFormat* format = nullptr;
    std::vector<std::thread> threads;
};

} // namespace zeroin::sdl
