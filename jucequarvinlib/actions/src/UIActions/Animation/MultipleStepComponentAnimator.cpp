/*
 * Plays XML-described move sequences on several components at once, driven by one 40 ms timer.
 * Create turns the node into per-component step lists, and StartAll gives each component that can
 * run a record in mRunning. timerCallback then advances the records and calls StartStep to move a
 * finished one on to its neighbouring step. When no record is active, the map is cleared and Stop
 * sends the end signals. The maps are keyed by raw component pointers, so the deletion callback
 * must drop them. Position changes start nothing until onAllGUILoaded has run.
 */
#include "UIActions/Animation/MultipleStepComponentAnimator.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::AttributeText;
using UIBuilderUtils::GetAttribute;
using UIBuilderUtils::NodeName;

namespace
{

// Missing position and size attributes read as 0. The valid flag reports only whether time-ms was
// present, and Create drops the step when it is false.
MultipleStepComponentAnimator::Step ReadStep(xml_tools::Node* node, const SShared& shared, bool& valid)
{
    MultipleStepComponentAnimator::Step step;
    const auto fraction = [&](const char* name) {
        const auto* found = GetAttribute(name, node);
        return found ? static_cast<float>(UIBuilderUtils::EvaluateAttribute(found, shared.numericConstants)) : 0.0f;
    };
    step.initial = {fraction("initial-pos-x"), fraction("initial-pos-y"), fraction("initial-width"),
                    fraction("initial-height")};
    step.final = {fraction("final-pos-x"), fraction("final-pos-y"), fraction("final-width"), fraction("final-height")};
    if (const auto* easing = GetAttribute("easing", node))
        step.easing = Easing::EasingTypeFromString(AttributeText(easing));
    if (const auto* toFront = GetAttribute("to-front", node))
        step.toFront = xml_tools::ParseBool(AttributeText(toFront), "step", "to-front");
    if (const auto* image = GetAttribute("draw-as-image", node))
        step.drawAsImage = xml_tools::ParseBool(AttributeText(image), "step", "draw-as-image");
    const auto* time = GetAttribute("time-ms", node);
    valid = time != nullptr;
    // A negative duration would run the curve backwards.
    step.duration = valid ? static_cast<float>(std::max(0.0, LeadingNumber(AttributeText(time)))) : 0.0f;
    return step;
}

float Limited(float from, float to, float eased)
{
    const float start = std::trunc(from);
    const float target = std::trunc(to);
    const float value = std::trunc(start + (target - start) * eased);
    return target >= start ? std::min(value, target) : std::max(value, target);
}

}  // namespace

DeclarativeUI::ISmartComponentListener* MultipleStepComponentAnimator::Create(xml_tools::Node* node,
                                                                             const std::string& name, SShared& shared)
{
    SmartComponent* root = shared.rootComponent;
    if (const auto* component = GetAttribute("component", node))
    {
        const std::string rootName = AttributeText(component);
        const auto it = shared.namedComponents.find(rootName);
        // A name registered with a null component is treated like an unknown name.
        root = it == shared.namedComponents.end() ? nullptr : it->second;
        if (!root)
            throw CException("The Animator root component " + rootName + " has not been found.", __FILE__, __LINE__);
    }
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    int64_t disableId = -1;
    int64_t positionId = -1;
    // Without a parameter list, the single bound parameter, if there is one, acts as the Disable
    // switch and no Position role exists.
    if (ids.empty())
    {
        if (parameters.paramId != DeclarativeUI::IViewControlled::kNoParam)
        {
            ids.push_back(parameters.paramId);
            disableId = parameters.paramId;
        }
    }
    else
    {
        // Names and ids are matched by index below, so a shorter name list would be read past its
        // end.
        if (parameters.paramNames.size() < ids.size())
            throw CException("[MultipleStepComponentAnimator] " + name + ": every parameter needs a name", __FILE__,
                             __LINE__);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            // Disable is tested first, so a name holding both words becomes the Disable parameter.
            // If several names match a role, the last one wins. An id matching neither stays
            // bound, but UpdateViewFromModel ignores its changes.
            if (parameters.paramNames[i].find("Disable") != std::string::npos)
                disableId = ids[i];
            else if (parameters.paramNames[i].find("Position") != std::string::npos)
                positionId = ids[i];
        }
    }
    // The unique_ptr frees the animator if a later check throws. Only the release at the end hands
    // ownership to the caller.
    auto animator = std::make_unique<MultipleStepComponentAnimator>(name, root, shared.generator, ids);
    animator->SetParameterRoles(disableId, positionId);
    if (const auto* oneWay = GetAttribute("is-one-way", node))
        animator->SetOneWay(xml_tools::GetBoolAttributeWithConstants(oneWay, NodeName(node), shared.numericConstants));
    for (auto* child = node->first_node("smartcomponent"); child; child = child->next_sibling("smartcomponent"))
    {
        const auto* title = GetAttribute("title", child);
        ThrowRequiredAttributeMissing(title, __FILE__, __LINE__, "title");
        const std::string componentName = ReplaceConstants(AttributeText(title), shared.stringConstants);
        const auto it = shared.namedComponents.find(componentName);
        if (it == shared.namedComponents.end() || !it->second)
            throw CException("[MultipleStepComponentAnimator] Unknown component " + componentName, __FILE__, __LINE__);
        const int64_t initialStep = DeclarativeUI::GetBoundedAttribute<int64_t>(
            "init-step", child, nullptr, -1, shared.numericConstants, std::numeric_limits<int64_t>::max());
        std::vector<Step> steps;
        for (auto* stepNode = child->first_node("step"); stepNode; stepNode = stepNode->next_sibling("step"))
        {
            bool valid = false;
            Step step = ReadStep(stepNode, shared, valid);
            // Dropped steps take no index. If the second of three step elements lacks time-ms,
            // init-step 1 means the third element.
            if (valid)
                steps.push_back(step);
        }
        animator->AddSequence(it->second, std::move(steps), initialStep);
    }
    return animator.release();
}

