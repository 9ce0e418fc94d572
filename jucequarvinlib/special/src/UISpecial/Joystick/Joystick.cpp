/*
 * Ties two parameters to one picture that can be dragged. The controllers hold the actual values;
 * UpdateViewFromModel turns both into a frame number, which painting then draws from the image
 * strip. A press opens an edit on both parameters and stores their values, a drag computes new
 * values from that stored pair, and the release closes the edit. The mappings serve the displayed
 * numbers and texts; frame choice and dragging work on the normalized values.
 */
#include "UISpecial/Joystick/Joystick.h"
#include "UISpecial/Support/Guarded.h"

#include "UISpecial/Joystick/JoystickModel.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMappingUtils.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

Joystick::Joystick(const std::string& name, IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // Each binding must have a controller, since Create dereferences both of them without a check.
    for (const auto& binding : mBindings)
        if (!binding.controller)
            throw CException(name + ": no parameter controller for parameter " + std::to_string(binding.paramId),
                             "Joystick", __LINE__);
}

Joystick::~Joystick() = default;

// Most attributes are read and checked before the stick is built. They are then applied in an
// order that matters: frame count and rotation before the first view update, mappings before the
// precision, and the image before the size is taken from it.
Joystick* Joystick::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    if (ids.size() < 2)
        throw CException("Joystick " + name + " needs two parameters", "Create", __LINE__);
    // Further ids are dropped; the first is the X axis and the second the Y axis.
    ids.resize(2);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);

    std::string image;
    int frameCount = 0;
    if (const auto* attribute = Utils::GetAttribute("image", node, style))
    {
        image = ReplaceConstants(Utils::AttributeText(attribute), shared.stringConstants);
        // A count found in the image's name wins, and "image-nb" is then not read at all. Without
        // an image the count stays 0 here.
        if (const auto fromName = JoystickModel::FrameCountFromName(image))
            frameCount = *fromName;
        else
        {
            if (!Utils::GetAttribute("image-nb", node, style))
                throw CException("Attribute (image-nb) required not defined", "Create", __LINE__);
            frameCount = Utils::GetMandatoryAttributeInt(name, "image-nb", node, style, shared.numericConstants);
        }
    }

    bool ownMapping = false;
    MappingTools::PotardMappingVariant mapX;
    MappingTools::PotardMappingVariant mapY;
    const auto* tag = Utils::GetAttribute("mapping", node, style);
    // Any one of the three attributes asks for a mapping of the stick's own, and both bounds are
    // then required. The tag alone may be left out and falls back to "linear".
    if (tag || Utils::GetAttribute("mapping-min", node, style) || Utils::GetAttribute("mapping-max", node, style))
    {
        for (const char* bound : {"mapping-min", "mapping-max"})
            if (!Utils::GetAttribute(bound, node, style))
                throw CException(std::string("Attribute (") + bound + ") required not defined", "Create", __LINE__);
        const float min = Utils::GetMandatoryAttributeFloat(name, "mapping-min", node, style, shared.numericConstants);
        const float max = Utils::GetMandatoryAttributeFloat(name, "mapping-max", node, style, shared.numericConstants);
        const std::string text = tag ? Utils::AttributeText(tag) : std::string("linear");
        mapX = MappingTools::ParseMappingTag(text, -1, min, max);
        mapY = MappingTools::ParseMappingTag(text, -1, min, max);
        ownMapping = true;
    }
    const auto* precision = Utils::GetAttribute("mapping-precision", node, style);
    bool rotate = false;
    if (const auto* attribute = Utils::GetAttribute("rotate", node, style))
        rotate = xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);

    // From here on the unique_ptr frees the stick if a later step throws, until release() passes
    // it to the caller.
    auto stick = std::make_unique<Joystick>(name, shared.generator, ids);
    stick->mFrameCount = frameCount;
    stick->mRotate = rotate;
    // The controllers' mappings are the starting point, and the stick's own pair replaces them
    // below if one was given.
    stick->mMappingX = stick->GetParameterController(ids[0])->GetMapping();
    stick->mMappingY = stick->GetParameterController(ids[1])->GetMapping();
    stick->mLastX = stick->AxisValue(0);
    stick->mLastY = stick->AxisValue(1);
    // Picks the frame before the image is loaded, so that the size is later measured on the frame
    // that will be shown.
    stick->UpdateViewFromModel(ids[0]);
    if (ownMapping)
    {
        stick->mMappingX = mapX;
        stick->mMappingY = mapY;
    }
    // Applied last, so the precision overrides the one in whichever mapping was chosen, on both
    // axes.
    if (precision)
    {
        const int digits = Utils::GetMandatoryAttributeInt(name, "mapping-precision", node, style,
                                                           shared.numericConstants);
        for (auto* mapping : {&stick->mMappingX, &stick->mMappingY})
        {
            mapping->mPrecision = digits;
            mapping->mPrecisionFinetune = 1;
        }
    }
    if (!image.empty())
    {
        if (!stick->SetImage("image", image))
            throw CException("Can't find image " + image + " for joystick " + name, "Create", __LINE__);
        // Needs the image set just above, as it returns without effect when there is none.
        stick->AdjustSizeToImage("image");
    }
    stick->ReadAttributes(node, name, shared, record, false);
    stick->InitMidiAssignables(shared.midiAssignmentManager, stick.get());
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(stick.get(), stick.get(), node, shared);
    if (record.tooltipPopup != 2)
        stick->SetTooltipPopup(record.tooltipPopup != 0);
    return stick.release();
}

