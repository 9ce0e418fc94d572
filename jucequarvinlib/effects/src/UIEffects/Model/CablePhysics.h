#pragma once
// A patch cable as a chain of 40 particles joined by zero-length springs,
// the two ends fixed at the sockets, pulled down by gravity and pushed aside
// by the pointer (the finger); and the shading of the tube that draws it.
// Plain values: the cable component steps and draws one of these.

#include <array>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

struct Physics
{
    double gravity = 500.0;
    double springDamping = 2.0;  // kept; no effect
    double airDamping = 0.04;
    double springStrength = 15.0;
    double timeStep = 0.01;
    double mass = 0.01;
    bool fingerActive = true;
    double fingerX = -40.0;
    double fingerY = -40.0;
    double fingerStrength = 50.0;
    double fingerSize = 20.0;
    double cableTension = 1.3;  // kept; no effect

    bool operator==(const Physics&) const = default;
};

// Settings as an interface file may give them, brought into a range where
// the chain stays stable: each value within sane limits, and the spring and
// air damping lowered where the time step and mass would make the explicit
// integration overshoot. Values already inside are kept as they are.
Physics StablePhysics(Physics physics);

struct CableParticle
{
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double mass = 0;
    double inverseMass = 0;
    bool movable = true;
};

struct IntPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

class CableChain
{
public:
    static constexpr std::size_t kParticles = 40;
    static constexpr int kMaxStepsPerCall = 100;
    // Farther than this from the origin a chain is taken as diverged and laid
    // straight again between its ends.
    static constexpr double kMaxCoordinate = 1.0e6;

    explicit CableChain(const Physics* physics) : mPhysics(physics) {}

    void Reset(double x1, double y1, double x2, double y2);
    // Advances to nowMs; opacity is the cable's current one, returned moved
    // by the fading rule (unchanged while the finger pushes).
    float Step(int32_t nowMs, float opacity);
    void MoveEnd(int32_t x, int32_t y);
    void SetMouseHeld(bool held) { mMouseHeld = held; }
    // How many simulation steps Step(nowMs) runs (at least one).
    int StepsFor(int32_t nowMs) const;

    // Whether the particles lie far enough from the drawn points to redraw.
    bool HasMoved(const std::vector<IntPoint>& drawn) const;
    // The particles rounded to whole pixels.
    std::vector<IntPoint> Rounded() const;

    const std::vector<CableParticle>& Particles() const { return mParticles; }

private:
    void Simulate();
    void VelocityPass();
    bool IsSane() const;

    const Physics* mPhysics;
    std::vector<CableParticle> mParticles;
    int64_t mLastStepMs = 0;
    int64_t mLastNotHoveredMs = 0;
    bool mMouseHeld = false;
};

// The tube's shading: entry 0 dark (brightness halved), entry 255 light
// (brightness doubled, saturation halved), alpha of the colour.
std::array<uint32_t, 256> CableRamp(uint32_t argb);

struct CablePass
{
    float width = 0;
    int rampIndex = 0;
    bool halfAlpha = false;
};
// The stroke passes of a cable of the given thickness, widest first.
std::vector<CablePass> CablePasses(int thickness);

}  // namespace Quarvin::JuceQuarvinLib::Effects
