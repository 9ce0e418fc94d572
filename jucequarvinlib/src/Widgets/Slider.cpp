/*
 * Draws and edits a parameter as a knob, fader, bar, draggable text or icon. XML attributes are
 * read into a record, which Init combines with the mapping and step count of the controller.
 * Mouse, wheel, menu, typed text and the reset timer turn their input into a view position from 0
 * to 1 and pass it to SetValueFromGui, which undoes the reversal and snaps to a step. Painting
 * goes the other way, from the controller's value through GetPosition. Shift, cropping and cursor
 * size scale by the height recorded once the children are loaded.
 */
#include "Widgets/Slider.h"

#include "Widgets/WidgetValues.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMappingUtils.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
using Widgets::Clamp01;
using Widgets::IndexOf;
namespace Utils = UIBuilderUtils;

namespace
{

// Offsets and crops in pixels, and decimals shown: bounds for file values.
constexpr int kMaxPixels = 1 << 20;
constexpr int kMaxPrecision = 30;

// The whole text must be an integer, so "12px" is refused. std::from_chars accepts a minus but no
// plus, which is why a leading plus is skipped. The value may have been written even when the
// result is false, as with the 12 of "12px", so use it just on success.
bool ParseSliderInteger(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The fallback applies when neither the node nor its style has the attribute; one that is present
// is parsed, with the node and attribute names passed along.
bool ReadSliderFlag(xml_tools::Node* node, xml_tools::Node* style, const char* name, bool fallback)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    return attribute ? xml_tools::ParseBool(Utils::AttributeText(attribute), Utils::NodeName(node), name) : fallback;
}

}  // namespace

// ---- Pure rules ---------------------------------------------------------------------

int Slider::ParseStyle(const std::string& text, bool& known)
{
    // The comparison is exact, including case. Text that matches no entry gives kRotaryKnob with
    // known set to false, and the caller decides whether to log it.
    static const std::pair<const char*, int> kStyles[] = {
        {"kHorizontalBar", kHorizontalBar},       {"kHorizontalFader", kHorizontalFader},
        {"kHorizontalFaderAndBar", kHorizontalFaderAndBar}, {"kVerticalBar", kVerticalBar},
        {"kVerticalFader", kVerticalFader},       {"kVerticalFaderAndBar", kVerticalFaderAndBar},
        {"kDraggableText", kDraggableText},       {"kDraggableIcon", kDraggableIcon},
    };
    for (const auto& [name, style] : kStyles)
        if (text == name)
        {
            known = true;
            return style;
        }
    known = false;
    return kRotaryKnob;
}

// Reads the number after the last underscore, without the extension: "img/knob_64.png" gives 64.
// The result is -1 when there is no such number, as for "knob_big.png" or "knob_12x.png".
int Slider::ImageCountFromName(const std::string& name)
{
    std::string stem = name;
    const auto dot = stem.rfind('.');
    const auto slash = stem.rfind('/');
    // A dot counts as the start of an extension just when it follows the last slash; in
    // "set.v2/dial_8" it belongs to the folder and the stem stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.resize(dot);
    const auto underscore = stem.rfind('_');
    if (underscore == std::string::npos)
        return -1;
    const std::string rest = stem.substr(underscore + 1);
    // Also rejects an underscore that sits in a folder name: "my_set/knob.png" leaves "set/knob",
    // which does not start with a digit or sign.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '+' || rest[0] == '-'))
        return -1;
    int count = 0;
    return ParseSliderInteger(rest, count) ? count : -1;
}

// Frames are numbered from 1 while IndexOf results are used from 0, hence the added 1. Without
// frames the answer is still 1, so the result is a valid frame number.
int Slider::FrameForPosition(int count, float position)
{
    return count <= 0 ? 1 : IndexOf(position, count) + 1;
}

// Turns a parameter value into a view position: snapped to a step first, then reversed. With 5
// steps, index 3 gives 3 / 4 = 0.75, and a reversed slider shows it at 0.25.
float Slider::PositionOf(float value, int discreteSteps, bool reverse)
{
    float position = value;
    if (discreteSteps > 0)
    {
        const int index = IndexOf(value, discreteSteps);
        // The last index must land on 1, so the divisor is the step count less one. A single step
        // would divide by zero and is put at 0.
        position = discreteSteps > 1 ? static_cast<float>(index) / static_cast<float>(discreteSteps - 1) : 0.0f;
    }
    return reverse ? 1.0f - position : position;
}

// A step count of -1 means a continuous drag, whose target may leave the range from 0 to 1; the
// caller clamps it. In stepped mode a drag moves by one step however large the delta is.
float Slider::DragTarget(float dragPosition, float delta, int discretizationSteps, bool circular, bool& moved)
{
    moved = true;
    float target = dragPosition + delta;
    if (discretizationSteps != -1)
    {
        // A tenth of the sensitivity distance is needed for a step. Below that moved is false, and
        // the caller keeps its last pointer position, so that small movements add up until they
        // are enough.
        if (std::fabs(delta) < 0.1f)
        {
            moved = false;
            return dragPosition;
        }
        const int steps = std::max(discretizationSteps, 1);
        // With 5 steps, a drag position at index 2 and a delta of 0.12, the index becomes 3 and
        // the target 0.75. The clamp holds the first and last step.
        const int index = IndexOf(dragPosition, steps) + (delta > 0 ? 1 : -1);
        target = steps > 1 ? Clamp01(static_cast<float>(index) / static_cast<float>(steps - 1)) : 0.0f;
    }
    // A continuous target wraps around: 1.25 becomes 0.25 and -0.25 becomes 0.75. Stepped targets
    // were clamped above and pass through unchanged.
    if (circular)
    {
        if (target > 1.0f)
            target = std::fmod(target, 1.0f);
        else if (target < 0.0f)
            target = 1.0f - std::fmod(-target, 1.0f);
    }
    return target;
}

float Slider::WheelTarget(float position, float wheelDeltaY, bool reversedWheel, bool fine, int discreteSteps)
{
    // A zero delta and one that is NaN or infinite leave the position as it is, which
    // mouseWheelMove takes as nothing to edit.
    if (!(wheelDeltaY != 0.0f) || !std::isfinite(wheelDeltaY))
        return position;
    // Just the sign of the wheel delta counts, so a fast turn moves as far per event as a slow
    // one. The comparison flips the direction when the wheel is reported as reversed.
    const int direction = (wheelDeltaY > 0.0f) != reversedWheel ? 1 : -1;
    if (discreteSteps > 1)
    {
        // With 5 steps at index 4, turning up stays at index 4, so the position remains 1 and no
        // edit follows.
        const int index = std::clamp(IndexOf(position, discreteSteps) + direction, 0, discreteSteps - 1);
        return static_cast<float>(index) / static_cast<float>(discreteSteps - 1);
    }
    return Clamp01(position + static_cast<float>(direction) * (fine ? kFineWheelStep : kWheelStep));
}

// ---- Creation ----------------------------------------------------------------------------

