// The controller's reactions to its own internal parameters: the hardware
// controller's browse knobs and buttons, the settings pages' switches, the
// two-line display, speech settings and the preset rating.
#include "VST3/BaseController.h"

#include "VST3/ControllerTables.h"
#include "VST3/HardwareDisplayText.h"
#include "VST3/PresetManager.h"
#include "actions/IActionHost.h"

#include "Midi/HWController.h"
#include "PresetDB/BrowseTree.h"
#include "PresetDB/PresetBrowserModel.h"

#include "CLog.h"
#include "StringUtils.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

namespace
{
// MIDI value 64 on the normalized 0 to 1 scale, which the relative encoder branch turns into zero
// steps. The value is compared exactly there, and the same constant is written back after each
// turn.
constexpr float kEncoderCentre = 64.f / 127.f;
// Measured from the press to the release of the validate button, and the hold must be strictly
// longer: a release after exactly 1000 ms does not like the preset.
constexpr auto kLikePressTime = std::chrono::milliseconds(1000);
constexpr const char* kSpeechSettingsText = "TQ Settings\nSpeech";
constexpr const char* kSpeechOnText = "TQ Settings\nSpeech: On";
constexpr const char* kSpeechOffText = "TQ Settings\nSpeech: Off";
// The multi-part host instruments, whose parts may be selected for a like.
bool IsMultiPartKind(int32_t instrumentId)
{
    return instrumentId == 1 || instrumentId == 50 || instrumentId == 60;
}
constexpr std::size_t kTitleWidth = 14;
}  // namespace

void BaseController::ShowOnHardwareDisplay(const std::string& text)
{
    ShowHardwareDisplayText(text);
}

void BaseController::ShowHardwareDisplayText(const std::string& text)
{
    ShowParameterName(text);
}

// The text goes straight to the editor and is not kept: with no editor set it is dropped, and an
// editor opened later will not show it.
void BaseController::ShowInterfaceStatusText(const std::string& text)
{
    if (mEditor)
        mEditor->ShowStatusText(text);
}

void BaseController::ShowInterfaceStatusNotice(const std::string& text)
{
    if (mEditor)
        mEditor->ShowStatusNotice(text);
}

// Gives callers a reference they can use without a null test, at the price of an exception when
// there is still no hardware browser after CheckPresetBrowser. Code that has to go on without a
// browser tests mHardwareBrowser itself instead, as the part select buttons and
// OnMidiControllerChanged do.
JuceQuarvinLib::BrowseTree& BaseController::CheckHardwareBrowser()
{
    CheckPresetBrowser();
    if (!mHardwareBrowser)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mHardwareBrowser;
}

// This and the next two notifications matter only to an open editor, so they do nothing when
// mEditor is not set.
void BaseController::NotifyEditBegun(uint32_t id, void* component)
{
    if (mEditor)
        mEditor->NotifyEditBegun(id, component);
}

void BaseController::NotifyEditEnded(uint32_t id, void* component)
{
    if (mEditor)
        mEditor->NotifyEditEnded(id, component);
}

void BaseController::NotifyValueSetFromGui(uint32_t id, void* component)
{
    if (mEditor)
        mEditor->NotifyValueSetFromGui(id, component);
}

// ---------------------------------------------------------------------------
// Dispatch

