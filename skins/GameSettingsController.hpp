#pragma once

#include "core/CustomMonoBehaviour.hpp"

namespace zeroin {

// Applies the audio flag to the audio manager and runs the start-up settings: the frame rate and the
// tutorial for a new player.
class GameSettingsController : public CustomMonoBehaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnIsAudioSet(bool value);
};

} // namespace zeroin
