/*
 * Builds the process-wide context on first use and hands out the running engine and the asset
 * database, throwing where there is none.
 */
#include "platform/engine/EngineContext.hpp"

#include "platform/engine/AssetDatabase.hpp"

#include <stdexcept>

namespace zeroin::platform {

EngineContext::EngineContext() {
    // Passes itself, because calling Current() here would re-enter the initialisation of its
    // static.
    ShuffleGenerator::UseTickCountSeed(*this);
}

EngineContext& EngineContext::Current() {
    static EngineContext context;
    return context;
}

Engine& EngineContext::RunningEngine() const {
    if (engine == nullptr) {
        throw std::logic_error("no engine is running");
    }
    return *engine;
}

AssetDatabase& EngineContext::LoadedAssets() const {
    if (assets == nullptr) {
        throw AssetError("no asset database is loaded");
    }
    return *assets;
}

} // namespace zeroin::platform
