#pragma once

#include "core/CompositeFormat.hpp"
#include "core/CustomScriptableObject.hpp"

#include <cstdint>
#include <string_view>

namespace zeroin {

enum class DebuggerType : std::int32_t { Log = 0, Warning = 1, Error = 2 };

// The log service: diagnostics go through it so that they can be switched off in one place.
class ADebugger : public CustomScriptableObject {
public:
    // The message is a composite format with "{0}"-style placeholders.
    virtual void Log(DebuggerType type, std::string_view message, const LogArguments& args) = 0;
};

} // namespace zeroin
