/*
 * Plays an HTTP/1.1 server on loopback: replies are queued in advance, and each request takes the
 * first one that fits. One thread accepts connections and gives each its own thread, which reads a
 * request, picks the reply, waits if told to, sends it and ends as the reply says. One mutex
 * guards the script, the recorded requests, the connection list and the flags, and a condition
 * variable wakes threads that are waiting. Shutdown follows a strict order: raise the flag, wake
 * everyone, join the threads, then close the sockets.
 */
#include "ScriptedServer.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zeroin::testing {

namespace {

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a vanished peer into an
// error return instead of a SIGPIPE that would end the test process; the rest is then dropped.
void SendAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Lowercases everything first because header names are case-insensitive. The number starts 15
// characters on, the length of "content-length:", and stoul skips the space before it. No such
// header means no body.
std::size_t ContentLength(const std::string& headers) {
    std::string lower;
    for (const char c : headers) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const auto at = lower.find("content-length:");
    return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 15));
}

} // namespace

ScriptedServer::ScriptedServer() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port was left at zero, so the system picks a free one when binding, and getsockname then
    // reports which.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the scripted server cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    // Started last, once the listener is ready and the port is known.
    acceptor = std::thread([this] { Accept(); });
}

ScriptedServer::~ScriptedServer() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
        // Shut down but not closed yet: this wakes threads blocked in recv, while the descriptor
        // number stays taken until they have ended.
        for (const int connection : connections) {
            ::shutdown(connection, SHUT_RDWR);
        }
    }
    stopped.notify_all();
    ::shutdown(listener, SHUT_RDWR);
    // The acceptor goes first because it is what adds threads; after this join the list can no
    // longer grow.
    acceptor.join();
    for (auto& thread : threads) {
        thread.join();
    }
    // A connection ended by a reset has already removed itself from the list, so no descriptor is
    // closed twice.
    for (const int connection : connections) {
        ::close(connection);
    }
    ::close(listener);
}

ScriptedServer::Reply ScriptedServer::Json(int status, const std::string& body, Ending ending) {
    return {"HTTP/1.1 " + std::to_string(status) +
                " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body,
            ending};
}

// The reply is used only for a request whose body contains this text.
ScriptedServer::Reply ScriptedServer::JsonFor(const std::string& match, int status, const std::string& body) {
    Reply reply = Json(status, body);
    reply.match = match;
    return reply;
}

void ScriptedServer::Script(Reply reply) {
    const std::lock_guard lock(mutex);
    script.push_back(std::move(reply));
}

void ScriptedServer::ClearScript() {
    const std::lock_guard lock(mutex);
    script.clear();
}

void ScriptedServer::SetHealthy(bool value) {
    const std::lock_guard lock(mutex);
    healthy = value;
}

// The flag stays set, so replies held later go out without waiting as well.
void ScriptedServer::Release() {
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    stopped.notify_all();
}

std::string ScriptedServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(port);
}

std::vector<ScriptedServer::Request> ScriptedServer::Requests() const {
    const std::lock_guard lock(mutex);
    return requests;
}

void ScriptedServer::Accept() {
    for (;;) {
        // The wait ends after 50 ms even without a client, so the loop sees the stop flag soon.
        pollfd wait{listener, POLLIN, 0};
        ::poll(&wait, 1, 50);
        // Taken after the poll so that waiting blocks nobody, and kept through the accept:
        // otherwise the destructor could walk the connection list just before a new one is added
        // and never shut it down.
        const std::lock_guard lock(mutex);
        if (stopping) {
            return;
        }
        if ((wait.revents & POLLIN) == 0) {
            continue;
        }
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            connections.push_back(connection);
            threads.emplace_back([this, connection] { Serve(connection); });
        }
    }
}

// The buffer belongs to the connection and outlives the call: a recv may bring the start of the
// next request, which stays there for the next round. Returns false when the peer closes or the
// read fails.
bool ScriptedServer::ReadRequest(int connection, std::string& buffer, Request& request) {
    char chunk[4096];
    std::size_t end = std::string::npos;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(connection, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    request.headers = buffer.substr(0, end);
    const std::size_t bodyLength = ContentLength(request.headers);
    // The 4 is the blank line "\r\n\r\n" between headers and body.
    while (buffer.size() < end + 4 + bodyLength) {
        const ssize_t n = ::recv(connection, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    // From "POST /a HTTP/1.1" the first space ends the method and the second ends the path "/a".
    const auto firstSpace = request.headers.find(' ');
    const auto secondSpace = request.headers.find(' ', firstSpace + 1);
    request.method = request.headers.substr(0, firstSpace);
    request.path = request.headers.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.body = buffer.substr(end + 4, bodyLength);
    buffer.erase(0, end + 4 + bodyLength);
    return true;
}

std::pair<ScriptedServer::Reply, std::optional<std::size_t>> ScriptedServer::Next(Request request) {
    const std::lock_guard lock(mutex);
    // Health checks use up no scripted reply and are not recorded, so polling cannot disturb a
    // test's script.
    if (request.path == "/ready") {
        return {healthy ? Json(200, R"({"status":"ok"})") : Json(503, R"({"error":{"code":"DOWN"}})"),
                std::nullopt};
    }
    request.readAt = std::chrono::steady_clock::now();
    // Script order decides among the replies that fit. With one for "x" followed by one without a
    // match, a body lacking "x" takes the second and leaves the first queued. The search has to
    // run before the request is moved away below.
    const auto found = std::find_if(script.begin(), script.end(), [&](const Reply& reply) {
        return reply.match.empty() || request.body.find(reply.match) != std::string::npos;
    });
    requests.push_back(std::move(request));
    if (found == script.end()) {
        return {Json(500, R"({"error":{"code":"UNSCRIPTED"}})"), requests.size() - 1};
    }
    Reply reply = std::move(*found);
    script.erase(found);
    // Hands back an index, not a reference, because the vector may move its elements as other
    // connections add requests.
    return {std::move(reply), requests.size() - 1};
}

void ScriptedServer::Serve(int connection) {
    std::string buffer;
    Request request;
    while (ReadRequest(connection, buffer, request)) {
        const auto [reply, recorded] = Next(request);
        // Slept without the lock, so other connections are still served meanwhile.
        std::this_thread::sleep_for(reply.delay);
        if (reply.held) {
            std::unique_lock lock(mutex);
            // Stopping ends the wait too; otherwise the destructor would hang on joining this
            // thread.
            stopped.wait(lock, [this] { return released || stopping; });
        }
        if (reply.ending == Ending::Reset) {
            // Lingering switched on with a zero timeout makes close send a reset instead of an
            // orderly end.
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            // Closed here, with a reset; the server no longer owns it.
            const std::lock_guard lock(mutex);
            connections.erase(std::find(connections.begin(), connections.end(), connection));
            ::close(connection);
            return;
        }
        SendAll(connection, reply.bytes);
        if (recorded) {
            const std::lock_guard lock(mutex);
            requests[*recorded].answeredAt = std::chrono::steady_clock::now();
        }
        // Only shut down here; the descriptor stays listed for the destructor to close.
        if (reply.ending == Ending::Close) {
            ::shutdown(connection, SHUT_RDWR);
            return;
        }
        if (reply.ending == Ending::Stall) {
            std::unique_lock lock(mutex);
            // Release does not end a stall: the connection stays open and silent until the server
            // is destroyed.
            stopped.wait(lock, [this] { return stopping; });
            return;
        }
    }
}

} // namespace zeroin::testing
