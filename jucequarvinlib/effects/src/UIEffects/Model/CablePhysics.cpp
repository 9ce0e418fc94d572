/*
 * Simulates a hanging cable as a chain of particles joined by springs, and derives the colours and
 * strokes for drawing it. Reset lays the chain out, Step advances it by the elapsed time and fades
 * it under a resting pointer, and MoveEnd drags its last particle along. HasMoved compares the
 * chain with the points last drawn, in the rounding that Rounded uses. The chain reads its
 * settings through mPhysics on every step, and StablePhysics bounds such settings so that the
 * integration does not blow up.
 */
#include "UIEffects/Model/CablePhysics.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Effects
{
namespace
{
constexpr double kMassEpsilon = 1e-25;
constexpr double kEndGuardPixels = 20.0;
constexpr int64_t kHoverBeforeFadeMs = 301;
constexpr float kFadeStep = 0.1f;
constexpr float kFadedOpacity = 0.2f;
constexpr float kShownOpacity = 0.8f;

// Truncated toward zero, saturated at the 32-bit range; NaN gives 0.
int64_t Truncated(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int64_t>(std::clamp(v, lo, hi));
}

int64_t RoundHalfUp(double v) { return Truncated(v + 0.5); }

// NaN and infinity take the fallback, because clamping would let NaN through.
double Bound(double v, double lo, double hi, double fallback)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// Spring stiffness × dt² / mass, and air damping × dt / mass, above which two
// velocity passes per step start to overshoot and the chain swings up.
constexpr double kMaxSpringNumber = 0.4;
constexpr double kMaxDampingNumber = 0.5;
}  // namespace

// The time step and mass are bounded first, since the last two limits divide by one and scale with
// the other. With a step of 0.05 and a mass of 1, spring strength is capped at 0.4 / 0.0025 = 160
// and air damping at 0.5 / 0.05 = 10.
Physics StablePhysics(Physics physics)
{
    const Physics defaults;
    physics.gravity = Bound(physics.gravity, -1.0e4, 1.0e4, defaults.gravity);
    physics.airDamping = Bound(physics.airDamping, 0.0, 1.0e4, defaults.airDamping);
    physics.springStrength = Bound(physics.springStrength, 0.0, 1.0e6, defaults.springStrength);
    physics.timeStep = Bound(physics.timeStep, 1.0e-4, 0.05, defaults.timeStep);
    physics.mass = Bound(physics.mass, 1.0e-4, 1.0e4, defaults.mass);
    physics.fingerSize = Bound(physics.fingerSize, 0.0, 1.0e3, defaults.fingerSize);
    physics.fingerStrength = Bound(physics.fingerStrength, 0.0, 1.0e4, defaults.fingerStrength);
    const double dt = physics.timeStep, m = physics.mass;
    physics.springStrength = std::min(physics.springStrength, kMaxSpringNumber * m / (dt * dt));
    physics.airDamping = std::min(physics.airDamping, kMaxDampingNumber * m / dt);
    return physics;
}

// Spaces fresh particles evenly on a straight line, with both ends fixed. The mass is copied into
// each particle and the velocity passes read that copy, so a changed mass takes effect at the next
// Reset.
void CableChain::Reset(double x1, double y1, double x2, double y2)
{
    mParticles.assign(kParticles, CableParticle{});
    const double mass = mPhysics->mass;
    for (std::size_t j = 0; j < kParticles; ++j)
    {
        const double t = static_cast<double>(j) / static_cast<double>(kParticles - 1);
        CableParticle& p = mParticles[j];
        p.x = x1 + t * (x2 - x1);
        p.y = y1 + t * (y2 - y1);
        p.mass = mass;
        p.inverseMass = mass > kMassEpsilon ? 1.0 / mass : 0.0;
        p.movable = j != 0 && j != kParticles - 1;
    }
}

// One step per 10 ms: 35 ms gives 3. Shorter or negative times still give one step, and long
// pauses are capped at kMaxStepsPerCall. A gap whose step count does not fit in 32 bits counts as
// a single step, not as the cap.
int CableChain::StepsFor(int32_t nowMs) const
{
    const int64_t elapsed = static_cast<int64_t>(nowMs) - mLastStepMs;
    const int64_t steps = static_cast<int64_t>(static_cast<double>(elapsed) * 0.1);
    if (steps > std::numeric_limits<int32_t>::max() || steps < std::numeric_limits<int32_t>::min())
        return 1;
    return steps <= 0 ? 1 : static_cast<int>(std::min<int64_t>(steps, kMaxStepsPerCall));
}

// The caller keeps the opacity and passes it back in. It changes once per call, however many steps
// are simulated, and stays as it is while the finger is active or the mouse is held.
float CableChain::Step(int32_t nowMs, float opacity)
{
    const int steps = StepsFor(nowMs);
    mLastStepMs = nowMs;
    if (!mPhysics->fingerActive && !mMouseHeld && !mParticles.empty())
    {
        const CableParticle& first = mParticles.front();
        const CableParticle& last = mParticles.back();
        const double fx = mPhysics->fingerX, fy = mPhysics->fingerY;
        float nearest = 2147483648.0f;
        for (const CableParticle& p : mParticles)
            nearest = std::min(nearest, static_cast<float>(std::hypot(p.x - fx, p.y - fy)));
        // The pointer must be near the chain but more than 20 pixels from both ends, so a cable
        // does not fade while its plugs are being aimed at.
        const bool hovered = std::hypot(first.x - fx, first.y - fy) > kEndGuardPixels &&
                             nearest < static_cast<float>(mPhysics->fingerStrength) &&
                             std::hypot(last.x - fx, last.y - fy) > kEndGuardPixels;
        if (hovered)
        {
            if (static_cast<int64_t>(nowMs) - mLastNotHoveredMs >= kHoverBeforeFadeMs)
                opacity = std::max(opacity - kFadeStep, kFadedOpacity);
        }
        else
        {
            // Each call without hover restarts the wait, so fading begins after 301 ms of unbroken
            // hover, while the return to full opacity begins at once.
            mLastNotHoveredMs = nowMs;
            opacity = std::min(opacity + kFadeStep, kShownOpacity);
        }
    }
    for (int i = 0; i < steps; ++i)
        Simulate();
    // Settings that slipped past the bounds (or a chain pushed out of range)
    // must not carry unbounded positions into the drawing.
    if (!mParticles.empty() && !IsSane())
    {
        // These are copies because Reset replaces the vector's contents, which would invalidate
        // references to its ends.
        const CableParticle first = mParticles.front();
        const CableParticle last = mParticles.back();
        Reset(first.x, first.y, last.x, last.y);
    }
    return opacity;
}

// Each inner particle is pulled toward both neighbours, damped and weighed down. Positions do not
// change during a pass, so the order in which particles are visited does not matter. The loop
// bound adds to j instead of subtracting from the size, which would wrap on an empty chain.
void CableChain::VelocityPass()
{
    const Physics& ph = *mPhysics;
    for (std::size_t j = 1; j + 1 < mParticles.size(); ++j)
    {
        CableParticle& p = mParticles[j];
        if (!p.movable)
            continue;
        const CableParticle& a = mParticles[j - 1];
        const CableParticle& b = mParticles[j + 1];
        double fx = ph.springStrength * (a.x - p.x) + ph.springStrength * (b.x - p.x) - ph.airDamping * p.vx;
        double fy = ph.springStrength * (a.y - p.y) + ph.springStrength * (b.y - p.y) - ph.airDamping * p.vy +
                    p.mass * ph.gravity;
        if (ph.fingerActive)
        {
            const double radius = std::sqrt(std::fabs(a.x - b.x) + std::fabs(a.y - b.y)) * ph.fingerSize;
            const double ex = p.x - ph.fingerX, ey = p.y - ph.fingerY;
            const double d2 = ex * ex + ey * ey;
            if (d2 < radius * radius && d2 > kMassEpsilon)
            {
                const double d = std::sqrt(d2);
                // The push fades linearly from the finger to the radius: halfway out it is half of
                // fingerStrength. Dividing by d makes a unit direction of ex and ey, which is why
                // a particle right at the finger is left out above.
                const double push = (1.0 - d / radius) * ph.fingerStrength / d;
                fx += push * ex;
                fy += push * ey;
            }
        }
        p.vx += p.inverseMass * ph.timeStep * fx;
        p.vy += p.inverseMass * ph.timeStep * fy;
    }
}

// Positions move only after both passes, using the new velocities. The passes skip the end
// particles, so nothing here accelerates them.
void CableChain::Simulate()
{
    VelocityPass();
    VelocityPass();
    const double dt = mPhysics->timeStep;
    for (CableParticle& p : mParticles)
    {
        p.x += dt * p.vx;
        p.y += dt * p.vy;
    }
}

bool CableChain::IsSane() const
{
    // The condition is written as a negated "within limits" because comparisons with NaN are
    // false; a NaN coordinate thus counts as not sane.
    for (const CableParticle& p : mParticles)
        if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate && std::isfinite(p.vx) &&
              std::isfinite(p.vy)))
            return false;
    return true;
}

