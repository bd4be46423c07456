#pragma once

#include <functional>

namespace zeroin {

// A caller may leave out the callbacks it does not need.
inline void Call(const std::function<void()>& callback) {
    if (callback) {
        callback();
    }
}

} // namespace zeroin
