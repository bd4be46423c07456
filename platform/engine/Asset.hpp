#pragma once

#include "platform/data/Json.hpp"
#include "platform/data/TrackedMembers.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::platform {

class AssetDatabase;
class AuthoredFields;

// A data asset: constructed with its defaults, then given its authored values, then enabled.
// Its name is its display name and the key by which authored data refers to it.
class Asset {
public:
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset() = default;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    // The file it was authored in; empty for an asset made in code.
    const std::string& Origin() const { return origin; }
    void SetOrigin(std::string value) { origin = std::move(value); }

    // Members missing from the authored data keep what the asset holds.
    virtual void Load(const AuthoredFields& /*fields*/) {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}

private:
    std::string name;
    std::string origin;
};

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The authored members of one asset, with references to other assets by name. Every member looked up
// is marked as read, so that the database can refuse a member no code reads (a misspelt name would
// otherwise leave the default standing without a word).
class AuthoredFields {
public:
    AuthoredFields(const nlohmann::ordered_json& fields, const AssetDatabase& database, std::string origin)
        : members(fields), database(database), origin(std::move(origin)) {}

    template <typename T> void Read(const char* member, T& field) const {
        if (const auto* value = Find(member)) {
            try {
                FillFromJson(field, *value);
            } catch (const JsonError& failure) {
                Fail(member, failure.what());
            }
        }
    }

    template <typename T> void ReadReference(const char* member, T*& field) const {
        if (const auto* value = Find(member)) {
            field = value->is_null() ? nullptr : Resolve<T>(member, *value);
        }
    }

    template <typename T> void ReadReferences(const char* member, std::vector<T*>& field) const {
        if (const auto* value = Find(member)) {
            if (!value->is_array()) {
                Fail(member, "expected an array of asset names");
            }
            std::vector<T*> resolved;
            for (const auto& item : *value) {
                resolved.push_back(Resolve<T>(member, item));
            }
            field = std::move(resolved);
        }
    }

    // The raw authored value of a member, for shapes the readers above do not cover; null when absent.
    const nlohmann::ordered_json* Find(const char* member) const { return members.Find(member); }

    // The authored members that no Find has asked for, in file order.
    std::vector<std::string> Unread() const { return members.Unread(); }

    const AssetDatabase& Database() const { return database; }

    // Refuses the asset with an error naming its file and the member.
    [[noreturn]] void Fail(const char* member, const std::string& why) const {
        throw AssetError(origin + ": " + member + ": " + why);
    }

private:
    template <typename T> T* Resolve(const char* member, const nlohmann::ordered_json& value) const;

    TrackedMembers members;
    const AssetDatabase& database;
    std::string origin;
};

} // namespace zeroin::platform

// Reference resolution needs the database; it is defined there.
#include "platform/engine/AssetDatabase.hpp"
