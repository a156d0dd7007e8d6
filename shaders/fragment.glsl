// Fragment stage: one ray per pixel from a camera drifting over an endless
// fractal value-noise terrain, shaded as rock, level ground or hazy sky.
// Inputs: gl_FragCoord in framebuffer pixels (origin lower left), iWidth and
// iHeight the framebuffer size, iTime the animation clock (one unit is two
// seconds), and two parts of the same clock that the view computes in double
// precision: iTimeLow, what iTime's rounding lost (the exact time is iTime +
// iTimeLow), and iSwayPhase, 0.1 times the exact time reduced to [0, 2 pi).
// Nothing else feeds the picture. Built with CORVALE_FULL_MARCH defined,
// every ray takes all its march samples, as it did before rays that can no
// longer change their pixel stopped early: the same picture, for comparison.
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

uniform float iWidth;
uniform float iHeight;
uniform float iTime;
uniform float iTimeLow;
uniform float iSwayPhase;

const float dMax = 10.0;       // height field cap; also the terrain/sky threshold
const float marchDist = 0.001; // a step this small means the ray has arrived
const float epsilon = 0.001;   // half-width of the normal's central differences

const int octaves = 9;
const int marchSamples = 36;
const float firstFrequency = 0.4; // cells per world unit of the coarsest octave

const vec3 skyColour = vec3(0.3, 0.4, 0.6);
const vec3 rockColour = vec3(102.0 / 255.0);
const float levelSlope = 0.05;  // 1 - n.y: within about 18 degrees of level
const float ambient = 0.4;
const float diffuse = 2.25;
const float fogRate = 0.005;    // per squared unit of distance

// No terrain reaches terrainTop: the octaves sum to under 511/512 and the
// lift adds under 1, so above it every march step is positive.
const float terrainTop = 2.0;
// Past fogReach the fog is under 2^-26 (exp(-0.005 * 64^2) = 1.3e-9): added
// to the sky colour it cannot change a bit of it in single precision.
const float fogReach = 64.0;

// After hours of flight single-precision world positions are too coarse for
// the finest octave and the normal, so positions are taken relative to an
// anchor that jumps 10 units along x with every lap of the clock. 10 units
// are whole cells of every octave and of the camera's noise: lattice points
// stay whole numbers (exact below 2^24, about 7.6 days for the finest
// octave) and positions within the cells stay small.
const float lapLength = 20.0;     // time units; the camera flies 10 world units a lap
const float lapDistance = 10.0;   // world units from one anchor to the next
const float lapCells = 4.0;       // those 10 units in cells of the first octave (0.4 per unit)
const float cameraLapCells = 5.0; // and in cells of the camera's noise (0.5 per unit)

// Laps completed. Any whole number near it would do: iTime minus whole laps
// is exact either way, as both are of the same magnitude.
float lap()
{
    return floor(iTime / lapLength);
}

float rand(vec2 p)
{
    return fract(63360.01203 * sin(12.231 * p.x + 64.102 * p.y));
}

// The lattice point at or below origin + p and the place within that cell.
// origin is a lattice point, so the sum is exact and the place keeps the
// precision of the small p.
vec4 latticeCell(vec2 origin, vec2 p)
{
    vec2 i = floor(p);
    return vec4(origin + i, p - i);
}

float noise(vec4 cell)
{
    vec2 i = cell.xy;
    vec2 f = cell.zw;
    vec2 w = f * f * (3.0 - 2.0 * f);
    float a = rand(i);
    float b = rand(i + vec2(1.0, 0.0));
    float c = rand(i + vec2(0.0, 1.0));
    float d = rand(i + vec2(1.0, 1.0));
    float ab = a + (b - a) * w.x;
    float cd = c + (d - c) * w.x;
    return ab + (cd - ab) * w.y;
}

// The cell of the octave `scale` times as fine as the first (1, 2, 4 ... 256)
// at q, a place on the ground relative to the anchor.
vec4 octaveCell(vec2 q, float scale)
{
    return latticeCell(scale * vec2(lapCells * lap(), 0.0), scale * firstFrequency * q);
}

