#pragma once

#include "platform/engine/Component.hpp"

namespace zeroin {

class GameData;
class SettingsData;
class ABackendScriptable;
class AAdsScriptable;
class ANativeShareScriptable;
class AUiScriptable;
class ADebugger;

// The base of the game's scene components: when enabled, it fetches its seven services from the registry.
// Derived components subscribe their handlers after the base's enable hook and drop them when disabled.
class CustomMonoBehaviour : public platform::Component {
protected:
    void OnEnable() override;
    void OnDisable() override {}

    GameData* Game = nullptr;
    SettingsData* Settings = nullptr;
    ABackendScriptable* Backend = nullptr;
    AAdsScriptable* Ads = nullptr;
    ANativeShareScriptable* NativeShare = nullptr;
    AUiScriptable* Ui = nullptr;
    ADebugger* Debugger = nullptr;

private:
    void ResolveReferences();
};

} // namespace zeroin