SSliderAttribute Slider::GetSliderAttribute(xml_tools::Node* node, SShared& shared)
{
    SSliderAttribute record;
    // Attributes below are looked up in the node together with this predefined style, so a style
    // can supply what the node leaves out.
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    if (const auto* attribute = Utils::GetAttribute("style", node, style))
    {
        bool known = false;
        const std::string text = Utils::AttributeText(attribute);
        record.style = ParseStyle(text, known);
        if (!known)
            CLog::Log("description", CLog::kWarning, "unknown style :", text,
                      ", set it to default value kRotaryKnob");
    }
    record.innerWidth = static_cast<float>(Utils::GetAttributeDouble("inner-width", node, style, 1.0, {}));
    record.shift = GetBoundedAttribute<int>("shift-px", node, style, 0, {}, kMaxPixels);
    record.reverse = ReadSliderFlag(node, style, "style-reverse", false);
    record.circular = ReadSliderFlag(node, style, "circular", false);
    record.fineTune = ReadSliderFlag(node, style, "fine-tune", true);
    record.followMouse = ReadSliderFlag(node, style, "follow-mouse", false);
    if (const auto* attribute = Utils::GetAttribute("unbounded-drag", node, style))
        record.unboundedDrag = xml_tools::GetBoolAttributeWithConstants(attribute, context, shared.numericConstants);
    if (const auto* image = Utils::GetAttribute("image", node, style))
    {
        record.image = ReplaceConstants(Utils::AttributeText(image), shared.stringConstants);
        // The frame count comes from "image-nb" first and then from the image name. If both fail,
        // a knob is refused, while other styles keep the record's default count and can use the
        // file as one picture.
        if (const auto* count = Utils::GetAttribute("image-nb", node, style))
        {
            std::string text = Utils::AttributeText(count);
            // Tried as a plain integer first; just a text that fails is run through the string
            // constants and tried once more before it throws.
            if (!ParseSliderInteger(text, record.imageCount))
            {
                text = ReplaceConstants(text, shared.stringConstants);
                if (!ParseSliderInteger(text, record.imageCount))
                    throw CException("image-nb: not an integer: " + text, "GetSliderAttribute", __LINE__);
            }
        }
        else if (const int fromName = ImageCountFromName(record.image); fromName >= 0)
            record.imageCount = fromName;
        else if (record.style == kRotaryKnob)
            throw CException("Attribute (image-nb) required not defined", "GetSliderAttribute", __LINE__);
    }
    if (const auto* ghost = Utils::GetAttribute("show-ghost", node, style))
        record.showGhost = xml_tools::GetBoolAttributeWithConstants(ghost, context, shared.numericConstants);
    const bool hasMapping = Utils::GetAttribute("mapping", node, style) || Utils::GetAttribute("mapping-min", node, style) ||
                            Utils::GetAttribute("mapping-max", node, style);
    // Any one of the three mapping attributes makes both limits mandatory, so a curve without its
    // range throws instead of being half applied.
    if (hasMapping)
    {
        if (const auto* curve = Utils::GetAttribute("mapping", node, style))
            record.mappingName = Utils::AttributeText(curve);
        record.mappingMin = Utils::GetMandatoryAttributeFloat(context, "mapping-min", node, style, {});
        record.mappingMax = Utils::GetMandatoryAttributeFloat(context, "mapping-max", node, style, {});
        record.mappingGiven = true;
    }
    // Values come from the file: NaN or beyond int is refused, not cast.
    record.mappingPrecision = GetBoundedAttribute<int>("mapping-precision", node, style, -1, {}, kMaxPrecision);
    record.mappingFinePrecision =
        GetBoundedAttribute<int>("mapping-precision-finetune", node, style, -1, {}, kMaxPrecision);
    const auto& constants = shared.numericConstants;
    // This attribute and the three after it may refer to numeric constants. The precision and
    // cropping attributes are given an empty set, so named constants do not reach them. A value of
    // -1 stands for no automatic reset.
    record.automaticResetMs = GetBoundedAttribute<int>("automatic-reset-ms", node, style, -1, constants, 600000);
    record.faderCursorSize = GetBoundedAttribute<int>("fader-cursor-size", node, style, 0, constants, 100000);
    record.discreteValueOffset = GetBoundedAttribute<int>("discrete-value-offset", node, style, 0, constants, 1000000);
    record.origin = static_cast<float>(Utils::GetAttributeDouble("origin", node, style, 0.0, constants));
    record.croppingMin = GetBoundedAttribute<int>("cropping-min", node, style, 0, {}, kMaxPixels);
    record.croppingMax = GetBoundedAttribute<int>("cropping-max", node, style, 0, {}, kMaxPixels);
    return record;
}

SmartComponent* Slider::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SSliderAttribute record = GetSliderAttribute(node, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    // A slider may drive several parameters at once; without a list the single id is used as a
    // list of one.
    if (ids.empty())
        ids.push_back(parameters.paramId);
    // Held by a unique_ptr because loading the images or reading the colours may throw; ownership
    // passes to the caller at the release below.
    auto slider = std::make_unique<Slider>(name, record, shared.generator, ids);
    // An image that is named but cannot be loaded is an error at creation. A slider without an
    // image name skips this and is painted from plain shapes.
    if (!record.image.empty() && !slider->LoadImages())
        throw CException((record.imageCount >= 2 ? "Can't find image strip " : "Can't find image ") + record.image +
                             " for slider " + name,
                         __FILE__, __LINE__);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    SSliderEditorAttribute editor;
    const auto* focusedBackground = Utils::GetAttribute("focused-bg-color", node, style);
    const auto* focusedBorder = Utils::GetAttribute("focused-border-color", node, style);
    // The two colours are taken as a pair: if one is missing, the other is ignored and both stay
    // unset.
    if (focusedBackground && focusedBorder)
    {
        const SStyleContext context = StyleAttributes::StyleContextOf(shared);
        editor.focusedBackground = AColour::GetColourFromAttribute(focusedBackground, context).getARGB();
        editor.focusedBorder = AColour::GetColourFromAttribute(focusedBorder, context).getARGB();
    }
    // The presence of the attribute decides; its value is not read. It lets a double-click open
    // the text entry even when the controller could be reset.
    editor.typeValue = Utils::GetAttribute("type-value", node, style) != nullptr;
    slider->SetEditorAttributes(editor);
    slider->InitMidiAssignables(shared.midiAssignmentManager, slider.get());
    return slider.release();
}

Slider::Slider(const std::string& name, const SSliderAttribute& record, IParameterControllerGenerator* generator,
               uint32_t paramId)
    : Slider(name, record, generator, std::vector<uint32_t>{paramId})
{
}

Slider::Slider(const std::string& name, const SSliderAttribute& record, IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    Init(record);
}

// The timer goes first because its callback writes through the slider. If the typed entry is open,
// the modal state is left as well, since no other code would end it once the slider is gone.
Slider::~Slider()
{
    mResetTimer.stopTimer();
    if (mTextEditor)
    {
        mTextEditor->removeListener(this);
        if (isCurrentlyModal(false))
            exitModalState(0);
    }
    DisconnectAllIncoming();
}

// The order matters: the record is copied, then the step count is fetched and checked against the
// offset, then the mapping is settled. The drag position and precision remainder come near the end
// because they depend on the steps, the reversal and the mapping.
void Slider::Init(const SSliderAttribute& record)
{
    mImageCount = record.imageCount;
    mStyle = record.style;
    mReverse = record.reverse;
    mCircular = record.circular;
    mFaderCursorSize = record.faderCursorSize;
    mFineTune = record.fineTune;
    mDiscreteValueOffset = record.discreteValueOffset;
    mOrigin = record.origin;
    mShowGhost = record.showGhost;
    // A fraction of the slider's thickness. Values outside 0 to 1 mean full thickness, so the
    // painting code can test for less than 1.
    mInnerWidth = (record.innerWidth > 1.0f || record.innerWidth < 0.0f) ? 1.0f : record.innerWidth;
    mShift = record.shift;
    mFollowMouse = record.followMouse;
    mCroppingMin = record.croppingMin;
    mCroppingMax = record.croppingMax;
    mUnboundedMouse = record.unboundedDrag;
    mImageName = record.image;
    // Listeners hear the click at the press, where a drag starts.
    SetClickOnMouseDown(true);
    // Draggable text gets its editor at once, as typing is a main way to use it. Other styles get
    // one when "Type a Value..." is first chosen.
    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mTextEditor = std::make_unique<juce::TextEditor>(getName() + " TextEditor");
        // A caret blinks on a timer even while its editor is hidden: it comes with the editor's opening.
        mTextEditor->setCaretVisible(false);
        // A number is typed: six characters of sign, digits and point.
        mTextEditor->setInputRestrictions(6, "-0.123456789");
        mTextEditor->setSelectAllWhenFocused(true);
        // Until the XML gives focused colours the typed value stands out in red.
        mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFF0000u));
        mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66FF9900u));
        mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000u));
        // Added without being shown; OpenTextEditor makes it visible.
        addChildComponent(*mTextEditor);
    }
    else
    {
        // Under the pointer a knob or fader shows its value beside it ("param-tooltip-popup" may say otherwise).
        SetTooltipPopup(true);
    }
    // Has to come before the test below, which relies on mDiscreteSteps, and before GetPosition,
    // which snaps by it.
    RefreshDiscreteSteps();
    if (mDiscreteSteps <= 0 && mDiscreteValueOffset != 0)
        throw CException("The slider attribute discrete-value-offset can be used only for discrete parameters.",
                         __FILE__, __LINE__);
    RegisterSlot<void(int)>("Reverse", e_void_int, [this](int value) {
        mReverse = value > 0;
        UpdateViewFromModel(kNoParam);
    });
    // Concerns drags, and the click that toggles a two-step slider. It is separate from
    // mDiscreteSteps, which comes from the controller and also governs the value itself.
    RegisterSlot<void(int)>("SetNbDiscretizationSteps", e_void_int,
                            [this](int value) { mDiscretizationSteps = value; });
    // The frame count is kept, so a new strip is read with the count of the old one. When loading
    // fails, painting falls back to drawn shapes.
    RegisterSlot<void(const std::string&)>("SetImage", e_void_string, [this](const std::string& image) {
        mImageName = image;
        LoadImages();
        repaint();
    });
    // Layers of the mapping: the controller's own comes first, limits from the XML replace it
    // whole, and a precision from the XML then changes the digits alone. The two "given" flags
    // make GetValueText format the value here instead of asking the controller.
    if (IParameterController* controller = GetParameterController(kNoParam))
        mMapping = controller->GetMapping();
    if (record.mappingGiven)
    {
        mMapping = MappingTools::ParseMappingTag(record.mappingName, -1, record.mappingMin, record.mappingMax);
        mMappingGiven = true;
    }
    if (record.mappingPrecision != -1)
    {
        mMapping.mPrecision = record.mappingPrecision;
        // Without a fine precision both digit counts are equal, which makes PrecisionRemainder
        // return 0.
        mMapping.mPrecisionFinetune =
            record.mappingFinePrecision != -1 ? record.mappingFinePrecision : record.mappingPrecision;
        mPrecisionGiven = true;
    }
    // Read after the mapping is final, because the remainder is measured in displayed digits.
    mDragPosition = GetPosition();
    mPrecisionRemainder = PrecisionRemainder(ParamValue());
    if (record.automaticResetMs != -1)
        mResetTimer.mResetMs = record.automaticResetMs;
    UpdateViewFromModel(kNoParam);
}

