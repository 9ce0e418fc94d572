#pragma once
// The flexible-box container ("flex-horizontal", "flex-vertical"): places its
// relative children with juce::FlexBox from their design sizes, drops hidden
// children, and can grow or shrink its own length to its content, optionally
// animated along an easing curve.

#include "DeclarativeUI/SmartComponent.h"
#include "math/Easing.h"
#include "xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Controls
{

// Which length adapts and which item ends the content, by direction and wrap.
struct SFlexGrowthRule
{
    bool verticalGrowth = false;
    bool forwardOrder = true;
};
SFlexGrowthRule FlexGrowthRule(int direction, int wrap);

// The length animation between two sizes; pure so that it runs without a window.
struct SFlexResizeAnimation
{
    bool animating = false;
    double progress = 0.0;
    double step = 0.0;
    int target = 0;
    int start = 0;
    int delta = 0;
    int64_t lastTick = 0;
    bool growing = false;

    // False when the duration gives nothing to animate (the length jumps).
    bool Start(int from, int to, int durationMs, int64_t nowMs);
    // The length at nowMs; clears animating once the target is reached.
    int Step(int64_t nowMs, Easing::EasingType easing);
};

// Text vocabularies of the alignment attributes; -1 when unknown.
int ParseJustifyContent(const std::string& text);
int ParseAlignContent(const std::string& text);
int ParseAlignItems(const std::string& text);
int ParseFlexWrap(const std::string& text);

class Flex : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    static constexpr int kUnlimitedLength = 100000;

    explicit Flex(const std::string& name);
    ~Flex() override;

    static Flex* Create(xml_tools::Node* node, const std::string& name, SShared& shared, bool horizontal);

    void setVisible(bool shouldBeVisible) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void BuildDynamicChildren() override;
    void UpdateLayout() override;
    void OnScreenBoundsChanged() override;
    // Laid out again when the container itself starts or stops showing.
    void OnShowingChanged(bool showing) override;
    void AddRelativeChild(DeclarativeUI::SmartComponent* child) override;
    void RemoveRelativeChild(DeclarativeUI::SmartComponent* child) override;
    void ClearRelativeChildren() override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* child, bool showing) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // "flex-horizontal" or "flex-vertical" by the first container that asks.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void timerCallback() override;

    void StopAnimationAndLayout();
    void PerformLayout();
    void StepResizeAnimation();

    void SetDirection(juce::FlexBox::Direction direction);
    void SetWrap(juce::FlexBox::Wrap wrap);
    void SetAlignContent(juce::FlexBox::AlignContent value) { mBox.alignContent = value; }
    void SetAlignItems(juce::FlexBox::AlignItems value) { mBox.alignItems = value; }
    void SetJustifyContent(juce::FlexBox::JustifyContent value) { mBox.justifyContent = value; }
    void SetIgnoreVisibleState(bool on) { mIgnoreVisibleState = on; }
    void SetIgnoreOwnVisibleState(bool on) { mIgnoreOwnVisibleState = on; }
    void SetForceScaleResize(bool on) { mForceScaleResize = on; }
    void SetAdaptToChildrenLength(bool on) { mAdaptToChildrenLength = on; }
    void SetAnimateResize(bool on) { mAnimateResize = on; }
    void SetAnimationDuration(int ms) { mDuration = ms; }
    void SetFramesPerSecond(int fps) { mFramesPerSecond = fps; }
    void SetEasingType(Easing::EasingType type) { mEasingType = type; }
    void SetFullWidth(bool on) { mFullWidth = on; }
    // Replaces the clock of the animation (ms); tests drive it.
    void SetClock(std::function<int64_t()> clock) { mClock = std::move(clock); }

    const juce::FlexBox& GetBox() const { return mBox; }
    bool IsReady() const { return mReady; }
    bool IsAnimating() const { return mAnimation.animating; }
    bool IsVerticalGrowth() const { return mGrowth.verticalGrowth; }

    // "HeightChanged" and "WidthChanged" with the current size.
    void EmitSizeSignals();

protected:
    void ApplyLength(int length);
    int MeasureContentLength() const;
    bool IsLaidOut(const DeclarativeUI::SmartComponent& child) const;

    bool mIgnoreVisibleState = false;
    bool mIgnoreOwnVisibleState = false;
    bool mNotedShowing = false;
    bool mForceScaleResize = true;
    bool mReady = false;
    bool mAdaptToChildrenLength = false;
    bool mAnimateResize = false;
    SFlexGrowthRule mGrowth;
    std::unordered_map<const DeclarativeUI::SmartComponent*, bool> mChildVisibility;
    juce::FlexBox mBox;
    SFlexResizeAnimation mAnimation;
    int mDuration = 500;
    int mFramesPerSecond = 1000;
    Easing::EasingType mEasingType = Easing::OutQuad;
    bool mFullWidth = false;
    bool mInLayout = false;
    DeclarativeUI::SmartComponent* mRootView = nullptr;
    std::function<int64_t()> mClock;
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
