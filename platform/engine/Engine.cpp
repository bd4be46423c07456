#include "platform/engine/Engine.hpp"

#include "platform/device/HouseAd.hpp"
#include "platform/engine/DesktopShare.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/MainThreadQueue.hpp"
#include "platform/os/Log.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zeroin::platform {

namespace {

void LogFailure(std::string_view where, std::string_view what) {
    std::string text = "Unhandled failure in ";
    text.append(where).append(": ").append(what);
    Log::Error(text);
}

// The boundary of every hook: a failure is logged and the frame goes on.
template <typename Call> void Guarded(std::string_view where, Call&& call) {
    try {
        call();
    } catch (const std::exception& failure) {
        LogFailure(where, failure.what());
    } catch (...) {
        LogFailure(where, "unknown failure");
    }
}

template <typename Wait> constexpr bool isWait(const auto& wait) {
    return std::holds_alternative<Wait>(wait);
}

} // namespace

Engine::Engine()
    : audio(std::make_unique<SilentAudio>()),
      ads(std::make_unique<HouseAd>()),
      share(std::make_unique<DesktopShare>(application)),
      mainThread(std::make_shared<MainThreadQueue>()),
      previous(EngineContext::Current().engine) {
    EngineContext::Current().engine = this;
}

// Routines are stopped while all the objects still exist, because ending one can resume a waiter
// hosted by another component.
Engine::~Engine() {
    for (auto& object : objects) {
        for (auto& component : object->components) {
            component->StopAllRoutines();
        }
    }
    objects.clear();
    EngineContext::Current().engine = previous;
}

void Engine::Guard(std::string_view where, const std::function<void()>& call) {
    Guarded(where, call);
}

// A null value brings back the silent default, so the member does not become null.
void Engine::SetAudio(std::unique_ptr<Audio> value) {
    audio = value ? std::move(value) : std::make_unique<SilentAudio>();
}

void Engine::SetAds(std::unique_ptr<RewardedAds> value) {
    ads = value ? std::move(value) : std::make_unique<HouseAd>();
}

void Engine::SetShare(std::unique_ptr<SharePlugin> value) {
    share = value ? std::move(value) : std::make_unique<DesktopShare>(application);
}

void Engine::Step(float frameDuration) {
    deltaTime = std::clamp(frameDuration, 0.0F, MaxFrameDuration);
    time += deltaTime;
    ++frameCount;
    stepRanWork = mainThread->Drain() > 0 || !startQueue.empty();
    RunFirstFrameSteps();
    RunPerFrameSteps();
    Guarded("ads", [this] { ads->Update(deltaTime); });
    ResumeFrameWaiters();
    for (auto& render : renderers) {
        Guarded("render", render);
    }
    application.WritePendingCaptures();
    ResumeEndOfFrameWaiters();
    Purge();
}

double Engine::NextStepDue() const {
    if (stepRanWork || !startQueue.empty() || !endOfFrameWaiters.empty() || mainThread->HasPending()) {
        return 0.0;
    }
    double due = NextComponentChange();
    for (const auto& state : frameWaiters) {
        if (state->finished) {
            continue;
        }
        const auto* seconds = std::get_if<WaitSeconds>(&state->wait);
        if (seconds == nullptr) {
            return 0.0; // the next frame, or a condition that only a step can test
        }
        due = std::min(due, std::max(0.0, state->resumeAt - time));
    }
    return due;
}

double Engine::NextComponentChange() const {
    double due = Component::NoChangeDue;
    for (const auto& object : objects) {
        for (const auto& component : object->components) {
            if (component->live && !object->destroyed) {
                // One whose answer fails is stepped at the frame rate.
                double next = 0.0;
                Guarded("NextChangeIn", [&] { next = component->NextChangeIn(); });
                due = std::min(due, std::max(0.0, next));
            }
        }
    }
    return due;
}

void Engine::PassIdleTime(double seconds) {
    time += std::max(0.0, seconds);
}

void Engine::RunFirstFrameSteps() {
    // Takes the queue first, so a component queued by another's Start waits for the next step.
    auto pending = std::move(startQueue);
    startQueue.clear();
    for (auto* component : pending) {
        // Cleared even when Start is skipped: a component that was disabled meanwhile can then be
        // queued again when it is next enabled.
        component->startQueued = false;
        if (component->live && !component->started) {
            // Set before the call, so a Start that fails is not tried again.
            component->started = true;
            Guarded("Start", [component] { component->Start(); });
        }
    }
}

void Engine::RunPerFrameSteps() {
    // Updates may add objects and components. The counts are taken beforehand and the lists read
    // by index, so additions neither break the loops nor extend them.
    const std::size_t objectCount = objects.size();
    for (std::size_t i = 0; i < objectCount; ++i) {
        SceneObject& object = *objects[i];
        const std::size_t componentCount = object.components.size();
        for (std::size_t j = 0; j < componentCount; ++j) {
            Component* component = object.components[j].get();
            if (component->live && component->started) {
                Guarded("Update", [component] { component->Update(); });
            }
        }
    }
}

bool Engine::IsReady(RoutineState& state) const {
    // A wait is never over in the frame that issued it: one issued in frame 10 is first considered
    // in frame 11, even for zero seconds.
    if (frameCount <= state.issuedFrame) {
        return false;
    }
    if (isWait<WaitSeconds>(state.wait)) {
        return time >= state.resumeAt;
    }
    if (const auto* until = std::get_if<WaitUntil>(&state.wait)) {
        // A condition that throws is logged and counts as not ready, so it is asked again next
        // frame.
        bool ready = false;
        Guarded("wait condition", [&] { ready = until->condition(); });
        return ready;
    }
    return true;
}