// Normalises the count: -1 stands for continuous, whether there is no controller or it reports
// zero values. Code that tests for more than 0 depends on this.
void Slider::RefreshDiscreteSteps()
{
    IParameterController* controller = GetParameterController(kNoParam);
    const int32_t count = controller ? controller->GetNbDiscreteValues() : 0;
    mDiscreteSteps = count > 0 ? count : -1;
}

// Clears what an earlier image left and loads the strip or the single picture according to the
// frame count. No image name counts as success; false is returned just when a named image is not
// valid.
bool Slider::LoadImages()
{
    mStripFrames = 0;
    mMissingFrames.clear();
    mSingleImage = {};
    if (mImageName.empty())
        return true;
    auto* images = QuarvinImageManager::GetInstance();
    juce::Image sized;
    if (mImageCount >= 2)
    {
        // Frame 1 proves the strip and gives the size; the manager reads and
        // keeps the others when they are first shown.
        mStripFrames = mImageCount;
        // FrameImage refuses numbers above mStripFrames, so that count has to be set before this
        // call and taken back if the first frame is missing.
        sized = FrameImage(1);
        if (!sized.isValid())
        {
            mStripFrames = 0;
            return false;
        }
    }
    else
    {
        mSingleImage = images->LoadImageFromFile(mImageName);
        if (!mSingleImage.isValid())
            return false;
        sized = mSingleImage;
    }
    // The picture's size fills in a width or height that is still zero; one already given by the
    // layout is kept.
    const int width = getWidth() > 0 ? getWidth() : sized.getWidth();
    const int height = getHeight() > 0 ? getHeight() : sized.getHeight();
    setBounds(getX(), getY(), width, height);
    return true;
}

// The static empty image lets a reference be returned for numbers outside the strip and for frames
// known to be missing. Callers test isValid before drawing.
const juce::Image& Slider::FrameImage(int frame)
{
    static const juce::Image none;
    if (frame < 1 || frame > mStripFrames)
        return none;
    auto* images = QuarvinImageManager::GetInstance();
    // A frame missing on disk is asked for again only once the frames reload,
    // not at every paint and hit test.
    if (mMissingReload != images->GetReloadCount())
    {
        mMissingReload = images->GetReloadCount();
        mMissingFrames.clear();
    }
    if (std::find(mMissingFrames.begin(), mMissingFrames.end(), frame) != mMissingFrames.end())
        return none;
    const juce::Image& image = images->GetImageFromStrip(mImageName, static_cast<uint32_t>(frame));
    if (!image.isValid())
        mMissingFrames.push_back(frame);
    return image;
}

// ---- Values -----------------------------------------------------------------------------

float Slider::GetPosition()
{
    // Without a controller the value counts as 0, which a reversed slider shows as position 1.
    IParameterController* controller = GetParameterController(kNoParam);
    const float value = controller ? controller->GetValue() : 0.0f;
    return PositionOf(value, mDiscreteSteps, mReverse);
}

float Slider::DisplayValue(float position) const
{
    // Works on the parameter's own scale: a reversed view position has to be turned back before it
    // is passed here.
    return mMapping.PositionToValue(Clamp01(position));
}

float Slider::PositionOfDisplayValue(float value) const
{
    return Clamp01(mMapping.ValueToPosition(value));
}

namespace
{
// The number a display text starts with (its digits are the formatter's own).
float ShownNumber(const std::string& text, float otherwise)
{
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parses the leading number and ignores what follows, so "12.5 dB" gives 12.5. std::from_chars
    // also accepts "inf" and "nan", so the result must be finite too; otherwise the unrounded
    // value is used.
    return result.ec == std::errc() && std::isfinite(value) ? value : otherwise;
}
}  // namespace

// The part of the displayed value that the fine digits show and the coarse ones hide: texts of
// "0.537" and "0.5" give 0.037. It is 0 when a precision is unset, when both are equal and for
// discrete values.
float Slider::PrecisionRemainder(float position) const
{
    const int coarse = mMapping.mPrecision;
    const int fine = mMapping.mPrecisionFinetune;
    // Any of these cases leaves no fine digits to keep, so a later coarse drag adds nothing.
    if (coarse == -1 || fine == -1 || fine == coarse || mDiscreteSteps > 0)
        return 0.0f;
    const float shown = DisplayValue(position);
    return ShownNumber(Utils::FloatToString(fine, shown), shown) - ShownNumber(Utils::FloatToString(coarse, shown), shown);
}

// Rounds a parameter position to what the display can show. A coarse drag adds back the fine part
// remembered at the press: with a remainder of 0.037, a drag to about 0.6 lands on 0.637, so
// earlier fine tuning is not lost.
float Slider::RoundToPrecision(float position) const
{
    if (mMapping.mPrecision == -1 || mDiscreteSteps > 0)
        return position;
    const float shown = DisplayValue(position);
    float q = ShownNumber(Utils::FloatToString(mFineMode ? mMapping.mPrecisionFinetune : mMapping.mPrecision, shown),
                          shown);
    if (!mFineMode)
        q += mPrecisionRemainder;
    return PositionOfDisplayValue(q);
}

// The raw parameter value, neither snapped nor reversed, as PrecisionRemainder needs it.
// GetPosition gives the view's side of the same value.
float Slider::ParamValue()
{
    IParameterController* controller = GetParameterController(kNoParam);
    return controller ? controller->GetValue() : 0.0f;
}

// Rounding belongs to the parameter's scale, so the view position is turned back for it and
// reversed again afterwards; SetValueFromGui will undo the reversal itself.
float Slider::RoundedDragPosition(float position) const
{
    const float p = RoundToPrecision(mReverse ? 1.0f - position : position);
    return mReverse ? 1.0f - p : p;
}

// The common way out for values edited in the slider. It takes a view position, undoes the
// reversal, snaps to a step and clamps, then sets the value before the signals go out. Opening and
// closing the edit is left to the caller.
void Slider::SetValueFromGui(float position)
{
    float p = mReverse ? 1.0f - position : position;
    // Stays -1 for a continuous parameter, so receivers of the signal can tell that there is no
    // step.
    int32_t index = -1;
    if (mDiscreteSteps >= 1)
    {
        index = IndexOf(p, mDiscreteSteps);
        p = mDiscreteSteps > 1 ? static_cast<float>(index) / static_cast<float>(mDiscreteSteps - 1) : 0.0f;
    }
    p = Clamp01(p);
    SetValueOnAll(true, p);
    const uint32_t id = GetParamIdFromIdx(mCurrentIndex);
    EmitValueSignals(id, p, index);
    // Null until someone asks for the signal by name; see RegisterSignalImpl. It carries the value
    // in display units instead of the 0 to 1 range.
    if (mValueScaledChanged)
        (*mValueScaledChanged)(static_cast<double>(id), static_cast<double>(DisplayValue(p)));
}

// Repeated calls with the same state do nothing, which lets mouseDrag ask for an open edit on each
// move while BeginEdit and EndEdit stay paired. The flag also tells other handlers whether a drag
// already holds the edit.
void Slider::SetEditGesture(bool open)
{
    if (open == mEditOpen)
        return;
    if (IParameterController* controller = GetParameterController(kNoParam))
    {
        if (open)
            controller->BeginEdit();
        else
            controller->EndEdit();
    }
    mEditOpen = open;
}

std::string Slider::GetValueText(int32_t index)
{
    // A negative index asks for the slider's default parameter; others pick one from its list.
    IParameterController* controller = GetParameterController(index < 0 ? kNoParam : GetParamIdFromIdx(index));
    if (controller == nullptr)
        return {};
    // Discrete values return here, without a unit.
    if (mDiscreteSteps > 0)
        return GetValueString(controller->GetParamId());
    // Without a mapping of its own the slider shows what the controller
    // makes of its text (time units included).
    if (!mMappingGiven && !mPrecisionGiven)
        return controller->GetValueText();
    std::string text = GetValueString(controller->GetParamId());
    if (const std::string unit = controller->GetUnit(); !unit.empty())
        text += " " + unit;
    return text;
}

