/*
 * Implements the base slider: it reads the element's attributes into a record, binds the view to
 * parameter controllers and turns presses, drags, wheel moves and double-clicks into parameter
 * writes. Positions are normalized and seen from the view, so mReverse flips them once in
 * GetNormalizedValue and once more in SetValueFromGui. A drag starts in StartDrag, which stores
 * the anchors, and continues through mouseDrag and MouseDrag to SetValueFromGui; model changes
 * come back through UpdateViewFromModel. Feature hooks are asked before the default handling and
 * may redirect the parameter id. An edit begun by a press is remembered in mPressEditId until
 * mouseUp ends it.
 */
#include "UISliders/ISlider.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "NumberText.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"
#include "math/mapping/PotardMappingUtils.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr float kMaxFloat = std::numeric_limits<float>::max();

bool ReadFlag(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, const SShared& shared,
              bool fallback)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants)
                     : fallback;
}

// A decimal integer as atoi reads it, but locale-free and saturating.
int32_t LeadingInteger(const std::string& text)
{
    // Blank text reads as 0, like text without digits.
    std::size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos)
        return 0;
    // std::from_chars accepts a minus sign but no plus sign, so "+12" would otherwise read as 0.
    if (text[start] == '+')
        ++start;
    int64_t value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // On overflow from_chars leaves the value untouched, so only the sign tells which limit
    // applies. Numbers that fit 64 bits but not 32 are caught by the clamp below: 3000000000
    // becomes 2147483647.
    if (result.ec == std::errc::result_out_of_range)
        return text[start] == '-' ? std::numeric_limits<int32_t>::min() : kMaxInt;
    if (result.ec != std::errc())
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), kMaxInt));
}

bool FineHeld(const juce::MouseEvent& event)
{
    return event.mods.isCtrlDown() || event.mods.isRightButtonDown();
}

// The leading number of the text, as atof reads it but locale-free; a bound
// that no float holds would reach the mapping as infinity.
float ReadMappingBound(const xml_tools::Node* node, const xml_tools::Node* style, const char* name)
{
    const std::string text = Utils::AttributeText(Utils::GetAttribute(name, node, style));
    const double value = ReadDouble(text);
    // The range is tested while the number is still a double, because converting a double beyond
    // the float range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(kMaxFloat))
        throw CException(std::string(name) + ": not a finite number '" + text + "'", __FILE__, __LINE__);
    return static_cast<float>(value);
}

}  // namespace

// ---- Attributes -----------------------------------------------------------------------

void ReadISliderAttributes(const xml_tools::Node* node, const SShared& shared, ISliderAttribute& record)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    const auto& constants = shared.numericConstants;
    // An element without "horizontal" is vertical, whatever the record held.
    record.mDragDirection =
        ReadFlag(node, style, "horizontal", shared, false) ? ISliderAttribute::kHorizontal : ISliderAttribute::kVertical;
    // For this and the other flags that pass the record's own value as fallback, an absent
    // attribute keeps what the record already held.
    record.mReverse = ReadFlag(node, style, "reverse", shared, record.mReverse);
    record.mFineTune = ReadFlag(node, style, "fine-tune", shared, record.mFineTune);
    record.mFollowMouse = ReadFlag(node, style, "follow-mouse", shared, record.mFollowMouse);
    // The default is the constant 0.004, not the record's earlier value. It has to be read before
    // the fine sensitivity, whose default is a sixteenth of it: 0.004 x 0.0625 = 0.00025.
    record.mSensitivity =
        static_cast<float>(Utils::GetAttributeDouble("sensitivity", node, style, 0.004, constants, kMaxFloat));
    record.mFineSensitivity = static_cast<float>(Utils::GetAttributeDouble(
        "fine-sensitivity", node, style, static_cast<double>(record.mSensitivity) * 0.0625, constants, kMaxFloat));
    record.mValueWrap = ReadFlag(node, style, "value-wrap", shared, record.mValueWrap);
    record.mUseWheel = ReadFlag(node, style, "use-wheel", shared, record.mUseWheel);
    record.mDiscreteWheel = ReadFlag(node, style, "discrete-wheel", shared, record.mDiscreteWheel);
    if (const auto* tooltip = Utils::GetAttribute("show-standard-tooltip", node, style))
        record.mTooltipText = Utils::AttributeText(tooltip);
    record.mUnboundedDrag = ReadFlag(node, style, "unbounded-drag", shared, record.mUnboundedDrag);
    // Set back to kClick first, so an element without the attribute doesn't inherit a position
    // from the record.
    record.mDragReleasePos = static_cast<int32_t>(DragReleasePos::kClick);
    if (const auto* release = Utils::GetAttribute("drag-release-pos", node, style))
        record.mDragReleasePos = static_cast<int32_t>(ParseDragReleasePos(Utils::AttributeText(release), context));
    record.mMoveInParent = ReadFlag(node, style, "move-in-parent", shared, record.mMoveInParent);

    const auto* mappingTag = Utils::GetAttribute("mapping", node, style);
    // Any one of the three attributes asks for an own mapping, and then both bounds are required.
    // Only the mapping name may be left out, which means "linear".
    if (mappingTag || Utils::GetAttribute("mapping-min", node, style) || Utils::GetAttribute("mapping-max", node, style))
    {
        // The builder's missing-attribute text, without the element prefix.
        for (const char* bound : {"mapping-min", "mapping-max"})
            if (!Utils::GetAttribute(bound, node, style))
                throw CException(std::string("Attribute (") + bound + ") required not defined", __FILE__, __LINE__);
        const float min = ReadMappingBound(node, style, "mapping-min");
        const float max = ReadMappingBound(node, style, "mapping-max");
        const std::string tag = mappingTag ? Utils::AttributeText(mappingTag) : std::string("linear");
        record.mMapping = MappingTools::ParseMappingTag(tag, -1, min, max);
        record.mHasOwnMapping = true;
    }
    const auto* precision = Utils::GetAttribute("mapping-precision", node, style);
    const auto* finePrecision = Utils::GetAttribute("mapping-precision-finetune", node, style);
    // -1 stands for an absent precision; the constructor tests for it before it touches the
    // mapping's own digits.
    record.mMappingPrecision = precision ? LeadingInteger(Utils::AttributeText(precision)) : -1;
    record.mMappingPrecisionFinetune = finePrecision ? LeadingInteger(Utils::AttributeText(finePrecision)) : -1;
    record.mHasOwnPrecision = precision || finePrecision;
    record.mAutomaticResetMs =
        GetBoundedAttribute<int32_t>("automatic-reset-ms", node, style, record.mAutomaticResetMs, constants, kMaxInt);
    // Evaluated as a numeric expression, with any result other than zero switching the animation
    // on.
    if (const auto* hover = Utils::GetAttribute("hover-animation", node, style))
        record.mHoverAnimation = Utils::EvaluateAttribute(hover, constants) != 0.0;
    record.mDiscreteValueOffset = GetBoundedAttribute<int32_t>("discrete-value-offset", node, style,
                                                               record.mDiscreteValueOffset, constants, kMaxInt);
    record.mSliderTooltip = ReadFlag(node, style, "slider-tooltip", shared, record.mSliderTooltip);
}

