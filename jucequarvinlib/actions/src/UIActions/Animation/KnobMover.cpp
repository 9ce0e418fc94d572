/*
 * Animates copies of widgets on an overlay component, the target, without changing the widgets
 * themselves. GetComponents makes a hidden fake for each listed widget and parents it to the
 * target. StartAnimation positions and shows the fakes, and timerCallback moves the slider fakes
 * between the centre and the real position while it fades the component fakes. Two signals let
 * others act at the last move and at the end, after which the target is hidden again. The fakes
 * draw through pointers to the real widgets, so the deletion of a watched component discards all
 * fakes and leaves the mover idle.
 */
#include "UIActions/Animation/KnobMover.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "UIActions/Animation/AnimationClock.h"
#include "Widgets/Slider.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::AttributeText;
using UIBuilderUtils::GetAttribute;
using UIBuilderUtils::NodeName;

// ---- Fakes --------------------------------------------------------------------------------

FakeSlider::FakeSlider(Slider* real) : SmartComponent("Fake " + real->getName().toStdString()), mReal(real)
{
    // The fake lies over the place of the real widget, so clicks must pass through it. The real
    // slider must not be null, as its name has already been read.
    setInterceptsMouseClicks(false, false);
}

// Draws the real slider's image at mCurrent and not at the slider's own position, so the picture
// can move while the slider keeps its value. Rotary knobs and faders with frames pick a frame,
// faders without frames slide one image along the track, and other styles draw nothing.
void FakeSlider::PaintSmartComponent(juce::Graphics& g)
{
    if (!mReal)
        return;
    const int style = mReal->GetStyle();
    const int frames = mReal->GetImageCount();
    const std::string& name = mReal->GetStripImageName();
    if (name.empty())
        return;
    const float value = std::isfinite(mCurrent) ? std::clamp(mCurrent, 0.0f, 1.0f) : 0.0f;
    auto* images = QuarvinImageManager::GetInstance();
    const bool strip = style == Slider::kRotaryKnob ||
                       ((style == Slider::kVerticalFader || style == Slider::kHorizontalFader) && frames > 0);
    if (strip)
    {
        // Frame numbers run from 1. With 64 frames a value of 0.5 gives 32 + 1 = 33; a value of 1
        // gives 64, which the clamp brings back to 63 before the 1 is added.
        const int frame = frames > 0 ? std::clamp(static_cast<int>(static_cast<float>(frames) * value), 0, frames - 1) + 1 : 1;
        const juce::Image image = frames >= 2 ? images->GetImageFromStrip(name, static_cast<uint32_t>(frame))
                                              : images->LoadImageFromFile(name);
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat());
        return;
    }
    if (style != Slider::kVerticalFader && style != Slider::kHorizontalFader)
        return;
    const juce::Image image = images->LoadImageFromFile(name);
    // Width or height divides below, so an image without size must stop here.
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    if (style == Slider::kVerticalFader)
    {
        // The image is scaled to the track's width with its proportions kept: 40 x 20 on a width
        // of 20 becomes 10 high. In a height of 110 it then travels from y 100 at value 0 to y 0
        // at value 1, since y grows downwards.
        const int h = image.getHeight() * getWidth() / image.getWidth();
        const int y = static_cast<int>(static_cast<float>(getHeight() - h) * (1.0f - value));
        g.drawImage(image, juce::Rectangle<float>(0.0f, static_cast<float>(y), static_cast<float>(getWidth()),
                                                  static_cast<float>(h)));
    }
    else
    {
        // The same scaling, taken from the height. Here x grows with the value, so nothing is
        // inverted.
        const int w = image.getWidth() * getHeight() / image.getHeight();
        const int x = static_cast<int>(static_cast<float>(getWidth() - w) * value);
        g.drawImage(image, juce::Rectangle<float>(static_cast<float>(x), 0.0f, static_cast<float>(w),
                                                  static_cast<float>(getHeight())));
    }
}

FakeComponent::FakeComponent(SmartComponent* real)
    : SmartComponent("Fake " + real->getName().toStdString()), mReal(real)
{
    setInterceptsMouseClicks(false, false);
}

void FakeComponent::PaintSmartComponent(juce::Graphics& g)
{
    // The real widget paints with its own state and size into the fake's graphics, which fits
    // because StartAnimation gives both the same bounds.
    if (mReal)
        mReal->PaintSmartComponent(g);
}

