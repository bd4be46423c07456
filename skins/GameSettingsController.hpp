#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>

namespace zeroin {

// Applies the audio flag and the two volumes to the audio manager and the language to the shown texts, and
// runs the start-up settings: the frame rate, the system's wish for reduced motion, the music and the
// tutorial for a new player.
class GameSettingsController : public CustomMonoBehaviour {
public:
    // "<sounds folder>/Music.wav", looped for as long as the game runs.
    static constexpr const char* MusicName = "Music";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnIsAudioSet(bool value);
    void OnSystemReducedMotion(bool reduce);
    static void OnMusicVolumeSet(std::int32_t percent);
    static void OnEffectsVolumeSet(std::int32_t percent);
    static void OnLanguageSet(const std::string& language);
    // Sends a new player to the tutorial, once, when the progress has been loaded.
    void DecideTutorial();

    bool isTutorialDecided = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
