#pragma once

#include "platform/Asset.hpp"

namespace zeroin {

class GameData;
class SettingsData;
class ADebugger;

// The base of the game's assets: when enabled, it fetches its services and resets its runtime state.
class CustomScriptableObject : public platform::Asset {
public:
    void OnEnable() override;
    void OnDisable() override {}

protected:
    virtual void Reset() {}

    GameData* Game = nullptr;
    SettingsData* Settings = nullptr;
    ADebugger* Debugger = nullptr;
    bool ResetOnPlayMode = true;

private:
    void ResolveReferences();
};

} // namespace zeroin
