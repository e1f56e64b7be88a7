#pragma once

#include <juce_core/juce_core.h>

namespace brimwork
{
/** The per-user application data folder that settings files go into.

    Windows: the shell's roaming application data folder (CSIDL_APPDATA).
    Elsewhere: $XDG_CONFIG_HOME when it names an absolute path, else the user
    application data folder JUCE reports (~/.config on Linux).
    Fallback when neither can be found: the user's home folder.

    Message thread (any thread is safe; it only reads the environment).
*/
juce::File userAppDataFolder();

/** Hands memory the C library keeps after large buffers were freed back to
    the system, where the library can (glibc); elsewhere nothing. For after
    start-up work that went through large temporary buffers. Any thread. */
void returnFreedMemory();
} // namespace brimwork
