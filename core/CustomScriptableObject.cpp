#include "core/CustomScriptableObject.hpp"

#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"

namespace zeroin {

void CustomScriptableObject::OnEnable() {
    if (ResetOnPlayMode) {
        ResolveReferences();
        Reset();
    }
}

void CustomScriptableObject::ResolveReferences() {
    Game = Singleton::Get<GameData>();
    Settings = Singleton::Get<SettingsData>();
    Debugger = Singleton::Get<ADebugger>();
}

} // namespace zeroin
