#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin {

// Applies the audio flag to the audio manager and the language to the shown texts, and runs the start-up
// settings: the frame rate and the tutorial for a new player.
class GameSettingsController : public CustomMonoBehaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnIsAudioSet(bool value);
    static void OnLanguageSet(const std::string& language);
    // Sends a new player to the tutorial, once, when the progress has been loaded.
    void DecideTutorial();

    bool isTutorialDecided = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
