/*
 * Queues writes from many threads and commits them in batches on its own threads. Submit appends
 * to the queue and wakes a committer; Run moves up to maxWrites entries out, and Commit stores
 * them, runs the after-commit hook and answers each one. The mutex guards the queue, the
 * committing count and the stop flag, and is released during Commit so that submitting goes on
 * meanwhile.
 */
#include "server/WriteBatcher.hpp"

#include <algorithm>

namespace zeroin::server {

WriteBatcher::WriteBatcher(Storage& storage, std::size_t maxWrites, std::chrono::microseconds maxDelay,
                           AfterCommit afterCommit, Log& log)
    : storage(storage),
      maxWrites(maxWrites),
      maxDelay(maxDelay),
      afterCommit(std::move(afterCommit)),
      log(log) {
    // Started in the body, once every member that Run uses has been initialized.
    for (std::size_t i = 0; i < storage.ConcurrentWriters(); ++i) {
        committers.emplace_back([this] { Run(); });
    }
}

WriteBatcher::~WriteBatcher() {
    {
        const std::lock_guard lock(mutex);
        // Set under the mutex so that a committer between testing its condition and going to sleep
        // can't miss the wake-up.
        stopping = true;
    }
    arrived.notify_all();
    for (auto& committer : committers) {
        committer.join();
    }
}

void WriteBatcher::Submit(BatchedWrite write, Done done) {
    {
        const std::lock_guard lock(mutex);
        queue.push_back(Pending{std::move(write), std::move(done)});
    }
    arrived.notify_one();
}

void WriteBatcher::Flush() {
    std::unique_lock lock(mutex);
    // Run moves writes from the queue into the committing count under one hold of the mutex, so
    // none is ever missing from both.
    answered.wait(lock, [this] { return queue.empty() && committing == 0; });
}

void WriteBatcher::Run() {
    std::unique_lock lock(mutex);
    while (true) {
        arrived.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) {
            return; // stopping, and everything answered
        }
        // Gathers only while other batches commit: with the database idle a write goes at once, and
        // a busy one gets fuller batches.
        if (committing > 0) {
            arrived.wait_for(lock, maxDelay, [this] { return stopping || queue.size() >= maxWrites; });
        }
        std::vector<Pending> batch;
        batch.reserve(std::min(queue.size(), maxWrites));
        while (!queue.empty() && batch.size() < maxWrites) {
            batch.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        if (batch.empty()) {
            continue; // another committer took them while this one gathered
        }
        committing += batch.size();
        lock.unlock();
        Commit(batch);
        lock.lock();
        // Commit must leave the batch's length alone, or this would not take off what was added.
        // Lowering the count only after the answers is what lets Flush promise them.
        committing -= batch.size();
        answered.notify_all();
    }
}

void WriteBatcher::Commit(std::vector<Pending>& batch) {
    std::vector<BatchedWrite> writes;
    writes.reserve(batch.size());
    for (auto& pending : batch) {
        writes.push_back(std::move(pending.write));
    }
    std::vector<WriteOutcome> outcomes;
    try {
        outcomes = storage.WriteBatch(writes);
    } catch (const std::exception& e) {
        log.Error("write_batch", {{"writes", writes.size()}, {"what", e.what()}});
        // The transaction failed as a whole, so every write in the batch gets the empty outcome.
        for (auto& pending : batch) {
            pending.done(std::nullopt);
        }
        return;
    }
    try {
        afterCommit(writes, outcomes);
    } catch (const std::exception& e) {
        // Committed all the same; the boards catch up on their next refresh.
        log.Error("after_write_batch", {{"what", e.what()}});
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Relies on the outcomes being in the writes' order. This runs outside the try blocks, so
        // a callback that throws would end the process.
        batch[i].done(outcomes[i]);
    }
}

} // namespace zeroin::server
