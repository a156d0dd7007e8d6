// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Picks the bundle ":/fragment.glsl" comes from: the program's terrain or the
// one-colour shader. Both are linked in and register themselves at start; a
// view builds its program when it is first shown, from the bundle then
// registered.
inline void useShaderBundle(bool oneColour)
{
    Q_CLEANUP_RESOURCE(shaders);
    Q_CLEANUP_RESOURCE(flat);
    if (oneColour)
        Q_INIT_RESOURCE(flat);
    else
        Q_INIT_RESOURCE(shaders);
}
