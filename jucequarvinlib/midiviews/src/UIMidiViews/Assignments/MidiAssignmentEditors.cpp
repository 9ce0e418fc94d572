/*
 * Turns the edits made inside one assignment row into calls on the assignment manager. The channel
 * menu and the controller number box both end in MoveAssignment, which frees the old and new pairs
 * before assigning the parameter again with its range. The sliders rewrite one end of the range
 * and read the other from the manager first. The assignment is looked up by controller and
 * channel, so these must be kept in step with the manager after a move.
 */
#include "UIMidiViews/Assignments/MidiAssignmentEditors.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Midi/MidiConfigManager.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::MidiViews
{

void MidiAssignementWidgetBase::MoveAssignment(int32_t newController, int32_t newChannel)
{
    int32_t param = -1, other = -1, takeover = 0;
    float min = 0.0f, max = 1.0f, ignoredMin = 0.0f, ignoredMax = 1.0f;
    bool relative = false;
    // Parameter and range are read under the old pair before anything is unassigned, since
    // afterwards the old pair no longer leads to them.
    mManager.GetAssignedParam(mController, mChannel, param, min, max, relative, takeover, false);
    mManager.GetAssignedParam(newController, newChannel, other, ignoredMin, ignoredMax, relative, takeover, false);
    // The list checks this flag in its change notification. While it is set the list keeps the
    // editor, which would otherwise be deleted in the middle of its own method.
    mBusy = true;
    // -1 means that the new pair was free. A former owner is released first, so that two
    // parameters never share the pair.
    if (other != -1)
        mManager.SetMIDICCAssigned(other, -1, -1, false, true);
    mManager.SetMIDICCAssigned(param, -1, -1, false, true);
    mManager.SetMIDICCAssigned(param, newController, newChannel, false, true);
    mManager.SetControllerMinMax(newController, newChannel, min, max, false);
    // Stored after the manager calls, because the list may meanwhile have set the pair to -1
    // through SetAssignment.
    mController = newController;
    mChannel = newChannel;
    mBusy = false;
}

MidiAssignementChannel::MidiAssignementChannel(const std::string& name, IMidiAssignmentManager& manager,
                                               int32_t controller, int32_t channel)
    : SmartComponent(name), MidiAssignementWidgetBase(manager, controller, channel)
{
}

juce::PopupMenu MidiAssignementChannel::BuildMenu()
{
    juce::PopupMenu menu;
    // Ids start at 1 because a dismissed menu answers 0. Channels are counted from 0, so item 10
    // means channel 9.
    for (int i = 1; i <= 16; ++i)
        menu.addItem(i, juce::String(i), true, false);
    return menu;
}

void MidiAssignementChannel::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // The menu answers later, when the row may already have been rebuilt, so the callback checks
    // that the selector still exists.
    juce::Component::SafePointer<MidiAssignementChannel> self(this);
    BuildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int result) {
        try
        {
            if (self != nullptr)
                self->ApplyMenuResult(result);
        }
        catch (const std::exception& e)
        {
            CLog::Log("midi", CLog::kError, "[MidiAssignementChannel::mouseUp] ", e.what());
        }
    });
}

void MidiAssignementChannel::ApplyMenuResult(int result)
{
    if (result <= 0 || result - 1 == mChannel)
        return;
    MoveAssignment(mController, result - 1);
}

MidiAssignementCC::MidiAssignementCC(const std::string& name, IMidiAssignmentManager& manager, int32_t controller,
                                     int32_t channel)
    : TextBox(name, Attributes()), MidiAssignementWidgetBase(manager, controller, channel)
{
    // The list's row shows through: no box of its own until it is edited.
    mBackgroundColour = juce::Colours::transparentBlack;
    mBorderColour = juce::Colours::transparentBlack;
    SetText(std::to_string(controller));
}

TextBox::STextBoxAttribute MidiAssignementCC::Attributes()
{
    STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.immediateTextUpdate = false;
    attributes.highlightColour = 0x00FFFFFFu;
    attributes.highlightedTextColour = 0x00FFFFFFu;
    attributes.focusedBorderColour = 0x00FFFFFFu;
    return attributes;
}

// Leading blanks and a sign are accepted and reading stops at the first other character: "12a"
// gives 12, an empty text 0, "-5" gives 0 and "300" gives 127. The cap at 100000 on each digit
// keeps value * 10 within range for long input.
int32_t MidiAssignementCC::ParseController(const std::string& text)
{
    // atoi's reading, without its overflow: at most a few digits matter.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<long>(value * 10 + (*p - '0'), 100000L);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<long>(value, 0, 127));
}

void MidiAssignementCC::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    TextBox::textEditorReturnKeyPressed(editor);
    const int32_t controller = ParseController(GetEditor().getText().toStdString());
    if (controller == mController)
        return;
    MoveAssignment(controller, mChannel);
}

MidiMinMaxSlider::MidiMinMaxSlider(const std::string& name, IMidiAssignmentManager& manager,
                                   DeclarativeUI::IParameterController* controller, int32_t midiController,
                                   int32_t channel, int32_t kind)
    : IUncontrolledSlider(name), mManager(manager), mParamController(controller), mController(midiController),
      mChannel(channel), mKind(kind)
{
    Refresh();
}

void MidiMinMaxSlider::Refresh()
{
    int32_t param = -1, takeover = 0;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    mManager.GetAssignedParam(mController, mChannel, param, min, max, relative, takeover, false);
    // A kind other than the two known ones shows 0.
    mValue = mKind == kMax ? max : (mKind == kMin ? min : 0.0f);
    SetText(GetValueText(mValue));
}

// The manager takes both ends at once, so the current range is read first and the end that isn't
// edited is written back unchanged.
void MidiMinMaxSlider::SetValue(float value)
{
    int32_t param = -1, takeover = 0;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    mManager.GetAssignedParam(mController, mChannel, param, min, max, relative, takeover, false);
    if (mKind == kMax)
        mManager.SetControllerMinMax(mController, mChannel, min, value, false);
    else if (mKind == kMin)
        mManager.SetControllerMinMax(mController, mChannel, value, max, false);
    mValue = value;
    SetText(GetValueText(value));
}

void MidiMinMaxSlider::SetLook(juce::Colour text, juce::Colour border, float borderThickness)
{
    mBackgroundColour = juce::Colours::transparentBlack;
    mBorder = true;
    mBorderColour = border;
    SetBorderThickness(borderThickness);
    SetTextColour(text);
}

void MidiMinMaxSlider::SetFontHeight(float height)
{
    // Half of a very low row can come to 0, so the font height is kept at 1 or more.
    SetFont(juce::Font(std::max(1.0f, height)));
}

// Gives an empty text without a parameter. A value that isn't finite is shown as position 0, so no
// NaN reaches the mapping.
std::string MidiMinMaxSlider::GetValueText(float value) const
{
    if (mParamController == nullptr)
        return {};
    const auto& mapping = mParamController->GetMapping();
    const float x = mapping.PositionToValue(std::isfinite(value) ? value : 0.0f);
    const std::string& unit = mParamController->GetUnit();
    return UIBuilderUtils::FloatToString(mapping.mPrecision, x) + (unit.empty() ? "" : " " + unit);
}

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
