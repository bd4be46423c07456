#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// The audio manager: plays a named sound once at the effects' volume, loops one named piece of music at
// the music's volume, and mutes or unmutes everything. While the application is paused nothing plays,
// whatever the mute switch says. Volumes run from 0 (silent) to 1 (as recorded).
class Audio {
public:
    virtual ~Audio() = default;
    virtual void Play(std::string_view sound) = 0;
    // Starts the music over from its beginning, in a loop without end; another one replaces it.
    virtual void PlayMusic(std::string_view music) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetEffectsVolume(float volume) = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;
};

// Plays nothing; the default until a front end installs a real audio manager.
class SilentAudio : public Audio {
public:
    void Play(std::string_view /*sound*/) override {}
    void PlayMusic(std::string_view /*music*/) override {}
    void SetMusicVolume(float /*volume*/) override {}
    void SetEffectsVolume(float /*volume*/) override {}
    void SetMuted(bool value) override { muted = value; }
    bool IsMuted() const override { return muted; }
    void SetPaused(bool value) override { paused = value; }
    bool IsPaused() const override { return paused; }

private:
    bool muted = false;
    bool paused = false;
};

// Keeps what was played, in order; the headless runs and the tests use it.
class RecordingAudio : public Audio {
public:
    void Play(std::string_view sound) override {
        if (!muted && !paused) {
            played.emplace_back(sound);
        }
    }
    void PlayMusic(std::string_view value) override { music = value; }
    void SetMusicVolume(float volume) override { musicVolume = volume; }
    void SetEffectsVolume(float volume) override { effectsVolume = volume; }
    void SetMuted(bool value) override { muted = value; }
    bool IsMuted() const override { return muted; }
    void SetPaused(bool value) override { paused = value; }
    bool IsPaused() const override { return paused; }

    const std::vector<std::string>& Played() const { return played; }
    void Clear() { played.clear(); }
    const std::string& Music() const { return music; }
    float MusicVolume() const { return musicVolume; }
    float EffectsVolume() const { return effectsVolume; }

private:
    std::vector<std::string> played;
    std::string music;
    float musicVolume = 1.0F;
    float effectsVolume = 1.0F;
    bool muted = false;
    bool paused = false;
};

} // namespace zeroin::platform
