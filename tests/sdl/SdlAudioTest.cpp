#include "app/sdl/SdlAudio.hpp"

#include "platform/engine/AssetDatabase.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zeroin::testing {
namespace {

// A real WAV file: a steady 441 Hz tone, a whole number of periods long, so that it loops seamlessly.
void WriteTone(const std::filesystem::path& file, double amplitude) {
    constexpr int Rate = 44100;
    constexpr int Frames = 22000; // 220 periods of 100 samples
    std::vector<std::int16_t> samples(Frames);
    for (int i = 0; i < Frames; ++i) {
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * i / 100.0)));
    }
    const auto put32 = [](std::ofstream& out, std::uint32_t v) {
        out.write(reinterpret_cast<const char*>(&v), 4);
    };
    const auto put16 = [](std::ofstream& out, std::uint16_t v) {
        out.write(reinterpret_cast<const char*>(&v), 2);
    };
    std::ofstream out(file, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, Rate);
    put32(out, Rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// What the mixer sends to the (dummy) device, after every channel is mixed in.
class MixedOutput {
public:
    MixedOutput() { Mix_SetPostMix(&MixedOutput::Collect, this); }
    ~MixedOutput() { Mix_SetPostMix(nullptr, nullptr); }
    MixedOutput(const MixedOutput&) = delete;
    MixedOutput& operator=(const MixedOutput&) = delete;

    // The RMS of the next samples mixed from now on, as a fraction of full scale; -1 if none came.
    double NextRms(std::size_t count) {
        {
            const std::lock_guard lock(mutex);
            samples.clear();
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            {
                const std::lock_guard lock(mutex);
                if (samples.size() >= count) {
                    double sum = 0.0;
                    for (std::size_t i = 0; i < count; ++i) {
                        sum += static_cast<double>(samples[i]) * samples[i];
                    }
                    return std::sqrt(sum / static_cast<double>(count)) / 32768.0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1.0;
    }

private:
    static void Collect(void* self, Uint8* stream, int length) {
        auto* output = static_cast<MixedOutput*>(self);
        const auto* values = reinterpret_cast<const std::int16_t*>(stream);
        const std::lock_guard lock(output->mutex);
        output->samples.insert(output->samples.end(), values,
                               values + static_cast<std::size_t>(length) / sizeof(std::int16_t));
    }

    std::mutex mutex;
    std::vector<std::int16_t> samples;
};

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder = std::filesystem::temp_directory_path() / ("zeroin-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        WriteTone(folder / "Tone.wav", 0.5);
        audio = std::make_unique<sdl::SdlAudio>(folder);
        ASSERT_TRUE(audio->HasDevice()) << "the dummy driver opens without a sound card";
        output = std::make_unique<MixedOutput>();
    }
    void TearDown() override {
        output.reset();
        audio.reset();
        std::filesystem::remove_all(folder);
    }

    // A fifth of a second of the stereo output.
    double Loudness() { return output->NextRms(2 * 8820); }

    std::filesystem::path folder;
    std::unique_ptr<sdl::SdlAudio> audio;
    std::unique_ptr<MixedOutput> output;
};

// A sine at half scale has an RMS of 0.5 / sqrt 2; the mixer scales it by the music's volume alone.
TEST_F(SdlAudioTest, TheMusicIsMixedAtItsOwnVolumeAndTheSwitchSilencesIt) {
    const double full = 0.5 / std::numbers::sqrt2;
    audio->PlayMusic("Tone");
    EXPECT_NEAR(Loudness(), full, 0.02);
    audio->SetMusicVolume(0.5F);
    EXPECT_NEAR(Loudness(), full / 2, 0.02);
    audio->SetEffectsVolume(0.0F);
    EXPECT_NEAR(Loudness(), full / 2, 0.02) << "the effects' volume leaves the music alone";
    audio->SetMuted(true);
    EXPECT_EQ(Loudness(), 0.0) << "muted";
    audio->SetMuted(false);
    EXPECT_NEAR(Loudness(), full / 2, 0.02) << "unmuted, the music comes back at its volume";
    // Loops: well past the tone's half second it still plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_NEAR(Loudness(), full / 2, 0.02);
}

TEST_F(SdlAudioTest, EffectsPlayAtTheEffectsVolumeBesideTheMusic) {
    const double full = 0.5 / std::numbers::sqrt2;
    audio->SetMusicVolume(0.0F);
    audio->PlayMusic("Tone");
    EXPECT_EQ(Loudness(), 0.0) << "music at 0";
    audio->SetEffectsVolume(0.25F);
    audio->Play("Tone");
    EXPECT_NEAR(Loudness(), full / 4, 0.02);
}

// The shipped loop, read by SDL's own WAV loader as the mixer reads it: four seconds of 16-bit samples at
// the mixer's rate, whose end runs into its start with no bigger step than any two neighbours inside.
TEST(ShippedMusic, LoadsAsAFourSecondLoopWithoutAJumpAtItsSeam) {
    const auto file = platform::AssetDatabase::DefaultFolder() / "sounds" / "Music.wav";
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &bytes), nullptr) << SDL_GetError();
    EXPECT_EQ(wav.freq, 44100);
    EXPECT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.format, AUDIO_S16SYS);
    const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
    const std::size_t count = bytes / sizeof(std::int16_t);
    EXPECT_EQ(count, 4U * 44100U);
    int steepest = 0;
    for (std::size_t i = 1; i < count; ++i) {
        steepest = std::max(steepest, std::abs(samples[i] - samples[i - 1]));
    }
    EXPECT_LE(std::abs(samples[0] - samples[count - 1]), steepest);
    EXPECT_GT(steepest, 0) << "not silence";
    SDL_FreeWAV(buffer);
}

// Over one whole turn of the loop the mixer's output is as loud as the file: it plays, and it loops.
TEST_F(SdlAudioTest, TheShippedMusicPlaysInTheMixerAsLoudAsItIs) {
    const auto sounds = platform::AssetDatabase::DefaultFolder() / "sounds";
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV((sounds / "Music.wav").string().c_str(), &wav, &buffer, &bytes), nullptr);
    const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
    const std::size_t count = bytes / sizeof(std::int16_t);
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    const double fileRms = std::sqrt(sum / static_cast<double>(count)) / 32768.0;
    SDL_FreeWAV(buffer);

    output.reset();
    audio = std::make_unique<sdl::SdlAudio>(sounds);
    output = std::make_unique<MixedOutput>();
    audio->PlayMusic("Music");
    // A little over one turn, stereo; the window starts wherever the loop happens to be.
    EXPECT_NEAR(output->NextRms(2 * count), fileRms, fileRms * 0.03);
}

} // namespace
} // namespace zeroin::testing
