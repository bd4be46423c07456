#include "app/sdl/SdlRenderer.hpp"

#include "app/sdl/SvgSize.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/os/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"
#include "platform/ui/UiInput.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

namespace zeroin::sdl {

namespace {

// Frames a texture may stay unused before it is dropped.
constexpr std::uint64_t EvictAfterFrames = 120;
constexpr int RadialSegments = 72;
// Threads that rasterise the covering sprites ahead: a few, beside the main thread.
unsigned AheadThreads() {
#ifdef __EMSCRIPTEN__
    // FIXME: the web build has no threads, so its backgrounds are still rasterised on the frame that
    // first shows them.
    return 0;
#else
    return std::clamp(std::thread::hardware_concurrency() / 2U, 1U, 4U);
#endif
}

bool IsSvg(const std::string& path) {
    return path.size() > 4 && path.substr(path.size() - 4) == ".svg";
}

// The amber of the titles: it stands out on every skin's buttons and backgrounds.
constexpr platform::Color SelectionColor{1.0F, 0.718F, 0.012F, 1.0F};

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

Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

SDL_FRect ToSdl(const platform::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// A disabled button is drawn darker and fainter; a pressed one darker for a moment.
platform::Color Looked(const platform::UiTree::Node& node, platform::Color color) {
    color.a *= node.alpha;
    float shade = 1.0F - 0.3F * node.pressed;
    if (node.disabled) {
        shade *= 0.55F;
        color.a *= 0.6F;
    }
    color.r *= shade;
    color.g *= shade;
    color.b *= shade;
    return color;
}

void Tint(SDL_Texture* texture, const platform::Color& color) {
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsFolder, MainFonts fonts)
    : renderer(renderer), assets(std::move(assetsFolder)), fonts(std::move(fonts)), worker(AheadThreads()) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    UpdateCanvas();
    platform::Text::SetMeasure(
        [this](std::string_view text, float size, bool bold) { return Measure(text, size, bold); });
}

SdlRenderer::~SdlRenderer() {
    platform::Text::SetMeasure({});
    for (auto& [key, cached] : sprites) {
        if (cached.texture != nullptr) {
            SDL_DestroyTexture(cached.texture);
        }
    }
    for (auto& [key, cached] : texts) {
        SDL_DestroyTexture(cached.texture);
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

void SdlRenderer::UpdateCanvas() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    canvas = platform::UiCanvas(static_cast<float>(w), static_cast<float>(h));
    platform::UiCanvas::SetVisibleArea(canvas.Visible());
}

void SdlRenderer::Draw() {
    ++frame;
    const auto nodes = platform::UiTree::Collect();
    PrepareAhead(nodes);
    // What a layer hides entirely is not drawn, nor the clear under it.
    const auto hiding = LastHidingAll(nodes);
    if (!hiding) {
        SDL_SetRenderDrawColor(renderer, 12, 16, 32, 255);
        SDL_RenderClear(renderer);
    }
    const std::size_t first = hiding.value_or(0);
    for (std::size_t i = 0; i < first; ++i) {
        KeepTextures(nodes[i]);
    }
    for (std::size_t i = first; i < nodes.size(); ++i) {
        DrawNode(nodes[i], hiding && i == first);
    }
    // What the keyboard or gamepad would press, over everything.
    if (const auto* selected = platform::UiInput::Selected()) {
        Outline(platform::UiTree::ScreenRect(*selected), SelectionColor);
    }
    if (frame % EvictAfterFrames == 0) {
        Evict();
    }
}

void SdlRenderer::PrepareCovering(std::vector<std::string> paths) {
    covering = std::move(paths);
    preparedFor = {0, 0};
}

void SdlRenderer::PrepareAhead(const std::vector<platform::UiTree::Node>& nodes) {
    if (!worker.Ahead() || covering.empty()) {
        return;
    }
    // The images covering the window share its rectangle; their sprites now go to the worker first.
    std::optional<platform::Rect> rect;
    std::vector<std::string> order;
    for (const auto& node : nodes) {
        const auto* image = node.object->GetComponent<platform::UiImage>();
        if (image != nullptr && image->Covers() && !image->Sprite().empty()) {
            rect = rect.value_or(canvas.ToPixels(node.rect));
            order.push_back(image->Sprite());
        }
    }
    if (!rect) {
        return;
    }
    const std::pair<int, int> size{static_cast<int>(std::lround(rect->w)),
                                   static_cast<int>(std::lround(rect->h))};
    if (size != preparedFor) {
        preparedFor = size;
        worker.DropQueued();
        pending.clear();
        kept.clear();
        order.insert(order.end(), covering.begin(), covering.end());
        for (const auto& path : order) {
            const auto wanted = IsSvg(path) ? CoveringSize(path, *rect) : std::nullopt;
            if (!wanted) {
                continue;
            }
            const SpriteKey key{path, wanted->first, wanted->second};
            if (kept.insert(key).second && sprites.find(key) == sprites.end()) {
                pending.emplace(key, worker.Rasterise(assets / path, wanted->first, wanted->second));
            }
        }
    }
    // A texture a frame, so that the uploads spread over frames too.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->second->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            AdoptPrepared(it->first, it->second);
            pending.erase(it);
            break;
        }
    }
}

void SdlRenderer::FinishPreparing() {
    for (auto& [key, job] : pending) {
        AdoptPrepared(key, job);
    }
    pending.clear();
}

const SdlRenderer::Cached* SdlRenderer::AdoptPrepared(const SpriteKey& key, const SvgWorker::Job& job) {
    try {
        const Raster raster = job->result.get();
        return Store(key, raster.surface.get(), true, raster.opaque);
    } catch (const std::future_error&) {
        // Dropped before it began: drawn as any other sprite.
        return nullptr;
    }
}

std::optional<std::size_t> SdlRenderer::LastHidingAll(const std::vector<platform::UiTree::Node>& nodes) {
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (HidesAll(nodes[i])) {
            return i;
        }
    }
    return std::nullopt;
}

