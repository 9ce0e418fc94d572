/*
 * Builds the selector from its XML node, follows the mouse over the keyboard child and paints the
 * shades and markers, leaving the arithmetic to RangeSelectorModel. Create resolves the parameter
 * ids and images, then UpdateAfterChildrenLoading finds the keyboard and starts listening to it;
 * without a keyboard a press grabs nothing and no range is painted. mouseDown picks an end,
 * mouseDrag writes a value on each event and mouseUp lets the keyboard draw again. The values of
 * the ends are not cached here but read through ValueOf when needed, so the parameters stay the
 * one source.
 */
#include "UISpecial/Range/RangeSelector.h"
#include "UISpecial/Support/Guarded.h"
#include "UICurves/CurveViews/IDrawableComponent.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
namespace RangeModel = RangeSelectorModel;
using namespace DeclarativeUI;

namespace
{
constexpr const char* kRangeSource = "jucequarvinlib/src/widgets/RangeSelector";

std::string SixDecimals(float value)
{
    // The largest float prints as 39 digits before the point and six after it, so 64 characters
    // hold any value.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}
}  // namespace

RangeSelector::RangeSelector(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, uint32_t splitStop, uint32_t splitStart,
                             std::vector<juce::Image> markers)
    : SmartComponent(name), IViewControlled(generator, ids, this), mStart(ids.at(0)), mStop(ids.at(1)),
      mSplitStop(splitStop), mSplitStart(splitStart), mMarkers(std::move(markers))
{
    const float start = ValueOf(mStart);
    const float stop = ValueOf(mStop);
    // The test is a negated range check so that a NaN, which fails both comparisons, is refused as
    // well.
    for (const float value : {start, stop})
        if (!(value >= 0.0f && value <= 1.0f))
            throw CException("Param Value should be normalized " + SixDecimals(value), kRangeSource, __LINE__);
    // Equal ends are accepted; only a reversed range such as 0.6 to 0.4 is refused.
    if (stop < start)
        throw CException("Value param " + std::to_string(mStop) + " is lower than value param " +
                             std::to_string(mStart),
                         kRangeSource, __LINE__);
}

RangeSelector::~RangeSelector()
{
    // The safe pointer turns null when the keyboard is deleted first, so the listener is removed
    // only from a living component.
    if (mKeyboard != nullptr)
        mKeyboard->removeMouseListener(this);
}

RangeSelector* RangeSelector::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // A missing attribute reads as an empty string, so resolve and the image loop treat it just
    // like an empty one.
    const auto text = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node);
        return found ? ReplaceConstants(Utils::AttributeText(found), shared.stringConstants) : std::string();
    };
    const auto* internalAttribute = Utils::GetAttribute("internal", node);
    bool internal = false;
    if (internalAttribute != nullptr)
    {
        const double value = Utils::EvaluateAttribute(internalAttribute, shared.numericConstants);
        internal = std::isfinite(value) && value > 0.0;
    }
    // An empty name throws for a required parameter and gives kNoParam for an optional one. The
    // flag handed to the lookup starts from the "internal" attribute.
    const auto resolve = [&](const char* attribute, bool required) {
        const std::string paramName = text(attribute);
        if (paramName.empty())
        {
            if (required)
                throw CException(std::string("Attribute (") + attribute + ") required not defined", kRangeSource,
                                 __LINE__);
            return kNoParam;
        }
        bool found = internal;
        return shared.paramIdLookup ? shared.paramIdLookup(name, paramName, found) : kNoParam;
    };
    // The constructor takes start and stop from positions 0 and 1, so these two must stay first.
    // Braces evaluate left to right: a missing start is reported before a missing stop.
    std::vector<uint32_t> ids{resolve("param-id-start", true), resolve("param-id-stop", true)};
    // A temporary component serves only to load the pictures; the images copied out of it outlive
    // it.
    auto probe = std::make_unique<SmartComponent>("probe");
    std::vector<juce::Image> markers;
    // The list gets an entry for each attribute even when nothing loads, since PaintOverlay takes
    // entry 0 for the start and entry 1 for the stop.
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
    {
        const std::string image = text(attribute);
        if (!image.empty() && probe->LoadImage("marker", image, true))
            markers.push_back(probe->GetImage("marker"));
        else
            markers.emplace_back();
    }
    const uint32_t splitStop = resolve("split-param-stop", false);
    const uint32_t splitStart = resolve("split-param-start", false);
    // Absent split ids are left out of the list. With only a split start, that id sits at position
    // 2, which is why the constructor receives both split ids by name too.
    if (splitStop != kNoParam)
        ids.push_back(splitStop);
    if (splitStart != kNoParam)
        ids.push_back(splitStart);
    return new RangeSelector(name, shared.generator, ids, splitStop, splitStart, std::move(markers));
}

float RangeSelector::ValueOf(uint32_t id)
{
    IParameterController* controller = GetParameterController(id);
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return value;
}

void RangeSelector::Write(uint32_t id, float value)
{
    IParameterController* controller = GetParameterController(id);
    if (controller == nullptr)
        return;
    // Begin and end enclose the single write, so a drag makes one complete edit per mouse event
    // and mouseUp has none to close.
    controller->BeginEdit();
    SetValue(id, false, value);
    controller->EndEdit();
}

// getEventRelativeTo takes a non-const component, hence the cast; nothing is changed through it.
juce::Point<float> RangeSelector::Local(const juce::MouseEvent& event) const
{
    // Presses on the keyboard arrive in its coordinates: the markers are in ours.
    return event.getEventRelativeTo(const_cast<RangeSelector*>(this)).position;
}

