#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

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
    std::map<Board*, std::vector<RankKey>> reached;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (outcomes[i] == WriteOutcome::NewBest) { // FIXME: the week and day boards
            reached[FindBoard(writes[i].board)].push_back(
                RankKey{writes[i].score, writes[i].now, writes[i].playerId});
        }
    }
    for (auto& [board, bests] : reached) {
        board->Committed(bests);
    }
}

} // namespace zeroin::server
