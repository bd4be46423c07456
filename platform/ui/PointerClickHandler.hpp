#pragma once

#include "platform/ui/UiTypes.hpp"

namespace zeroin::platform {

// A component that wants the taps on its object.
class PointerClickHandler {
public:
    virtual void OnPointerClick(Vec2 point) = 0;

protected:
    ~PointerClickHandler() = default;
};

} // namespace zeroin::platform
