#pragma once

#include "core/Event.hpp"

namespace zeroin {

// A value holder that tells its subscribers of every assignment. Numbers, bools and enumerations compare
// by value; pointers and shared arrays by identity.
template <typename T> class MonitoredVariable {
public:
    using Handler = zeroin::Handler<T>;
    using ChangeHandler = zeroin::Handler<T, T>;

    Event<T> OnValueSet;
    Event<T> OnNewValueSet;
    Event<T, T> OnChangedValue;

    MonitoredVariable() = default;
    explicit MonitoredVariable(T initValue) : value(std::move(initValue)) {}

    // Stands for replacing the holder with a new one: the value is set without notifying anyone, and
    // every subscription made so far is gone.
    void Recreate(T initValue) {
        value = std::move(initValue);
        OnValueSet.Clear();
        OnNewValueSet.Clear();
        OnChangedValue.Clear();
    }

    const T& Value() const { return value; }

    void SetValue(T newValue) {
        const T old = value;
        value = std::move(newValue);
        if (!(old == value)) {
            {
                const T current = value;
                OnChangedValue.Raise(old, current);
            }
            const T current = value;
            OnNewValueSet.Raise(current);
        }
        // Read afresh: a handler above may have assigned again.
        const T current = value;
        OnValueSet.Raise(current);
    }

private:
    T value{};
};

} // namespace zeroin
