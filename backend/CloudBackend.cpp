#include "backend/CloudBackend.hpp"

#include "backend/Callbacks.hpp"
#include "core/ADebugger.hpp"
#include "core/ActionQueue.hpp"
#include "modes/Utilities.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/network/HttpServiceClient.hpp"
#include "platform/network/UrlParts.hpp"
#include "platform/os/FileSystem.hpp"
#include "protocol/ErrorCodes.hpp"

#include <utility>

namespace zeroin {

namespace {
// An address a share sheet can open: http or https to a host, with no credentials in it.
bool IsWebLink(const std::string& text) {
    const auto parts = platform::SplitUrl(text);
    return parts && (parts->scheme == "https" || parts->scheme == "http") && !parts->host.empty() &&
           !parts->hasCredentials;
}

using platform::ServiceReply;

std::string PlayerId(const ServiceReply& reply) {
    return reply.Text("playerId");
}

} // namespace

// One sign-in: what the player typed and the caller's callbacks, until the last reply is handled.
struct CloudBackend::Flow {
    std::string userName;
    std::string password;
    std::string displayName;
    Callback onSuccess;
    Callback onFail;
};

void CloudBackend::Load(const platform::AuthoredFields& fields) {
    DefaultBackend::Load(fields);
    fields.Read("isAutoLogin", isAutoLogin);
    fields.Read("ServiceAddress", ServiceAddress);
    fields.Read("PlayStoreLink", PlayStoreLink);
    fields.Read("AppStoreLink", AppStoreLink);
    // A link the share would send broken is refused here, where the file can be named.
    for (const auto* link : {&PlayStoreLink, &AppStoreLink}) {
        if (!link->empty() && !IsWebLink(*link)) {
            fields.Fail(link == &PlayStoreLink ? "PlayStoreLink" : "AppStoreLink",
                        "\"" + *link + "\" is not an http or https address");
        }
    }
}

CloudBackend::StoreLinks CloudBackend::GameLinks() const {
    const std::string page = ServiceAddress.ends_with('/') ? ServiceAddress : ServiceAddress + "/";
    return {PlayStoreLink.empty() ? page : PlayStoreLink, AppStoreLink.empty() ? page : AppStoreLink};
}

void CloudBackend::OnEnable() {
    DefaultBackend::OnEnable();
    platform::HttpServiceClient::Options options;
    options.address = ServiceAddress;
    try {
        options.sessionFile =
            platform::EngineContext::Current().RunningEngine().GetApplication().PersistentDataPath() /
            "ServiceSession.json";
    } catch (const platform::FileError& failure) {
        // The service still serves this run; only the sign-in cannot be kept for the next one.
        Debugger->Log(DebuggerType::Warning, "The sign-in cannot be kept on this device: {0}",
                      {std::string(failure.what())});
    }
    options.mainThread = platform::EngineContext::Current().RunningEngine().MainThread();
    client = std::make_unique<platform::HttpServiceClient>(std::move(options));
    client->SetAvailabilityHandler([this](bool available) { OnAvailabilityChanged(available); });
    // Without automatic sign-in every launch starts signed out, whoever the client still holds.
    // FIXME: that sign-out writes the default UserInfoData before the stored one has been read.
    if (!isAutoLogin) {
        SignOut();
    }
    Reset();
    // A player the client restored counts from the start, so the first load of the run reads their copy.
    IsAuthenticated();
}

void CloudBackend::OnAvailabilityChanged(bool available) {
    isAvailable = available;
    if (available) {
        RetryFailedCloudLoads();
    }
}

void CloudBackend::OnDisable() {
    if (client) {
        client->Disconnect();
        client->Shutdown();
    }
    Reset();
}

void CloudBackend::Reset() {
    DefaultBackend::Reset();
    isAvailable = false;
    cloudKeysInSync.clear();
    isNewAccount = false;
    cloudLoadsInFlight.clear();
    unansweredLoads.clear();
    failedCloudLoads.clear();
}

bool CloudBackend::IsAvailable() const {
    isAvailable = client && client->IsAvailable();
    return isAvailable;
}

bool CloudBackend::IsAuthenticated() const {
    isAuthenticated = client && client->IsSignedIn();
    return isAuthenticated;
}

void CloudBackend::RegisterOrAuthenticate(const std::string& userName, const std::string& password,
                                          const std::string& displayName, Callback onSuccess,
                                          Callback onFail) {
    statusInfo = StatusAuthenticating;
    if (!Utilities::IsEmailValid(userName)) {
        statusInfo = StatusNotValidEmailAddress;
        Call(onFail);
        return;
    }
    auto flow = std::make_shared<Flow>();
    flow->userName = userName;
    flow->password = password;
    flow->displayName = displayName;
    flow->onFail = std::move(onFail);
    flow->onSuccess = [this, onSuccess = std::move(onSuccess)] {
        Call(onSuccess);
        DefaultBackend::SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr,
                                 nullptr);
    };
    client->Authenticate(userName, password,
                         [this, flow](const ServiceReply& reply) { OnAuthenticationReply(flow, reply); });
}