// ---- Mover ---------------------------------------------------------------------------------

DeclarativeUI::ISmartComponentListener* KnobMover::Create(xml_tools::Node* node, const std::string& name,
                                                         SShared& shared)
{
    const auto required = [&](const char* attribute) {
        const auto* found = GetAttribute(attribute, node);
        ThrowRequiredAttributeMissing(found, __FILE__, __LINE__, attribute);
        return AttributeText(found);
    };
    const std::string targetName = ReplaceConstants(required("component"), shared.stringConstants);
    const auto target = shared.namedComponents.find(targetName);
    if (target == shared.namedComponents.end() || !target->second)
        throw CException("[knob-mover] " + name + ": component " + targetName + " not found", __FILE__, __LINE__);
    const int32_t timeMs = LeadingInteger(required("time-ms"));
    const int32_t nbStep = LeadingInteger(required("nb-step"));
    const std::string type = required("type");
    if (type != "show" && type != "hide")
        throw CException("Invalid type for knob mover: valid types are 'show' and 'hide'.", __FILE__, __LINE__);
    // The timer period is time-ms / nb-step.
    if (nbStep < 1 || timeMs < 0)
        throw CException("[knob-mover] " + name + ": nb-step must be 1 or more and time-ms not negative", __FILE__,
                         __LINE__);
    // Owned here until GetComponents is through, since that throws on an unknown node or title.
    // Ownership then passes to the caller.
    auto mover = std::make_unique<KnobMover>(name, target->second, timeMs, nbStep, type == "show");
    mover->GetComponents(node, shared);
    return mover.release();
}

// nbStep is raised to at least 1 because it divides the timer period and the shares, also when the
// object is not built through Create.
KnobMover::KnobMover(const std::string& name, SmartComponent* target, int32_t timeMs, int32_t nbStep, bool show)
    : ISmartComponentListener(name), mTarget(target), mTimeMs(timeMs), mNbStep(std::max(1, nbStep)), mShow(show)
{
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mEnded);
    RegisterSignal("AnimationLastStep", DeclarativeUI::e_void_void, &mLastStep);
    RegisterSlot<void()>("StartAnimation", DeclarativeUI::e_void_void, [this] {
        try
        {
            StartAnimation();
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
        }
    });
    RegisterSlot<void()>("StopAnimation", DeclarativeUI::e_void_void, [this] { StopAnimation(); });
    // Listening to the target as well lets its deletion clear mTarget.
    if (mTarget)
        mTarget->AddListener(this);
}

KnobMover::~KnobMover()
{
    // Signals are cut first, so that no StartAnimation can restart the timer while the fakes go.
    DisconnectAllIncoming();
    stopTimer();
    DeleteFakes();
}

void KnobMover::DeleteFakes()
{
    mFakeSliders.clear();
    mFakeComponents.clear();
}

void KnobMover::GetComponents(xml_tools::Node* node, SShared& shared)
{
    // A second call starts over and does not add to the earlier fakes.
    DeleteFakes();
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        // Nodes that are not elements, such as text, are skipped and not rejected.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = NodeName(child);
        if (element != "knob" && element != "smartcomponent")
            throw CException("[Fake Animator] Unknown node " + element, "GetComponents", __LINE__);
        const auto* title = GetAttribute("title", child);
        ThrowRequiredAttributeMissing(title, __FILE__, __LINE__, "title");
        const std::string name = ReplaceConstants(AttributeText(title), shared.stringConstants);
        const auto found = shared.namedComponents.find(name);
        if (found == shared.namedComponents.end() || !found->second)
            throw CException("The child component " + name + " has not been found.", __FILE__, __LINE__);
        if (element == "knob")
        {
            // FakeSlider reads style, strip image and position, so a knob entry must name a
            // Slider. Other widgets go under smartcomponent.
            auto* slider = dynamic_cast<Slider*>(found->second);
            if (!slider)
                throw CException("The child component " + name + " is not a slider.", __FILE__, __LINE__);
            mFakeSliders.push_back(std::make_unique<FakeSlider>(slider));
            mFakeSliders.back()->mTarget = 0.0f;
        }
        else
            mFakeComponents.push_back(std::make_unique<FakeComponent>(found->second));
        // The fakes point at the real widgets: their deletion must reach us.
        found->second->AddListener(this);
    }
    // Bounds are relative to the parent, so a fake covers its real widget when the target shares
    // the origin of that widget's parent. Hiding comes last because addAndMakeVisible has just
    // shown the fake.
    const auto place = [this](SmartComponent& fake, SmartComponent* real) {
        if (real)
            fake.setBounds(real->getBounds());
        if (mTarget)
            mTarget->addAndMakeVisible(fake);
        fake.setVisible(false);
    };
    for (auto& fake : mFakeSliders)
        place(*fake, fake->GetReal());
    for (auto& fake : mFakeComponents)
        place(*fake, fake->GetReal());
    if (mTarget)
        mTarget->setVisible(false);
}

