// SPDX-License-Identifier: MIT
#include "terrainreference.h"

#include <algorithm>
#include <cmath>

namespace {

float fract(float v)
{
    return v - std::floor(v);
}

float clamp(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

float smoothstep(float edge0, float edge1, float x)
{
    const float u = clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

} // namespace

float TerrainReference::rand(Vec2 p) const
{
    return fract(hashScale * std::sin(12.231f * p.x + 64.102f * p.y));
}

float TerrainReference::noise(Vec2 p) const
{
    const Vec2 i = {std::floor(p.x), std::floor(p.y)};
    const Vec2 f = p - i;
    const float wa = f.x * f.x * (3.0f - 2.0f * f.x);
    const float wb = f.y * f.y * (3.0f - 2.0f * f.y);
    const float a = rand(i);
    const float b = rand(i + Vec2{1.0f, 0.0f});
    const float c = rand(i + Vec2{0.0f, 1.0f});
    const float d = rand(i + Vec2{1.0f, 1.0f});
    const float ab = a + (b - a) * wa;
    const float cd = c + (d - c) * wa;
    return ab + (cd - ab) * wb;
}

float TerrainReference::fractalSum(Vec2 q) const
{
    float h = 0.0f;
    float weight = 0.5f;
    float frequency = 0.4f;
    for (int i = 0; i < octaves; ++i) {
        h += weight * noise(frequency * q);
        weight *= 0.5f;
        frequency *= 2.0f;
    }
    return h;
}

float TerrainReference::lift(float sum)
{
    return sum + smoothstep(0.3f, 1.0f, sum);
}

float TerrainReference::heightmap(Vec3 p) const
{
    return std::min(p.y - lift(fractalSum({p.x, p.z})), dMax);
}

float TerrainReference::raymarch(Vec3 rayOrigin, Vec3 rayDirection) const
{
    float total = 0.0f;
    float dist = 2.0f * marchDist;
    for (int i = 0; i < marchSamples; ++i) {
        if (std::fabs(dist) <= marchDist)
            break;
        total += dist;
        dist = heightmap(rayOrigin + total * rayDirection);
    }
    return total;
}

Vec3 TerrainReference::calcNormal(Vec3 p) const
{
    const Vec3 dx = {epsilon, 0.0f, 0.0f};
    const Vec3 dz = {0.0f, 0.0f, epsilon};
    return normalize({heightmap(p - dx) - heightmap(p + dx),
                      2.0f * epsilon,
                      heightmap(p - dz) - heightmap(p + dz)});
}

Vec3 TerrainReference::terrainColour(Vec3 normal) const
{
    float colour = rockColour;
    if (1.0f - normal.y < levelSlope)
        colour = 0.85f * 1.0f + 0.15f * colour;
    colour = colour * (ambient + diffuse * clamp(dot(normal, light), 0.0f, 2.0f));
    return {colour, colour, colour};
}

Vec3 TerrainReference::skyAt(float distance) const
{
    if (!(distance > dMax))
        return skyColour;
    const float fog = std::exp(-fogRate * distance * distance);
    return (1.0f - fog) * skyColour + fog * Vec3{1.0f, 1.0f, 1.0f};
}

Vec3 TerrainReference::render(Vec3 rayOrigin, Vec3 rayDirection) const
{
    const float d = raymarch(rayOrigin, rayDirection);
    if (d < dMax)
        return terrainColour(calcNormal(rayOrigin + d * rayDirection));
    return skyAt(d);
}

TerrainReference::Camera TerrainReference::camera(float time) const
{
    Camera c;
    c.rayOrigin = {16.0f + 0.5f * time, 0.0f, 16.0f + std::sin(0.1f * time)};
    c.rayOrigin.y = 0.4f * noise(0.5f * Vec2{c.rayOrigin.x, c.rayOrigin.z}) + cameraBaseHeight;
    c.cameraForward = normalize(Vec3{0.0f, 0.0f, 0.0f} - c.rayOrigin);
    c.cameraRight = normalize(cross(c.cameraForward, {0.0f, 1.0f, 0.0f}));
    c.cameraUp = normalize(cross(c.cameraRight, c.cameraForward));
    return c;
}

Vec2 TerrainReference::pixelUv(Vec2 fragCoord, Vec2 resolution) const
{
    Vec2 uv = {2.0f * fragCoord.x / resolution.x - 1.0f, 2.0f * fragCoord.y / resolution.y - 1.0f};
    if (aspectCorrection)
        uv.x *= resolution.x / resolution.y;
    return uv;
}

Vec3 TerrainReference::rayDirection(const Camera &camera, Vec2 uv)
{
    return normalize(uv.x * camera.cameraRight + uv.y * camera.cameraUp + camera.cameraForward);
}

Vec3 TerrainReference::fragment(Vec2 fragCoord, Vec2 resolution, float time) const
{
    const Camera c = camera(time);
    return render(c.rayOrigin, rayDirection(c, pixelUv(fragCoord, resolution)));
}
