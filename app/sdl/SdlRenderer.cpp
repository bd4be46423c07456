#include "app/sdl/SdlRenderer.hpp"

#include "app/sdl/SdlColor.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"
#include "platform/ui/UiInput.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zeroin::sdl {

namespace {

constexpr int RadialSegments = 72;

// The amber of the titles: it stands out on every skin's buttons and backgrounds.
constexpr platform::Color SelectionColor{1.0F, 0.718F, 0.012F, 1.0F};
// The edge of a button that is off: a muted grey, plain against the dark rows and panels of every skin.
constexpr platform::Color DisabledEdgeColor{0.62F, 0.66F, 0.74F, 1.0F};

// What shows where nothing is drawn. Black, so that a translucent first layer can take it in.
constexpr SDL_Color ClearColor{0, 0, 0, 255};

SDL_FRect ToSdl(const platform::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// A disabled button's fill is drawn darker and fainter, its label only a little dimmer so that it stays
// readable; a pressed one darker for a moment.
platform::Color Looked(const platform::UiTree::Node& node, platform::Color color, bool label = false) {
    color.a *= node.alpha;
    float shade = 1.0F - 0.3F * node.pressed;
    if (node.disabled && label) {
        shade *= 0.8F;
    } else if (node.disabled) {
        shade *= 0.55F;
        color.a *= 0.6F;
    }
    color.r *= shade;
    color.g *= shade;
    color.b *= shade;
    return color;
}

platform::Color ImageColor(const platform::UiTree::Node& node) {
    const auto* image = node.object->GetComponent<platform::UiImage>();
    return image != nullptr ? image->GetColor() : platform::Color{0.0F, 0.0F, 0.0F, 0.0F};
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsFolder, MainFonts fonts)
    : renderer(renderer),
      backdrop(renderer),
      sprites(renderer, std::move(assetsFolder)),
      fontSet(renderer, canvas, std::move(fonts)) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    UpdateCanvas();
    platform::Text::SetMeasure(
        [this](std::string_view shown, float size, bool bold) { return fontSet.Measure(shown, size, bold); });
}

SdlRenderer::~SdlRenderer() {
    platform::Text::SetMeasure({});
}

SdlRenderer::MainFonts SdlRenderer::FindFonts(const std::filesystem::path& fontFolder) {
    return FontSet::FindFonts(fontFolder);
}

void SdlRenderer::UpdateCanvas() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    canvas = platform::UiCanvas(static_cast<float>(w), static_cast<float>(h));
    platform::UiCanvas::SetVisibleArea(canvas.Visible());
    Invalidate();
}

void SdlRenderer::Invalidate() {
    stale = true;
    backdrop.Invalidate();
}

void SdlRenderer::Draw() {
    ++frame;
    const bool spritesDropped = sprites.StartFrame(frame);
    if (fontSet.StartFrame(frame) || spritesDropped) {
        // A texture made later may be given a dropped one's address.
        Invalidate();
    }
    const std::uint64_t uploadsBefore = sprites.Uploads() + fontSet.Uploads();
    list.Reset();
    Describe();
    counts = {};
    counts.texturesUploaded = static_cast<int>(sprites.Uploads() + fontSet.Uploads() - uploadsBefore);
    if (frame % EvictAfterFrames == 0) {
        sprites.Evict();
        fontSet.Evict();
        // A texture made later may be given a dropped one's address.
        backdrop.Invalidate();
    }
    // The same commands on the same textures draw the same pixels: the window keeps the frame it shows.
    if (stale || counts.texturesUploaded > 0 || !(list == shown)) {
        std::swap(shown, list);
        RunShown();
    }
}

void SdlRenderer::EnsureDrawn() {
    if (!counts.drawn) {
        RunShown();
    }
}

void SdlRenderer::RunShown() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    backdrop.Run(shown, w, h, counts);
    counts.drawn = true;
    stale = false;
}

