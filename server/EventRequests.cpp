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
    // Read in place: a play's record is a tree of hundreds of values, not worth a copy.
    static const json none = json::object();
    const auto found = body.find("attributes");
    if (found != body.end() && !found->is_object()) {
        throw FieldError{"attributes", "an object"};
    }
    const json& attributes = found != body.end() ? *found : none;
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
