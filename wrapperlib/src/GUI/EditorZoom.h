#pragma once
// The editor's zoom: the interface's resolutions ("75%", "100%", ...) read as
// scales of the interface's own size, and the rules that fit a host window.
// Pure rules, without components.

#include "DeclarativeXml/SShared.h"

#include <string>
#include <vector>

namespace Quarvin::WrapperLib::EditorZoom
{

struct Step
{
    std::string name;
    float scale = 1.0f;
};

// Scales outside this range are not offered, whatever a host asks.
inline constexpr float kMinScale = 0.25f;
inline constexpr float kMaxScale = 4.0f;

// The resolutions whose names read as a percentage in range, in list order.
std::vector<Step> Steps(const std::vector<JuceQuarvinLib::Resolution>& resolutions);

// The interface's size at 100 %, from the first resolution that gives one;
// false when none does.
bool UnitSize(const std::vector<JuceQuarvinLib::Resolution>& resolutions, int& width, int& height);

// The largest scale at which units fit in the area, kept within the steps'
// range (or kMinScale..kMaxScale without steps).
float FitScale(int areaWidth, int areaHeight, int unitWidth, int unitHeight, const std::vector<Step>& steps);

// The step nearest to scale; null without steps.
const Step* Nearest(const std::vector<Step>& steps, float scale);

// The step at that scale (within half a percent); null when none is.
const Step* AtScale(const std::vector<Step>& steps, float scale);

// Units at a scale, in pixels (rounded, saturated).
int Scaled(int units, float scale);
// The whole units that pixels hold at a scale (never more than they show).
int Units(int pixels, float scale);

}  // namespace Quarvin::WrapperLib::EditorZoom
