// The floor on this machine: a minimal SDL2 program that opens a window, draws one frame, prints the
// steady clock then (as zeroin_frontend_bench first-frame does) and exits;
//   zeroin_sdl_floor frames N W H   then draws N frames, each a clear of the window and its present, and
//                                   prints their median, 99th percentile and longest duration.
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Frames(SDL_Renderer* renderer, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        SDL_SetRenderDrawColor(renderer, 12, 16, 32, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_PumpEvents();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (ms.empty()) {
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("frames=%zu median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", ms.size(), ms[ms.size() / 2],
                ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool frames = argc > 1 && std::string(argv[1]) == "frames";
    const int sizeAt = frames ? 3 : 1;
    const int width = argc > sizeAt + 1 ? std::atoi(argv[sizeAt]) : 405;
    const int height = argc > sizeAt + 1 ? std::atoi(argv[sizeAt + 1]) : 720;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 12, 16, 32, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first_frame_ns=%lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    const int status = frames ? Frames(renderer, argc > 2 ? std::atoi(argv[2]) : 2400) : 0;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
