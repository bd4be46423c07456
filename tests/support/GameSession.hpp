#pragma once

#include "backend/DefaultBackend.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/os/Log.hpp"
#include "tests/support/GameFixture.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zeroin::testing {

// A fresh temporary data folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return path; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    bool Has(const std::string& name) const { return std::filesystem::exists(path / name); }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path;
};

// The texts of the captured log lines, in order, and how many are exactly or start with a text.
std::vector<std::string> Texts(const LogCapture& log);
int Count(const LogCapture& log, const std::string& line);
int CountStartingWith(const LogCapture& log, const std::string& prefix);

// The wall clock held still, so that the timestamps in save files are known.
class FixedClock {
public:
    FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    ~FixedClock();

    static std::chrono::system_clock::time_point When();
    static std::int64_t Ticks() { return platform::Clock::ToLocal(When()).ticks; }

private:
    platform::Clock::Source previous;
};

// While it lives, the calling thread meets file permissions as a player does, also when the tests run as
// root: it drops the capabilities that override them from its effective set, and raises them again at the
// end. Threads of their own (the service client's) keep theirs.
class WithoutFileAccessOverride {
public:
    WithoutFileAccessOverride();
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;
    ~WithoutFileAccessOverride();

private:
    std::uint32_t savedEffective = 0;
};

// An http address on loopback where nothing listens: a port the system handed out and took back. Tests
// use it so that the game never reaches a server that happens to run on this machine.
std::string UnusedLoopbackAddress();

// One launch of the game as the app starts it: the authored assets enabled, the persistence controller in
// the scene, and the data folder pointed at the given one. Launch() runs the first frame.
class GameSession {
public:
    // The backend of the shipped registry unless another backend asset is named. The cloud backend talks
    // to the service address given, or to an unused loopback port, never to the shipped address.
    // addAssets may add assets of the test's own (a backend that records its calls) before all are enabled.
    explicit GameSession(const std::filesystem::path& dataFolder, const std::string& backendAsset = {},
                         const std::string& serviceAddress = {},
                         const std::function<void(platform::AssetDatabase&)>& addAssets = {});
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    void Launch();
    void Step(int frames = 1);

    platform::Engine engine;
    platform::AssetDatabase assets;
    GameData* game = nullptr;
    SettingsData* settings = nullptr;
    DefaultBackend* backend = nullptr;
    GameModeScriptable* classic = nullptr;
    GameModeScriptable* survival = nullptr;
};

} // namespace zeroin::testing
