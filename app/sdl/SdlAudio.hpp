#pragma once

#include "platform/device/Audio.hpp"

#include <filesystem>
#include <map>
#include <string>

struct Mix_Chunk;

namespace zeroin::sdl {

// The audio manager on SDL_mixer: each named sound is "<sounds folder>/<name>.wav", loaded on first use.
// The music loops on a channel of its own, sample by sample, so a loop whose ends meet plays without a
// click. Without a sound device it plays nothing and the game goes on.
class SdlAudio : public platform::Audio {
public:
    explicit SdlAudio(std::filesystem::path soundsFolder);
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() override;

    void Play(std::string_view sound) override;
    void PlayMusic(std::string_view music) override;
    void SetMusicVolume(float volume) override;
    void SetEffectsVolume(float volume) override;
    void SetMuted(bool value) override;
    bool IsMuted() const override { return muted; }
    // What is playing waits, and nothing new starts, until the pause ends.
    void SetPaused(bool value) override;
    bool IsPaused() const override { return paused; }
    bool HasDevice() const { return open; }

private:
    Mix_Chunk* Load(const std::string& name);
    void StartMusic();
    void ApplyVolumes();

    std::filesystem::path folder;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks;
    std::string musicName;
    float musicVolume = 1.0F;
    float effectsVolume = 1.0F;
    bool open = false;
    bool muted = false;
    bool paused = false;
};

} // namespace zeroin::sdl
