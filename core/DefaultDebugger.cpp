/*
 * Formats a message and hands it to the platform log at the level matching its type, unless the
 * authored isEnabled flag is off.
 */
#include "core/DefaultDebugger.hpp"

#include "platform/os/Log.hpp"

namespace zeroin {

void DefaultDebugger::Load(const platform::AuthoredFields& fields) {
    ADebugger::Load(fields);
    fields.Read("isEnabled", isEnabled);
}

void DefaultDebugger::Log(DebuggerType type, std::string_view message, const LogArguments& args) {
    // Tested before any formatting, so a disabled debugger does not throw FormatError for a
    // malformed message.
    if (!isEnabled) {
        return;
    }
    using platform::Log;
    switch (type) {
    case DebuggerType::Log:
        Log::Information(FormatMessage(message, args));
        break;
    case DebuggerType::Warning:
        Log::Warning(FormatMessage(message, args));
        break;
    case DebuggerType::Error:
        Log::Error(FormatMessage(message, args));
        break;
    // A type without a case is dropped unformatted.
    default:
        break;
    }
}

std::string DefaultDebugger::FormatMessage(std::string_view message, const LogArguments& args) {
    return FormatComposite(message, args);
}

} // namespace zeroin
