#pragma once

#include "core/Handler.hpp"
#include "platform/engine/Subscription.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zeroin {

// An ordered list of handlers. Subscribing and unsubscribing replace the list whole, from any thread; a
// dispatch calls the list it read, so changes made during it apply from the next raise on.
// Every event holds one do-nothing handler that nobody can remove; it stays implicit, as calling it would
// change nothing.
//
// Raising is meant for one thread at a time (the frame loop's), and costs one atomic load: a list that
// another thread swaps out is not freed there but retired, and the raising thread frees what was retired
// once it holds no list any more. So a dispatch never sees its list freed under it, whichever thread
// subscribes meanwhile.
template <typename... Args> class Event {
public:
    using HandlerType = Handler<Args...>;

    Event() : head(&Initial()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        Release(head.load());
        for (const auto* list : retired) {
            delete list;
        }
    }

    void Subscribe(const HandlerType& handler) {
        if (!handler) {
            return;
        }
        Replace([&](const List& old) {
            auto* list = new List(old);
            list->push_back(handler);
            return list;
        });
    }

    // Subscribes for as long as the returned subscription lives. It removes its own entry, never an equal
    // handler subscribed by someone else, and does nothing once this event has gone.
    [[nodiscard]] platform::Subscription SubscribeScoped(const HandlerType& handler) {
        if (!handler) {
            return {};
        }
        const HandlerType own = handler.Distinct();
        Subscribe(own);
        return platform::Subscription([this, alive = std::weak_ptr<const bool>(life), own] {
            if (alive.lock()) {
                Unsubscribe(own);
            }
        });
    }

    // Removes the most recently added equal handler.
    void Unsubscribe(const HandlerType& handler) {
        if (!handler) {
            return;
        }
        Replace([&](const List& old) -> const List* {
            for (auto i = old.size(); i-- > 0;) {
                if (old[i] == handler) {
                    if (old.size() == 1) {
                        return &Initial();
                    }
                    auto* list = new List(old);
                    list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                    return list;
                }
            }
            return nullptr;
        });
    }

    void Raise(const Args&... args) {
        const List* list = head.load(std::memory_order_acquire);
        if (list != &Initial()) {
            ++dispatching;
            DispatchScope scope(*this);
            for (const auto& handler : *list) {
                handler(args...);
            }
        } else if (hasRetired.load(std::memory_order_relaxed) && dispatching == 0) {
            FreeRetired();
        }
    }

    // Back to the single do-nothing handler: every subscription is dropped.
    void Clear() {
        Replace([](const List& /*old*/) { return &Initial(); });
    }

    // The handlers held, the do-nothing one included.
    std::size_t Count() const {
        const std::lock_guard lock(writing);
        return head.load(std::memory_order_acquire)->size() + 1;
    }

private:
    using List = std::vector<HandlerType>;

    // The empty list of a new event, shared by all events of the same signature and never freed.
    static const List& Initial() { return initialList; }
    static inline const List initialList{};

    // Ends a dispatch, also one left by a failing handler; the outermost frees what was retired meanwhile.
    struct DispatchScope {
        explicit DispatchScope(Event& e) : event(e) {}
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;
        ~DispatchScope() {
            if (--event.dispatching == 0 && event.hasRetired.load(std::memory_order_acquire)) {
                event.FreeRetired();
            }
        }
        Event& event;
    };

    // Writers take turns, so the list being copied is the current one and is not retired under the copy.
    // Readers never take the lock: they see the old list or the new one, whole.
    template <typename Build> void Replace(Build build) {
        const std::lock_guard lock(writing);
        const List* old = head.load(std::memory_order_relaxed);
        const List* fresh = build(*old);
        if (fresh == nullptr || fresh == old) {
            return;
        }
        head.store(fresh, std::memory_order_release);
        if (old != &Initial()) {
            retired.push_back(old);
            hasRetired.store(true, std::memory_order_release);
        }
    }

    // Only the raising thread calls this, between dispatches, so no retired list is in use. Kept out of
    // line so that a raise stays small enough to inline.
    [[gnu::noinline, gnu::cold]] void FreeRetired() {
        const std::lock_guard lock(writing);
        for (const auto* list : retired) {
            delete list;
        }
        retired.clear();
        hasRetired.store(false, std::memory_order_relaxed);
    }

    void Release(const List* list) {
        if (list != &Initial()) {
            delete list;
        }
    }

    std::atomic<const List*> head;
    // Expires with the event, so that a subscription outliving it cancels nothing.
    std::shared_ptr<const bool> life = std::make_shared<const bool>(true);
    mutable std::mutex writing;
    std::vector<const List*> retired;
    std::atomic<bool> hasRetired{false};
    int dispatching = 0;
};

} // namespace zeroin
