/*
 * Builds the service table from an authored configuration and keeps it in a slot of the current
 * engine context. Load turns type names into type indexes through the registered key types, and
 * asset names into pointers through the database. Fill then copies the table of the first
 * configuration found into the registry. A key type has to be registered before a configuration
 * that names it is loaded.
 */
#include "core/Singleton.hpp"

#include "platform/engine/EngineContext.hpp"

namespace zeroin {

namespace {

struct RegisteredKeyTypes {
    std::map<std::string, std::type_index> types;
};

// The services found for the asset database of one generation.
struct FoundSingletons {
    std::map<std::type_index, platform::Asset*> singletons;
    std::uint64_t filledFrom = 0;
};

} // namespace

std::map<std::string, std::type_index>& SingletonConfig::KeyTypes() {
    return platform::EngineContext::Current().Slot<RegisteredKeyTypes>().types;
}

void SingletonConfig::Load(const platform::AuthoredFields& fields) {
    const auto* found = fields.Find("Singletons");
    if (found == nullptr) {
        return;
    }
    if (!found->is_object()) {
        fields.Fail("Singletons", "expected an object");
    }
    for (const auto& [typeName, assetName] : found->items()) {
        const auto key = KeyTypes().find(typeName);
        if (key == KeyTypes().end()) {
            // The code below relies on Fail not returning, since key is dereferenced there.
            fields.Fail("Singletons", "unknown service type \"" + typeName + "\"");
        }
        platform::Asset* asset = nullptr;
        if (!assetName.is_null()) {
            if (!assetName.is_string()) {
                fields.Fail("Singletons", "expected an asset name for \"" + typeName + "\"");
            }
            asset = fields.Database().Find(assetName.get<std::string>());
            if (asset == nullptr) {
                fields.Fail("Singletons", "no asset named " + assetName.dump());
            }
        }
        // A null asset name is stored as a null pointer, so Lookup returns null for that type
        // instead of throwing.
        Singletons.insert_or_assign(key->second, asset);
    }
}

std::map<std::type_index, platform::Asset*>& Singleton::Registry() {
    auto& context = platform::EngineContext::Current();
    auto& found = context.Slot<FoundSingletons>();
    const auto generation = context.LoadedAssets().Generation();
    // The stored pointers belong to the generation they were read from. Clearing them on a change
    // leaves the map empty, which makes the next Get call Fill.
    if (generation != found.filledFrom) {
        found.singletons.clear();
        found.filledFrom = generation;
    }
    return found.singletons;
}

void Singleton::Fill() {
    const auto configs = platform::EngineContext::Current().LoadedAssets().LoadAll<SingletonConfig>();
    if (configs.empty()) {
        throw std::runtime_error("no SingletonConfig asset is among the game's resources");
    }
    auto& registry = Registry();
    for (const auto& [type, asset] : configs.front()->Singletons) {
        registry.insert_or_assign(type, asset);
    }
}

} // namespace zeroin
