/*
 * Runs a stepped animation on one component from a timer. Create checks the settings, and the
 * constructor loads the frames and registers as a listener of the target. A visibility request
 * reaches Play, at once or later through TrigAnimation, while a button switch goes straight to
 * timerCallback, which draws a step, rearms the timer and finally ends the run. mCounter holds the
 * next step, or -1 when idle; mRecordedVisibility holds the last visibility accepted and decides
 * whether the target is hidden at the end.
 */
#include "UIActions/Animation/Animation.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "Widgets/Button.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::AttributeText;
using UIBuilderUtils::GetAttribute;

DeclarativeUI::ISmartComponentListener* Animation::Create(xml_tools::Node* node, const std::string& name,
                                                         SShared& shared)
{
    const auto required = [&](const char* attribute) {
        const auto* found = GetAttribute(attribute, node);
        ThrowRequiredAttributeMissing(found, __FILE__, __LINE__, attribute);
        return AttributeText(found);
    };
    // An absent attribute reads as false without being parsed.
    const auto flag = [&](const char* attribute) {
        const auto* found = GetAttribute(attribute, node);
        return found && xml_tools::ParseBool(AttributeText(found), "animation", attribute);
    };
    const std::string targetName = ReplaceConstants(required("component"), shared.stringConstants);
    const auto target = shared.namedComponents.find(targetName);
    if (target == shared.namedComponents.end() || !target->second)
        throw CException("[animation] " + name + ": component " + targetName + " not found", "Create", __LINE__);
    Settings settings;
    settings.timeMs = LeadingInteger(required("time-ms"));
    settings.nbStep = LeadingInteger(required("nb-step"));
    const std::string type = required("type");
    // The period is time-ms / (nb-step - 1).
    if (settings.nbStep <= 1 || settings.timeMs < 0)
        throw CException("[animation] " + name + ": nb-step must be 2 or more and time-ms not negative", "Create",
                         __LINE__);
    // Frame files are numbered from 1, and img-ext is given without its dot: path "fade" with
    // three steps needs fade1.png to fade3.png. A missing file fails the build here, before any
    // listener is registered.
    if (const auto* path = GetAttribute("img-path", node))
    {
        if (const auto* extension = GetAttribute("img-ext", node))
            settings.imageExtension = "." + AttributeText(extension);
        settings.imagePath = ReplaceConstants(AttributeText(path), shared.stringConstants);
        auto* images = QuarvinImageManager::GetInstance();
        for (int32_t i = 1; i <= settings.nbStep; ++i)
        {
            const std::string file = settings.imagePath + std::to_string(i) + settings.imageExtension;
            std::string located;
            if (!images->FindImageFile(file, located, false, false))
                throw CException("Can't find image " + file + " for animation. ", "GetAnimationAttributes", __LINE__);
        }
    }
    settings.reverse = flag("reverse");
    const bool fading = GetAttribute("alpha-fading", node) != nullptr;
    if (fading)
        flag("alpha-fading");
    settings.drawAsImage = flag("draw-as-image");
    // Every type but show fades from opaque to transparent. An explicit alpha-begin or alpha-end
    // read below replaces its end of this range.
    if (fading)
    {
        settings.alphaBegin = type == "show" ? 0.0f : 1.0f;
        settings.alphaEnd = type == "show" ? 1.0f : 0.0f;
    }
    if (const auto* begin = GetAttribute("alpha-begin", node))
        settings.alphaBegin = static_cast<float>(LeadingNumber(AttributeText(begin)));
    if (const auto* end = GetAttribute("alpha-end", node))
        settings.alphaEnd = static_cast<float>(LeadingNumber(AttributeText(end)));
    if (const auto* easing = GetAttribute("easing", node))
        settings.easing = Easing::EasingTypeFromString(AttributeText(easing));
    settings.trigOnSignal = flag("trig-on-signal");
    settings.trigEvenOnFirstTime = flag("trig-even-on-first-time");
    settings.loop = flag("loop");
    settings.realTime = flag("real-time");
    // These two types start from onSmartComponentChanged, which reads a toggle state, so the
    // target has to be a Button.
    if (type == "on" || type == "off")
    {
        if (!dynamic_cast<Button*>(target->second))
            throw CException(name + " should be a button to have access to type on or off", "Create", __LINE__);
        settings.type = type == "on" ? Type::kOn : Type::kOff;
    }
    else if (type == "show" || type == "hide")
        settings.type = type == "show" ? Type::kShow : Type::kHide;
    else
        throw CException("Type not known for animation " + name + ". Enabled are show or hide", "Create", __LINE__);
    return new Animation(name, target->second, settings);
}

