// libFuzzer target: arbitrary bodies, routes, methods and tokens through every handler of the service.
// Any answer must be a 2xx or a 4xx with a JSON error naming its code; a crash, a 5xx or a malformed
// error fails the run.
#include "server/GameService.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace zeroin::server;

// One instance serves the whole run: LLVMFuzzerInitialize builds it and nothing deletes it, so
// rows that one input leaves in the database are still there for the next.
struct Harness {
    ServerConfig config;
    Log log{false};
    Metrics metrics;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<GameService> service;
    std::string token;
};

Harness* harness = nullptr;

// The first input byte picks an entry by index modulo the count, so byte 13 of ten routes gives
// entry 3, /v1/leaderboard/top. Inserting or reordering entries changes what saved inputs mean.
const char* const Routes[] = {"/v1/authenticate",
                              "/v1/register",
                              "/v1/event",
                              "/v1/leaderboard/top",
                              "/v1/leaderboard/player",
                              "/v1/signout",
                              "/v1/account/delete",
                              "/health",
                              "/metrics",
                              "/v1/unknown"};

// abort() is what makes libFuzzer report the input as a crash and keep it, so the reason has to be
// printed before it.
void Fail(const Response& response, const std::string& why) {
    std::fprintf(stderr, "fuzz failure: %s\nstatus %d\n%s\n", why.c_str(), response.status,
                 response.body.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness = new Harness;
    // A writable array, since mkdtemp replaces the X characters in place and returns a pointer
    // into it.
    char pattern[] = "/tmp/zeroin-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::abort();
    }
    // Set before the service is built. All requests come from two addresses, so an ordinary limit
    // would soon turn most authentication attempts away.
    harness->config.authRatePerSecond = 1e9;
    harness->config.authBurst = 1e9;
    harness->storage = OpenStorage(std::string("sqlite:") + dir + "/fuzz.db");
    harness->storage->Migrate();
    harness->service =
        std::make_unique<GameService>(harness->config, *harness->storage, harness->log, harness->metrics);
    Request registration{"POST", "/v1/register",
                         R"({"userName":"fuzz@example.com","password":"fuzz password","displayName":"Fuzz"})",
                         "127.0.0.1", ""};
    const auto reply = harness->service->Handle(registration);
    // A refused registration has no authToken, so at() throws and the run ends before the first
    // input.
    harness->token = nlohmann::json::parse(reply.body).at("authToken").get<std::string>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // Two bytes steer the request and the rest is the body; an input of exactly two bytes sends an
    // empty body.
    if (size < 2) {
        return 0;
    }
    constexpr std::size_t routeCount = sizeof Routes / sizeof Routes[0];
    Request request;
    request.path = Routes[data[0] % routeCount];
    // Bit 0 picks the method, bit 1 the token and bit 2 the address: 6 is a POST from 10.0.0.1.
    request.method = (data[1] & 1) ? "GET" : "POST";
    // Sign-out and deletion would end the shared session; those routes get a token of their own below.
    const bool endsSession = request.path == "/v1/signout" || request.path == "/v1/account/delete";
    if ((data[1] & 2) && !endsSession) {
        request.authorization = "Bearer " + harness->token;
    }
    request.clientAddress = (data[1] & 4) ? "10.0.0.1" : "127.0.0.1";
    request.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto response = harness->service->Handle(request);
    if (response.status >= 500 || response.status < 200) {
        Fail(response, "not a 2xx or 4xx answer");
    }
    if (response.status >= 400) {
        // With exceptions off, malformed JSON gives a discarded value that is not an object, so it
        // ends in Fail with the response printed.
        const auto body = nlohmann::json::parse(response.body, nullptr, false);
        if (!body.is_object() || !body.contains("error") || !body["error"].contains("code") ||
            !body["error"]["code"].is_string() || !body["error"]["message"].is_string()) {
            Fail(response, "an error without a code and message");
        }
    }
    return 0;
}
