#include "platform/network/ServiceClient.hpp"

namespace zeroin::platform {

namespace {

std::string TextOf(const Json& object, const char* member) {
    if (object.is_object()) {
        const auto found = object.find(member);
        if (found != object.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return {};
}

} // namespace

std::string ServiceReply::Text(const char* member) const {
    return TextOf(body, member);
}

std::string ServiceReply::ErrorText(const char* member) const {
    return TextOf(error, member);
}

} // namespace zeroin::platform
