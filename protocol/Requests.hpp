#pragma once

#include "protocol/ErrorCodes.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The requests of the service, one row each: the game's client sends by this table, the server
// dispatches by it, and docs/protocol.md describes it.
namespace zeroin::protocol {

enum class Route {
    Health,
    Ready,
    Metrics,
    Authenticate,
    Register,
    Event,
    TopEntries,
    PlayerEntries,
    SignOut,
    DeleteAccount,
    StartPlay,
    KeptPlay
};

// A GET request also answers HEAD.
enum class Method { Get, Post };

enum class Body {
    None,    // a GET
    Ignored, // a POST whose body is not read
    Object,  // one JSON object within the server's limits, checked before the session
};

enum class Session {
    None,   // anyone may ask
    Token,  // a token of the session's form, which need not be live: revoking one already gone succeeds
    Player, // the token of a live session: the request acts for its player
};

struct Request {
    Route route;
    std::string_view path;
    Method method;
    Body body;
    Session session;
    // This request's own error codes, beside error::Common.
    std::span<const std::string_view> errors;
};

namespace errors_of {
inline constexpr std::array Ready = {error::NotReady};
inline constexpr std::array Authenticate = {error::InvalidEmail, error::PasswordTooLong, error::Unrecognised,
                                            error::Locked, error::RateLimited};
inline constexpr std::array Register = {error::InvalidEmail,    error::PasswordTooShort,
                                        error::PasswordTooLong, error::InvalidDisplayName,
                                        error::Taken,           error::RateLimited};
inline constexpr std::array Event = {
    error::TooManyAttributes, error::UnknownEvent,       error::InvalidKey,          error::DataTooLarge,
    error::PlayMalformed,     error::PlayTooLarge,       error::PlayVersion,         error::PlayUnknownMode,
    error::PlayWrongBoard,    error::PlayUnknownBooster, error::PlayTooManyBoosters, error::PlayTooManyTaps,
    error::PlayNoSuchTile,    error::PlayTileUsed,       error::PlayTimeWentBack,    error::PlayTooFast,
    error::PlayOutlastsClock, error::PlayAfterTheEnd,    error::PlayScoreMismatch,   error::TicketUnknown,
    error::TicketUsed,        error::TicketExpired,      error::TicketOtherPlay,     error::UnverifiedScore};
inline constexpr std::array TopEntries = {error::UnknownLeaderboard, error::BadEntryCount};
inline constexpr std::array PlayerEntries = {error::UnknownLeaderboard, error::TooManyLeaderboards};
inline constexpr std::array StartPlay = {error::UnknownMode};
inline constexpr std::array KeptPlay = {error::UnknownLeaderboard};
} // namespace errors_of

// In the order of Route.
inline constexpr std::array<Request, 12> Requests = {{
    {Route::Health, "/health", Method::Get, Body::None, Session::None, {}},
    {Route::Ready, "/ready", Method::Get, Body::None, Session::None, errors_of::Ready},
    {Route::Metrics, "/metrics", Method::Get, Body::None, Session::None, {}},
    {Route::Authenticate, "/v1/authenticate", Method::Post, Body::Object, Session::None,
     errors_of::Authenticate},
    {Route::Register, "/v1/register", Method::Post, Body::Object, Session::None, errors_of::Register},
    {Route::Event, "/v1/event", Method::Post, Body::Object, Session::Player, errors_of::Event},
    {Route::TopEntries, "/v1/leaderboard/top", Method::Post, Body::Object, Session::None,
     errors_of::TopEntries},
    {Route::PlayerEntries, "/v1/leaderboard/player", Method::Post, Body::Object, Session::Player,
     errors_of::PlayerEntries},
    {Route::SignOut, "/v1/signout", Method::Post, Body::Ignored, Session::Token, {}},
    {Route::DeleteAccount, "/v1/account/delete", Method::Post, Body::Ignored, Session::Player, {}},
    {Route::StartPlay, "/v1/play/start", Method::Post, Body::Object, Session::Player, errors_of::StartPlay},
    {Route::KeptPlay, "/v1/leaderboard/play", Method::Post, Body::Object, Session::None, errors_of::KeptPlay},
}};

constexpr bool RowsFollowRoutes() {
    for (std::size_t i = 0; i < Requests.size(); ++i) {
        if (Requests[i].route != static_cast<Route>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsFollowRoutes(), "the rows of Requests are in the order of Route");

constexpr const Request& RequestOf(Route route) {
    return Requests[static_cast<std::size_t>(route)];
}

// The row of a path, or null for a path the service does not have.
constexpr const Request* FindRequest(std::string_view path) {
    for (const auto& request : Requests) {
        if (request.path == path) {
            return &request;
        }
    }
    return nullptr;
}

constexpr std::string_view MethodName(Method method) {
    return method == Method::Get ? "GET" : "POST";
}

// Whether the request may be made with this HTTP method.
constexpr bool Allows(const Request& request, std::string_view method) {
    return method == MethodName(request.method) || (request.method == Method::Get && method == "HEAD");
}

} // namespace zeroin::protocol
