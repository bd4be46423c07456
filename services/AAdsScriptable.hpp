#pragma once

#include "core/CustomScriptableObject.hpp"

namespace zeroin {

// Rewarded video ads.
class AAdsScriptable : public CustomScriptableObject {};

} // namespace zeroin