// Shifts each inner particle by its share of the end's movement, so the chain stretches without a
// jump at the plug. With 11 particles and a move of 50 pixels, particle 5 moves by 25. The first
// particle stays where it is.
void CableChain::MoveEnd(int32_t x, int32_t y)
{
    if (mParticles.empty())
        return;
    const std::size_t n = mParticles.size();
    CableParticle& last = mParticles.back();
    const int64_t dx = Truncated(static_cast<double>(x) - last.x);
    const int64_t dy = Truncated(static_cast<double>(y) - last.y);
    if (n >= 3)
        for (std::size_t i = 1; i + 1 < n; ++i)
        {
            mParticles[i].x += static_cast<double>(static_cast<int64_t>(i) * dx) * (1.0 / static_cast<double>(n - 1));
            mParticles[i].y += static_cast<double>(static_cast<int64_t>(i) * dy) * (1.0 / static_cast<double>(n - 1));
        }
    last.x = x;
    last.y = y;
}

bool CableChain::HasMoved(const std::vector<IntPoint>& drawn) const
{
    int64_t sum = 0;
    for (std::size_t i = 0; i < mParticles.size(); ++i)
    {
        const IntPoint point = i < drawn.size() ? drawn[i] : IntPoint{};
        const int64_t rx = RoundHalfUp(mParticles[i].x);
        const int64_t ry = RoundHalfUp(mParticles[i].y);
        // The root damps large shifts and its fraction is dropped: a shift of 1 to 3 pixels counts
        // 1, and one of 121 counts 11. The total must pass 10, so tiny movements of a few
        // particles do not trigger a redraw.
        sum += static_cast<int64_t>(std::sqrt(static_cast<double>(std::llabs(rx - point.x) + std::llabs(ry - point.y))));
        if (sum > 10)
            return true;
    }
    return false;
}