// The recorded visibility starts as the target's current one, so with trig-even-on-first-time a
// first request that changes nothing is still recognised as such.
Animation::Animation(const std::string& name, SmartComponent* target, const Settings& settings)
    : ISmartComponentListener(name), mTarget(target), mSettings(settings),
      mRecordedVisibility(target && target->isVisible())
{
    // Keeps the divisions by nbStep - 1 valid for callers that construct directly, without the
    // check in Create.
    mSettings.nbStep = std::max(2, mSettings.nbStep);
    if (mTarget)
    {
        mTarget->AddListener(this);
        if (!mSettings.imagePath.empty())
            for (int32_t i = 0; i < mSettings.nbStep; ++i)
            {
                // Frames are keyed in playing order, so reverse matters only here: with 5 steps,
                // frame 0 takes file 5 and frame 4 takes file 1.
                const int32_t file = mSettings.reverse ? mSettings.nbStep - i : i + 1;
                mTarget->LoadImage(FrameKey(i), mSettings.imagePath + std::to_string(file) + mSettings.imageExtension,
                                   false);
            }
    }
    RegisterSignal("AnimationStarted", DeclarativeUI::e_void_void, &mStarted);
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mEnded);
    RegisterSignal("AnimationLastStep", DeclarativeUI::e_void_void, &mLastStep);
    // Plays the visibility last held back by onSmartComponentVisibilityChanging; without
    // trig-on-signal the slot does nothing.
    RegisterSlot<void()>("TrigAnimation", DeclarativeUI::e_void_void, [this] {
        try
        {
            // Play needs the target; after it went there is nothing to show.
            if (mSettings.trigOnSignal && mTarget)
                Play(mPendingVisibility);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
        }
    });
    // Only raises a flag that Play reads, so a run already in progress continues to its end.
    RegisterSlot<void()>("CancelAnimation", DeclarativeUI::e_void_void, [this] { mCancelled = true; });
    RegisterSlot<void()>("ResetAnimationCancelled", DeclarativeUI::e_void_void, [this] { mCancelled = false; });
}

Animation::~Animation()
{
    // The registered slots capture this, so incoming connections are cut before the members go.
    DisconnectAllIncoming();
    stopTimer();
}

std::string Animation::FrameKey(int32_t index) const
{
    // The listener name in the key keeps apart the frames of differently named animations on one
    // target.
    return GetListenerName() + "img-path" + std::to_string(index);
}

// Returning true lets the target change its visibility itself; false means that the animation
// handles the change or that there is none to make.
bool Animation::onSmartComponentVisibilityChanging(SmartComponent*, bool visible)
{
    // The first request normally sets the initial state, so it is recorded and passed through
    // without animating.
    if (!mVisibilityRequested)
    {
        mVisibilityRequested = true;
        if (!mSettings.trigEvenOnFirstTime)
        {
            mRecordedVisibility = visible;
            return true;
        }
    }
    // A repeated request is refused, so a second hide during a running hide neither restarts it
    // nor cuts it short.
    if (visible == mRecordedVisibility)
        return false;
    if (!mSettings.trigOnSignal)
        return Play(visible);
    mPendingVisibility = visible;
    // The direction this type does not animate goes through at once; the other one waits for
    // TrigAnimation.
    if ((mSettings.type == Type::kHide && visible) || (mSettings.type == Type::kShow && !visible))
    {
        mRecordedVisibility = visible;
        return true;
    }
    return false;
}

bool Animation::Play(bool visible)
{
    if (!mTarget)
        return true;
    // A cancel is used up by the one request it blocks; the next one plays again.
    if (mCancelled)
    {
        mCancelled = false;
        return false;
    }
    // Fetches all frames before the start time is taken, so time spent here does not count towards
    // a real-time run.
    if (!mSettings.imagePath.empty())
        for (int32_t i = 0; i < mSettings.nbStep; ++i)
            mTarget->GetImage(FrameKey(i));
    mRecordedVisibility = visible;
    CLog::Log("gui", CLog::kNotice, "I'm visible ", visible ? 1 : 0, " :", mTarget->getName().toStdString(),
              " for animation ", GetListenerName());
    mCounter = 0;
    mStartTime = mClock();
    stopTimer();
    if (visible)
    {
        // The qualified call bypasses any override in SmartComponent. The target has to be visible
        // before a show can be seen, so Play makes the change itself and answers false.
        mTarget->juce::Component::setVisible(true);
        if (mSettings.type == Type::kHide)
            return true;
        if (mSettings.type != Type::kShow)
            return false;
    }
    else if (mSettings.type != Type::kHide)
        return true;
    // Snapshot mode stays on for the whole run; timerCallback switches it off at the end.
    if (mSettings.drawAsImage)
        mTarget->SetSnapshotMode(true);
    mStarted();
    // Draws step 0 now instead of one period later. The false below keeps a hiding target on
    // screen until the last tick hides it.
    timerCallback();
    return false;
}

