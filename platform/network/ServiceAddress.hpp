#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeroin::platform {

// The base address of the game-backend service. Plain http is accepted for a loopback host only: the
// password of a sign-in would otherwise cross the network in the clear.
class ServiceAddress {
public:
    // Nothing when the text is not an http or https address without credentials, query or fragment, or
    // when it is plain http to a host other than loopback.
    static std::optional<ServiceAddress> Parse(std::string_view text);

    // The base joined with a path that starts with a slash.
    std::string Url(std::string_view path) const;
    const std::string& Base() const { return base; }
    bool IsTls() const { return tls; }

private:
    ServiceAddress(std::string base, bool tls) : base(std::move(base)), tls(tls) {}

    std::string base;
    bool tls = false;
};

} // namespace zeroin::platform