std::string Slider::GetValueString(uint32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return {};
    const float value = controller->GetValue();
    if (mDiscreteSteps > 0)
    {
        // With 5 steps, an index of 2 and an offset of 1 the text is "3". The index is taken from
        // the view's position.
        const int k = IndexOf(PositionOf(value, mDiscreteSteps, mReverse), mDiscreteSteps);
        return std::to_string(k + mDiscreteValueOffset);
    }
    // A value with fine digits shows them.
    const int precision = PrecisionRemainder(value) != 0.0f ? mMapping.mPrecisionFinetune : mMapping.mPrecision;
    return Utils::FloatToString(precision, DisplayValue(value));
}

// Draggable text copies the item's name into its own text and repaints each time. Strip images
// repaint just when another frame is due, which saves work while a value creeps within one frame.
void Slider::UpdateViewFromModel(uint32_t)
{
    const float position = GetPosition();
    if (mStyle == kDraggableText)
    {
        if (mDiscreteSteps > 0)
        {
            IParameterController* controller = GetParameterController(kNoParam);
            // The conditional yields a temporary list; binding it to a const reference keeps it
            // alive until the end of the block.
            const auto& items = controller ? controller->GetItemList() : std::vector<std::string>{};
            const int k = IndexOf(position, mDiscreteSteps);
            // An item list shorter than the step count leaves the text as it was instead of
            // reading past its end.
            if (k < static_cast<int>(items.size()) && items[static_cast<std::size_t>(k)] != GetText())
                SetText(items[static_cast<std::size_t>(k)]);
        }
        repaint();
        return;
    }
    const int frame = FrameForPosition(mImageCount, position);
    // Without frames this shortcut is not taken, because a bar or cursor moves even when the frame
    // number stays at 1.
    if (mImageCount > 0 && frame == mCurrentFrame)
        return;
    mCurrentFrame = frame;
    repaint();
}

void Slider::SetGhostValue(uint32_t, float value)
{
    if (!mShowGhost)
        return;
    // A value that is no number takes the ghost away.
    mGhostValue = std::isfinite(value) ? value : -1.0f;
    value = mGhostValue;
    // A negative ghost value means there is none. The frame is then worked out from 0, and
    // painting tests mGhostValue before it uses it.
    mGhostFrame = FrameForPosition(mImageCount, value < 0 ? 0.0f : PositionOf(value, mDiscreteSteps, mReverse));
    repaint();
}

// ---- Mouse ------------------------------------------------------------------------------

float Slider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // Returns how many pixels of drag cover the whole range, and sets mFineMode along the way.
    // mouseDrag must therefore call it before it rounds the position, since RoundToPrecision picks
    // its digits by that flag.
    const bool popupClick = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
    // Following the mouse means one slider length of drag for the full range, so the value keeps
    // pace with the pointer. Fine mode is off then, even with Ctrl or the right button.
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
    {
        mFineMode = false;
        return static_cast<float>(IsHorizontal(mStyle) ? getWidth() : getHeight());
    }
    if (mFineTune && popupClick)
    {
        mFineMode = true;
        return kFineSensitivity;
    }
    mFineMode = false;
    // Twice the height: a discrete fader 100 pixels high needs 200 pixels for its whole range.
    if (mDiscreteSteps > 0 && mStyle == kVerticalFader)
        return 2.0f * static_cast<float>(getHeight());
    return kSensitivity;
}

// A slider without a controller is not read-only.
bool Slider::IsReadOnly()
{
    IParameterController* controller = GetParameterController(kNoParam);
    return controller != nullptr && controller->IsReadOnly();
}

// Sets up what mouseDrag needs: whether the press was taken by an assignment, where the pointer
// is, the fine remainder and the starting position. A press on a fader outside its cursor first
// moves the value there.
void Slider::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled() || IsReadOnly())
        return;
    // A right click opens the menu; only a right drag (fine) edits, and opens
    // its gesture when it moves.
    if (!event.mods.isRightButtonDown())
        SetEditGesture(true);
    // The press may end the assignment it takes part in: what it was is
    // read before.
    mPressTaken = IsMidiLearnGuardActive();
    if (IParameterController* controller = GetParameterController(kNoParam))
        controller->HandleMouseDown(event.mods.isCtrlDown() || event.mods.isRightButtonDown(), false);
    // Tested again after the press was handled, in case that switched the guard on. A press taken
    // either way sets no value and starts no drag.
    mPressTaken = mPressTaken || IsMidiLearnGuardActive();
    if (mPressTaken)
        return;
    // Screen coordinates do not change when the component itself moves under the pointer, so
    // differences between events stay true.
    const auto screen = event.getScreenPosition().toFloat();
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;
    const float position = GetPosition();
    // Taken from the value as it is before any jump or drag changes it, so that the fine digits
    // can be carried through the whole coarse drag.
    mPrecisionRemainder = PrecisionRemainder(ParamValue());
    // The range test relies on the order of the style constants; inserting or moving one changes
    // which styles jump to the click.
    const bool jumps = mStyle >= kVerticalFader && mStyle <= kHorizontalFaderAndBar ? true : mStyle == kDraggableIcon;
    // mReferenceHeight stays at zero until the children are loaded, so no jump happens before
    // that.
    if (jumps && mReferenceHeight > 0 && getHeight() > 0 && getWidth() > 0)
    {
        const bool horizontal = IsHorizontal(mStyle);
        const float length = static_cast<float>(horizontal ? getWidth() : getHeight());
        // Measured along the travel from 0 to 1. A vertical slider counts from the bottom, while y
        // grows downwards.
        const float click = horizontal ? static_cast<float>(event.x) / length
                                       : Clamp01(1.0f - static_cast<float>(event.y) / length);
        const float cursor = static_cast<float>(mFaderCursorSize) * static_cast<float>(getHeight()) /
                             static_cast<float>(mReferenceHeight);
        // A cursor size of 20 at a loaded height of 100 is 40 pixels at a height of 200. Half of
        // it over the length is 0.1, so a click jumps when it is further than that from the value.
        // A cursor size of 0 disables the jump.
        if (cursor > 0.0f && std::fabs(click - position) > (cursor / 2.0f) / length)
            SetValueFromGui(RoundedDragPosition(Clamp01(click)));
    }
    // Read again after a possible jump, so that the drag goes on from the new value.
    mDragPosition = GetPosition();
    if (mUnboundedMouse && event.source.isMouse())
        event.source.enableUnboundedMouseMovement(true, false);
    SmartComponent::mouseDown(event);
}

void Slider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled() || IsReadOnly())
        return;
    // A Shift-drag under the debug window moves the slider itself, not its value.
    const bool inspectionDrag = GetDebugInspection() && event.mods.isShiftDown();
    // In these cases the drag does not touch the value; the base class alone handles it.
    if (mDragDisabled || mPressTaken || IsMidiLearnGuardActive() || inspectionDrag)
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    const float sensitivity = GetDragSensitivity(event);
    const auto screen = event.getScreenPosition().toFloat();
    // Dragging right or up raises the position; y is subtracted the other way round because it
    // grows downwards.
    const float diff = IsHorizontal(mStyle) ? screen.x - mLastMouseX : mLastMouseY - screen.y;
    // Notes any movement, even one too small for a step. mouseUp uses it to tell a click from a
    // drag before it toggles the value or shows the menu.
    mDragged = mDragged || diff != 0.0f;
    const float delta = sensitivity > 0.0f ? diff / sensitivity : 0.0f;
    bool moved = true;
    const float target = DragTarget(mDragPosition, delta, mDiscretizationSteps, mCircular, moved);
    if (moved)
    {
        // Unclamped, the drag position remembers how far the pointer overshot: at 1.25 it has to
        // come back by 0.25 before the value leaves 1. An unbounded pointer has no such place on
        // screen, so it is held in range and turning back acts at once.
        mDragPosition = mUnboundedMouse ? Clamp01(target) : target;
        // Moved on just when the drag took effect. In stepped mode the distance so far is
        // otherwise kept and counts towards the next step.
        mLastMouseX = screen.x;
        mLastMouseY = screen.y;
        // A right-button press did not open the edit, so the first real movement does; for a left
        // drag this call changes nothing.
        SetEditGesture(true);
        SetValueFromGui(RoundedDragPosition(Clamp01(target)));
    }
    CLog::Log("gui_event", CLog::kNotice, "Slider::MouseDrag mGuiOldValueNormalized=", mDragPosition,
              " - mParamFloatValue=", GetPosition(), "\n[LOG] ## sensitivity = ", sensitivity,
              "\n[LOG] ## mouseDiff = ", delta, "\n[LOG] ## offset = ", diff);
    SmartComponent::mouseDrag(event);
}

