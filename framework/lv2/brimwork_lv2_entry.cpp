// The LV2 binary's entry point (built into the LV2 plug-in only): JUCE's
// descriptor, whose own entry point the build renames to
// brimwork_wrapped_lv2_descriptor, with an instantiate that first hands the
// host's options over in the form JUCE reads (brimwork_lv2_features).
// Everything else, the description tools' extension data included, stays
// JUCE's; the handle is JUCE's own, which its UI reaches through
// instance-access.

#undef lv2_descriptor

#include "brimwork_lv2_features.h"

extern "C" const LV2_Descriptor* brimwork_wrapped_lv2_descriptor (uint32_t index);

namespace
{
const LV2_Descriptor& wrapped()
{
    static const LV2_Descriptor* const descriptor = brimwork_wrapped_lv2_descriptor (0);
    return *descriptor;
}

// The host's thread that instantiates plug-ins.
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const brimwork_lv2_features readable (features);
    return wrapped().instantiate (&wrapped(), sampleRate, bundlePath, readable.get());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        auto d = wrapped();
        d.instantiate = instantiate;
        return d;
    }();

    return &descriptor;
}
