#pragma once

#include "core/ADebugger.hpp"

#include <string>

namespace zeroin {

// Writes each message to the platform's log at its level, formatted and with nothing added.
class DefaultDebugger : public ADebugger {
public:
    void Log(DebuggerType type, std::string_view message, const LogArguments& args) override;
    void Load(const platform::AuthoredFields& fields) override;

private:
    static std::string FormatMessage(std::string_view message, const LogArguments& args);

    bool isEnabled = true;
};

} // namespace zeroin
