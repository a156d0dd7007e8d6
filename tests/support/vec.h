// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

// Just enough of GLSL's vec2/vec3 for the terrain reference: in single
// precision as the shader has them, and in double for the precise reference.
template<typename T>
struct Vector2
{
    T x;
    T y;
};

template<typename T>
struct Vector3
{
    T x;
    T y;
    T z;
};

using Vec2 = Vector2<float>;
using Vec3 = Vector3<float>;
using DVec2 = Vector2<double>;
using DVec3 = Vector3<double>;

template<typename T>
Vector2<T> operator+(Vector2<T> a, Vector2<T> b)
{
    return {a.x + b.x, a.y + b.y};
}
template<typename T>
Vector2<T> operator-(Vector2<T> a, Vector2<T> b)
{
    return {a.x - b.x, a.y - b.y};
}
template<typename T>
Vector2<T> operator*(T s, Vector2<T> a)
{
    return {s * a.x, s * a.y};
}

template<typename T>
Vector3<T> operator+(Vector3<T> a, Vector3<T> b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template<typename T>
Vector3<T> operator-(Vector3<T> a, Vector3<T> b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template<typename T>
Vector3<T> operator*(T s, Vector3<T> a)
{
    return {s * a.x, s * a.y, s * a.z};
}

template<typename T>
T dot(Vector3<T> a, Vector3<T> b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template<typename T>
Vector3<T> cross(Vector3<T> a, Vector3<T> b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template<typename T>
Vector3<T> normalize(Vector3<T> a)
{
    return (T(1) / std::sqrt(dot(a, a))) * a;
}