void CloudBackend::OnAuthenticationReply(const std::shared_ptr<Flow>& flow, const ServiceReply& reply) {
    if (reply.ok) {
        Debugger->Log(DebuggerType::Log, "Player successfully authenticated: {0} | {1}",
                      {PlayerId(reply), reply.Text("displayName")});
        SignedIn(flow, reply);
        isNewAccount = false;
        RaiseOnAuthenticated();
        Call(flow->onSuccess);
        return;
    }
    Debugger->Log(DebuggerType::Warning, "Error authenticating player: {0} | Error code: {1}",
                  {PlayerId(reply), reply.error.dump()});
    if (reply.ErrorText(protocol::error::DetailsMember) == protocol::error::Unrecognised) {
        Debugger->Log(DebuggerType::Warning, "Account is unrecognized! Registering instead...", {});
        Register(flow);
    }
    // Also after a registration has started: the caller hears this failure now and the registration's
    // reply ends the flow a second time, so the menu shows "SIGN IN FAILED" until that reply arrives.
    isAuthenticated = false;
    statusInfo = StatusAuthenticationFailed;
    Call(flow->onFail);
}

void CloudBackend::Register(const std::shared_ptr<Flow>& flow) {
    if (flow->displayName.empty()) {
        // The authentication failure that called this reports a second onFail and the generic text.
        statusInfo = StatusNotValidDisplayName;
        Call(flow->onFail);
        return;
    }
    client->Register(flow->userName, flow->password, flow->displayName,
                     [this, flow](const ServiceReply& reply) { OnRegistrationReply(flow, reply); });
}

void CloudBackend::OnRegistrationReply(const std::shared_ptr<Flow>& flow, const ServiceReply& reply) {
    if (reply.ok) {
        Debugger->Log(DebuggerType::Log, "Player successfully registered: {0} | {1}",
                      {PlayerId(reply), reply.Text("displayName")});
        SignedIn(flow, reply);
        // A new account has no cloud copy: the progress played so far becomes it.
        isNewAccount = true;
        RaiseOnRegistered();
        Call(flow->onSuccess);
        return;
    }
    Debugger->Log(DebuggerType::Warning, "Error registering player: {0} | Error code: {1}",
                  {PlayerId(reply), reply.error.dump()});
    isAuthenticated = false;
    statusInfo = StatusAuthenticationFailed;
    Call(flow->onFail);
}

void CloudBackend::SignedIn(const std::shared_ptr<Flow>& flow, const ServiceReply& reply) {
    userInfo.UserName = flow->userName;
    userInfo.UserId = PlayerId(reply);
    userInfo.DisplayName = reply.Text("displayName");
    userInfo.IsSignedInLastTime = true;
    isAuthenticated = true;
    statusInfo = StatusAuthenticationSuccess;
    cloudKeysInSync.clear();
    failedCloudLoads.clear();
}

void CloudBackend::SignOut() {
    // Raised while the player still counts as signed in, so the save it causes reaches their cloud copy.
    RaiseOnSignOut();
    isAuthenticated = false;
    statusInfo = StatusSignedOut;
    userInfo = DefaultUserInfo();
    DefaultBackend::SaveData(userInfoDataKey, RecordData::Of(userInfo), BackendDataType::Local, nullptr,
                             nullptr);
    cloudKeysInSync.clear();
    failedCloudLoads.clear();
    isNewAccount = false;
    // Not cancelled by a sign-in within the second: the reset and the zeroed progress follow every sign-out.
    ActionTemplates::RunActionAfterSeconds("CloudBackend: SignOut", 1.0F, [this] {
        if (client) {
            client->Reset();
        }
        RaiseOnReset();
    });
}

void CloudBackend::DeleteAccount(Callback onSuccess, Callback onFail) {
    statusInfo = StatusDeletingAccount;
    client->DeleteAccount(
        [this, onSuccess = std::move(onSuccess), onFail = std::move(onFail)](const ServiceReply& reply) {
            if (!reply.ok) {
                // FIXME: a NOT_SIGNED_IN reply leaves "SIGN OUT" shown, though the service holds no session.
                Debugger->Log(DebuggerType::Warning, "Error deleting the account: {0}", {reply.error.dump()});
                statusInfo = StatusAccountNotDeleted;
                Call(onFail);
                return;
            }
            Debugger->Log(DebuggerType::Log, "Account deleted: {0}", {userInfo.UserId});
            ForgetDeletedAccount();
            cloudKeysInSync.clear();
            isNewAccount = false;
            Call(onSuccess);
        });
}

} // namespace zeroin
