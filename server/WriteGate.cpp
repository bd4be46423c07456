#include "server/WriteGate.hpp"

#include "server/Storage.hpp"

namespace zeroin::server {

namespace {

thread_local WriteGate::RequestScope* current = nullptr;

} // namespace

WriteGate::RequestScope::RequestScope(WriteGate& gate) : gate(gate), outer(current) {
    current = this;
}

WriteGate::RequestScope::~RequestScope() {
    current = outer;
    if (admitted) {
        gate.Leave();
    }
}

WriteGate::Pass::~Pass() {
    if (gate != nullptr) {
        gate->Leave();
    }
}

WriteGate::Pass WriteGate::Enter() {
    auto* scope = current != nullptr && &current->gate == this ? current : nullptr;
    if (scope != nullptr && scope->admitted) {
        return Pass(nullptr);
    }
    const std::lock_guard lock(mutex);
    if (closed) {
        throw StorageError("the server is stopping: the write was not made");
    }
    ++running;
    if (scope != nullptr) {
        scope->admitted = true;
        return Pass(nullptr);
    }
    return Pass(this);
}

void WriteGate::Leave() {
    const std::lock_guard lock(mutex);
    --running;
}

void WriteGate::Close() {
    const std::lock_guard lock(mutex);
    closed = true;
}

bool WriteGate::Closed() const {
    const std::lock_guard lock(mutex);
    return closed;
}

int WriteGate::Running() const {
    const std::lock_guard lock(mutex);
    return running;
}

} // namespace zeroin::server
