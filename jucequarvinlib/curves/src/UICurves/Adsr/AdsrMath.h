#pragma once
// The drawing maths of the envelope editors, apart from any component.

#include "math/mapping/PotardMapping.h"

#include <juce_graphics/juce_graphics.h>

namespace Quarvin::JuceQuarvinLib::AdsrMath
{

// Curvatures of smaller magnitude draw straight.
constexpr float kFlatCurve = 0.00001f;

// Height reached after j of dx pixels along a segment of rise dy and
// curvature k (0: straight).
float CurvedRise(float dy, float k, float j, float dx);

// Continues the path from its end to target: a straight line for k = 0 or
// a segment going backwards, else one line per whole pixel (none below one).
void AddCurvedSegment(juce::Path& path, juce::Point<float> target, float k);

// The displayed value of a normalised position: non-linear mappings give
// their own value, the others are scaled to their range.
float DisplayValue(const MappingTools::PotardMappingVariant& mapping, float x);
// A reversed mapping's top is at position 0; its values are read at 1 - v.
bool IsReversed(const MappingTools::PotardMappingVariant& mapping);
// The display value at the top of the parameter's course.
float DisplayTop(const MappingTools::PotardMappingVariant& mapping);
// The normalised value whose display value is fraction x of the top, in [0, 1].
float FractionToNormalised(const MappingTools::PotardMappingVariant& mapping, float fraction);

struct TimeSettings
{
    bool usingRates = false;
    bool linearTime = true;
};

// Segment length in pixels of a time parameter at normalised value v, for a
// drawing width (sustain removed) shared by k segments.
float TimeToPixels(const MappingTools::PotardMappingVariant& mapping, float v, TimeSettings settings, float width,
                   int k);

// Where the phase marker sits between a and b: u along the segment, with an
// offset l of straight run before it (the sustain line).
juce::Point<float> PhaseMarker(juce::Point<float> a, juce::Point<float> b, float u, float k, float l);

}  // namespace Quarvin::JuceQuarvinLib::AdsrMath
