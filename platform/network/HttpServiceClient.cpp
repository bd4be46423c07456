#include "platform/network/HttpServiceClient.hpp"

#include "platform/os/Log.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zeroin::platform {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

using protocol::Route;

// Gives a local failure an error object with a code, so that Apply can test it like one from the
// service. A status of 0 means that no HTTP status was received.
ServiceReply Failure(std::string_view code, std::string message, long status = 0) {
    ServiceReply reply;
    reply.status = status;
    reply.error = {{"code", code}, {"message", std::move(message)}};
    return reply;
}

// The reply's document, or null when it is not JSON. Nesting is bounded: every later step recurses per level.
Json ParseReply(const std::string& body) {
    try {
        return ParseJson(body);
    } catch (const JsonError&) {
        return Json();
    }
}

bool IsString(const Json& object, const char* member) {
    return object.contains(member) && object[member].is_string();
}

bool IsObject(const Json& object, const char* member) {
    return object.contains(member) && object[member].is_object();
}

} // namespace

HttpServiceClient::HttpServiceClient(Options options)
    : address(ServiceAddress::Parse(options.address)),
      mainThread(std::move(options.mainThread)),
      main(std::make_shared<MainState>(std::move(options.sessionFile))),
      health(options.health),
      healthOptions(options.health),
      worker(options.http, [this] { Tick(); }) {
    main->session = main->store.Load(UnixSeconds());
    if (!address) {
        Log::Error("The game-backend service address is not accepted (https, or http to this device only): " +
                   options.address);
        return;
    }
    // The first check has to be started here: the worker calls Tick only from its own thread, and
    // that thread exists only after a first Submit. The schedule begins with nextCheck at 0, so
    // the check is due at once.
    Tick();
}

HttpServiceClient::~HttpServiceClient() {
    Shutdown();
}

bool HttpServiceClient::IsAvailable() const {
    return main->available;
}

void HttpServiceClient::SetAvailabilityHandler(AvailabilityHandler handler) {
    main->onAvailability = std::move(handler);
}

bool HttpServiceClient::IsSignedIn() const {
    return main->session.has_value();
}

void HttpServiceClient::Authenticate(const std::string& userName, const std::string& password,
                                     ReplyHandler onReply) {
    Send(Kind::Account, Route::Authenticate, {{"userName", userName}, {"password", password}}, Repeat::Unsafe,
         std::move(onReply));
}

void HttpServiceClient::Register(const std::string& userName, const std::string& password,
                                 const std::string& displayName, ReplyHandler onReply) {
    Send(Kind::Account, Route::Register,
         {{"userName", userName}, {"password", password}, {"displayName", displayName}}, Repeat::Unsafe,
         std::move(onReply));
}

void HttpServiceClient::SendEvent(const std::string& eventKey, const Json& attributes, Repeat repeat,
                                  Order order, ReplyHandler onReply) {
    Send(Kind::Event, Route::Event, {{"eventKey", eventKey}, {"attributes", attributes}}, repeat,
         std::move(onReply), order);
}

void HttpServiceClient::GetTopEntries(const std::string& leaderboardShortCode, std::int64_t entryCount,
                                      const std::string& period, ReplyHandler onReply) {
    Send(Kind::TopEntries, Route::TopEntries,
         {{"leaderboardShortCode", leaderboardShortCode}, {"entryCount", entryCount}, {"period", period}},
         Repeat::Safe, std::move(onReply));
}

void HttpServiceClient::GetPlayerEntries(const std::vector<std::string>& leaderboardShortCodes,
                                         const std::string& period, ReplyHandler onReply) {
    Send(Kind::PlayerEntries, Route::PlayerEntries,
         {{"leaderboards", leaderboardShortCodes}, {"period", period}}, Repeat::Safe, std::move(onReply));
}

void HttpServiceClient::GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                                    const std::string& period, ReplyHandler onReply) {
    Send(Kind::KeptPlay, Route::KeptPlay,
         {{"leaderboardShortCode", leaderboardShortCode}, {"userId", userId}, {"period", period}},
         Repeat::Safe, std::move(onReply));
}

void HttpServiceClient::StartPlay(const std::string& mode, ReplyHandler onReply) {
    // A ticket asked again is only another ticket: the one not used expires unspent.
    Send(Kind::Ticket, Route::StartPlay, {{"mode", mode}}, Repeat::Safe, std::move(onReply));
}

void HttpServiceClient::DeleteAccount(ReplyHandler onReply) {
    // A deletion that seemed to fail may have happened: sending it again would answer as if it had not.
    Send(Kind::Deletion, Route::DeleteAccount, Json::object(), Repeat::Unsafe, std::move(onReply));
}

