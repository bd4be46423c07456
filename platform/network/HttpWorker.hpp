#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeroin::platform {

struct HttpRequest {
    bool post = true;
    std::string url;
    std::string body;
    // Sent as a bearer token when not empty.
    std::string authToken;
    // Whether sending it twice leaves the service as sending it once. libcurl sends a request again by
    // itself when a kept connection turns out closed before any reply; a request that is not repeatable
    // therefore goes on a connection of its own, so that its failure reaches the caller instead.
    bool repeatable = false;
    // Sent only once every request submitted before it has completed: a sign-out must not overtake the
    // save of the progress that it follows.
    bool afterEarlier = false;
};

enum class HttpFailure {
    None,
    // No connection, or the TLS peer could not be verified.
    Unreachable,
    TimedOut,
    // Something answered, but not a whole HTTP reply of a bearable size.
    BadReply,
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    long status = 0;
    std::string body;
    std::string detail;
};

// HTTP requests on one worker thread, many at a time, over connections kept open between requests.
// Completions run on the worker thread.
class HttpWorker {
public:
    struct Options {
        long connectTimeoutMs = 5000;
        long requestTimeoutMs = 10000;
        std::size_t largestReply = 1U << 20U;
        // The longest wait between two calls of the tick.
        long tickMs = 100;
    };
    using Completion = std::function<void(const HttpResponse&)>;
    using Tick = std::function<void()>;

    HttpWorker(Options options, Tick tick);
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;
    ~HttpWorker();

    // Starts the thread when it is not running. Any thread.
    void Submit(HttpRequest request, Completion completion);
    // Drops the requests not yet completed, without their completions, and ends the thread. Not from the
    // worker thread.
    void Stop();

private:
    struct Job;
    struct Multi;

    void Run();

    Options options;
    Tick tick;
    std::unique_ptr<Multi> multi;
    std::mutex mutex;
    std::vector<std::unique_ptr<Job>> incoming;
    std::uint64_t submitted = 0;
    bool stopRequested = false;
    std::thread thread;
};

} // namespace zeroin::platform
