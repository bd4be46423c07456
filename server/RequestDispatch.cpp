#include "server/BodyFields.hpp"
#include "server/BodyParser.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

#include <stdexcept>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

// Bodies larger than this are parsed on a worker, not on a network thread.
constexpr std::size_t InMemoryBodyBytes = 4096;

// Which requests memory answers when their body is small: the others need a worker.
bool AnswersFromMemory(protocol::Route route) {
    using protocol::Route;
    switch (route) {
    case Route::Health:
    case Route::Metrics:
    case Route::Event:
    case Route::TopEntries:
    case Route::PlayerEntries:
        return true;
    case Route::Ready:
    case Route::Authenticate:
    case Route::Register:
    case Route::SignOut:
    case Route::DeleteAccount:
    case Route::StartPlay:
    case Route::KeptPlay:
        return false;
    }
    return false;
}

} // namespace

std::string GameService::RouteLabel(const std::string& path) {
    const auto* request = protocol::FindRequest(path);
    return request ? std::string(request->path) : "other";
}

std::optional<Response> GameService::Run(const Request& request, bool mayBlock, const Reply* later) {
    const auto started = std::chrono::steady_clock::now();
    Reply finishing;
    if (later) {
        finishing = [this, method = request.method, path = request.path, client = request.clientAddress,
                     started, reply = *later](Response response) {
            Record(method, path, client, started, response);
            reply(std::move(response));
        };
    }
    std::optional<Response> response;
    try {
        response = Dispatch(request, mayBlock, later ? &finishing : nullptr);
    } catch (const FieldError& e) {
        response =
            Error(400, error::BadField, "\"" + e.field + "\" must be " + e.expected, {{"field", e.field}});
    } catch (const AccountGone&) {
        response = Error(401, error::NotSignedIn, "this request needs a valid, unexpired session token");
    } catch (const std::exception& e) {
        log.Error("internal", {{"route", RouteLabel(request.path)}, {"what", e.what()}});
        response =
            Error(500, error::Internal, "the server could not complete the request; nothing was changed");
    }
    if (response) {
        Record(request.method, request.path, request.clientAddress, started, *response);
    }
    return response;
}

std::optional<Response> GameService::Dispatch(const Request& request, bool mayBlock, const Reply* later) {
    const auto* row = protocol::FindRequest(request.path);
    if (!row) {
        return Error(404, error::NotFound, "no such request: " + RouteLabel(request.path));
    }
    if (!protocol::Allows(*row, request.method)) {
        return Error(405, error::MethodNotAllowed,
                     std::string(row->path) + " takes " + std::string(protocol::MethodName(row->method)));
    }
    const bool readsBody = row->body == protocol::Body::Object;
    if (!mayBlock &&
        (!AnswersFromMemory(row->route) || (readsBody && request.body.size() > InMemoryBodyBytes))) {
        throw NeedsWorker{};
    }
    Call call{request, json(), std::nullopt, std::nullopt, mayBlock, later};
    if (readsBody) {
        auto parsed = ParseBody(request.body, config.limits);
        if (!parsed.ok) {
            return Error(parsed.error.status, parsed.error.code, parsed.error.message);
        }
        call.body = std::move(parsed.value);
    }
    switch (row->session) {
    case protocol::Session::None:
        break;
    case protocol::Session::Token:
        // Sign-out is the one request that takes a token without asking whether it is live.
        call.token = BearerToken(request);
        if (!call.token) {
            return Error(401, error::NotSignedIn, "sign-out needs the session token");
        }
        break;
    case protocol::Session::Player:
        call.player = SessionPlayer(request, mayBlock);
        if (!call.player) {
            return NotSignedIn();
        }
        break;
    }
    return Answer(row->route, call);
}

std::optional<Response> GameService::Answer(protocol::Route route, const Call& call) {
    using protocol::Route;
    switch (route) {
    case Route::Health:
        return Json(200, {{"status", "ok"}});
    case Route::Ready:
        return Ready();
    case Route::Metrics:
        return Response{200, metrics.Render(), "text/plain; version=0.0.4", {}};
    case Route::Authenticate:
        return Authenticate(call.body, call.request.clientAddress);
    case Route::Register:
        return Register(call.body, call.request.clientAddress);
    case Route::Event:
        return Event(call.body, *call.player, call.mayBlock, call.later);
    case Route::TopEntries:
        return TopEntries(call.body, call.mayBlock);
    case Route::PlayerEntries:
        return PlayerEntries(call.body, *call.player, call.mayBlock);
    case Route::SignOut:
        return SignOut(*call.token);
    case Route::DeleteAccount:
        return DeleteAccount(*call.player);
    case Route::StartPlay:
        return StartPlay(call.body, *call.player);
    case Route::KeptPlay:
        return KeptPlay(call.body);
    }
    throw std::logic_error("a request of the table has no handler");
}

Response GameService::Ready() {
    try {
        storage.Ping();
    } catch (const StorageError& e) {
        log.Error("not_ready", {{"what", e.what()}});
        return Error(503, error::NotReady, "the database cannot be reached; sign-in cannot work now");
    }
    return Json(200, {{"status", "ok"}});
}

} // namespace zeroin::server