void Slider::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || IsReadOnly())
        return;
    SetEditGesture(false);
    // A press that served an assignment ends here, without a menu, a toggle or an automatic reset.
    if (mPressTaken)
    {
        mPressTaken = false;
        mDragged = false;
        SmartComponent::mouseUp(event);
        return;
    }
    // In mouseUp JUCE still reports the button that was just released.
    if (event.mods.isRightButtonDown())
    {
        // The flag is cleared before the menu is offered, so the next press starts fresh. Just a
        // right click without movement opens the menu; after a fine drag it would be in the way.
        const bool dragged = mDragged;
        mDragged = false;
        if (mUnboundedMouse && event.source.isMouse())
            event.source.enableUnboundedMouseMovement(false, false);
        if (!dragged && !IsMidiLearnGuardActive())
            CreateContextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                              [self = juce::Component::SafePointer<Slider>(this)](int item) {
                                                  if (self != nullptr)
                                                      self->RunContextMenuItem(item);
                                              });
        SmartComponent::mouseUp(event);
        return;
    }
    // With two drag steps a plain click acts as a switch: any position above 0 goes to 0, and 0
    // goes to 1.
    if (mDiscretizationSteps == 2 && !mDragged)
        SetValueFromGui(GetPosition() > 0.0f ? 0.0f : 1.0f);
    if (mUnboundedMouse && event.source.isMouse())
    {
        event.source.enableUnboundedMouseMovement(false, false);
        // Puts the pointer back on the value; the move it makes is synthetic.
        if (mDragged && isEnabled())
            juce::Desktop::setMousePosition(localPointToGlobal(GetCursorRestorePoint(GetPosition())));
    }
    mDragged = false;
    SmartComponent::mouseUp(event);
    // A new release restarts the countdown from the present position, so a glide still running
    // from an earlier release is dropped.
    mResetTimer.stopTimer();
    if (mResetTimer.mResetMs > 0)
        mResetTimer.Start(mResetTimer.mResetMs, GetPosition());
}

void Slider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsMidiLearnGuardActive() || IsReadOnly())
        return;
    IParameterController* controller = GetParameterController(kNoParam);
    // Typing is for draggable text. If the controller can be reset, the double-click resets
    // instead, unless "type-value" asks for the entry.
    const bool typed = mStyle == kDraggableText && mTextEditor &&
                       !(controller != nullptr && controller->IsResetable() && !mEditorAttributes.typeValue);
    if (typed)
        OpenTextEditor();
    else if (controller != nullptr && controller->IsResetable())
    {
        float target = controller->GetDefaultValue();
        if (event.mods.isCtrlDown())
        {
            // Ctrl keeps the value, at the digits the display shows.
            mFineMode = false;
            // Clearing the remainder matters here: RoundToPrecision would otherwise add the fine
            // digits back and leave the value as it was.
            mPrecisionRemainder = 0.0f;
            target = RoundToPrecision(controller->GetValue());
        }
        // JUCE reports the double-click after the second release: the reset
        // is a gesture of its own.
        const bool ownGesture = !mEditOpen;
        SetEditGesture(true);
        // The default and the rounded value are on the parameter's scale, so PositionOf converts
        // them to the view position that SetValueFromGui expects.
        SetValueFromGui(PositionOf(target, mDiscreteSteps, mReverse));
        if (ownGesture)
            SetEditGesture(false);
    }
    SmartComponent::mouseDoubleClick(event);
}

void Slider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Events the slider cannot use go on to the base class instead of being swallowed.
    if (!isEnabled() || mDragDisabled || IsMidiLearnGuardActive() || GetParameterController(kNoParam) == nullptr ||
        IsReadOnly())
    {
        SmartComponent::mouseWheelMove(event, wheel);
        return;
    }
    const bool fine = event.mods.isShiftDown() || event.mods.isCommandDown();
    const float position = GetPosition();
    const float target = WheelTarget(position, wheel.deltaY, wheel.isReversed, fine, mDiscreteSteps);
    // At the end of the range the target equals the position, and returning here avoids an empty
    // edit.
    if (target == position)
        return;
    // Each notch is an edit of its own, unless a drag holds the gesture.
    const bool ownGesture = !mEditOpen;
    SetEditGesture(true);
    SetValueFromGui(target);
    if (ownGesture)
        SetEditGesture(false);
}

// The entries depend on what the controller allows. Without a controller the menu is empty.
juce::PopupMenu Slider::CreateContextMenu()
{
    juce::PopupMenu menu;
    IParameterController* controller = GetParameterController(kNoParam);
    if (controller == nullptr)
        return menu;
    if (controller->IsMidiAssignable())
        menu.addItem(kMenuMidiLearn, "MIDI Learn");
    if (controller->IsResetable())
        menu.addItem(kMenuReset, "Reset to Default");
    if (!controller->IsDataParameter())
        menu.addItem(kMenuTypeValue, "Type a Value...");
    return menu;
}

void Slider::RunContextMenuItem(int item)
{
    // A menu callback: nothing may escape into the host.
    try
    {
        IParameterController* controller = GetParameterController(kNoParam);
        if (controller == nullptr)
            return;
        // JUCE passes 0 when the menu is dismissed without a choice, which ends in the default
        // case.
        switch (item)
        {
        case kMenuMidiLearn: controller->StartMidiLearn(); break;
        case kMenuReset:
        {
            const bool ownGesture = !mEditOpen;
            SetEditGesture(true);
            SetValueFromGui(PositionOf(controller->GetDefaultValue(), mDiscreteSteps, mReverse));
            if (ownGesture)
                SetEditGesture(false);
            break;
        }
        case kMenuTypeValue:
            if (!mTextEditor)
            {
                // Knobs and faders type into a strip across their middle.
                mTextEditor = std::make_unique<juce::TextEditor>(getName() + " TextEditor");
                addChildComponent(*mTextEditor);
                // The new editor has no bounds yet; the layout gives it its place and font before
                // it is opened.
                UpdateLayout();
            }
            OpenTextEditor();
            break;
        default: break;
        }
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "Slider ", getName().toStdString(), ": menu item failed: ", error.what());
    }
}

// One step for each 10 ms, rounded up: 95 ms takes 10 steps and 100 ms takes 10 as well.
int SliderGlide::StepCount(int durationMs)
{
    return static_cast<int>(std::ceil(durationMs * 0.1));
}

// A straight line from the start to the reset value. With 10 steps from 1 to 0, the first call has
// 10 left and gives 0.9, and the last has 1 left and gives exactly the reset value.
float SliderGlide::StepValue(int stepsLeft, int stepCount, float from, float reset)
{
    if (stepCount <= 0)
        return reset;
    return reset + (from - reset) * static_cast<float>(stepsLeft - 1) / static_cast<float>(stepCount);
}

// Waits 10 ms, or less if the whole duration is shorter, but at least 1 ms.
int SliderGlide::FirstInterval(int durationMs)
{
    return std::max(1, std::min(durationMs, 10));
}

// For 100 ms, 10 steps left give 100 - 100 = 0, raised to 1 ms; 9 left give 10 ms, and larger
// results are held at 10 too.
int SliderGlide::NextInterval(int durationMs, int stepsLeft)
{
    return std::max(1, std::min(durationMs - 10 * stepsLeft, 10));
}

// The start is a view position, as GetPosition returns it, and the callback keeps to that scale.
void Slider::TimerReset::Start(int resetMs, float from)
{
    mTicks = SliderGlide::StepCount(resetMs);
    mRemaining = mTicks;
    mFrom = from;
    startTimer(SliderGlide::FirstInterval(resetMs));
}

void Slider::TimerReset::timerCallback()
{
    // Each tick is a single shot: the timer stops and is started again with the interval for the
    // next step, as intervals may differ.
    stopTimer();
    IParameterController* controller = mOwner.GetParameterController(kNoParam);
    if (controller == nullptr || mTicks <= 0)
        return;
    // Fetched on each tick, so a default that changes during the glide is followed. It is reversed
    // to match mFrom, since both feed SetValueFromGui as view positions.
    float reset = controller->GetDefaultValue();
    if (mOwner.mReverse)
        reset = 1.0f - reset;
    const int k = mRemaining;
    mOwner.SetValueFromGui(SliderGlide::StepValue(k, mTicks, mFrom, reset));
    // With one step left the value has just reached the reset value, so the timer is not started
    // again.
    if (k >= 2)
    {
        mRemaining = k - 1;
        startTimer(SliderGlide::NextInterval(mResetMs, k));
    }
}

// ---- Painting -------------------------------------------------------------------------

juce::Colour Slider::ColourOr(uint32_t colour, juce::Colour fallback) const
{
    return colour == kColourNotSet ? fallback : juce::Colour(colour);
}

// The place where the pointer should reappear after an unbounded drag. Knobs and text use their
// centre, a fader with a picture uses the centre of its cursor, and other styles a point on the
// travel line.
juce::Point<int> Slider::GetCursorRestorePoint(float position) const
{
    const int width = getWidth();
    const int height = getHeight();
    if (mStyle == kRotaryKnob || mStyle == kDraggableText)
        return getLocalBounds().getCentre();
    const bool fader = mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar || mStyle == kHorizontalFader ||
                       mStyle == kHorizontalFaderAndBar;
    if (fader && mImageCount == 0 && mSingleImage.isValid())
        return GetFaderCursorBounds(mSingleImage.getWidth(), mSingleImage.getHeight(), position).getCentre();
    const bool horizontal = IsHorizontal(mStyle);
    const double length = horizontal ? width : height;
    // Keeps the pointer away from the ends by 5 percent of the length, or by half a cursor if that
    // is more. A vertical bar 200 high has a margin of 10: position 1 gives y = 10 and position 0
    // gives 190.
    double margin = 0.05 * length;
    if (fader)
        margin = std::max(margin, mFaderCursorSize / 2.0);
    const int m = static_cast<int>(margin);
    if (horizontal)
        return {static_cast<int>(position * (width - 2 * m)) + m, height / 2};
    return {width / 2, static_cast<int>((height - m) - position * (height - 2 * m))};
}

