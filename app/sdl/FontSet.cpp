#include "app/sdl/FontSet.hpp"

#include "app/sdl/SdlColor.hpp"
#include "platform/os/Log.hpp"
#include "platform/ui/Text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zeroin::sdl {

namespace {

// The next character of UTF-8 text from `at`, which moves past it; a stray byte reads as U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80U            ? 1
                       : (lead >> 5U) == 0x6U  ? 2
                       : (lead >> 4U) == 0xEU  ? 3
                       : (lead >> 3U) == 0x1EU ? 4
                                               : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return U'\uFFFD';
    }
    char32_t character = length == 1 ? lead : lead & (0x7FU >> static_cast<unsigned>(length));
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0U) != 0x80U) {
            ++at;
            return U'\uFFFD';
        }
        character = (character << 6U) | (next & 0x3FU);
    }
    at += static_cast<std::size_t>(length);
    return character;
}

} // namespace

FontSet::FontSet(SDL_Renderer* renderer, const platform::UiCanvas& canvas, MainFonts fonts)
    : renderer(renderer), canvas(canvas), fonts(std::move(fonts)), atlas(renderer) {}

FontSet::~FontSet() {
    for (auto& [key, text] : texts) {
        if (!text.src) {
            SDL_DestroyTexture(text.cached.texture);
        }
    }
    for (auto& [key, font] : fontCache) {
        TTF_CloseFont(font);
    }
    for (auto& [key, font] : fallbackFonts) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
}

FontSet::MainFonts FontSet::FindFonts(const std::filesystem::path& fontFolder) {
    // Where Debian's fonts-dejavu-core puts the font the game is made for, when fontconfig offers nothing.
    const std::filesystem::path known = "/usr/share/fonts/truetype/dejavu";
    MainFonts found;
    for (const bool bold : {false, true}) {
        const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
        std::vector<std::filesystem::path> candidates;
        if (!fontFolder.empty()) {
            candidates.push_back(fontFolder / name);
        } else {
            candidates = FontFallback::MainFontCandidates(bold);
            candidates.push_back(known / name);
        }
        std::string tried;
        for (const auto& file : candidates) {
            if (TTF_Font* font = TTF_OpenFont(file.string().c_str(), 16)) {
                TTF_CloseFont(font);
                (bold ? found.bold : found.regular) = file;
                break;
            }
            tried += (tried.empty() ? "" : ", ") + file.string() + " (" + TTF_GetError() + ")";
        }
        if ((bold ? found.bold : found.regular).empty()) {
            throw std::runtime_error(std::string("no ") + (bold ? "bold" : "regular") +
                                     " font for the game's text can be opened; tried " + tried +
                                     ". Installing DejaVu Sans (Debian: fonts-dejavu-core) provides it.");
        }
    }
    return found;
}

void FontSet::Draw(DrawList& list, const std::string& markup, const platform::Rect& rect,
                   const platform::TextStyle& style, const platform::Color& color) {
    if (markup.empty() || color.a <= 0.0F) {
        return;
    }
    const bool bold = style.bold;
    for (const auto& piece :
         platform::LayoutText(platform::ParseTextMarkup(markup), rect, style, platform::Text::Measure())) {
        const int pixelSize = std::max(1, static_cast<int>(std::lround(piece.fontSize * canvas.Scale())));
        const CachedText* text = TextTexture(piece.text, pixelSize, bold);
        if (text == nullptr) {
            continue;
        }
        const CachedTexture* cached = &text->cached;
        // Links are drawn in a lighter blue and underlined, so they read as tappable.
        const platform::Color tint = piece.link.empty() ? color : platform::Color{0.55F, 0.8F, 1.0F, color.a};
        const platform::Rect box = canvas.ToPixels(piece.box);
        const float y = box.y + (box.h - static_cast<float>(cached->height)) / 2.0F;
        const SDL_FRect dst{std::round(box.x), std::round(y), static_cast<float>(cached->width),
                            static_cast<float>(cached->height)};
        list.Copy(cached->texture, text->src, dst, ToSdlColor(tint));
        if (!piece.link.empty()) {
            const SDL_FRect line{dst.x, dst.y + dst.h - 2.0F, dst.w, std::max(1.0F, canvas.Scale())};
            list.Fill(line, ToSdlColor(tint));
        }
    }
}

TTF_Font* FontSet::Font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    if (auto found = fontCache.find(key); found != fontCache.end()) {
        return found->second;
    }
    const auto& file = bold ? fonts.bold : fonts.regular;
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (font == nullptr) {
        throw std::runtime_error("the font " + file.string() + " cannot be opened: " + TTF_GetError());
    }
    fontCache.emplace(key, font);
    return font;
}

std::vector<FontSet::FontRun> FontSet::Runs(std::string_view text, int pixelSize, bool bold) {
    TTF_Font* main = Font(pixelSize, bold);
    std::vector<FontRun> runs;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t character = NextCharacter(text, at);
        TTF_Font* font = main;
        if (character >= U' ' && TTF_GlyphIsProvided32(main, static_cast<Uint32>(character)) == 0) {
            if (const auto face = fallback.For(character)) {
                if (TTF_Font* other = FallbackFont(*face, pixelSize)) {
                    font = other;
                }
            }
        }
        if (runs.empty() || runs.back().font != font) {
            runs.push_back({font, {}});
        }
        runs.back().text.append(text.substr(start, at - start));
    }
    return runs;
}

TTF_Font* FontSet::FallbackFont(const FontFallback::Face& face, int pixelSize) {
    const auto key = std::make_pair(face, pixelSize);
    if (auto found = fallbackFonts.find(key); found != fallbackFonts.end()) {
        return found->second;
    }
    TTF_Font* font = TTF_OpenFontIndex(face.file.string().c_str(), pixelSize, face.index);
    if (font == nullptr) {
        platform::Log::Warning("The font " + face.file.string() + " cannot be opened: " + TTF_GetError());
    }
    return fallbackFonts.emplace(key, font).first->second;
}

float FontSet::Measure(std::string_view text, float fontSize, bool bold) {
    // Measured at the size drawn, so that the layout matches the pixels.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * canvas.Scale())));
    int total = 0;
    for (const auto& run : Runs(text, pixelSize, bold)) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h);
        total += w;
    }
    return static_cast<float>(total) / canvas.Scale();
}

SDL_Surface* FontSet::RenderRuns(const std::vector<FontRun>& runs) {
    const SDL_Color white{255, 255, 255, 255};
    if (runs.size() == 1) {
        return TTF_RenderUTF8_Blended(runs.front().font, runs.front().text.c_str(), white);
    }
    // One surface per font, put side by side on a common baseline.
    std::vector<std::pair<SDL_Surface*, int>> parts;
    int width = 0;
    int ascent = 0;
    int below = 0;
    for (const auto& run : runs) {
        SDL_Surface* part = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white);
        if (part == nullptr) {
            continue;
        }
        const int runAscent = TTF_FontAscent(run.font);
        parts.emplace_back(part, runAscent);
        width += part->w;
        ascent = std::max(ascent, runAscent);
        below = std::max(below, part->h - runAscent);
    }
    SDL_Surface* all =
        parts.empty() ? nullptr
                      : SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, ascent + below), 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (auto& [part, runAscent] : parts) {
        if (all != nullptr) {
            SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
            SDL_Rect to{x, ascent - runAscent, part->w, part->h};
            SDL_BlitSurface(part, nullptr, all, &to);
        }
        x += part->w;
        SDL_FreeSurface(part);
    }
    return all;
}

const FontSet::CachedText* FontSet::TextTexture(const std::string& text, int pixelSize, bool bold) {
    const auto key = std::make_tuple(text, pixelSize, bold);
    if (auto found = texts.find(key); found != texts.end()) {
        found->second.cached.lastUsed = now;
        return &found->second;
    }
    SDL_Surface* surface = RenderRuns(Runs(text, pixelSize, bold));
    if (surface == nullptr) {
        return nullptr;
    }
    ++uploads;
    CachedText made{{nullptr, surface->w, surface->h, now}, std::nullopt};
    if (const auto place = atlas.Add(*surface)) {
        made.cached.texture = place->texture;
        made.src = place->rect;
    } else {
        made.cached.texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_SetTextureBlendMode(made.cached.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
    if (made.cached.texture == nullptr) {
        return nullptr;
    }
    return &texts.emplace(key, made).first->second;
}

void FontSet::Evict() {
    for (auto it = texts.begin(); it != texts.end();) {
        if (now - it->second.cached.lastUsed <= EvictAfterFrames) {
            ++it;
            continue;
        }
        if (it->second.src) {
            atlas.Release({it->second.cached.texture, *it->second.src});
        } else {
            SDL_DestroyTexture(it->second.cached.texture);
        }
        it = texts.erase(it);
    }
}

} // namespace zeroin::sdl
