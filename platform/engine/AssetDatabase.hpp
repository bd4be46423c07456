#pragma once

#include "platform/engine/Asset.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// The game's loadable resources: every asset authored under the assets folder, plus any added in code.
// One database is loaded at a time: EngineContext::Current().LoadedAssets().
class AssetDatabase {
public:
    using Factory = std::function<std::unique_ptr<Asset>()>;

    AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;
    ~AssetDatabase();

    // Distinguishes this database from every other one created in the process.
    std::uint64_t Generation() const { return generation; }

    // The authored data: $ZEROIN_ASSETS_DIR, else the data installed beside the program (share/zeroin), else
    // the folder the build was configured with (the checkout's assets/).
    static std::filesystem::path DefaultFolder();

    void RegisterType(const std::string& typeName, Factory factory);
    template <typename T> void RegisterType(const std::string& typeName) {
        RegisterType(typeName, [] { return std::make_unique<T>(); });
    }

    // Reads every "*.json" file under the folder, each {"type", "name", "fields"}: all assets are
    // constructed first, so that references resolve whatever the file order, then given their values.
    void LoadFolder(const std::filesystem::path& folder);

    // An asset made in code, with its construction defaults.
    template <typename T> T& Add(const std::string& name) {
        auto asset = std::make_unique<T>();
        T& ref = *asset;
        Insert(std::move(asset), name);
        return ref;
    }

    // Enables every asset, in load order.
    void EnableAll();

    Asset* Find(std::string_view name) const;
    template <typename T> T* Find(std::string_view name) const { return dynamic_cast<T*>(Find(name)); }

    // Every asset of the type (or derived from it), in load order.
    template <typename T> std::vector<T*> LoadAll() const {
        std::vector<T*> result;
        for (const auto& asset : assets) {
            if (auto* match = dynamic_cast<T*>(asset.get())) {
                result.push_back(match);
            }
        }
        return result;
    }

private:
    void Insert(std::unique_ptr<Asset> asset, std::string name);

    std::map<std::string, Factory, std::less<>> factories;
    std::vector<std::unique_ptr<Asset>> assets;
    std::uint64_t generation;
    AssetDatabase* previous;
};

template <typename T>
T* AuthoredFields::Resolve(const char* member, const nlohmann::ordered_json& value) const {
    if (!value.is_string()) {
        Fail(member, "expected an asset name");
    }
    const auto& name = value.get_ref<const std::string&>();
    Asset* asset = database.Find(name);
    if (asset == nullptr) {
        Fail(member, "no asset named \"" + name + "\"");
    }
    auto* typed = dynamic_cast<T*>(asset);
    if (typed == nullptr) {
        Fail(member, "asset \"" + name + "\" has the wrong type");
    }
    return typed;
}

} // namespace zeroin::platform
