// Fragment stage of the one-colour program: one colour everywhere, so a frame costs
// only the draw path around the terrain shader. Same uniforms, unused.
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

uniform float iWidth;
uniform float iHeight;
uniform float iTime;

void main()
{
    gl_FragColor = vec4(0.3, 0.4, 0.6, 1.0);
}