// ---- Construction ---------------------------------------------------------------------

ISlider::ISlider(const std::string& name, const ISliderAttribute& record, IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), ISliderAttribute(record)
{
    // Paint and mouse handlers reach every binding's controller: a slider
    // is never built with one missing.
    for (const auto& binding : mBindings)
        if (!binding.controller)
            throw CException(name + ": no parameter controller for parameter " + std::to_string(binding.paramId),
                             __FILE__, __LINE__);
    // The registry is given the raw pointer, so the signal object must stay in this member for as
    // long as it is registered.
    mValueScaledChanged = std::make_unique<boost::signals2::signal<void(double, double)>>();
    RegisterSignal("ValueScaledChanged", e_void_double_double, mValueScaledChanged.get());
    mMouseWheelMove = std::make_unique<boost::signals2::signal<void(int)>>();
    RegisterSignal("MouseWheelMove", e_void_int, mMouseWheelMove.get());
    // A press is the slider's click, and it reaches the listeners at once.
    SetClickOnMouseDown(true);
    // A mapping from the element wins; otherwise the first parameter's is copied. This has to come
    // before the remainder and the precision below, which both work on mMapping.
    if (!mHasOwnMapping)
        mMapping = GetParameterController(kNoParam)->GetMapping();
    // A slider's parameter tooltip pops up unless its element says otherwise.
    SetTooltipPopup(true);
    mGuiOldValueNormalized = GetNormalizedValue(kNoParam);
    mFineRemainder = FineTuneRemainder(mMapping, DisplayValue(mMapping, mGuiOldValueNormalized));
    // Virtual calls in a constructor don't reach derived classes, and the qualified name makes
    // that plain: an override in a view isn't run here.
    ISlider::UpdateViewFromModel(GetParameterController(kNoParam)->GetParamId());

    RegisterSlot<void(int)>("SetParamIdxToPaint", e_void_int,
                            [this](int index) { SetParamIdxToPaint(static_cast<std::size_t>(index)); });
    // A positive value disables the wheel. Forgetting the drag parameter makes the next MouseDrag
    // take new anchors instead of continuing from old ones.
    RegisterSlot<void(int)>("DisableWheel", e_void_int, [this](int value) {
        mUseWheel = value <= 0;
        mWheelOffset = 0.0f;
        if (mUseWheel)
            mDragParamId = kNoParam;
    });
    RegisterSlot<void(const std::string&)>("SetSliderTooltip", e_void_string,
                                           [this](const std::string& text) { mTooltipText = text; });
    RegisterSlot<void(int)>("Reverse", e_void_int, [this](int value) { mReverse = value > 0; });

    // Applied after the mapping has been copied, or the copy would overwrite it. Without a fine
    // precision the normal one serves for both: 2 alone gives 2 and 2.
    if (mMappingPrecision != -1)
    {
        mMapping.mPrecision = mMappingPrecision;
        mMapping.mPrecisionFinetune = mMappingPrecisionFinetune != -1 ? mMappingPrecisionFinetune : mMappingPrecision;
    }
    if (mAutomaticResetMs != -1)
        mResetTimer.mDurationMs = mAutomaticResetMs;
}

