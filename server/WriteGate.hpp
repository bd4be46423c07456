#pragma once

#include <mutex>

namespace zeroin::server {

// Lets writes reach the database until the drain deadline, and none after it, so that a request cut
// off by the stop had no effect. A request that has begun writing is let finish: its later writes pass,
// and the drain waits for it (within its grace) so that its reply goes out.
class WriteGate {
public:
    // One request, on the thread that runs it: its first write decides for all of its writes.
    class RequestScope {
    public:
        explicit RequestScope(WriteGate& gate);
        ~RequestScope();
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;

    private:
        friend class WriteGate;
        WriteGate& gate;
        RequestScope* outer;
        bool admitted = false;
    };

    // Held across one storage write; outside a request scope it alone is admitted.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate(other.gate) { other.gate = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass();

    private:
        friend class WriteGate;
        explicit Pass(WriteGate* gate) : gate(gate) {}
        WriteGate* gate;
    };

    // Throws StorageError once closed, unless the calling thread's request has already written.
    Pass Enter();
    void Close();
    bool Closed() const;
    // Admitted requests and writes not yet finished.
    int Running() const;

private:
    void Leave();

    mutable std::mutex mutex;
    bool closed = false;
    int running = 0;
};

} // namespace zeroin::server
