#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

#include <algorithm>
#include <future>

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

// The answer to a write of the group commit; its failure was logged by the batcher.
Response WriteAnswer(std::optional<WriteOutcome> outcome, const json& extra) {
    if (!outcome) {
        return Error(500, error::Internal, "the server could not complete the request; nothing was changed");
    }
    switch (*outcome) {
    case WriteOutcome::AccountGone:
        return NotSignedIn();
    case WriteOutcome::Saved:
        return Json(200, {{"scriptData", json::object()}});
    case WriteOutcome::NewBest:
    case WriteOutcome::NewWeekBest:
    case WriteOutcome::NewDayBest:
    case WriteOutcome::NotBest:
        break;
    case WriteOutcome::TicketUnknown:
    case WriteOutcome::TicketUsed:
    case WriteOutcome::TicketExpired:
    case WriteOutcome::TicketOtherPlay:
        return *TicketRefusal(*RefusedSpendOf(*outcome));
    }
    json data = extra;
    data["newBest"] = *outcome == WriteOutcome::NewBest;
    return Json(200, {{"scriptData", std::move(data)}});
}

} // namespace

std::optional<Response> GameService::Write(BatchedWrite write, bool mayBlock, const Reply* later,
                                           const json& extra) {
    if (later) {
        batcher.Submit(std::move(write), [reply = *later, extra](std::optional<WriteOutcome> outcome) {
            reply(WriteAnswer(outcome, extra));
        });
        return std::nullopt;
    }
    if (!mayBlock) {
        throw NeedsWorker{};
    }
    // A worker waits for the batch too: with every score and save written by the one committer, no two
    // write transactions of this process wait for each other's lock.
    std::promise<std::optional<WriteOutcome>> committed;
    auto outcome = committed.get_future();
    batcher.Submit(std::move(write),
                   [&committed](std::optional<WriteOutcome> result) { committed.set_value(result); });
    return WriteAnswer(outcome.get(), extra);
}

void GameService::FlushWrites() {
    batcher.Flush();
}

void GameService::AfterCommit(const std::vector<BatchedWrite>& writes,
                              const std::vector<WriteOutcome>& outcomes) {
    // The writers' next reads see their new bests: the boards they reached take them before the answers.
    // Only the boards of periods that still hold the present: an ended period is no longer read.
    std::map<std::shared_ptr<Board>, std::vector<RankKey>> reached;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const auto& write = writes[i];
        for (const auto period : ImprovedPeriods(write.board, outcomes[i])) {
            if (auto board = BoardOf(CurrentPeriod(write.board, period, write.now))) {
                reached[std::move(board)].push_back(RankKey{write.score, write.now, write.playerId});
            }
        }
    }
    // Boards in Redis keep the players' names beside their rows: read once for all the periods.
    std::vector<Profile> profiles;
    if (redis && !reached.empty()) {
        std::vector<std::int64_t> ids;
        for (const auto& [board, bests] : reached) {
            for (const auto& best : bests) {
                ids.push_back(best.playerId);
            }
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        try {
            profiles = storage.Profiles(ids);
        } catch (const StorageError&) {
            // Each board reads them again, or notes what it missed.
        }
    }
    for (auto& [board, bests] : reached) {
        board->Committed(bests, profiles);
    }
}

} // namespace zeroin::server
