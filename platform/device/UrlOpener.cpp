/*
 * Builds a file URL from a path, byte by byte.
 */
#include "platform/device/UrlOpener.hpp"

#include <array>

namespace zeroin::platform {

std::string FileUrl(const std::filesystem::path& absolutePath) {
    constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string url = "file://";
    for (const char c : absolutePath.string()) {
        // Unsigned, because a negative char would give an index outside hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            url += c;
        } else {
            url += '%';
            // High half first: a space, byte 0x20, becomes %20, and a two-byte UTF-8 letter
            // becomes two such groups.
            url += hex[byte >> 4U];
            url += hex[byte & 0xFU];
        }
    }
    return url;
}

} // namespace zeroin::platform
