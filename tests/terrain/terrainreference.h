// SPDX-License-Identifier: MIT
#pragma once

#include "vec.h"

// The terrain fragment shader's formulas in C++, single precision, with the
// shader's order of operations, so tests know what every pixel must be.
// The constants are members so a test can build a deliberately wrong variant.
class TerrainReference
{
public:
    struct Camera
    {
        Vec3 rayOrigin;
        Vec3 cameraForward;
        Vec3 cameraRight;
        Vec3 cameraUp;
    };

    float hashScale = 63360.01203f;
    int octaves = 9;
    float dMax = 10.0f;
    float marchDist = 0.001f;
    int marchSamples = 36;
    float epsilon = 0.001f;
    Vec3 skyColour = {0.3f, 0.4f, 0.6f};
    float rockColour = 102.0f / 255.0f;
    float levelSlope = 0.05f;
    Vec3 light = normalize(Vec3{1.0f, 1.0f, 0.0f});
    float ambient = 0.4f;
    float diffuse = 2.25f;
    float fogRate = 0.005f;
    float cameraBaseHeight = 1.5f;
    bool aspectCorrection = true; // multiply uv.x by W/H

    float rand(Vec2 p) const;
    float noise(Vec2 p) const;
    float fractalSum(Vec2 q) const;
    static float lift(float sum);
    float heightmap(Vec3 p) const;
    float raymarch(Vec3 rayOrigin, Vec3 rayDirection) const;
    Vec3 calcNormal(Vec3 p) const;
    Vec3 terrainColour(Vec3 normal) const;
    Vec3 skyAt(float distance) const;
    Vec3 render(Vec3 rayOrigin, Vec3 rayDirection) const;

    Camera camera(float time) const;
    Vec2 pixelUv(Vec2 fragCoord, Vec2 resolution) const;
    static Vec3 rayDirection(const Camera &camera, Vec2 uv);
    // The colour of the fragment at window position fragCoord (origin lower left).
    Vec3 fragment(Vec2 fragCoord, Vec2 resolution, float time) const;
};
