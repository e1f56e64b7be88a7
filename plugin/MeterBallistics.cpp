/*
 * Turns the levels and clip flags gathered in the processor into smoothed needle, lamp and morph
 * values, one timer tick at a time. Each tick drains those fields into an RMS level and a lamp
 * flag per channel, then smoothDamp eases the displayed values towards them, its velocities
 * carried from tick to tick. Needle targets are scaled by gain, which starts at 0, so the needles
 * get no deflection until setNominal has run.
 */
#include "MeterBallistics.h"
#include "KelvoAudioProcessor.h"

#include <algorithm>
#include <cmath>

float smoothDamp (float current, float target, float& velocity, float smoothTime) noexcept
{
    // Coefficients of the polynomial approximation of exp(-x) used by the
    // critically damped spring, and the shortest time that keeps omega finite.
    constexpr float minimumTime = 0.0001f;
    constexpr float quadratic = 0.48f;
    constexpr float cubic = 0.235f;

    const float dt = MeterBallistics::tickInterval;
    const float time = std::max (minimumTime, smoothTime);
    const float omega = 2.0f / time;
    const float x = omega * dt;
    const float factor = 1.0f / ((quadratic * x) * x + (x + 1.0f) + ((cubic * x) * x) * x);

    const float change = current - target;
    const float goal = current - change;
    const float temp = (change * omega + velocity) * dt;
    const float output = (temp + change) * factor + goal;

    // Also true when current already equals the target and velocity is not positive, so a settled
    // value rests exactly there.
    if ((goal - current > 0.0f) == (output > goal))
    {
        velocity = 0.0f;
        return goal;
    }

    velocity = (velocity - temp * omega) * factor;
    return output;
}

// At -18 dB gain is about 7.94, so an RMS level of 0.126 drives the needle to full scale, 1.
void MeterBallistics::setNominal (float nominalDb) noexcept
{
    // dB to amplitude: 10^(dB / 20).
    gain = 1.0f / std::pow (10.0f, nominalDb * 0.05f);
}

void MeterBallistics::moveNeedle (int side, float rise, float decay) noexcept
{
    const auto s = static_cast<size_t> (side);
    const float x = rmsLevel[s] * gain.load();
    const float time = (x > needle[s].load() ? rise : decay) * speedScale;
    needle[s] = smoothDamp (needle[s], std::min (x, 1.0f), needleVelocity[s], time);
}

void MeterBallistics::ballisticsStep (KelvoAudioProcessor& processor, float rise, float decay, float stereo) noexcept
{
    // Take what was added with exchanges so nothing added meanwhile is lost.
    const int blocks = processor.blockCount.exchange (0, std::memory_order_relaxed);

    if (blocks > 0)
    {
        const auto taken = static_cast<float> (blocks);

        // A sum of 0.5 over 2 blocks gives sqrt (0.25) = 0.5.
        for (size_t i = 0; i < 2; ++i)
            rmsLevel[i] = std::sqrt (processor.sumSquares[i].exchange (0.0f, std::memory_order_relaxed) / taken);

        for (size_t i = 0; i < 2; ++i)
        {
            if (processor.clipFlag[i].load (std::memory_order_relaxed))
            {
                lampFlag[i] = true;
                processor.clipFlag[i].exchange (false, std::memory_order_relaxed);
            }
        }

        idleTicks = 0;
    }
    else if (idleTicks > idleLimit)
    {
        // Six empty ticks keep the last levels; the seventh in a row lands here.
        rmsLevel = {};
        lampFlag = {};
    }
    else
    {
        ++idleTicks;
    }

    moveNeedle (0, rise, decay);

    // In mono the second needle freezes where it is instead of falling.
    if (stereo > stereoThreshold)
        moveNeedle (1, rise, decay);

    for (size_t i = 0; i < 2; ++i)
        lamp[i] = smoothDamp (lamp[i], lampFlag[i] ? 1.0f : 0.0f, lampVelocity[i], lampTime);

    for (size_t i = 0; i < 2; ++i)
    {
        // The hold count advances only on ticks where the lamp is full, so even a brief clip
        // lights it completely before it fades.
        if (static_cast<double> (lamp[i].load()) >= lampFull && ++lampHold[i] >= lampHoldTicks)
        {
            lampFlag[i] = false;
            lampHold[i] = 0;
        }
    }

    previousMorph = morph.load();
    morph = smoothDamp (morph, stereo, morphVelocity, morphTime);
}
