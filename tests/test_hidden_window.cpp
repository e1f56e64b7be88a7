// A window inside a host's window that the host hides: Ardour unmaps a
// plug-in window the user closes and keeps the editor, which JUCE still
// counts as showing.

#include "GLTestWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

TEST (HiddenWindow, AWindowItsHostHidesDrawsNothingAndDrawsAgainWhenShown)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    // The host's window, on a connection of the test's own.
    Display* const display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto host = XCreateSimpleWindow (display, DefaultRootWindow (display), 50, 50, 400, 200, 0, 0, 0);
    XMapWindow (display, host);
    XSync (display, False);

    auto window = std::make_unique<GLTestWindow> (*processor, 300, 100, false);
    // Into the host's window, as a plug-in's editor (JUCE keeps a window's
    // place on the desktop while its style stays, whatever the parent).
    window->removeFromDesktop();
    window->addToDesktop (0, reinterpret_cast<void*> (host));
    ASSERT_TRUE (pumpUntil ([&]
                            { return window->framesDrawn() >= 2; }));

    // Hidden: within one visibility check and the frame already asked for,
    // the frames stop while the ticks go on.
    XUnmapWindow (display, host);
    XSync (display, False);
    auto ticksFrom = [&] (int count)
    {
        const int target = window->ticks.load() + count;
        return pumpUntil ([&]
                          { return window->ticks.load() >= target; },
                          30000);
    };
    ASSERT_TRUE (ticksFrom (brimwork_gui::visibilityCheckTicks + 5));
    const int framesHidden = window->framesDrawn();
    ASSERT_TRUE (ticksFrom (30));
    EXPECT_LE (window->framesDrawn() - framesHidden, 1) << "a hidden window went on drawing";

    // Shown again: it draws again.
    const int framesBefore = window->framesDrawn();
    XMapWindow (display, host);
    XSync (display, False);
    EXPECT_TRUE (pumpUntil ([&]
                            { return window->framesDrawn() >= framesBefore + 3; }))
        << "the window did not draw again when shown";

    window.reset();
    XDestroyWindow (display, host);
    XCloseDisplay (display);
}
