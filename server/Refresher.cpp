#include "server/Clock.hpp"
#include "server/GameService.hpp"

namespace zeroin::server {

namespace {

// A revocation is recorded just before its transaction commits, by its process's clock: polls look this
// far back, which covers slow commits and clocks of several machines that disagree by less.
constexpr std::int64_t RevocationSlackMicros = 5LL * 1000000;
constexpr auto RefreshErrorLogInterval = std::chrono::seconds(10);

} // namespace

void GameService::Refresh() {
    std::optional<std::int64_t> lastMark;
    std::int64_t revokedSince = NowMicros();
    auto nextRevocationPoll = std::chrono::steady_clock::now();
    auto lastErrorLog = std::chrono::steady_clock::time_point{};
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(config.boardRefreshMilliseconds));
    std::unique_lock lock(refreshMutex);
    while (!refreshWake.wait_for(lock, interval, [this] { return stopping; })) {
        lock.unlock();
        try {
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
    const bool changed = !mark || mark != lastMark;
    // A period that started since the last round gets its board here, before any request needs it.
    RollOver(NowMicros());
    for (const auto& board : AllBoards()) {
        // A board in Redis asks Redis itself whether it needs a replay (at most once a second).
        if (changed || !board->InMemory()) {
            board->CatchUp();
        }
    }
    lastMark = mark;
    if (std::chrono::steady_clock::now() < nextRevocationPoll) {
        return;
    }
    const auto started = NowMicros();
    for (const auto& revocation : storage.RevocationsSince(revokedSince - RevocationSlackMicros)) {
        auto key = std::make_tuple(revocation.at, revocation.tokenHash, revocation.playerId);
        if (!appliedRevocations.insert(std::move(key)).second) {
            continue; // seen in an earlier poll of the overlapping window
        }
        if (revocation.tokenHash.empty()) {
            // A deletion, by another process or an operator's command: boards in Redis drop the player
            // here too, should its process have failed to.
            sessions.ForgetPlayer(revocation.playerId);
            for (const auto& board : AllBoards()) {
                if (!board->InMemory()) {
                    board->Removed(revocation.playerId);
                }
            }
        } else {
            sessions.Forget(revocation.tokenHash);
        }
    }
    revokedSince = started;
    std::erase_if(appliedRevocations,
                  [&](const auto& key) { return std::get<0>(key) <= revokedSince - RevocationSlackMicros; });
    nextRevocationPoll = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double, std::milli>(config.revocationPollMilliseconds));
}

} // namespace zeroin::server
