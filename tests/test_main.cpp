// Test entry point: a message manager for the JUCE classes that need one, and
// a private settings folder so no test ever touches the real user's files.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
/** What a JUCE application installs: X errors about windows that are already
    gone are expected while windows close, and must not end the process. */
int tolerateXErrors (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // As a host (or JUCE's own application) does before any window opens:
    // the render threads and the message thread share the X connection.
    XInitThreads();
    XSetErrorHandler (tolerateXErrors);

    const auto home = juce::File::createTempFile ("kelvo-test-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
