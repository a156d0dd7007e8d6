// Probe fragment stage for the view's tests: red and green are the window
// position over the size the view passes, blue is iTime over 16 (one level
// of 255 is about 0.06 units, 125 ms of the clock), alpha is opaque.
uniform float iWidth;
uniform float iHeight;
uniform float iTime;

void main()
{
    gl_FragColor = vec4(gl_FragCoord.x / iWidth, gl_FragCoord.y / iHeight, iTime / 16.0, 1.0);
}
