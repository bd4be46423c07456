#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace zeroin::server {

// One JSON object per line on standard error. Callers pass only fields safe to keep: never a password,
// a token or a request body.
class Log {
public:
    explicit Log(bool enabled = true) : enabled(enabled) {}
    void Write(const std::string& level, const std::string& event,
               nlohmann::json fields = nlohmann::json::object());
    void Info(const std::string& event, nlohmann::json fields = nlohmann::json::object()) {
        Write("info", event, std::move(fields));
    }
    void Error(const std::string& event, nlohmann::json fields = nlohmann::json::object()) {
        Write("error", event, std::move(fields));
    }
    void SetEnabled(bool on) { enabled = on; }
    // Whether info lines are written: build a line only then.
    bool Enabled() const { return enabled; }

private:
    bool enabled;
    std::mutex mutex;
};

} // namespace zeroin::server
