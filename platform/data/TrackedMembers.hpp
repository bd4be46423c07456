#pragma once

#include "platform/data/Json.hpp"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zeroin::platform {

// The members of an authored JSON object, remembering which ones were asked for, so that the rest (a
// misspelt name, say) can be refused. The object must outlive it.
class TrackedMembers {
public:
    explicit TrackedMembers(const Json& object) : object(object) {}

    // One member, marked as read; null when absent.
    const Json* Find(const char* member) const {
        const auto found = object.find(member);
        if (found == object.end()) {
            return nullptr;
        }
        read.insert(found.key());
        return &*found;
    }

    // The whole object, every member marked as read.
    const Json& All() const {
        for (const auto& member : object.items()) {
            read.insert(member.key());
        }
        return object;
    }

    // The members no Find has asked for, in file order.
    std::vector<std::string> Unread() const {
        std::vector<std::string> unread;
        for (const auto& member : object.items()) {
            if (!read.contains(member.key())) {
                unread.push_back(member.key());
            }
        }
        return unread;
    }

private:
    const Json& object;
    mutable std::set<std::string, std::less<>> read;
};

} // namespace zeroin::platform
