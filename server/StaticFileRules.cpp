#include "server/StaticFileRules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace zeroin::server {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The weight of one Accept-Encoding member's parameters: 1 without "q=", 0 for a weight that is not one.
double Weight(std::string_view parameters) {
    while (!parameters.empty()) {
        const auto semicolon = parameters.find(';');
        const auto parameter = Trim(parameters.substr(0, semicolon));
        if (parameter.size() > 2 && SameWord(parameter.substr(0, 2), "q=")) {
            const std::string value(parameter.substr(2));
            char* end = nullptr;
            const double weight = std::strtod(value.c_str(), &end);
            return end == value.c_str() + value.size() && weight >= 0.0 && weight <= 1.0 ? weight : 0.0;
        }
        parameters =
            semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);
    }
    return 1.0;
}

constexpr std::array<std::string_view, 7> Days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Digits(std::string_view text, int& value) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
}

bool Size(std::string_view text, std::size_t& value) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
}

} // namespace

Coding ChooseCoding(std::string_view acceptEncoding, bool haveGzip, bool haveBrotli) {
    std::optional<double> gzip;
    std::optional<double> brotli;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        const auto member = acceptEncoding.substr(0, comma);
        const auto semicolon = member.find(';');
        const auto name = Trim(member.substr(0, semicolon));
        const double weight =
            semicolon == std::string_view::npos ? 1.0 : Weight(member.substr(semicolon + 1));
        if (SameWord(name, "gzip") || SameWord(name, "x-gzip")) {
            gzip = weight;
        } else if (SameWord(name, "br")) {
            brotli = weight;
        } else if (name == "*") {
            any = weight;
        }
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
    }
    const double gzipWeight = haveGzip ? gzip.value_or(any.value_or(0.0)) : 0.0;
    const double brotliWeight = haveBrotli ? brotli.value_or(any.value_or(0.0)) : 0.0;
    if (brotliWeight > 0.0 && brotliWeight >= gzipWeight) {
        return Coding::Brotli;
    }
    return gzipWeight > 0.0 ? Coding::Gzip : Coding::Identity;
}

std::string HttpDate(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  Days[static_cast<std::size_t>(utc.tm_wday)].data(), utc.tm_mday,
                  Months[static_cast<std::size_t>(utc.tm_mon)].data(), utc.tm_year + 1900, utc.tm_hour,
                  utc.tm_min, utc.tm_sec);
    return text.data();
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed places.
    text = Trim(text);
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT" || text[7] != ' ' ||
        text[11] != ' ' || text[16] != ' ' || text[19] != ':' || text[22] != ':') {
        return std::nullopt;
    }
    std::tm utc{};
    const auto month = std::find(Months.begin(), Months.end(), text.substr(8, 3));
    if (month == Months.end() || !Digits(text.substr(5, 2), utc.tm_mday) ||
        !Digits(text.substr(12, 4), utc.tm_year) || !Digits(text.substr(17, 2), utc.tm_hour) ||
        !Digits(text.substr(20, 2), utc.tm_min) || !Digits(text.substr(23, 2), utc.tm_sec)) {
        return std::nullopt;
    }
    utc.tm_mon = static_cast<int>(month - Months.begin());
    utc.tm_year -= 1900;
    if (utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60) {
        return std::nullopt;
    }
    return timegm(&utc);
}

bool NoneMatchNames(std::string_view ifNoneMatch, std::string_view etag) {
    const auto opaque = [](std::string_view tag) { return tag.starts_with("W/") ? tag.substr(2) : tag; };
    if (Trim(ifNoneMatch) == "*") {
        return true;
    }
    while (!ifNoneMatch.empty()) {
        const auto comma = ifNoneMatch.find(',');
        if (opaque(Trim(ifNoneMatch.substr(0, comma))) == opaque(etag)) {
            return true;
        }
        ifNoneMatch = comma == std::string_view::npos ? std::string_view{} : ifNoneMatch.substr(comma + 1);
    }
    return false;
}

RangeAnswer AnswerRange(std::string_view range, std::size_t length) {
    range = Trim(range);
    if (range.size() < 6 || !SameWord(range.substr(0, 6), "bytes=") ||
        range.find(',') != std::string_view::npos) {
        return {};
    }
    const auto byteRange = Trim(range.substr(6));
    const auto dash = byteRange.find('-');
    if (dash == std::string_view::npos) {
        return {};
    }
    const auto from = Trim(byteRange.substr(0, dash));
    const auto to = Trim(byteRange.substr(dash + 1));
    std::size_t first = 0;
    std::size_t last = 0;
    if (from.empty()) {
        // The last N bytes.
        std::size_t count = 0;
        if (!Size(to, count)) {
            return {};
        }
        if (count == 0 || length == 0) {
            return {RangeAnswer::Kind::Unsatisfiable, {}};
        }
        return {RangeAnswer::Kind::Part, {length - std::min(count, length), length - 1}};
    }
    if (!Size(from, first) || (!to.empty() && (!Size(to, last) || last < first))) {
        return {};
    }
    if (first >= length) {
        return {RangeAnswer::Kind::Unsatisfiable, {}};
    }
    return {RangeAnswer::Kind::Part, {first, to.empty() ? length - 1 : std::min(last, length - 1)}};
}

bool IsContentAddressed(std::string_view fileName) {
    // name.HASH.ext, the hash at least 8 lower-case hexadecimal digits.
    const auto lastDot = fileName.rfind('.');
    if (lastDot == std::string_view::npos || lastDot == 0) {
        return false;
    }
    const auto stem = fileName.substr(0, lastDot);
    const auto hashDot = stem.rfind('.');
    if (hashDot == std::string_view::npos) {
        return false;
    }
    const auto hash = stem.substr(hashDot + 1);
    return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace zeroin::server
