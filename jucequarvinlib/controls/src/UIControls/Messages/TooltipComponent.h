#pragma once
// The message area's speech bubble: a desktop window beside the hovered
// widget, with an arrow towards it.

#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib
{

class TooltipComponent : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kNoPosition = 0x7FFFFFFF;
    // Time from entering a widget before the bubble may appear.
    static constexpr int kDelayMs = 350;

    explicit TooltipComponent(const std::string& name);

    void UpdateAfterChildrenLoading() override {}
    void PaintSmartComponent(juce::Graphics& g) override;

    void StopDelay() { stopTimer(); }
    void StartDelay() { startTimer(kDelayMs); }
    bool IsDelayRunning() const { return isTimerRunning(); }

    // Points the bubble at the widget: its screen rectangle, its
    // "popup-position" and tooltip offsets; the side is chosen again.
    void Anchor(juce::Rectangle<int> screenArea, juce::Point<int> fixedPosition, float offsetLeft, float offsetRight,
                float offsetY);
    // Places the bubble by the anchor: at the fixed position when there is
    // one, else right of the widget when it fits on its display, else left.
    void UpdatePosition();
    // Sizes the bubble to a new text at its current height.
    void LayOut(const std::string& text);
    void ForgetShownText() { mShownText.clear(); }

    const std::string& GetShownText() const { return mShownText; }
    bool IsPlacedLeft() const { return mPlacedLeft; }
    juce::Rectangle<int> GetAnchor() const { return mAnchor; }

    // The bubble lives on the desktop: it takes its scale from the area,
    // times the transform the area is drawn with (the host's scale, the zoom).
    float GetGlobalScale() override
    {
        return mScaleSource ? mScaleSource->GetGlobalScale() * ScreenScale(mScaleSource) : 1.0f;
    }
    // How many screen pixels one unit of the component takes, kept sane.
    static float ScreenScale(const juce::Component* component);
    DeclarativeUI::SmartComponent* mScaleSource = nullptr;

    juce::Colour mDefaultTextColour{0xFFFFFFFFu};
    bool mDiagnosticSuffix = false;

private:
    void timerCallback() override { stopTimer(); }

    float mBubbleHeight = 0.0f;
    float mArrowHalfHeight = 0.0f;
    float mArrowWidth = 0.0f;
    float mCorner = 0.0f;
    std::string mShownText;
    juce::Rectangle<int> mAnchor;
    juce::Point<int> mFixedPosition{kNoPosition, kNoPosition};
    bool mPlacedLeft = false;
    bool mReplace = true;
    float mOffsetLeft = 0.0f;
    float mOffsetRight = 0.0f;
    float mOffsetY = 0.0f;
};

}  // namespace Quarvin::JuceQuarvinLib
