#pragma once

#include <juce_graphics/juce_graphics.h>

/** The banner strip's caption: 494 x 21, two captions of white italic text on
    black in the red and green channels, as a palette PNG of 255 entries, all
    with blue 0. The strip shows the red caption, repeating every 426 columns.
*/
class BannerCaption
{
public:
    static constexpr int width = 494;
    static constexpr int height = 21; // the strip's height at scale 1
    static constexpr int period = 426; // the red caption repeats after this many columns

    static juce::MemoryBlock png();

private:
    /** Coverage 0..1 of one caption laid out in the given column spans. */
    static std::vector<float> render (const juce::String& title, const juce::String& note, int titleEnd, int secondStar, int noteEnd);
};
