#pragma once

#include "platform/engine/MainThreadQueue.hpp"
#include "platform/network/HealthSchedule.hpp"
#include "platform/network/HttpWorker.hpp"
#include "platform/network/ServiceAddress.hpp"
#include "platform/network/ServiceClient.hpp"
#include "platform/network/SessionStore.hpp"
#include "protocol/Requests.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zeroin::platform {

// The service client over HTTP with libcurl, speaking the protocol of zeroin-server.
class HttpServiceClient final : public ServiceClient {
public:
    struct Options {
        std::string address;
        // Where the session token is kept between runs.
        std::filesystem::path sessionFile;
        std::shared_ptr<MainThreadQueue> mainThread;
        HttpWorker::Options http;
        HealthSchedule::Options health;
    };

    explicit HttpServiceClient(Options options);
    ~HttpServiceClient() override;

    bool IsAvailable() const override;
    void SetAvailabilityHandler(AvailabilityHandler handler) override;
    bool IsSignedIn() const override;
    void Authenticate(const std::string& userName, const std::string& password,
                      ReplyHandler onReply) override;
    void Register(const std::string& userName, const std::string& password, const std::string& displayName,
                  ReplyHandler onReply) override;
    void SendEvent(const std::string& eventKey, const Json& attributes, Repeat repeat, Order order,
                   ReplyHandler onReply) override;
    using ServiceClient::GetPlayerEntries;
    using ServiceClient::GetTopEntries;
    void GetTopEntries(const std::string& leaderboardShortCode, std::int64_t entryCount,
                       const std::string& period, ReplyHandler onReply) override;
    void StartPlay(const std::string& mode, ReplyHandler onReply) override;
    void GetPlayerEntries(const std::vector<std::string>& leaderboardShortCodes, const std::string& period,
                          ReplyHandler onReply) override;
    void GetKeptPlay(const std::string& leaderboardShortCode, const std::string& userId,
                     const std::string& period, ReplyHandler onReply) override;
    void DeleteAccount(ReplyHandler onReply) override;
    void Reset() override;
    void Disconnect() override;
    void Shutdown() override;

private:
    enum class Kind { Account, Event, TopEntries, PlayerEntries, KeptPlay, Deletion, Ticket };

    // What the main thread sees; replies reach it only while it lives and is not shut down.
    struct MainState {
        explicit MainState(std::filesystem::path file) : store(std::move(file)) {}
        SessionStore store;
        std::optional<ServiceSession> session;
        AvailabilityHandler onAvailability;
        bool available = false;
        bool closed = false;
    };

    // The request's method, path and whether it needs the signed-in player come from its row.
    void Send(Kind kind, protocol::Route route, const Json& body, Repeat repeat, ReplyHandler onReply,
              Order order = Order::Any);
    void Deliver(Kind kind, std::string tokenUsed, ServiceReply reply, ReplyHandler onReply);
    static ServiceReply Interpret(Kind kind, const HttpResponse& http);
    static bool HasExpectedShape(Kind kind, const Json& body);
    static void Apply(MainState& state, Kind kind, const std::string& tokenUsed, const ServiceReply& reply);
    void Tick();
    void Record(bool reachable, bool isCheck);

    std::optional<ServiceAddress> address;
    std::shared_ptr<MainThreadQueue> mainThread;
    std::shared_ptr<MainState> main;
    std::mutex healthMutex;
    HealthSchedule health;
    HealthSchedule::Options healthOptions;
    // Last: it stops, and its thread with it, before the rest goes.
    HttpWorker worker;
};

} // namespace zeroin::platform
