#pragma once
// Fonts and guarded calls shared by the browser's views.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib::Browser
{

// The interface's text font at that height; the default font when the
// bundled one cannot be loaded.
juce::Font BrowserFont(float height, bool bold = false);

// Text cut to at most maxChars characters with "..." in place of the rest
// (0: never cut).
std::string Ellipsize(const std::string& text, int maxChars);

// Runs body; an exception is logged under "gui" with what, never thrown on.
void Guarded(const char* what, const std::function<void()>& body);

} // namespace Quarvin::JuceQuarvinLib::Browser
