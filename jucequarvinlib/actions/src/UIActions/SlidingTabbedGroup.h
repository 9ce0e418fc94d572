#pragma once
// The parameter-bound tab group whose pages slide: a change of the parameter
// slides the shown page out while the new one slides in, on a 50 ms timer,
// shaped by an easing curve. Pages rest at the origin of their parent (a
// clipping panel of their size), and slide from and to it.

#include "UIActions/TabbedGroup.h"

#include "math/Easing.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace Quarvin::JuceQuarvinLib
{

class SlidingTabbedGroupControlled : public TabbedGroupControlled, private juce::Timer
{
public:
    static constexpr int32_t kStepMs = 50;

    SlidingTabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 uint32_t paramId);
    ~SlidingTabbedGroupControlled() override;

    void onAllGUILoaded() override;
    void SelectTab(int32_t index, bool byClick) override;
    void SelectTabFromParameter() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void ReadAttributes(xml_tools::Node* node, SShared& shared) override;
    // One tick of the running slide.
    void OnAnimationStep();

    bool IsSliding() const { return isTimerRunning(); }
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    int32_t GetTargetIndex() const { return mTargetIndex; }
    int32_t GetSteps() const { return mSteps; }
    bool IsBackward() const { return mBackward; }

private:
    void timerCallback() override;
    void Select(int32_t index);
    DeclarativeUI::SmartComponent* PageOf(int32_t index) const;
    void ShowOnly(int32_t index);
    // Motion blur of a page while it moves; 0 clears it (blurable pages only).
    void BlurPage(DeclarativeUI::SmartComponent* page, float amount);

    int32_t mTimeMs = 0;
    int32_t mSteps = 1;
    Easing::EasingType mEasing = Easing::Linear;
    int32_t mCurrentIndex = 0;
    int32_t mTargetIndex = 0;
    int32_t mStepCounter = 0;
    float mLastEased = 0.0f;
    bool mBackward = true;
    bool mFirstDone = false;
    bool mCircularOrder = false;
    bool mHorizontalSliding = false;
};

}  // namespace Quarvin::JuceQuarvinLib
