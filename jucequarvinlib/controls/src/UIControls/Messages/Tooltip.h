#pragma once
// The floating tooltip bubble of the text tooltips ("text_tooltip"): a
// desktop bubble pointing at the hovered widget, faded out once its hide
// time has passed. Without a compositor (whose absence shows a window's
// transparent pixels black) it is an opaque window of its body alone, the
// page's colours behind its corners, and goes without a fade.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace Quarvin::JuceQuarvinLib
{

class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    static constexpr int kCheckPeriodMs = 77;
    static constexpr int kFadeMs = 150;
    static constexpr float kFontHeight = 14.0f;
    static constexpr float kMaxTextWidth = 256.0f;
    // Gap between the bubble's body and the widget, the arrow's length and
    // the padding around the text, at scale 1.
    static constexpr float kDistance = 15.0f;
    static constexpr float kArrowLength = 10.0f;
    static constexpr float kPadding = 16.0f;

    Tooltip();

    // Shows the text beside the widget at once.
    void ShowText(const juce::String& text, juce::Component& widget);
    // The bubble goes once the millisecond counter passes this time (0: never).
    void SetHideTime(uint32_t time) { mHideTime = time; }
    uint32_t GetHideTime() const { return mHideTime; }
    const juce::TextLayout& GetLayout() const { return mLayout; }
    const juce::String& GetText() const { return mText; }
    // The screen scale of the widget it was last shown for.
    float GetScale() const { return mScale; }
    // Shown with its transparent margin and shadow (a compositor draws them).
    bool IsSeeThrough() const { return mSeeThrough; }

    void mouseDown(const juce::MouseEvent& event) override;
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    juce::TextLayout mLayout;
    juce::String mText;
    uint32_t mHideTime = 0;
    float mScale = 1.0f;
    bool mSeeThrough = true;
    // The bubble's own shadow, drawn in the margin only.
    juce::ImageEffectFilter* mShadow = nullptr;
    // The page's colours behind the corners: top left, top right, bottom left, bottom right.
    std::array<juce::Colour, 4> mBehind;
    // The window the bubble stood over, and where on the screen: without a
    // compositor nothing paints that place again once the bubble goes.
    juce::Component::SafePointer<juce::Component> mPage;
    juce::Rectangle<int> mShownArea;
};

}  // namespace Quarvin::JuceQuarvinLib
