#pragma once
// Whether a component is visible in a window: every ancestor visible, the
// top one on the desktop. juce::Component::isShowing() answers the same but
// also asks the window system whether the window is minimised, a round trip
// to the X server per call: too slow for checks made at every meter value.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

inline bool IsShownInWindow(const juce::Component& component)
{
    const juce::Component* top = &component;
    for (; top->getParentComponent() != nullptr; top = top->getParentComponent())
        if (!top->isVisible())
            return false;
    return top->isVisible() && top->isOnDesktop();
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
