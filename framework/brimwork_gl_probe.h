#pragma once

namespace brimwork
{
/** Whether this display can give the windows what they draw with: an OpenGL
    3.2 core profile context. JUCE 7.0.5 attaches a context whatever the
    display offers: without GLX (Xvnc, x2go and many remote sessions) its
    render thread dies inside its first frame and takes the process (a host,
    for a plug-in) with it; below 3.2 it falls back to an older context, in
    which the windows' programs cannot compile.

    Linux: GLX present, a double-buffered RGBA window configuration, and a
    3.2 core context made from it, made and destroyed at once (X errors of
    the attempt are caught, not reported). Windows: a 3.2 core context made
    through WGL_ARB_create_context on a hidden window of its own, as JUCE
    makes its contexts, made and destroyed at once (the thread's current
    context, a host's perhaps, made current again). Elsewhere: true (JUCE's
    own context creation decides).

    Asked of the display once per process; message thread.
*/
bool openGL32CanBeMade();
} // namespace brimwork