// A ghost that coincides with the value is not drawn, and a negative ghost value means there is
// none.
bool Slider::HasGhost(float position) const
{
    return mShowGhost && mGhostValue >= 0.0f && mGhostValue != position;
}

juce::Colour Slider::GhostColour(juce::Colour foreground)
{
    return foreground.withAlpha(static_cast<juce::uint8>(0x80)).contrasting(0.1f);
}

// The picture keeps its proportions: a vertical fader fits it to the slider's width, a horizontal
// one to its height. Painting, the assignment overlay and the pointer's restore point share this
// result, so they agree on where the cursor is.
juce::Rectangle<int> Slider::GetFaderCursorBounds(int imageWidth, int imageHeight, float position) const
{
    const int width = getWidth();
    const int height = getHeight();
    if (imageWidth <= 0 || imageHeight <= 0)
        return {};
    if (!IsHorizontal(mStyle))
    {
        // A picture of 20 by 40 in a slider 10 wide and 120 high becomes 20 high, leaving 100 of
        // travel; position 0.25 puts its top at 75.
        const int d = static_cast<int>(static_cast<double>(imageHeight) * width / imageWidth);
        const double travel = (1.0 - position) * (height - d);
        int x = 0;
        int w = width;
        if (mShift != 0 && mReferenceHeight > 0)
        {
            // The shift is given for the loaded height and scales with the present one. The cursor
            // gets narrower by that amount and slides sideways as it travels: to the right on the
            // way up for a positive shift, to the left for a negative one.
            const int g = std::abs(static_cast<int>(static_cast<double>(height) * mShift / mReferenceHeight));
            x = mShift > 0 ? static_cast<int>(g * position) : static_cast<int>(g * (1.0 - position));
            w = width - g;
        }
        int y = static_cast<int>(travel);
        // A travel of zero length would divide by zero below, so cropping is skipped when the
        // cursor fills the height.
        if ((mCroppingMin != 0 || mCroppingMax != 0) && mReferenceHeight > 0 && height != d)
        {
            const double k = static_cast<double>(height) / mReferenceHeight;
            // Stretches the travel so that the picture can pass the edges: at the top y is minus
            // the scaled cropping-min, and at the bottom it is height - d plus the scaled
            // cropping-max.
            y = static_cast<int>(std::trunc(travel) * ((mCroppingMax * k + mCroppingMin * k) / (height - d) + 1.0) -
                                 mCroppingMin * k);
        }
        return {x, y, w, d};
    }
    const int c = static_cast<int>(static_cast<double>(imageWidth) * height / imageHeight);
    // Shift and cropping do not apply to horizontal faders.
    return {static_cast<int>((width - c) * static_cast<double>(position)), 0, c, height};
}

void Slider::PaintHoverShape(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Colour hover = GetHoverBackgroundColour();
    if (hover.getAlpha() == 0 || !isEnabled() || !image.isValid() || !IsMouseSourceOver())
        return;
    g.setColour(hover);
    // The last argument makes JUCE use the picture's alpha as a mask filled with the current
    // colour, so the tint follows the shape and not its box.
    g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                image.getHeight(), true);
}

// Returns true when a strip frame was drawn. In that case a disabled slider was already greyed
// along its shape, and paint must not cover the whole box as well.
bool Slider::PaintFrameOrBar(juce::Graphics& g, float position)
{
    const int width = getWidth();
    const int height = getHeight();
    // A frame missing on disk draws the bar, as a knob without image does.
    const juce::Image& frame = FrameImage(mCurrentFrame);
    if (mImageCount > 0 && frame.isValid())
    {
        g.setOpacity(1.0f);
        g.drawImage(frame, 0, 0, width, height, 0, 0, frame.getWidth(), frame.getHeight());
        // The ghost frame lies over the current one at half strength. The opacity is put back
        // afterwards because it would also affect later pictures.
        if (mShowGhost && mGhostValue >= 0.0f && mGhostFrame >= 1 && mGhostFrame <= mStripFrames)
        {
            const juce::Image& ghost = FrameImage(mGhostFrame);
            g.setOpacity(0.5f);
            g.drawImage(ghost, 0, 0, width, height, 0, 0, ghost.getWidth(), ghost.getHeight());
            g.setOpacity(1.0f);
        }
        PaintHoverShape(g, frame, getLocalBounds());
        // With a strip image the foreground colour is a tint laid over the frame's shape; in the
        // bar below it is the fill.
        if (GetForegroundColour() != kColourNotSet)
        {
            g.setColour(juce::Colour(GetForegroundColour()));
            g.drawImage(frame, 0, 0, width, height, 0, 0, frame.getWidth(), frame.getHeight(), true);
        }
        // A disabled knob greys its own shape, not the box around it.
        if (!isEnabled() && GetDisableColour().getAlpha() > 0)
        {
            g.setColour(GetDisableColour());
            g.drawImage(frame, 0, 0, width, height, 0, 0, frame.getWidth(), frame.getHeight(), true);
        }
        return true;
    }
    // The bar lies between the value's line and the origin's line, whichever is higher. The
    // minimum of one pixel keeps it visible when the two meet.
    const int top = static_cast<int>((1.0f - position) * static_cast<float>(height));
    const int origin = static_cast<int>(static_cast<float>(height) * mOrigin);
    const juce::Rectangle<int> bar = top < origin ? juce::Rectangle<int>(0, top, width, std::max(origin - top, 1))
                                                  : juce::Rectangle<int>(0, origin, width, std::max(top - origin, 1));
    g.setColour(ColourOr(GetBackgroundColour(), juce::Colours::transparentBlack));
    g.fillRect(bar);
    if (GetForegroundColour() != kColourNotSet)
    {
        const juce::Colour fill(GetForegroundColour());
        // "bg-gradient": the bar fades out towards its origin.
        if (GetAttributesMap().At("bg-gradient").getter(*this).ToBool())
            g.setGradientFill(juce::ColourGradient(fill, 0.0f, static_cast<float>(top), juce::Colour(kColourNotSet), 0.0f,
                                                   static_cast<float>(origin), false));
        else
            g.setColour(fill);
        g.fillRect(bar);
    }
    if (IsBorderShown())
        DrawOutline(g, ColourOr(GetBorderColour(), juce::Colours::grey), GetEffectiveBorderThickness(), 0.0f, 0.0f,
                    static_cast<float>(width), static_cast<float>(height));
    return false;
}

bool Slider::PaintFader(juce::Graphics& g, float position)
{
    // A single picture is the moving cursor. With a strip, or without a valid picture, the work
    // goes to PaintFrameOrBar, whose answer is passed on.
    if (mImageCount < 1 && mSingleImage.isValid())
    {
        const auto cursor = GetFaderCursorBounds(mSingleImage.getWidth(), mSingleImage.getHeight(), position);
        // Images take the opacity of the current colour: draw them opaque.
        g.setOpacity(1.0f);
        g.drawImage(mSingleImage, cursor.getX(), cursor.getY(), cursor.getWidth(), cursor.getHeight(), 0, 0,
                    mSingleImage.getWidth(), mSingleImage.getHeight());
        if (HasGhost(position))
        {
            // The controller's place before it picks the value up: half strength, without shift or cropping.
            const double ghost = mGhostValue;
            const int x = IsHorizontal(mStyle) ? static_cast<int>((getWidth() - cursor.getWidth()) * ghost) : cursor.getX();
            const int y = IsHorizontal(mStyle) ? cursor.getY()
                                               : static_cast<int>((getHeight() - cursor.getHeight()) * (1.0 - ghost));
            g.setOpacity(0.5f);
            g.drawImage(mSingleImage, x, y, cursor.getWidth(), cursor.getHeight(), 0, 0, mSingleImage.getWidth(),
                        mSingleImage.getHeight());
            g.setOpacity(1.0f);
        }
        PaintHoverShape(g, mSingleImage, cursor);
        return false;
    }
    return PaintFrameOrBar(g, position);
}

