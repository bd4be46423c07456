// The desktop's locale, from the environment in POSIX's order of precedence.
#include "platform/ui/Strings.hpp"

#include <array>
#include <cstdlib>

namespace zeroin::platform {

std::string SystemLocale() {
    for (const char* name : std::array{"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

} // namespace zeroin::platform
