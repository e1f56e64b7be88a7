#pragma once

#include <juce_core/juce_core.h>

/** Text conversions of the "nominal" and "stereo" parameters. Pure; any thread. */
namespace KelvoParameterText
{
/** "-18db" for -18. */
juce::String nominalToText (int value);

/** The leading integer as C's atoi reads it (white space, optional sign,
    digits, 0 when there are none), clamped to the parameter's range. Long digit strings
    saturate instead of overflowing. */
int nominalFromText (const juce::String& text);

/** "stereo" or "mono". */
juce::String stereoToText (bool on);

/** The first of "s" (on), "m" (off), "n" (on), "f" (off), "1" (on), "0" (off)
    found in the text, ignoring case; on when none is found. */
bool stereoFromText (const juce::String& text);
} // namespace KelvoParameterText