// Draws in layers: the shape of the style, then the assignment overlay, then the veil of a
// disabled slider. A change to a shape's geometry must be repeated in PaintMidiOverlay, which
// computes the same shapes again.
void Slider::paint(juce::Graphics& g)
{
    const float v = GetPosition();
    const int width = getWidth();
    const int height = getHeight();
    const juce::Colour background = ColourOr(GetBackgroundColour(), juce::Colours::transparentBlack);
    const juce::Colour foreground = ColourOr(GetForegroundColour(), juce::Colour(0xFF2E9BFFu));
    bool shapeVeiled = false;
    switch (mStyle)
    {
        case kRotaryKnob:
            shapeVeiled = PaintFrameOrBar(g, v);
            break;
        case kVerticalFader:
        case kHorizontalFader:
            if (!mSingleImage.isValid() || mImageCount >= 1)
                shapeVeiled = PaintFrameOrBar(g, v);
            else
            {
                // The groove the cursor runs in.
                g.setColour(ColourOr(GetBackgroundColour(), juce::Colour(0xFF0E0F12u)));
                if (IsHorizontal(mStyle))
                    g.fillRect(0, height / 2 - 2, width, 4);
                else
                    g.fillRect(width / 2 - 2, 0, 4, height);
                PaintFader(g, v);
            }
            break;
        case kVerticalBar:
        case kVerticalFaderAndBar:
        {
            // The bar can be narrower than the slider and is centred: an inner width of 0.5 in 21
            // pixels gives 11 after rounding up, starting at x = 5.
            const int inner = mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * width)) : width;
            const int x0 = (width - inner) / 2;
            g.setColour(background);
            g.fillRect(x0, 0, inner, height);
            const int filled = static_cast<int>(static_cast<float>(height) * v);
            const int line = height - filled;
            if (mStyle == kVerticalBar && mSingleImage.isValid())
            {
                g.setOpacity(1.0f);
                // The picture is stretched to the filled part, so it grows with the value instead
                // of being uncovered.
                g.drawImage(mSingleImage, x0, line, inner, filled, 0, 0, mSingleImage.getWidth(), mSingleImage.getHeight());
            }
            else
            {
                g.setColour(foreground);
                g.fillRect(x0, line, inner, filled);
                if (mStyle == kVerticalBar && HasGhost(v))
                {
                    const int ghost = static_cast<int>(static_cast<float>(height) * mGhostValue);
                    const int top = height - ghost;
                    g.setColour(GhostColour(foreground));
                    // For a height of 100, a value of 0.75 and a ghost of 0.5, the ghost is laid
                    // over the bar from y = 50 down. With a value of 0.5 and a ghost of 0.75, just
                    // the part beyond the bar is drawn, from 25 to 50.
                    if (line < top)
                        g.fillRect(x0, top, inner, ghost);
                    else
                        g.fillRect(x0, top, inner, line - top);
                }
            }
            if (mStyle == kVerticalFaderAndBar)
                PaintFader(g, v);
            break;
        }
        case kHorizontalBar:
        case kHorizontalFaderAndBar:
        {
            const int inner = mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * height)) : height;
            const int y0 = (height - inner) / 2;
            g.setColour(background);
            g.fillRect(0, y0, width, inner);
            const int value = static_cast<int>(static_cast<float>(width) * v);
            const int origin = static_cast<int>(static_cast<float>(width) * mOrigin);
            if (mStyle == kHorizontalBar && mSingleImage.isValid())
            {
                // The picture is the bar: stretched from the left edge to the value.
                g.setOpacity(1.0f);
                g.drawImage(mSingleImage, 0, y0, value, inner, 0, 0, mSingleImage.getWidth(), mSingleImage.getHeight());
            }
            else
            {
                g.setColour(foreground);
                // The bar runs from the origin to the value on either side, so a value below the
                // origin fills to its left.
                g.fillRect(std::min(value, origin), y0, std::abs(value - origin), inner);
                if (mStyle == kHorizontalBar && HasGhost(v))
                {
                    const int ghost = static_cast<int>(static_cast<float>(width) * mGhostValue);
                    const int bar = std::abs(value - origin);
                    g.setColour(GhostColour(foreground));
                    if (ghost < bar)
                        g.fillRect(0, y0, ghost, inner);
                    else
                        g.fillRect(bar, y0, ghost - bar, inner);
                }
            }
            if (mStyle == kHorizontalFaderAndBar)
                PaintFader(g, v);
            break;
        }
        case kDraggableText:
        {
            g.fillAll(background);
            g.setColour(ColourOr(GetTextColour(), juce::Colours::white));
            // The value is text of the page: the drawable's font and justification.
            g.setFont(GetCurrentFont());
            // For a discrete parameter the text is the item name that UpdateViewFromModel stored;
            // a continuous value is formatted anew at each paint.
            const std::string text = mDiscreteSteps > 0 ? GetText() : GetValueText(-1);
            g.drawFittedText(juce::String::fromUTF8(text.c_str()), getLocalBounds(), juce::Justification(mJustification),
                             1);
            break;
        }
        case kDraggableIcon:
        {
            g.fillAll(background);
            const int line = static_cast<int>((1.0f - v) * static_cast<float>(height));
            const int origin = static_cast<int>(static_cast<float>(height) * mOrigin);
            const int inner = mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * width)) : width;
            const int x0 = mInnerWidth < 1.0f ? inner / 2 : 0;
            if (GetForegroundColour() != kColourNotSet)
            {
                g.setColour(foreground);
                g.fillRect(x0, std::min(line, origin), inner, std::max(std::abs(line - origin), 1));
            }
            g.setColour(ColourOr(GetTextColour(), juce::Colours::white));
            // The icon (a glyph of the drawable's font) rides on the value line.
            const std::string icon = GetText();
            // Without an icon text a dot 8 pixels across marks the value, centred on its line.
            if (icon.empty())
            {
                g.fillEllipse(static_cast<float>(width) / 2.0f - 4.0f, static_cast<float>(line) - 4.0f, 8.0f, 8.0f);
                break;
            }
            const juce::Font font = GetCurrentFont();
            const int fontHeight = static_cast<int>(font.getHeight());
            g.setFont(font);
            // The box is one font height tall and centred on the value line, so the glyph moves
            // with it.
            g.drawText(juce::String::fromUTF8(icon.c_str()),
                       juce::Rectangle<int>(0, line - fontHeight / 2, std::min(width, height), fontHeight),
                       juce::Justification(mJustification), false);
            break;
        }
        default:
            break;
    }
    PaintMidiOverlay(g, v);
    // "disable-color" over the box, unless a knob greyed its own shape.
    if (!isEnabled() && !shapeVeiled && GetDisableColour().getAlpha() > 0)
        g.fillAll(GetDisableColour());
}

// Lays the assignment highlight over the shape that paint has just drawn, using the colour that g
// holds after PaintOverlay. When PaintOverlay returns false nothing more is drawn.
void Slider::PaintMidiOverlay(juce::Graphics& g, float position)
{
    const MidiAssignable* overlay = GetMidiOverlay();
    if (overlay == nullptr || !overlay->PaintOverlay(g))
        return;
    const int width = getWidth();
    const int height = getHeight();
    // The shape the style just drew: the frame, the cursor, the bar.
    const juce::Image& frame = FrameImage(mCurrentFrame);
    // The frame's alpha is the mask, so the highlight follows the knob or fader and not its
    // rectangle.
    if (mImageCount > 0 && frame.isValid() &&
        (mStyle == kRotaryKnob || mStyle == kVerticalFader || mStyle == kHorizontalFader))
    {
        g.drawImage(frame, 0, 0, width, height, 0, 0, frame.getWidth(), frame.getHeight(), true);
        return;
    }
    // Comes after the strip test, so a fader with valid frames is highlighted as a frame and one
    // with a single picture at its cursor.
    if ((mStyle == kVerticalFader || mStyle == kHorizontalFader) && mSingleImage.isValid())
    {
        const auto cursor = GetFaderCursorBounds(mSingleImage.getWidth(), mSingleImage.getHeight(), position);
        g.drawImage(mSingleImage, cursor.getX(), cursor.getY(), cursor.getWidth(), cursor.getHeight(), 0, 0,
                    mSingleImage.getWidth(), mSingleImage.getHeight(), true);
        return;
    }
    // For the combined styles the highlight covers the bar and leaves the cursor alone.
    if (mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar)
    {
        const int inner = mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * width)) : width;
        const int filled = static_cast<int>(static_cast<float>(height) * position);
        if (mStyle == kVerticalBar && mSingleImage.isValid())
            g.drawImage(mSingleImage, (width - inner) / 2, height - filled, inner, filled, 0, 0,
                        mSingleImage.getWidth(), mSingleImage.getHeight(), true);
        else
            g.fillRect((width - inner) / 2, height - filled, inner, filled);
        return;
    }
    if (mStyle == kHorizontalBar || mStyle == kHorizontalFaderAndBar)
    {
        const int inner = mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * height)) : height;
        const int value = static_cast<int>(static_cast<float>(width) * position);
        const int origin = static_cast<int>(static_cast<float>(width) * mOrigin);
        if (mStyle == kHorizontalBar && mSingleImage.isValid())
            g.drawImage(mSingleImage, 0, (height - inner) / 2, value, inner, 0, 0, mSingleImage.getWidth(),
                        mSingleImage.getHeight(), true);
        else
            g.fillRect(std::min(value, origin), (height - inner) / 2, std::abs(value - origin), inner);
        return;
    }
    // Styles without an outline of their own, such as text and icon, and a knob or fader without a
    // valid picture are highlighted over the whole box.
    g.fillRect(getLocalBounds());
}

