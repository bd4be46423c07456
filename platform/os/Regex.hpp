#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zeroin::platform {

// A compiled regular expression with the full Perl syntax (look-behind included), on PCRE2.
class Regex {
public:
    struct Options {
        bool caseless = false;
        // UTF-8 subjects with Unicode properties, so \w matches letters and digits of every script.
        bool unicode = true;
        // Bounds backtracking so a hostile subject cannot stall the caller.
        std::uint32_t matchLimit = 100000;
    };

    enum class Outcome { Match, NoMatch, Error };

    // Throws std::invalid_argument when the pattern does not compile.
    Regex(std::string_view pattern, Options options);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // Whether the pattern matches somewhere in the subject (anchor it with ^ and $ to match the whole).
    // Invalid UTF-8 and an exhausted match limit report Error.
    Outcome Search(std::string_view subject) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled;
};

} // namespace zeroin::platform
