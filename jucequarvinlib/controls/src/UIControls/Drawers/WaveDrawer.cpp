/*
 * Builds a row of picture sliders and lets the mouse draw a curve across them. Create reads the
 * settings, UpdateAfterChildrenLoading loads the pictures and fixes the reference width, and after
 * that layout changes and parameter updates both place sliders through Position. Mouse input runs
 * the other way: x picks a slider, y gives a value, and the value is written to that slider's
 * parameter. One key per slider links its parameter, its component and its base position.
 */
#include "UIControls/Drawers/WaveDrawer.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

namespace Utils = UIBuilderUtils;

namespace
{
// More sliders than pixels makes no drawing; it also bounds the allocation.
constexpr int kMaxSliders = 4096;
}  // namespace

using namespace WaveDrawerModel;

MareltoWaveDrawer::MareltoWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, int sliderCount,
                                     const std::string& imageFolder)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mSliderKeys(paramIds),
      mSliderCount(std::clamp(sliderCount, 0, kMaxSliders)), mImageFolder(imageFolder)
{
    // With a count that differs from the number of parameters, sliders and parameters can't be
    // paired, so the drawer only shows its pictures. The keys then become 0, 1, 2 and so on; they
    // serve as map keys and must not be used as parameter ids. The comparison uses the clamped
    // count.
    mInactive = mSliderCount != static_cast<int>(paramIds.size());
    if (mInactive)
    {
        mSliderKeys.resize(static_cast<std::size_t>(mSliderCount));
        for (int i = 0; i < mSliderCount; ++i)
            mSliderKeys[static_cast<std::size_t>(i)] = static_cast<uint32_t>(i);
    }
}

MareltoWaveDrawer::~MareltoWaveDrawer() = default;

MareltoWaveDrawer* MareltoWaveDrawer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // A binding to one parameter can arrive in paramId with an empty list; it becomes a list of
    // one.
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != IViewControlled::kNoParam)
        ids.push_back(record.paramId);
    const std::string context = "marelto-wavedrawer " + name;
    // Only the folder part of the picture path is used.
    Utils::GetMandatoryAttributeString(context, "image", node, nullptr, shared);
    const std::string image = Utils::AttributeText(Utils::GetAttribute("image", node));
    const std::string count = Utils::GetMandatoryAttributeString(context, "nb-sliders", node, nullptr, shared);
    // For example "waves/1.png" gives the folder "waves", while a text without a slash is taken
    // whole as the folder.
    const auto slash = image.find_last_of('/');
    const std::string folder = slash == std::string::npos ? image : image.substr(0, slash);
    return new MareltoWaveDrawer(name, shared.generator, ids, ParseCount(count), folder);
}

// Gives null for an index outside the row, and also before UpdateAfterChildrenLoading has filled
// mSliders.
DeclarativeUI::SmartComponent* MareltoWaveDrawer::GetSlider(int index) const
{
    if (index < 0 || index >= static_cast<int>(mSliderKeys.size()))
        return nullptr;
    const auto found = mSliders.find(mSliderKeys[static_cast<std::size_t>(index)]);
    return found == mSliders.end() ? nullptr : found->second;
}

void MareltoWaveDrawer::UpdateAfterChildrenLoading()
{
    // The width at this moment is the unit for the base positions and the divisor of the later
    // scale, so it must be taken before any slider is placed.
    mReferenceWidth = getWidth();
    for (int i = 0; i < mSliderCount; ++i)
    {
        const std::string number = std::to_string(i + 1);
        // The unique_ptr holds the slider until its picture has loaded, so the throw below doesn't
        // leak it. Pictures are numbered from 1, the loop from 0.
        auto slider = std::make_unique<SmartComponent>(GetTitle() + "Slider" + number);
        const std::string picture = mImageFolder + "/" + number + ".png";
        if (!slider->LoadImage("bg-image", picture, true))
            throw CException("Can't find image " + picture + " for marelto-wavedrawer " + GetTitle(),
                             "UpdateAfterChildrenLoading", __LINE__);
        slider->AdjustSizeToImage("bg-image");
        // Clicks must fall through to the drawer, as it handles a sweep over the whole row itself.
        slider->setInterceptsMouseClicks(false, false);
        auto* raw = slider.release();
        AddRelativeChild(raw);
        raw->setVisible(true);
        const uint32_t key = mSliderKeys[static_cast<std::size_t>(i)];
        mSliders[key] = raw;
        mSliderX[key] = BaseX(i, getWidth(), mSliderCount);
    }
    // Has to be set before the call below, since UpdateLayout returns at once while it is false.
    mBuilt = true;
    UpdateLayout();
}

void MareltoWaveDrawer::UpdateLayout()
{
    if (!mBuilt)
        return;
    // A drawer built 200 wide and now 300 wide scales its sliders by 1.5. The transform does all
    // the scaling; the bounds set by Position stay in unscaled units.
    const float scale = mReferenceWidth > 0 ? float(getWidth()) / float(mReferenceWidth) : 1.0f;
    for (const uint32_t key : mSliderKeys)
    {
        if (auto* slider = mSliders[key])
            slider->setTransform(juce::AffineTransform::scale(scale));
        Position(key);
    }
}

void MareltoWaveDrawer::UpdateViewFromModel(uint32_t paramId)
{
    if (!mInactive)
        Position(paramId);
}

