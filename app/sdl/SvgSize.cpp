#include "app/sdl/SvgSize.hpp"

#include "platform/engine/Asset.hpp"
#include "platform/engine/AuthoredFile.hpp"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace zeroin::sdl {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of the attribute `name` in the tag's text, quoted either way; none if absent.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsSpace(tag[at - 1])) {
            continue;
        }
        std::size_t i = at + name.size();
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || tag[i] != '=') {
            continue;
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
            return std::nullopt;
        }
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

// A number at the front of the text, which moves past it and the spaces or comma after it.
std::optional<float> Number(std::string_view& text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    // strtof needs a terminated string; in the C locale the game runs in, a dot is the decimal point.
    const std::string copy(text.substr(0, 64));
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - copy.c_str()));
    while (!text.empty() && (IsSpace(text.front()) || text.front() == ',')) {
        text.remove_prefix(1);
    }
    return value;
}

// A length in pixels: a plain number or one ending in "px".
std::optional<float> Pixels(std::string_view text) {
    const auto value = Number(text);
    if (!value || !(text.empty() || text == "px") || *value <= 0.0F) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<SvgSize> ReadSvgSize(std::string_view document) {
    std::size_t start = document.find("<svg");
    while (start != std::string_view::npos && start + 4 < document.size() && !IsSpace(document[start + 4]) &&
           document[start + 4] != '>') {
        start = document.find("<svg", start + 1);
    }
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t end = document.find('>', start);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tag = document.substr(start, end - start);
    const auto width = Attribute(tag, "width");
    const auto height = Attribute(tag, "height");
    if (width && height) {
        const auto w = Pixels(*width);
        const auto h = Pixels(*height);
        if (!w || !h) {
            return std::nullopt;
        }
        return SvgSize{*w, *h};
    }
    if (width || height) {
        return std::nullopt;
    }
    auto box = Attribute(tag, "viewBox").value_or("");
    const auto x = Number(box);
    const auto y = Number(box);
    const auto w = Number(box);
    const auto h = Number(box);
    if (!x || !y || !w || !h || *w <= 0.0F || *h <= 0.0F) {
        return std::nullopt;
    }
    return SvgSize{*w, *h};
}

std::optional<SvgSize> ReadSvgFileSize(const std::filesystem::path& file) {
    try {
        return ReadSvgSize(platform::ReadAuthoredFile(file));
    } catch (const platform::AssetError&) {
        return std::nullopt;
    }
}

} // namespace zeroin::sdl
