#pragma once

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
} // namespace brimwork
