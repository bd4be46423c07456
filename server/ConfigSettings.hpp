#pragma once

#include "server/Config.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// The table of every setting the server takes, by the member of the configuration file and the flag that
// set it; server/Config.cpp reads files and command lines by it.
namespace zeroin::server {

// Where a setting lands in the configuration.
using Target = std::variant<std::string*, bool*, int*, std::uint16_t*, std::size_t*, std::int64_t*, double*>;

// One setting, read the same way from the file (member, a dotted path) and from the command line (flag).
// Whole numbers and numbers must lie within [low, high].
struct Setting {
    const char* member;
    const char* flag;
    const char* value; // how the flag's value is shown in the usage text
    double low;
    double high;
    std::function<Target(ServerConfig&)> target;
    const char* help;
};

const std::vector<Setting>& Settings();
// The setting of a member's dotted path, or null.
const Setting* FindMember(const std::string& member);
// Whether some setting's member lies under the prefix (a section such as "limits").
bool IsSection(const std::string& prefix);

} // namespace zeroin::server
