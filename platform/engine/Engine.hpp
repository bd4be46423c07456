#pragma once

#include "platform/device/Audio.hpp"
#include "platform/device/RewardedAds.hpp"
#include "platform/device/Share.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/SceneObject.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

class MainThreadQueue;

// The frame loop, the game clock, the scene and the routine scheduler. One engine runs at a time; the game
// reaches it through EngineContext::Current().RunningEngine().
class Engine {
public:
    // A stall or a return from the background must not eat a play's timer in one step.
    static constexpr float MaxFrameDuration = 1.0F / 3.0F;

    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // One frame: first-frame steps, per-frame steps, routines waiting for the next frame, for seconds or
    // for a condition, rendering, routines waiting for the end of the frame.
    void Step(float frameDuration);
    // Seconds of game time until the next step can change anything: 0 when the next frame must run (a
    // first-frame step, a reply waiting, a routine waiting for a frame, the end of a frame or a condition,
    // a component animating, or a routine that ran in the last step); the earliest routine's wait for
    // seconds or component's own change; Component::NoChangeDue when only input or a reply can.
    double NextStepDue() const;
    // Time that passed while the loop slept with no step due: game time, so that waits for seconds and
    // animations count it, but no frame, so that no frame's duration (a play's clock) takes it in.
    void PassIdleTime(double seconds);

    float DeltaTime() const { return deltaTime; }
    double Time() const { return time; }
    std::uint64_t FrameCount() const { return frameCount; }

    SceneObject& CreateObject(std::string name);
    void Destroy(SceneObject& object);
    void KeepAcrossLoads(SceneObject& object);
    // Destroys every object not kept across loads.
    void LoadScene();
    SceneObject* Find(std::string_view name) const;
    std::vector<SceneObject*> Objects() const;
    bool Exists(const SceneObject* object) const;
    SceneObject* FindById(std::uint64_t id) const;

    void AddRenderer(std::function<void()> render) { renderers.push_back(std::move(render)); }

    Audio& GetAudio() { return *audio; }
    void SetAudio(std::unique_ptr<Audio> value);

    Application& GetApplication() { return application; }
    // The house ad unless another ads library is installed.
    RewardedAds& GetAds() { return *ads; }
    void SetAds(std::unique_ptr<RewardedAds> value);
    // The desktop share unless another plug-in is installed.
    SharePlugin& GetShare() { return *share; }
    void SetShare(std::unique_ptr<SharePlugin> value);
    // Replies of the worker threads (the backend service's client) wait here for the next frame.
    std::shared_ptr<MainThreadQueue> MainThread() const { return mainThread; }

    // Runs a call at the engine's boundary: a failure is written to the log as an error.
    static void Guard(std::string_view where, const std::function<void()>& call);

    // Scheduler entry points used by components and awaiters.
    RoutineHandle Start(Component& host, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void Suspend(RoutineState& state);
    void QueueStart(Component& component);

private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    std::shared_ptr<RoutineState> Shared(RoutineState& state) const;
    bool IsReady(RoutineState& state) const;
    void RunFirstFrameSteps();
    void RunPerFrameSteps();
    void ResumeFrameWaiters();
    void ResumeEndOfFrameWaiters();
    void Purge();
    double NextComponentChange() const;

    float deltaTime = 0.0F;
    double time = 0.0;
    std::uint64_t frameCount = 0;
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<Component*> startQueue;
    std::vector<std::shared_ptr<RoutineState>> frameWaiters;
    std::vector<std::shared_ptr<RoutineState>> endOfFrameWaiters;
    std::vector<std::shared_ptr<RoutineState>> running;
    std::vector<std::function<void()>> renderers;
    std::unique_ptr<Audio> audio;
    // Before the services that use it, so that it outlives them.
    Application application;
    std::unique_ptr<RewardedAds> ads;
    std::unique_ptr<SharePlugin> share;
    std::shared_ptr<MainThreadQueue> mainThread;
    Engine* previous = nullptr;
    bool purgePending = false;
    // Whether the last step ran anything that may call for another frame: a reply, a first-frame step
    // or a routine.
    bool stepRanWork = false;
};

} // namespace zeroin::platform
