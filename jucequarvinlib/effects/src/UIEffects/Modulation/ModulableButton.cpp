/*
 * Implements a button that handles its own value in normal use and, in assign mode, switches an
 * on/off modulation amount instead. Its parameters are found by index: the own value, the amount
 * and an optional feedback parameter whose state can say that an ASSIGN source controls the
 * button. Create binds and checks them; model changes then arrive through UpdateViewFromModel,
 * which caches the feedback state that enabling, painting and tooltips read. The has-modulation
 * signal reports the amount while assign mode is on.
 */
#include "UIEffects/Modulation/ModulableButton.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Names/FamilyNames.h"

#include "CException.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace ModNames = Names::ModulableButton;

namespace
{
constexpr const char* kLocation = "jucequarvinlib/src/widgets/ModulableButton";
constexpr const char* kAssignedSuffix = " (Controlled by an ASSIGN source)";
const juce::Colour kNoTooltipColour(0x00FFFFFFu);

bool IsAssignedState(int32_t state)
{
    return state == ModulableButton::kFeedbackAssignedOff || state == ModulableButton::kFeedbackAssignedOn;
}

bool IsDiscreteWith(const IParameterController& controller, int32_t values)
{
    return controller.IsDiscrete() && controller.GetNbDiscreteValues() == values;
}
}  // namespace

ModulableButton::ModulableButton(const std::string& name, bool toggleMode, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : ButtonControlled(name, toggleMode, generator, paramIds),
      mHasModulation(std::make_unique<boost::signals2::signal<void(int)>>())
{
    // The signal is registered by bare pointer, so mHasModulation must not be replaced while the
    // button is in use.
    RegisterSignal(ModNames::Signals::kHasModulation, e_void_int, mHasModulation.get());
}

ModulableButton::~ModulableButton() = default;

SmartComponent* ModulableButton::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // "param" names the button's own value, the list children the others.
    if (node->first_attribute("param") &&
        (parameters.paramIds.empty() || parameters.paramIds.front() != parameters.paramId))
        parameters.paramIds.insert(parameters.paramIds.begin(), parameters.paramId);
    const SToggleAttributes record = GetToggleAttribute(node, shared);
    // Held by a unique_ptr because ReadModulationAttributes can throw; release at the end hands
    // ownership to the caller.
    auto button = std::make_unique<ModulableButton>(name, record.toggle, shared.generator, parameters.paramIds);
    button->ReadModulationAttributes(node, shared);
    button->SetToggleAttributes(record);
    if (IsIconElement(node, shared))
        button->SetButtonAttribute(GetIconAttribute(node, shared));
    button->SetButtonControlledAttributes(node, shared);
    button->InitMidiAssignables(shared.midiAssignmentManager, button.get());
    if (shared.paramTooltipRegistrar != nullptr && parameters.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(button.get(), button.get(), node, shared);
    return button.release();
}

void ModulableButton::ReadModulationAttributes(xml_tools::Node* node, SShared& shared)
{
    // The count is checked before the controllers are fetched by index, so a layout without an
    // amount parameter is rejected with a clear message.
    const std::size_t bound = GetBindingCount();
    if (bound < 2)
        throw CException("ModulableButton need a param for the on/off value and a param for the modulation.",
                         kLocation, __LINE__);
    if (!IsDiscreteWith(*GetParameterController(GetParamIdFromIdx(kAmountIndex)), 2))
        throw CException("ModulableButton: Mod Amount must be a On/Off parameter.", kLocation, __LINE__);
    if (bound > 2)
    {
        mHasFeedback = true;
        // The discrete index is later compared with the feedback constants, so a parameter with
        // another number of steps could be read as the wrong state.
        if (!IsDiscreteWith(*GetParameterController(GetParamIdFromIdx(kFeedbackIndex)), 4))
            throw CException("ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, "
                             "Note Assigned On, and On.",
                             kLocation, __LINE__);
    }
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    if (const auto* colour = Utils::GetAttribute(ModNames::Attributes::kModColor, node, style))
        mModColour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB();
    for (const char* key : {ModNames::Attributes::kImgAssignedOn, ModNames::Attributes::kImgAssignedOff})
    {
        const std::string file = Utils::GetAttributeString(key, node, style, "", shared);
        // A picture that cannot be loaded leaves that state without one.
        if (!file.empty())
            LoadImage(key, file, true);
    }
}

bool ModulableButton::IsAmountOn()
{
    // kNoParam must be ruled out first, because this class passes it to GetParameterController
    // when it means the button's own parameter.
    const uint32_t amount = GetParamIdFromIdx(kAmountIndex);
    return amount != kNoParam && GetParameterController(amount)->GetValue() > 0.0f;
}

void ModulableButton::EmitHasModulation(bool on)
{
    (*mHasModulation)(on ? 1 : 0);
}

void ModulableButton::UpdateEnabled()
{
    // An assigned state disables the button in normal use, as the ASSIGN source controls the
    // value; assign mode enables it again so that the amount can be switched.
    setEnabled(mAssignMode || !IsAssignedState(mFeedbackState));
}

void ModulableButton::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId != kNoParam && paramId == GetParamIdFromIdx(kAmountIndex))
    {
        // Outside assign mode the amount is neither drawn nor signalled; SetAssignMode calls this
        // method on entry to catch up.
        if (!mAssignMode)
            return;
        EmitHasModulation(IsAmountOn());
        repaint();
        return;
    }
    if (mHasFeedback && paramId != kNoParam && paramId == GetParamIdFromIdx(kFeedbackIndex))
    {
        const int32_t state = GetParameterController(paramId)->GetDiscreteIndex();
        if (state == mFeedbackState)
            return;
        // The cache must be set before UpdateEnabled, which reads it.
        mFeedbackState = state;
        UpdateEnabled();
        repaint();
        return;
    }
    ButtonControlled::UpdateViewFromModel(paramId);
}