MultipleStepComponentAnimator::MultipleStepComponentAnimator(const std::string& name, SmartComponent* root,
                                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                                             const std::vector<uint32_t>& paramIds)
    : ISmartComponentListener(name), mRoot(root)
{
    if (!paramIds.empty())
        mBinding = std::make_unique<Binding>(*this, generator, paramIds);
    RegisterSignal("mscompanim_isrunning", DeclarativeUI::e_void_int, &mIsRunning);
    RegisterSignal("mscompanim_ended", DeclarativeUI::e_void_void, &mEnded);
    RegisterSignal("mscompanim_direction", DeclarativeUI::e_void_int, &mDirectionSignal);
    // Exceptions are logged here so that they do not travel back into whoever emitted the
    // connected signal. Numbers above 1 become 1 because StartStep moves up the list only for
    // exactly 1.
    const auto guarded = [this](int direction) {
        try
        {
            StartAll(std::min(direction, 1));
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
        }
    };
    RegisterSlot<void(int)>("animate", DeclarativeUI::e_void_int, guarded);
    RegisterSlot<void()>("animateVoid", DeclarativeUI::e_void_void, [guarded] { guarded(1); });
    if (mRoot)
        mRoot->AddListener(this);
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    // Incoming connections are cut before the timer stops, so no slot can call StartAll and start
    // it again.
    DisconnectAllIncoming();
    stopTimer();
}

void MultipleStepComponentAnimator::SetParameterRoles(int64_t disableId, int64_t positionId)
{
    mDisableId = disableId;
    mPositionId = positionId;
}

// A null component is ignored, and a second call for the same component replaces its steps. The
// animator listens to the component so that it can forget the pointer on deletion.
void MultipleStepComponentAnimator::AddSequence(SmartComponent* component, std::vector<Step> steps,
                                                int64_t initialStep)
{
    if (!component)
        return;
    mSequences[component] = std::move(steps);
    mInitialSteps[component] = initialStep;
    component->AddListener(this);
}

// Fractions are scaled by the root's size at the time of the call: in an 800 by 600 root, (0.25,
// 0.5, 0.5, 0.25) becomes (200, 300, 400, 150). StartStep stores the result, so a root resized
// during a step affects only the steps started later. Without a root, the rectangle is all zeros.
juce::Rectangle<float> MultipleStepComponentAnimator::InPixels(const juce::Rectangle<float>& f) const
{
    const float w = mRoot ? static_cast<float>(mRoot->getWidth()) : 0.0f;
    const float h = mRoot ? static_cast<float>(mRoot->getHeight()) : 0.0f;
    return {f.getX() * w, f.getY() * h, f.getWidth() * w, f.getHeight() * h};
}

void MultipleStepComponentAnimator::Place(SmartComponent* component, const juce::Rectangle<float>& pixels)
{
    // The limit keeps huge values within int before the cast, and also keeps x plus width at
    // 2,000,000,000 or less, which still fits.
    const auto whole = [](float v) { return static_cast<int>(std::clamp(std::trunc(v), -1.0e9f, 1.0e9f)); };
    const juce::Rectangle<int> bounds(whole(pixels.getX()), whole(pixels.getY()), whole(pixels.getWidth()),
                                      whole(pixels.getHeight()));
    component->setBounds(bounds);
    if (mRoot)
        mRoot->SetRelativeChildBounds(component, bounds);
}

