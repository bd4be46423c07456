#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// The audio manager: plays a named sound once, at full volume, and mutes or unmutes everything. While the
// application is paused nothing plays, whatever the mute switch says.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void Play(std::string_view sound) = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;
};

// Plays nothing; the default until a front end installs a real audio manager.
class SilentAudio : public Audio {
public:
    void Play(std::string_view /*sound*/) override {}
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
    void SetMuted(bool value) override { muted = value; }
    bool IsMuted() const override { return muted; }
    void SetPaused(bool value) override { paused = value; }
    bool IsPaused() const override { return paused; }

    const std::vector<std::string>& Played() const { return played; }
    void Clear() { played.clear(); }

private:
    std::vector<std::string> played;
    bool muted = false;
    bool paused = false;
};

} // namespace zeroin::platform