std::vector<IntPoint> CableChain::Rounded() const
{
    std::vector<IntPoint> points;
    points.reserve(mParticles.size());
    for (const CableParticle& p : mParticles)
        points.push_back({static_cast<int32_t>(RoundHalfUp(p.x)), static_cast<int32_t>(RoundHalfUp(p.y))});
    return points;
}

// Entry 0 is the dark shade and entry 255 the light one, with the channels blended in between and
// the alpha of argb kept. For a channel running from 100 to 200, entry 128 has f = 0.498 and gives
// 200 - 49 = 151.
std::array<uint32_t, 256> CableRamp(uint32_t argb)
{
    const juce::Colour colour(argb);
    const juce::Colour dark = colour.withMultipliedBrightness(0.5f);
    const juce::Colour light = colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    const std::array<int, 3> darkRgb{dark.getRed(), dark.getGreen(), dark.getBlue()};
    const std::array<int, 3> lightRgb{light.getRed(), light.getGreen(), light.getBlue()};
    std::array<uint32_t, 256> ramp{};
    const uint32_t alpha = argb & 0xFF000000u;
    for (int i = 0; i < 256; ++i)
    {
        const float f = static_cast<float>(255 - i) * (1.0f / 255.0f);
        uint32_t out = alpha;
        for (int c = 0; c < 3; ++c)
        {
            const int lc = lightRgb[static_cast<std::size_t>(c)], dc = darkRgb[static_cast<std::size_t>(c)];
            const int v = std::clamp(lc - static_cast<int>(static_cast<float>(lc - dc) * f), 0, 255);
            out |= static_cast<uint32_t>(v) << (16 - 8 * c);
        }
        ramp[static_cast<std::size_t>(i)] = out;
    }
    return ramp;
}

// Strokes get narrower while their ramp index rises, and the first one is flagged. Thickness 6
// gives widths 4, 3 and 2 with indices 0, 128 and 255, the last cut down from 256 to stay inside
// the ramp. At thickness 2 the quotient is 0 / 0, and the finite test turns it into 255.
std::vector<CablePass> CablePasses(int thickness)
{
    std::vector<CablePass> passes;
    for (int k = 0; static_cast<float>(k) < static_cast<float>(thickness) / 2.0f; ++k)
    {
        const float quotient = 512.0f * static_cast<float>(k) / static_cast<float>(thickness - 2);
        const int index = std::isfinite(quotient) ? static_cast<int>(std::min(quotient, 255.0f)) : 255;
        passes.push_back({static_cast<float>(thickness) * 2.0f / 3.0f - static_cast<float>(k), index, k == 0});
    }
    return passes;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
