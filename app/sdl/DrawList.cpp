#include "app/sdl/DrawList.hpp"

#include <algorithm>
#include <cstring>

namespace zeroin::sdl {

namespace {

bool Same(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool Same(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Same(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// The part of the window a rectangle covers.
double Area(const SDL_FRect& r, int width, int height) {
    const double w = std::clamp<double>(r.x + r.w, 0.0, width) - std::clamp<double>(r.x, 0.0, width);
    const double h = std::clamp<double>(r.y + r.h, 0.0, height) - std::clamp<double>(r.y, 0.0, height);
    return w > 0.0 && h > 0.0 ? w * h / (static_cast<double>(width) * height) : 0.0;
}

double Area(const std::vector<SDL_Vertex>& vertices, int width, int height) {
    double twice = 0.0;
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const auto& a = vertices[i].position;
        const auto& b = vertices[i + 1].position;
        const auto& c = vertices[i + 2].position;
        twice += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return twice / 2.0 / (static_cast<double>(width) * height);
}

// Copies of one texture in one tint, or parts of one atlas page in any tints: a batch carries each copy's
// tint in its vertices.
bool Batches(const DrawList::Command& a, const DrawList::Command& b) {
    return a.kind == DrawList::Command::Kind::Copy && b.kind == DrawList::Command::Kind::Copy &&
           a.texture == b.texture && a.opaque == b.opaque &&
           (Same(a.color, b.color) || (a.src.has_value() && b.src.has_value()));
}

// Two triangles a copy makes, in the texture's own coordinates.
void AddQuad(std::vector<SDL_Vertex>& out, const DrawList::Command& copy, float tw, float th) {
    const SDL_Rect src = copy.src.value_or(SDL_Rect{0, 0, static_cast<int>(tw), static_cast<int>(th)});
    const float u0 = static_cast<float>(src.x) / tw;
    const float v0 = static_cast<float>(src.y) / th;
    const float u1 = static_cast<float>(src.x + src.w) / tw;
    const float v1 = static_cast<float>(src.y + src.h) / th;
    const SDL_FRect& d = copy.dst;
    const SDL_Vertex tl{{d.x, d.y}, copy.color, {u0, v0}};
    const SDL_Vertex tr{{d.x + d.w, d.y}, copy.color, {u1, v0}};
    const SDL_Vertex bl{{d.x, d.y + d.h}, copy.color, {u0, v1}};
    const SDL_Vertex br{{d.x + d.w, d.y + d.h}, copy.color, {u1, v1}};
    out.insert(out.end(), {tl, tr, bl, tr, br, bl});
}

bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Wholly in the window: the software renderer's triangles read pixels outside it when they cross its edge.
bool Inside(const SDL_FRect& r, int width, int height) {
    return r.x >= 0.0F && r.y >= 0.0F && r.x + r.w <= static_cast<float>(width) &&
           r.y + r.h <= static_cast<float>(height);
}

// The copies that can go with the one at `first`: later copies of the same texture, inside the window,
// that overlap none of the commands they would then be drawn before. A clear or a geometry ends the search.
std::vector<std::size_t> Batch(const std::vector<DrawList::Command>& commands, std::size_t first,
                               std::size_t last, const std::vector<bool>& done, int width, int height) {
    constexpr std::size_t Lookahead = 64;
    std::vector<std::size_t> batch{first};
    if (!Inside(commands[first].dst, width, height)) {
        return batch;
    }
    std::vector<SDL_FRect> passed;
    for (std::size_t k = first + 1; k < last && k < first + Lookahead; ++k) {
        const auto& command = commands[k];
        if (done[k]) {
            continue;
        }
        if (command.kind == DrawList::Command::Kind::Clear ||
            command.kind == DrawList::Command::Kind::Geometry) {
            break;
        }
        const bool free = std::none_of(passed.begin(), passed.end(),
                                       [&](const SDL_FRect& r) { return Overlap(r, command.dst); });
        if (free && Batches(commands[first], command) && Inside(command.dst, width, height)) {
            batch.push_back(k);
        } else {
            passed.push_back(command.dst);
        }
    }
    return batch;
}

void RunCopies(SDL_Renderer* renderer, const std::vector<DrawList::Command>& commands,
               const std::vector<std::size_t>& batch, int width, int height, RenderCounts& counts) {
    const auto& head = commands[batch.front()];
    SDL_SetTextureColorMod(head.texture, head.color.r, head.color.g, head.color.b);
    SDL_SetTextureAlphaMod(head.texture, head.color.a);
    SDL_SetTextureBlendMode(head.texture, head.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    for (const std::size_t i : batch) {
        counts.windowAreas += Area(commands[i].dst, width, height);
    }
    ++counts.drawCalls;
    if (batch.size() == 1) {
        const SDL_Rect* src = head.src ? &*head.src : nullptr;
        SDL_RenderCopyF(renderer, head.texture, src, &head.dst);
    } else {
        int tw = 0;
        int th = 0;
        SDL_QueryTexture(head.texture, nullptr, nullptr, &tw, &th);
        // The tints are the vertices' colours; the texture's own modulation must not apply them twice.
        SDL_SetTextureColorMod(head.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(head.texture, 255);
        std::vector<SDL_Vertex> vertices;
        vertices.reserve(batch.size() * 6);
        for (const std::size_t i : batch) {
            AddQuad(vertices, commands[i], static_cast<float>(tw), static_cast<float>(th));
        }
        SDL_RenderGeometry(renderer, head.texture, vertices.data(), static_cast<int>(vertices.size()),
                           nullptr, 0);
    }
    SDL_SetTextureBlendMode(head.texture, SDL_BLENDMODE_BLEND);
}

} // namespace

bool DrawList::Command::operator==(const Command& other) const {
    return kind == other.kind && texture == other.texture && opaque == other.opaque &&
           Same(color, other.color) && Same(dst, other.dst) && src.has_value() == other.src.has_value() &&
           (!src || SDL_RectEquals(&*src, &*other.src) == SDL_TRUE) && Same(vertices, other.vertices);
}

void DrawList::Clear(const SDL_Color& color) {
    Command command;
    command.kind = Command::Kind::Clear;
    command.color = color;
    command.opaque = true;
    commands.push_back(std::move(command));
}

void DrawList::Fill(const SDL_FRect& dst, const SDL_Color& color, bool opaque) {
    Command command;
    command.kind = Command::Kind::Fill;
    command.dst = dst;
    command.color = color;
    command.opaque = opaque;
    commands.push_back(std::move(command));
}

void DrawList::Copy(SDL_Texture* texture, const std::optional<SDL_Rect>& src, const SDL_FRect& dst,
                    const SDL_Color& color, bool opaque) {
    Command command;
    command.kind = Command::Kind::Copy;
    command.texture = texture;
    command.src = src;
    command.dst = dst;
    command.color = color;
    command.opaque = opaque;
    commands.push_back(std::move(command));
}

void DrawList::Geometry(SDL_Texture* texture, std::vector<SDL_Vertex> vertices) {
    Command command;
    command.kind = Command::Kind::Geometry;
    command.texture = texture;
    command.vertices = std::move(vertices);
    commands.push_back(std::move(command));
}

void DrawList::Run(SDL_Renderer* renderer, const std::vector<Command>& commands, std::size_t first,
                   std::size_t last, int width, int height, RenderCounts& counts) {
    std::vector<bool> done(last, false);
    for (std::size_t i = first; i < last; ++i) {
        if (done[i]) {
            continue;
        }
        const auto& command = commands[i];

        switch (command.kind) {
        case Command::Kind::Clear:
            SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b,
                                   command.color.a);
            SDL_RenderClear(renderer);
            counts.windowAreas += 1.0;
            ++counts.drawCalls;
            break;
        case Command::Kind::Fill:
            SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b,
                                   command.color.a);
            SDL_SetRenderDrawBlendMode(renderer, command.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderFillRectF(renderer, &command.dst);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            counts.windowAreas += Area(command.dst, width, height);
            ++counts.drawCalls;
            break;
        case Command::Kind::Copy: {
            const auto batch = Batch(commands, i, last, done, width, height);
            for (const std::size_t k : batch) {
                done[k] = true;
            }
            RunCopies(renderer, commands, batch, width, height, counts);
            break;
        }
        case Command::Kind::Geometry:
            SDL_RenderGeometry(renderer, command.texture, command.vertices.data(),
                               static_cast<int>(command.vertices.size()), nullptr, 0);
            counts.windowAreas += Area(command.vertices, width, height);
            ++counts.drawCalls;
            break;
        }
    }
}

} // namespace zeroin::sdl
