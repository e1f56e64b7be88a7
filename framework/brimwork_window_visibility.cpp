// JUCE's X11 declarations (its display connection, lock and dynamically
// loaded Xlib functions) come with its GUI header when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "brimwork_window_visibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
#endif

namespace brimwork
{
bool windowCanBeSeen (const juce::Component& window)
{
    // Taken from the component on every call, since the peer and its native handle belong to the
    // desktop window of the moment and can be replaced.
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

#if JUCE_LINUX || JUCE_BSD
    // Looks up JUCE's connection without creating one, so asking about a window never opens a
    // display.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return true;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    const auto handle = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));

    // Xlib returns zero on failure. The zeroed attributes would then read as IsUnmapped, so going
    // on would call a window hidden whose state is simply unknown.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(), handle, &attributes) == 0)
        return true;

    // A window that is itself mapped but sits in an unmapped ancestor reads IsUnviewable, which
    // gives false here.
    return attributes.map_state == IsViewable;
#elif JUCE_WINDOWS
    auto* handle = static_cast<HWND> (peer->getNativeHandle());
    // IsIconic looks at one window only, so the minimised state is read from the root window, not
    // from the plug-in's child window.
    return IsWindowVisible (handle) != FALSE && IsIconic (GetAncestor (handle, GA_ROOT)) == FALSE;
#else
    return true;
#endif
}

juce::Point<int> hostAreaSize (const juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr || window.getWidth() <= 0 || window.getHeight() <= 0)
        return {};

#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return {};

    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto handle = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    if (x->xQueryTree (display, handle, &root, &parent, &children, &count) == 0)
        return {};

    // Only the parent is wanted, but XQueryTree allocates the list of children too. It is freed
    // before the returns below so that none of them leaks it; a window without children gives
    // null.
    if (children != nullptr)
        x->xFree (children);

    XWindowAttributes host {};

    // A parent equal to the root means the window sits on the desktop itself, so there is no host
    // area to measure.
    if (parent == 0 || parent == root || x->xGetWindowAttributes (display, parent, &host) == 0)
        return {};

    // Native pixels over the window's logical ones, as JUCE converts them
    // (the display's scale and the desktop's).
    const auto scale = peer->getPlatformScaleFactor() * static_cast<double> (window.getDesktopScaleFactor());

    if (scale <= 0.0)
        return {};

    // With a platform scale of 1.5 and a desktop scale of 1, a host window of 1000 x 750 native
    // pixels gives 666.67 x 500, rounded to 667 x 500.
    return { juce::roundToInt (host.width / scale), juce::roundToInt (host.height / scale) };
#else
    return {};
#endif
}

void ignoreTopLevelWindowChanges()
{
#if JUCE_LINUX || JUCE_BSD
    // Unlike the queries above, this creates JUCE's window system if there is none yet, so the
    // mask is cleared on a connection that already exists.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // The mask replaces everything this connection had selected on the root window. X keeps a mask
    // per client, so other programs' selections stay as they are.
    x->xSelectInput (display, x->xRootWindow (display, x->xDefaultScreen (display)), NoEventMask);
#endif
}
} // namespace brimwork
