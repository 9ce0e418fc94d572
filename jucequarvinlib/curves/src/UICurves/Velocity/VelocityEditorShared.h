#pragma once
// What both velocity curve editors do alike: the fading bars of the
// velocities played lately, and one host edit per parameter while the user
// changes the curve.

#include "DeclarativeUI/IViewControlled.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::VelocityEditorShared
{

constexpr std::size_t kIndicatorCount = 128;

// Each live indicator as a light bar from its point on the curve (barAt) down
// to the bottom, fading out with its age.
template <class BarAt>
void PaintIndicators(juce::Graphics& g, const std::array<int, kIndicatorCount>& ages,
                     const std::array<float, kIndicatorCount>& values, int height, BarAt barAt)
{
    for (std::size_t p = 0; p < kIndicatorCount; ++p)
    {
        if (ages[p] <= 0)
            continue;
        const double alpha = ages[p] * 0.05 >= 1.0 ? 255.0 : std::nearbyint(ages[p] * 12.75);
        g.setColour(juce::Colour(0xFFD3D3D3u).withAlpha(static_cast<juce::uint8>(alpha)));
        const juce::Point<float> bar = barAt(values[p]);
        if (bar.y < static_cast<float>(height))
            g.fillRect(juce::Rectangle<float>(bar.x, bar.y, 1.0f, static_cast<float>(height) - bar.y));
    }
}

// Ends the gesture in `open`, then begins an edit of the point count and of
// every curve parameter, each once.
inline void BeginGesture(DeclarativeUI::IViewControlled& view, std::vector<uint32_t>& open, uint32_t pointCount,
                         const std::vector<std::pair<uint32_t, uint32_t>>& curve)
{
    for (const uint32_t id : open)
        if (auto* controller = view.GetParameterController(id))
            controller->EndEdit();
    open.clear();
    const auto begin = [&](uint32_t id) {
        if (id == DeclarativeUI::IViewControlled::kNoParam || std::find(open.begin(), open.end(), id) != open.end())
            return;
        if (auto* controller = view.GetParameterController(id))
        {
            controller->BeginEdit();
            open.push_back(id);
        }
    };
    begin(pointCount);
    for (const auto& pair : curve)
    {
        begin(pair.first);
        begin(pair.second);
    }
}

inline void EndGesture(DeclarativeUI::IViewControlled& view, std::vector<uint32_t>& open)
{
    for (const uint32_t id : open)
        if (auto* controller = view.GetParameterController(id))
            controller->EndEdit();
    open.clear();
}

}  // namespace Quarvin::JuceQuarvinLib::VelocityEditorShared