void ModulableButton::UpdateAfterChildrenLoading()
{
    ButtonControlled::UpdateAfterChildrenLoading();
    // Fetches the starting feedback state through the normal path, so enabling and picture are
    // right without waiting for a change.
    if (mHasFeedback)
        UpdateViewFromModel(GetParamIdFromIdx(kFeedbackIndex));
}

void ModulableButton::SetAssignMode(bool on)
{
    if (on == mAssignMode)
        return;
    // The flag must change first, because the amount branch of UpdateViewFromModel returns early
    // while it is false. On leaving, listeners are sent 0 even if the amount parameter stays on.
    mAssignMode = on;
    UpdateViewFromModel(GetParamIdFromIdx(kAmountIndex));
    UpdateEnabled();
    repaint();
    if (!on)
        EmitHasModulation(false);
}

void ModulableButton::SwitchAmount()
{
    const uint32_t amount = GetParamIdFromIdx(kAmountIndex);
    if (amount == kNoParam)
        return;
    IParameterController* controller = GetParameterController(amount);
    // Above 0 counts as on, the same test as in IsAmountOn. BeginEdit and EndEdit must stay paired
    // around the change.
    const float target = controller->GetValue() > 0.0f ? 0.0f : 1.0f;
    controller->BeginEdit();
    SetValue(amount, true, target);
    controller->EndEdit();
}

void ModulableButton::mouseDown(const juce::MouseEvent& event)
{
    // Cleared before the early returns, so that an earlier taken press cannot block a later
    // release.
    mPressTaken = false;
    if (!isEnabled())
        return;
    if (!mAssignMode)
    {
        ButtonControlled::mouseDown(event);
        return;
    }
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // The own parameter's controller sees the press first, with popup set for a right or ctrl
    // click. If it takes the press, neither this method nor mouseUp switches the amount.
    mPressTaken = GetParameterController(kNoParam)->HandleMouseDown(popup, false);
    if (mPressTaken)
        return;
    if (IsTriggerOnMouseDown())
        SwitchAmount();
    // Goes past ButtonControlled, which handles presses in normal use, so that assign mode does
    // not run its click handling as well.
    SmartComponent::mouseDown(event);
}

void ModulableButton::mouseUp(const juce::MouseEvent& event)
{
    if (!mAssignMode)
    {
        ButtonControlled::mouseUp(event);
        return;
    }
    if (!isEnabled() || mPressTaken)
        return;
    // The opposite of mouseDown's test, so a click switches the amount once, on press or on
    // release.
    if (!IsTriggerOnMouseDown())
        SwitchAmount();
    SmartComponent::mouseUp(event);
}

