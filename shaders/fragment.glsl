// Fragment stage (placeholder gradient until the terrain lands).
// Inputs: gl_FragCoord in framebuffer pixels, iWidth/iHeight the framebuffer
// size, iTime the animation clock (one unit is two seconds).
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

uniform float iWidth;
uniform float iHeight;
uniform float iTime;

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(iWidth, iHeight);
    gl_FragColor = vec4(uv, 0.5 + 0.5 * sin(iTime), 1.0);
}
