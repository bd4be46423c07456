#include "server/TicketBatcher.hpp"

namespace zeroin::server {

TicketBatcher::TicketBatcher(Storage& storage, Log& log)
    : storage(storage), log(log), committer([this] { Run(); }) {}

TicketBatcher::~TicketBatcher() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    arrived.notify_all();
    committer.join();
}

void TicketBatcher::Submit(TicketSpendRequest request, Done done) {
    {
        const std::lock_guard lock(mutex);
        queue.push_back({std::move(request), std::move(done)});
    }
    arrived.notify_one();
}

void TicketBatcher::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        arrived.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) {
            return;
        }
        std::vector<Pending> batch;
        while (!queue.empty() && batch.size() < MaxSpends) {
            batch.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        lock.unlock();
        std::vector<TicketSpendRequest> requests;
        requests.reserve(batch.size());
        for (const auto& pending : batch) {
            requests.push_back(pending.request);
        }
        std::optional<std::vector<SpentTicket>> spent;
        try {
            spent = storage.SpendTickets(requests);
        } catch (const std::exception& e) {
            log.Error("ticket_batch_failed", {{"spends", batch.size()}, {"what", e.what()}});
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i].done(spent ? std::optional<SpentTicket>((*spent)[i]) : std::nullopt);
        }
        lock.lock();
    }
}

} // namespace zeroin::server