void BaseController::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    // A takeover preview moves nothing.
    if (origin == kOriginGhost)
        return;
    // Signed, because the special id tables mark a parameter that does not exist with -1.
    const auto id = static_cast<int32_t>(paramId);
    const int32_t controllerId = mSpecialParamIds.mReservedInternal[0][kReservedMidiController];
    // Without the test for -1, a missing controller parameter would match an id that casts to -1.
    const bool isController = controllerId != -1 && id == controllerId;
    // The host's bypass reaches the audio path whatever the editor is doing.
    if (paramId == mBypassParamId.load() && value.IsFloat())
        mBypassOn.store(value.GetFloat() > 0.5f);
    // While learning, only the choice of hardware controller goes on.
    if (!isController && IsMidiLearnActive())
        return;
    // Read only by the rows that need a number: many of these parameters hold data.
    const std::function<float()> number = [&value]() {
        // A parameter holding data has no number to give: the call is logged and reads as 0, so
        // the rows below see a released or switched off value.
        if (value.IsFloat())
            return value.GetFloat();
        CLog::Log("internal", CLog::kError, "GetFloat called on a ParamValue containing data.");
        return 0.f;
    };

    // The keyboard takes 128 consecutive ids, one for each MIDI note, so with a base of 1000 the
    // id 1060 is note 60. Data here counts as 0 without the log entry that number() would make.
    if (const int32_t keyBase = mSpecialParamIds.mSpecial[0][kSpecialKeyboardNote1];
        keyBase != -1 && id >= keyBase && id < keyBase + 128)
        OnKeyboardNote(static_cast<uint32_t>(id - keyBase), value.IsFloat() ? value.GetFloat() : 0.f);
    else if (isController)
        OnMidiControllerChanged(number(), origin);
    else if (!ReactToHardwareAction(id, origin, number))
        ReactToParameter(id, origin, number);
    // Runs whichever branch above took the change, and also when none did. Only the early returns
    // for takeover previews and MIDI learn skip it.
    UpdateKeyColours(id);
}

// Puts the main slot's global brightness and the bend, aftertouch and brightness of all 16
// channels back to their defaults, 1 + 3 * 16 = 49 names in all. They are looked up by name, and a
// name the slot does not have is passed over.
void BaseController::RestMpeExpression()
{
    std::vector<std::string> names{"MPE_GlobalBrightness"};
    for (const char* prefix : {"MPE_PitchBend_", "MPE_Aftertouch_", "MPE_Brightness_"})
        for (int channel = 0; channel < 16; ++channel)
            names.push_back(prefix + std::to_string(channel));
    for (const std::string& name : names)
        if (const auto id = mParamDescProxy.GetParamIndex(0, name))
        {
            const ParamDescriptor& d = GetParamDescriptor(*id);
            // Defaults that hold data have no float to send, so those parameters keep their value.
            if (d.mDefaultValue.IsFloat())
                PerformEdit(kOriginInternal, *id, ParamValue(d.mDefaultValue.GetFloat()));
        }
}

