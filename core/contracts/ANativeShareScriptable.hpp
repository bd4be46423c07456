#pragma once

#include "platform/engine/Asset.hpp"

#include <string>

namespace zeroin {

// Sharing a capture of the screen with a text through the device's share sheet.
class ANativeShareScriptable : public platform::Asset {
public:
    // Captures the screen under a dated name and shares it.
    virtual void Screenshot() = 0;
    // Captures the screen under the fixed name and shares it with the text.
    virtual void ShareScreenshotWithText(const std::string& text) = 0;
};

} // namespace zeroin