// Submitting after Shutdown would start the worker thread again, so a closed client only forgets
// the session locally.
void HttpServiceClient::Reset() {
    if (!main->session) {
        return;
    }
    // The token is revoked at the service too, so a copy of the file left somewhere is worth nothing.
    if (address && !main->closed) {
        // After the requests already on their way: the save that a sign-out makes must land first.
        const auto& signOut = protocol::RequestOf(Route::SignOut);
        HttpRequest request{.post = signOut.method == protocol::Method::Post,
                            .url = address->Url(signOut.path),
                            .body = "{}",
                            .authToken = main->session->authToken,
                            .repeatable = true,
                            .afterEarlier = true};
        worker.Submit(std::move(request), [](const HttpResponse&) {});
    }
    main->session.reset();
    main->store.Clear();
}

void HttpServiceClient::Disconnect() {
    // Stop joins the worker thread, so until the next Submit no completion or tick can touch the
    // schedule or post a newer availability behind the notice below. Health checks resume with
    // that Submit.
    worker.Stop();
    {
        const std::lock_guard lock(healthMutex);
        // A check dropped by Stop never reports back and would leave checking set, so that no
        // later check became due. The new schedule is due at once.
        health = HealthSchedule(healthOptions);
    }
    if (main->available && mainThread) {
        mainThread->Post([weak = std::weak_ptr<MainState>(main)] {
            auto state = weak.lock();
            if (state && !state->closed && state->available) {
                state->available = false;
                if (state->onAvailability) {
                    state->onAvailability(false);
                }
            }
        });
    }
}

void HttpServiceClient::Shutdown() {
    Disconnect();
    // Replies and notices that leave the queue after this find closed set and do nothing. A second
    // call, such as the destructor's, finds no thread to join.
    main->closed = true;
    main->onAvailability = nullptr;
}

// Copies the token for the worker, which must not read the session. A request that cannot be sent
// is still answered through Deliver, so its failure arrives by the same queue as a real reply.
// When the client is closed or has no queue, the call ends without an answer.
void HttpServiceClient::Send(Kind kind, Route route, const Json& body, Repeat repeat, ReplyHandler onReply,
                             Order order) {
    const auto& row = protocol::RequestOf(route);
    const bool needsSession = row.session != protocol::Session::None;
    if (main->closed || !mainThread) {
        return;
    }
    if (!address) {
        Deliver(kind, {}, Failure("BAD_ADDRESS", "the service address is not accepted"), std::move(onReply));
        return;
    }
    if (needsSession && !main->session) {
        Deliver(kind, {}, Failure(protocol::error::NotSignedIn, "no player is signed in"),
                std::move(onReply));
        return;
    }
    std::string token = needsSession ? main->session->authToken : std::string();
    HttpRequest request{.post = row.method == protocol::Method::Post,
                        .url = address->Url(row.path),
                        .body = body.dump(),
                        .authToken = token,
                        .repeatable = repeat == Repeat::Safe,
                        .afterEarlier = order == Order::AfterEarlier};
    worker.Submit(std::move(request),
                  [this, kind, token, onReply = std::move(onReply)](const HttpResponse& http) {
                      ServiceReply reply;
                      // An exception that left this completion would also leave the worker's
                      // thread function and end the process.
                      try {
                          reply = Interpret(kind, http);
                      } catch (const std::exception& failure) {
                          reply = Failure("BAD_REPLY", failure.what(), http.status);
                      }
                      const bool reachable =
                          http.failure != HttpFailure::Unreachable && http.failure != HttpFailure::TimedOut;
                      // A timeout counts as an outage, and a whole HTTP reply counts as reachable
                      // even with status 500. A broken reply proves neither, so it leaves the
                      // schedule alone.
                      if (http.failure != HttpFailure::BadReply) {
                          Record(reachable, false);
                      }
                      Deliver(kind, token, std::move(reply), onReply);
                  });
}

// Tests the transport, the JSON, the HTTP status and the shape, in that order; only a 200 with the
// expected shape is ok. A 404 with an HTML page becomes BAD_REPLY with status 404, while a 404
// with an error object hands that object on.
ServiceReply HttpServiceClient::Interpret(Kind kind, const HttpResponse& http) {
    switch (http.failure) {
    case HttpFailure::Unreachable:
        return Failure("UNREACHABLE", http.detail);
    case HttpFailure::TimedOut:
        return Failure("TIMEOUT", http.detail);
    case HttpFailure::BadReply:
        return Failure("BAD_REPLY", http.detail);
    case HttpFailure::None:
        break;
    }
    const Json body = ParseReply(http.body);
    if (!body.is_object()) {
        return Failure("BAD_REPLY", "the reply is not a JSON object", http.status);
    }
    ServiceReply reply;
    reply.status = http.status;
    reply.body = body;
    if (http.status != 200) {
        if (!IsObject(body, "error")) {
            return Failure("BAD_REPLY", "the error reply has no error object", http.status);
        }
        reply.error = body["error"];
        return reply;
    }
    if (!HasExpectedShape(kind, body)) {
        return Failure("BAD_REPLY", "the reply lacks what the request asks for", http.status);
    }
    reply.ok = true;
    return reply;
}