ISlider::~ISlider()
{
    // The timers call back into this slider, so they are stopped before its members are destroyed.
    mResetTimer.stopTimer();
    mHoverTimer.stopTimer();
    DisconnectAllIncoming();
}

const AttributesMap& ISlider::GetAttributesMap() const
{
    using C = ISlider;
    // Built once, by the first slider that asks, and shared by all later ones. That works because
    // the entries hold member pointers rather than addresses inside one slider.
    static const AttributesMap map = [this] {
        AttributesMap m("slider", SmartComponent::GetAttributesMap());
        m.DefReadWrite<C>("horizontal", &ISliderAttribute::mDragDirection, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("reverse", &ISliderAttribute::mReverse, AttributeValue(false));
        m.DefReadWrite<C>("mapping-precision-finetune", &ISliderAttribute::mMappingPrecisionFinetune,
                          AttributeValue(int32_t{-1}));
        m.DefReadWrite<C>("fine-tune", &ISliderAttribute::mFineTune, AttributeValue(true));
        m.DefReadWrite<C>("show-standard-tooltip", &ISliderAttribute::mTooltipText, AttributeValue(std::string()));
        m.DefReadWrite<C>("follow-mouse", &ISliderAttribute::mFollowMouse, AttributeValue(false));
        m.DefReadWrite<C>("unbounded-drag", &ISliderAttribute::mUnboundedDrag, AttributeValue(true));
        m.DefReadWrite<C>("drag-release-pos", &ISliderAttribute::mDragReleasePos, AttributeValue(int32_t{0}));
        m.SetParser("drag-release-pos", [](const std::string& text, const std::string& owner) {
            return AttributeValue(static_cast<int32_t>(ParseDragReleasePos(text, owner)));
        });
        m.DefReadWrite<C>("value-wrap", &ISliderAttribute::mValueWrap, AttributeValue(false));
        m.DefReadWrite<C>("discrete-value-offset", &ISliderAttribute::mDiscreteValueOffset,
                          AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("use-wheel", &ISliderAttribute::mUseWheel, AttributeValue(false));
        m.DefReadWrite<C>("discrete-wheel", &ISliderAttribute::mDiscreteWheel, AttributeValue(false));
        m.DefReadWrite<C>("slider-tooltip", &ISliderAttribute::mSliderTooltip, AttributeValue(true));
        return m;
    }();
    return map;
}

// ---- Binding --------------------------------------------------------------------------

uint32_t ISlider::GetParamIdToPaint() const
{
    // Limited before the conversion, so that a huge index can't turn into a negative one.
    return GetParamIdFromIdx(static_cast<int32_t>(std::min<std::size_t>(mParamIdxToPaint, kMaxInt)));
}

float ISlider::GetNormalizedValue(uint32_t paramId)
{
    // With mReverse a parameter at 0.2 is seen as 0.8; applying the same flip again gives the
    // parameter's value back.
    const float value = GetParameterController(paramId)->GetValue();
    return mReverse ? 1.0f - value : value;
}

void ISlider::SetNormalizedValue(float value)
{
    const uint32_t id = GetParameterController(kNoParam)->GetParamId();
    SetValueFromGui(id, MappingOf(id), false, value);
}

// An own mapping applies to every bound parameter. Otherwise the reference points into the
// controller, so a caller that writes a value must copy the mapping first if it needs it
// afterwards.
const MappingTools::PotardMappingVariant& ISlider::MappingOf(uint32_t paramId)
{
    if (mHasOwnMapping)
        return mMapping;
    return GetParameterController(paramId)->GetMapping();
}

// Doesn't record the id in mPressEditId, so mouseUp won't close an edit opened here; the caller
// has to pair begin with end.
void ISlider::SetEditGesture(uint32_t paramId, bool begin)
{
    auto* controller = GetParameterController(paramId);
    if (begin)
        controller->BeginEdit();
    else
        controller->EndEdit();
}

void ISlider::BeginPressEdit(uint32_t paramId)
{
    auto* controller = GetParameterController(paramId);
    // Several handlers may ask for the same edit during one press. The id stored below makes a
    // repeated request harmless, so the host sees a single begin for the single end in mouseUp.
    if (mPressEditId == controller->GetParamId())
        return;
    controller->BeginEdit();
    mPressEditId = controller->GetParamId();
}

void ISlider::UpdateViewFromModel(uint32_t paramId)
{
    // With a valid index only the painted parameter passes; with an index beyond the bindings only
    // a call for kNoParam does, and then the default controller is read.
    const bool validIndex = mParamIdxToPaint < GetBindingCount();
    const uint32_t painted = validIndex ? GetParamIdToPaint() : kNoParam;
    if (!validIndex ? paramId != kNoParam : paramId != painted)
        return;
    const float value = GetNormalizedValue(painted);
    if (value != mDisplayedValue)
    {
        if (mMoveInParent)
            MoveInParent(value);
        mDisplayedValue = value;
        repaint();
    }
    // Sent even when the displayed value hasn't changed, so listeners hear about each accepted
    // update while painting is skipped.
    if (mValueChanged)
        (*mValueChanged)(static_cast<double>(value));
}

void ISlider::SetGhostValue(uint32_t, float value)
{
    mGhostValue = value;
}

void ISlider::OnParamIdChanged(int32_t index, uint32_t paramId)
{
    // A negative index would become a huge one in the conversion below.
    if (index >= 0)
        OnParameterValueChanged(static_cast<std::size_t>(index), paramId);
}

void ISlider::OnParameterValueChanged(std::size_t index, uint32_t paramId)
{
    if (index != mParamIdxToPaint)
        return;
    mMapping = GetParameterController(paramId)->GetMapping();
}

void ISlider::SetParamIdxToPaint(std::size_t index)
{
    mParamIdxToPaint = index;
    const float value = GetNormalizedValue(GetParamIdToPaint());
    mDisplayedValue = value;
    if (mMoveInParent)
        MoveInParent(value);
    repaint();
}

void ISlider::MoveInParent(float value)
{
    auto* parent = getParentComponent();
    if (!parent)
        return;
    if (IsHorizontal())
    {
        // The free space is the parent's size minus the slider's own: 200 - 40 = 160, so a value
        // of 0.25 lands at x = 40. The incoming value is already flipped under mReverse, so
        // flipping it again makes the place follow the parameter itself.
        const int x = SaturatingCast<int>((parent->getWidth() - getWidth()) * (mReverse ? 1.0f - value : value));
        if (x == getX())
            return;
        setBounds(x, getY(), getWidth(), getHeight());
    }
    else
    {
        // The vertical case is turned round because y grows downwards: with 160 free pixels, 0.25
        // lands at y = 120 and 1 at the top.
        const int y = SaturatingCast<int>((parent->getHeight() - getHeight()) * (mReverse ? value : 1.0f - value));
        if (y == getY())
            return;
        setBounds(getX(), y, getWidth(), getHeight());
    }
    // A later relayout of the parent keeps the new place.
    UpdateScaledPosition();
}

std::string ISlider::GetParamValueText(uint32_t paramId)
{
    auto* controller = GetParameterController(paramId);
    const int32_t n = controller->GetNbDiscreteValues();
    if (n >= 1)
    {
        // The index is widened to 64 bits before the offset is added, so that a large offset can't
        // overflow. Index 2 with offset 1 reads "3".
        const int32_t index = DiscreteIndex(GetNormalizedValue(paramId), n);
        return std::to_string(static_cast<int64_t>(index) + mDiscreteValueOffset);
    }
    const auto& mapping = MappingOf(paramId);
    const float display = DisplayValue(mapping, controller->GetValue());
    const MappingTools::PotardMappingVariant* precision = &controller->GetMapping();
    if (mHasOwnPrecision)
        precision = &mMapping;
    // A remainder other than zero means the value doesn't sit on the normal rounding, so it is
    // written with the fine digits. The precision comes from the slider's own mapping when the
    // element set one, otherwise from the controller's.
    const float remainder = FineTuneRemainder(*precision, display);
    return UIBuilderUtils::FloatToString(remainder != 0.0f ? precision->mPrecisionFinetune : precision->mPrecision,
                                         display);
}

void ISlider::GetDisplayedParamInfo(std::vector<STooltipEntry>& entries)
{
    if (!mSliderTooltip)
    {
        entries.clear();
        return;
    }
    IViewControlled::GetDisplayedParamInfo(entries);
    // The first '@' in the tooltip text is replaced by the value of the last entry: "@ dB" with
    // "3.5" gives "3.5 dB". Text without an '@' changes nothing. The work is done on a copy, since
    // the template is needed again next time.
    const auto at = mTooltipText.find('@');
    if (at != std::string::npos && !entries.empty())
    {
        std::string text = mTooltipText;
        text.replace(at, 1, entries.back().valueText);
        entries.back().valueText = std::move(text);
    }
}

// ---- Views' defaults ---------------------------------------------------------------------

juce::Rectangle<float> ISlider::GetThumbBounds(int thumbSize, float value) const
{
    // The thumb travels over the size left beside it: at width 100, thumb 20 and value 0.5 it
    // starts at 40. Vertically 1 is at the top, and any other drag direction gives an empty
    // rectangle.
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto size = static_cast<float>(thumbSize);
    if (mDragDirection == kHorizontal)
        return {(w - size) * value, 0.0f, size, h};
    if (mDragDirection == kVertical)
        return {0.0f, (h - size) * (1.0f - value), w, size};
    return {};
}

void ISlider::RepaintValue(float, float)
{
    repaint();
}

void ISlider::RepaintValueRanges(const float*, const float*)
{
    // Ranges come from traces fed many times a second: drawn at the next frame.
    DeclarativeUI::RepaintAtNextFrame(*this);
}

void ISlider::SetSpecificAttributes(const xml_tools::Node*, const SShared&) {}

void ISlider::SetFeatureAttributes(xml_tools::Node*, const std::string&, SShared&, SParameterAttribute&) {}

bool ISlider::HandleFeatureMouseEvent(int, const juce::MouseEvent&, uint32_t&)
{
    return false;
}

bool ISlider::HandleFeatureMouseWheel(const juce::MouseEvent&, const juce::MouseWheelDetails&, uint32_t&)
{
    return false;
}

// kNoSensitivity tells ComputeDragSensitivity's calculation that no feature has set a sensitivity
// of its own.
float ISlider::GetDragSensitivity(const juce::MouseEvent&, uint32_t)
{
    return kNoSensitivity;
}

SDragDelta ISlider::ApplyDragDelta(uint32_t, float value, float delta)
{
    return {value + delta, false};
}

bool ISlider::IsHoverHighlighted() const
{
    return IsMouseSourceOver();
}

MidiAssignable* ISlider::OverlayOf(uint32_t paramId)
{
    if (mBindings.empty())
        return nullptr;
    // An id that isn't bound falls back to the first binding. The returned pointer stays owned by
    // the binding and may be null.
    const auto it = std::find_if(mBindings.begin(), mBindings.end(),
                                 [paramId](const SParamBinding& b) { return b.paramId == paramId; });
    return (it == mBindings.end() ? mBindings.front() : *it).overlay.get();
}

juce::Colour ISlider::LearnTint(uint32_t paramId)
{
    const auto* overlay = isEnabled() ? OverlayOf(paramId) : nullptr;
    const uint32_t colour = overlay ? overlay->GetOverlayColour() : kColourNotSet;
    return colour == kColourNotSet ? juce::Colours::transparentBlack : juce::Colour(colour);
}

void ISlider::PaintSmartComponent(juce::Graphics&) {}

void ISlider::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

// ---- The write path ------------------------------------------------------------------------

float ISlider::SetValueFromGui(uint32_t paramId, const MappingTools::PotardMappingVariant& mapping,
                               bool finePrecision, float value)
{
    // The value arrives as the view sees it and is turned into the parameter's direction here,
    // which is why callers holding a parameter value flip it first.
    if (mReverse)
        value = 1.0f - value;
    auto* controller = GetParameterController(paramId);
    const int32_t n = controller->GetNbDiscreteValues();
    int32_t discreteIndex = -1;
    float position = 0.0f;
    if (n >= 1)
    {
        discreteIndex = DiscreteIndex(value, n);
        // With five steps index 2 is written as 2 / 4 = 0.5. A single step would divide by zero
        // and is written as 0.
        position = n > 1 ? static_cast<float>(discreteIndex) / static_cast<float>(n - 1) : 0.0f;
    }
    else
        position = RoundedPosition(mapping, value, finePrecision, mFineRemainder);
    // Copied: the write may rebind or refresh what the reference points at.
    const MappingTools::PotardMappingVariant used = mapping;
    // The parameter is written before any signal goes out, so listeners that read it back find the
    // new value. The signals carry the rounded position, not the raw one from the pointer.
    SetValue(paramId, true, position);
    if (mValueScaledChanged)
        (*mValueScaledChanged)(static_cast<double>(paramId), static_cast<double>(DisplayValue(used, position)));
    if (mValueChanged)
        (*mValueChanged)(static_cast<double>(position));
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(paramId), position);
    if (discreteIndex >= 0 && mDiscreteValueChanged)
        (*mDiscreteValueChanged)(discreteIndex);
    // Flipped back for the caller, because MouseDrag compares the result with view positions.
    return mReverse ? 1.0f - position : position;
}

// ---- Pointer and wheel ------------------------------------------------------------------

bool ISlider::AssignModeBlocks(uint32_t paramId)
{
    // kNoParam and unknown ids, for which the lookup gives a negative index, both use the first
    // binding.
    const int32_t index = paramId == kNoParam ? 0 : std::max(GetParamIdxFromId(paramId), 0);
    if (static_cast<std::size_t>(index) >= mBindings.size())
        return false;
    const auto& overlay = mBindings[static_cast<std::size_t>(index)].overlay;
    return overlay && overlay->IsAssignModeActive();
}

float ISlider::AxisLocal(const juce::MouseEvent& event) const
{
    return IsHorizontal() ? event.position.x : event.position.y;
}

float ISlider::AxisScreen(const juce::MouseEvent& event) const
{
    const auto screen = event.getScreenPosition();
    return static_cast<float>(IsHorizontal() ? screen.x : screen.y);
}

float ISlider::DragPixels(const juce::MouseEvent& event) const
{
    // The result is positive towards higher values, so a move to the right or upwards counts as
    // plus: y from 50 to 40 gives 10. An absolute drag measures from the press in local
    // coordinates, a relative one from the last anchor on the screen.
    if (!mRelativeDrag)
        return IsHorizontal() ? AxisLocal(event) - mAnchorLocalPos : mAnchorLocalPos - AxisLocal(event);
    return IsHorizontal() ? AxisScreen(event) - mAnchorScreenPos : mAnchorScreenPos - AxisScreen(event);
}

float ISlider::ComputeDragSensitivity(const juce::MouseEvent& event, uint32_t paramId)
{
    SSensitivityInput input;
    input.followMouse = mFollowMouse;
    input.horizontal = IsHorizontal();
    input.width = getWidth();
    input.height = getHeight();
    input.fineTune = mFineTune;
    input.fineHeld = FineHeld(event);
    input.sensitivity = mSensitivity;
    input.fineSensitivity = mFineSensitivity;
    input.discreteCount = GetParameterController(paramId)->GetNbDiscreteValues();
    return DragSensitivity(GetDragSensitivity(event, paramId), input);
}

void ISlider::StartDrag(const juce::MouseEvent& event, uint32_t paramId, float value)
{
    auto* controller = GetParameterController(paramId);
    BeginPressEdit(paramId);
    const auto& mapping = MappingOf(paramId);
    mFineRemainder = FineTuneRemainder(mapping, DisplayValue(mapping, value));
    controller->HandleMouseDown(FineHeld(event), false);
    // In assign mode the anchors stay as they were and no drag begins, but the edit opened above
    // is still ended by mouseUp.
    if (AssignModeBlocks(paramId))
        return;
    mGuiOldValueNormalized = value;
    mDragParamId = paramId;
    mAnchorSensitivity = ComputeDragSensitivity(event, paramId);
    mAnchorScreenPos = AxisScreen(event);
    mAnchorLocalPos = AxisLocal(event);
    mRelativeDrag = false;
}

void ISlider::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mUnboundedDrag && event.source.isMouse())
        event.source.enableUnboundedMouseMovement(true, false);
    uint32_t id = GetParameterController(kNoParam)->GetParamId();
    // The hook gets the id by reference. Even when it returns false it may have chosen another
    // parameter, and the default handling then works on that one.
    if (!HandleFeatureMouseEvent(kFeatureDown, event, id))
    {
        mCurrentParamId = id;
        StartDrag(event, id, GetNormalizedValue(id));
    }
    SmartComponent::mouseDown(event);
}

void ISlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Set before the early return, so that mouseUp also treats a drag handed elsewhere as a drag.
    mIsDragging = true;
    // Shift-drags on the inspected component belong to the debug inspector.
    if (mHandedOverDrag || AssignModeBlocks(kNoParam) || (GetDebugInspection() && event.mods.isShiftDown()))
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    uint32_t id = GetParameterController(kNoParam)->GetParamId();
    if (!HandleFeatureMouseEvent(mFeatureDragKind, event, id))
    {
        mCurrentParamId = id;
        const float sensitivity = ComputeDragSensitivity(event, id);
        MouseDrag(event, id, true, false, GetNormalizedValue(id), sensitivity);
    }
    SmartComponent::mouseDrag(event);
}

float ISlider::MouseDrag(const juce::MouseEvent& event, uint32_t paramId, bool apply, bool restart, float value,
                         float sensitivity)
{
    // A different parameter or a requested restart takes new anchors. A changed sensitivity
    // instead switches to relative mode, because applying the new factor to the whole distance
    // since the press would make the value jump.
    if (paramId != mDragParamId || restart)
    {
        mDragParamId = paramId;
        mGuiOldValueNormalized = value;
        mAnchorScreenPos = AxisScreen(event);
        mAnchorLocalPos = AxisLocal(event);
        mAnchorSensitivity = sensitivity;
    }
    else if (sensitivity != mAnchorSensitivity)
        mRelativeDrag = true;

    const float pixels = DragPixels(event);
    // An absolute drag adds the whole distance to the value at the press: 0.5 plus 25 pixels at
    // 0.004 gives 0.6. A relative one adds only the latest stretch to the current value.
    const float base = mRelativeDrag ? value : mGuiOldValueNormalized;
    const SDragDelta reached = ApplyDragDelta(paramId, base, pixels * sensitivity);
    bool reanchor = reached.reanchor;
    const bool painted = paramId == GetParamIdToPaint();
    const float x = WrapOrClamp(reached.value, mValueWrap && painted);
    // Without a new anchor here, a pointer that can move on without limit would have to travel all
    // the way back before the value left its end.
    if (mUnboundedDrag && ((pixels < 0.0f && x == 0.0f) || (pixels > 0.0f && x == 1.0f)))
        reanchor = true;
    float written = x;
    if (x != value && apply)
        written = SetValueFromGui(paramId, MappingOf(paramId), mFineSensitivity <= sensitivity, x);
    // If rounding swallowed the move, so that the written value still equals the base, the anchor
    // stays. Moving it would lose the distance covered, and slow drags would never reach the next
    // step.
    if (reanchor && (x == base || written != base))
    {
        mGuiOldValueNormalized = written;
        mAnchorLocalPos = AxisLocal(event);
    }
    CLog::Log("gui_event", CLog::kNotice, "ISlider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
              " - mParamFloatValue=", written, "\n[LOG] ## inSensitivity = ", sensitivity,
              "\n[LOG] ## mouseDiff = ", pixels * sensitivity, "\n[LOG] ## offset = ", pixels);
    // Kept up to date in absolute mode as well, so that a switch to relative mode measures from
    // the latest change. While rounding holds the value at its base the anchor waits and small
    // moves add up.
    if (written != base)
        mAnchorScreenPos = AxisScreen(event);
    return written;
}

