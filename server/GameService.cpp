/*
 * Answers the game's HTTP requests from a table of routes, on a network thread where memory is
 * enough and on a worker otherwise. Run wraps each request: Dispatch checks path, method, body and
 * session in that order, Answer picks the handler, and exceptions become error replies. Scores and
 * saves go through a batcher that commits them in groups and then updates the boards, so their
 * replies may come after the call has returned. A refresher thread replays other processes'
 * changes into the boards and drops revoked sessions from the cache. It starts last in the
 * constructor and is joined in the destructor, because it uses the other members.
 */
#include "server/GameService.hpp"

#include "protocol/EmailRule.hpp"
#include "server/BodyParser.hpp"
#include "server/Clock.hpp"
#include "server/RedisBoard.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <stdexcept>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

constexpr const char* SaveEvent = "SAVEJSONDATA_PLAYER";
constexpr const char* LoadEvent = "LOADJSONDATA_PLAYER";

// A revocation is recorded just before its transaction commits, by its process's clock: polls look this
// far back, which covers slow commits and clocks of several machines that disagree by less.
constexpr std::int64_t RevocationSlackMicros = 5LL * 1000000;
// Bodies larger than this are parsed on a worker, not on a network thread.
constexpr std::size_t InMemoryBodyBytes = 4096;
constexpr auto RefreshErrorLogInterval = std::chrono::seconds(10);

// Configuration gives durations in seconds while stored times are whole microseconds: 1.5 becomes
// 1500000, and what lies below a microsecond is cut off.
std::int64_t Micros(double seconds) {
    return static_cast<std::int64_t>(seconds * 1e6);
}

// The replace handler turns invalid UTF-8 into U+FFFD; with the default handler dump would throw,
// and a reply quoting bad client text would become a 500.
Response Json(int status, const json& body) {
    return Response{
        status, body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json", {}};
}

// Members of extra are merged into the error object beside code and message, and one with the same
// name as either would overwrite it.
Response Error(int status, std::string_view code, const std::string& message,
               const json& extra = json::object()) {
    json error = {{"code", std::string(code)}, {"message", message}};
    error.update(extra);
    return Json(status, {{"error", error}});
}

// A failed sign-in or registration also names the player id member, which is null: the client logs it.
Response AccountError(int status, std::string_view code, const std::string& message, const json& extra) {
    json error = {{"code", std::string(code)}, {"message", message}};
    error.update(extra);
    return Json(status, {{"playerId", nullptr}, {"error", error}});
}

// Thrown by the field readers and answered as a 400 naming the field.
struct FieldError {
    std::string field;
    std::string expected;
};

// The result refers into body, so it must not outlive the json it was read from. A missing member
// and one of another type give the same 400.
const std::string& StringField(const json& body, const char* name) {
    auto found = body.find(name);
    if (found == body.end() || !found->is_string()) {
        throw FieldError{name, "a string"};
    }
    return found->get_ref<const std::string&>();
}

std::int64_t IntegerField(const json& body, const char* name) {
    auto found = body.find(name);
    if (found == body.end()) {
        throw FieldError{name, "a whole number"};
    }
    // is_number_integer is true for unsigned values too, so the second test leaves just the signed
    // ones here. Unsigned values need the range check below: 9223372036854775807 passes,
    // 9223372036854775808 is refused instead of wrapping to a negative score. A fraction such as
    // 1.5 fails both tests.
    if (found->is_number_integer() && !found->is_number_unsigned()) {
        return found->get<std::int64_t>();
    }
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(found->get<std::uint64_t>());
    }
    throw FieldError{name, "a whole number from -2^63 to 2^63-1"};
}

// A NUL would end the text in some databases and not in others, so no stored name or key holds one.
bool HasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (const unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é" (C3 A9) is
        // one character. Code points are counted, which makes a letter followed by a combining
        // accent two.
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

// Addresses are one account whatever their case; the game's rule also accepts one trailing line break,
// which is not part of the address.
std::string NormaliseEmail(std::string email) {
    if (!email.empty() && email.back() == '\n') {
        email.pop_back();
        if (!email.empty() && email.back() == '\r') {
            email.pop_back();
        }
    }
    // Only ASCII letters are folded, independent of the locale; other bytes pass unchanged.
    // Changing this rule would leave accounts stored under the old form unreachable.
    for (auto& c : email) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return email;
}

// Which requests memory answers when their body is small: the others need a worker.
bool AnswersFromMemory(protocol::Route route) {
    using protocol::Route;
    // A true here is only a first guess: a handler may still throw NeedsWorker when the session is
    // not cached, the board is in Redis or stored data has to be loaded. There is no default
    // label, so a compiler can warn about a new route missing from the list; until it is added it
    // goes to a worker.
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
        return false;
    }
    return false;
}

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
    // Parsing without exceptions yields a discarded value for bad text, which is not an object and
    // so ends in the empty code below.
    const auto body = json::parse(response.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object() &&
        body["error"].contains("code") && body["error"]["code"].is_string()) {
        return body["error"]["code"].get<std::string>();
    }
    return "";
}

Response NotSignedIn() {
    return Error(401, error::NotSignedIn, "this request needs a valid, unexpired session token");
}

// The answer to a write of the group commit; its failure was logged by the batcher.
Response WriteAnswer(std::optional<WriteOutcome> outcome) {
    // An empty outcome means the batch was not committed. A save is answered with empty
    // scriptData, a score with whether it became the player's new best.
    if (!outcome) {
        return Error(500, error::Internal, "the server could not complete the request; nothing was changed");
    }
    switch (*outcome) {
    case WriteOutcome::AccountGone:
        return NotSignedIn();
    case WriteOutcome::Saved:
        return Json(200, {{"scriptData", json::object()}});
    case WriteOutcome::NewBest:
    case WriteOutcome::NotBest:
        break;
    }
    return Json(200, {{"scriptData", {{"newBest", *outcome == WriteOutcome::NewBest}}}});
}

} // namespace

GameService::GameService(const ServerConfig& config, Storage& storage, Log& log, Metrics& metrics)
    : config(config),
      storage(storage),
      log(log),
      metrics(metrics),
      attemptIds(std::random_device{}()),
      authLimiter(config.authRatePerSecond, config.authBurst),
      sessions(config.sessionCacheEntries),
      batcher(
          storage, config.writeBatchMaxWrites,
          std::chrono::microseconds(static_cast<std::int64_t>(config.writeBatchDelayMilliseconds * 1000)),
          [this](const auto& writes, const auto& outcomes) { AfterCommit(writes, outcomes); }, log) {
    // The client is made before the boards because each RedisBoard is handed a reference to it.
    if (!config.redisAddress.empty()) {
        redis = std::make_unique<RedisClient>(config.redisAddress);
    }
    for (const auto& board : config.leaderboards) {
        std::unique_ptr<Board> leaderboard;
        if (redis) {
            leaderboard =
                std::make_unique<RedisBoard>(board.shortCode, storage, *redis, config.redisKeyPrefix, log);
        } else {
            leaderboard = std::make_unique<Leaderboard>(
                board.shortCode, storage, static_cast<std::size_t>(config.limits.maxEntryCount));
            // An in-memory board starts empty, so it is filled from storage here, before the
            // constructor returns and the first request can read it.
            leaderboard->CatchUp();
        }
        // The event map borrows the board that the boards map owns. The move on the next line
        // hands over ownership without moving the board itself, so the pointer stays good.
        scoreEvents[board.scoreEvent] = leaderboard.get();
        boards[board.shortCode] = std::move(leaderboard);
    }
    PurgeNowAndThen(NowMicros());
    // Started last: from here on another thread uses the boards, the session cache and storage, so
    // the maps must be complete and are not changed again.
    refresher = std::thread([this] { Refresh(); });
}

GameService::~GameService() {
    {
        // The flag is set under the mutex the refresher waits with; otherwise it could change
        // between the refresher's test and its sleep, and the wake-up would be lost for a whole
        // interval.
        const std::lock_guard lock(refreshMutex);
        stopping = true;
    }
    refreshWake.notify_all();
    refresher.join();
}

void GameService::Refresh() {
    // No mark yet, so the first round replays the boards whatever the database reports.
    std::optional<std::int64_t> lastMark;
    std::int64_t revokedSince = NowMicros();
    auto nextRevocationPoll = std::chrono::steady_clock::now();
    auto lastErrorLog = std::chrono::steady_clock::time_point{};
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(config.boardRefreshMilliseconds));
    std::unique_lock lock(refreshMutex);
    // The wait returns true only when stopping is set, which ends the loop; a timeout returns
    // false and runs a round.
    while (!refreshWake.wait_for(lock, interval, [this] { return stopping; })) {
        // The mutex is released during database work, so the destructor can set the flag at once.
        // It still waits in join for the running round to end.
        lock.unlock();
        try {
            // The three loop variables go in by reference and are advanced step by step, so a
            // round that throws leaves the later ones as they were and the next round takes up
            // from there.
            RefreshOnce(lastMark, revokedSince, nextRevocationPoll);
        } catch (const std::exception& e) {
            // The database is away: reads go on from memory, and the next round tries again.
            const auto now = std::chrono::steady_clock::now();
            if (now - lastErrorLog >= RefreshErrorLogInterval) {
                lastErrorLog = now;
                log.Error("refresh", {{"what", e.what()}, {"note", "logged at most every 10 s"}});
            }
        }
        lock.lock();
    }
}

