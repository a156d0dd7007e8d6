// The terrain shader with every world position and the camera in single
// precision, computed from iTime alone: the same picture in the first hour,
// kept so that the benchmark can set the anchored shader's cost beside it.
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

#ifdef GL_ES
precision mediump float;
#endif

uniform float iWidth;
uniform float iHeight;
uniform float iTime;

const float dMax = 10.0;       // height field cap; also the terrain/sky threshold
const float marchDist = 0.001; // a step this small means the ray has arrived
const float epsilon = 0.001;   // half-width of the normal's central differences

const int octaves = 9;
const int marchSamples = 36;

const vec3 skyColour = vec3(0.3, 0.4, 0.6);
const vec3 rockColour = vec3(102.0 / 255.0);
const float levelSlope = 0.05;  // 1 - n.y: within about 18 degrees of level
const float ambient = 0.4;
const float diffuse = 2.25;
const float fogRate = 0.005;    // per squared unit of distance

float rand(vec2 p)
{
    return fract(63360.01203 * sin(12.231 * p.x + 64.102 * p.y));
}

float noise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 w = f * f * (3.0 - 2.0 * f);
    float a = rand(i);
    float b = rand(i + vec2(1.0, 0.0));
    float c = rand(i + vec2(0.0, 1.0));
    float d = rand(i + vec2(1.0, 1.0));
    float ab = a + (b - a) * w.x;
    float cd = c + (d - c) * w.x;
    return ab + (cd - ab) * w.y;
}

// Vertical distance of p above the terrain, capped so no march step exceeds dMax.
float heightmap(vec3 p)
{
    vec2 q = p.xz;
    float h = 0.0;
    float weight = 0.5;
    float frequency = 0.4;
    for (int i = 0; i < octaves; i++) {
        h += weight * noise(frequency * q);
        weight *= 0.5;
        frequency *= 2.0;
    }
    // Lifts the high ground into ridges and peaks.
    h += smoothstep(0.3, 1.0, h);
    return min(p.y - h, dMax);
}

// Steps by the vertical distance, so a ray below the surface walks back.
float raymarch(vec3 rayOrigin, vec3 rayDirection)
{
    float total = 0.0;
    float dist = 2.0 * marchDist;
    for (int i = 0; i < marchSamples; i++) {
        if (abs(dist) <= marchDist)
            break;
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

void main()
{
    vec2 uv = vec2(2.0 * gl_FragCoord.x / iWidth - 1.0,
                   2.0 * gl_FragCoord.y / iHeight - 1.0);
    uv.x *= iWidth / iHeight;

    vec3 rayOrigin = vec3(16.0 + 0.5 * iTime, 0.0, 16.0 + sin(0.1 * iTime));
    rayOrigin.y = 0.4 * noise(0.5 * rayOrigin.xz) + 1.5;

    // Always looking back at the world origin, focal length 1.
    vec3 cameraForward = normalize(vec3(0.0) - rayOrigin);
    vec3 cameraRight = normalize(cross(cameraForward, vec3(0.0, 1.0, 0.0)));
    vec3 cameraUp = normalize(cross(cameraRight, cameraForward));
    vec3 rayDirection = normalize(uv.x * cameraRight + uv.y * cameraUp + cameraForward);

    gl_FragColor = vec4(render(rayOrigin, rayDirection), 1.0);
}
