/*
 * Fills an asset's service pointers by one of two routes, chosen by ResetOnPlayMode: from the
 * registry on each enable, followed by the Reset hook, or from the references stored with the
 * asset, which Load then requires to be complete.
 */
#include "core/CustomScriptableObject.hpp"

#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"

namespace zeroin {

void CustomScriptableObject::Load(const platform::AuthoredFields& fields) {
    fields.Read("ResetOnPlayMode", ResetOnPlayMode);
    fields.ReadReference("Game", Game);
    fields.ReadReference("Settings", Settings);
    fields.ReadReference("Debugger", Debugger);
    // Without the reset nothing resolves them later, and the first use would dereference nothing.
    if (!ResetOnPlayMode && (Game == nullptr || Settings == nullptr || Debugger == nullptr)) {
        fields.Fail("ResetOnPlayMode", "false needs the stored references Game, Settings and Debugger");
    }
}

void CustomScriptableObject::OnEnable() {
    if (ResetOnPlayMode) {
        // Has to precede Reset, whose overrides may use the services: GameData's picks its first
        // mode and skin through Settings.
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