// A missing controller and a value that is not finite both read as 0, so the frame choice, the
// mappings and the drag start always get a finite number.
float Joystick::AxisValue(int axis)
{
    IParameterController* controller = GetParameterController(AxisId(axis));
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

bool Joystick::InLearnState()
{
    return IsMidiLearnGuardActive();
}

void Joystick::SetFrameCount(int count)
{
    // Negative counts become 0, which switches painting off.
    mFrameCount = std::max(0, count);
    UpdateViewFromModel(AxisId(0));
    // The update above repaints only when the frame number changes, but a new count needs a
    // repaint even if the number stays the same.
    repaint();
}

void Joystick::SetRotated(bool on)
{
    // The same flag goes to the frame choice and to the drag arithmetic, so picture and movement
    // stay in agreement.
    mRotate = on;
    UpdateViewFromModel(AxisId(0));
    repaint();
}

void Joystick::UpdateViewFromModel(uint32_t)
{
    // The id passed in is ignored because the frame depends on both values, whichever of them
    // changed.
    const int frame = JoystickModel::FrameFor(AxisValue(0), AxisValue(1), mFrameCount, mRotate);
    // A result below 1 means no frame, and the last one is kept. An unchanged frame causes no
    // repaint, though the values may have moved slightly.
    if (frame >= 1 && frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

float Joystick::GetDisplayValue(int axis)
{
    // Any axis other than 1 is treated as X, here and in the value read below.
    const auto& mapping = axis == 1 ? mMappingY : mMappingX;
    // The mapping applies its own inversion; a NaN reads as 0.
    return mapping.PositionToValue(std::clamp(AxisValue(axis == 1 ? 1 : 0), 0.0f, 1.0f));
}

std::string Joystick::GetParamValueText(uint32_t paramId)
{
    // A bound id names its axis; 0 and 1 otherwise read as axis indexes.
    if (paramId == AxisId(0) || paramId == AxisId(1))
        return GetValueTextForAxis(paramId == AxisId(1) ? 1 : 0);
    // Other unbound ids become axis -1, for which the text is a zero in the X mapping's precision.
    return GetValueTextForAxis(paramId <= 1 ? static_cast<int>(paramId) : -1);
}

std::string Joystick::GetValueTextForAxis(int axis)
{
    if (axis != 0 && axis != 1)
        return Utils::FloatToString(mMappingX.mPrecision, 0.0f);
    return Utils::FloatToString(axis == 0 ? mMappingX.mPrecision : mMappingY.mPrecision, GetDisplayValue(axis));
}

void Joystick::GetDisplayedParamInfo(std::vector<STooltipEntry>& entries)
{
    // Both axes share one entry, which carries the id and name of the X parameter.
    entries.clear();
    STooltipEntry entry;
    entry.paramId = AxisId(0);
    if (IParameterController* controller = GetParameterController(AxisId(0)))
        entry.name = controller->GetDisplayName();
    // snprintf cuts a longer text to fit and still terminates it. A usual one such as "X:0.500,
    // Y:-0.250" takes 17 characters. The three decimals are fixed, whatever the mappings'
    // precision is.
    char text[30];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(GetDisplayValue(0)),
                  static_cast<double>(GetDisplayValue(1)));
    entry.valueText = text;
    entries.push_back(entry);
}

void Joystick::AdjustSizeToImage(const std::string& key)
{
    if (!HasImage(key))
        return;
    const juce::Image frame = GetStripFrame(key, static_cast<uint32_t>(mCurrentFrame));
    if (!frame.isValid())
        return;
    // Only a dimension that is not yet set comes from the frame: a 0 x 40 component with a 64 x 64
    // frame becomes 64 x 40.
    const int width = getWidth() <= 0 ? frame.getWidth() : getWidth();
    const int height = getHeight() <= 0 ? frame.getHeight() : getHeight();
    setBounds(getX(), getY(), width, height);
}

void Joystick::PaintSmartComponent(juce::Graphics& g)
{
    if (mFrameCount <= 0 || !HasImage("image"))
        return;
    const juce::Image image = GetStripFrame("image", static_cast<uint32_t>(mCurrentFrame));
    if (!image.isValid())
        return;
    const auto area = getLocalBounds();
    g.drawImage(image, area.toFloat());
    // The final true makes JUCE use the image's alpha as a mask filled with the current colour, so
    // the overlay's tint follows the shape of the picture and not the whole rectangle.
    if (const MidiAssignable* overlay = GetMidiOverlay(); overlay != nullptr && overlay->PaintOverlay(g))
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                    image.getHeight(), true);
    // A fully transparent hover colour would draw nothing, so the second pass is skipped for it.
    if (isEnabled() && GetHoverBackgroundColour().getAlpha() != 0 && IsMouseSourceOver())
    {
        g.setColour(GetHoverBackgroundColour());
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                    image.getHeight(), true);
    }
}

