#pragma once

#include "server/GameService.hpp"

#include <string>

namespace zeroin::server {

// Writes a reply's status line and header block into out (cleared first, its capacity kept), so that a
// connection reuses one buffer for every reply and sends the body beside it without a copy. The bytes
// are those Beast's serializer writes for the same reply: a header named again replaces the earlier
// one and moves to the end, values lose surrounding blanks, then "Connection: close" when the
// connection closes after it, then the Content-Length of the body (sent or not, as for HEAD).
void WriteResponseHead(std::string& out, const Response& response, bool closes);

} // namespace zeroin::server
