#include "core/CustomMonoBehaviour.hpp"

#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/AAdsScriptable.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/ANativeShareScriptable.hpp"
#include "core/contracts/AUiScriptable.hpp"

namespace zeroin {

void CustomMonoBehaviour::OnEnable() {
    ResolveReferences();
}

void CustomMonoBehaviour::ResolveReferences() {
    Game = Singleton::Get<GameData>();
    Settings = Singleton::Get<SettingsData>();
    Backend = Singleton::Get<ABackendScriptable>();
    Ads = Singleton::Get<AAdsScriptable>();
    NativeShare = Singleton::Get<ANativeShareScriptable>();
    Ui = Singleton::Get<AUiScriptable>();
    Debugger = Singleton::Get<ADebugger>();
}

} // namespace zeroin