void Joystick::mouseDown(const juce::MouseEvent& event)
{
    Guarded("Joystick", getName().toStdString(), "mouseDown", [&] {
        if (!isEnabled())
            return;
        const bool fine = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
        // A second button pressed during a drag must not begin another edit, as the release ends
        // just one for each axis.
        if (!mEditOpen)
        {
            for (int axis : {0, 1})
                if (IParameterController* controller = GetParameterController(AxisId(axis)))
                    controller->BeginEdit();
            mEditOpen = true;
        }
        // One controller alone is told of the press: Y with shift held, X otherwise.
        if (IParameterController* controller = GetParameterController(AxisId(event.mods.isShiftDown() ? 1 : 0)))
            controller->HandleMouseDown(fine, false);
        // During MIDI learn the press ends here, with no drag start stored. The edit opened above
        // is still closed by mouseUp.
        if (InLearnState())
            return;
        // These two values are the fixed origin for every mouseDrag until the next press.
        mLastX = AxisValue(0);
        mLastY = AxisValue(1);
        SmartComponent::mouseDown(event);
    });
}

void Joystick::mouseDrag(const juce::MouseEvent& event)
{
    Guarded("Joystick", getName().toStdString(), "mouseDrag", [&] {
        if (!isEnabled() || InLearnState())
            return;
        const bool fine = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
        // The offset is the whole distance from the press, not the step since the last event.
        // Events at 10 and then 30 pixels therefore give the start plus 30, not plus 40, and
        // rounding errors do not add up.
        const auto offset = event.getOffsetFromDragStart();
        const auto moved = JoystickModel::Drag(mLastX, mLastY, static_cast<float>(offset.x),
                                               static_cast<float>(offset.y), fine, mRotate);
        SetValue(AxisId(0), true, moved.x);
        SetValue(AxisId(1), true, moved.y);
        // Both parameters are already set; the sensitivity and the offsets worked out from here on
        // only feed the two log entries.
        const float sensitivity = fine ? JoystickModel::kFineSensitivity : JoystickModel::kSensitivity;
        float dx = static_cast<float>(offset.x);
        float dy = static_cast<float>(offset.y);
        JoystickModel::TransformOffset(dx, dy, mRotate);
        CLog::Log("gui_event", CLog::kNotice, "Joystick::MouseDrag mGuiOldValueNormalizedX=", mLastX,
                  " - mParamFloatValue=", AxisValue(0), "\n[LOG] ## sensitivity = ", sensitivity,
                  "\n[LOG] ## mouseDiffX = ", dx / sensitivity, "\n[LOG] ## offsetX = ", dx);
        CLog::Log("gui_event", CLog::kNotice, "Joystick::MouseDrag mGuiOldValueNormalizedY=", mLastY,
                  " - mParamFloatValue=", AxisValue(1), "\n[LOG] ## sensitivity = ", sensitivity,
                  "\n[LOG] ## mouseDiffY = ", dy / sensitivity, "\n[LOG] ## offsetY = ", dy);
        SmartComponent::mouseDrag(event);
    });
}

