#pragma once

#include "server/Log.hpp"
#include "server/Storage.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zeroin::server {

// Group commit: writes handed in from any thread are committed together, at most maxWrites in one
// transaction, by as many committer threads as the storage runs writers at once. A free committer takes
// what is waiting at once when no batch is committing; while one is, it gathers until it is full or
// maxDelay has passed. Writes that arrive while batches commit gather for the next. Each write is answered on
// the batcher's thread, only after its transaction committed, so an answered write is durable.
class WriteBatcher {
public:
    // The write's outcome; nothing when its transaction failed, and then it had no effect.
    using Done = std::function<void(std::optional<WriteOutcome>)>;
    // Runs after a commit and before the writes are answered (the service brings its boards up to it).
    using AfterCommit =
        std::function<void(const std::vector<BatchedWrite>&, const std::vector<WriteOutcome>&)>;

    WriteBatcher(Storage& storage, std::size_t maxWrites, std::chrono::microseconds maxDelay,
                 AfterCommit afterCommit, Log& log);
    // Commits and answers what is queued, then stops.
    ~WriteBatcher();
    WriteBatcher(const WriteBatcher&) = delete;
    WriteBatcher& operator=(const WriteBatcher&) = delete;

    void Submit(BatchedWrite write, Done done);
    // Returns once every write submitted has been answered (call it when no more come).
    void Flush();

private:
    struct Pending {
        BatchedWrite write;
        Done done;
    };

    void Run();
    void Commit(std::vector<Pending>& batch);

    Storage& storage;
    const std::size_t maxWrites;
    const std::chrono::microseconds maxDelay;
    AfterCommit afterCommit;
    Log& log;
    std::mutex mutex;
    std::condition_variable arrived;
    std::condition_variable answered;
    std::deque<Pending> queue;
    // Writes taken from the queue and not answered yet.
    std::size_t committing = 0;
    bool stopping = false;
    std::vector<std::thread> committers;
};

} // namespace zeroin::server