void GameService::RefreshOnce(std::optional<std::int64_t>& lastMark, std::int64_t& revokedSince,
                              std::chrono::steady_clock::time_point& nextRevocationPoll) {
    // The mark is read before the changes, so a commit between the two is caught now or next round.
    const auto mark = storage.ChangeMark();
    // Without a mark there is nothing to compare, so the round counts as changed and replays
    // instead of risking stale boards.
    const bool changed = !mark || mark != lastMark;
    for (auto& [code, board] : boards) {
        // A board in Redis asks Redis itself whether it needs a replay (at most once a second).
        if (changed || !board->InMemory()) {
            board->CatchUp();
        }
    }
    // Reached only when every CatchUp above returned. Had one thrown, the old mark would stay and
    // the next round would replay again.
    lastMark = mark;
    if (std::chrono::steady_clock::now() < nextRevocationPoll) {
        return;
    }
    // Taken before the query, so a revocation recorded while the query runs falls into the next
    // window and is not skipped.
    const auto started = NowMicros();
    for (const auto& revocation : storage.RevocationsSince(revokedSince - RevocationSlackMicros)) {
        auto key = std::make_tuple(revocation.at, revocation.tokenHash, revocation.playerId);
        // Consecutive windows overlap by the slack, so the same row comes back in several polls.
        // The set lets it act once; time, token hash and player together tell rows apart.
        if (!appliedRevocations.insert(std::move(key)).second) {
            continue; // seen in an earlier poll of the overlapping window
        }
        if (revocation.tokenHash.empty()) {
            // A deletion, by another process or an operator's command: boards in Redis drop the player
            // here too, should its process have failed to.
            sessions.ForgetPlayer(revocation.playerId);
            for (auto& [code, board] : boards) {
                if (!board->InMemory()) {
                    board->Removed(revocation.playerId);
                }
            }
        } else {
            sessions.Forget(revocation.tokenHash);
        }
    }
    revokedSince = started;
    // Entries older than the next window's start cannot be needed again, which keeps the set
    // small. With revokedSince at 100 s the next poll asks from 95 s: an entry of 94 s is dropped,
    // one of 97 s is kept.
    std::erase_if(appliedRevocations,
                  [&](const auto& key) { return std::get<0>(key) <= revokedSince - RevocationSlackMicros; });
    // Counted from the end of the poll, so a slow query does not make the next one due at once. If
    // the query throws, this is not reached and the next round polls again over the same span.
    nextRevocationPoll = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double, std::milli>(config.revocationPollMilliseconds));
}

std::string GameService::StoredAddress(const std::string& userName) {
    return NormaliseEmail(userName);
}

// The prefix keeps addresses apart from the "client:" subjects that Authenticate counts in the
// same storage. The address must already be in stored form, or its failures would be counted under
// another name.
std::string GameService::LockoutSubjectOf(const std::string& storedAddress) {
    return "address:" + storedAddress;
}

// Unknown paths share one label, so clients requesting random paths cannot make the set of metric
// labels grow.
std::string GameService::RouteLabel(const std::string& path) {
    const auto* request = protocol::FindRequest(path);
    return request ? std::string(request->path) : "other";
}

// The result can be dereferenced unchecked: without a later reply, Write waits for the commit and
// returns its answer, so Run gives an empty result for no request. With blocking allowed,
// NeedsWorker is not thrown either.
Response GameService::Handle(const Request& request) {
    return *Run(request, true, nullptr);
}

// True means the reply was made or will be made by the batcher once the write is settled. False
// means no reply was made and nothing was recorded; the caller has to pass the same request to
// Handle on a worker.
bool GameService::HandleWithoutBlocking(const Request& request, const Reply& reply) {
    try {
        if (auto response = Run(request, false, &reply)) {
            reply(std::move(*response));
        }
        return true;
    } catch (const NeedsWorker&) {
        return false;
    }
}

void GameService::FlushWrites() {
    batcher.Flush();
}

// Given to the batcher as its commit callback. outcomes[i] belongs to writes[i], and outcomes
// other than a new best leave the boards alone.
void GameService::AfterCommit(const std::vector<BatchedWrite>& writes,
                              const std::vector<WriteOutcome>& outcomes) {
    // The writers' next reads see their new bests: the boards they reached take them before the answers.
    std::map<Board*, std::vector<RankKey>> reached;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (outcomes[i] == WriteOutcome::NewBest) {
            // The name was taken from a board of this map in Event, so the lookup finds one. The
            // key uses the time carried by the write, not the time of the commit, so that board
            // and stored row rank alike. Grouping by board gives each one a single Committed call
            // per batch.
            reached[FindBoard(writes[i].board)].push_back(
                RankKey{writes[i].score, writes[i].now, writes[i].playerId});
        }
    }
    for (auto& [board, bests] : reached) {
        board->Committed(bests);
    }
}