bool SdlRenderer::HidesAll(const platform::UiTree::Node& node) {
    const auto* image = node.object->GetComponent<platform::UiImage>();
    if (image == nullptr || Channel(Looked(node, image->GetColor()).a) != 255) {
        return false;
    }
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const platform::Rect px = canvas.ToPixels(node.rect);
    if (px.x > 0.0F || px.y > 0.0F || px.x + px.w < static_cast<float>(w) ||
        px.y + px.h < static_cast<float>(h)) {
        return false;
    }
    if (image->Sprite().empty()) {
        return true;
    }
    if (!image->Covers()) {
        return false;
    }
    const Cached* sprite = CoveringSprite(image->Sprite(), px);
    return sprite != nullptr && sprite->opaque;
}

void SdlRenderer::KeepTextures(const platform::UiTree::Node& node) {
    const auto* image = node.object->GetComponent<platform::UiImage>();
    if (image == nullptr || image->Sprite().empty()) {
        return;
    }
    for (auto it = sprites.lower_bound({image->Sprite(), INT_MIN, INT_MIN});
         it != sprites.end() && std::get<0>(it->first) == image->Sprite(); ++it) {
        it->second.lastUsed = frame;
    }
}

void SdlRenderer::DrawNode(const platform::UiTree::Node& node, bool opaque) {
    const auto& object = *node.object;
    if (object.GetComponent<platform::UiImage>() != nullptr) {
        DrawImage(node, opaque);
    }
    const auto* text = object.GetComponent<platform::Text>();
    if (text == nullptr) {
        return;
    }
    platform::Color color = Looked(node, text->GetColor());
    const auto& style = text->Style();
    if (const auto* field = object.GetComponent<platform::InputField>()) {
        const bool focused = platform::UiInput::Focused() == field;
        std::string shown = field->DisplayText();
        if (shown.empty() && !focused) {
            shown = platform::Strings::Translate(field->Placeholder());
            color.a *= 0.6F;
        }
        // A caret that blinks twice a second while the field has the focus.
        if (focused && std::fmod(platform::EngineContext::Current().RunningEngine().Time(), 1.0) < 0.5) {
            shown += "|";
        }
        platform::Rect inner = node.rect;
        inner.x += 8.0F;
        inner.w -= 16.0F;
        // What is typed stays at its size: the field scrolls no text, but it shrinks none either.
        DrawTextPieces(shown, inner, {style.fontSize, style.bold, platform::TextAlign::Left, false, false},
                       color);
        return;
    }
    DrawTextPieces(text->Shown(), node.rect, style, color);
}