// Finds the row for a main-slot special parameter and carries out its effect. The result tells
// whether the id belongs to a row, not whether anything happened: a row that ignores the origin
// still returns true.
bool BaseController::ReactToParameter(int32_t id, ParamChangeOrigin origin, const std::function<float()>& value)
{
    // Absent special parameters are stored as -1, so an id of -1 would otherwise match the first
    // absent one in the chain.
    if (id == -1)
        return false;
    const auto& special = mSpecialParamIds.mSpecial[0];
    // Returns a pointer into the parameter's own item list, or null when the parameter is not
    // found, so each user has to allow for null.
    auto itemsOf = [this, id]() -> const std::vector<std::string>* {
        BaseParameter* p = FindParameter(static_cast<uint32_t>(id));
        return p != nullptr ? &p->GetItems() : nullptr;
    };

    if (id == special[kSpecialMidiTakeOverMode])
    {
        // Hook (1) and scale (2) are the user's takeover choices; anything else applies at once.
        const auto* items = itemsOf();
        const auto index = static_cast<int32_t>(ItemIndexOf(value(), items ? static_cast<uint32_t>(items->size()) : 0));
        SetGlobalTakeoverMode(index == 1 || index == 2 ? index : 0);
    }
    else if (id == special[kSpecialTextToSpeech])
    {
        const bool on = value() > 0.5f;
        if (ISpeechOutput* speech = GetSpeechOutput())
            speech->SetEnabled(on);
        // The browser keeps its own copy of the switch. It is updated only if the browser already
        // exists; this row does not create one.
        if (mPresetManager && mHardwareBrowser)
            mHardwareBrowser->GetState().mTextToSpeech = on;
    }
    else if (id == special[kSpecialMultiCore])
        mMultiCore.exchange(value() > 0.5f);
    else if (id == special[kSpecialLatencyUpdated])
    {
        // Only the rising edge restarts the component, which tells the host to read the latency
        // again. For the values 0, 1, 1, 0, 1 there are two restarts: the repeated 1 is ignored,
        // and the 0 arms the next one.
        const bool raised = value() > 0.5f;
        if (raised && !mLatencyChangedFlag && componentHandler != nullptr)
            componentHandler->restartComponent(Vst::kLatencyChanged);
        mLatencyChangedFlag = raised;
    }
    else if (id == special[kSpecialMpeEnabled])
    {
        // A changed value makes the host ask for its MIDI controller assignments again, and an
        // unchanged one must not cause that restart.
        const float enabled = value();
        if (enabled != mLastMpeEnabled && componentHandler != nullptr)
            componentHandler->restartComponent(Vst::kMidiCCAssignmentChanged);
        // Off, nothing drives the channels' expression any more: the last
        // bend, pressure and slide would stay on their notes.
        if (enabled < 0.5f && mLastMpeEnabled >= 0.5f)
            RestMpeExpression();
        // Stored last, because both tests above compare the new value with the previous one.
        mLastMpeEnabled = enabled;
    }
    else if (id == special[kSpecialStartPage])
    {
        // Hardware browsing always starts on the first category's list: the
        // page is only checked for a browser.
        if (mPresetManager)
            CheckHardwareBrowser();
    }
    else if (id == special[kSpecialGuiSize])
    {
        // The size parameter's own widgets (a size menu) resize the editor
        // too, and so does a restored state while the editor is open.
        if (origin != kOriginInternal && origin != kOriginState && origin < kFirstSourceId)
            return true;
        const auto* items = itemsOf();
        if (items == nullptr || items->empty())
            return true;
        // The preference is kept as the item's text, and it is stored even when there is no editor
        // to resize.
        mGuiSizePreference = (*items)[ItemIndexOf(value(), static_cast<uint32_t>(items->size()))];
        if (mEditor)
            mEditor->SetGuiResolution(mGuiSizePreference);
    }
    else if (id == special[kSpecialAntiAliasing])
    {
        if (origin == kOriginInternal && mEditor && mEditor->HasRootView())
            mEditor->SetAntiAliasing(value() >= 0.5f);
    }
    else if (id == special[kSpecialFrameLimiter])
    {
        if (origin != kOriginInternal)
            return true;
        const auto* items = itemsOf();
        const int32_t count = items != nullptr && !items->empty() ? static_cast<int32_t>(items->size()) : 1;
        // The result runs from 1 to count - 1. With 5 items, 0.5 gives 2.5 and so 2, while 1.0
        // gives 5 and is held to 4, and 0 is raised to 1. The inner max keeps the upper bound from
        // falling below the lower one when there is a single item or none, which std::clamp does
        // not allow.
        const int32_t frames =
            std::clamp(SaturatingCast<int32_t>(std::trunc(value() * static_cast<float>(count))), 1, std::max(count - 1, 1));
        if (mEditor && mEditor->HasRootView())
            mEditor->SetFrameLimit(frames);
    }
    else if (const int32_t tabBase = special[kSpecialControllerTabSelect1];
             tabBase != -1 && id >= tabBase && id < tabBase + 3)
    {
        if (origin != kOriginMidiAssignment)
            return true;
        // Runs from 0 to 2 by the range test above, so it can index both the labels and the part
        // select states.
        const auto tab = static_cast<std::size_t>(id - tabBase);
        const float pressed = value();
        // Any value above 0 counts as pressed. Only the press is spoken, while the state below
        // follows the release too.
        if (pressed > 0.f)
        {
            static const char* const kLabels[] = {"Live", "Part 1", "Part 2"};
            if (ISpeechOutput* speech = GetSpeechOutput())
                speech->Speak(std::string("Select ") + kLabels[tab]);
        }
        // The browser comes after the first block or with the editor, or now;
        // when none can be made the press must still reach the parameter's
        // other listeners (the macro manager holds the part from it).
        if (!mPresetBrowser)
            CreateDeferredPresetBrowser();
        if (mHardwareBrowser)
            mHardwareBrowser->GetState().mPartSelect[tab] = pressed > 0.f;
    }
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// The hardware controller's browse knobs and buttons

bool BaseController::ReactToHardwareAction(int32_t id, ParamChangeOrigin origin, const std::function<float()>& value)
{
    // The reserved table may hold -1 for absent entries, and the search below would take such an
    // entry for a match.
    if (id == -1)
        return false;
    const auto& vst = mSpecialParamIds.mReservedVst[0];
    const auto row = std::find(vst.begin(), vst.end(), id);
    if (row == vst.end())
        return false;
    // The position in the table is compared with the kReservedVst enumerators, so the table and
    // the enumeration must keep the same order. The range tests from SelectPresetTimeout to
    // SelectTastrelFilter also depend on the enumerators between those two staying there.
    auto index = static_cast<uint32_t>(row - vst.begin());
    // These act for every origin.
    if (index == kReservedVstSendValues)
    {
        if (value() >= 0.5f && mOutputMidiManager)
            mOutputMidiManager->SendCurrentValues();
        return true;
    }
    // For other origins a browsing parameter is claimed but has no effect. An edit with
    // kOriginInternal, such as the one that recentres the encoder below, therefore cannot count as
    // another turn if it is reported back here.
    if (origin != kOriginMidiAssignment)
        return index >= kReservedVstSelectPresetTimeout && index <= kReservedVstSelectTastrelFilter;
    if (index == kReservedVstOctMinus || index == kReservedVstOctPlus)
    {
        // The octave buttons move the selected parts.
        if (value() > 0.f)
            for (uint32_t part : {1u, 2u})
                if (mParamMappingMgr.mPartSelected[part])
                    ChangePartOctave(part, index == kReservedVstOctMinus ? -1 : 1);
        // The release is claimed as well, although only the press moves the octave.
        return true;
    }
    if (index < kReservedVstSelectPresetTimeout || index > kReservedVstSelectTastrelFilter)
        return false;

    JuceQuarvinLib::BrowseTree& browser = CheckHardwareBrowser();
    // A turn or press that arrives while the browser is busy is dropped, not queued, and still
    // counts as handled.
    if (browser.IsBusy())
        return true;
    // Controllers with a filter mode reach the filters through the preset controls.
    if (mOutputMidiManager && mOutputMidiManager->FixesBrowsingParams())
    {
        // While the tree is being browsed, the preset knob and button act as the filter ones;
        // outside it, the filter ones act as the preset ones. Only index is changed: id stays that
        // of the control that moved, so increments and edits still go to the right parameter.
        const bool filters = browser.IsHardwareBrowsing();
        if (!filters && index == kReservedVstBrowseFilter)
            index = kReservedVstBrowsePreset;
        else if (!filters && index == kReservedVstValidateFilter)
            index = kReservedVstValidatePreset;
        else if (filters && index == kReservedVstBrowsePreset)
            index = kReservedVstBrowseFilter;
        else if (filters && index == kReservedVstValidatePreset)
            index = kReservedVstValidateFilter;
    }
    const float v = value();
    const bool canSelectFiltering = mOutputMidiManager && mOutputMidiManager->CanSelectFilteringMode();
    switch (index)
    {
        case kReservedVstSelectPresetTimeout:
        {
            // Neither a zero nor the centre is a turn, so the parameter is left alone and nothing
            // needs recentring.
            if (v == 0.f || v == kEncoderCentre)
                break;
            // Each message moves by one step at most, however fast the turn: 65 gives 1, 70 gives
            // 6 and is held to 1, and 60 gives -4 and is held to -1.
            const int32_t delta = std::clamp(SaturatingCast<int32_t>(std::lround(v * 127.f)) - 64, -1, 1);
            HandleHardwareBrowsing(delta);
            // A relative encoder: back to its centre.
            PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(kEncoderCentre));
            break;
        }
        case kReservedVstBrowsePreset:
            BrowseFromKnob(static_cast<uint32_t>(id), v, false);
            break;
        case kReservedVstBrowseFilter:
            BrowseFromKnob(static_cast<uint32_t>(id), v, true);
            break;
        case kReservedVstValidatePreset:
            ValidateFromButton(static_cast<uint32_t>(id), v, false);
            break;
        case kReservedVstValidateFilter:
            ValidateFromButton(static_cast<uint32_t>(id), v, true);
            break;
        case kReservedVstSelectMultiFilter:
            // Several values of one filter at once are not offered: a press springs back.
            if (v >= 0.5f)
                PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(0.f));
            break;
        case kReservedVstSelectTastrelFilter:
        {
            // The knob's range is split into 128 positions, and only the odd ones select: 5/127
            // gives position 5 and so category 5 / 2 + 1 = 3. Full scale would give 128, so it is
            // held to 127, which is category 64. Even positions do nothing.
            const int32_t k = std::clamp(SaturatingCast<int32_t>(std::trunc(v * 128.f)), 0, 127);
            if (k % 2 == 1)
            {
                // Stays 0 when the list parameter is not found or holds data.
                int display = 0;
                if (BaseParameter* p = FindParameter(
                        static_cast<uint32_t>(mSpecialParamIds.mReservedInternal[0][kReservedListSelect]));
                    p != nullptr && p->GetValue().IsFloat())
                    display = static_cast<int>(ItemIndexOf(p->GetValue().GetFloat(), p->GetItemCount()));
                browser.SelectCategory(display, k / 2 + 1);
            }
            break;
        }
        case kReservedVstPreviousPreset:
        case kReservedVstNextPreset:
        {
            // The held state is recorded before the test for a release, so that letting go clears
            // it.
            const bool next = index == kReservedVstNextPreset;
            (next ? browser.GetState().mNextHeld : browser.GetState().mPreviousHeld) = v > 0.f;
            if (v == 0.f)
                break;
            if (canSelectFiltering && browser.IsHardwareBrowsing())
                PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(0.f));
            if (next)
                browser.SelectNextPreset(!canSelectFiltering);
            else
                browser.SelectPreviousPreset(!canSelectFiltering);
            // Comes after the move, so that the display and the speech give the newly selected
            // row.
            ShowBrowsedPreset();
            break;
        }
        case kReservedVstClearFilters:
            if (v >= 0.5f)
                CheckPresetBrowser().ClearFilterSelections(true);
            break;
        case kReservedVstActiveFilterPreset:
            PressActiveFilter(true, v);
            break;
        case kReservedVstActiveFilterCategory:
            PressActiveFilter(false, v);
            break;
        case kReservedVstBrowseBack:
            // A press; the release does nothing. Sends its display itself.
            if (v >= 0.5f)
                browser.BrowseBack();
            break;
        default:
            break;
    }
    // An index inside the browsing range that has no case of its own is claimed too.
    return true;
}

