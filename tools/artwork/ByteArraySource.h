#pragma once

#include <juce_core/juce_core.h>

/** Writes a file's bytes as a C++ header/source pair in namespace brimwork:
    `extern const unsigned char <name>[]` and `extern const int <name>Size`.
*/
class ByteArraySource
{
public:
    /** Writes <folder>/<baseName>.h and <folder>/<baseName>.cpp; returns false
        if either could not be written. */
    static bool write (const juce::File& folder,
                       const juce::String& baseName,
                       const juce::String& arrayName,
                       const juce::String& description,
                       const juce::MemoryBlock& bytes);
};
