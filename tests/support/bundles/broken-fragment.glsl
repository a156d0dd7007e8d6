// A fragment stage that does not compile: the view must carry on without it.
uniform float iTime;

void main()
{
    gl_FragColor = vec4(iTime, undeclaredColour, 1.0);
}