void RangeSelector::UpdateAfterChildrenLoading()
{
    SmartComponent* keyboard = FindChild(getName().toStdString() + "_Child");
    if (keyboard == nullptr)
        throw CException("Midi Zone should have a keyboard child name " + getName().toStdString() + "_Child",
                         kRangeSource, __LINE__);
    mKeyboard = keyboard;
    // The second argument also brings in events from components nested inside the keyboard, so a
    // press on one of its parts still reaches mouseDown.
    keyboard->addMouseListener(this, true);
}

void RangeSelector::InitAfterAllGUILoaded(SmartComponent*)
{
    // Remembers the width at which the pick distance counts as 10 pixels; at least 1, as
    // UpdateLayout divides by it.
    mReferenceWidth = std::max(1, getWidth());
}

void RangeSelector::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // The reach grows with the selector: loaded at 400 pixels and laid out at 800, it becomes 800
    // * 10 / 400 = 20.
    mPickDistance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(std::max(1, mReferenceWidth));
}

void RangeSelector::mouseDown(const juce::MouseEvent& event)
{
    Guarded("RangeSelector", getName().toStdString(), "mouseDown", [&] {
        // Cleared before the tests, so a press that misses both ends cannot continue an earlier
        // drag.
        mDragging = false;
        if (mKeyboard == nullptr)
            return;
        const auto p = Local(event);
        const RangeModel::End end = RangeModel::Grab(p.x, p.y, ValueOf(mStart), ValueOf(mStop), mKeyboard->getX(),
                                                     mKeyboard->getWidth(), mPickDistance);
        if (end == RangeModel::End::kNone)
            return;
        mDraggedParam = end == RangeModel::End::kStart ? mStart : mStop;
        mDragging = true;
        // The keyboard under the marker must not draw while the marker moves over it.
        SetKeyboardDrawing(false);
    });
}

void RangeSelector::mouseDrag(const juce::MouseEvent& event)
{
    Guarded("RangeSelector", getName().toStdString(), "mouseDrag", [&] {
        if (!mDragging || mKeyboard == nullptr)
        {
            repaint();
            return;
        }
        const float value = RangeModel::DragValue(Local(event).x, mKeyboard->getX(), mKeyboard->getWidth());
        // The end is chosen again on each event, before writing, which keeps start from passing
        // stop. With the ends at 0.3 and 0.5, dragging the start to 0.6 writes 0.6 to the stop,
        // and the drag goes on with the stop.
        const RangeModel::End dragged = mDraggedParam == mStart ? RangeModel::End::kStart : RangeModel::End::kStop;
        const RangeModel::End end = RangeModel::DraggedEnd(dragged, value, ValueOf(mStart), ValueOf(mStop));
        mDraggedParam = end == RangeModel::End::kStart ? mStart : mStop;
        CLog::Log("gui", CLog::kNotice, "Drag (", getName().toStdString(), ": val = ", value, " for param ",
                  mDraggedParam);
        Write(mDraggedParam, value);
        repaint();
    });
}

void RangeSelector::mouseUp(const juce::MouseEvent&)
{
    Guarded("RangeSelector", getName().toStdString(), "mouseUp", [&] {
        mDragging = false;
        // Done after every release, including one where no end was grabbed.
        SetKeyboardDrawing(true);
    });
}

void RangeSelector::SetKeyboardDrawing(bool allowed)
{
    // A null keyboard, or one without this interface, fails the cast and is left alone.
    if (auto* drawable = dynamic_cast<DeclarativeUI::IDrawableComponent*>(mKeyboard.getComponent()))
        drawable->SetDrawingAllowed(allowed);
}

void RangeSelector::UpdateViewFromModel(uint32_t paramId)
{
    Guarded("RangeSelector", getName().toStdString(), "UpdateViewFromModel", [&] {
        // An absent split id is itself kNoParam, so without the first test an update carrying
        // kNoParam would match it. The end that is written also becomes the dragged one.
        if (paramId != kNoParam && paramId == mSplitStop)
        {
            mDraggedParam = mStop;
            Write(mStop, ValueOf(mSplitStop));
        }
        else if (paramId != kNoParam && paramId == mSplitStart)
        {
            mDraggedParam = mStart;
            Write(mStart, ValueOf(mSplitStart));
        }
        repaint();
    });
}

void RangeSelector::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    if (mKeyboard == nullptr)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const auto xOf = [this](uint32_t id) {
        const float x = RangeModel::PositionOf(ValueOf(id), mKeyboard->getX(), mKeyboard->getWidth());
        // Converting a non-finite or too large float to int is undefined, so the position is
        // bounded before the cast.
        return std::isfinite(x) ? static_cast<int>(std::clamp(x, -1.0e6f, 1.0e6f)) : 0;
    };
    const int startX = xOf(mStart);
    const int stopX = xOf(mStop);
    g.setColour(juce::Colour(0x80555555u));
    // With ends at 100 and 400 in a selector 501 wide, columns 0 to 99 and 400 to 500 are shaded.
    g.fillRect(0, 0, startX, height);
    g.fillRect(stopX, 0, width - stopX, height);
    // Each marker that has a picture is drawn; a missing one leaves its end plain.
    // Pictures take the context's opacity: the shade's half alpha must not fade them.
    g.setOpacity(1.0f);
    const RangeModel::End ends[2] = {RangeModel::End::kStart, RangeModel::End::kStop};
    for (std::size_t i = 0; i < 2 && i < mMarkers.size(); ++i)
    {
        const juce::Image& image = mMarkers[i];
        if (!image.isValid())
            continue;
        const int x = RangeModel::MarkerX(ends[i], i == 0 ? startX : stopX, image.getWidth(), width);
        // The picture keeps its own width but is stretched to the selector's full height.
        g.drawImage(image, x, 0, image.getWidth(), height, 0, 0, image.getWidth(), image.getHeight());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Special
