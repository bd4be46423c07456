#pragma once

#include "platform/engine/Component.hpp"

namespace zeroin {

// The host of an action queue's routines; it has no behaviour of its own.
class ActionRunner : public platform::Component {};

} // namespace zeroin
