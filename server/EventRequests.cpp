#include "server/BodyFields.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

constexpr const char* SaveEvent = "SAVEJSONDATA_PLAYER";
constexpr const char* LoadEvent = "LOADJSONDATA_PLAYER";

} // namespace

std::optional<Response> GameService::Event(const json& body, std::int64_t playerId, bool mayBlock,
                                           const Reply* later) {
    const auto& eventKey = StringField(body, "eventKey");
    json attributes = json::object();
    if (body.contains("attributes")) {
        if (!body["attributes"].is_object()) {
            throw FieldError{"attributes", "an object"};
        }
        attributes = body["attributes"];
    }
    if (attributes.size() > config.limits.maxAttributes) {
        return Error(400, error::TooManyAttributes,
                     "an event takes at most " + std::to_string(config.limits.maxAttributes) + " attributes");
    }
    if (eventKey == SaveEvent) {
        return Save(attributes, playerId, mayBlock, later);
    }
    if (eventKey == LoadEvent) {
        return Load(attributes, playerId, mayBlock);
    }
    return PostScore(eventKey, attributes, playerId, mayBlock, later);
}

} // namespace zeroin::server