// An empty result means the reply follows through later. NeedsWorker has to pass the handlers
// below to reach HandleWithoutBlocking, so it must not derive from std::exception.
std::optional<Response> GameService::Run(const Request& request, bool mayBlock, const Reply* later) {
    const auto started = std::chrono::steady_clock::now();
    Reply finishing;
    if (later) {
        // This can run on the batcher's side after Run has returned and the request is gone, so it
        // owns copies of all it needs. Since started is kept, the recorded time includes the wait
        // for the commit.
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
        // The exception gives both the message and the field member: a text SCORE yields "SCORE"
        // must be a whole number, with field set to SCORE.
        response =
            Error(400, error::BadField, "\"" + e.field + "\" must be " + e.expected, {{"field", e.field}});
    } catch (const AccountGone&) {
        response = Error(401, error::NotSignedIn, "this request needs a valid, unexpired session token");
    } catch (const std::exception& e) {
        // The cause goes to the log only; the client gets a general message, since exception text
        // may hold details of the database.
        log.Error("internal", {{"route", RouteLabel(request.path)}, {"what", e.what()}});
        response =
            Error(500, error::Internal, "the server could not complete the request; nothing was changed");
    }
    // A deferred reply is recorded by finishing instead, so no request is counted twice.
    if (response) {
        Record(request.method, request.path, request.clientAddress, started, *response);
    }
    return response;
}

void GameService::Record(const std::string& method, const std::string& path, const std::string& client,
                         std::chrono::steady_clock::time_point started, const Response& response) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto route = RouteLabel(path);
    // Metrics take the probes too; only the log line below leaves them out.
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

std::optional<Response> GameService::Dispatch(const Request& request, bool mayBlock, const Reply* later) {
    const auto* row = protocol::FindRequest(request.path);
    if (!row) {
        // For an unknown path RouteLabel gives "other", so the message reads "no such request:
        // other" and does not echo what the client sent.
        return Error(404, error::NotFound, "no such request: " + RouteLabel(request.path));
    }
    if (!protocol::Allows(*row, request.method)) {
        return Error(405, error::MethodNotAllowed,
                     std::string(row->path) + " takes " + std::string(protocol::MethodName(row->method)));
    }
    const bool readsBody = row->body == protocol::Body::Object;
    // Decided before parsing, so a request bound for a worker is not parsed twice. An Event body
    // of 4096 bytes stays on the network thread, one of 4097 moves; for routes that read no body
    // its size does not matter.
    if (!mayBlock &&
        (!AnswersFromMemory(row->route) || (readsBody && request.body.size() > InMemoryBodyBytes))) {
        throw NeedsWorker{};
    }
    // Filled in as the checks pass: body stays null for routes that take none, and token or player
    // is set only for the matching session kind. It is used within this call and not kept.
    Call call{request, json(), std::nullopt, std::nullopt, mayBlock, later};
    if (readsBody) {
        // The body is checked before the session, so a malformed body is reported as such even
        // when the token is missing or expired.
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

// Token and player are dereferenced unchecked. The request table must therefore mark Event,
// PlayerEntries and DeleteAccount as needing a player and SignOut as needing a token; another
// session kind there would read an empty optional.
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
    }
    throw std::logic_error("a request of the table has no handler");
}

std::optional<std::string> GameService::BearerToken(const Request& request) const {
    constexpr std::string_view prefix = "Bearer ";
    // The scheme is compared exactly, with its capital letter and one space, so "bearer x" counts
    // as no token.
    if (!request.authorization.starts_with(prefix)) {
        return std::nullopt;
    }
    auto token = request.authorization.substr(prefix.size());
    // Tokens from NewToken have 43 characters; another length cannot match, so it is turned away
    // without hashing or a database lookup. The characters themselves are not checked, as a wrong
    // token simply finds no session.
    if (token.size() != 43) {
        return std::nullopt;
    }
    return token;
}

std::optional<std::int64_t> GameService::SessionPlayer(const Request& request, bool mayBlock) {
    const auto token = BearerToken(request);
    if (!token) {
        return std::nullopt;
    }
    const auto hash = Credentials::HashToken(*token);
    const auto now = NowMicros();
    // Cache and database are both searched by the hash and the current time. Only sessions that
    // were found get cached, so an unknown token costs a database lookup, and with it a worker,
    // each time.
    if (const auto cached = sessions.Find(hash, now)) {
        return cached;
    }
    if (!mayBlock) {
        throw NeedsWorker{};
    }
    // Read before the lookup: if the session is revoked while the query runs, the generation lets
    // Put notice it and not bring the session back. Reading it afterwards would lose that.
    const auto generation = sessions.Generation();
    const auto session = storage.FindSession(hash, now);
    if (!session) {
        return std::nullopt;
    }
    sessions.Put(hash, session->playerId, session->expiresAt, generation);
    return session->playerId;
}

