#pragma once
// One patch cable on screen: the component that draws it as a shaded tube
// through its particles (CableStyle), and the simulation that owns it and
// lets the cable sag and swing (CableSimulation). Positions are in the
// coordinates of the cable manager, the parent of every cable.

#include "UIEffects/Model/CablePhysics.h"

#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    CableStyle(const std::string& name, int thickness, std::size_t pointCount);

    // Rebuilds the shading ramp from one colour.
    void SetColour(juce::Colour colour);
    // Whether the particles lie far enough from the drawn points to redraw.
    bool HasMoved(const CableChain& chain) const;
    // Copies the rounded particles, fits the bounds, rebuilds the path and
    // repaints what the cable left and what it now covers.
    void UpdatePath(const CableChain& chain);

    void PaintSmartComponent(juce::Graphics& g) override;
    // The width of a cable is its thickness; the bounds follow the cable.
    void SetWidth(int width) override { mThickness = width; }

    int GetThickness() const { return mThickness; }
    void SetThickness(int thickness) { mThickness = thickness; }
    const std::vector<IntPoint>& Points() const { return mPoints; }
    const juce::Path& GetPath() const { return mPath; }
    const std::array<uint32_t, 256>& Ramp() const { return mRamp; }

private:
    std::array<uint32_t, 256> mRamp{};
    int mThickness = 5;
    std::vector<IntPoint> mPoints;
    juce::Path mPath;
};

class CableSimulation
{
public:
    CableSimulation(const std::string& name, const Physics* physics, double x1, double y1, double x2, double y2);

    void Reset(double x1, double y1, double x2, double y2) { mChain.Reset(x1, y1, x2, y2); }
    void Step(int32_t nowMs);
    void MoveEnd(int32_t x, int32_t y) { mChain.MoveEnd(x, y); }
    void SetColour(juce::Colour colour) { mStyle.SetColour(colour); }
    void SetMouseHeld(bool held) { mChain.SetMouseHeld(held); }
    void UpdateIfMoved();

    CableStyle& Style() { return mStyle; }
    const CableStyle& Style() const { return mStyle; }
    const CableChain& Chain() const { return mChain; }

private:
    CableStyle mStyle;
    CableChain mChain;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
