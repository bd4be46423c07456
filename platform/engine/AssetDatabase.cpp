#include "platform/engine/AssetDatabase.hpp"

#include "platform/engine/AuthoredFile.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace zeroin::platform {

namespace {

// The constructor increments before reading, so the first database gets 1 and none is given 0.
std::atomic<std::uint64_t> generations{0};

} // namespace

// The database that was current is put back by the destructor, so nested databases have to be
// destroyed in the reverse order of their creation.
AssetDatabase::AssetDatabase() : generation(++generations), previous(EngineContext::Current().assets) {
    EngineContext::Current().assets = this;
}

AssetDatabase::~AssetDatabase() {
    EngineContext::Current().assets = previous;
}

std::filesystem::path AssetDatabase::DefaultFolder() {
    if (const char* folder = std::getenv("ZEROIN_ASSETS_DIR"); folder != nullptr && *folder != '\0') {
        return folder;
    }
#ifdef ZEROIN_INSTALLED_ASSETS_DIR
    // An installed program reads the data installed with it, wherever the prefix: <prefix>/bin/zeroin reads
    // <prefix>/share/zeroin. A program in the build tree has none beside it and reads the checkout's.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto installed = (program.parent_path() / ZEROIN_INSTALLED_ASSETS_DIR).lexically_normal();
        // A packaged build has no checkout to fall back on: its errors name the installed folder.
        if (std::filesystem::is_directory(installed / "data", error) || *ZEROIN_DEFAULT_ASSETS_DIR == '\0') {
            return installed;
        }
    }
#endif
    return ZEROIN_DEFAULT_ASSETS_DIR;
}

void AssetDatabase::RegisterType(const std::string& typeName, Factory factory) {
    // Registering a name again replaces the earlier factory.
    factories[typeName] = std::move(factory);
}

// Names are unique across all types, because a reference carries only a name and the type is
// checked after the lookup.
void AssetDatabase::Insert(std::unique_ptr<Asset> asset, std::string name) {
    if (Find(name) != nullptr) {
        throw AssetError("two assets are named \"" + name + "\"");
    }
    asset->SetName(std::move(name));
    assets.push_back(std::move(asset));
}

void AssetDatabase::LoadFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Anything else named so (a pipe, a device) is read, to be refused by name rather than missed.
        if (!entry.is_directory() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());

    struct Pending {
        Asset* asset;
        nlohmann::ordered_json fields;
        std::string origin;
        std::string type;
    };
    std::vector<Pending> pending;
    for (const auto& path : files) {
        auto document = ReadAuthoredJson(path);
        const std::string origin = path.string();
        if (!document.is_object() || !document.contains("type") || !document.contains("name") ||
            !document["type"].is_string() || !document["name"].is_string()) {
            throw AssetError(origin + ": an asset file needs a \"type\" and a \"name\"");
        }
        for (const auto& member : document.items()) {
            if (member.key() != "type" && member.key() != "name" && member.key() != "fields") {
                throw AssetError(origin + ": \"" + member.key() +
                                 "\" is not part of an asset file (\"type\", \"name\", \"fields\")");
            }
        }
        if (document.contains("fields") && !document["fields"].is_object()) {
            throw AssetError(origin + ": \"fields\" must be an object");
        }
        const auto& type = document["type"].get_ref<const std::string&>();
        const auto factory = factories.find(type);
        if (factory == factories.end()) {
            std::string message = origin + ": unknown asset type \"";
            message.append(type).append("\"");
            throw AssetError(message);
        }
        auto asset = factory->second();
        Asset* raw = asset.get();
        Insert(std::move(asset), document["name"].get<std::string>());
        raw->SetOrigin(origin);
        pending.push_back({raw, document.value("fields", nlohmann::ordered_json::object()), origin, type});
    }
    for (const auto& item : pending) {
        const AuthoredFields fields(item.fields, *this, item.origin);
        item.asset->Load(fields);
        if (const auto unread = fields.Unread(); !unread.empty()) {
            throw AssetError(item.origin + ": " + unread.front() + ": no such member of " + item.type);
        }
    }
}

// Goes by index and asks for the size each time, so an OnEnable that adds an asset does not break
// the loop, and the new asset is enabled too. Nothing records that an asset was enabled: a second
// call runs every OnEnable again.
void AssetDatabase::EnableAll() {
    for (std::size_t i = 0; i < assets.size(); ++i) {
        Asset* asset = assets[i].get();
        Engine::Guard("asset enable", [asset] { asset->OnEnable(); });
    }
}

Asset* AssetDatabase::Find(std::string_view name) const {
    const auto found = std::find_if(assets.begin(), assets.end(),
                                    [name](const auto& asset) { return asset->Name() == name; });
    return found == assets.end() ? nullptr : found->get();
}

} // namespace zeroin::platform
