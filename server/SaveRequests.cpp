#include "server/BodyFields.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

// Nothing when the key can be stored.
std::optional<Response> RefusedKey(const std::string& key, std::size_t maxKeyBytes) {
    if (key.empty() || key.size() > maxKeyBytes || HasNul(key)) {
        return Error(400, error::InvalidKey,
                     "\"KEY\" needs 1 to " + std::to_string(maxKeyBytes) + " bytes and no U+0000");
    }
    return std::nullopt;
}

} // namespace

std::optional<Response> GameService::Save(const json& attributes, std::int64_t playerId, bool mayBlock,
                                          const Reply* later) {
    const auto& key = StringField(attributes, "KEY");
    if (auto refused = RefusedKey(key, config.limits.maxKeyBytes)) {
        return refused;
    }
    auto data = attributes.find("DATA");
    if (data == attributes.end() || !data->is_object()) {
        throw FieldError{"DATA", "an object"};
    }
    const auto text = data->dump();
    if (text.size() > config.limits.maxDataBytes) {
        return Error(413, error::DataTooLarge,
                     "\"DATA\" is larger than " + std::to_string(config.limits.maxDataBytes) + " bytes");
    }
    return Write(BatchedWrite{BatchedWrite::Kind::Save, playerId, NowMicros(), "", 0, key, text,
                              config.keepDataVersions, "", std::nullopt},
                 mayBlock, later);
}

Response GameService::Load(const json& attributes, std::int64_t playerId, bool mayBlock) {
    const auto& key = StringField(attributes, "KEY");
    if (auto refused = RefusedKey(key, config.limits.maxKeyBytes)) {
        return *refused;
    }
    if (!mayBlock) {
        throw NeedsWorker{};
    }
    json scriptData = json::object();
    if (const auto stored = storage.LoadData(playerId, key)) {
        scriptData[key] = json::parse(*stored);
    }
    return Json(200, {{"scriptData", scriptData}});
}

} // namespace zeroin::server
