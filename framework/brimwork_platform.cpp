/*
 * Picks the per-user settings folder by taking the first non-empty path from a ranked list, and
 * trims the glibc heap on request.
 */
#include "brimwork_platform.h"

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
    #include <shlobj.h>
#endif

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace brimwork
{
namespace
{
    juce::File shellAppDataFolder()
    {
#if JUCE_WINDOWS
        WCHAR path[MAX_PATH + 1] = {};

        // FALSE asks for the path without creating the folder.
        if (SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
            return juce::File (juce::String (path));
#else
        const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

        // An unset or relative value falls through to the empty File, which makes the caller try
        // its next candidate.
        if (juce::File::isAbsolutePath (xdg))
            return juce::File (xdg);
#endif
        return {};
    }
} // namespace

juce::File userAppDataFolder()
{
    for (auto candidate : { shellAppDataFolder(),
                            juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory),
                            juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
    {
        // Tests for an empty path only, not whether the folder exists.
        if (candidate != juce::File())
            return candidate;
    }

    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Zero keeps no spare space at the heap's top.
    malloc_trim (0);
#endif
}
} // namespace brimwork
