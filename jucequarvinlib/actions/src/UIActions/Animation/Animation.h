#pragma once
// Animates a component when it is shown or hidden, or a button when it is
// switched: a numbered series of images drawn in place of the component, an
// eased opacity, or both, over a fixed number of timer steps.
// Message thread only.

#include "DeclarativeUI/SmartComponent.h"
#include "UIActions/Animation/AnimationClock.h"
#include "math/Easing.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class Animation : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer
{
public:
    enum class Type
    {
        kShow,
        kHide,
        kOn,
        kOff,
    };

    struct Settings
    {
        int32_t timeMs = 0;
        int32_t nbStep = 0;
        Type type = Type::kShow;
        std::string imagePath;
        std::string imageExtension = ".png";
        bool reverse = false;
        bool drawAsImage = false;
        float alphaBegin = -1.0f;
        float alphaEnd = -1.0f;
        Easing::EasingType easing = Easing::Linear;
        bool trigOnSignal = false;
        bool trigEvenOnFirstTime = false;
        bool loop = false;
        bool realTime = false;
    };

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    // nbStep must be 2 or more: the period divides timeMs by nbStep - 1.
    Animation(const std::string& name, DeclarativeUI::SmartComponent* target, const Settings& settings);
    ~Animation() override;

    // Answers whether the target may change its visibility now.
    bool Play(bool visible);
    void SetClock(AnimationClock clock) { mClock = std::move(clock); }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentChanged(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    int32_t GetCounter() const { return mCounter; }
    bool IsCancelled() const { return mCancelled; }
    std::string FrameKey(int32_t index) const;

private:
    DeclarativeUI::SmartComponent* mTarget;
    Settings mSettings;
    int64_t mStartTime = 0;
    bool mVisibilityRequested = false;
    int32_t mCounter = -1;
    bool mRecordedVisibility = false;
    bool mCancelled = false;
    bool mPendingVisibility = false;
    AnimationClock mClock = SteadyAnimationClock();
    boost::signals2::signal<void()> mStarted;
    boost::signals2::signal<void()> mEnded;
    boost::signals2::signal<void()> mLastStep;
};

}  // namespace Quarvin::JuceQuarvinLib
