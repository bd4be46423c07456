// The desktop's locale: the environment in POSIX's order of precedence, else the platform's own list.
#include "platform/ui/SystemLocale.hpp"

#include <cstdlib>

namespace zeroin::platform {

std::vector<std::string> SystemLocales() {
    return LocalesOf([](const char* name) { return std::getenv(name); }, &PlatformPreferredLocales);
}

} // namespace zeroin::platform
