#pragma once

#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <SDL.h>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zeroin::testing {

// The shipped game played with keys: the frame moved by arrows, walked breadth first to every control
// the arrows reach.
class ControlsFixture : public FrontEndFixture {
protected:
    using Path = std::vector<SDL_Keycode>;
    static constexpr SDL_Keycode Arrows[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};

    void Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = frontEnd->WindowId();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
        frontEnd->Frame(Frame);
    }

    // Drops the frame as a tap on nothing does.
    static void Deselect() { platform::UiInput::Tap({-1000.0F, -1000.0F}); }

    platform::SceneObject* SelectedAfter(const Path& keys) {
        Deselect();
        for (const auto key : keys) {
            Key(key);
        }
        return platform::UiInput::Selected();
    }

    // Every control the arrows reach from the first framed one, with the shortest way there.
    std::map<platform::SceneObject*, Path> WaysByArrows() {
        std::map<platform::SceneObject*, Path> paths;
        std::deque<Path> queue{{SDLK_DOWN}};
        while (!queue.empty()) {
            const auto path = queue.front();
            queue.pop_front();
            auto* at = SelectedAfter(path);
            if (at == nullptr || paths.contains(at)) {
                continue;
            }
            paths[at] = path;
            for (const auto key : Arrows) {
                auto next = path;
                next.push_back(key);
                queue.push_back(next);
            }
        }
        return paths;
    }

    std::set<platform::SceneObject*> ReachableByArrows() {
        std::set<platform::SceneObject*> reached;
        for (const auto& [object, path] : WaysByArrows()) {
            reached.insert(object);
        }
        return reached;
    }

    // Frames the control with the arrows alone; false when they cannot reach it.
    bool SelectByArrows(const std::string& path) {
        auto* object = &Object(path);
        const auto ways = WaysByArrows();
        const auto way = ways.find(object);
        return way != ways.end() && SelectedAfter(way->second) == object;
    }

    std::set<platform::SceneObject*> Objects(const std::vector<std::string>& paths) {
        std::set<platform::SceneObject*> objects;
        for (const auto& path : paths) {
            objects.insert(&Object(path));
        }
        return objects;
    }

    std::string PathOf(const platform::SceneObject* object) {
        std::string path;
        for (const auto* o = object; o != nullptr; o = o->Parent()) {
            path = "/" + o->Name() + path;
        }
        return path.empty() ? "(none)" : path.substr(1);
    }
};

} // namespace zeroin::testing
