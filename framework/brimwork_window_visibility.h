#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
}

namespace brimwork
{
/** Whether anything of a window on the desktop can be seen: its native
    window and every window it sits in are mapped and not minimised.

    JUCE counts a window as showing while its host keeps it inside a window
    the host has hidden (Ardour unmaps a plug-in window the user closes, and
    JUCE 7.0.5 ignores the unmapping), so a window asks the window system.
    X11: XGetWindowAttributes through JUCE's own connection (IsViewable: the
    window and all its ancestors mapped). Windows: IsWindowVisible (which
    looks at the ancestors too) and the top-level window not minimised.
    A window without a native window is not seen; where the system cannot
    tell, it is.

    Message thread (JUCE's display lock is taken around the X call).
*/
bool windowCanBeSeen (const juce::Component& window);

/** The size of the host's window that a plug-in window sits in (the native
    parent of its native window), in the window's own logical pixels; empty
    for a window on the desktop itself and where the system cannot tell. (A
    top-level window's parent is a window manager's frame, if any: this is
    for plug-in windows.)

    A host that does not shrink its window when the plug-in asks (Ardour's and
    jalv's LV2 windows) may leave the plug-in's window smaller than its own,
    with nothing drawn beside it, or resize the plug-in's native window
    without JUCE noticing (the window then draws at its old size). X11:
    XQueryTree and XGetWindowAttributes through JUCE's own connection, in
    logical pixels by the peer's scale and the desktop's. Elsewhere: empty.

    Message thread (JUCE's display lock is taken around the X calls).
*/
juce::Point<int> hostAreaSize (const juce::Component& window);

/** Stops JUCE's display connection from hearing of every top-level window
    of the screen changing. JUCE 7.0.5 selects SubstructureNotify on the root
    window and, for each ConfigureNotify of a window not its own (every step
    of a host resizing its window for a plug-in's), walks the ancestry of
    every window of the process with an XQueryTree round trip per level,
    holding the display lock, only to dismiss popup menus when a window they
    belong to is dragged: with N editors in a host about 3 N round trips per
    step of each editor's resize, so that N transitions at once kept the
    host's message thread (and the render thread waiting for the display
    lock) busy for seconds. For plug-in windows, which have no popup menus.
    JUCE's own windows keep their own events. X11: one request, no round
    trip (elsewhere nothing); message thread.
*/
void ignoreTopLevelWindowChanges();
} // namespace brimwork
