#pragma once

#include <string>
#include <vector>

namespace zeroin::server {

// Commands an operator runs beside the server on the same database: data versions, backup, accounts.
bool IsOperatorCommand(const std::string& name);
// args[0] is the command; prints its result and returns the exit status. Bad arguments throw
// ConfigError.
int RunOperatorCommand(const std::vector<std::string>& args);

} // namespace zeroin::server
