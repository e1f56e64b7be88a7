#pragma once

#include "ParameterInfo.h"

#include <array>
#include <cstddef>

/** The four parameters, declared once: every other table of the product (the
    parameter layout, ParameterInfo, the program slots, the windows' mirrors
    and rows, the saved state) is built from this one, in this order.

    Pure constants; any thread.
*/
namespace KelvoParameters
{
/** A parameter's position in every per-parameter table. */
enum Index : size_t
{
    nominal,
    rise,
    decay,
    stereo
};

struct Declaration
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue; // in the parameter's own units
    ParameterInfo::Kind kind;

    /** A value of this parameter made safe to keep: NaN becomes the built-in
        default, anything else (infinities too) is clamped to the range. */
    constexpr float sanitise (float value) const noexcept
    {
        if (value != value)
            return defaultValue;

        return value < minimum ? minimum : (value > maximum ? maximum : value);
    }
};

inline constexpr std::array<Declaration, 4> declarations { {
    { "nominal", "Nominal", -24.0f, -6.0f, -18.0f, ParameterInfo::numeric }, // dBFS of RMS that reaches +3 VU (full scale); a sine peaking there reads 0 VU
    { "damping", "Rise speed", 1.0f, 10.0f, 3.0f, ParameterInfo::numeric }, // 0.05 s of smoothing per step
    { "decay", "Decay speed", 1.0f, 10.0f, 5.0f, ParameterInfo::numeric },
    { "stereo", "Stereo", 0.0f, 1.0f, 0.0f, ParameterInfo::onOff },
} };

inline constexpr size_t count = declarations.size();

constexpr const Declaration& declaration (Index index) noexcept { return declarations[index]; }

static_assert (declarations[nominal].kind == ParameterInfo::numeric && declarations[stereo].kind == ParameterInfo::onOff);
} // namespace KelvoParameters
