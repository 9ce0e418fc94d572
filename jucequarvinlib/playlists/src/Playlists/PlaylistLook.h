#pragma once
// Fonts, colours and guarded calls shared by the playlist views.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Quarvin::JuceQuarvinLib::Playlists
{

// The interface's text font at that height (JUCE's default face when the
// bundled one cannot be loaded).
juce::Font PlaylistFont(float height, bool bold = false);

// Runs body; an exception is logged under "gui", never thrown on into the host.
void Guarded(const char* what, const std::function<void()>& body);

// The colours of a playlist view; the XML attributes replace them.
struct PlaylistColours
{
    juce::Colour mBackground{0xFF17181Cu};
    juce::Colour mText{0xFFE8ECF4u};
    juce::Colour mActiveText{0xFF6FC3FFu};
    juce::Colour mItemHover{0xFF1E63B5u};
    juce::Colour mSeparator{0xFF2A2D35u};
    juce::Colour mHeader{0xFF22252Cu};
    juce::Colour mDragLine{0xFFFFB020u};
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
