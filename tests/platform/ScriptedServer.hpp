#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zeroin::testing {

// A raw HTTP server on a loopback port that answers each request with the next scripted reply, byte for
// byte, so that tests can feed a client replies no real server would send. "/ready" is answered "ok"
// unless the script says otherwise.
class ScriptedServer {
public:
    enum class Ending {
        // Send the bytes and keep the connection for the next request.
        Keep,
        // Send the bytes, then close the connection.
        Close,
        // Send the bytes, then say nothing more until the server stops.
        Stall,
        // Send nothing and reset the connection.
        Reset,
    };
    struct Reply {
        Reply(std::string bytes, Ending ending = Ending::Keep, std::string match = {})
            : bytes(std::move(bytes)), ending(ending), match(std::move(match)) {}
        std::string bytes;
        Ending ending = Ending::Keep;
        // Answers only a request whose body holds this text; empty answers any.
        std::string match;
        // How long the server thinks before it answers.
        std::chrono::milliseconds delay{0};
        // A slow server: the reply waits until the test calls Release().
        bool held = false;
    };
    struct Request {
        std::string method;
        std::string path;
        std::string headers;
        std::string body;
        std::chrono::steady_clock::time_point readAt;
        // When its reply had been sent; unset while it has none.
        std::optional<std::chrono::steady_clock::time_point> answeredAt;
    };

    ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    ~ScriptedServer();

    static Reply Json(int status, const std::string& body, Ending ending = Ending::Keep);
    static Reply JsonFor(const std::string& match, int status, const std::string& body);

    void Script(Reply reply);
    void ClearScript();
    void SetHealthy(bool value);
    // Lets the held replies go.
    void Release();
    std::string Address() const;
    std::vector<Request> Requests() const;

private:
    void Accept();
    void Serve(int connection);
    bool ReadRequest(int connection, std::string& buffer, Request& request);
    // The reply, and where the request was recorded (health checks are not).
    std::pair<Reply, std::optional<std::size_t>> Next(Request request);

    int listener = -1;
    std::uint16_t port = 0;
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    bool healthy = true;
    bool released = false;
    std::deque<Reply> script;
    std::vector<Request> requests;
    std::vector<int> connections;
    std::vector<std::thread> threads;
    std::thread acceptor;
};

} // namespace zeroin::testing
