// SPDX-License-Identifier: MIT
#include "terrainreference.h"

#include "latticehashes.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes a fragment's colour by marching a ray over a height field made of summed noise.
// fragment places the camera for the given time and turns the position into a ray; render marches
// it, shades the ground if the ray stops short of dMax and takes the sky otherwise. Heights,
// normals and the camera's own height all come down to noise and rand, so a change there moves the
// whole picture. fract rounds down, not towards zero, so -0.25 gives 0.75.
template<typename T>
T fract(T v)
{
    return v - std::floor(v);
}

template<typename T>
T clamp(T v, T low, T high)
{
    return std::min(std::max(v, low), high);
}

template<typename T>
T smoothstep(T edge0, T edge1, T x)
{
    const T u = clamp((x - edge0) / (edge1 - edge0), T(0), T(1));
    return u * u * (T(3) - T(2) * u);
}

} // namespace

template<typename T>
float TerrainModel<T>::rand(V2 p) const
{
    // A lattice point is a whole number, exact in single precision below 2^24.
    const Vec2 point = {float(p.x), float(p.y)};
    float value = 0.0f;
    // A point the table lacks falls through to the formula.
    if (hashes && hashes->find(point, &value))
        return value;
    // The large scale makes the fraction hang on the sine's last bits, so this stays in float even
    // when T is double.
    return fract(hashScale * std::sin(12.231f * point.x + 64.102f * point.y));
}

template<typename T>
T TerrainModel<T>::noise(V2 p) const
{
    const V2 i = {std::floor(p.x), std::floor(p.y)};
    const V2 f = p - i;
    // The weights have no slope at either end of a cell, so neighbouring cells join without a
    // crease; a quarter of the way across, the weight is 0.15625.
    const T wa = f.x * f.x * (T(3) - T(2) * f.x);
    const T wb = f.y * f.y * (T(3) - T(2) * f.y);
    const T a = rand(i);
    const T b = rand(i + V2{T(1), T(0)});
    const T c = rand(i + V2{T(0), T(1)});
    const T d = rand(i + V2{T(1), T(1)});
    const T ab = a + (b - a) * wa;
    const T cd = c + (d - c) * wa;
    return ab + (cd - ab) * wb;
}

template<typename T>
T TerrainModel<T>::fractalSum(V2 q) const
{
    T h = T(0);
    T weight = T(0.5);
    T frequency = firstFrequency;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has half the weight and twice the frequency of the one before. Nine weights
        // add up to about 0.998, so hashes from 0 to 1 keep the sum below 1.
        h += weight * noise(frequency * q);
        weight *= T(0.5);
        frequency *= T(2);
    }
    return h;
}

template<typename T>
T TerrainModel<T>::lift(T sum)
{
    // Sums up to 0.3 stay as they are and higher ground is raised: 0.65 becomes 1.15.
    return sum + smoothstep(T(0.3), T(1.0), sum);
}

template<typename T>
T TerrainModel<T>::heightmap(V3 p) const
{
    // This is the height above the ground straight down, not the nearest distance, and it is
    // negative below the surface.
    return std::min(p.y - lift(fractalSum({p.x, p.z})), dMax);
}

template<typename T>
T TerrainModel<T>::raymarch(V3 rayOrigin, V3 rayDirection) const
{
    T total = T(0);
    // Starting above the threshold keeps the loop from stopping before a height is read; the first
    // step is therefore 0.002.
    T dist = T(2) * marchDist;
    for (int i = 0; i < marchSamples; ++i) {
        if (std::fabs(dist) <= marchDist)
            break;
        if (fogReach > T(0) && total > fogReach && rayDirection.y >= T(0)
            && rayOrigin.y + total * rayDirection.y >= terrainTop)
            break;
        // A negative height steps the ray back after it has gone under the surface.
        total += dist;
        dist = heightmap(rayOrigin + total * rayDirection);
    }
    return total;
}

template<typename T>
Vector3<T> TerrainModel<T>::calcNormal(V3 p) const
{
    const V3 dx = {epsilon, T(0), T(0)};
    const V3 dz = {T(0), T(0), epsilon};
    // The samples lie two epsilon apart, hence the y part; level ground gives (0, 1, 0).
    return normalize(V3{heightmap(p - dx) - heightmap(p + dx), T(2) * epsilon, heightmap(p - dz) - heightmap(p + dz)});
}

template<typename T>
Vector3<T> TerrainModel<T>::terrainColour(V3 normal) const
{
    T colour = rockColour;
    // A normal.y above 0.95 counts as level and lightens 0.4 to 0.91.
    if (T(1) - normal.y < levelSlope)
        colour = T(0.85) * T(1) + T(0.15) * colour;
    colour = colour * (ambient + diffuse * clamp(dot(normal, light), T(0), T(2)));
    return {colour, colour, colour};
}

template<typename T>
Vector3<T> TerrainModel<T>::skyAt(T distance) const
{
    // The negated test also sends a NaN distance to the plain sky colour.
    if (!(distance > dMax))
        return skyColour;
    const T fog = std::exp(-fogRate * distance * distance);
    return (T(1) - fog) * skyColour + fog * V3{T(1), T(1), T(1)};
}

template<typename T>
Vector3<T> TerrainModel<T>::render(V3 rayOrigin, V3 rayDirection) const
{
    const T d = raymarch(rayOrigin, rayDirection);
    if (d < dMax)
        return terrainColour(calcNormal(rayOrigin + d * rayDirection));
    return skyAt(d);
}

template<typename T>
typename TerrainModel<T>::Camera TerrainModel<T>::camera(T time) const
{
    Camera c;
    c.rayOrigin = {T(16) + T(0.5) * time, T(0), T(16) + std::sin(T(0.1) * time)};
    // x and z must be set first, since the height is taken from the noise at that spot.
    c.rayOrigin.y = T(0.4) * noise(T(0.5) * V2{c.rayOrigin.x, c.rayOrigin.z}) + cameraBaseHeight;
    c.cameraForward = normalize(V3{T(0), T(0), T(0)} - c.rayOrigin);
    c.cameraRight = normalize(cross(c.cameraForward, V3{T(0), T(1), T(0)}));
    c.cameraUp = normalize(cross(c.cameraRight, c.cameraForward));
    return c;
}

template<typename T>
Vector2<T> TerrainModel<T>::pixelUv(V2 fragCoord, V2 resolution) const
{
    // Positions from 0 to the full size map to -1 to 1; at 1600 by 800 the aspect factor then
    // widens x to -2 to 2.
    V2 uv = {T(2) * fragCoord.x / resolution.x - T(1), T(2) * fragCoord.y / resolution.y - T(1)};
    if (aspectCorrection)
        uv.x *= resolution.x / resolution.y;
    return uv;
}

template<typename T>
Vector3<T> TerrainModel<T>::rayDirection(const Camera &camera, V2 uv)
{
    return normalize(uv.x * camera.cameraRight + uv.y * camera.cameraUp + camera.cameraForward);
}

template<typename T>
Vector3<T> TerrainModel<T>::fragment(V2 fragCoord, V2 resolution, T time) const
{
    const Camera c = camera(time);
    return render(c.rayOrigin, rayDirection(c, pixelUv(fragCoord, resolution)));
}

template class TerrainModel<float>;
template class TerrainModel<double>;