void BaseController::HandleHardwareBrowsing(int32_t steps)
{
    CheckHardwareBrowser().StepSelection(steps, false);
}

// Turns a knob movement into steps and gives them to the first mode that applies: the speech
// settings, the filter tree, the playlist, and last the plain preset list.
void BaseController::BrowseFromKnob(uint32_t id, float value, bool filters)
{
    const int32_t steps = GetControllerIncrement(id, value);
    // In the speech settings the knob never browses. Until a release of the validate button has
    // armed the switch, its turns have no effect at all.
    if (mSpeechSettingsMode)
    {
        if (mSpeechToggleArmed)
            ToggleSpeechFromKnob(steps);
        return;
    }
    if (steps == 0)
        return;
    JuceQuarvinLib::BrowseTree& browser = CheckHardwareBrowser();
    if (filters || browser.IsHardwareBrowsing())
    {
        // The tree's first turn starts browsing on the first category's list.
        const JuceQuarvinLib::SBrowseDisplay display = browser.BrowseTurn(steps, 0.f);
        // When both lines are empty, the hardware keeps the text it already shows.
        if (!display.mLine1.empty() || !display.mLine2.empty())
            ShowOnHardwareDisplay(FormatTwoLineDisplayText({display.mLine1, display.mLine2, display.mIsCurrent},
                                                           !browser.IsPlaylistMode()));
        return;
    }
    if (browser.IsPlaylistMode())
    {
        const JuceQuarvinLib::SBrowseDisplay display = browser.BrowseTurn(steps, 0.f);
        ShowOnHardwareDisplay(FormatTwoLineDisplayText({display.mLine1, display.mLine2, false}, false));
        return;
    }
    // The second name of the pair is the preset's. When it is empty there is nothing to show or
    // say.
    const auto names = browser.MoveSelection(steps);
    if (names.second.empty())
        return;
    ShowOnHardwareDisplay(browser.GetPresetDisplayText(names.second));
    if (ISpeechOutput* speech = GetSpeechOutput())
    {
        speech->SetPrefix("Browsing presets, ");
        speech->Speak(names.second);
    }
}

