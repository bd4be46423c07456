#pragma once

namespace zeroin::sdl {

// Refresh rate assumed when the game sets no frame rate and no present waits for vsync.
constexpr int IdleFrameRate = 60;

// Waits out the rest of a frame that took `spent` seconds. The game's frame rate caps the loop; vsync
// alone paces it when there is none, but a frame that presented nothing waits for no vsync, so it waits
// a frame of IdleFrameRate here. After such a frame the wait ends at the next event: input is not delayed.
// FIXME: the engine steps at the frame rate even while nothing is drawn; sleeping until its next timer
// needs the routines and the components' updates to say when they next change anything.
void WaitForNextFrame(int targetFrameRate, bool presented, double spent);

} // namespace zeroin::sdl
