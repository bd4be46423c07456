#pragma once

#include <cstddef>
#include <string_view>

namespace zeroin::protocol {

// The e-mail rule that the game checks before it asks the service and the service checks again: the
// whole text is an address (case-insensitive; letters, combining marks, decimal digits and connector
// punctuation of any script in the domain; one trailing line break accepted).
bool IsEmailValid(std::string_view email);

// Longer input is refused without running the expression.
constexpr std::size_t MaxEmailLength = 320;

} // namespace zeroin::protocol