// A slider that is gone counts as centred, so its fake starts and ends at 0.5 and does not move.
float KnobMover::DisplayedPosition(Slider* real)
{
    return real ? real->GetPosition() : 0.5f;
}

void KnobMover::StartAnimation()
{
    // The overlay went with its page: nothing to show.
    if (!mTarget)
        return;
    if (isTimerRunning())
        stopTimer();
    for (auto& fake : mFakeSliders)
    {
        const float position = DisplayedPosition(fake->GetReal());
        fake->mStart = fake->mCurrent = mShow ? 0.5f : position;
        fake->mTarget = mShow ? position : 0.5f;
        if (auto* real = fake->GetReal(); real && fake->getBounds() != real->getBounds())
            fake->setBounds(real->getBounds());
        fake->setVisible(true);
    }
    for (auto& fake : mFakeComponents)
    {
        if (auto* real = fake->GetReal(); real && fake->getBounds() != real->getBounds())
            fake->setBounds(real->getBounds());
        fake->setVisible(true);
        fake->setAlpha(mShow ? 0.0f : 1.0f);
    }
    mTarget->setVisible(true);
    // 500 ms in 20 steps ticks every 25 ms. When time-ms is below nb-step the division gives 0,
    // and 1 ms is used.
    startTimer(std::max(1, mTimeMs / mNbStep));
}

// Freezes the picture: the overlay stays visible and AnimationEnded is not sent.
void KnobMover::StopAnimation()
{
    if (isTimerRunning())
        stopTimer();
}

void KnobMover::timerCallback()
{
    try
    {
        // Counted from step 0 there are nb-step ticks, and the last one just ends the animation.
        // With nb-step 5, a slider going from 0.5 to 1.0 shows 0.6, 0.7, 0.8 and 0.9, and the
        // fifth tick hides it.
        if (mStep < mNbStep - 1)
        {
            // Sent just before the last visible move. With nb-step 1 there is no such move, and
            // the signal is not sent.
            if (mStep == mNbStep - 2)
                mLastStep();
            const float share = 1.0f / static_cast<float>(mNbStep);
            for (auto& fake : mFakeSliders)
            {
                fake->mCurrent += (fake->mTarget - fake->mStart) * share;
                fake->repaint();
            }
            // With 5 steps, showing gives 0, 0.2, 0.4 and 0.6; hiding gives 1, 0.8, 0.6 and 0.4.
            float alpha = static_cast<float>(mStep) / static_cast<float>(mNbStep);
            if (!mShow)
                alpha = 1.0f - alpha;
            for (auto& fake : mFakeComponents)
                fake->setAlpha(alpha);
            if (mTarget)
                mTarget->repaint();
            ++mStep;
            return;
        }
        stopTimer();
        for (auto& fake : mFakeSliders)
            fake->setVisible(false);
        // Raised while the target is still visible, so connected slots can act before the overlay
        // goes. mTarget is tested afterwards because a slot may have had that component deleted.
        mEnded();
        mStep = 0;
        if (mTarget)
            mTarget->setVisible(false);
    }
    catch (const std::exception& error)
    {
        // Stopping keeps a failing step from throwing and logging again on each tick.
        stopTimer();
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
}

// Called for the target as well as for the real widgets, and the argument is not looked at: losing
// one of them ends the whole animation.
void KnobMover::onSmartComponentBeingDeleted(SmartComponent*)
{
    stopTimer();
    // The fakes are children of the target: take them out before they go.
    for (auto& fake : mFakeSliders)
        if (auto* parent = fake->getParentComponent())
            parent->removeChildComponent(fake.get());
    for (auto& fake : mFakeComponents)
        if (auto* parent = fake->getParentComponent())
            parent->removeChildComponent(fake.get());
    DeleteFakes();
    // With no target StartAnimation returns at once, so later start signals do nothing.
    mTarget = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib
