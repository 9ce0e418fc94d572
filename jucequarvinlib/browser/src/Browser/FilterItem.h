#pragma once
// One item of a filter list: an editable button whose bevelled frame is
// drawn lit from above (light top, dark sides, shaded bottom), the same
// whether pressed or not.

#include "Browser/EditableButton.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

// The frame's geometry for a rectangle and a corner radius.
struct FilterItemFrame
{
    float mLeft, mTop, mRight, mBottom, mRadius, mControl;
    static FilterItemFrame Of(float x, float y, float w, float h, float cornerSize);
};

class FilterItem : public EditableButton
{
public:
    static constexpr juce::uint32 kSideColour = 0xFF1E1E23u;

    using EditableButton::EditableButton;

    // "filteritem": the attributes of an editable button.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void DrawRoundedShape(juce::Graphics& g, juce::Colour light, juce::Colour dark, bool pressed, float x, float y,
                          float w, float h, float cornerSize) override;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
