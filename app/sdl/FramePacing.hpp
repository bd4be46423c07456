#pragma once

namespace zeroin::sdl {

// Refresh rate assumed when the game sets no frame rate and no present waits for vsync.
constexpr int IdleFrameRate = 60;

// How long the loop waits after a frame, and whether an event ends the wait early.
struct FrameWait {
    // Infinite while nothing but an event can change the screen.
    double seconds = 0.0;
    bool untilEvent = false;
    // The part of the wait that is the frame's own pace; what lies beyond it is idle time.
    double pace = 0.0;
};

// The wait after a frame that took `spent` seconds, when the next one is due in `due` seconds
// (SdlFrontEnd::NextFrameDue: 0 when it must run at once). The game's frame rate caps the loop; vsync
// alone paces it when there is none, but a frame that presented nothing waits for no vsync, so it waits
// a frame of IdleFrameRate. A frame that presented nothing and has nothing due within that frame sleeps
// until its due time. Any wait after a frame that presented nothing ends at the next event: input is
// not delayed.
FrameWait PlanFrameWait(int targetFrameRate, bool presented, double spent, double due);

// Waits as planned; returns the seconds waited beyond the frame's pace, which the engine counts as
// idle time (Engine::PassIdleTime).
double WaitForNextFrame(const FrameWait& wait);

// Ends the wait of the frame loop at once, from any thread: a reply is waiting, a font came.
void WakeFrameLoop();
// The type of the event WakeFrameLoop pushes; SDL must be started.
unsigned WakeEventType();

} // namespace zeroin::sdl
