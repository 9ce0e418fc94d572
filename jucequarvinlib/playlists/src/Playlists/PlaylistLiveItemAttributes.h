#pragma once
// The looks of the live view's big buttons, shared by its owners: text
// colours of the lit and unlit buttons, the lit background, the hover
// colour, the button height and where the text starts.

#include "DeclarativeXml/SShared.h"

#include <juce_graphics/juce_graphics.h>

namespace Quarvin::JuceQuarvinLib::Playlists
{

class LiveButton;

class PlaylistLiveItemAttributes
{
public:
    // Attributes absent from the node (and its predefined style) keep the
    // current values. Throws CException for a height or text position beyond
    // the largest int.
    void ReadAttributes(xml_tools::Node* node, SShared& shared);
    // Gives the button these looks at the owner's scale.
    void ApplyToButton(LiveButton& button, float scale) const;

    juce::Colour mActiveTextColour{0u};
    juce::Colour mInactiveTextColour{0u};
    juce::Colour mActiveBackgroundColour{0u};
    juce::Colour mHoverColour{0u};
    int mItemHeight = 60;
    int mTextX = 0;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
