#pragma once

#include "brimwork_relaxed.h"

#include <array>

class KelvoAudioProcessor;

/** Critically damped smoothing of `current` towards `target` over one timer
    tick (always tickInterval seconds). Updates `velocity`; never passes the
    target: a step that would cross it ends on it with zero velocity. */
float smoothDamp (float current, float target, float& velocity, float smoothTime) noexcept;

/** The per-tick step from the processor's meter fields to needle positions,
    over-lamp brightness and the mono/stereo transition value.

    One per meter window. ballisticsStep() runs on the message thread (the
    window's timer); setNominal() on whichever thread delivers the "nominal"
    change; the render thread reads gain, needle, lamp, morph and
    previousMorph, which are therefore relaxed atomics.
*/
class MeterBallistics
{
public:
    /** Seconds between ticks as every smoothing step assumes it (the window's 33 ms timer). */
    static constexpr float tickInterval = 0.03333f;
    /** Seconds of smoothing per unit of "Rise speed" / "Decay speed" (1..10 gives 0.05..0.5 s). */
    static constexpr float speedScale = 0.05f;
    /** Smoothing time of the over lamps, seconds. */
    static constexpr float lampTime = 0.027f;
    /** Lamp brightness counted as fully lit (compared in double). */
    static constexpr double lampFull = 0.999;
    /** Ticks a lamp stays driven once fully lit. */
    static constexpr int lampHoldTicks = 2;
    /** Smoothing time of the mono/stereo transition, seconds. */
    static constexpr float morphTime = 0.3f;
    /** More idle ticks than this in a row drop the levels to zero. */
    static constexpr int idleLimit = 5;
    /** A stereo value above this shows two meters. */
    static constexpr float stereoThreshold = 0.5f;

    /** gain = 1 / 10^(nominal / 20). Any thread. */
    void setNominal (float nominalDb) noexcept;

    /** One tick: takes and resets the processor's meter fields, moves the
        needles, lamps and morph. Message thread. */
    void ballisticsStep (KelvoAudioProcessor& processor, float rise, float decay, float stereo) noexcept;

    brimwork::Relaxed<float> gain { 0.0f };
    std::array<float, 2> rmsLevel {};
    std::array<brimwork::Relaxed<float>, 2> needle { 0.0f, 0.0f };
    std::array<float, 2> needleVelocity {};
    std::array<bool, 2> lampFlag {};
    std::array<brimwork::Relaxed<float>, 2> lamp { 0.0f, 0.0f };
    std::array<float, 2> lampVelocity {};
    std::array<int, 2> lampHold {};
    brimwork::Relaxed<float> morph { 0.0f };
    float morphVelocity = 0.0f;
    brimwork::Relaxed<float> previousMorph { 0.0f };
    int idleTicks = 0;

private:
    void moveNeedle (int side, float rise, float decay) noexcept;
};
