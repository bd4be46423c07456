#pragma once

namespace zeroin::sdl {

// What the renderer did in its last frame, for the benchmarks and the tests.
struct RenderCounts {
    // Pixels written, into the window and into the renderer's own targets, in window areas.
    double windowAreas = 0.0;
    int drawCalls = 0;
    int texturesUploaded = 0;
    // The frame differed from the one shown, so it was drawn and is to be presented.
    bool drawn = false;
};

} // namespace zeroin::sdl
