#pragma once

#include "core/Handler.hpp"

#include <atomic>
#include <vector>

namespace zeroin {

// An ordered list of handlers. Subscribing and unsubscribing replace the list whole with compare-and-swap;
// a dispatch calls the list it read, so changes made during it apply from the next raise on.
// Every event holds one do-nothing handler that nobody can remove; it stays implicit, as calling it would
// change nothing.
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

    // Removes the most recently added equal handler.
    void Unsubscribe(const HandlerType& handler) {
        if (!handler) {
            return;
        }
        Replace([&](const List& old) -> List* {
            for (auto i = old.size(); i-- > 0;) {
                if (old[i] == handler) {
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
        if (list->empty()) {
            return;
        }
        DispatchScope scope(*this);
        for (const auto& handler : *list) {
            handler(args...);
        }
    }

    // Back to the single do-nothing handler: every subscription is dropped.
    void Clear() {
        const List* old = head.exchange(&Initial(), std::memory_order_acq_rel);
        Retire(old);
    }

    // The handlers held, the do-nothing one included.
    std::size_t Count() const { return head.load()->size() + 1; }

private:
    using List = std::vector<HandlerType>;

    // The list of a new event, shared by all events of the same signature.
    static const List& Initial() { return initialList; }
    static inline const List initialList{};

    struct DispatchScope {
        explicit DispatchScope(Event& e) : event(e) { ++event.dispatching; }
        ~DispatchScope() {
            if (--event.dispatching == 0 && !event.retired.empty()) {
                for (const auto* list : event.retired) {
                    delete list;
                }
                event.retired.clear();
            }
        }
        Event& event;
    };

    template <typename Build> void Replace(Build build) {
        const List* old = head.load(std::memory_order_acquire);
        List* fresh = nullptr;
        do {
            delete fresh;
            fresh = build(*old);
            if (fresh == nullptr) {
                return;
            }
        } while (
            !head.compare_exchange_weak(old, fresh, std::memory_order_acq_rel, std::memory_order_acquire));
        Retire(old);
    }

    // A list being dispatched stays alive until the outermost dispatch of this event returns.
    void Retire(const List* list) {
        if (list == &Initial()) {
            return;
        }
        if (dispatching > 0) {
            retired.push_back(list);
        } else {
            delete list;
        }
    }

    void Release(const List* list) {
        if (list != &Initial()) {
            delete list;
        }
    }

    std::atomic<const List*> head;
    std::vector<const List*> retired;
    int dispatching = 0;
};

} // namespace zeroin
