#pragma once
// An opening or closing animation over a panel that leaves the real widgets
// alone: fake copies of knobs travel between the centre and the real values,
// fake copies of other components fade in or out, inside a target overlay.
// Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Slider;

// Paints the real knob's images at its own value.
class FakeSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeSlider(Slider* real);
    void PaintSmartComponent(juce::Graphics& g) override;
    Slider* GetReal() const { return mReal; }

    float mTarget = 0.0f;
    float mStart = 1.0f;
    float mCurrent = 1.0f;

private:
    Slider* mReal;
};

// Paints like its real component, with its own opacity.
class FakeComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeComponent(DeclarativeUI::SmartComponent* real);
    void PaintSmartComponent(juce::Graphics& g) override;
    DeclarativeUI::SmartComponent* GetReal() const { return mReal; }

private:
    DeclarativeUI::SmartComponent* mReal;
};

class KnobMover : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer
{
public:
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    // nbStep must be 1 or more: the period divides timeMs by it.
    KnobMover(const std::string& name, DeclarativeUI::SmartComponent* target, int32_t timeMs, int32_t nbStep,
              bool show);
    ~KnobMover() override;

    void GetComponents(xml_tools::Node* node, SShared& shared);
    void StartAnimation();
    void StopAnimation();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeSliders() const { return mFakeSliders; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const { return mFakeComponents; }
    int32_t GetStepCounter() const { return mStep; }
    // The position a knob shows: its value through its discrete steps and reverse.
    static float DisplayedPosition(Slider* real);

private:
    void DeleteFakes();

    DeclarativeUI::SmartComponent* mTarget;
    int32_t mTimeMs;
    int32_t mNbStep;
    bool mShow;
    int32_t mStep = 0;
    std::vector<std::unique_ptr<FakeSlider>> mFakeSliders;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    boost::signals2::signal<void()> mEnded;
    boost::signals2::signal<void()> mLastStep;
};

}  // namespace Quarvin::JuceQuarvinLib
