#include "platform/os/Log.hpp"

#include <cstdio>
#include <utility>

namespace zeroin::platform {

namespace {

void WriteToStandardError(Log::Level level, std::string_view text) {
    const char* tag = level == Log::Level::Error     ? "error"
                      : level == Log::Level::Warning ? "warning"
                                                     : "info";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

// FIXME: the one process-wide state outside EngineContext: the log is below the engine, and the programs
// write to it before an engine runs. Owning it there needs the sink handed down to the parts below.
Log::Sink& CurrentSink() {
    static Log::Sink sink = WriteToStandardError;
    return sink;
}

} // namespace

void Log::Write(Level level, std::string_view text) {
    CurrentSink()(level, text);
}

Log::Sink Log::SetSink(Sink sink) {
    if (!sink) {
        sink = WriteToStandardError;
    }
    return std::exchange(CurrentSink(), std::move(sink));
}

} // namespace zeroin::platform
