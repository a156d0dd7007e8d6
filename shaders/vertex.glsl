// Vertex stage: the rectangle goes through the fixed-function matrices
// (pixel projection times the view's scaling), so it covers the whole view.
#ifdef GL_ES
precision mediump int;
precision mediump float;
#endif

void main()
{
    gl_Position = ftransform();
}
