#pragma once

#include <string_view>
#include <vector>

namespace zeroin::server {

// Each migration runs once, in order; its position + 1 is the schema version it leads to.
const std::vector<std::string_view>& SqliteMigrations();
const std::vector<std::string_view>& PostgresMigrations();

} // namespace zeroin::server
