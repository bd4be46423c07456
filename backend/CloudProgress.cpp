#include "backend/Callbacks.hpp"
#include "backend/CloudBackend.hpp"
#include "core/ADebugger.hpp"

#include <optional>
#include <utility>

namespace zeroin {

namespace {

using platform::Json;
using platform::ServiceReply;

// The save time a record carries, 0 without one.
std::int64_t DataTimestampOf(const Json& record) {
    const auto found = record.is_object() ? record.find("DataTimestamp") : record.end();
    return found != record.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

} // namespace

void CloudBackend::LoadData(const std::string& key, const RecordKind& type, BackendDataType dataType,
                            LoadCallback onSuccess, Callback onFail) {
    switch (dataType) {
    case BackendDataType::Cloud:
        unansweredLoads.insert(key);
        CloudLoad(key, {type, std::move(onSuccess), std::move(onFail), false});
        return;
    case BackendDataType::Local:
        LoadLocalData(key, type, onSuccess, onFail);
        return;
    case BackendDataType::Automatic: {
        // The device copy is read first, signed in or not, and stays live while the cloud is asked. Once
        // this run has read or written the file, the live values hold it already.
        const bool readsDevice = !savedData.contains(key);
        if (readsDevice) {
            LoadLocalData(key, type, onSuccess, isAuthenticated ? Callback() : onFail);
        }
        if (isAuthenticated) {
            unansweredLoads.insert(key);
            CloudLoad(key, {type, std::move(onSuccess), std::move(onFail), readsDevice});
        }
        return;
    }
    case BackendDataType::LocalAndCloud:
        return;
    }
}

bool CloudBackend::IsLoadPending(const std::string& key) const {
    return unansweredLoads.contains(key);
}

void CloudBackend::CloudLoad(const std::string& key, CloudLoadRequest request) {
    failedCloudLoads.erase(key);
    cloudLoadsInFlight.insert(key);
    client->SendEvent("LOADJSONDATA_PLAYER", {{"KEY", key}}, platform::ServiceClient::Repeat::Safe,
                      platform::ServiceClient::Order::Any,
                      [this, key, request = std::move(request)](const ServiceReply& reply) {
                          cloudLoadsInFlight.erase(key);
                          unansweredLoads.erase(key);
                          OnCloudLoadReply(key, request, reply);
                      });
}

void CloudBackend::OnCloudLoadReply(const std::string& key, const CloudLoadRequest& request,
                                    const ServiceReply& reply) {
    if (!reply.ok) {
        CloudLoadFailed(key, request, reply.error.dump());
        return;
    }
    const auto scriptData = reply.body.find("scriptData");
    if (scriptData == reply.body.end() || !scriptData->is_object()) {
        CloudLoadFailed(key, request, "the reply holds no script data");
        return;
    }
    const Json& script = *scriptData;
    const auto copy = script.find(key);
    const bool deviceCopyCounts = request.deviceCopyCompetes && savedData.contains(key);
    if (copy == script.end() || copy->is_null()) {
        Debugger->Log(DebuggerType::Log, "Cloud data successfully loaded but NULL.", {});
        cloudKeysInSync.insert(key);
        if (deviceCopyCounts) {
            // The device copy is the only one: it stays, and becomes the account's.
            SendDeviceCopy(key, request.type);
            return;
        }
        // The account truly has no copy: the defaults apply, and the next save makes the copy.
        Call(request.onFail);
        return;
    }
    // A copy that is no record is a fault at the service, not an empty account.
    if (!copy->is_object() || !copy->contains(key)) {
        CloudLoadFailed(key, request, "the stored copy holds no record");
        return;
    }
    const Json& stored = (*copy)[key];
    const std::string text = stored.dump();
    Debugger->Log(DebuggerType::Log, "Cloud data successfully loaded: {0}", {text});
    std::optional<RecordData> record;
    try {
        record = request.type.Parse(text);
    } catch (const platform::JsonError& error) {
        CloudLoadFailed(key, request, error.what());
        return;
    }
    if (!record) {
        CloudLoadFailed(key, request, "the stored record is null");
        return;
    }
    cloudKeysInSync.insert(key);
    if (deviceCopyCounts) {
        const auto device = DataTimestampOf(platform::ParseJson(savedData[key]));
        if (device > DataTimestampOf(stored)) {
            // Saved here after the cloud copy (offline, say): the device copy stays and goes to the cloud.
            Debugger->Log(DebuggerType::Log,
                          "The device copy of {0} is newer than the cloud copy and replaces it.", {key});
            SendDeviceCopy(key, request.type);
            return;
        }
    }
    if (request.onSuccess) {
        request.onSuccess(*record);
    }
}

void CloudBackend::CloudLoadFailed(const std::string& key, const CloudLoadRequest& request,
                                   const std::string& why) {
    // No answer or an unusable one is not an empty account: the live values stay, and the copy in the cloud
    // is not overwritten until a load of it succeeds.
    Debugger->Log(DebuggerType::Warning, "Error loading cloud data: {0}", {why});
    if (isAuthenticated) {
        failedCloudLoads.insert_or_assign(key, request);
    }
}

void CloudBackend::RetryFailedCloudLoads() {
    auto failed = std::exchange(failedCloudLoads, {});
    for (auto& [key, request] : failed) {
        if (cloudLoadsInFlight.contains(key)) {
            continue;
        }
        Debugger->Log(DebuggerType::Log, "Loading the cloud copy of {0} again.", {key});
        CloudLoad(key, std::move(request));
    }
}

void CloudBackend::SendDeviceCopy(const std::string& key, const RecordKind& type) {
    try {
        if (const auto record = type.Parse(savedData[key])) {
            CloudSave(key, *record, nullptr, nullptr);
        }
    } catch (const platform::JsonError& error) {
        Debugger->Log(DebuggerType::Warning, "Cloud data not saved: {0}", {std::string(error.what())});
    }
}

void CloudBackend::SaveData(const std::string& key, const RecordData& data, BackendDataType dataType,
                            Callback onSuccess, Callback onFail) {
    if (dataType == BackendDataType::Automatic) {
        dataType = isAuthenticated ? BackendDataType::Cloud : BackendDataType::Local;
    }
    switch (dataType) {
    case BackendDataType::Local:
        SaveLocalData(key, data, onSuccess, onFail);
        return;
    case BackendDataType::LocalAndCloud:
        // onSuccess twice while signed in: once for the device copy now, once when the cloud confirms.
        SaveLocalData(key, data, onSuccess, onFail);
        if (isAuthenticated) {
            CloudSave(key, data, std::move(onSuccess), std::move(onFail));
        }
        return;
    case BackendDataType::Cloud:
        CloudSave(key, data, std::move(onSuccess), std::move(onFail));
        return;
    case BackendDataType::Automatic:
        return;
    }
}

void CloudBackend::CloudSave(const std::string& key, const RecordData& data, Callback onSuccess,
                             Callback onFail) {
    if (!isNewAccount && !cloudKeysInSync.contains(key)) {
        Debugger->Log(DebuggerType::Warning,
                      "Cloud data not saved: the cloud copy of {0} has not been loaded yet.", {key});
        // A load that failed while the service answered is asked again now, not only when it comes back.
        if (failedCloudLoads.contains(key)) {
            auto request = std::move(failedCloudLoads.at(key));
            CloudLoad(key, std::move(request));
        }
        Call(onFail);
        return;
    }
    const Json record = platform::ParseJson(data.ToJson(platform::JsonStyle::Compact));
    // Saving the same copy twice leaves the same copy.
    ++pendingCloudSaves;
    client->SendEvent("SAVEJSONDATA_PLAYER", {{"KEY", key}, {"DATA", {{key, record}}}},
                      platform::ServiceClient::Repeat::Safe, platform::ServiceClient::Order::AfterEarlier,
                      [this, data, onSuccess = std::move(onSuccess),
                       onFail = std::move(onFail)](const ServiceReply& reply) {
                          --pendingCloudSaves;
                          if (reply.ok) {
                              Debugger->Log(DebuggerType::Log, "Cloud data successfully saved: {0}",
                                            {data.ToJson(platform::JsonStyle::Indented)});
                              Call(onSuccess);
                          } else {
                              Debugger->Log(DebuggerType::Warning, "Error saving cloud data: {0}",
                                            {reply.error.dump()});
                              Call(onFail);
                          }
                      });
}

} // namespace zeroin