void Engine::ResumeFrameWaiters() {
    auto pending = std::move(frameWaiters);
    frameWaiters.clear();
    std::vector<std::shared_ptr<RoutineState>> kept;
    for (auto& state : pending) {
        // Stopping a routine does not take it out of the waiting list; it is dropped here.
        if (state->finished) {
            continue;
        }
        if (IsReady(*state)) {
            Resume(state);
        } else {
            kept.push_back(std::move(state));
        }
    }
    // Routines that suspended during this pass go behind those still waiting. With A, B and C
    // waiting, if only B resumes and waits again, the next order is A, C, B.
    kept.insert(kept.end(), std::make_move_iterator(frameWaiters.begin()),
                std::make_move_iterator(frameWaiters.end()));
    frameWaiters = std::move(kept);
}

void Engine::ResumeEndOfFrameWaiters() {
    // A routine that waits for the end of the frame again lands in the emptied list and resumes
    // next step, so a loop of such waits does not spin here.
    auto pending = std::move(endOfFrameWaiters);
    endOfFrameWaiters.clear();
    for (auto& state : pending) {
        if (!state->finished) {
            Resume(state);
        }
    }
}

SceneObject& Engine::CreateObject(std::string name) {
    objects.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    return *objects.back();
}

void Engine::Destroy(SceneObject& object) {
    if (object.destroyed) {
        return;
    }
    // A copy, so that changes to the child list during the recursion do not disturb the loop.
    const auto children = object.children;
    for (auto* child : children) {
        Destroy(*child);
    }
    object.MarkDestroyed();
    purgePending = true;
}

void Engine::KeepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    // Only the root is marked, since LoadScene looks at roots alone; the whole tree is kept with
    // it.
    root->keepAcrossLoads = true;
}

void Engine::LoadScene() {
    for (auto* object : Objects()) {
        if (object->parent == nullptr && !object->keepAcrossLoads) {
            Destroy(*object);
        }
    }
}

SceneObject* Engine::Find(std::string_view name) const {
    for (const auto& object : objects) {
        if (!object->destroyed && object->name == name) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::Objects() const {
    std::vector<SceneObject*> result;
    for (const auto& object : objects) {
        if (!object->destroyed) {
            result.push_back(object.get());
        }
    }
    return result;
}

// The pointer is compared and not dereferenced, so it may belong to an object that has already
// been purged.
bool Engine::Exists(const SceneObject* object) const {
    return std::any_of(objects.begin(), objects.end(),
                       [object](const auto& o) { return o.get() == object && !o->destroyed; });
}

SceneObject* Engine::FindById(std::uint64_t id) const {
    for (const auto& object : objects) {
        if (object->id == id) {
            return object->destroyed ? nullptr : object.get();
        }
    }
    return nullptr;
}

void Engine::Purge() {
    if (!purgePending) {
        return;
    }
    purgePending = false;
    // Must come before the objects are erased: the test reads each queued component and its owner,
    // which the next line frees.
    std::erase_if(startQueue, [](Component* c) { return c->owner->destroyed; });
    std::erase_if(objects, [](const auto& o) { return o->destroyed; });
}

void Engine::QueueStart(Component& component) {
    // Disabling and enabling a component again before the next step must not queue it twice.
    if (!component.startQueued) {
        component.startQueued = true;
        startQueue.push_back(&component);
    }
}

RoutineHandle Engine::Start(Component& host, Routine routine) {
    if (!routine) {
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    // Lets Suspend, which is given a plain reference, get shared ownership for the waiting list.
    state->self = state;
    state->host = &host;
    state->handle.promise().state = state.get();
    // Registered before the first step, as the routine may end within it and Finish then removes
    // it from this list.
    host.routines.push_back(state);
    RoutineHandle handle(state);
    Resume(state);
    return handle;
}

void Engine::Suspend(RoutineState& state) {
    state.issuedFrame = frameCount;
    if (const auto* seconds = std::get_if<WaitSeconds>(&state.wait)) {
        // At time 2.0 a wait of 0.5 s sets 2.5, and the first later step to reach that time
        // resumes the routine.
        state.resumeAt = time + seconds->seconds;
    }
    auto shared = state.self.lock();
    if (isWait<WaitEndOfFrame>(state.wait)) {
        endOfFrameWaiters.push_back(std::move(shared));
    } else {
        frameWaiters.push_back(std::move(shared));
    }
}

void Engine::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) {
        return;
    }
    stepRanWork = true;
    state->running = true;
    state->handle.resume();
    state->running = false;
    auto& promise = state->handle.promise();
    if (promise.failure) {
        Guarded("routine", [&] { std::rethrow_exception(std::exchange(promise.failure, nullptr)); });
        Finish(state);
    } else if (state->handle.done() || state->stopRequested) {
        Finish(state);
    }
}

void Engine::Stop(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) {
        return;
    }
    if (state->running) {
        state->stopRequested = true; // ends when it next suspends
        return;
    }
    Finish(state);
}

// Callers must hold their own shared pointer and not pass an element of the host's list, which is
// erased here.
void Engine::Finish(const std::shared_ptr<RoutineState>& state) {
    // Set before the frame is destroyed, so that a Stop or Resume reached from a destructor in it
    // returns at once.
    state->finished = true;
    if (state->handle) {
        state->handle.destroy();
        state->handle = {};
    }
    if (state->host != nullptr) {
        std::erase(state->host->routines, state);
    }
    auto waiters = std::move(state->waiters);
    for (auto& waiter : waiters) {
        // Waiters resume within this call, not in the next frame. Those already asked to stop are
        // skipped, which StopAllRoutines relies on when it marks all its routines first.
        if (!waiter->finished && !waiter->stopRequested) {
            Resume(waiter);
        }
    }
}

} // namespace zeroin::platform
