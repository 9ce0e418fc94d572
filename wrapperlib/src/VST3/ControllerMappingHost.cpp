/*
 * Answers the mapping manager's requests by passing them to the controller, its preset manager and
 * its undo system, keeping nothing but the controller reference. The undo calls do not test
 * whether recording is possible; CanRecordUndo gives that answer separately. Preset questions are
 * read from the current preset data at each call, and notices are posted to the message thread.
 */
#include "VST3/ControllerMappingHost.h"

#include "CLog.h"
#include "VST3/BaseController.h"
#include "VST3/UndoSystem.h"
#include "Preset/IPresetManager.h"

#include <juce_events/juce_events.h>

#include <exception>
#include <memory>

namespace Quarvin::WrapperLib
{

BaseParameter* ControllerMappingHost::GetInternalParameter(uint32_t role, uint32_t slot)
{
    return mController.GetSpecialParam(role, slot);
}

BaseParameter* ControllerMappingHost::GetControllerParameter(uint32_t index, uint32_t slot)
{
    // The getter returns a reference and so cannot report a missing parameter; asking first turns
    // that case into null.
    if (!mController.HasReservedInternalParam(index, slot))
        return nullptr;
    return &mController.GetReservedInternalParam(index, slot);
}

void ControllerMappingHost::SetParamTitle(uint32_t id, const std::string& title)
{
    mController.SetParamDisplayName(id, title);
}

bool ControllerMappingHost::CanRecordUndo()
{
    UndoSystem& undo = mController.GetUndoSystem();
    // While a step is being undone or redone the system is busy, and recording then would log the
    // replay as a new change.
    return undo.IsEnabled() && !undo.IsBusy();
}

void ControllerMappingHost::AddUndoChange(std::function<bool()> redo, std::function<bool()> undo,
                                          const std::string& name)
{
    mController.GetUndoSystem().AddLambdaChange(std::move(redo), std::move(undo), name);
}

void ControllerMappingHost::NameNextUndoStep(const std::string& name)
{
    mController.GetUndoSystem().SetNextTransactionName(name);
}

void ControllerMappingHost::RecordParamUndo(uint32_t id, const ParamValue& value)
{
    mController.RecordEditForUndo(static_cast<ParamChangeOrigin>(kFirstSourceId), id, value, true);
}

void ControllerMappingHost::MarkPresetModified()
{
    if (auto* presets = mController.GetPresetManager())
        presets->MarkCurrentPresetModified();
}

SPresetFacts ControllerMappingHost::GetPresetFacts()
{
    SPresetFacts facts;
    const auto* presets = mController.GetPresetManager();
    // Without a preset manager the caller gets the default facts.
    if (presets == nullptr)
        return facts;
    const auto& id = presets->GetState().mPresetData.mId;
    facts.multi = id.mMode == 1;
    facts.factory = id.mIsFactory;
    facts.convertedFromSingle = id.mConvertedToMulti;
    facts.versionFirst = id.mHostVersionFirst;
    facts.versionLast = id.mHostVersionLast;
    facts.part1 = id.mInstrumentPart1;
    facts.part2 = id.mInstrumentPart2;
    facts.playlistPreset = id.mPlaylistPreset;
    // Set only once preset data has really been read, so a caller can tell it from the defaults
    // returned above.
    facts.known = true;
    facts.instrument = id.mInstrumentId;
    // One entry per child, in the preset's order; a preset without children leaves the list as it
    // was.
    for (const auto& part : presets->GetState().mPresetData.mChildren)
        facts.partInstruments.push_back(part.mInstrumentId);
    return facts;
}

bool ControllerMappingHost::IsMultiPreset()
{
    const auto* presets = mController.GetPresetManager();
    // With no preset manager the answer is false, as for a single preset.
    return presets != nullptr && presets->GetState().mPresetData.mId.mMode == 1;
}

int32_t ControllerMappingHost::GetPresetInstrument(uint32_t slot)
{
    return slot < kNbProcessorSlots ? mController.GetSlot(slot).mInstrumentId : 0;
}

void ControllerMappingHost::ShowMappingNotice(const std::string& text)
{
    // Posted: the edit that caused it puts its own value on the line first.
    const std::weak_ptr<BaseController*> alive = mController.GetLivenessToken();
    // Captures a weak token and a copy of the text, not this, because it may run after the
    // controller has gone. An expired token or a null pointer inside it drops the notice.
    auto show = [alive, text] {
        // Nothing may escape from here, since the caller is usually the JUCE message loop.
        try
        {
            if (const auto controller = alive.lock(); controller != nullptr && *controller != nullptr)
                (*controller)->ShowInterfaceStatusNotice(text);
        }
        catch (const std::exception& error)
        {
            CLog::Log("macro", CLog::kError, "Mapping notice not shown: ", error.what());
        }
        catch (...)
        {
            CLog::Log("macro", CLog::kError, "Mapping notice not shown: unknown error");
        }
    };
    // Without a message manager nothing would deliver a posted call, so the notice is shown at
    // once on the calling thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        show();
    else
        juce::MessageManager::callAsync(std::move(show));
}

} // namespace Quarvin::WrapperLib
