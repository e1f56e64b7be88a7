#pragma once

#include <juce_core/juce_core.h>

extern "C"
{
#include "lv2/core/lv2.h"
#include "lv2/options/options.h"
}

#include <cstdint>
#include <vector>

/** The features an LV2 host hands to instantiate, with its options in the
    form a strict reader accepts: an atom:Int option whose value is 8 bytes
    wide (a host that passes a size_t, as Audacity 3.2 does for the block
    lengths) becomes an atom:Int of 4 bytes holding the same value, clamped
    to the 32-bit range. Everything else is handed on as the host gave it.

    JUCE's LV2 wrapper reads an atom:Int only when its size is exactly 4 and
    refuses to instantiate without a maximum block length it can read.

    Made and used on the thread that calls instantiate; the arrays live as
    long as the object.
*/
class brimwork_lv2_features
{
public:
    explicit brimwork_lv2_features (const LV2_Feature* const* hostFeatures);

    /** The host's features, or a copy whose options feature points at the
        normalised options. */
    const LV2_Feature* const* get() const noexcept { return result; }
    /** Options rewritten (tests). */
    int rewrittenOptions() const noexcept { return rewritten; }

private:
    std::vector<LV2_Options_Option> options;
    std::vector<int32_t> values;
    LV2_Feature optionsFeature {};
    std::vector<const LV2_Feature*> features;
    const LV2_Feature* const* result = nullptr;
    int rewritten = 0;

    JUCE_DECLARE_NON_COPYABLE (brimwork_lv2_features)
};
