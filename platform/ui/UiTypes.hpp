#pragma once

namespace zeroin::platform {

// Screen positions are in reference units: a portrait canvas of ReferenceWidth × ReferenceHeight that
// the front end scales to the window.
constexpr float ReferenceWidth = 360.0F;
constexpr float ReferenceHeight = 640.0F;

struct Vec2 {
    float x = 0.0F;
    float y = 0.0F;
};

struct Vec3 {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    bool operator==(const Vec3&) const = default;
};

// Top-left corner and size; y grows downwards.
struct Rect {
    float x = 0.0F;
    float y = 0.0F;
    float w = 0.0F;
    float h = 0.0F;

    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 Center() const { return {x + w / 2.0F, y + h / 2.0F}; }
    bool operator==(const Rect&) const = default;
};

// Components from 0 to 1; alpha is opacity.
struct Color {
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float a = 1.0F;
    bool operator==(const Color&) const = default;
};

} // namespace zeroin::platform
