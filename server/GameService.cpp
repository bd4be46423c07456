#include "server/GameService.hpp"

#include "server/Clock.hpp"
#include "server/RedisBoard.hpp"

namespace zeroin::server {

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
          [this](const auto& writes, const auto& outcomes) { AfterCommit(writes, outcomes); }, log),
      tickets(storage, log) {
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
            leaderboard->CatchUp();
        }
        scoreEvents[board.scoreEvent] = leaderboard.get();
        boards[board.shortCode] = std::move(leaderboard);
    }
    PurgeNowAndThen(NowMicros());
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

} // namespace zeroin::server