void Animation::timerCallback()
{
    if (!mTarget)
        return;
    try
    {
        const int32_t n = mSettings.nbStep;
        // A tick that arrives after the end (the timer is stopped there).
        if (mCounter < 0)
            return;
        int32_t step = mCounter;
        // The step follows elapsed time, so late ticks skip steps instead of lengthening the run:
        // with 5 steps in 200 ms, 90 ms gives 2.25, hence step 2. From 200 ms on the result is 5,
        // which ends the run.
        if (mSettings.realTime && mSettings.timeMs > 0)
        {
            const float elapsed = static_cast<float>(mClock() - mStartTime);
            const float exact = static_cast<float>(n) * elapsed / static_cast<float>(mSettings.timeMs);
            step = static_cast<int32_t>(std::clamp(exact, 0.0f, static_cast<float>(n)));
            mCounter = step;
        }
        if (step >= 0 && step < n)
        {
            if (step == n - 1)
                mLastStep();
            // Both ends default to -1, which means no fading; setting just one of them leaves the
            // opacity alone.
            if (mSettings.alphaBegin >= 0.0f && mSettings.alphaEnd >= 0.0f)
            {
                // The range is reached exactly at both ends: from 0 to 1 in 5 steps, step 2 gives
                // 0.5 and step 4 gives 1. The easing is then applied to this opacity.
                const float t = mSettings.alphaBegin + (mSettings.alphaEnd - mSettings.alphaBegin) *
                                                           static_cast<float>(step) / static_cast<float>(n - 1);
                const float eased = Easing::Ease(mSettings.easing, t);
                // Clamping would let NaN through, so a result that is not finite shows the target
                // opaque.
                mTarget->setAlpha(std::isfinite(eased) ? std::clamp(eased, 0.0f, 1.0f) : 1.0f);
            }
            if (!mSettings.imagePath.empty() && !mSettings.drawAsImage)
                mTarget->SetReplacementImage(mTarget->GetImage(FrameKey(step)));
            mTarget->repaint();
            mCounter = step + 1;
            // 200 ms in 5 steps gives a 50 ms period. The division can yield 0, as with 3 ms in 10
            // steps, hence the minimum of 1.
            startTimer(std::max(1, mSettings.timeMs / (n - 1)));
            return;
        }
        mEnded();
        // Marks the run as over. This has to precede the loop restart below, where Play sets the
        // counter again.
        mCounter = -1;
        if (mSettings.drawAsImage)
            mTarget->SetSnapshotMode(false);
        stopTimer();
        // Carries out the hide that Play postponed, again past any SmartComponent override.
        if (!mRecordedVisibility)
            mTarget->juce::Component::setVisible(false);
        // Restarting through Play means a cancel raised during this pass stops the loop here.
        if (mSettings.loop)
            Play(mRecordedVisibility);
        else
        {
            mTarget->SetReplacementImage({});
            mTarget->repaint();
        }
    }
    catch (const std::exception& error)
    {
        // Stopping the timer keeps a failing step from logging the same error on every tick.
        stopTimer();
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
}

void Animation::onSmartComponentChanged(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (!button || !mTarget)
        return;
    const bool on = button->GetToggleState();
    // Starts without Play, so a switch neither emits AnimationStarted nor uses up a pending
    // cancel.
    if ((on && mSettings.type == Type::kOn) || (!on && mSettings.type == Type::kOff))
    {
        mCounter = 0;
        stopTimer();
        timerCallback();
    }
}

void Animation::onSmartComponentBeingDeleted(SmartComponent*)
{
    // The animation can outlive its target: the null pointer makes Play, timerCallback and the
    // button handler return early.
    stopTimer();
    mTarget = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib
