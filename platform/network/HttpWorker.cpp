/*
 * Carries out HTTP requests with libcurl's multi interface on a single thread. Submit queues a job
 * and starts the thread if need be; Run takes queued jobs in, calls the tick, advances all
 * transfers and calls the completion of each one that has ended. The mutex guards the incoming
 * queue, the stop flag and the thread object, while the transfers belong to the Run thread, whose
 * wait other threads may cut short with a wakeup. After Stop, a new Submit starts the thread
 * afresh.
 */
#include "platform/network/HttpWorker.hpp"

#include <algorithm>
#include <curl/curl.h>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

namespace zeroin::platform {

namespace {

// call_once counts a call that throws as not made, so the next worker built tries the
// initialisation again.
void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl could not be initialised");
        }
    });
}

HttpFailure Classify(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return HttpFailure::Unreachable;
    default:
        return HttpFailure::BadReply;
    }
}

} // namespace

struct HttpWorker::Multi {
    CURLM* handle = curl_multi_init();
    ~Multi() { curl_multi_cleanup(handle); }
};

// libcurl keeps pointers to this object, its error buffer and its request body until the transfer
// ends, so a job must stay at one address: it is not copyable, and only its unique_ptr moves from
// queue to queue.
struct HttpWorker::Job {
    HttpRequest request;
    Completion completion;
    // The order of submission.
    std::uint64_t sequence = 0;
    HttpResponse response;
    std::size_t largestReply = 0;
    bool tooLarge = false;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto& job = *static_cast<Job*>(user);
        const std::size_t bytes = size * count;
        // A body of exactly the limit is accepted. With the default of 1048576 bytes, 1048000
        // received and a piece of 1000 make 1049000, which is refused.
        if (job.response.body.size() + bytes > job.largestReply) {
            job.tooLarge = true;
            return 0; // ends the transfer with a write error
        }
        job.response.body.append(data, bytes);
        return bytes;
    }

    bool Prepare(const Options& options) {
        easy = curl_easy_init();
        if (easy == nullptr) {
            return false;
        }
        largestReply = options.largestReply;
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip for larger bodies
        if (!request.authToken.empty()) {
            headers = curl_slist_append(headers, ("Authorization: Bearer " + request.authToken).c_str());
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.requestTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        if (!request.repeatable) {
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        }
        if (request.post) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        return true;
    }

    // tooLarge is looked at first because libcurl reports the refusal by Write only as a general
    // write error. On failure the partial body is dropped, so that it cannot be taken for a reply.
    void Finish(CURLcode code) {
        response.failure = tooLarge ? HttpFailure::BadReply : Classify(code);
        if (response.failure == HttpFailure::None) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        } else {
            response.status = 0;
            response.body.clear();
            response.detail =
                tooLarge ? "the reply is too large" : (error[0] != '\0' ? error : curl_easy_strerror(code));
        }
    }
};

HttpWorker::HttpWorker(Options options, Tick tick) : options(options), tick(std::move(tick)) {
    InitialiseCurl();
    multi = std::make_unique<Multi>();
    if (multi->handle == nullptr) {
        throw std::runtime_error("libcurl could not make a transfer set");
    }
}

HttpWorker::~HttpWorker() {
    Stop();
}

void HttpWorker::Submit(HttpRequest request, Completion completion) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->completion = std::move(completion);
    const std::lock_guard lock(mutex);
    if (stopRequested) {
        return; // a tick while stopping
    }
    // Numbered under the lock, so that the numbers rise in the order of the queue.
    job->sequence = submitted++;
    incoming.push_back(std::move(job));
    if (!thread.joinable()) {
        thread = std::thread([this] { Run(); });
    } else {
        curl_multi_wakeup(multi->handle);
    }
}

// The thread is moved out and joined without the mutex, because Run needs the mutex to see the
// stop request. Meanwhile the flag makes Submit drop jobs, so no second thread starts; clearing it
// at the end lets the worker be used again.
void HttpWorker::Stop() {
    std::thread ending;
    {
        const std::lock_guard lock(mutex);
        stopRequested = true;
        ending = std::move(thread);
        curl_multi_wakeup(multi->handle);
    }
    if (ending.joinable()) {
        ending.join();
    }
    const std::lock_guard lock(mutex);
    incoming.clear();
    stopRequested = false;
}

void HttpWorker::Run() {
    std::map<CURL*, std::unique_ptr<Job>> active;
    // Requests that wait for all those submitted before them, in the order of submission.
    std::deque<std::unique_ptr<Job>> held;
    const auto start = [&](std::unique_ptr<Job> job) {
        if (!job->Prepare(options)) {
            job->Finish(CURLE_OUT_OF_MEMORY);
            job->completion(job->response);
            return;
        }
        CURL* easy = job->easy;
        curl_multi_add_handle(multi->handle, easy);
        active.emplace(easy, std::move(job));
    };
    // Held jobs need no look here, since the one at the front is the oldest of them.
    const auto earlierRunning = [&](const Job& job) {
        return std::any_of(active.begin(), active.end(),
                           [&](const auto& entry) { return entry.second->sequence < job.sequence; });
    };
    for (;;) {
        std::vector<std::unique_ptr<Job>> fresh;
        {
            const std::lock_guard lock(mutex);
            if (stopRequested) {
                break;
            }
            fresh.swap(incoming);
        }
        for (auto& job : fresh) {
            // Once one job is held, all later ones queue behind it. If save 1 is running, sign-out
            // 2 waits for it and a plain request 3 waits behind 2; when 1 ends, the loop further
            // down starts both in the same pass.
            if (!held.empty() || (job->request.afterEarlier && earlierRunning(*job))) {
                held.push_back(std::move(job));
            } else {
                start(std::move(job));
            }
        }
        // The mutex is free here, as the tick may call Submit. A job it adds is taken in on the
        // next pass, which the wakeup brings on at once.
        if (tick) {
            tick();
        }
        int running = 0;
        curl_multi_perform(multi->handle, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi->handle, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // Copied first because the message is no longer valid once the handle is removed.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi->handle, easy);
            auto node = active.extract(easy);
            node.mapped()->Finish(code);
            node.mapped()->completion(node.mapped()->response);
        }
        while (!held.empty() && !(held.front()->request.afterEarlier && earlierRunning(*held.front()))) {
            start(std::move(held.front()));
            held.pop_front();
        }
        curl_multi_poll(multi->handle, nullptr, 0, static_cast<int>(options.tickMs), nullptr);
    }
    // The handles have to leave the multi handle before the jobs' destructors clean them up.
    for (auto& [easy, job] : active) {
        curl_multi_remove_handle(multi->handle, easy);
    }
}

} // namespace zeroin::platform
