#pragma once

#include "platform/engine/Asset.hpp"

namespace zeroin {

class GameData;
class SettingsData;
class ADebugger;

// The base of the game's assets: when enabled, it fetches its services and resets its runtime state.
class CustomScriptableObject : public platform::Asset {
public:
    // Reads ResetOnPlayMode and the stored service references; every override calls it first.
    void Load(const platform::AuthoredFields& fields) override;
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
