#pragma once
#include <cmath>

#include "platform/math/Vec3.h"

namespace platform {

// Unit quaternion for rotations; angles in degrees at the API.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {}; }

    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.Normalized();
        float h = degrees * 3.14159265358979f / 360.0f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }

    // Rotation about z, then x, then y (degrees), the usual order for a scene editor's angles.
    static Quat Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
    }

    // The rotation that turns `from` onto `to` (both need not be unit length).
    static Quat FromTo(Vec3 from, Vec3 to) {
        Vec3 f = from.Normalized(), t = to.Normalized();
        float d = Vec3::Dot(f, t);
        if (d < -0.99999f) {
            Vec3 axis = Vec3::Cross({1, 0, 0}, f);
            if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross({0, 1, 0}, f);
            return AngleAxis(180.0f, axis);
        }
        Vec3 c = Vec3::Cross(f, t);
        Quat q{c.x, c.y, c.z, 1.0f + d};
        return q.Normalized();
    }

    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }

    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }

    // Angle about z in degrees, in (-180, 180]; the field's bodies only turn about z.
    float AngleZ() const {
        Vec3 r = (*this) * Vec3{1, 0, 0};
        return std::atan2(r.y, r.x) * 180.0f / 3.14159265358979f;
    }
};

}  // namespace platform