// Moves one slider to the place for its current value. An inactive drawer uses 0.5 throughout and
// never asks for a parameter, because its keys are not ids. An active one ignores ids that belong
// to no slider.
void MareltoWaveDrawer::Position(uint32_t key)
{
    float value = 0.5f;
    if (!mInactive)
    {
        if (std::find(mSliderKeys.begin(), mSliderKeys.end(), key) == mSliderKeys.end())
            return;
        value = GetParamValue(key);
    }
    const auto slider = mSliders.find(key);
    if (slider == mSliders.end() || slider->second == nullptr)
        return;
    auto* component = slider->second;
    // The component's own size excludes its transform, so it can be fed back here repeatedly
    // without the scale adding up.
    component->setBounds(SliderBounds(mSliderX[key], value, getWidth(), getHeight(), mReferenceWidth,
                                      {component->getWidth(), component->getHeight()}));
}

std::vector<int> MareltoWaveDrawer::BaseXs() const
{
    std::vector<int> xs;
    xs.reserve(mSliderKeys.size());
    for (const uint32_t key : mSliderKeys)
    {
        const auto found = mSliderX.find(key);
        xs.push_back(found == mSliderX.end() ? 0 : found->second);
    }
    return xs;
}

// The top edge means 1 and the bottom edge 0: in a height of 100, y = 25 gives 0.75. A drag beyond
// either edge stays at that limit, and a height of zero gives 1.
float MareltoWaveDrawer::ValueAt(float my) const
{
    const float ratio = getHeight() > 0 ? my / float(getHeight()) : 0.0f;
    return 1.0f - std::clamp(std::isfinite(ratio) ? ratio : 0.0f, 0.0f, 1.0f);
}

// Picks the slider for a press or drag. A press with command held locks the slider it hits, and
// later events with command keep returning it whatever their x. The first press or drag without
// command drops the lock and goes back to the nearest slider.
int MareltoWaveDrawer::ChooseSlider(juce::Point<float> at, bool command, bool press)
{
    const auto nearest = [&] {
        return NearestSlider(BaseXs(), mReferenceWidth, getWidth(), getHeight(), at.x, at.y);
    };
    if (mLockedSlider >= 0 && mLockedSlider < mSliderCount)
    {
        if (command)
            return mLockedSlider;
        mLockedSlider = -1;
        return nearest();
    }
    const int index = nearest();
    // Only a press may set the lock, so pressing command in the middle of a sweep doesn't pin a
    // slider.
    if (command && press)
        mLockedSlider = index;
    return index;
}

void MareltoWaveDrawer::Press(juce::Point<float> at, bool command)
{
    if (mInactive || mSliderKeys.empty())
        return;
    const int index = ChooseSlider(at, command, true);
    // The following drag may reach any slider in the row, so editing begins on all parameters
    // before the first value is written. Release ends it on the same set.
    for (const uint32_t key : mSliderKeys)
        if (auto* controller = GetParameterController(key))
            controller->BeginEdit();
    SetValue(mSliderKeys[static_cast<std::size_t>(index)], true, ValueAt(at.y));
}

void MareltoWaveDrawer::Drag(juce::Point<float> at, bool command)
{
    if (mInactive || mSliderKeys.empty())
        return;
    // Chosen anew for each event, so an unlocked sweep writes to one slider after another.
    const int index = ChooseSlider(at, command, false);
    SetValue(mSliderKeys[static_cast<std::size_t>(index)], true, ValueAt(at.y));
}

void MareltoWaveDrawer::Release()
{
    if (mInactive)
        return;
    for (const uint32_t key : mSliderKeys)
        if (auto* controller = GetParameterController(key))
            controller->EndEdit();
}

// Returns the nearest slider to its parameter's default, or the whole row with shift. It ignores
// the lock.
void MareltoWaveDrawer::Reset(juce::Point<float> at, bool shift)
{
    if (mInactive || mSliderKeys.empty())
        return;
    if (shift)
    {
        for (const uint32_t key : mSliderKeys)
            SetValue(key, true, GetParamDefaultValue(key));
        return;
    }
    const uint32_t key = mSliderKeys[static_cast<std::size_t>(
        NearestSlider(BaseXs(), mReferenceWidth, getWidth(), getHeight(), at.x, at.y))];
    SetValue(key, true, GetParamDefaultValue(key));
}

// The handlers read the live modifier state, not the event's.
void MareltoWaveDrawer::mouseDown(const juce::MouseEvent& event)
{
    // Exceptions derived from std::exception are logged here instead of passing into JUCE's event
    // dispatch; the other handlers do the same.
    try
    {
        Press(event.position, juce::ModifierKeys::currentModifiers.isCommandDown());
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "marelto-wavedrawer: ", e.what());
    }
}

void MareltoWaveDrawer::mouseDrag(const juce::MouseEvent& event)
{
    try
    {
        Drag(event.position, juce::ModifierKeys::currentModifiers.isCommandDown());
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "marelto-wavedrawer: ", e.what());
    }
}

void MareltoWaveDrawer::mouseUp(const juce::MouseEvent&)
{
    try
    {
        Release();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "marelto-wavedrawer: ", e.what());
    }
}

void MareltoWaveDrawer::mouseDoubleClick(const juce::MouseEvent& event)
{
    try
    {
        Reset(event.position, juce::ModifierKeys::currentModifiers.isShiftDown());
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "marelto-wavedrawer: ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib
