#include "app/sdl/SdlAudio.hpp"

#include "platform/os/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace zeroin::sdl {

namespace {
// Reserved: the effects never take it, so a burst of them cannot cut the music off.
constexpr int MusicChannel = 0;
constexpr int Channels = 16;

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0F, 1.0F) * MIX_MAX_VOLUME));
}
} // namespace

SdlAudio::SdlAudio(std::filesystem::path soundsFolder) : folder(std::move(soundsFolder)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::Log::Warning(std::string("No sound: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        platform::Log::Warning(std::string("No sound device, playing silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(Channels);
    Mix_ReserveChannels(1);
    open = true;
}

SdlAudio::~SdlAudio() {
    if (!open) {
        return;
    }
    // Playback stops before the chunks are freed, as a channel may still be reading one.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Load(const std::string& name) {
    const auto found = chunks.find(name);
    if (found != chunks.end()) {
        return found->second;
    }
    const auto path = folder / (name + ".wav");
    Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
    if (chunk == nullptr) {
        // Said once per sound; later plays of it stay quiet.
        platform::Log::Warning("Sound \"" + name + "\" cannot be loaded: " + Mix_GetError());
    }
    // A failed load is stored as null, so the file is not tried again.
    chunks.emplace(name, chunk);
    return chunk;
}

void SdlAudio::Play(std::string_view sound) {
    if (!open || muted || paused) {
        return;
    }
    if (Mix_Chunk* chunk = Load(std::string(sound))) {
        // Takes any free channel; with all 16 busy the sound is dropped.
        Mix_PlayChannel(-1, chunk, 0);
    }
}

void SdlAudio::PlayMusic(std::string_view music) {
    musicName = music;
    StartMusic();
}

void SdlAudio::StartMusic() {
    if (!open || muted || musicName.empty()) {
        return;
    }
    if (Mix_Chunk* chunk = Load(musicName)) {
        ApplyVolumes();
        Mix_PlayChannel(MusicChannel, chunk, -1);
        // Started during a pause, it waits with the rest.
        if (paused) {
            Mix_Pause(MusicChannel);
        }
    }
}

void SdlAudio::SetMusicVolume(float volume) {
    musicVolume = volume;
    ApplyVolumes();
}

void SdlAudio::SetEffectsVolume(float volume) {
    effectsVolume = volume;
    ApplyVolumes();
}

void SdlAudio::ApplyVolumes() {
    if (!open) {
        return;
    }
    Mix_Volume(-1, MixerVolume(effectsVolume));
    Mix_Volume(MusicChannel, MixerVolume(musicVolume));
}

void SdlAudio::SetMuted(bool value) {
    const bool was = muted;
    muted = value;
    if (open && muted) {
        Mix_HaltChannel(-1);
    } else if (was && !muted) {
        StartMusic();
    }
}

void SdlAudio::SetPaused(bool value) {
    paused = value;
    if (!open) {
        return;
    }
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

} // namespace zeroin::sdl
