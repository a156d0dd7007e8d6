// SPDX-License-Identifier: MIT
#pragma once

#include "vec.h"

class LatticeHashes;

// The terrain fragment shader's formulas in C++, with the shader's order of
// operations, so tests know what every pixel must be. In single precision
// (TerrainReference) it is the shader as the GPU runs it in the first hour;
// in double precision (PreciseTerrainReference) it is the picture the formulas
// mean at any running time: positions, camera and clock exact, and only the
// hash `rand` in single precision, of the exact lattice point, as written.
// The constants are members so a test can build a deliberately wrong variant.
template<typename T>
class TerrainModel
{
public:
    using V2 = Vector2<T>;
    using V3 = Vector3<T>;

    struct Camera
    {
        V3 rayOrigin;
        V3 cameraForward;
        V3 cameraRight;
        V3 cameraUp;
    };

    float hashScale = 63360.01203f;
    int octaves = 9;
    T firstFrequency = T(0.4);
    T dMax = T(10.0);
    T marchDist = T(0.001);
    int marchSamples = 36;
    // The march ends early, as the shader's does, for a ray above terrainTop,
    // climbing and past fogReach: the pixel is the sky colour however far it
    // would go on. 0 for fogReach marches every ray to its last sample.
    T terrainTop = T(2.0);
    T fogReach = T(64.0);
    T epsilon = T(0.001);
    V3 skyColour = {T(0.3), T(0.4), T(0.6)};
    T rockColour = T(102.0) / T(255.0);
    T levelSlope = T(0.05);
    V3 light = normalize(V3{T(1.0), T(1.0), T(0.0)});
    T ambient = T(0.4);
    T diffuse = T(2.25);
    T fogRate = T(0.005);
    T cameraBaseHeight = T(1.5);
    bool aspectCorrection = true; // multiply uv.x by W/H
    // Where set, lattice points are hashed from here instead (see LatticeHashes).
    const LatticeHashes *hashes = nullptr;

    float rand(V2 p) const;
    T noise(V2 p) const;
    T fractalSum(V2 q) const;
    static T lift(T sum);
    T heightmap(V3 p) const;
    T raymarch(V3 rayOrigin, V3 rayDirection) const;
    V3 calcNormal(V3 p) const;
    V3 terrainColour(V3 normal) const;
    V3 skyAt(T distance) const;
    V3 render(V3 rayOrigin, V3 rayDirection) const;

    Camera camera(T time) const;
    V2 pixelUv(V2 fragCoord, V2 resolution) const;
    static V3 rayDirection(const Camera &camera, V2 uv);
    // The colour of the fragment at window position fragCoord (origin lower left).
    V3 fragment(V2 fragCoord, V2 resolution, T time) const;
};

using TerrainReference = TerrainModel<float>;
using PreciseTerrainReference = TerrainModel<double>;

extern template class TerrainModel<float>;
extern template class TerrainModel<double>;
