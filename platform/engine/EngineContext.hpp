#pragma once

#include "platform/engine/Clock.hpp"
#include "platform/engine/Random.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>

namespace zeroin::platform {

class AssetDatabase;
class Engine;

// What the engine shares process-wide, owned in one place and reached in one way,
// EngineContext::Current(): the running engine and the loaded asset database (each the latest made that
// still lives), the random source, the shuffles' seed source and the clock's source. The parts above the
// engine (the UI's registry and input, the scene file's factories, the text measure, the string tables
// and the language shown, the platform's preferred locales, the game's service registry) keep their
// shared state in slots of it. Tests install their stepped clock and their seeds
// here, through Clock::SetSource and ShuffleGenerator::SetSeedSource.
class EngineContext {
public:
    static EngineContext& Current();

    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Throws std::logic_error while no engine is running.
    Engine& RunningEngine() const;
    bool HasRunningEngine() const { return engine != nullptr; }
    // Throws AssetError while no asset database is loaded.
    AssetDatabase& LoadedAssets() const;

    Random& RandomSource() { return random; }
    ShuffleGenerator::SeedSource& ShuffleSeedSource() { return shuffleSeed; }
    Clock::Source& ClockSource() { return clock; }

    // The shared state of type T of a part above the engine, made at its first use; it lives as long as
    // the process. Main thread only, like the parts that keep state here.
    template <typename T> T& Slot() {
        auto& slot = slots[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_shared<T>();
        }
        return *std::static_pointer_cast<T>(slot);
    }

private:
    friend class AssetDatabase;
    friend class Engine;

    EngineContext();

    Engine* engine = nullptr;
    AssetDatabase* assets = nullptr;
    Random random;
    ShuffleGenerator::SeedSource shuffleSeed;
    Clock::Source clock;
    std::map<std::type_index, std::shared_ptr<void>> slots;
};

} // namespace zeroin::platform
