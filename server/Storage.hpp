#pragma once

#include "server/Periods.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin::server {

struct AccountRecord {
    std::int64_t id = 0;
    std::string email;
    std::string passwordHash;
    std::string displayName;
    std::string city;
    std::string country;
};

struct Profile {
    std::int64_t id = 0;
    std::string displayName;
    std::string city;
    std::string country;
};

// One change to a leaderboard, in the order the database accepted it. A removal carries no score; it is
// a deleted account's (the player never comes back) unless rowOnly (one row removed, say a best play
// that no longer replays: the player may rank there again).
struct ScoreChange {
    std::int64_t version = 0;
    std::int64_t playerId = 0;
    bool removed = false;
    std::int64_t score = 0;
    std::int64_t reachedAt = 0;
    // The player's profile, kept beside the rank so that reads need no query for it.
    std::string displayName;
    std::string city;
    std::string country;
    bool rowOnly = false;
};

// What a catch-up reads: its changes, oldest first, and where the next catch-up starts.
struct ScoreChanges {
    std::int64_t mark = 0;
    std::vector<ScoreChange> changes;
};

struct SessionRecord {
    std::int64_t playerId = 0;
    std::int64_t expiresAt = 0;
};

// A session ended by a sign-out (tokenHash) or by a deletion of its account (playerId), so that every
// process drops it from its cache. `at` is when it was recorded, by the recording process's clock.
struct Revocation {
    std::int64_t at = 0;
    std::string tokenHash;
    std::int64_t playerId = 0;
};

// A seed the server dealt for one play: spent by the first submission of a play of it.
struct PlayTicket {
    std::int64_t playerId = 0;
    std::string mode;
    std::int64_t seed = 0;
    std::int64_t expiresAt = 0;
    // A daily ticket's UTC day ("2027-01-02"), and whether it was the player's first ticket of that day:
    // the one attempt the day's board ranks.
    std::string day;
    bool ranked = false;
};

enum class TicketSpend { Spent, Unknown, Used, Expired, OtherPlay };

struct TicketSpendRequest {
    std::string ticketHash;
    std::int64_t playerId = 0;
    std::string mode;
    std::int64_t seed = 0;
    std::int64_t now = 0;
};

struct SpentTicket {
    TicketSpend outcome = TicketSpend::Unknown;
    // With Spent: the ticket as it was issued.
    PlayTicket ticket;
};

// One write of a group commit: a score submission or a save.
struct BatchedWrite {
    enum class Kind { Score, Save };
    Kind kind = Kind::Score;
    std::int64_t playerId = 0;
    std::int64_t now = 0;
    // A score's board (its short code: the score counts in each of the board's periods that hold `now`)
    // and score.
    std::string board;
    std::int64_t score = 0;
    // A save's key, data and how many versions to keep.
    std::string key;
    std::string data;
    int keepVersions = 0;
    // The record of the play that reached the score (JSON text, kept as it is), or empty for none.
    std::string play;
    // The ticket of a verified play, spent first in the write's own savepoint: a ticket that cannot be
    // spent stores nothing, and the write's outcome says why.
    std::optional<TicketSpendRequest> ticket;
};

// A score's outcome names the widest of its board's periods whose row it improved (a score that beats
// a wider period's row beats the narrower ones' too): NewBest for the board's widest period (all time;
// the day on a board that has only the day), NewWeekBest for the week and the day, NewDayBest for the
// day alone.
// A score whose ticket could not be spent has the outcome of its refusal (Ticket...).
enum class WriteOutcome {
    Saved,
    NewBest,
    NewWeekBest,
    NewDayBest,
    NotBest,
    AccountGone,
    TicketUnknown,
    TicketUsed,
    TicketExpired,
    TicketOtherPlay
};

// The outcome of a write whose ticket was not spent for this reason (not Spent).
WriteOutcome RefusedSpend(TicketSpend why);
// The reason of a Ticket... outcome; nothing for the others.
std::optional<TicketSpend> RefusedSpendOf(WriteOutcome outcome);

inline bool ImprovedAny(WriteOutcome outcome) {
    return outcome == WriteOutcome::NewBest || outcome == WriteOutcome::NewWeekBest ||
           outcome == WriteOutcome::NewDayBest;
}

