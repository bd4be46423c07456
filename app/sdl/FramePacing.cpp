#include "app/sdl/FramePacing.hpp"

#include <SDL.h>

namespace zeroin::sdl {

void WaitForNextFrame(int targetFrameRate, bool presented, double spent) {
    const int fps = targetFrameRate > 0 ? targetFrameRate : (presented ? 0 : IdleFrameRate);
    const double left = fps > 0 ? 1.0 / fps - spent : 0.0;
    if (left <= 0.0) {
        return;
    }
    const auto ms = static_cast<Uint32>(left * 1000.0);
    if (presented) {
        SDL_Delay(ms);
    } else {
        // The event stays queued for the next frame to handle.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    }
}

} // namespace zeroin::sdl