// ---- Inline text entry --------------------------------------------------------------

void Slider::SetEditorAttributes(const SSliderEditorAttribute& attributes)
{
    mEditorAttributes = attributes;
}

// Reads the number at the start of the text and ignores the rest. This is needed because the
// editor opens with the displayed text, which may carry a unit: "12.5 dB" reads as 12.5. A refused
// text leaves the position untouched.
bool Slider::PositionFromText(const std::string& text, float& position)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && *begin == ' ')
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    if (mDiscreteSteps > 0)
    {
        long long typed = 0;
        const auto result = std::from_chars(begin, end, typed);
        if (result.ec != std::errc() || result.ptr == begin)
        {
            // A number past the integer range is refused as well.
            CLog::Log("gui", CLog::kInfo, "typed slider value refused: ",
                      result.ec == std::errc::result_out_of_range ? "out of range" : "not a number");
            return false;
        }
        // The inverse of the offset in GetValueString. With 5 steps and an offset of 1, typing 3
        // gives index 2 and position 0.5, while 9 is held at the last index, 4, and gives 1.
        const long long index = std::max<long long>(typed - mDiscreteValueOffset, 0);
        position = mDiscreteSteps > 1
                       ? static_cast<float>(std::min<long long>(index, mDiscreteSteps - 1)) /
                             static_cast<float>(mDiscreteSteps - 1)
                       : 0.0f;
        return true;
    }
    double typed = 0.0;
    const auto result = std::from_chars(begin, end, typed);
    if (result.ec != std::errc() || result.ptr == begin || !std::isfinite(typed))
    {
        CLog::Log("gui", CLog::kInfo, "typed slider value refused: ",
                      result.ec == std::errc::result_out_of_range ? "out of range" : "not a number");
        return false;
    }
    // Typed in the display's units; past the float range reads as its end.
    const float shown = static_cast<float>(std::clamp(typed, -3.0e38, 3.0e38));
    position = PositionOfDisplayValue(shown);
    return true;
}

// The listener and the modal state last just as long as the entry is open; CloseTextEditor takes
// both back. A disabled slider does not open it.
void Slider::OpenTextEditor()
{
    if (!mTextEditor || !isEnabled())
        return;
    if (mEditorAttributes.focusedBackground != kColourNotSet)
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(mEditorAttributes.focusedBackground));
    mTextEditor->setText(juce::String::fromUTF8(GetValueText(-1).c_str()), false);
    // Shown before the focus is asked for, since JUCE gives keyboard focus to a component that is
    // on screen.
    mTextEditor->setVisible(true);
    mTextEditor->addListener(this);
    // While the slider is modal, a click elsewhere reaches inputAttemptWhenModal, which closes the
    // entry. The argument false leaves the focus for the editor to take.
    if (!isCurrentlyModal(false))
        enterModalState(false);
    mTextEditor->grabKeyboardFocus();
    mTextEditor->setCaretVisible(true);
    mTextEditor->selectAll();
}

void Slider::CloseTextEditor()
{
    if (!mTextEditor)
        return;
    if (mEditorAttributes.focusedBackground != kColourNotSet)
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(GetBackgroundColour()));
    if (isCurrentlyModal(false))
        exitModalState(0);
    // The listener is removed before the editor is hidden, because hiding it can cost it the focus
    // and textEditorFocusLost would then call this method again.
    mTextEditor->removeListener(this);
    mTextEditor->setVisible(false);
    mTextEditor->setCaretVisible(false);
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    float position = 0.0f;
    // Text that is no number changes nothing, but the entry still closes, so the old value is
    // shown again.
    if (PositionFromText(editor.getText().toStdString(), position))
    {
        // The typed value is one edit of its own.
        IParameterController* controller = GetParameterController(kNoParam);
        if (controller)
            controller->BeginEdit();
        SetValueFromGui(mReverse ? 1.0f - position : position);
        if (controller)
            controller->EndEdit();
    }
    CloseTextEditor();
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Closes without reading the text, so what was typed is dropped.
    CloseTextEditor();
}

void Slider::textEditorFocusLost(juce::TextEditor&)
{
    // Losing the focus also discards the text; just the Return key applies it.
    CloseTextEditor();
}

// JUCE calls this when the user clicks outside a modal component, so such a click ends the typing.
void Slider::inputAttemptWhenModal()
{
    if (mTextEditor && mTextEditor->isVisible())
        CloseTextEditor();
}

void Slider::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (!mTextEditor)
        return;
    // Draggable text types over its full height; other styles get a strip of at most 20 pixels,
    // centred across the slider.
    const int editorHeight = mStyle == kDraggableText ? getHeight() : std::min(getHeight(), 20);
    mTextEditor->setBounds(getLocalBounds().withSizeKeepingCentre(getWidth(), editorHeight));
    // The font may be at most 2 pixels higher than the strip and is never enlarged beyond the
    // slider's own size. The lower limit keeps the height positive when the slider has no size
    // yet.
    const float height = std::clamp(static_cast<float>(editorHeight) + 2.0f, 0.1f, 10000.0f);
    mTextEditor->applyFontToAllText(GetCurrentFont().withHeight(std::min(GetCurrentFont().getHeight(), height)));
}

// Lets clicks through the transparent parts of a knob or a vertical fader. Other styles, and
// sliders told to ignore alpha, respond over their whole box.
bool Slider::hitTest(int x, int y)
{
    if ((mStyle != kRotaryKnob && mStyle != kVerticalFader) || IsAlphaIgnoredInHitTest())
        return true;
    const juce::Image* image = nullptr;
    if (mImageCount > 0 && mCurrentFrame >= 1 && mCurrentFrame <= mStripFrames)
        image = &FrameImage(mCurrentFrame);
    else if (mStyle == kRotaryKnob && mSingleImage.isValid())
        image = &mSingleImage;
    // Without a usable picture, or with no size to scale by, the whole box counts as hit.
    if (image == nullptr || !image->isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Scales the point from slider to picture pixels: in a slider 64 wide with a picture 128 wide,
    // x = 10 looks at pixel 20.
    const int px = static_cast<int>(static_cast<double>(x) * image->getWidth() / getWidth());
    const int py = static_cast<int>(static_cast<double>(y) * image->getHeight() / getHeight());
    // An alpha of 64 out of 255 or more counts, so soft shadows and faint edges do not catch the
    // click.
    return image->getPixelAt(px, py).getAlpha() > 63;
}

void Slider::UpdateAfterChildrenLoading()
{
    if (mTextEditor)
    {
        const auto& e = mEditorAttributes;
        // With focused colours from the XML, the border colour also serves the caret and the
        // selection, and the typed text takes the slider's text colour in place of the red set in
        // Init.
        if (e.focusedBackground != kColourNotSet || e.focusedBorder != kColourNotSet)
        {
            const juce::Colour background(e.focusedBackground != kColourNotSet ? e.focusedBackground
                                                                               : GetBackgroundColour());
            mTextEditor->setColour(juce::TextEditor::highlightedTextColourId, background);
            mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colour(e.focusedBorder));
            mTextEditor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(e.focusedBorder));
            mTextEditor->setColour(juce::CaretComponent::caretColourId, juce::Colour(e.focusedBorder));
            mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(e.focusedBorder));
            mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(GetTextColour()));
        }
        mTextEditor->applyFontToAllText(GetCurrentFont());
    }
    // The height the page was loaded with. Shift, cropping and cursor size are given for this
    // height and are scaled by the present height over it.
    mReferenceHeight = getHeight();
    // A fader or bar drawn without a strip has no image to test against.
    if (mStyle >= 1 && mStyle <= 6 && mImageCount <= 1 && !IsAlphaIgnoredInHitTest())
    {
        CLog::Log("gui", CLog::kError, "The Fader/Bar slider ", getName().toStdString(),
                  " with only one image should have the attribute alpha-hit-test to 0. The fader/bar is not supported "
                  "in the hittest.",
                  " ", __FILE__, " ", __LINE__);
        // Not fatal: the alpha test is switched off after the message, so hitTest accepts the
        // whole box and the slider stays usable.
        SetIgnoreAlphaInHitTest(true);
    }
}

// The scaled signal is created just when its name is asked for; until then SetValueFromGui finds
// the pointer null and skips it. Other names go to the base class.
bool Slider::RegisterSignalImpl(const std::string& name)
{
    if (name != "ValueScaledChanged")
        return SmartComponent::RegisterSignalImpl(name);
    return CreateSignal(mValueScaledChanged, name, e_void_double_double);
}

}  // namespace Quarvin::JuceQuarvinLib
