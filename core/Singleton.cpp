#include "core/Singleton.hpp"

namespace zeroin {

std::map<std::string, std::type_index>& SingletonConfig::KeyTypes() {
    static std::map<std::string, std::type_index> types;
    return types;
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
        Singletons.insert_or_assign(key->second, asset);
    }
}

std::map<std::type_index, platform::Asset*>& Singleton::Registry() {
    static std::map<std::type_index, platform::Asset*> singletons;
    static std::uint64_t filledFrom = 0;
    const auto generation = platform::AssetDatabase::Current().Generation();
    if (generation != filledFrom) {
        singletons.clear();
        filledFrom = generation;
    }
    return singletons;
}

void Singleton::Fill() {
    const auto configs = platform::AssetDatabase::Current().LoadAll<SingletonConfig>();
    if (configs.empty()) {
        throw std::runtime_error("no SingletonConfig asset is among the game's resources");
    }
    auto& registry = Registry();
    for (const auto& [type, asset] : configs.front()->Singletons) {
        registry.insert_or_assign(type, asset);
    }
}

} // namespace zeroin
