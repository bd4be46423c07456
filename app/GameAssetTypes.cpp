#include "app/GameAssetTypes.hpp"

#include "backend/CloudBackend.hpp"
#include "backend/DefaultBackend.hpp"
#include "core/DefaultDebugger.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "core/contracts/AUiScriptable.hpp"
#include "modes/BoosterData.hpp"
#include "modes/ClassicGameMode.hpp"
#include "modes/SurvivalGameMode.hpp"
#include "services/DefaultAds.hpp"
#include "services/DefaultNativeShare.hpp"
#include "skins/DefaultGameSkin.hpp"
#include "ui/DefaultUi.hpp"
#include "ui/ObjectSetData.hpp"

namespace zeroin {

void RegisterGameAssetTypes(platform::AssetDatabase& database) {
    database.RegisterType<SingletonConfig>("SingletonConfig");
    database.RegisterType<GameData>("GameData");
    database.RegisterType<SettingsData>("SettingsData");
    database.RegisterType<DefaultDebugger>("DefaultDebugger");
    database.RegisterType<BoosterData>("BoosterData");
    database.RegisterType<ClassicGameMode>("ClassicGameMode");
    database.RegisterType<SurvivalGameMode>("SurvivalGameMode");
    database.RegisterType<DefaultBackend>("DefaultBackend");
    database.RegisterType<CloudBackend>("CloudBackend");
    database.RegisterType<DefaultAds>("DefaultAds");
    database.RegisterType<DefaultNativeShare>("DefaultNativeShare");
    database.RegisterType<DefaultGameSkin>("DefaultGameSkin");
    database.RegisterType<DefaultUi>("DefaultUi");
    database.RegisterType<ObjectSetData>("ObjectSetData");

    // These are the same seven types that RequireRunnable in app/GameScene.cpp looks up in the
    // loaded configuration, so a service added to that check needs its key type here as well.
    SingletonConfig::RegisterKeyType<GameData>("GameData");
    SingletonConfig::RegisterKeyType<SettingsData>("SettingsData");
    SingletonConfig::RegisterKeyType<ABackendScriptable>("ABackendScriptable");
    SingletonConfig::RegisterKeyType<AAdsScriptable>("AAdsScriptable");
    SingletonConfig::RegisterKeyType<ANativeShareScriptable>("ANativeShareScriptable");
    SingletonConfig::RegisterKeyType<AUiScriptable>("AUiScriptable");
    SingletonConfig::RegisterKeyType<ADebugger>("ADebugger");
}

} // namespace zeroin