// The periods a score's outcome improved, widest first.
std::vector<Period> ImprovedPeriods(const std::string& board, WriteOutcome outcome);

// The outcome of a score whose rows in the given periods (widest first) improved where `improved` says.
WriteOutcome OutcomeOf(const std::vector<BoardPeriod>& periods, const std::vector<bool>& improved);

// A best score with the record of the play that reached it.
struct KeptPlay {
    BoardPeriod where;
    std::int64_t playerId = 0;
    std::int64_t score = 0;
    std::int64_t reachedAt = 0;
    std::string play;
};

struct SignInSubject {
    std::string name;
    int maxFailures = 0;
};

struct DataVersion {
    std::int64_t version = 0;
    std::int64_t savedAt = 0;
    std::string data;
};

// How long a revocation is kept: far longer than any process takes to see it.
constexpr std::int64_t RevocationKeepMicros = 3600LL * 1000000;

// How long the record of a player's ranked daily attempt outlives its ticket: past the end of its day.
constexpr std::int64_t DailyAttemptKeepMicros = 3LL * 24 * 3600 * 1000000;

// A database fault (connection lost, disk full): the request fails with an internal error.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write for a player whose account was deleted meanwhile (its session was valid when the request
// began): the request is answered as not signed in.
class AccountGone : public StorageError {
public:
    using StorageError::StorageError;
};

// Everything the server keeps. Implementations are safe to call from several threads at once.
// Times are microseconds since the Unix epoch.
class Storage {
public:
    virtual ~Storage() = default;

    // Brings the schema up to date; safe when several processes start together.
    virtual void Migrate() = 0;

    // Nothing when the address is taken, also when another registration of it commits first.
    virtual std::optional<std::int64_t> CreateAccount(const std::string& email,
                                                      const std::string& passwordHash,
                                                      const std::string& displayName, std::int64_t now) = 0;
    virtual std::optional<AccountRecord> FindAccountByEmail(const std::string& email) = 0;
    virtual std::vector<Profile> Profiles(const std::vector<std::int64_t>& ids) = 0;
    // Removes the account and everything stored for it, and records its leaderboard removals and the
    // revocation of its sessions.
    virtual void DeleteAccount(std::int64_t playerId, std::int64_t now) = 0;

    virtual void CreateSession(const std::string& tokenHash, std::int64_t playerId,
                               std::int64_t expiresAt) = 0;
    virtual std::optional<SessionRecord> FindSession(const std::string& tokenHash, std::int64_t now) = 0;
    // Deletes the session and records its revocation.
    virtual void DeleteSession(const std::string& tokenHash, std::int64_t now) = 0;
    // Revocations recorded after the given time (they are kept for an hour).
    virtual std::vector<Revocation> RevocationsSince(std::int64_t since) = 0;

    // Adds a version and drops all but the newest keepVersions of that key.
    virtual void SaveData(std::int64_t playerId, const std::string& key, const std::string& data,
                          std::int64_t now, int keepVersions) = 0;
    virtual std::optional<std::string> LoadData(std::int64_t playerId, const std::string& key) = 0;
    // Newest first.
    virtual std::vector<DataVersion> DataVersions(std::int64_t playerId, const std::string& key) = 0;