void Joystick::mouseUp(const juce::MouseEvent& event)
{
    Guarded("Joystick", getName().toStdString(), "mouseUp", [&] {
        if (!isEnabled())
            return;
        // Ends only what mouseDown began, so a release without an open edit sends no stray
        // EndEdit.
        if (mEditOpen)
        {
            for (int axis : {0, 1})
                if (IParameterController* controller = GetParameterController(AxisId(axis)))
                    controller->EndEdit();
            mEditOpen = false;
        }
        SmartComponent::mouseUp(event);
    });
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& event)
{
    Guarded("Joystick", getName().toStdString(), "mouseDoubleClick", [&] {
        if (InLearnState())
            return;
        IParameterController* x = GetParameterController(AxisId(0));
        IParameterController* y = GetParameterController(AxisId(1));
        // Both parameters must allow a reset, otherwise neither is touched and the stick is never
        // centred on one axis alone.
        if (x == nullptr || y == nullptr || !x->IsResetable() || !y->IsResetable())
            return;
        // A plain double click puts both at 0.5, the middle of the normalized range; with ctrl the
        // code below sends each controller its own present value instead.
        if (!event.mods.isCtrlDown())
        {
            SetValue(AxisId(0), true, 0.5f);
            SetValue(AxisId(1), true, 0.5f);
            return;
        }
        SetValue(AxisId(0), false, x->GetValue());
        SetValue(AxisId(1), false, y->GetValue());
    });
}

const AttributesMap& Joystick::GetAttributesMap() const
{
    using C = Joystick;
    // Built on the first call and then shared by all joysticks. The accessors must take the
    // instance as an argument and not capture this, because the map outlives the stick that
    // happened to build it.
    static const AttributesMap map = [this] {
        AttributesMap m("joystick", SmartComponent::GetAttributesMap());
        // Writing goes through SetFrameCount, as "rotate" goes through SetRotated, so a change by
        // attribute also refreshes the frame and repaints.
        m.DefAccessors<C>("image-nb", [](const C& c) { return c.mFrameCount; },
                          [](C& c, int v) { c.SetFrameCount(v); }, 1);
        m.DefAccessors<C>("rotate", [](const C& c) { return c.mRotate; }, [](C& c, bool v) { c.SetRotated(v); },
                          false);
        return m;
    }();
    return map;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