const juce::Image* ModulableButton::AssignedImage() const
{
    if (mFeedbackState == kFeedbackAssignedOn)
        return &GetImage(ModNames::Attributes::kImgAssignedOn);
    if (mFeedbackState == kFeedbackAssignedOff)
        return &GetImage(ModNames::Attributes::kImgAssignedOff);
    return nullptr;
}

void ModulableButton::paint(juce::Graphics& g)
{
    SmartComponent::paint(g);
}

void ModulableButton::PaintSmartComponent(juce::Graphics& g)
{
    // An ASSIGN source's state picture stands in for the button's own one.
    const juce::Image* assigned = AssignedImage();
    const juce::Image none;
    const auto picture = [&](const juce::Image& own) -> const juce::Image& { return assigned ? *assigned : own; };
    juce::ScopedValueSetter<juce::Image> on(mImageOn, picture(mImageOn)), off(mImageOff, picture(mImageOff));
    juce::ScopedValueSetter<juce::Image> hoverOn(mImageHoverOn, picture(mImageHoverOn));
    juce::ScopedValueSetter<juce::Image> hoverOff(mImageHoverOff, picture(mImageHoverOff));
    if (!mAssignMode || !IsAmountOn())
        PaintButton(g);
    else
    {
        // The picture first, then the face in the modulation colour with the
        // drawable's own down and hover looks, then its border; the label and
        // icon stay on top so that the button still says what it is.
        const juce::Image& image = GetStateImage();
        // Must be drawn before the setters below blank the state pictures.
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat());
        FillBackground(g, isMouseButtonDown(false), IsHovered(), juce::Colour(mModColour), false);
        if (mBorder)
            DrawOutline(g, mBorderColour, GetEffectiveBorderThickness(), 0.0f, 0.0f, 0.0f, 0.0f);
        // With blank pictures, a transparent face and no border, PaintButton does not cover the
        // modulation colour. These setters end with the block, so the overlay step after it finds
        // the state picture again.
        juce::ScopedValueSetter<juce::Image> noOn(mImageOn, none), noOff(mImageOff, none);
        juce::ScopedValueSetter<juce::Image> noHoverOn(mImageHoverOn, none), noHoverOff(mImageHoverOff, none);
        juce::ScopedValueSetter<bool> faceGiven(mBackgroundManaged, true);
        juce::ScopedValueSetter<uint32_t> faceOn(mBackgroundOn, 0x00000000u), faceOff(mBackgroundOff, 0x00000000u);
        juce::ScopedValueSetter<bool> custom(mCustomColours, false);
        juce::ScopedValueSetter<bool> border(mBorder, false), borderGiven(mBorderManaged, false);
        PaintButton(g);
    }
    if (const MidiAssignable* overlay = GetMidiOverlay(); overlay != nullptr && overlay->PaintOverlay(g))
        FillOverlayShape(g, GetStateImage());
}

void ModulableButton::GetDisplayedParamInfo(std::vector<STooltipEntry>& entries)
{
    entries.clear();
    // Here the own entry shows the cached feedback state, not the parameter's value. When assigned
    // on, it reads On with the suffix in normal use and plain On in assign mode.
    if (IsAssignedState(mFeedbackState))
    {
        IParameterController* controller = GetParameterController(kNoParam);
        STooltipEntry entry;
        entry.paramId = controller->GetParamId();
        entry.name = GetParamDisplayName(kNoParam);
        entry.valueText = mFeedbackState == kFeedbackAssignedOn ? "On" : "Off";
        if (!mAssignMode)
            entry.valueText += kAssignedSuffix;
        entry.colour = kNoTooltipColour;
        entry.paramName = GetParamName(kNoParam);
        entries.push_back(std::move(entry));
    }
    else
    {
        ButtonControlled::GetDisplayedParamInfo(entries);
    }
    // Must follow the own entry: the amount is appended, so assign mode shows both values.
    if (mAssignMode)
    {
        const uint32_t amount = GetParamIdFromIdx(kAmountIndex);
        if (amount == kNoParam)
            return;
        STooltipEntry entry;
        entry.paramId = amount;
        entry.name = GetParamDisplayName(amount);
        entry.valueText = IsAmountOn() ? "On" : "Off";
        entry.colour = kNoTooltipColour;
        entry.paramName = GetParamName(amount);
        entries.push_back(std::move(entry));
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
