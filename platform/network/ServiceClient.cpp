/*
 * Looks up text in a reply's two JSON objects; a value that is not an object, such as an array,
 * gives the same empty string as a missing member, so callers need not check its shape.
 */
#include "platform/network/ServiceClient.hpp"

namespace zeroin::platform {

namespace {

std::string TextOf(const Json& object, std::string_view member) {
    if (object.is_object()) {
        const auto found = object.find(std::string(member));
        if (found != object.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return {};
}

} // namespace

std::string ServiceReply::Text(std::string_view member) const {
    return TextOf(body, member);
}

std::string ServiceReply::ErrorText(std::string_view member) const {
    return TextOf(error, member);
}

} // namespace zeroin::platform