// A press acts and a release refreshes the display. Everything after the toggle conversion uses v,
// since the raw value may not tell a press from a release on every controller.
void BaseController::ValidateFromButton(uint32_t id, float value, bool filters)
{
    JuceQuarvinLib::BrowseTree& browser = CheckHardwareBrowser();
    const float v = ToggleMomentaryValue(mOutputMidiManager.get(), id, value);
    browser.GetState().mValidateHeld = v > 0.f;
    // Must run before the mode test below, because a release can end the speech settings. That
    // release then goes on and puts the browsing text back on the display, while presses and the
    // arming release stop at the test and load nothing.
    OnValidateButton(v);
    if (mSpeechSettingsMode)
        return;
    if (filters)
    {
        // A press enters the browsed value; the release shows where browsing stands.
        const JuceQuarvinLib::SBrowseDisplay display = v >= 0.5f ? browser.BrowseEnter(true) : browser.GetBrowseDisplay();
        ShowOnHardwareDisplay(FormatTwoLineDisplayText({display.mLine1, display.mLine2, display.mIsCurrent}, true));
        return;
    }
    if (v >= 0.5f)
        browser.LoadHighlighted();
    else if (browser.IsPlaylistMode())
    {
        // The playlist above, its numbered row below.
        const JuceQuarvinLib::SBrowseDisplay display = browser.GetBrowseDisplay();
        ShowOnHardwareDisplay(FormatTwoLineDisplayText({display.mLine1, display.mLine2, false}, false));
    }
    else
        ShowOnHardwareDisplay(browser.GetLoadedPresetDisplayText());
}

// Tracks the two filter buttons and notices when both are down. With the preset button held,
// pressing the category button first starts browsing and then enters the speech settings; in that
// order the settings text is sent after the browsing display. The held flags are written before
// the return for a release, otherwise a button let go would still count towards the pair.
void BaseController::PressActiveFilter(bool presetButton, float value)
{
    JuceQuarvinLib::BrowseTree& browser = CheckHardwareBrowser();
    const bool pressed = value >= 0.5f;
    (presetButton ? mFilterPresetHeld : mFilterCategoryHeld) = pressed;
    if (!pressed)
        return;
    // Either button leaves the speech settings, and that press does not touch the tree.
    if (mSpeechSettingsMode)
    {
        LeaveSpeechSettings();
        return;
    }
    // The preset button ends browsing the tree and shows the pending preset;
    // the category button starts it. Both send their display themselves.
    if (presetButton)
        browser.BrowseEnd(true);
    else
        browser.BrowseStart();
    // Both buttons held together: speech settings.
    if (presetButton ? mFilterCategoryHeld : mFilterPresetHeld)
        EnterSpeechSettings();
}

void BaseController::OnMidiControllerChanged(float value, ParamChangeOrigin origin)
{
    BaseParameter* p =
        FindParameter(static_cast<uint32_t>(mSpecialParamIds.mReservedInternal[0][kReservedMidiController]));
    // Without items there is no controller name to pick, and the indexing below needs a list that
    // is not empty.
    if (p == nullptr || p->GetItemCount() == 0)
        return;
    const std::string name = p->GetItems()[ItemIndexOf(value, p->GetItemCount())];
    SetCurrentControllerMIDIConfig(name);
    if (mOutputMidiManager)
        mOutputMidiManager->SelectController(name);
    if (const int32_t nameId = mSpecialParamIds.mReservedInternal[0][kReservedMidiControllerName]; nameId != -1)
    {
        std::string bytes = name;
        // The new name is fitted to the size of the data already held. With 8 bytes held, a 4
        // character name is filled up with zeros and a 10 character one is cut to 7 plus the final
        // zero. The minimum of 1 leaves room for that zero when the held data is empty.
        if (BaseParameter* held = FindParameter(static_cast<uint32_t>(nameId)); held && held->GetValue().IsData())
            bytes.resize(std::max<std::size_t>(held->GetValue().GetSize(), 1), '\0');
        bytes.back() = '\0';
        PerformEdit(origin, static_cast<uint32_t>(nameId), ParamValue(bytes.data(), bytes.size()));
    }
    if (origin != kOriginExternal && mOutputMidiManager)
    {
        const std::string device = mOutputMidiManager->FindControllerDeviceName(name);
        if (!device.empty())
            NotifyHost(1, device.c_str());
    }
    // Everything above works without a browser. The rest only updates one that exists and does not
    // create it.
    if (!mPresetManager || !mHardwareBrowser)
        return;
    const bool hardware = mOutputMidiManager && mOutputMidiManager->CanSelectFilteringMode();
    mHardwareBrowser->GetState().mHardwareBrowsing = hardware;
    // The mode is 0 while the tree is being browsed and 1 otherwise.
    if (hardware)
        mPresetManager->SetHardwareFilterMode(mHardwareBrowser->IsHardwareBrowsing() ? 0.f : 1.f);
}

