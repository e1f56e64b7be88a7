#pragma once

// The meter states the drawing tests go through, in order: neighbours share
// faces (a kept face is reused with a new needle) or differ in one input of
// the faces (they are drawn again).

#include <limits>

struct MeterState
{
    float needle0, needle1, lamp0, lamp1, morph, banner;
};

inline constexpr MeterState meterStates[] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, // at rest
    { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f }, // vertical
    { 0.7079f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f }, // 0 VU
    { 1.0f, 0.0f, 0.0005f, 0.0f, 0.0f, 0.3f }, // +3, lamp below what shows
    { 0.2239f, 0.0f, 0.5f, 0.0f, 0.0f, 0.4f }, // -10, lamp half lit
    { 0.9f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f }, // lamp lit
    { -0.3f, 0.0f, 0.9995f, 0.0f, 0.0f, 0.6f }, // below the scale, lamp as lit
    { 1.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f }, // beyond the scale
    { 0.35f, 0.8f, 0.0f, 0.7f, 1.0f, 0.8f }, // a stereo pair
    { 0.1f, 1.0f, 1.0f, 0.0f, 1.0f, 0.9f },
    { 0.95f, 0.05f, 1.0f, 0.0f, 1.0f, 0.0f },
    { 1.4f, 1.4f, 0.0f, 0.0f, 1.0f, 0.1f }, // the left needle over the seam
    { 0.5f, 0.5f, 0.3f, 0.6f, 0.5f, 0.1f }, // half way through the transition
    { 1.4f, -0.3f, 0.3f, 0.6f, 0.5f, 0.1f },
    { 0.45f, 0.2f, 0.0f, 0.0f, 0.02f, 0.2f }, // its start ...
    { 0.8f, 0.3f, 0.0f, 0.0f, 0.97f, 0.3f }, // ... and its end
    { 0.6f, 0.6f, 0.0f, 0.0f, 0.0008f, 0.4f }, // one meter still drawn
    { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0.0f, 0.5f },
};
