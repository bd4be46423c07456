#pragma once

#include <functional>
#include <memory>

namespace zeroin {

// A callable bound to an object and one of its operations, or to a free function. Two handlers are equal
// when they call the same operation on the same object, so a subscriber removes its handler by building
// it again.
template <typename... Args> class Handler {
public:
    Handler() = default;

    template <auto Method, typename Object> static Handler Of(Object* object) {
        Handler h;
        h.target = object;
        h.call = [](void* t, const Args&... args) { (static_cast<Object*>(t)->*Method)(args...); };
        return h;
    }

    template <auto Function> static Handler Of() {
        Handler h;
        h.call = [](void* /*unused*/, const Args&... args) { Function(args...); };
        return h;
    }

    // A handler around any callable; it equals only its own copies.
    static Handler From(std::function<void(Args...)> function) {
        Handler h;
        auto owned = std::make_shared<std::function<void(Args...)>>(std::move(function));
        h.target = owned.get();
        h.call = [](void* t, const Args&... args) {
            (*static_cast<std::function<void(Args...)>*>(t))(args...);
        };
        h.keepAlive = std::move(owned);
        return h;
    }

    // A copy that equals only its own copies and calls the same way, so that a scoped subscription removes
    // exactly its own entry.
    Handler Distinct() const {
        Handler h = *this;
        h.identity = std::make_shared<const bool>(true);
        return h;
    }

    explicit operator bool() const { return call != nullptr; }
    bool operator==(const Handler& other) const {
        return call == other.call && target == other.target && identity == other.identity;
    }

    void operator()(const Args&... args) const { call(target, args...); }

private:
    using Trampoline = void (*)(void*, const Args&...);
    void* target = nullptr;
    Trampoline call = nullptr;
    std::shared_ptr<void> keepAlive;
    // Empty but for a distinct copy.
    std::shared_ptr<const bool> identity;
};

} // namespace zeroin
