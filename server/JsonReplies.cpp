#include "server/JsonReplies.hpp"

#include "protocol/Requests.hpp"

namespace zeroin::server {

using nlohmann::json;

Response Json(int status, const json& body) {
    return Response{
        status, body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json", {}};
}

Response Error(int status, std::string_view code, const std::string& message, const json& extra) {
    json error = {{"code", std::string(code)}, {"message", message}};
    error.update(extra);
    return Json(status, {{"error", error}});
}

Response AccountError(int status, std::string_view code, const std::string& message, const json& extra) {
    json error = {{"code", std::string(code)}, {"message", message}};
    error.update(extra);
    return Json(status, {{"playerId", nullptr}, {"error", error}});
}

Response NotSignedIn() {
    return Error(401, protocol::error::NotSignedIn, "this request needs a valid, unexpired session token");
}

} // namespace zeroin::server