// Shared end of sign-in and registration. The token itself appears only in this reply; storage and
// cache get its hash, so a lost token cannot be recovered, only replaced by signing in again.
Response GameService::SignedIn(const AccountRecord& account) {
    const auto token = Credentials::NewToken();
    const auto now = NowMicros();
    PurgeNowAndThen(now);
    const auto expiresAt = now + Micros(config.sessionTtlSeconds);
    const auto hash = Credentials::HashToken(token);
    const auto generation = sessions.Generation();
    // Stored first and cached second: if the insert throws, the cache holds no session the
    // database does not know.
    storage.CreateSession(hash, account.id, expiresAt);
    sessions.Put(hash, account.id, expiresAt, generation);
    // The reply gives the expiry in whole seconds, rounded down: 1700000000999999 becomes
    // 1700000000, so the client never counts on a session longer than the server does. The id goes
    // out as text, because many JSON readers lose digits of integers above 2^53.
    return Json(200, {{"playerId", std::to_string(account.id)},
                      {"displayName", account.displayName},
                      {"authToken", token},
                      {"expiresAt", expiresAt / 1000000}});
}

std::int64_t GameService::NewAttemptId() {
    // Drawing a number changes the generator's state, so concurrent sign-ins take turns. The shift
    // drops one bit, which keeps a 64-bit draw from turning negative in the signed id.
    const std::lock_guard lock(attemptMutex);
    return static_cast<std::int64_t>(attemptIds() >> 1);
}

void GameService::PurgeNowAndThen(std::int64_t now) {
    // Expired sessions and spent lockout entries are deleted at most every ten minutes, by one request.
    constexpr std::int64_t interval = 600LL * 1000000;
    auto last = lastPurge.load();
    // Of several threads that read the same old time, one wins the exchange and purges; the others
    // see it fail and leave. With the last purge at 1000 s, a call at 1599 s returns and one at
    // 1600 s purges.
    if (now - last < interval || !lastPurge.compare_exchange_strong(last, now)) {
        return;
    }
    storage.PurgeExpired(now, Micros(config.lockoutWindowSeconds));
}

Response GameService::Authenticate(const json& body, const std::string& client) {
    // The cheap refusals come first: rate, fields, address and length are settled before storage
    // is asked or a costly password hash is computed.
    if (!authLimiter.Allow(client, std::chrono::steady_clock::now())) {
        auto response =
            Error(429, error::RateLimited, "too many sign-in requests from this address; try again shortly");
        response.headers.emplace_back("Retry-After", "1");
        return response;
    }
    const auto& userName = StringField(body, "userName");
    const auto& password = StringField(body, "password");
    // The address is checked as sent, since the rule itself accepts the trailing line break;
    // NormaliseEmail removes that afterwards.
    if (HasNul(userName) || !zeroin::protocol::IsEmailValid(userName)) {
        return AccountError(400, error::InvalidEmail, "the user name is not a valid e-mail address",
                            {{error::DetailsMember, error::InvalidEmail}});
    }
    if (password.size() > config.limits.maxPasswordBytes) {
        return AccountError(400, error::PasswordTooLong, "the password is too long",
                            {{error::DetailsMember, error::PasswordTooLong}});
    }
    const auto email = NormaliseEmail(userName);
    // Failures count against both subjects: many clients guessing at one address meet the address
    // limit, one client trying many addresses meets its own. The address has to stay first, as the
    // successful path below passes on the front one.
    const std::vector<SignInSubject> subjects = {{LockoutSubjectOf(email), config.lockoutFailuresPerAddress},
                                                 {"client:" + client, config.lockoutFailuresPerClient}};
    const auto locked = [] {
        return AccountError(423, error::Locked,
                            "too many failed sign-ins; this account is locked for a while",
                            {{error::DetailsMember, error::Locked}});
    };
    // The check is reserved before the password is looked at, so concurrent guesses cannot run more
    // checks than the limit allows.
    const auto attempt = NewAttemptId();
    // A refusal here gives the locked reply without looking at the password, so even the right one
    // is turned away. From here on each way out must settle the reserved attempt with a pass or a
    // fail.
    if (!storage.ReserveSignInCheck(attempt, subjects, NowMicros(), Micros(config.lockoutWindowSeconds))) {
        return locked();
    }
    bool verified = false;
    std::optional<AccountRecord> account;
    try {
        // Both branches run one password verification, so the time taken does not show whether the
        // account exists; the reply for a wrong password and an unknown address is the same as
        // well.
        account = storage.FindAccountByEmail(email);
        if (account) {
            verified = credentials.VerifyPassword(account->passwordHash, password);
        } else {
            credentials.VerifyDummy(password);
        }
    } catch (...) {
        // An exception says nothing about the password, so the attempt is not settled as a
        // failure; otherwise a database outage would push players towards a lockout.
        storage.PassSignInCheck(attempt, "");
        throw;
    }
    if (!verified) {
        // Computed after the hash check, so the lock lasts its full time from the failure. When
        // this failure is the one that reaches a limit, the client is told of the lock at once
        // instead of getting a 401.
        const auto lockedUntil = NowMicros() + Micros(config.lockoutDurationSeconds);
        if (storage.FailSignInCheck(attempt, subjects, lockedUntil)) {
            log.Info("lockout", {{"client", client}});
            return locked();
        }
        return AccountError(401, error::Unrecognised, "the address and password do not match an account",
                            {{error::DetailsMember, error::Unrecognised}});
    }
    // Only the address is named, not the client: signing in to one's own account is no statement
    // about failures the same client caused at other addresses.
    storage.PassSignInCheck(attempt, subjects.front().name);
    return SignedIn(*account);
}

Response GameService::Register(const json& body, const std::string& client) {
    // The limiter is the one Authenticate uses, so sign-ins and registrations of a client draw on
    // the same allowance.
    if (!authLimiter.Allow(client, std::chrono::steady_clock::now())) {
        auto response =
            Error(429, error::RateLimited, "too many sign-in requests from this address; try again shortly");
        response.headers.emplace_back("Retry-After", "1");
        return response;
    }
    const auto& userName = StringField(body, "userName");
    const auto& password = StringField(body, "password");
    const auto& displayName = StringField(body, "displayName");
    if (HasNul(userName) || !zeroin::protocol::IsEmailValid(userName)) {
        return AccountError(400, error::InvalidEmail, "the user name is not a valid e-mail address",
                            {{error::UserNameMember, error::InvalidDetail}});
    }
    // The minimum counts characters and the maximum below counts bytes: "éééé" is 4 characters but
    // 8 bytes, so accented letters do not make a short password pass.
    if (CharacterCount(password) < config.limits.minPasswordChars) {
        return AccountError(400, error::PasswordTooShort,
                            "the password needs at least " + std::to_string(config.limits.minPasswordChars) +
                                " characters",
                            {{error::PasswordMember, error::TooShortDetail}});
    }
    if (password.size() > config.limits.maxPasswordBytes) {
        return AccountError(400, error::PasswordTooLong, "the password is too long",
                            {{error::PasswordMember, error::TooLongDetail}});
    }
    const auto nameLength = CharacterCount(displayName);
    // Length is in code points and spaces count, so a name of one space is accepted. A name with a
    // NUL gets the same answer as one of wrong length.
    if (nameLength == 0 || nameLength > config.limits.maxDisplayNameChars || HasNul(displayName)) {
        return AccountError(400, error::InvalidDisplayName,
                            "the display name needs 1 to " +
                                std::to_string(config.limits.maxDisplayNameChars) + " characters",
                            {{error::DisplayNameMember, error::InvalidDetail}});
    }
    const auto email = NormaliseEmail(userName);
    const auto taken = [] {
        return AccountError(409, error::Taken, "an account with this address exists",
                            {{error::UserNameMember, error::TakenDetail}});
    };
    // Spares the costly hash for an address already in use. It does not decide the matter: two
    // registrations can both pass here, and CreateAccount settles which one gets the address.
    if (storage.FindAccountByEmail(email)) {
        return taken();
    }
    const auto hash = credentials.HashPassword(password);
    const auto id = storage.CreateAccount(email, hash, displayName, NowMicros());
    // No id means the address was taken between the check above and the insert; the client gets
    // the same 409.
    if (!id) {
        return taken();
    }
    // Registration reserved no check, so 0 stands where an attempt id would. The address is named
    // as after a successful sign-in, in the same form Authenticate counts it under.
    storage.PassSignInCheck(0, LockoutSubjectOf(email));
    // The password hash and the last two members are left empty because SignedIn reads only the id
    // and the display name.
    return SignedIn(AccountRecord{*id, email, "", displayName, "", ""});
}

// Only a StorageError means not ready and gives 503; another exception goes on to Run and becomes
// a 500.
Response GameService::Ready() {
    try {
        storage.Ping();
    } catch (const StorageError& e) {
        log.Error("not_ready", {{"what", e.what()}});
        return Error(503, error::NotReady, "the database cannot be reached; sign-in cannot work now");
    }
    return Json(200, {{"status", "ok"}});
}

// The result of the deletion is not looked at, so signing out twice or with an expired token also
// gets a 200.
Response GameService::SignOut(const std::string& token) {
    // Forgotten after the database: a lookup that read the session before the deletion cannot put it
    // back (see SessionCache::Generation).
    const auto hash = Credentials::HashToken(token);
    storage.DeleteSession(hash, NowMicros());
    sessions.Forget(hash);
    return Json(200, json::object());
}

Response GameService::DeleteAccount(std::int64_t playerId) {
    // The database goes first: if it throws, sessions and boards stay as they were. Other
    // processes learn of the deletion from its revocation record, which their RefreshOnce picks
    // up.
    storage.DeleteAccount(playerId, NowMicros());
    sessions.ForgetPlayer(playerId);
    for (auto& [code, board] : boards) {
        board->Removed(playerId);
    }
    log.Info("account_deleted", {{"playerId", playerId}});
    return Json(200, {{"deleted", true}});
}

// The key decides the work: the two fixed data events save or load a JSON object under KEY, and
// other keys are looked up among the configured score events. Saves and scores end in Write, so
// their reply may come later.
std::optional<Response> GameService::Event(const json& body, std::int64_t playerId, bool mayBlock,
                                           const Reply* later) {
    const auto& eventKey = StringField(body, "eventKey");
    json attributes = json::object();
    if (body.contains("attributes")) {
        if (!body["attributes"].is_object()) {
            throw FieldError{"attributes", "an object"};
        }
        // Copied so that a request without attributes can go on with an empty object; the field
        // readers then report what is missing.
        attributes = body["attributes"];
    }
    if (attributes.size() > config.limits.maxAttributes) {
        return Error(400, error::TooManyAttributes,
                     "an event takes at most " + std::to_string(config.limits.maxAttributes) + " attributes");
    }
    if (eventKey == SaveEvent || eventKey == LoadEvent) {
        const auto& key = StringField(attributes, "KEY");
        if (key.empty() || key.size() > config.limits.maxKeyBytes || HasNul(key)) {
            return Error(400, error::InvalidKey,
                         "\"KEY\" needs 1 to " + std::to_string(config.limits.maxKeyBytes) +
                             " bytes and no U+0000");
        }
        if (eventKey == LoadEvent) {
            // Loading reads the database each time. The key has been checked by now, so a bad one
            // is refused without taking up a worker.
            if (!mayBlock) {
                throw NeedsWorker{};
            }
            json scriptData = json::object();
            // Data comes back under its own key: KEY "slot1" gives {"scriptData":{"slot1":{...}}}.
            // If nothing is stored, scriptData stays empty and the reply is still a 200.
            if (const auto stored = storage.LoadData(playerId, key)) {
                scriptData[key] = json::parse(*stored);
            }
            return Json(200, {{"scriptData", scriptData}});
        }
        auto data = attributes.find("DATA");
        if (data == attributes.end() || !data->is_object()) {
            throw FieldError{"DATA", "an object"};
        }
        // The limit applies to the compact text that gets stored, not to what was sent: { "a" : 1
        // } has 11 bytes in the request but counts as the 7 of {"a":1}.
        const auto text = data->dump();
        if (text.size() > config.limits.maxDataBytes) {
            return Error(413, error::DataTooLarge,
                         "\"DATA\" is larger than " + std::to_string(config.limits.maxDataBytes) + " bytes");
        }
        return Write(BatchedWrite{BatchedWrite::Kind::Save, playerId, NowMicros(), "", 0, key, text,
                                  config.keepDataVersions},
                     mayBlock, later);
    }
    const auto found = scoreEvents.find(eventKey);
    if (found == scoreEvents.end()) {
        return Error(400, error::UnknownEvent, "no event is configured with this code",
                     {{"eventKey", eventKey}});
    }
    const auto score = IntegerField(attributes, "SCORE");
    Board& board = *found->second;
    // A board in Redis is asked over the network for the player's key, which a network thread must
    // not wait for.
    if (!board.InMemory() && !mayBlock) {
        throw NeedsWorker{};
    }
    // One time serves for the comparison and the write, and AfterCommit builds the board's key
    // from it again. Taking a second reading would let the key compared differ from the key
    // stored.
    const auto now = NowMicros();
    // The board holds every committed row of this process and, within the refresh interval, of the
    // others (in Redis: of every process at once); a score that does not beat the row there cannot beat
    // the stored one.
    std::optional<RankKey> stored;
    try {
        stored = board.KeyOf(playerId);
    } catch (const StorageError&) {
        // Redis is away: the database decides.
    }
    // Answers most repeated low scores without a write. It only ever refuses: a player without a
    // row, or a score that ranks before the known one, goes to the database, whose outcome decides
    // newBest.
    if (stored && !RanksBefore(RankKey{score, now, playerId}, *stored)) {
        return Json(200, {{"scriptData", {{"newBest", false}}}});
    }
    return Write(BatchedWrite{BatchedWrite::Kind::Score, playerId, now, board.ShortCode(), score, "", "", 0},
                 mayBlock, later);
}