void SdlRenderer::DrawImage(const platform::UiTree::Node& node, bool opaque) {
    const auto& image = *node.object->GetComponent<platform::UiImage>();
    const platform::Color color = Looked(node, image.GetColor());
    if (color.a <= 0.0F) {
        return;
    }
    const platform::Rect pixels = canvas.ToPixels(node.rect);
    if (image.Sprite().empty()) {
        FillRect(node.rect, color, opaque);
        return;
    }
    if (image.SliceInset() > 0.0F && image.Fill() == platform::UiImage::FillMethod::Simple) {
        DrawSliced(image, pixels, color);
        return;
    }
    if (image.Covers()) {
        DrawCovering(image, pixels, color, opaque);
        return;
    }
    // Rasterised once at the size it settles at; a show, hide or press animation scales the texture.
    const auto* transform = node.object->GetComponent<platform::RectTransform>();
    const platform::Rect settled = canvas.ToPixels(transform->WorldRect());
    const int w = std::max(1, static_cast<int>(std::lround(settled.w)));
    const int h = std::max(1, static_cast<int>(std::lround(settled.h)));
    const Cached* sprite = Sprite(image.Sprite(), w, h, image.PreserveAspect());
    if (sprite == nullptr) {
        return;
    }
    const float animated = settled.w > 0.0F ? pixels.w / settled.w : 1.0F;
    const float fw = static_cast<float>(sprite->width) * animated;
    const float fh = static_cast<float>(sprite->height) * animated;
    // A sprite kept at its own aspect is centred in the rectangle.
    const platform::Rect fitted{pixels.x + (pixels.w - fw) / 2.0F, pixels.y + (pixels.h - fh) / 2.0F, fw, fh};
    if (image.Fill() == platform::UiImage::FillMethod::Radial && image.FillAmount() < 1.0F) {
        DrawRadial(sprite->texture, fitted, image.FillAmount(), color);
        return;
    }
    Tint(sprite->texture, color);
    const SDL_FRect dst = ToSdl(fitted);
    SDL_RenderCopyF(renderer, sprite->texture, nullptr, &dst);
}

std::optional<std::pair<int, int>> SdlRenderer::CoveringSize(const std::string& path,
                                                             const platform::Rect& px) {
    const auto natural = NaturalSize(path);
    if (!natural) {
        return std::nullopt;
    }
    // Scaled so that the rectangle is covered, the overhang cut evenly from both sides.
    const auto nw = static_cast<float>(natural->first);
    const auto nh = static_cast<float>(natural->second);
    const float factor = std::max(px.w / nw, px.h / nh);
    return std::make_pair(std::max(1, static_cast<int>(std::ceil(nw * factor))),
                          std::max(1, static_cast<int>(std::ceil(nh * factor))));
}

const SdlRenderer::Cached* SdlRenderer::CoveringSprite(const std::string& path, const platform::Rect& px) {
    const auto size = CoveringSize(path, px);
    return size ? Sprite(path, size->first, size->second, false) : nullptr;
}

void SdlRenderer::DrawCovering(const platform::UiImage& image, const platform::Rect& px,
                               const platform::Color& color, bool opaque) {
    const Cached* sprite = CoveringSprite(image.Sprite(), px);
    if (sprite == nullptr) {
        return;
    }
    const SDL_Rect src{std::max(0, (sprite->width - static_cast<int>(std::lround(px.w))) / 2),
                       std::max(0, (sprite->height - static_cast<int>(std::lround(px.h))) / 2),
                       std::min(sprite->width, static_cast<int>(std::lround(px.w))),
                       std::min(sprite->height, static_cast<int>(std::lround(px.h)))};
    Tint(sprite->texture, color);
    const SDL_FRect dst = ToSdl(px);
    if (opaque) {
        SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyF(renderer, sprite->texture, &src, &dst);
    if (opaque) {
        SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
    }
}

void SdlRenderer::DrawSliced(const platform::UiImage& image, const platform::Rect& px,
                             const platform::Color& color) {
    // Rasterised so that an inset of the sprite is exactly a border on screen: the corners stay sharp.
    const float border = std::min({image.SliceBorder() * canvas.Scale(), px.w / 2.0F, px.h / 2.0F});
    const float factor = border / image.SliceInset();
    const Cached* sprite = ScaledSprite(image.Sprite(), factor);
    if (sprite == nullptr) {
        return;
    }
    Tint(sprite->texture, color);
    const float in = std::min({image.SliceInset() * factor, static_cast<float>(sprite->width) / 2.0F,
                               static_cast<float>(sprite->height) / 2.0F});
    const float sw = static_cast<float>(sprite->width);
    const float sh = static_cast<float>(sprite->height);
    const float srcX[4] = {0.0F, in, sw - in, sw};
    const float srcY[4] = {0.0F, in, sh - in, sh};
    // Whole-pixel edges shared by neighbouring pieces: each piece rounded on its own leaves gaps between
    // them that show what is underneath.
    const float dstX[4] = {std::round(px.x), std::round(px.x + border), std::round(px.x + px.w - border),
                           std::round(px.x + px.w)};
    const float dstY[4] = {std::round(px.y), std::round(px.y + border), std::round(px.y + px.h - border),
                           std::round(px.y + px.h)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const SDL_Rect src{static_cast<int>(std::lround(srcX[col])),
                               static_cast<int>(std::lround(srcY[row])),
                               static_cast<int>(std::lround(srcX[col + 1] - srcX[col])),
                               static_cast<int>(std::lround(srcY[row + 1] - srcY[row]))};
            const SDL_FRect dst{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            if (src.w > 0 && src.h > 0 && dst.w > 0.0F && dst.h > 0.0F) {
                SDL_RenderCopyF(renderer, sprite->texture, &src, &dst);
            }
        }
    }
}

const SdlRenderer::Cached* SdlRenderer::ScaledSprite(const std::string& path, float factor) {
    const auto natural = NaturalSize(path);
    if (!natural) {
        return nullptr;
    }
    return Sprite(
        path, std::max(1, static_cast<int>(std::lround(static_cast<float>(natural->first) * factor))),
        std::max(1, static_cast<int>(std::lround(static_cast<float>(natural->second) * factor))), false);
}

std::optional<std::pair<int, int>> SdlRenderer::NaturalSize(const std::string& path) {
    if (auto found = naturalSizes.find(path); found != naturalSizes.end()) {
        return found->second;
    }
    std::optional<std::pair<int, int>> size;
    if (IsSvg(path)) {
        std::ifstream in(assets / path, std::ios::binary);
        const std::string document{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Rasterised at its own size, an SVG is its width and height rounded up.
        if (const auto read = ReadSvgSize(document)) {
            size = {static_cast<int>(std::ceil(read->width)), static_cast<int>(std::ceil(read->height))};
        }
    }
    // A PNG, or an SVG whose size only rasterising tells: its unscaled load, which stays cached.
    if (!size) {
        if (const Cached* natural = Sprite(path, 0, 0, false)) {
            size = {natural->width, natural->height};
        } else {
            return std::nullopt;
        }
    }
    return naturalSizes.emplace(path, size).first->second;
}

void SdlRenderer::DrawRadial(SDL_Texture* texture, const platform::Rect& px, float amount,
                             const platform::Color& color) {
    if (amount <= 0.0F) {
        return;
    }
    const SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    const auto vertex = [&](float u, float v) {
        return SDL_Vertex{{px.x + u * px.w, px.y + v * px.h}, c, {u, v}};
    };
    std::vector<SDL_Vertex> vertices;
    const int segments = std::max(1, static_cast<int>(std::ceil(amount * RadialSegments)));
    // Clockwise from the top; the sector's rim is the ellipse inscribed in the rectangle, which holds a
    // ring sprite whole.
    const auto rim = [&](float t) {
        const double angle = t * 2.0 * std::numbers::pi;
        return vertex(static_cast<float>(0.5 + 0.5 * std::sin(angle)),
                      static_cast<float>(0.5 - 0.5 * std::cos(angle)));
    };
    for (int i = 0; i < segments; ++i) {
        const float t0 = amount * static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = amount * static_cast<float>(i + 1) / static_cast<float>(segments);
        vertices.push_back(vertex(0.5F, 0.5F));
        vertices.push_back(rim(t0));
        vertices.push_back(rim(t1));
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

void SdlRenderer::Outline(const platform::Rect& rect, const platform::Color& color) {
    constexpr float Width = 3.0F;
    const float x = rect.x - Width;
    const float y = rect.y - Width;
    const float w = rect.w + 2.0F * Width;
    const float h = rect.h + 2.0F * Width;
    FillRect({x, y, w, Width}, color);
    FillRect({x, y + h - Width, w, Width}, color);
    FillRect({x, y + Width, Width, h - 2.0F * Width}, color);
    FillRect({x + w - Width, y + Width, Width, h - 2.0F * Width}, color);
}

void SdlRenderer::FillRect(const platform::Rect& rect, const platform::Color& color, bool opaque) {
    SDL_SetRenderDrawColor(renderer, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
    const SDL_FRect dst = ToSdl(canvas.ToPixels(rect));
    if (opaque) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    }
    SDL_RenderFillRectF(renderer, &dst);
    if (opaque) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
}

void SdlRenderer::DrawTextPieces(const std::string& markup, const platform::Rect& rect,
                                 const platform::TextStyle& style, const platform::Color& color) {
    if (markup.empty() || color.a <= 0.0F) {
        return;
    }
    const bool bold = style.bold;
    for (const auto& piece :
         platform::LayoutText(platform::ParseTextMarkup(markup), rect, style, platform::Text::Measure())) {
        const int pixelSize = std::max(1, static_cast<int>(std::lround(piece.fontSize * canvas.Scale())));
        const Cached* cached = TextTexture(piece.text, pixelSize, bold);
        if (cached == nullptr) {
            continue;
        }
        // Links are drawn in a lighter blue and underlined, so they read as tappable.
        const platform::Color tint = piece.link.empty() ? color : platform::Color{0.55F, 0.8F, 1.0F, color.a};
        Tint(cached->texture, tint);
        const platform::Rect box = canvas.ToPixels(piece.box);
        const float y = box.y + (box.h - static_cast<float>(cached->height)) / 2.0F;
        const SDL_FRect dst{std::round(box.x), std::round(y), static_cast<float>(cached->width),
                            static_cast<float>(cached->height)};
        SDL_RenderCopyF(renderer, cached->texture, nullptr, &dst);
        if (!piece.link.empty()) {
            SDL_SetRenderDrawColor(renderer, Channel(tint.r), Channel(tint.g), Channel(tint.b),
                                   Channel(tint.a));
            const SDL_FRect line{dst.x, dst.y + dst.h - 2.0F, dst.w, std::max(1.0F, canvas.Scale())};
            SDL_RenderFillRectF(renderer, &line);
        }
    }
}

const SdlRenderer::Cached* SdlRenderer::Sprite(const std::string& path, int width, int height,
                                               bool keepAspect) {
    const SpriteKey key{path, width, keepAspect ? -height : height};
    if (auto found = sprites.find(key); found != sprites.end()) {
        found->second.lastUsed = frame;
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    const bool svg = IsSvg(path);
    // Prepared ahead: taken when done, waited for when begun; one not begun yet is quicker done here.
    if (auto job = pending.find(key); job != pending.end()) {
        const auto prepared = job->second;
        pending.erase(job);
        if (prepared->begun) {
            return AdoptPrepared(key, prepared);
        }
    }
    if (!svg) {
        SDL_Surface* surface = IMG_Load((assets / path).string().c_str());
        const Cached* stored = Store(key, surface, false, false);
        SDL_FreeSurface(surface);
        return stored;
    }
    ++rasterisations[path];
    // Rasterised at the size drawn, so it stays crisp at any window size.
    int w = width;
    int h = height;
    if (keepAspect) {
        if (const auto natural = NaturalSize(path)) {
            const auto nw = static_cast<float>(natural->first);
            const auto nh = static_cast<float>(natural->second);
            const float fit = std::min(static_cast<float>(width) / nw, static_cast<float>(height) / nh);
            w = std::max(1, static_cast<int>(std::lround(nw * fit)));
            h = std::max(1, static_cast<int>(std::lround(nh * fit)));
        }
    }
    const Raster raster = RasteriseSvg(assets / path, w, h);
    return Store(key, raster.surface.get(), true, raster.opaque);
}

const SdlRenderer::Cached* SdlRenderer::Store(const SpriteKey& key, SDL_Surface* surface, bool svg,
                                              bool opaque) {
    if (auto found = sprites.find(key); found != sprites.end()) {
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    const auto& [path, width, height] = key;
    Cached cached;
    cached.lastUsed = frame;
    if (surface == nullptr) {
        if (!reportedMissing[path]) {
            reportedMissing[path] = true;
            platform::Log::Warning("Sprite \"" + path + "\" cannot be loaded: " + IMG_GetError());
        }
    } else {
        cached.texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
        // A sprite asked for at size 0 keeps its natural size.
        cached.width = svg || width == 0 ? surface->w : width;
        cached.height = svg || height == 0 ? surface->h : std::abs(height);
        cached.opaque =
            opaque && surface->format->BytesPerPixel == 4 && surface->format->Amask == 0xFF000000U;
    }
    const auto& stored = sprites.emplace(key, cached).first->second;
    return stored.texture != nullptr ? &stored : nullptr;
}

SdlRenderer::MainFonts SdlRenderer::FindFonts(const std::filesystem::path& fontFolder) {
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

TTF_Font* SdlRenderer::Font(int pixelSize, bool bold) {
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

std::vector<SdlRenderer::FontRun> SdlRenderer::Runs(std::string_view text, int pixelSize, bool bold) {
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

TTF_Font* SdlRenderer::FallbackFont(const FontFallback::Face& face, int pixelSize) {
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

float SdlRenderer::Measure(std::string_view text, float fontSize, bool bold) {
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

SDL_Surface* SdlRenderer::RenderRuns(const std::vector<FontRun>& runs) {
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

const SdlRenderer::Cached* SdlRenderer::TextTexture(const std::string& text, int pixelSize, bool bold) {
    const auto key = std::make_tuple(text, pixelSize, bold);
    if (auto found = texts.find(key); found != texts.end()) {
        found->second.lastUsed = frame;
        return &found->second;
    }
    SDL_Surface* surface = RenderRuns(Runs(text, pixelSize, bold));
    if (surface == nullptr) {
        return nullptr;
    }
    Cached cached{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h, frame};
    SDL_FreeSurface(surface);
    if (cached.texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
    return &texts.emplace(key, cached).first->second;
}

void SdlRenderer::Evict() {
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastUsed > EvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = sprites.begin(); it != sprites.end();) {
        if (frame - it->second.lastUsed > EvictAfterFrames && kept.count(it->first) == 0) {
            if (it->second.texture != nullptr) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = sprites.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace zeroin::sdl
