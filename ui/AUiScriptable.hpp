#pragma once

#include "core/CustomScriptableObject.hpp"

namespace zeroin {

// Screen navigation: showing and hiding screen elements by name and category.
class AUiScriptable : public CustomScriptableObject {};

} // namespace zeroin
