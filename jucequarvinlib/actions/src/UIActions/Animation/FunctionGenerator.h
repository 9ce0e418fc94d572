#pragma once
// Drives a parameter with a periodic function of time: every increment-time
// milliseconds the next value of the curve is written as a widget would. An
// optional second parameter sets the period between increment-time and
// max-time. Paused (its "Pause" slot, or paused="1" until "Resume"), it
// wakes nothing; resumed, it takes the steps it missed at once, so that what
// it drives shows what it would have shown had it run. Message thread only.

#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// The curve alone: one call of Next per timer tick.
class FunctionCurve
{
public:
    enum Type : int32_t
    {
        kSquare = 0,
        kLinear = 1,
        kExponential = 2,
        kSine = 3,
        kCosine = 4,
        kPureSine = 5,
        kPureCosine = 6,
        kRandom = 7,
    };
    // -1 for a name outside the table.
    static int32_t TypeFromName(const std::string& name);

    FunctionCurve(Type type, float min, float max, bool reverse, int32_t increments);
    // The value of the next tick; random values come from random().
    float Next(const std::function<float()>& random);
    // A new period length (in ticks); below 2 the curve squares.
    void SetIncrements(int32_t increments, bool squareWhenShort);

    float GetValue() const { return mValue; }
    int32_t GetIncrements() const { return mIncrements; }
    Type GetTypeInUse() const { return mTypeInUse; }

private:
    float CurveAt(int32_t c) const;

    Type mType;
    Type mTypeInUse;
    float mMin;
    float mMax;
    bool mReverse;
    int32_t mIncrements;
    int32_t mCounter = 0;
    float mValue;
};

class FunctionGenerator : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots
{
public:
    struct Settings
    {
        int32_t incrementTime = 0;
        int32_t functionTime = 0;
        int32_t maxTime = 10000;
        FunctionCurve::Type type = FunctionCurve::kSquare;
        bool reverse = false;
        float min = 0.0f;
        float max = 1.0f;
        bool paused = false;
    };

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    FunctionGenerator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, const Settings& settings);
    ~FunctionGenerator() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // Values that others write do not change the generator.
    void UpdateViewFromModel(uint32_t) override {}
    // One tick: the next value of the curve.
    void timerCallback();
    bool isTimerRunning() const { return mFrameTicks.isTimerRunning() || mOwnTicks.isTimerRunning(); }
    void Pause();
    void Resume();
    // Resume's work once it knows how long the pause lasted.
    void ResumeAfter(double pausedMs);
    int getTimerInterval() const { return mSettings.incrementTime; }

    const FunctionCurve& GetCurve() const { return mCurve; }
    int32_t GetFunctionTime() const { return mFunctionTime; }

private:
    // Ticks of a frame or longer ride on the shared frame clock, which keeps
    // their pace and wakes nothing of its own; shorter ones, which a frame
    // would slow down, keep a timer of their own.
    struct FrameTicks final : DeclarativeUI::ClockedTimer
    {
        explicit FrameTicks(FunctionGenerator& owner) : mOwner(owner) {}
        void timerCallback() override { mOwner.timerCallback(); }
        FunctionGenerator& mOwner;
    };
    struct OwnTicks final : juce::Timer
    {
        explicit OwnTicks(FunctionGenerator& owner) : mOwner(owner) {}
        void timerCallback() override { mOwner.timerCallback(); }
        FunctionGenerator& mOwner;
    };

    int32_t PeriodFromControl();
    void StartTicks();
    // The period from the control, as each tick reads it.
    void FollowControl(bool squareWhenShort);

    std::vector<uint32_t> mIds;
    Settings mSettings;
    int32_t mFunctionTime;
    FunctionCurve mCurve;
    FrameTicks mFrameTicks{*this};
    OwnTicks mOwnTicks{*this};
    bool mPaused = false;
    double mPausedAt = 0.0;
    // Pause time short of a step, carried to the next resume.
    double mCarriedMs = 0.0;
};

}  // namespace Quarvin::JuceQuarvinLib
