#pragma once
// The parametric EQ screens' response as two paths: the curve through the
// sampled response and the area between it and the 0 dB line, closed at the
// component's edges.

#include "UIEffects/Model/ParamEqModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
{

struct Paths
{
    juce::Path curve;
    juce::Path fill;
};

// Clears and rebuilds both paths.
void RebuildCurve(const std::vector<Band>& bands, const Axis& axis, Paths& paths);

}  // namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
