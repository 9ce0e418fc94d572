#pragma once
// Plays, for several components, a sequence of timed steps; each step moves
// and resizes its component between two rectangles given as fractions of a
// root component, along an easing curve. A parameter may set the direction,
// another switch the animation off. Message thread only.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "UIActions/Animation/AnimationClock.h"
#include "math/Easing.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public juce::Timer
{
public:
    struct Step
    {
        juce::Rectangle<float> initial;
        juce::Rectangle<float> final;
        float duration = 0.0f;
        Easing::EasingType easing = Easing::Linear;
        bool drawAsImage = true;
        bool toFront = false;
    };

    struct RunningStep
    {
        int32_t index = 0;
        int32_t direction = 0;
        juce::Rectangle<float> start{-1.0f, -1.0f, -1.0f, -1.0f};
        juce::Rectangle<float> end{-1.0f, -1.0f, -1.0f, -1.0f};
        float duration = 0.0f;
        Easing::EasingType easing = Easing::Linear;
        bool ticked = false;
        int64_t lastTick = 0;
        double elapsed = 0.0;
        bool active = false;
    };

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    MultipleStepComponentAnimator(const std::string& name, DeclarativeUI::SmartComponent* root,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& paramIds);
    ~MultipleStepComponentAnimator() override;

    // Roles of the bound parameters (-1: none).
    void SetParameterRoles(int64_t disableId, int64_t positionId);
    void SetOneWay(bool on) { mOneWay = on; }
    void AddSequence(DeclarativeUI::SmartComponent* component, std::vector<Step> steps, int64_t initialStep);
    void SetClock(AnimationClock clock) { mClock = std::move(clock); }

    // Starts every sequence: direction 0 backwards, 1 forwards.
    void StartAll(int32_t direction);
    void StartComponent(DeclarativeUI::SmartComponent* component, int32_t direction);
    void StartStep(DeclarativeUI::SmartComponent* component, int32_t direction, int32_t from);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;
    // A bound parameter changed (the Disable or the Position one).
    void UpdateViewFromModel(uint32_t paramId);
    void timerCallback() override;

    const std::map<DeclarativeUI::SmartComponent*, RunningStep>& GetRunningSteps() const { return mRunning; }
    bool IsDisabled() const { return mDisabled; }

    // Set while a tutorial runs: like Disable, components take their step
    // bounds at once, so a tutorial's zones match what is shown.
    bool mTutorialRunning = false;

private:
    // The parameter binding, made only when the element binds parameters.
    class Binding : public DeclarativeUI::IViewControlled
    {
    public:
        Binding(MultipleStepComponentAnimator& owner, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds)
            : IViewControlled(generator, paramIds, nullptr), mOwner(owner)
        {
        }
        void UpdateViewFromModel(uint32_t paramId) override { mOwner.UpdateViewFromModel(paramId); }

    private:
        MultipleStepComponentAnimator& mOwner;
    };

    juce::Rectangle<float> InPixels(const juce::Rectangle<float>& fractions) const;
    void Place(DeclarativeUI::SmartComponent* component, const juce::Rectangle<float>& pixels);
    void Stop();
    bool PlacesAtOnce() const { return mDisabled || mTutorialRunning; }

    DeclarativeUI::SmartComponent* mRoot;
    int64_t mDisableId = -1;
    int64_t mPositionId = -1;
    bool mDisabled = false;
    bool mOneWay = false;
    bool mReady = false;
    bool mDirection = false;
    std::map<DeclarativeUI::SmartComponent*, RunningStep> mRunning;
    std::map<DeclarativeUI::SmartComponent*, std::vector<Step>> mSequences;
    std::map<DeclarativeUI::SmartComponent*, int64_t> mInitialSteps;
    AnimationClock mClock = SteadyAnimationClock();
    boost::signals2::signal<void(int)> mIsRunning;
    boost::signals2::signal<void()> mEnded;
    boost::signals2::signal<void(int)> mDirectionSignal;
    std::unique_ptr<Binding> mBinding;
};

}  // namespace Quarvin::JuceQuarvinLib