void ISlider::ReleasePointer(const juce::MouseEvent& event)
{
    juce::Point<int> local;
    switch (static_cast<DragReleasePos>(mDragReleasePos))
    {
        case DragReleasePos::kClick:
            local = event.mouseDownPosition.roundToInt();
            break;
        case DragReleasePos::kMiddle:
            local = {getWidth() / 2, getHeight() / 2};
            break;
        case DragReleasePos::kValue:
        {
            const float value = GetNormalizedValue(GetParamIdToPaint());
            // height * 8 / reference height, without dividing by a reference not yet stored.
            const int size = SaturatingCast<int>(8.0f * GetLengthScale(), 0);
            const auto thumb = GetThumbBounds(size, value);
            local = {SaturatingCast<int>(thumb.getX() + thumb.getWidth() * 0.5f),
                     SaturatingCast<int>(thumb.getY() + thumb.getHeight() * 0.5f)};
            break;
        }
        default:
            return;
    }
    // Logical coordinates: JUCE applies the desktop scale itself.
    juce::Desktop::setMousePosition(localPointToGlobal(local));
}

void ISlider::mouseUp(const juce::MouseEvent& event)
{
    if (mUnboundedDrag && event.source.isMouse())
    {
        // Done even if the slider was disabled during the drag, since the pointer would otherwise
        // stay unbounded. Only an enabled slider that was really dragged moves the pointer
        // afterwards.
        event.source.enableUnboundedMouseMovement(false, false);
        if (isEnabled() && mIsDragging)
            ReleasePointer(event);
    }
    // mouseExit leaves the highlight on during a drag, so the fade is made up for here when the
    // pointer ends outside. It has to run before mIsDragging is cleared.
    if (mHoverAnimation && !isMouseOver(false) && mIsDragging)
        mHoverTimer.Fade(false);
    mIsDragging = false;
    if (!isEnabled())
    {
        // Disabled mid-drag: the host's gesture still ends.
        if (mPressEditId != kNoParam)
            GetParameterController(mPressEditId)->EndEdit();
        mPressEditId = kNoParam;
        return;
    }
    uint32_t id = GetParameterController(kNoParam)->GetParamId();
    if (!HandleFeatureMouseEvent(kFeatureUp, event, id))
    {
        // End the gesture the press opened, even when a feature pointed the
        // release elsewhere (a secondary edit released without its modifier).
        GetParameterController(mPressEditId != kNoParam ? mPressEditId : id)->EndEdit();
        mResetTimer.Start();
    }
    mPressEditId = kNoParam;
    mWheelOffset = 0.0f;
    if (mUseWheel)
        mDragParamId = kNoParam;
    SmartComponent::mouseUp(event);
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!isEnabled() || AssignModeBlocks(kNoParam))
        return;
    uint32_t id = GetParameterController(kNoParam)->GetParamId();
    if (!HandleFeatureMouseEvent(kFeatureDoubleClick, event, id) && GetParameterController(id)->IsResetable())
    {
        // Drops the fine offset of earlier edits, which would otherwise go into the rounding of
        // the reset value.
        mFineRemainder = 0.0f;
        auto* controller = GetParameterController(id);
        // With Ctrl the first parameter's current value is taken instead of the default, which
        // matters when the hook has redirected the id to another parameter.
        float target = event.mods.isCtrlDown() ? GetParameterController(kNoParam)->GetValue()
                                               : controller->GetDefaultValue();
        if (mReverse)
            target = 1.0f - target;
        mGuiOldValueNormalized = SetValueFromGui(id, MappingOf(id), false, target);
    }
    SmartComponent::mouseDoubleClick(event);
}

