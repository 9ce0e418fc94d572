/*
 * Steps a parameter along a curve, one value per timer tick. Create validates the attributes and
 * builds a FunctionGenerator, which owns the timing, while FunctionCurve holds the place in the
 * period and the last value. On a tick, timerCallback lets FollowControl refresh the period from
 * the second parameter if there is one, takes Next from the curve and writes it, clamped, to the
 * first. Pause and Resume stop and restart the ticks, and ResumeAfter runs the curve through the
 * missed steps before the timer starts again. The order of the ids matters: index 0 is driven,
 * index 1 sets the period.
 */
#include "UIActions/Animation/FunctionGenerator.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "UIActions/Animation/AnimationClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using UIBuilderUtils::AttributeText;
using UIBuilderUtils::GetAttribute;

namespace
{

// A name's index is cast to FunctionCurve::Type, so the order here must match the enum: "sine" at
// index 3 is kSine.
constexpr std::array<const char*, 8> kTypeNames = {"square", "linear",    "exponential", "sine",
                                                   "cosine", "pure-sine", "pure-cosine", "random"};

// One generator for every function generator of the process.
float SharedRandom()
{
    static juce::Random random = [] {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();
    return random.nextFloat();
}

// Converting NaN or a double outside the int32_t range to an integer is undefined, so both are
// dealt with before the cast. The bounds are doubles because a float cannot hold 2147483647
// exactly.
int32_t ClampedTime(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

// ---- Curve ------------------------------------------------------------------------------

int32_t FunctionCurve::TypeFromName(const std::string& name)
{
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (name == kTypeNames[i])
            return static_cast<int32_t>(i);
    return -1;
}

// mValue begins at the end the curve starts from. For the square it also decides the first tick,
// since the square flips the last value: without reverse, the first value is max.
FunctionCurve::FunctionCurve(Type type, float min, float max, bool reverse, int32_t increments)
    : mType(type), mTypeInUse(type), mMin(min), mMax(max), mReverse(reverse), mIncrements(increments),
      mValue(reverse ? max : min)
{
}

// mCounter is kept, so a changed period does not restart the curve; if the counter is already past
// the new length, the following Next wraps. mType remembers the configured shape, so a curve
// squared by a short period gets its shape back when the period grows again.
void FunctionCurve::SetIncrements(int32_t increments, bool squareWhenShort)
{
    mIncrements = increments;
    if (squareWhenShort)
        mTypeInUse = increments > 1 ? mType : kSquare;
}

float FunctionCurve::CurveAt(int32_t c) const
{
    // Increments may be 0, and n divides below.
    const float n = static_cast<float>(std::max(mIncrements, 1));
    const float range = mMax - mMin;
    const float angle = static_cast<float>(c) * 6.2831855f / n;
    switch (mTypeInUse)
    {
        case kSquare:
            // Depends on the last value and not on c, so the square changes side on each tick,
            // whatever the period.
            return mValue == mMin ? mMax : mMin;
        case kLinear:
            return mReverse ? mMax + (mMin - mMax) * static_cast<float>(c) / n
                            : mMin + range * static_cast<float>(c) / n;
        case kExponential:
        {
            // The exponent ends at -5, so over a range of 0 to 1 the last step reaches about 0.993
            // and not 1.
            const float e = std::exp(-5.0f * static_cast<float>(c) / n);
            return std::clamp(mReverse ? mMin + range * e : mMin + range * (1.0f - e), mMin, mMax);
        }
        case kSine:
            // With min 0.2 and max 0.8 a quarter period gives (1.0 + 0.6) / 2 = 0.8, so the wave
            // stays between the two.
            return (mMin + mMax + range * std::sin(angle)) / 2.0f;
        case kCosine:
            return (mMin + mMax + range * std::cos(angle)) / 2.0f;
        case kPureSine:
            // The limits count here through their distance alone: 0.2 to 0.8 swings from -0.6 to
            // 0.6.
            return range * std::sin(angle);
        case kPureCosine:
            return range * std::cos(angle);
        case kRandom:
        default:
            return mValue;
    }
}

// The first pass uses counters 0 to mIncrements. The wrap then sets its value directly and puts
// the counter at 1, as that call took the place of counter 0. Linear from 0 to 1 with 4 increments
// gives 0, 0.25, 0.5, 0.75, 1, 0, 0.25 and so on, a cycle of 5 calls.
float FunctionCurve::Next(const std::function<float()>& random)
{
    if (mCounter > mIncrements)
    {
        switch (mTypeInUse)
        {
            case kCosine:
                mValue = mMax;
                break;
            case kSine:
                mValue = (mMin + mMax) / 2.0f;
                break;
            case kSquare:
                mValue = mValue == mMin ? mMax : mMin;
                break;
            default:
                mValue = mReverse ? mMax : mMin;
                break;
        }
        mCounter = 1;
        return mValue;
    }
    mValue = mTypeInUse == kRandom ? mMin + (mMax - mMin) * random() : CurveAt(mCounter);
    ++mCounter;
    return mValue;
}

// ---- Action ------------------------------------------------------------------------------

DeclarativeUI::ISmartComponentListener* FunctionGenerator::Create(xml_tools::Node* node, const std::string& name,
                                                                 SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    // A single id may come in paramId with the list empty; the code below reads just the list.
    if (ids.empty() && parameters.paramId != DeclarativeUI::IViewControlled::kNoParam)
        ids.push_back(parameters.paramId);
    const auto required = [&](const char* attribute) {
        const auto* found = GetAttribute(attribute, node);
        ThrowRequiredAttributeMissing(found, __FILE__, __LINE__, attribute);
        return AttributeText(found);
    };
    Settings settings;
    settings.incrementTime = LeadingInteger(required("increment-time"));
    settings.functionTime = LeadingInteger(required("function-time"));
    // The timer period, and the divisor of the period in ticks.
    if (settings.incrementTime <= 0)
        throw CException("Invalid increment time for this action", __FILE__, __LINE__);
    // Leaves room for at least 2 ticks per period: with function-time 100 an increment of 50 is
    // refused, and 49 gives floor(100 / 49) = 2. A zero or negative function-time is turned away
    // as well.
    if (settings.incrementTime >= settings.functionTime / 2)
        throw CException("Invalid increment time for this action", __FILE__, __LINE__);
    const std::string typeName = required("function-type");
    const int32_t type = FunctionCurve::TypeFromName(typeName);
    if (type < 0)
        throw CException("Invalid function type : " + typeName, __FILE__, __LINE__);
    settings.type = static_cast<FunctionCurve::Type>(type);
    if (const auto* reverse = GetAttribute("reverse", node))
        settings.reverse = xml_tools::ParseBool(AttributeText(reverse), "function-generator", "reverse");
    if (const auto* maxTime = GetAttribute("max-time", node))
        settings.maxTime = LeadingInteger(AttributeText(maxTime));
    // min-val makes max-val mandatory. Without min-val the range stays 0 to 1 and max-val is not
    // read.
    if (const auto* minVal = GetAttribute("min-val", node))
    {
        const double min = LeadingNumber(AttributeText(minVal));
        const double max = LeadingNumber(required("max-val"));
        if (max < min)
            throw CException("Invalid range : min is higher than max", __FILE__, __LINE__);
        settings.min = static_cast<float>(std::max(min, 0.0));
        settings.max = static_cast<float>(std::min(max, 1.0));
    }
    if (const auto* paused = GetAttribute("paused", node))
        settings.paused = xml_tools::ParseBool(AttributeText(paused), "function-generator", "paused");
    if (ids.size() >= 3)
        throw CException("Too many parameters attached to this function, only 2 parameters can be used", __FILE__,
                         __LINE__);
    // A tick writes to mIds[0] without a check, so an empty list must not get past here.
    if (ids.empty())
        throw CException("[function-generator] " + name + ": no parameter to drive", __FILE__, __LINE__);
    return new FunctionGenerator(name, shared.generator, ids, settings);
}

FunctionGenerator::FunctionGenerator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, const Settings& settings)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mIds(paramIds),
      mSettings(settings), mFunctionTime(settings.functionTime),
      mCurve(settings.type, settings.min, settings.max, settings.reverse, 0)
{
    // With a second parameter the control sets the period from the start, and function-time plays
    // no further part.
    if (mIds.size() == 2)
        mFunctionTime = PeriodFromControl();
    mCurve.SetIncrements(static_cast<int32_t>(std::floor(static_cast<double>(mFunctionTime) / settings.incrementTime)),
                         false);
    RegisterSlot<void()>("Pause", DeclarativeUI::e_void_void, [this] { Pause(); });
    RegisterSlot<void()>("Resume", DeclarativeUI::e_void_void, [this] { Resume(); });
    // Pause notes the time, so for a generator created paused the whole wait until Resume counts
    // as missed steps.
    if (settings.paused)
        Pause();
    else
        StartTicks();
}

FunctionGenerator::~FunctionGenerator()
{
    // Disconnected before the timers stop, as a late Resume signal would start one again.
    DisconnectAllIncoming();
    mFrameTicks.stopTimer();
    mOwnTicks.stopTimer();
}

void FunctionGenerator::StartTicks()
{
    // The increment time is fixed, so the same one of the two timers is chosen each time. Pause
    // stops both and need not know which.
    if (mSettings.incrementTime >= DeclarativeUI::kFrameIntervalMs)
        mFrameTicks.startTimer(mSettings.incrementTime);
    else
        mOwnTicks.startTimer(mSettings.incrementTime);
}

void FunctionGenerator::Pause()
{
    if (mPaused)
        return;
    mPaused = true;
    mPausedAt = juce::Time::getMillisecondCounterHiRes();
    mFrameTicks.stopTimer();
    mOwnTicks.stopTimer();
}

void FunctionGenerator::Resume()
{
    if (mPaused)
        ResumeAfter(juce::Time::getMillisecondCounterHiRes() - mPausedAt);
}

void FunctionGenerator::ResumeAfter(double pausedMs)
{
    if (!mPaused)
        return;
    mPaused = false;
    try
    {
        // With 40 ms steps a pause of 130 ms gives 3 missed steps and carries 10 ms; a further
        // pause of 30 ms then makes 40 ms, one more step. Without the carry, many short pauses
        // would put the curve behind. A negative or non-finite length counts as 0.
        const double total = mCarriedMs + (std::isfinite(pausedMs) ? std::max(0.0, pausedMs) : 0.0);
        const double step = static_cast<double>(mSettings.incrementTime);
        double missed = std::floor(total / step);
        mCarriedMs = total - missed * step;
        if (missed > 0.0)
        {
            // The control is read once, so all missed steps use the period it asks for now.
            FollowControl(true);
            // Once in its cycle the curve repeats every increments + 1 steps,
            // the square every two: past one double period only the rest
            // matters. (A cycle of a million steps is left where it got to.)
            const double period = 2.0 * (static_cast<double>(std::max(mCurve.GetIncrements(), 0)) + 1.0);
            // With 4 increments the double period is 10, so 37 missed steps become 10 + 7 = 17.
            if (missed > period)
                missed = period + std::fmod(missed - period, period);
            // Bounds the loop at 1048576 steps, as it holds up the message thread while it runs.
            missed = std::min(missed, double(1 << 20));
            float value = mCurve.GetValue();
            for (int64_t i = 0; i < static_cast<int64_t>(missed); ++i)
                value = mCurve.Next(SharedRandom);
            // One write with the final value: the steps in between are not sent.
            SetValue(mIds[0], true, std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f));
        }
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
    // Placed after the catch, so a failed catch-up is logged and the generator still runs on.
    StartTicks();
}

void FunctionGenerator::FollowControl(bool squareWhenShort)
{
    if (mIds.size() != 2)
        return;
    mFunctionTime = PeriodFromControl();
    mCurve.SetIncrements(static_cast<int32_t>(std::floor(static_cast<double>(mFunctionTime) / mSettings.incrementTime)),
                         squareWhenShort);
}

// A control at 1 gives increment-time, at 0 max-time. With 40 and 10000, a control at 0.5 gives 40
// + 0.5 * 9960 = 5020 ms, which FollowControl turns into 125 increments. At 1 there is a single
// increment, so the curve squares.
int32_t FunctionGenerator::PeriodFromControl()
{
    const float v = std::clamp(GetParamValue(mIds[1]), 0.0f, 1.0f);
    return ClampedTime(static_cast<float>(mSettings.incrementTime) +
                       (1.0f - v) * (static_cast<float>(mSettings.maxTime) - static_cast<float>(mSettings.incrementTime)));
}

// Both timers land here. An exception is logged so that it does not escape into the timer that
// called.
void FunctionGenerator::timerCallback()
{
    try
    {
        FollowControl(true);
        const float value = mCurve.Next(SharedRandom);
        // The offset-free curves swing below 0; the host takes 0..1 only.
        SetValue(mIds[0], true, std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f));
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib
