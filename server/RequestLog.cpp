#include "server/GameService.hpp"

namespace zeroin::server {

namespace {

using nlohmann::json;

// The operator's probes, which are counted but not logged one by one.
bool IsProbe(const std::string& path) {
    const auto* request = protocol::FindRequest(path);
    return request &&
           (request->route == protocol::Route::Health || request->route == protocol::Route::Ready ||
            request->route == protocol::Route::Metrics);
}

std::string ErrorCodeOf(const Response& response) {
    if (response.status < 400 || response.contentType != "application/json") {
        return "";
    }
    const auto body = json::parse(response.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object() &&
        body["error"].contains("code") && body["error"]["code"].is_string()) {
        return body["error"]["code"].get<std::string>();
    }
    return "";
}

} // namespace

void GameService::Record(const std::string& method, const std::string& path, const std::string& client,
                         std::chrono::steady_clock::time_point started, const Response& response) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto route = RouteLabel(path);
    metrics.Record(route, response.status, seconds);
    if (log.Enabled() && !IsProbe(path)) {
        json line = {{"method", method},
                     {"route", route},
                     {"status", response.status},
                     {"ms", seconds * 1000},
                     {"client", client}};
        if (auto code = ErrorCodeOf(response); !code.empty()) {
            line["error"] = code;
        }
        log.Info("request", std::move(line));
    }
}

} // namespace zeroin::server
