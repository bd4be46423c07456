#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zeroin::server {

// What HTTP asks of a static file's reply beyond its bytes: the coding the client takes, validators for
// caches (ETag, Last-Modified) and byte ranges.

enum class Coding { Identity, Gzip, Brotli };

// The coding to send among those at hand, as Accept-Encoding weighs them: names compare without case,
// "q=0" refuses, "*" stands for any coding not named; on a tie brotli, then gzip, then none.
Coding ChooseCoding(std::string_view acceptEncoding, bool haveGzip, bool haveBrotli);

// An HTTP-date (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT") and back; nothing for text that is not one,
// which HTTP says to ignore.
std::string HttpDate(std::time_t when);
std::optional<std::time_t> ParseHttpDate(std::string_view text);

// Whether If-None-Match ("*" or a list of entity tags) names this entity tag, weakly compared.
bool NoneMatchNames(std::string_view ifNoneMatch, std::string_view etag);

struct ByteRange {
    std::size_t first = 0;
    std::size_t last = 0; // inclusive
};

struct RangeAnswer {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    ByteRange range;
};

// A Range header against a length: one satisfiable byte range is a part; a header that is not one byte
// range (another unit, several ranges, bad syntax) is ignored and the whole is sent, as HTTP allows.
RangeAnswer AnswerRange(std::string_view range, std::size_t length);

// A file name with a content hash in it ("zeroin.3f9a0c1d.wasm"): its bytes never change under that name.
bool IsContentAddressed(std::string_view fileName);

} // namespace zeroin::server