// The direction signal goes out before any running or ended signal of this start. The direct
// timerCallback call makes the first tick at once and restarts the timer. It also resumes records
// already in progress when one-way mode refuses a backward start.
void MultipleStepComponentAnimator::StartAll(int32_t direction)
{
    stopTimer();
    for (auto& [component, steps] : mSequences)
        StartComponent(component, direction);
    mDirectionSignal(direction);
    timerCallback();
}

void MultipleStepComponentAnimator::StartComponent(SmartComponent* component, int32_t direction)
{
    const auto sequence = mSequences.find(component);
    if ((direction == 0 && mOneWay) || sequence == mSequences.end() || sequence->second.empty() || !mRoot)
        return;
    const auto& steps = sequence->second;
    if (PlacesAtOnce())
    {
        // A forward start shows where the whole sequence would end, a backward start where it
        // would begin. No running record is made, and the steps between are skipped.
        const Step& step = direction != 0 ? steps.back() : steps.front();
        if (step.toFront)
            component->toFront(false);
        Place(component, InPixels(direction != 0 ? step.final : step.initial));
        return;
    }
    // A component already in an active step turns round, whatever direction was asked for, and
    // then walks back through the earlier steps. At 100 of 400 ms, elapsed becomes 300, so the way
    // back takes the 100 ms already spent. With linear easing it continues from its present place.
    // A spent record is left as it is.
    if (const auto running = mRunning.find(component); running != mRunning.end())
    {
        RunningStep& record = running->second;
        if (record.active)
        {
            record.direction = 1 - record.direction;
            std::swap(record.start, record.end);
            record.elapsed = record.duration - record.elapsed;
        }
        return;
    }
    // The first step's flag decides snapshot mode for the whole sequence. StartStep tests the same
    // flag when the sequence runs out, so the two must agree.
    if (steps.front().drawAsImage)
        component->SetSnapshotMode(true);
    // The starting index lies just outside the list, because StartStep moves one place before it
    // reads a step: -1 leads to step 0, and 3 in a three-step list leads to step 2.
    if (direction != 0)
        StartStep(component, direction, -1);
    else
        StartStep(component, 0, static_cast<int32_t>(steps.size()));
}

void MultipleStepComponentAnimator::StartStep(SmartComponent* component, int32_t direction, int32_t from)
{
    const auto sequence = mSequences.find(component);
    if (sequence == mSequences.end())
        return;
    const auto& steps = sequence->second;
    const int64_t index = direction == 1 ? int64_t{from} + 1 : int64_t{from} - 1;
    // When timerCallback calls this, the entry already exists, so its loop over the map is not
    // disturbed.
    RunningStep& record = mRunning[component];
    if (index >= 0 && index < static_cast<int64_t>(steps.size()))
    {
        const Step& step = steps[static_cast<std::size_t>(index)];
        if (step.toFront)
            component->toFront(false);
        record.index = static_cast<int32_t>(index);
        record.direction = direction;
        record.start = InPixels(direction != 0 ? step.initial : step.final);
        record.end = InPixels(direction != 0 ? step.final : step.initial);
        record.duration = step.duration;
        record.easing = step.easing;
        // The clock is first read for this step on the next timerCallback, so time passing before
        // that tick does not count towards it.
        record.ticked = false;
        record.elapsed = 0.0;
        record.active = true;
        return;
    }
    // Past either end, the record is marked spent instead of being erased, since timerCallback may
    // be iterating over mRunning at this moment. The whole map is cleared once no record is
    // active.
    record.start = record.end = {-1.0f, -1.0f, -1.0f, -1.0f};
    record.duration = 0.0f;
    record.elapsed = 0.0;
    record.active = false;
    if (!steps.empty() && steps.front().drawAsImage)
    {
        component->SetSnapshotMode(false);
        component->repaint();
    }
}

// The timer stops before the signals go out, so a listener that starts a new run from mEnded keeps
// its timer.
void MultipleStepComponentAnimator::Stop()
{
    stopTimer();
    mIsRunning(0);
    mEnded();
}

