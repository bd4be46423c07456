#pragma once

#include "protocol/Requests.hpp"
#include "rules/PlayRecord.hpp"
#include "rules/Replay.hpp"
#include "server/Config.hpp"
#include "server/Credentials.hpp"
#include "server/Leaderboard.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"
#include "server/RateLimiter.hpp"
#include "server/RedisClient.hpp"
#include "server/SessionCache.hpp"
#include "server/Storage.hpp"
#include "server/TicketBatcher.hpp"
#include "server/WriteBatcher.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace zeroin::server {

struct Request {
    std::string method;
    std::string path;
    std::string body;
    std::string clientAddress;
    std::string authorization;
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

// Where the UTC day ("2027-01-02") starts, in microseconds since the Unix epoch.
std::int64_t DayStart(const std::string& day);

// The refusal of a play whose ticket could not be spent (PlayVerification.cpp); nothing for Spent.
std::optional<Response> TicketRefusal(TicketSpend outcome);

// A score event's play, read and replayed; its ticket is not spent yet.
struct CheckedPlay {
    rules::PlayRecord record;
    rules::ReplayResult replay;
};

// Every request of the protocol, independent of the transport. Thread-safe. Handle() may block (storage
// and password hashing), so the network threads hand requests to workers; HandleWithoutBlocking() never
// does: it answers from memory what memory can (health, the leaderboards, signed-in reads whose session
// is cached, a score that is not a new best) and hands scores and saves of cached sessions to the group
// commit, which answers them once committed.
class GameService {
public:
    // The storage must be migrated already; the leaderboards are rebuilt from it here, and a refresher
    // thread keeps them and the session cache up with other processes' writes.
    GameService(const ServerConfig& config, Storage& storage, Log& log, Metrics& metrics);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    using Reply = std::function<void(Response)>;

    Response Handle(const Request& request);
    // False when the request needs a worker (and then reply is not called). Otherwise reply gets the
    // answer: at once, or from the group commit's thread.
    bool HandleWithoutBlocking(const Request& request, const Reply& reply);
    // Returns once every write handed to the group commit so far has been answered.
    void FlushWrites();

    // A known route's path, or "other": bounded label values for the metrics.
    static std::string RouteLabel(const std::string& path);
    // An address as accounts store it (case folded), and the name its lockout entries are kept under.
    static std::string StoredAddress(const std::string& userName);
    static std::string LockoutSubjectOf(const std::string& storedAddress);

private:
    using json = nlohmann::json;

    // Thrown where a request handled in memory would block.
    struct NeedsWorker {};

    // What a request's handler gets once its row's rules are met: the body and the session as the row
    // asks for them.
    struct Call {
        const Request& request;
        json body;
        std::optional<std::string> token;
        std::optional<std::int64_t> player;
        bool mayBlock = true;
        const Reply* later = nullptr;
    };

    // RequestDispatch.cpp. Nothing when the answer goes to later instead (a batched write).
    std::optional<Response> Run(const Request& request, bool mayBlock, const Reply* later);
    // Applies the rules of the request's row in protocol/Requests.hpp, then runs its handler.
    std::optional<Response> Dispatch(const Request& request, bool mayBlock, const Reply* later);
    std::optional<Response> Answer(protocol::Route route, const Call& call);
    Response Ready();

    // RequestLog.cpp.
    void Record(const std::string& method, const std::string& path, const std::string& client,
                std::chrono::steady_clock::time_point started, const Response& response);

    // AccountRequests.cpp.
    Response Authenticate(const json& body, const std::string& client);
    Response Register(const json& body, const std::string& client);
    Response SignOut(const std::string& token);
    Response DeleteAccount(std::int64_t playerId);
    std::int64_t NewAttemptId();

    // SessionTokens.cpp.
    std::optional<std::string> BearerToken(const Request& request) const;
    std::optional<std::int64_t> SessionPlayer(const Request& request, bool mayBlock);
    Response SignedIn(const AccountRecord& account);
    void PurgeNowAndThen(std::int64_t now);

    // EventRequests.cpp, SaveRequests.cpp.
    std::optional<Response> Event(const json& body, std::int64_t playerId, bool mayBlock, const Reply* later);
    std::optional<Response> Save(const json& attributes, std::int64_t playerId, bool mayBlock,
                                 const Reply* later);
    Response Load(const json& attributes, std::int64_t playerId, bool mayBlock);

    // BoardRequests.cpp. All three need a worker when the boards are not in memory (in Redis).
    std::optional<Response> PostScore(const std::string& eventKey, const json& attributes,
                                      std::int64_t playerId, bool mayBlock, const Reply* later);
    Response TopEntries(const json& body, bool mayBlock);
    Response PlayerEntries(const json& body, std::int64_t playerId, bool mayBlock);
    // The query's "period" for the board: its default when the body names none; throws FieldError for
    // one the board does not have.
    static Period PeriodOf(const json& body, const std::string& code);

    // PeriodBoards.cpp. Each board's periods that hold the present; a period's board is made when the
    // period starts (by the refresher, or by the first request that needs it) and dropped when it ends.
    struct CurrentBoards {
        std::vector<BoardPeriod> periods;
        std::vector<std::shared_ptr<Board>> boards;
    };
    bool IsBoard(const std::string& code) const { return boards.contains(code); }
    // The board of the code's period that holds now; nothing for an unknown code or a period the board
    // does not have. Making a period's board blocks: without mayBlock that needs a worker.
    std::shared_ptr<Board> FindBoard(const std::string& code, Period period, std::int64_t now, bool mayBlock);
    // The board of that period while it is one that holds the present, else nothing.
    std::shared_ptr<Board> BoardOf(const BoardPeriod& where);
    // Every current period's board of every leaderboard.
    std::vector<std::shared_ptr<Board>> AllBoards();
    // Makes the boards of the periods that started by now.
    void RollOver(std::int64_t now);
    std::shared_ptr<Board> MakeBoard(const BoardPeriod& where);

    // PlayRequests.cpp.
    Response StartPlay(const json& body, std::int64_t playerId);
    // The clock of the daily challenge, the UTC day it is on now ("2027-01-02"), and the day's seed.
    std::int64_t DailyNow() const;
    std::string DailyDay() const;
    std::int64_t DailySeedOf(const std::string& day);

    // PlayVerification.cpp. A score event's play: read, checked and replayed at once, its ticket spent
    // through the ticket group commit, then ranked (or refused). Answered later when there is a later.
    std::optional<Response> PostPlay(const std::string& code, const json& attributes, std::int64_t playerId,
                                     bool mayBlock, const Reply* later);
    // Spends the ticket in a transaction of its own (a daily's, or a refused play's), then answers.
    std::optional<Response> SpendThenAnswer(const std::string& code,
                                            const std::shared_ptr<const CheckedPlay>& checked,
                                            std::int64_t playerId, TicketSpendRequest spend,
                                            const Reply* later);
    std::optional<Response> AfterSpend(const std::string& code, const CheckedPlay& play,
                                       std::int64_t playerId, const std::optional<SpentTicket>& spent,
                                       const Reply* later);
    std::optional<Response> PostDailyScore(const std::string& code, const CheckedPlay& play,
                                           const PlayTicket& ticket, std::int64_t playerId);
    // BoardRequests.cpp: ranks a score on the board of this code (with its play's record, empty for none).
    // With a ticket, the ticket is spent in the score's own transaction, also when the score is no best.
    std::optional<Response> RankScore(const std::string& code, std::int64_t playerId, std::int64_t score,
                                      std::string play, json extra, bool mayBlock, const Reply* later,
                                      std::optional<TicketSpendRequest> ticket = std::nullopt);
    const LeaderboardConfig& SetupOf(const std::string& code) const;
    // The player's rank in the board's period, from the database; nothing without a row there.
    std::optional<std::int64_t> StoredRank(const BoardPeriod& where, std::int64_t playerId);
    // The record of a player's kept best (no session needed).
    Response KeptPlay(const json& body);

    // BatchedWrites.cpp. Through the group commit: answered later when there is a later, else waited for.
    // The members of extra join the reply's "scriptData".
    std::optional<Response> Write(BatchedWrite write, bool mayBlock, const Reply* later,
                                  const json& extra = json::object());
    void AfterCommit(const std::vector<BatchedWrite>& writes, const std::vector<WriteOutcome>& outcomes);

    // Refresher.cpp.
    void Refresh();
    void RefreshOnce(std::optional<std::int64_t>& lastMark, std::int64_t& revokedSince,
                     std::chrono::steady_clock::time_point& nextRevocationPoll);

    const ServerConfig& config;
    Storage& storage;
    Log& log;
    Metrics& metrics;
    Credentials credentials;
    std::mutex attemptMutex;
    std::mt19937_64 attemptIds;
    std::atomic<std::int64_t> lastPurge{0};
    RateLimiter authLimiter;
    // Only with redis.address set.
    std::unique_ptr<RedisClient> redis;
    // The keys are fixed at construction; the boards change under boardsMutex.
    std::mutex boardsMutex;
    std::map<std::string, CurrentBoards> boards;
    // Event key to board short code.
    std::map<std::string, std::string> scoreEvents;
    SessionCache sessions;
    std::mutex dailyMutex;
    // The daily seeds this process has read, by day.
    std::map<std::string, std::int64_t> dailySeeds;
    // Revocations already applied from the window the polls overlap in (time, token hash, player).
    std::set<std::tuple<std::int64_t, std::string, std::int64_t>> appliedRevocations;

    std::mutex refreshMutex;
    std::condition_variable refreshWake;
    bool stopping = false;
    std::thread refresher;
    // It answers its queued writes as it goes, and those touch the boards.
    WriteBatcher batcher;
    // Last: its answers hand scores to the batcher.
    TicketBatcher tickets;
};

} // namespace zeroin::server
