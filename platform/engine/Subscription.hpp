#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace zeroin::platform {

// A subscription that ends when this is destroyed or reset: the one way the game's code listens to an
// event or a notification, so that nothing is left subscribed once its owner has gone.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel(std::exchange(other.cancel, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            cancel = std::exchange(other.cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto call = std::exchange(cancel, {})) {
            call();
        }
    }
    explicit operator bool() const { return static_cast<bool>(cancel); }

private:
    std::function<void()> cancel;
};

// Subscriptions that end together: when cleared (a component being disabled) or with their owner.
class Subscriptions {
public:
    void Add(Subscription subscription) { list.push_back(std::move(subscription)); }
    void Clear() { list.clear(); }
    bool Empty() const { return list.empty(); }

private:
    std::vector<Subscription> list;
};

} // namespace zeroin::platform