void SdlRenderer::Describe() {
    const auto nodes = platform::UiTree::Collect();
    PrepareAhead(nodes);
    // What a layer hides entirely is not drawn, nor the clear under it. A translucent layer with opaque
    // pixels over the whole window (a background in the middle of a fade) right over a black one (the
    // clear, or an opaque black fill) takes that one in.
    const auto hiding = LastHidingAll(nodes);
    const std::size_t over = hiding ? *hiding + 1 : 0;
    const bool blackBelow = !hiding || IsBlackFill(nodes[*hiding]);
    const bool takesIn = blackBelow && over < nodes.size() && CoversWithOpaquePixels(nodes[over]) &&
                         Channel(Looked(nodes[over], ImageColor(nodes[over])).a) > 0;
    if (!hiding && !takesIn) {
        list.Clear(ClearColor);
    }
    const std::size_t first = takesIn ? over : hiding.value_or(0);
    for (std::size_t i = 0; i < first; ++i) {
        KeepTextures(nodes[i]);
    }
    for (std::size_t i = first; i < nodes.size(); ++i) {
        Layer layer = Layer::Blended;
        if (i == first && takesIn) {
            layer = Layer::OverBlack;
        } else if (i == first && hiding) {
            layer = Layer::Opaque;
        }
        DrawNode(nodes[i], layer);
    }
    // What the keyboard or gamepad would press, over everything.
    if (const auto* selected = platform::UiInput::Selected()) {
        Outline(platform::UiTree::ScreenRect(*selected), SelectionColor);
    }
}

void SdlRenderer::PrepareCovering(std::vector<std::string> paths) {
    sprites.PrepareCovering(std::move(paths));
}

void SdlRenderer::FinishPreparing() {
    sprites.FinishPreparing();
}

void SdlRenderer::PrepareAhead(const std::vector<platform::UiTree::Node>& nodes) {
    if (!sprites.PreparesAhead()) {
        return;
    }
    // The images covering the window share its rectangle; their sprites now go to the worker first.
    std::optional<platform::Rect> rect;
    std::vector<std::string> shown;
    for (const auto& node : nodes) {
        const auto* image = node.object->GetComponent<platform::UiImage>();
        if (image != nullptr && image->Covers() && !image->Sprite().empty()) {
            rect = rect.value_or(canvas.ToPixels(node.rect));
            shown.push_back(image->Sprite());
        }
    }
    if (rect) {
        sprites.PrepareAhead(*rect, std::move(shown));
    }
}

std::optional<std::size_t> SdlRenderer::LastHidingAll(const std::vector<platform::UiTree::Node>& nodes) {
    // Searches from the top down, since the topmost hiding layer saves the most drawing. The test
    // comes before the decrement, so the unsigned index ends at 0 and an empty list is skipped.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (HidesAll(nodes[i])) {
            return i;
        }
    }
    return std::nullopt;
}

bool SdlRenderer::HidesAll(const platform::UiTree::Node& node) {
    return Channel(Looked(node, ImageColor(node)).a) == 255 && CoversWithOpaquePixels(node);
}

bool SdlRenderer::IsBlackFill(const platform::UiTree::Node& node) {
    const auto* image = node.object->GetComponent<platform::UiImage>();
    if (image == nullptr || !image->Sprite().empty()) {
        return false;
    }
    const auto color = ToSdlColor(Looked(node, image->GetColor()));
    return color.r == 0 && color.g == 0 && color.b == 0 && color.a == 255;
}

bool SdlRenderer::CoversWithOpaquePixels(const platform::UiTree::Node& node) {
    const auto* image = node.object->GetComponent<platform::UiImage>();
    if (image == nullptr) {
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
    const CachedTexture* sprite = sprites.CoveringSprite(image->Sprite(), px);
    return sprite != nullptr && sprite->opaque;
}

void SdlRenderer::KeepTextures(const platform::UiTree::Node& node) {
    const auto* image = node.object->GetComponent<platform::UiImage>();
    if (image != nullptr && !image->Sprite().empty()) {
        sprites.Keep(image->Sprite());
    }
}

void SdlRenderer::DrawNode(const platform::UiTree::Node& node, Layer layer) {
    const auto& object = *node.object;
    if (object.GetComponent<platform::UiImage>() != nullptr) {
        DrawImage(node, layer);
    }
    // A button that is off keeps an edge, so that it still reads as a button on its row.
    if (node.disabled && object.GetComponent<platform::Button>() != nullptr) {
        constexpr float Width = 2.0F;
        const platform::Color edge{DisabledEdgeColor.r, DisabledEdgeColor.g, DisabledEdgeColor.b, node.alpha};
        FillFrame(node.rect, Width, edge);
    }
    const auto* text = object.GetComponent<platform::Text>();
    if (text == nullptr) {
        return;
    }
    platform::Color color = Looked(node, text->GetColor(), true);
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
        fontSet.Draw(list, shown, inner,
                     {style.fontSize, style.bold, platform::TextAlign::Left, false, false}, color);
        return;
    }
    fontSet.Draw(list, text->Shown(), node.rect, style, color);
}