bool HttpServiceClient::HasExpectedShape(Kind kind, const Json& body) {
    const auto allObjects = [](const Json& rows) {
        return std::all_of(rows.begin(), rows.end(), [](const Json& row) { return row.is_object(); });
    };
    switch (kind) {
    case Kind::Account:
        return IsString(body, "playerId") && IsString(body, "displayName") && IsString(body, "authToken");
    case Kind::Event:
        return IsObject(body, "scriptData");
    case Kind::TopEntries:
        return IsString(body, "leaderboardShortCode") && body.contains("data") && body["data"].is_array() &&
               allObjects(body["data"]);
    case Kind::PlayerEntries:
        return IsObject(body, "data") && allObjects(body["data"]);
    case Kind::KeptPlay:
        return IsString(body, "userName") && IsObject(body, "play");
    case Kind::Deletion:
        return body.contains("deleted") && body["deleted"] == true;
    case Kind::Ticket:
        return body.contains("seed") && body["seed"].is_number_unsigned() &&
               body["seed"].get<std::uint64_t>() <= 0xffffffffU && IsString(body, "ticket");
    }
    return false;
}

// Also runs on the worker thread, so it uses only the pointers main and mainThread, which stay the
// same after construction, and not the state behind them. mainThread must not be null; Send checks
// that.
void HttpServiceClient::Deliver(Kind kind, std::string tokenUsed, ServiceReply reply, ReplyHandler onReply) {
    mainThread->Post([weak = std::weak_ptr<MainState>(main), kind, tokenUsed = std::move(tokenUsed),
                      reply = std::move(reply), onReply = std::move(onReply)] {
        auto state = weak.lock();
        if (!state || state->closed) {
            return;
        }
        // Apply goes first, so that the handler of a successful sign-in already finds IsSignedIn
        // true.
        Apply(*state, kind, tokenUsed, reply);
        if (onReply) {
            onReply(reply);
        }
    });
}

// Signs the player in or out according to the reply. The token that was sent is compared with the
// current one because the reply may belong to an earlier session: if A signs out and B signs in
// while a request of A is under way, a refusal of A's token must not sign B out.
void HttpServiceClient::Apply(MainState& state, Kind kind, const std::string& tokenUsed,
                              const ServiceReply& reply) {
    if (kind == Kind::Account && reply.ok) {
        ServiceSession session;
        session.authToken = reply.Text("authToken");
        session.playerId = reply.Text("playerId");
        if (reply.body.contains("expiresAt") && reply.body["expiresAt"].is_number_integer()) {
            session.expiresAt = reply.body["expiresAt"].get<std::int64_t>();
        }
        state.session = session;
        if (!state.store.Save(session)) {
            Log::Warning("The sign-in could not be kept for the next run: " + state.store.File().string());
        }
        return;
    }
    // The account is gone, and its sessions with it.
    if (kind == Kind::Deletion && reply.ok && state.session && state.session->authToken == tokenUsed) {
        state.session.reset();
        state.store.Clear();
        return;
    }
    // The service no longer knows the token (expired or revoked elsewhere): the player is signed out.
    if (!tokenUsed.empty() && reply.ErrorText("code") == protocol::error::NotSignedIn && state.session &&
        state.session->authToken == tokenUsed) {
        state.session.reset();
        state.store.Clear();
    }
}

// Runs on each pass of the worker loop and once from the constructor. Asking whether a check is
// due and marking it started share one lock, so two threads cannot both start one. The mark also
// keeps checks from piling up, as the loop passes many times while one is under way.
void HttpServiceClient::Tick() {
    if (!address) {
        return;
    }
    {
        const std::lock_guard lock(healthMutex);
        if (!health.IsDue(SteadySeconds())) {
            return;
        }
        health.CheckStarted();
    }
    const auto& ready = protocol::RequestOf(Route::Ready);
    HttpRequest request{ready.method == protocol::Method::Post, address->Url(ready.path), {}, {}, true};
    worker.Submit(std::move(request), [this](const HttpResponse& http) {
        // Stricter than an ordinary request: only a 200 whose JSON has the status "ok" counts, so
        // a web page from something else at that address marks the service as unavailable.
        bool healthy = false;
        if (http.failure == HttpFailure::None && http.status == 200) {
            const Json body = ParseReply(http.body);
            healthy = body.is_object() && body.value("status", Json()) == "ok";
        }
        Record(healthy, true);
    });
}

// isCheck must be true for the outcome of a check, since RecordCheck is what clears the mark set
// by Tick.
void HttpServiceClient::Record(bool reachable, bool isCheck) {
    bool changed = false;
    {
        const std::lock_guard lock(healthMutex);
        const double now = SteadySeconds();
        changed = isCheck ? health.RecordCheck(reachable, now) : health.RecordRequest(reachable, now);
    }
    if (!changed || !mainThread) {
        return;
    }
    mainThread->Post([weak = std::weak_ptr<MainState>(main), reachable] {
        auto state = weak.lock();
        // The flag may already have this value, because Disconnect resets the schedule apart from
        // it; the handler is called only for a real change.
        if (state && !state->closed && state->available != reachable) {
            state->available = reachable;
            if (state->onAvailability) {
                state->onAvailability(reachable);
            }
        }
    });
}

} // namespace zeroin::platform