void MultipleStepComponentAnimator::timerCallback()
{
    try
    {
        if (PlacesAtOnce())
        {
            Stop();
            return;
        }
        // With no records, for instance after a refused one-way start, neither the running nor the
        // ended signal is sent.
        if (mRunning.empty())
            return;
        // One reading serves all records, so components started together stay in step.
        const int64_t now = mClock();
        bool anyActive = false;
        for (auto& [component, record] : mRunning)
        {
            // A spent record stays spent, but it still counts as a running step.
            if (!record.active)
            {
                startTimer(40);
                mIsRunning(1);
                continue;
            }
            if (!record.ticked)
            {
                record.ticked = true;
                record.lastTick = now;
            }
            record.elapsed += static_cast<double>(now - record.lastTick);
            record.lastTick = now;
            if (record.start.getX() != record.end.getX() || record.start.getY() != record.end.getY())
            {
                // Durations below 1 ms count as zero and jump straight to full progress. For 400
                // ms with 100 elapsed, progress is 0.25, so linear easing from x 0 to 200 gives
                // 50.
                const float whole = std::trunc(record.duration);
                const float progress =
                    whole == 0.0f ? 1.0f : std::min(static_cast<float>(record.elapsed) / whole, 1.0f);
                const float eased = Easing::Ease(record.easing, progress);
                Place(component, {Limited(record.start.getX(), record.end.getX(), eased),
                                  Limited(record.start.getY(), record.end.getY(), eased),
                                  Limited(record.start.getWidth(), record.end.getWidth(), eased),
                                  Limited(record.start.getHeight(), record.end.getHeight(), eased)});
                component->repaint();
            }
            // The comparison is strict, and surplus time is not carried over. With ticks at 0, 40,
            // 80 and 120, a 100 ms step ends at 120, and the next step begins counting at the
            // following tick.
            if (record.duration == 0.0f || record.elapsed > record.duration)
                StartStep(component, record.direction, record.index);
            startTimer(40);
            mIsRunning(1);
            // The flag is read after StartStep, which may just have started another step or marked
            // the record spent.
            anyActive = anyActive || record.active;
        }
        if (anyActive)
            return;
        // Records are cleared before Stop, so a restart from an ended listener makes fresh records
        // instead of finding spent ones.
        mRunning.clear();
        Stop();
    }
    catch (const std::exception& error)
    {
        stopTimer();
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
}

void MultipleStepComponentAnimator::UpdateViewFromModel(uint32_t paramId)
{
    if (!mBinding)
        return;
    const float raw = mBinding->GetParamValue(paramId);
    // A value that is not finite counts as 0, meaning enabled for Disable and backwards for
    // Position.
    const float value = std::isfinite(raw) ? std::clamp(raw, 0.0f, 1.0f) : 0.0f;
    if (static_cast<int64_t>(paramId) == mDisableId)
        mDisabled = value > 0.0f;
    else if (static_cast<int64_t>(paramId) == mPositionId)
    {
        const bool forward = value >= 0.5f;
        // Only a change of side starts a run: going from 0.6 to 0.9 does nothing, while 0.6 to 0.4
        // runs backwards. Before loading ends, mDirection is left untouched so that onAllGUILoaded
        // can still detect the saved side.
        if (forward != mDirection && mReady)
        {
            mDirection = forward;
            StartAll(forward ? 1 : 0);
        }
    }
}

void MultipleStepComponentAnimator::onAllGUILoaded()
{
    for (auto& [component, steps] : mSequences)
    {
        const int64_t initial = mInitialSteps[component];
        if (initial >= 0 && initial < static_cast<int64_t>(steps.size()))
            Place(component, InPixels(steps[static_cast<std::size_t>(initial)].initial));
    }
    // This must be set before the call below, which would otherwise ignore the position.
    mReady = true;
    if (mPositionId >= 0)
    {
        // The saved position is shown at once, without a run.
        const bool saved = mDisabled;
        // Forcing this makes StartComponent place the components directly. A saved value of 0.5 or
        // more therefore overrides the init-step bounds, while a lower one matches the initial
        // mDirection and leaves them in place.
        mDisabled = true;
        UpdateViewFromModel(static_cast<uint32_t>(mPositionId));
        mDisabled = saved;
    }
}

void MultipleStepComponentAnimator::onSmartComponentBeingDeleted(SmartComponent* component)
{
    mRunning.erase(component);
    mSequences.erase(component);
    mInitialSteps.erase(component);
    // Without a root there is nothing to measure fractions against, so the timer stops and
    // StartComponent returns early from then on.
    if (component == mRoot)
    {
        stopTimer();
        mRoot = nullptr;
    }
}

}  // namespace Quarvin::JuceQuarvinLib