void SdlRenderer::DrawImage(const platform::UiTree::Node& node, Layer layer) {
    const auto& image = *node.object->GetComponent<platform::UiImage>();
    platform::Color color = Looked(node, image.GetColor());
    if (color.a <= 0.0F) {
        return;
    }
    if (layer == Layer::OverBlack) {
        // Blended over black, the layer is its colour times its alpha.
        const float alpha = static_cast<float>(Channel(color.a)) / 255.0F;
        color = {color.r * alpha, color.g * alpha, color.b * alpha, 1.0F};
    }
    const bool opaque = layer != Layer::Blended;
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
    const CachedTexture* sprite = sprites.Sprite(image.Sprite(), w, h, image.PreserveAspect());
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
    list.Copy(sprite->texture, std::nullopt, ToSdl(fitted), ToSdlColor(color));
}

void SdlRenderer::DrawCovering(const platform::UiImage& image, const platform::Rect& px,
                               const platform::Color& color, bool opaque) {
    const CachedTexture* sprite = sprites.CoveringSprite(image.Sprite(), px);
    if (sprite == nullptr) {
        return;
    }
    const SDL_Rect src = SpriteCache::TexturePart(
        *sprite, {std::max(0, (sprite->width - static_cast<int>(std::lround(px.w))) / 2),
                  std::max(0, (sprite->height - static_cast<int>(std::lround(px.h))) / 2),
                  std::min(sprite->width, static_cast<int>(std::lround(px.w))),
                  std::min(sprite->height, static_cast<int>(std::lround(px.h)))});
    list.Copy(sprite->texture, src, ToSdl(px), ToSdlColor(color), opaque);
}

void SdlRenderer::DrawSliced(const platform::UiImage& image, const platform::Rect& px,
                             const platform::Color& color) {
    // Rasterised so that an inset of the sprite is exactly a border on screen: the corners stay sharp.
    const float border = std::min({image.SliceBorder() * canvas.Scale(), px.w / 2.0F, px.h / 2.0F});
    const float factor = border / image.SliceInset();
    const CachedTexture* sprite = sprites.ScaledSprite(image.Sprite(), factor);
    if (sprite == nullptr) {
        return;
    }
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
                list.Copy(sprite->texture, src, dst, ToSdlColor(color));
            }
        }
    }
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
    list.Geometry(texture, std::move(vertices));
}

void SdlRenderer::Outline(const platform::Rect& rect, const platform::Color& color) {
    constexpr float Width = 3.0F;
    FillFrame({rect.x - Width, rect.y - Width, rect.w + 2.0F * Width, rect.h + 2.0F * Width}, Width, color);
}

void SdlRenderer::FillFrame(const platform::Rect& rect, float width, const platform::Color& color) {
    // The four sides in one draw: a frame drawn side by side would cost four.
    const platform::Rect sides[] = {{rect.x, rect.y, rect.w, width},
                                    {rect.x, rect.y + rect.h - width, rect.w, width},
                                    {rect.x, rect.y + width, width, rect.h - 2.0F * width},
                                    {rect.x + rect.w - width, rect.y + width, width, rect.h - 2.0F * width}};
    const SDL_Color c = ToSdlColor(color);
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(24);
    for (const auto& side : sides) {
        const SDL_FRect px = ToSdl(canvas.ToPixels(side));
        const SDL_Vertex corners[] = {{{px.x, px.y}, c, {0.0F, 0.0F}},
                                      {{px.x + px.w, px.y}, c, {0.0F, 0.0F}},
                                      {{px.x + px.w, px.y + px.h}, c, {0.0F, 0.0F}},
                                      {{px.x, px.y + px.h}, c, {0.0F, 0.0F}}};
        for (const int corner : {0, 1, 2, 0, 2, 3}) {
            vertices.push_back(corners[corner]);
        }
    }
    list.Geometry(nullptr, std::move(vertices));
}

void SdlRenderer::FillRect(const platform::Rect& rect, const platform::Color& color, bool opaque) {
    list.Fill(ToSdl(canvas.ToPixels(rect)), ToSdlColor(color), opaque);
}

} // namespace zeroin::sdl