    // Sign-in lockout, kept in the database so that every server process counts the same failures.
    // Reserves a password check under the attempt id for each subject (an address, a client address):
    // false when one is locked, or when its failures and the checks already running reach its limit, so
    // that at most the limit of checks run per window whatever the concurrency. Older entries than
    // now - window no longer count.
    virtual bool ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                    std::int64_t now, std::int64_t window) = 0;
    // The check failed: counts it; a subject reaching its limit is locked until lockedUntil and its
    // failures are forgotten. True when a subject was locked.
    virtual bool FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                 std::int64_t lockedUntil) = 0;
    // The check passed (or could not run): drops its reservation and the failures of clearSubject.
    virtual void PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) = 0;
    // Forgets the failures and lifts the lock of a lockout subject (an operator's command).
    virtual void LiftLockout(const std::string& subject) = 0;
    // A round trip to the database; throws StorageError when it cannot be reached.
    virtual void Ping() = 0;
    // Deletes expired sessions and tickets, lockout entries that no longer count, revocations older than
    // an hour and ranked daily attempts of days long past.
    virtual void PurgeExpired(std::int64_t now, std::int64_t window) = 0;

    // For each period of the board that holds now, keeps the better of the stored row and (score, now),
    // with the play's record (none when play is empty); true when the new score became the row of the
    // board's widest period.
    virtual bool SubmitScore(const std::string& board, std::int64_t playerId, std::int64_t score,
                             std::int64_t now, const std::string& play) = 0;
    // A number that changes whenever a leaderboard change commits to the database (on SQLite: anything),
    // read without touching its tables (SQLite's data_version; PostgreSQL's notifications, which come
    // after the commit and are forced every second should one be lost); nothing when the database
    // offers none now, and then changes have to be asked for.
    virtual std::optional<std::int64_t> ChangeMark() = 0;
    // Runs the writes in one transaction, each in a savepoint of its own, so that one whose account was
    // deleted fails alone; the outcomes in the writes' order. Throws StorageError when the transaction
    // cannot commit, and then none of them happened.
    virtual std::vector<WriteOutcome> WriteBatch(const std::vector<BatchedWrite>& writes) = 0;
    // How many write transactions are worth running at once: one where writers exclude each other.
    virtual std::size_t ConcurrentWriters() const = 0;
    // The rest take a board's period by its stored name (StoredBoardName()).
    // The changes that committed since the call that returned `mark` (0: every row of the board), with
    // the players' profiles, and the mark to pass next time. A later call may return a change again;
    // calls made one after another and applied in order leave the board as the database has it.
    virtual ScoreChanges ScoreChangesSince(const std::string& board, std::int64_t mark) = 0;
    // Rows of the board that rank before the given key.
    virtual std::int64_t CountBetter(const std::string& board, std::int64_t score, std::int64_t reachedAt,
                                     std::int64_t playerId) = 0;

    // The player's best in the board's period with the record that reached it; nothing when the player
    // has no row there or the row keeps no record.
    virtual std::optional<KeptPlay> KeptPlayOf(const BoardPeriod& where, std::int64_t playerId) = 0;
    // Up to limit rows that keep a record, after (stored board name, player id) in that order: pages of
    // a walk over every kept play.
    virtual std::vector<KeptPlay> KeptPlaysAfter(const std::string& storedBoard, std::int64_t playerId,
                                                 std::size_t limit) = 0;
    // Removes the player's row from the board's period as a deletion would (the rows after it move up;
    // the player may rank there again). False when there was no row.
    virtual bool RemoveScore(const BoardPeriod& where, std::int64_t playerId) = 0;

    // Every kept play of every board and period, a page at a time.
    void ForEachKeptPlay(const std::function<void(const KeptPlay&)>& visit) {
        std::string board;
        std::int64_t player = 0;
        for (;;) {
            const auto page = KeptPlaysAfter(board, player, KeptPlaysPage);
            for (const auto& kept : page) {
                visit(kept);
            }
            if (page.size() < KeptPlaysPage) {
                return;
            }
            board = StoredBoardName(page.back().where);
            player = page.back().playerId;
        }
    }

    static constexpr std::size_t KeptPlaysPage = 500;

    // Stores a ticket under the hash of its text. A daily ticket (with its day) is ranked when it is the
    // player's first of the day, decided in the same transaction: the ticket as stored.
    virtual PlayTicket CreateTicket(const std::string& ticketHash, const PlayTicket& ticket) = 0;
    // Spends the ticket when it is unspent, unexpired and was issued to this player for this mode and
    // seed, in one statement: of two concurrent spends one wins. Otherwise says why and changes nothing.
    // Expired tickets are deleted by PurgeExpired.
    virtual SpentTicket SpendTicket(const std::string& ticketHash, std::int64_t playerId,
                                    const std::string& mode, std::int64_t seed, std::int64_t now) = 0;
    // The same for each, in one transaction; the outcomes in the requests' order.
    virtual std::vector<SpentTicket> SpendTickets(const std::vector<TicketSpendRequest>& requests) = 0;
    // The day's seed: the candidate when the day has none yet, else the one stored first, so that every
    // process deals the same daily.
    virtual std::int64_t DailySeed(const std::string& day, std::int64_t candidate) = 0;
};

// "sqlite:PATH" or a PostgreSQL connection URI ("postgresql://...").
std::unique_ptr<Storage> OpenStorage(const std::string& url);

} // namespace zeroin::server
