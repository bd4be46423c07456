#pragma once

#include "platform/Asset.hpp"

namespace zeroin {

// Sharing a capture of the screen with a text through the device's share sheet.
class ANativeShareScriptable : public platform::Asset {};

} // namespace zeroin