// ---------------------------------------------------------------------------
// Speech settings and preset rating

void BaseController::EnterSpeechSettings()
{
    // Without a text to speech parameter there would be nothing to switch, so the mode is not
    // entered.
    if (mSpecialParamIds.mSpecial[0][kSpecialTextToSpeech] == -1)
        return;
    if (mPresetManager && mHardwareBrowser && mHardwareBrowser->GetView())
        mHardwareBrowser->GetView()->OnSpeechSettingsEntered();
    ShowOnHardwareDisplay(kSpeechSettingsText);
    mSpeechSettingsMode = true;
    // The switch starts unarmed: the validate button has to be released once before the knob can
    // change it.
    mSpeechToggleArmed = false;
    if (ISpeechOutput* speech = GetSpeechOutput())
    {
        // Browsing sets a spoken prefix, which is cleared here so that it is not put before the
        // settings text.
        speech->SetPrefix("");
        speech->Speak(kSpeechSettingsText);
    }
}

// Clears the mode and the armed switch together, so that the next entry starts unarmed. It sends
// nothing to the display; the caller decides what follows.
void BaseController::LeaveSpeechSettings()
{
    if (mHardwareBrowser && mHardwareBrowser->GetView())
        mHardwareBrowser->GetView()->OnSpeechSettingsLeft();
    mSpeechSettingsMode = false;
    mSpeechToggleArmed = false;
}

// The direction decides the state, not the current setting: a turn down switches speech off and a
// turn up switches it on, so repeating the same turn does not flip it back.
void BaseController::ToggleSpeechFromKnob(int32_t steps)
{
    const int32_t speechId = mSpecialParamIds.mSpecial[0][kSpecialTextToSpeech];
    if (steps == 0 || !mSpeechToggleArmed || speechId == -1)
        return;
    ISpeechOutput* speech = GetSpeechOutput();
    if (steps < 0)
    {
        // Said while speech is still on.
        if (speech)
            speech->Speak(kSpeechOffText);
        PerformEdit(kOriginInternal, static_cast<uint32_t>(speechId), ParamValue(0.f));
        ShowOnHardwareDisplay(kSpeechOffText);
        return;
    }
    // The reverse of the order for switching off: speech has to be enabled by the edit before the
    // confirmation can be heard.
    PerformEdit(kOriginInternal, static_cast<uint32_t>(speechId), ParamValue(1.f));
    ShowOnHardwareDisplay(kSpeechOnText);
    if (speech)
        speech->Speak(kSpeechOnText);
}