// Vertical distance of p (relative to the anchor) above the terrain, capped
// so no march step exceeds dMax.
float heightmap(vec3 p)
{
    float h = 0.0;
    float weight = 0.5;
    float scale = 1.0;
    for (int i = 0; i < octaves; i++) {
        h += weight * noise(octaveCell(p.xz, scale));
        weight *= 0.5;
        scale *= 2.0;
    }
    // Lifts the high ground into ridges and peaks.
    h += smoothstep(0.3, 1.0, h);
    return min(p.y - h, dMax);
}

// Steps by the vertical distance, so a ray below the surface walks back.
// A ray that climbs above every peak only moves on from there, so once it
// is also past the fog's reach its pixel is the sky colour, however far the
// remaining samples would take it.
float raymarch(vec3 rayOrigin, vec3 rayDirection)
{
    float total = 0.0;
    float dist = 2.0 * marchDist;
    for (int i = 0; i < marchSamples; i++) {
        if (abs(dist) <= marchDist)
            break;
#ifndef CORVALE_FULL_MARCH
        if (total > fogReach && rayDirection.y >= 0.0 && rayOrigin.y + total * rayDirection.y >= terrainTop)
            break;
#endif
        total += dist;
        dist = heightmap(rayOrigin + total * rayDirection);
    }
    return total;
}

// The horizontal part points towards rising ground (heightmap falls there).
vec3 calcNormal(vec3 p)
{
    vec3 dx = vec3(epsilon, 0.0, 0.0);
    vec3 dz = vec3(0.0, 0.0, epsilon);
    return normalize(vec3(heightmap(p - dx) - heightmap(p + dx),
                          2.0 * epsilon,
                          heightmap(p - dz) - heightmap(p + dz)));
}

vec3 render(vec3 rayOrigin, vec3 rayDirection)
{
    vec3 colour = skyColour;
    float d = raymarch(rayOrigin, rayDirection);
    if (d < dMax) {
        vec3 p = rayOrigin + d * rayDirection;
        vec3 n = calcNormal(p);
        colour = rockColour;
        float slope = 1.0 - n.y;
        if (slope < levelSlope)
            colour = 0.85 * vec3(1.0) + 0.15 * colour;
        vec3 light = normalize(vec3(1.0, 1.0, 0.0));
        colour = colour * (ambient + diffuse * clamp(dot(n, light), 0.0, 2.0));
    }
    // Rays that graze the terrain end just beyond dMax and fade to white;
    // rays that climb away run far and keep the sky colour.
    if (d > dMax) {
        float fog = exp(-fogRate * d * d);
        colour = (1.0 - fog) * colour + fog * vec3(1.0);
    }
    return colour;
}

// The camera relative to the anchor: x = 16 + 0.5 t and z = 16 + sin(0.1 t),
// with whole laps of t taken out of x and whole turns out of the sway.
vec3 cameraPosition()
{
    float lapTime = (iTime - lapLength * lap()) + iTimeLow;
    vec3 camera = vec3(16.0 + 0.5 * lapTime, 0.0, 16.0 + sin(iSwayPhase));
    camera.y = 0.4 * noise(latticeCell(vec2(cameraLapCells * lap(), 0.0), 0.5 * camera.xz)) + 1.5;
    return camera;
}

// The ray through the point uv of the image plane, focal length 1, from a
// camera at rayOrigin (relative to the anchor) that always looks at the
// world origin. Seen from the anchor the origin lies at minus the anchor;
// far away, the rounding of that difference turns the view by under 1e-7.
vec3 viewRay(vec3 rayOrigin, vec2 uv)
{
    vec3 worldOrigin = vec3(-lapDistance * lap(), 0.0, 0.0);
    vec3 cameraForward = normalize(worldOrigin - rayOrigin);
    vec3 cameraRight = normalize(cross(cameraForward, vec3(0.0, 1.0, 0.0)));
    vec3 cameraUp = normalize(cross(cameraRight, cameraForward));
    return normalize(uv.x * cameraRight + uv.y * cameraUp + cameraForward);
}

void main()
{
    vec2 uv = vec2(2.0 * gl_FragCoord.x / iWidth - 1.0,
                   2.0 * gl_FragCoord.y / iHeight - 1.0);
    uv.x *= iWidth / iHeight;

    vec3 rayOrigin = cameraPosition();
    gl_FragColor = vec4(render(rayOrigin, viewRay(rayOrigin, uv)), 1.0);
}
