// The HTTP worker of the browser build: the same requests and completions as the desktop's, on the
// browser's fetch. There is no worker thread in a page: fetches run in the browser, their completions and
// the tick run on the main thread between frames.
#include "platform/network/HttpWorker.hpp"

#include <cstring>
#include <deque>
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <map>

namespace zeroin::platform {

struct HttpWorker::Job {
    HttpRequest request;
    Completion completion;
    HttpWorker* owner = nullptr;
    double startedMs = 0.0;
    std::string authorization;

    static void Finish(emscripten_fetch_t* fetch, bool succeeded);
    static void Start(HttpWorker& worker, std::unique_ptr<Job> job);
    // Starts the held requests that may go now, in the order they came.
    static void StartHeld(HttpWorker& worker);
};

// The fetches in flight, those waiting for the ones before them, and the tick's timer.
struct HttpWorker::Multi {
    std::map<emscripten_fetch_t*, std::unique_ptr<Job>> active;
    std::deque<std::unique_ptr<Job>> held;
    long timer = 0;
};

namespace {

HttpResponse Read(const emscripten_fetch_t& fetch, const HttpWorker::Options& options, double startedMs,
                  bool succeeded) {
    HttpResponse response;
    // A fetch that got no reply has status 0: the browser does not say whether the host refused, could
    // not be found, or the page's origin was not allowed; a reply that took the whole time timed out.
    if (!succeeded && fetch.status == 0) {
        const bool late = emscripten_get_now() - startedMs >= static_cast<double>(options.requestTimeoutMs);
        response.failure = late ? HttpFailure::TimedOut : HttpFailure::Unreachable;
        response.detail = late ? "the request timed out" : "no reply from the service";
        return response;
    }
    if (fetch.numBytes > options.largestReply) {
        response.failure = HttpFailure::BadReply;
        response.detail = "the reply is too large";
        return response;
    }
    response.status = fetch.status;
    response.body.assign(fetch.data, static_cast<std::size_t>(fetch.numBytes));
    return response;
}

} // namespace

void HttpWorker::Job::Finish(emscripten_fetch_t* fetch, bool succeeded) {
    HttpWorker& worker = *static_cast<Job*>(fetch->userData)->owner;
    const auto found = worker.multi->active.find(fetch);
    if (found == worker.multi->active.end()) {
        return; // dropped by Stop
    }
    const auto job = std::move(found->second);
    worker.multi->active.erase(found);
    const HttpResponse response = Read(*fetch, worker.options, job->startedMs, succeeded);
    emscripten_fetch_close(fetch);
    job->completion(response);
    StartHeld(worker);
}

void HttpWorker::Job::StartHeld(HttpWorker& worker) {
    auto& held = worker.multi->held;
    while (!held.empty() && !(held.front()->request.afterEarlier && !worker.multi->active.empty())) {
        auto job = std::move(held.front());
        held.pop_front();
        Start(worker, std::move(job));
    }
}

HttpWorker::HttpWorker(Options options, Tick tick)
    : options(options), tick(std::move(tick)), multi(std::make_unique<Multi>()) {}

HttpWorker::~HttpWorker() {
    Stop();
}

void HttpWorker::Submit(HttpRequest request, Completion completion) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->completion = std::move(completion);
    job->owner = this;
    if (!job->request.authToken.empty()) {
        job->authorization = "Bearer " + job->request.authToken;
    }
    // Behind a held request, or one that must follow those in flight: it waits, as on the desktop.
    if (!multi->held.empty() || (job->request.afterEarlier && !multi->active.empty())) {
        multi->held.push_back(std::move(job));
        return;
    }
    Job::Start(*this, std::move(job));
}

void HttpWorker::Job::Start(HttpWorker& worker, std::unique_ptr<Job> job) {
    job->startedMs = emscripten_get_now();
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, job->request.post ? "POST" : "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned long>(worker.options.requestTimeoutMs);
    const char* headers[] = {"Content-Type",
                             "application/json",
                             "Accept",
                             "application/json",
                             job->authorization.empty() ? nullptr : "Authorization",
                             job->authorization.c_str(),
                             nullptr};
    attributes.requestHeaders = headers;
    if (job->request.post) {
        attributes.requestData = job->request.body.data();
        attributes.requestDataSize = job->request.body.size();
    }
    attributes.userData = job.get();
    attributes.onsuccess = [](emscripten_fetch_t* fetch) { Job::Finish(fetch, true); };
    attributes.onerror = [](emscripten_fetch_t* fetch) { Job::Finish(fetch, false); };

    emscripten_fetch_t* fetch = emscripten_fetch(&attributes, job->request.url.c_str());
    worker.multi->active.emplace(fetch, std::move(job));
    if (worker.multi->timer == 0 && worker.tick) {
        worker.multi->timer =
            emscripten_set_interval([](void* self) { static_cast<HttpWorker*>(self)->tick(); },
                                    static_cast<double>(worker.options.tickMs), &worker);
    }
}

void HttpWorker::Stop() {
    if (multi->timer != 0) {
        emscripten_clear_interval(multi->timer);
        multi->timer = 0;
    }
    // Taken out first: closing a fetch in flight calls its error handler, which finds nothing to complete.
    multi->held.clear();
    auto dropped = std::move(multi->active);
    multi->active.clear();
    for (auto& [fetch, job] : dropped) {
        emscripten_fetch_close(fetch);
    }
}

} // namespace zeroin::platform