// Does its work on the release; the press only starts the clock. A long hold toggles the like of
// the current preset. In the speech settings, the first release arms the knob and the next one
// leaves the mode.
void BaseController::OnValidateButton(float value)
{
    const auto now = Now();
    if (value > 0.5f)
    {
        mValidatePressTime = now;
        return;
    }
    if (now - mValidatePressTime > kLikePressTime && mPluginPresetManager != nullptr)
    {
        JuceQuarvinLib::BrowseTree& browser = CheckHardwareBrowser();
        // Outside the tree, or on a preset list in it.
        if (browser.IsBrowsingPresetList())
        {
            // A reference into the manager's state, so setting the flag below changes the current
            // preset itself.
            auto& current = mPluginPresetManager->GetState().mPresetData;
            const bool liked = !current.mId.mIsFavorite;
            // The browser's entry and the manager's data both receive the new flag. If the second
            // were left out, the next long hold would start from the old value and ask for the
            // same like again.
            CheckPresetBrowser().SetFavorite(CheckPresetBrowser().GetCurrentIndex(), liked);
            current.mId.mIsFavorite = liked;
            std::string name = current.mId.mName;
            // Parts count from 1 and children from 0, so part 2 is mChildren[1]. For a part
            // outside the list, or another kind of instrument, the name of the whole preset is
            // spoken.
            const int32_t part = mPluginPresetManager->GetEditedPart();
            if (IsMultiPartKind(current.mId.mInstrumentId) && part >= 1 &&
                static_cast<std::size_t>(part) <= current.mChildren.size())
                name = current.mChildren[static_cast<std::size_t>(part - 1)].mName;
            if (ISpeechOutput* speech = GetSpeechOutput())
                speech->Speak("Preset " + name + (liked ? " liked" : " unliked"));
        }
    }
    // Reached by every release, whatever the hold time, since the like above does not return.
    if (!mSpeechSettingsMode)
        return;
    if (mSpeechToggleArmed)
    {
        LeaveSpeechSettings();
        return;
    }
    mSpeechToggleArmed = true;
    BaseParameter* on = GetSpecialParam(kSpecialTextToSpeech, 0);
    // A parameter that is missing or holds data is announced as off.
    const bool speaking = on != nullptr && on->GetValue().IsFloat() && on->GetValue().GetFloat() > 0.f;
    const char* text = speaking ? kSpeechOnText : kSpeechOffText;
    ShowOnHardwareDisplay(text);
    if (ISpeechOutput* speech = GetSpeechOutput())
        speech->Speak(text);
}

// Shows where browsing stands without moving it. A playlist is shown but not spoken; outside
// playlists the preset's name is both spoken and shown.
void BaseController::ShowBrowsedPreset()
{
    JuceQuarvinLib::BrowseTree& browser = CheckHardwareBrowser();
    if (browser.IsPlaylistMode())
    {
        const JuceQuarvinLib::SBrowseDisplay display = browser.GetBrowseDisplay();
        ShowOnHardwareDisplay(FormatTwoLineDisplayText({display.mLine1, display.mLine2, false}, false));
        return;
    }
    // The pending row, or the loaded one when nothing is pending.
    const auto names = browser.MoveSelection(0);
    // With no name, nothing is spoken and the display keeps its text.
    if (names.second.empty())
        return;
    if (ISpeechOutput* speech = GetSpeechOutput())
        speech->Speak(names.second);
    ShowOnHardwareDisplay(browser.GetPresetDisplayText(names.second));
}

}  // namespace Quarvin::WrapperLib
