#include "app/sdl/FramePacing.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zeroin::sdl {

FrameWait PlanFrameWait(int targetFrameRate, bool presented, double spent, double due) {
    const int fps = targetFrameRate > 0 ? targetFrameRate : (presented ? 0 : IdleFrameRate);
    const double pace = fps > 0 ? std::max(0.0, 1.0 / fps - spent) : 0.0;
    if (presented || due <= pace + spent) {
        return {pace, !presented, pace};
    }
    return {std::max(pace, due - spent), true, pace};
}

double WaitForNextFrame(const FrameWait& wait) {
    if (wait.seconds <= 0.0) {
        return 0.0;
    }
    if (!wait.untilEvent) {
        SDL_Delay(static_cast<Uint32>(wait.seconds * 1000.0));
        return 0.0;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    // Rounded up: a timer woken a millisecond early would find nothing due and sleep again.
    constexpr double Longest = static_cast<double>(std::numeric_limits<int>::max());
    const int ms =
        std::isinf(wait.seconds) ? -1 : static_cast<int>(std::min(Longest, std::ceil(wait.seconds * 1000.0)));
    // The event stays queued for the next frame to handle.
    SDL_WaitEventTimeout(nullptr, ms);
    const double waited = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    return std::max(0.0, waited - wait.pace);
}

unsigned WakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

void WakeFrameLoop() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return;
    }
    SDL_Event event{};
    event.type = WakeEventType();
    SDL_PushEvent(&event);
}

} // namespace zeroin::sdl
