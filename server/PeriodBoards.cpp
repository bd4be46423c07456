#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/RedisBoard.hpp"

#include <algorithm>

namespace zeroin::server {

namespace {

// A period's keys in Redis outlive it by this much: a process whose clock runs late still finds them.
constexpr std::int64_t RedisGraceMicros = 2LL * 86400 * 1000000;

} // namespace

std::shared_ptr<Board> GameService::MakeBoard(const BoardPeriod& where) {
    const auto name = StoredBoardName(where);
    if (redis) {
        std::optional<std::int64_t> expiresAt;
        if (const auto end = PeriodEnd(where.period, where.start)) {
            expiresAt = (*end + RedisGraceMicros) / 1000000;
        }
        return std::make_shared<RedisBoard>(name, storage, *redis, config.redisKeyPrefix, log, expiresAt);
    }
    auto board =
        std::make_shared<Leaderboard>(name, storage, static_cast<std::size_t>(config.limits.maxEntryCount));
    board->CatchUp();
    return board;
}

std::shared_ptr<Board> GameService::FindBoard(const std::string& code, Period period, std::int64_t now,
                                              bool mayBlock) {
    const auto found = boards.find(code);
    if (found == boards.end()) {
        return nullptr;
    }
    const auto& periods = PeriodsOf(code);
    const auto at = std::find(periods.begin(), periods.end(), period);
    if (at == periods.end()) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(at - periods.begin());
    const auto wanted = CurrentPeriod(code, period, now);
    {
        const std::lock_guard lock(boardsMutex);
        if (found->second.periods[index] == wanted) {
            return found->second.boards[index];
        }
    }
    if (!mayBlock) {
        throw NeedsWorker{};
    }
    // Made outside the lock: a board catches up from the database. Two requests may both make one; the
    // first in stays.
    auto made = MakeBoard(wanted);
    const std::lock_guard lock(boardsMutex);
    auto& current = found->second;
    if (current.periods[index].start < wanted.start) {
        current.periods[index] = wanted;
        current.boards[index] = std::move(made);
    }
    return current.periods[index] == wanted ? current.boards[index] : made;
}

std::shared_ptr<Board> GameService::BoardOf(const BoardPeriod& where) {
    const auto found = boards.find(where.board);
    if (found == boards.end()) {
        return nullptr;
    }
    const std::lock_guard lock(boardsMutex);
    const auto& current = found->second;
    for (std::size_t i = 0; i < current.periods.size(); ++i) {
        if (current.periods[i] == where) {
            return current.boards[i];
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<Board>> GameService::AllBoards() {
    std::vector<std::shared_ptr<Board>> out;
    const std::lock_guard lock(boardsMutex);
    for (const auto& [code, current] : boards) {
        out.insert(out.end(), current.boards.begin(), current.boards.end());
    }
    return out;
}

void GameService::RollOver(std::int64_t now) {
    for (const auto& [code, current] : boards) {
        for (const auto period : PeriodsOf(code)) {
            FindBoard(code, period, now, true);
        }
    }
}

} // namespace zeroin::server
