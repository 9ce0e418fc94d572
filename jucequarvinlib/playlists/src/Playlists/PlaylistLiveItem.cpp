/*
 * Paints the flat buttons of the live view and places them in a column. The setters store looks,
 * highlight, font and off background, and each paint works out its colours afresh from these, the
 * toggle state and the mouse. PlaceLiveButton brings a new button together: bounds, background,
 * font and looks first, then the parent.
 */
#include "Playlists/PlaylistLiveItem.h"

#include "Playlists/PlaylistLiveItemAttributes.h"
#include "Playlists/PlaylistLook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Playlists
{

LiveButton::LiveButton(const std::string& text) : Button(text, false), mLiveFont(PlaylistFont(14.f))
{
    setVisible(true);
    SetLabel(text);
}

void LiveButton::SetLook(const LiveItemLook& look)
{
    mLook = look;
    repaint();
}

void LiveButton::SetOffBackground(juce::Colour colour)
{
    mOffBackground = colour;
    repaint();
}

void LiveButton::SetLabel(const std::string& text)
{
    SetText(text);
    mOnText = text;
    mOffText = text;
}

void LiveButton::SetHighlight(std::optional<juce::Colour> colour)
{
    mHighlight = colour;
    repaint();
}

juce::Colour LiveButton::GetShownTextColour() const
{
    return GetToggleState() ? mLook.mTextOn : mLook.mTextOff;
}

// The first match wins: highlight, lit state, hover, off background. A lit button therefore shows
// no hover colour, and a highlight covers even the lit background.
juce::Colour LiveButton::GetShownBackground() const
{
    if (mHighlight)
        return *mHighlight;
    if (GetToggleState())
        return mLook.mBackgroundOn;
    if (RepaintsOnMouseActivity() && isMouseOver(false))
        return mLook.mHover;
    return mOffBackground;
}

void LiveButton::mouseEnter(const juce::MouseEvent& event)
{
    Button::mouseEnter(event);
    if (RepaintsOnMouseActivity())
        repaint();
}

void LiveButton::mouseExit(const juce::MouseEvent& event)
{
    Button::mouseExit(event);
    if (RepaintsOnMouseActivity())
        repaint();
}

void LiveButton::paint(juce::Graphics& g)
{
    g.setColour(GetShownBackground());
    g.fillRect(getLocalBounds());
    g.setColour(GetShownTextColour());
    g.setFont(mLiveFont);
    g.drawText(juce::String::fromUTF8(GetText().c_str()), getLocalBounds().withTrimmedLeft(mLook.mTextX),
               juce::Justification::centredLeft, true);
    // Half-transparent black dims a disabled button; it comes last so that it covers the text too.
    if (!isEnabled())
        g.fillAll(juce::Colour(0x80000000u));
}

// Cuts off the fraction, so 1.25 * 50 = 62.5 gives 62. A NaN, infinite, zero or negative product
// gives 0.
int LiveRowHeight(float scale, int itemHeight)
{
    const double height = static_cast<double>(scale) * itemHeight;
    if (!std::isfinite(height) || height <= 0.0)
        return 0;
    return static_cast<int>(std::min(height, static_cast<double>(std::numeric_limits<int>::max() / 2)));
}

void PlaceLiveButton(DeclarativeUI::SmartComponent& container, const PlaylistLiveItemAttributes& attributes,
                     LiveButton& button, int rowHeight, int y)
{
    button.setBounds(0, y, container.getWidth(), rowHeight);
    button.SetOffBackground(juce::Colour(container.GetBackgroundColour()));
    // A row of 60 gets a font height of 26.4; the lower limit keeps a row height of 0 from giving
    // a font without height.
    const float fontHeight = std::clamp(0.44f * static_cast<float>(rowHeight), 0.1f, 10000.f);
    button.SetLiveFont(container.GetStoredFont().withHeight(fontHeight));
    attributes.ApplyToButton(button, container.GetGlobalScale());
    container.addAndMakeVisible(button);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
