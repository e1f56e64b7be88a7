/*
 * Looks up the host's URID map and options in its null-terminated feature array and copies the
 * options, narrowing 8-byte atom:Int values into storage held here. The copies are chained by
 * pointer: features to the options feature, that to the options, those to the values. If nothing
 * needed narrowing, the host's own array stays the result.
 */
#include "brimwork_lv2_features.h"

extern "C"
{
#include "lv2/atom/atom.h"
#include "lv2/urid/urid.h"
}

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
const void* featureData (const LV2_Feature* const* features, const char* uri) noexcept
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}

/** The options' own terminator: a zero key and no value. */
bool isEnd (const LV2_Options_Option& option) noexcept
{
    return option.key == 0 && option.value == nullptr;
}
} // namespace

brimwork_lv2_features::brimwork_lv2_features (const LV2_Feature* const* hostFeatures)
    : result (hostFeatures)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (hostFeatures, LV2_URID__map));
    const auto* hostOptions = static_cast<const LV2_Options_Option*> (featureData (hostFeatures, LV2_OPTIONS__options));

    // Without the map, atom:Int has no number to compare option types with.
    if (map == nullptr || hostOptions == nullptr)
        return;

    const auto atomInt = map->map (map->handle, LV2_ATOM__Int);
    size_t count = 0;

    while (! isEnd (hostOptions[count]))
        ++count;

    // Reserved once: the rewritten options point into `values`.
    values.reserve (count);

    for (size_t i = 0; i < count; ++i)
    {
        auto option = hostOptions[i];

        if (option.type == atomInt && option.size == sizeof (int64_t) && option.value != nullptr)
        {
            int64_t wide = 0;
            std::memcpy (&wide, option.value, sizeof (wide));
            // Clamped before the cast: 4294967296 becomes 2147483647, where keeping the low 32
            // bits would give 0.
            values.push_back (static_cast<int32_t> (std::clamp<int64_t> (wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
            option.size = sizeof (int32_t);
            option.value = &values.back();
            ++rewritten;
        }

        options.push_back (option);
    }

    if (rewritten == 0)
        return;

    // The terminator goes in before data() is taken, since a later push_back could move the array.
    options.push_back (hostOptions[count]);
    optionsFeature = { LV2_OPTIONS__options, options.data() };

    // hostFeatures is not null here: the map and options were found in it.
    for (auto* const* f = hostFeatures; *f != nullptr; ++f)
        features.push_back (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0 ? &optionsFeature : *f);

    features.push_back (nullptr);
    result = features.data();
}
