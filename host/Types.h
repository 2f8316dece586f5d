// Value types shared by the engine and the game.
#pragma once

#include <string>
#include <variant>

namespace qf {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

// Squared differences are summed in this order, in 32-bit floats, against the
// float nearest 1e-10. Every colour and position comparison goes through these.
inline constexpr float kEqualBound = 9.9999994e-11f;

inline bool colorsEqual(const Rgba& a, const Rgba& b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    float sum = dr * dr + dg * dg;
    sum = sum + db * db;
    sum = sum + da * da;
    return sum < kEqualBound;
}

inline bool positionsEqual(const Vec3& a, const Vec3& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    float sum = dx * dx + dy * dy;
    sum = sum + dz * dz;
    return sum < kEqualBound;
}

inline float clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// a + (b - a) * t per channel, t clamped to [0, 1].
inline Rgba lerpColor(const Rgba& a, const Rgba& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

inline Vec3 lerpVec(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The single argument of a named message: nothing, a point or a text.
using MessageArg = std::variant<std::monostate, Vec3, std::string>;

} // namespace qf
