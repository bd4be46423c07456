// Play without a pointer: the keyboard's keys and the game controllers' buttons and sticks.
#include "app/sdl/SdlFrontEnd.hpp"
#include "platform/os/Log.hpp"
#include "platform/ui/UiInput.hpp"

#include <SDL.h>
#include <string>

namespace zeroin::sdl {

void SdlFrontEnd::AddController(std::int32_t device) {
    SDL_GameController* controller = SDL_GameControllerOpen(device);
    if (controller == nullptr) {
        platform::Log::Warning(std::string("a game controller cannot be opened: ") + SDL_GetError());
        return;
    }
    controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] = controller;
}

void SdlFrontEnd::RemoveController(std::int32_t instance) {
    if (const auto found = controllers.find(instance); found != controllers.end()) {
        SDL_GameControllerClose(found->second);
        controllers.erase(found);
    }
}

void SdlFrontEnd::HandleKey(const SDL_KeyboardEvent& event) {
    // While a text field has the focus, digits and space are typed, not pressed.
    const bool typing = platform::UiInput::Focused() != nullptr;
    const SDL_Keycode key = event.keysym.sym;
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        platform::UiInput::Back();
        return;
    case SDLK_BACKSPACE:
        platform::UiInput::Backspace();
        return;
    case SDLK_TAB:
        platform::UiInput::FocusNext();
        return;
    case SDLK_F11:
        if (event.repeat == 0) {
            ToggleFullscreen();
        }
        return;
    case SDLK_UP:
        platform::UiInput::Move({0.0F, -1.0F});
        return;
    case SDLK_DOWN:
        platform::UiInput::Move({0.0F, 1.0F});
        return;
    case SDLK_LEFT:
        platform::UiInput::Move({-1.0F, 0.0F});
        return;
    case SDLK_RIGHT:
        platform::UiInput::Move({1.0F, 0.0F});
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (event.repeat == 0) {
            platform::UiInput::Activate();
        }
        return;
    case SDLK_SPACE:
        if (!typing && event.repeat == 0) {
            platform::UiInput::Activate();
        }
        return;
    default:
        break;
    }
    if (typing || event.repeat != 0) {
        return;
    }
    if (key >= SDLK_1 && key <= SDLK_9) {
        platform::UiInput::PressShortcut(static_cast<int>(key - SDLK_1) + 1);
    } else if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        platform::UiInput::PressShortcut(static_cast<int>(key - SDLK_KP_1) + 1);
    }
}

void SdlFrontEnd::HandleControllerButton(std::uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        platform::UiInput::Move({0.0F, -1.0F});
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        platform::UiInput::Move({0.0F, 1.0F});
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        platform::UiInput::Move({-1.0F, 0.0F});
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        platform::UiInput::Move({1.0F, 0.0F});
        break;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
        platform::UiInput::Activate();
        break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        platform::UiInput::Back();
        break;
    default:
        break;
    }
}

void SdlFrontEnd::HandleControllerAxis(std::uint8_t axis, std::int16_t value) {
    // A push past half way is one step; the stick must come back before the next.
    constexpr int Threshold = 16384;
    const int way = value > Threshold ? 1 : (value < -Threshold ? -1 : 0);
    if (axis == SDL_CONTROLLER_AXIS_LEFTX && way != stickX) {
        stickX = way;
        if (way != 0) {
            platform::UiInput::Move({static_cast<float>(way), 0.0F});
        }
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY && way != stickY) {
        stickY = way;
        if (way != 0) {
            platform::UiInput::Move({0.0F, static_cast<float>(way)});
        }
    }
}

} // namespace zeroin::sdl