std::optional<Response> GameService::Write(BatchedWrite write, bool mayBlock, const Reply* later) {
    if (later) {
        // The callback copies the reply function, because later points at a local of Run that is
        // gone by the time the batch commits.
        batcher.Submit(std::move(write), [reply = *later](std::optional<WriteOutcome> outcome) {
            reply(WriteAnswer(outcome));
        });
        return std::nullopt;
    }
    if (!mayBlock) {
        throw NeedsWorker{};
    }
    // A worker waits for the batch too: with every score and save written by the one committer, no two
    // write transactions of this process wait for each other's lock.
    std::promise<std::optional<WriteOutcome>> committed;
    // The callback refers to the promise on this stack, so the function must not return before the
    // result is there; get() below holds it until then.
    auto outcome = committed.get_future();
    batcher.Submit(std::move(write),
                   [&committed](std::optional<WriteOutcome> result) { committed.set_value(result); });
    return WriteAnswer(outcome.get());
}

Board* GameService::FindBoard(const std::string& shortCode) {
    auto found = boards.find(shortCode);
    return found == boards.end() ? nullptr : found->second.get();
}

Response GameService::TopEntries(const json& body, bool mayBlock) {
    const auto& code = StringField(body, "leaderboardShortCode");
    const auto count = IntegerField(body, "entryCount");
    Board* board = FindBoard(code);
    if (!board) {
        return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                     {{"leaderboardShortCode", code}});
    }
    // Checked before the count is cast to an unsigned type below, where a negative number would
    // turn into a huge one.
    if (count < 1 || count > config.limits.maxEntryCount) {
        return Error(400, error::BadEntryCount,
                     "\"entryCount\" must be from 1 to " + std::to_string(config.limits.maxEntryCount),
                     {{"leaderboardShortCode", code}});
    }
    if (!board->InMemory() && !mayBlock) {
        throw NeedsWorker{};
    }
    // The rows are kept rendered; the reply is the first of them in the shape Json() gives (members in
    // name order).
    const auto rendered = board->RenderedTop(static_cast<std::size_t>(count));
    // A board can hold fewer rows than were asked for, and the rendered list can be longer: asking
    // for 10 gives 3 rows from a list of 3 and 10 from a list of 50.
    const auto rows = std::min(static_cast<std::size_t>(count), rendered->size());
    std::string text = "{\"data\":[";
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) {
            text.push_back(',');
        }
        text += (*rendered)[i];
    }
    // The code goes through json for its quotes and escapes. Rows A and B of board X come out as
    // {"data":[A,B],"leaderboardShortCode":"X"}; with no rows data is an empty array.
    text +=
        "],\"leaderboardShortCode\":" + json(code).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
    return Response{200, std::move(text), "application/json", {}};
}

Response GameService::PlayerEntries(const json& body, std::int64_t playerId, bool mayBlock) {
    auto found = body.find("leaderboards");
    if (found == body.end() || !found->is_array()) {
        throw FieldError{"leaderboards", "an array of short codes"};
    }
    if (found->size() > config.limits.maxLeaderboardsPerQuery) {
        return Error(400, error::TooManyLeaderboards,
                     "at most " + std::to_string(config.limits.maxLeaderboardsPerQuery) +
                         " leaderboards per query");
    }
    // Two passes: the first checks every code and whether a worker is needed, the second reads.
    // One unknown code thus refuses the whole query, and no board is read in vain before moving to
    // a worker.
    std::vector<Board*> wanted;
    for (const auto& code : *found) {
        if (!code.is_string()) {
            throw FieldError{"leaderboards", "an array of short codes"};
        }
        Board* board = FindBoard(code.get<std::string>());
        if (!board) {
            return Error(400, error::UnknownLeaderboard, "no leaderboard has this short code",
                         {{"leaderboardShortCode", code}});
        }
        if (!board->InMemory() && !mayBlock) {
            throw NeedsWorker{};
        }
        wanted.push_back(board);
    }
    json data = json::object();
    for (Board* board : wanted) {
        const auto entry = board->EntryOf(playerId);
        // A board the player has no row on is left out of the reply; if that holds for all of
        // them, data is an empty object.
        if (!entry) {
            continue;
        }
        // Members are named by short code, so a code listed twice appears once in the reply,
        // though both count towards the limit above.
        data[board->ShortCode()] = {{"rank", entry->rank},
                                    {"SCORE", entry->key.score},
                                    {"userName", entry->displayName},
                                    {"userId", std::to_string(playerId)},
                                    {"city", entry->city},
                                    {"country", entry->country}};
    }
    return Json(200, {{"data", data}});
}

} // namespace zeroin::server