void ISlider::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    // The hook may set the current parameter through the reference; if none has been chosen by
    // then, the first binding is used.
    HandleFeatureMouseEvent(kFeatureMove, event, mCurrentParamId);
    if (mCurrentParamId == kNoParam)
        mCurrentParamId = GetParamIdFromIdx(0);
}

void ISlider::mouseEnter(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A remainder from an earlier visit must not count towards the first wheel move of this one.
    mWheelOffset = 0.0f;
    if (mUseWheel)
        mDragParamId = kNoParam;
    if (mHoverAnimation)
        mHoverTimer.Fade(true);
    SmartComponent::mouseEnter(event);
}

void ISlider::mouseExit(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mHoverAnimation && !mIsDragging)
        mHoverTimer.Fade(false);
    SmartComponent::mouseExit(event);
}

void ISlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Momentum events that follow a trackpad swipe are dropped, so the value stops when the
    // fingers do.
    if (!isEnabled() || wheel.isInertial)
        return;
    if (!mUseWheel)
    {
        // JUCE's default passes the event to the parent, so a surrounding scroll area can still
        // use the wheel.
        Component::mouseWheelMove(event, wheel);
        return;
    }
    float delta = wheel.deltaY;
    // The comparison is exact: Shift together with another key or a button doesn't count. Shift
    // alone selects the sideways delta, which a vertical slider leaves to its parent.
    if (event.mods.getRawFlags() == juce::ModifierKeys::shiftModifier)
    {
        if (!IsHorizontal())
        {
            Component::mouseWheelMove(event, wheel);
            return;
        }
        delta = wheel.deltaX;
    }
    if (!std::isfinite(delta))
        return;
    if (mMouseWheelMove)
        (*mMouseWheelMove)(delta > 0.0f ? 1 : 0);
    uint32_t id = GetParameterController(kNoParam)->GetParamId();
    if (HandleFeatureMouseWheel(event, wheel, id))
        return;
    auto* controller = GetParameterController(kNoParam);
    const int32_t n = controller->GetNbDiscreteValues();
    // One wheel event moves one step whatever its size: five values give 1 / 4 = 0.25. Requiring
    // two values keeps the divisor above zero.
    if (mDiscreteWheel && n >= 2)
    {
        const float value = GetNormalizedValue(kNoParam);
        const float step = 1.0f / static_cast<float>(n - 1);
        const uint32_t defaultId = controller->GetParamId();
        SetValueFromGui(defaultId, MappingOf(defaultId), false, std::signbit(delta) ? value - step : value + step);
        return;
    }
    // The wheel is replayed as a drag. A delta of 0.1 becomes -2 pixels, upwards because y grows
    // downwards, and is added to what earlier events left. The event gets the rounded offset while
    // the unrounded one is kept, so small deltas add up.
    const float offset = delta * -20.0f + mWheelOffset;
    mRelativeDrag = true;
    const juce::Point<float> position(0.0f, std::round(offset));
    const juce::MouseEvent replay(event.source, position, event.mods, event.pressure, event.orientation,
                                  event.rotation, event.tiltX, event.tiltY, this, this, event.eventTime,
                                  juce::Point<float>(), event.mouseDownTime, 1, true);
    mAnchorLocalPos = 0.0f;
    // Lets the feature hook tell the replayed wheel from a real drag; the normal kind is put back
    // straight after.
    mFeatureDragKind = kFeatureWheelDrag;
    mouseDrag(replay);
    mFeatureDragKind = kFeatureDrag;
    mWheelOffset = offset;
}

