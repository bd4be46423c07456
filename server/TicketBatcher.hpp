#pragma once

#include "server/Log.hpp"
#include "server/Storage.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zeroin::server {

// Group commit of ticket spends: the spends handed in while one batch commits are committed together in
// the next transaction, so that submissions of plays do not each pay a write transaction of their own
// (on SQLite they would queue for its one writer). Each is answered on the batcher's thread once its
// transaction committed; nothing when it failed, and then no ticket of it was spent.
class TicketBatcher {
public:
    using Done = std::function<void(std::optional<SpentTicket>)>;

    TicketBatcher(Storage& storage, Log& log);
    // Answers what is queued, then stops.
    ~TicketBatcher();
    TicketBatcher(const TicketBatcher&) = delete;
    TicketBatcher& operator=(const TicketBatcher&) = delete;

    void Submit(TicketSpendRequest request, Done done);

private:
    struct Pending {
        TicketSpendRequest request;
        Done done;
    };

    void Run();

    static constexpr std::size_t MaxSpends = 256;

    Storage& storage;
    Log& log;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Pending> queue;
    bool stopping = false;
    // Last: it uses the members above.
    std::thread committer;
};

} // namespace zeroin::server
