#include "skins/GameSkinScriptable.hpp"

namespace zeroin {

void GameSkinScriptable::Load(const platform::AuthoredFields& fields) {
    AGameSkinScriptable::Load(fields);
    fields.Read("RectangleButtonSprite", RectangleButtonSprite);
    fields.Read("NarrowRectangleButtonSprite", NarrowRectangleButtonSprite);
    fields.Read("WideRectangleButtonSprite", WideRectangleButtonSprite);
    fields.Read("BackToGameSprite", BackToGameSprite);
    fields.Read("AudioOnSprite", AudioOnSprite);
    fields.Read("AudioOffSprite", AudioOffSprite);
    fields.Read("HowToPlaySprite", HowToPlaySprite);
    fields.Read("SkinsSprite", SkinsSprite);
    fields.Read("SettingsSprite", SettingsSprite);
    fields.Read("LeaderboardsSprite", LeaderboardsSprite);
    fields.Read("ShareSprite", ShareSprite);
}

} // namespace zeroin