// ---- Timers ----------------------------------------------------------------------------------

void ISlider::TimerReset::Start()
{
    stopTimer();
    mStepsLeft = ResetStepCount(mDurationMs);
    // The return starts from the value at this moment, and ResetStepValue is given it on each
    // step. A duration of zero or less never starts the timer.
    mStartValue = mOwner.GetNormalizedValue(kNoParam);
    if (mDurationMs > 0)
        startTimer(std::min(mDurationMs, 10));
}

void ISlider::TimerReset::timerCallback()
{
    // JUCE timers repeat, but the delay differs from step to step, so each step stops the timer
    // and starts it again if more remain.
    stopTimer();
    try
    {
        auto* controller = mOwner.GetParameterController(kNoParam);
        float target = controller->GetDefaultValue();
        if (mOwner.mReverse)
            target = 1.0f - target;
        const uint32_t id = controller->GetParamId();
        mOwner.SetValueFromGui(id, mOwner.MappingOf(id), false,
                               ResetStepValue(target, mStartValue, mStepsLeft, mDurationMs));
        // Starting with three steps, the callback writes at 3, 2 and 1 and then doesn't start
        // again. After an exception the timer also stays stopped, and the error is logged rather
        // than thrown into the message loop.
        if (mStepsLeft >= 2)
        {
            startTimer(ResetNextDelay(mDurationMs, mStepsLeft));
            --mStepsLeft;
        }
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, " [ ISlider::TimerReset ] ", error.what());
    }
}

void ISlider::TimerHover::Fade(bool fadeIn)
{
    stopTimer();
    // Only the direction changes; mHoverAmount stays where it is, so a fade turned round halfway
    // continues from there without a jump.
    mFadeIn = fadeIn;
    startTimer(20);
}

void ISlider::TimerHover::timerCallback()
{
    bool finished = false;
    mOwner.mHoverAmount = HoverStep(mOwner.mHoverAmount, mFadeIn, finished);
    if (finished)
        stopTimer();
    mOwner.repaint();
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
