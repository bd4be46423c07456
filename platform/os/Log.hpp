#pragma once

#include <functional>
#include <string_view>

namespace zeroin::platform {

// The platform's log. Entries go to standard error unless a sink is installed (tests, the front end).
class Log {
public:
    enum class Level { Information, Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Write(Level level, std::string_view text);
    static void Information(std::string_view text) { Write(Level::Information, text); }
    static void Warning(std::string_view text) { Write(Level::Warning, text); }
    static void Error(std::string_view text) { Write(Level::Error, text); }

    // Replaces the sink; an empty sink restores standard error. Returns the previous sink.
    static Sink SetSink(Sink sink);
};

} // namespace zeroin::platform
