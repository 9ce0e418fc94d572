/*
 * Keeps the record of the current sound and moves presets between that record, the live parameters
 * and files. Parameter values pass through the IPresetParamWrapper, which works under whichever
 * filter was selected last, so methods select one before they list, store or apply parameters. A
 * load applies the values first, then SetLoadedPreset records the preset in mState and posts the
 * change; listeners and the browser hear of it on the message thread. Saves, single or imported,
 * go through SavePresetFileAndUpdatePresetList, which writes the file before registering it with
 * the browser. A wrapper has to be set first: most operations throw without one.
 */
#include "Preset/IPresetManager.h"

#include "Interfaces/IUndoSystem.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetBundle.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"

#include "CException.h"
#include "CLog.h"
#include "CTiming.h"
#include "SafePath.h"
#include "Preset/UserDataFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// A preset name becomes the last part of a file path, so it has to be one plain file name. A
// refusal is logged with the name quoted, and the callers then write no file.
bool IsSafePathComponentName(const std::string& name)
{
    if (Quarvin::IsSafePathComponent(name))
        return true;
    CLog::Log("preset", CLog::kError, "refused a preset name that is not a plain file name : ", QuotePath(name));
    return false;
}
}  // namespace

IPresetManager::IPresetManager() : mAlive(std::make_shared<IPresetManager*>(this))
{
    // The current preset is in the current classification from the start, as
    // every preset read is: a state written and read back stays the same.
    ConvertPresetTypeNames(mState.mPresetData.mId);
}

IPresetManager::~IPresetManager()
{
    // Posted notifications check this token before they touch the manager.
    mAlive.reset();
}

// On the message thread the listeners run before this returns, so callers finish changing mState
// first. From another thread the delivery is queued.
void IPresetManager::PostNotification(int32_t code)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        Deliver(code);
        return;
    }
    // The queued call holds a weak pointer to the token instead of a bare this, and does nothing
    // once the manager is gone. Locking keeps the token alive, not the manager, so the manager has
    // to be destroyed on the message thread.
    std::weak_ptr<IPresetManager*> alive = mAlive;
    juce::MessageManager::callAsync([alive, code] {
        if (const auto self = alive.lock())
            (*self)->Deliver(code);
    });
}

void IPresetManager::Deliver(int32_t code)
{
    // The browser's current row follows the sound before the views ask for it.
    if (code == kCurrentPresetChanged && mBrowser != nullptr)
        mBrowser->OnCurrentPresetChanged();
    // A callback may add or remove listeners, which would upset a loop over mListeners itself. The
    // loop runs over a copy, so a listener added meanwhile waits for the next notification.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
    {
        // An earlier callback of this round may have removed this listener, and its pointer may no
        // longer be valid.
        if (mListeners.count(listener) == 0)
            continue;
        switch (code)
        {
            case kPresetModified:
                listener->OnPresetModified(mNotifiedId, mNotifiedSlot, mNotifiedPart);
                break;
            case kCurrentPresetChanged:
                listener->OnCurrentPresetChanged();
                break;
            case kPresetManagerChanged:
                listener->OnPresetManagerChanged();
                break;
            default:
                break;
        }
    }
}

void IPresetManager::NotifyPresetModified(const PresetDataId& id, int32_t slot, int32_t part)
{
    if (mListeners.empty())
        return;
    // The posted code carries no data: Deliver reads these members, which hold the latest
    // modification.
    mNotifiedId = id;
    mNotifiedSlot = slot;
    mNotifiedPart = part;
    PostNotification(kPresetModified);
}

void IPresetManager::MarkCurrentPresetModified()
{
    mState.mModified = true;
    // Slot 0 with part -1 stands for the whole preset.
    NotifyPresetModified(mState.mPresetData.mId, 0, -1);
}

void IPresetManager::SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> wrapper)
{
    mPresetParamWrapper = std::move(wrapper);
}

IPresetParamWrapper& IPresetManager::CheckPresetParamWrapper()
{
    // Throwing here lets the callers use the reference without a test of their own.
    if (!mPresetParamWrapper)
        THROW_CEXCEPTION("No preset parameter wrapper");
    return *mPresetParamWrapper;
}

IPlaylistSelection& IPresetManager::GetPlaylistSelection()
{
    // The result is dropped on purpose: the call is made for its effect, and mPlaylist is tested
    // only after it.
    Browser();
    if (mPlaylist == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPlaylist;
}

// Records what was just loaded without touching live parameters. The whole record is replaced for
// slot 0 or a preset in mode 0; otherwise one slot is merged in and the rest of the host's record
// stays, including its modified flag.
void IPresetManager::SetLoadedPreset(const PresetData& preset, uint32_t slot)
{
    PresetData& current = mState.mPresetData;
    if (slot == 0 || preset.mId.mMode == 0)
    {
        current = preset;
        // mChildrenOfChildren runs parallel to mChildren, one list per child. Code here indexes
        // both with slot - 1, so the two are brought to the same length after each change.
        current.mChildrenOfChildren.resize(current.mChildren.size());
        mState.mModified = false;
    }
    else
    {
        // The preset carries one slot of a multi-part host.
        if (current.mChildren.empty())
            ConvertPresetToTonehallSlot(current, slot, preset.mId.mMode);
        current.mChildrenOfChildren.resize(current.mChildren.size());
        // This has to come before the new record and values go in, or it would act on what was
        // just merged.
        RemoveSlot(current, slot);
        if (preset.mChildren.size() >= slot)
        {
            // Slots count from 1: loading slot 2 into a record with one child grows the list to
            // two and fills index 1.
            if (current.mChildren.size() < slot)
                current.mChildren.resize(slot);
            current.mChildren[slot - 1] = preset.mChildren[slot - 1];
            current.mChildrenOfChildren.resize(current.mChildren.size());
            if (preset.mChildrenOfChildren.size() >= slot)
                current.mChildrenOfChildren[slot - 1] = preset.mChildrenOfChildren[slot - 1];
            const PresetDataId& part = current.mChildren[slot - 1];
            if (slot == 1)
            {
                // The identity repeats the instruments of the first two slots. IsTwoPartHostMulti
                // reads these fields, not the children, so both have to change together.
                current.mId.mInstrumentPart1 = part.mInstrumentId;
                current.mId.mInstrumentPart1VariationIdx = part.mVariationIndex;
            }
            else if (slot == 2)
            {
                current.mId.mInstrumentPart2 = part.mInstrumentId;
                current.mId.mInstrumentPart2VariationIdx = part.mVariationIndex;
            }
        }
        // Values merge by key: an equal key is overwritten, and keys the preset does not mention
        // stay.
        for (const auto& [name, value] : preset.mValues)
            current.mValues[name] = value;
        for (const auto& [name, text] : preset.mStringValues)
            current.mStringValues[name] = text;
    }
    if (mPresetParamWrapper)
    {
        // The values are live now, so the record takes the version the wrapper reports in place of
        // the one the file carried.
        current.mId.mInstrumentVersion = mPresetParamWrapper->GetInstrumentVersion(current.mId.mInstrumentId);
        for (PresetDataId& part : current.mChildren)
            part.mInstrumentVersion = mPresetParamWrapper->GetInstrumentVersion(part.mInstrumentId);
    }
    // Posted last, because on the message thread the listeners read the record right here.
    PostNotification(kCurrentPresetChanged);
}

// Changes the identity alone: values and the modified flag stay, and no notification is posted,
// unlike SetLoadedPreset.
void IPresetManager::SetCurrentPresetId(const PresetDataId& id, int32_t hostInstrument)
{
    PresetDataId& current = mState.mPresetData.mId;
    current = id;
    if (!IsMultiPartHost(hostInstrument))
        return;
    // An identity that already belongs to a multi-part host takes over this host's instrument id.
    // In any other mode than 0 it is then complete; in mode 0 it goes on to be placed in the first
    // slot.
    if (IsMultiPartHost(current.mInstrumentId))
    {
        current.mInstrumentId = hostInstrument;
        if (current.mMode != 0)
            return;
    }
    current.mMode = 0;
    current.mInstrumentId = hostInstrument;
    auto& children = mState.mPresetData.mChildren;
    // A plug-in's own preset sits in slot 1 of a two-slot host, with slot 2 blank; the host around
    // it stays in mode 0 but keeps the name from the identity.
    children.resize(2);
    children[0] = id;
    children[1] = PresetDataId();
}

void IPresetManager::MarkPartModified(uint32_t /*paramId*/, uint32_t slot, uint32_t part)
{
    // Set before the slot test, so an edit in a slot without a record still marks the sound as
    // modified, though nobody is notified.
    mState.mModified = true;
    const PresetData& current = mState.mPresetData;
    PresetDataId record;
    int32_t recordSlot = static_cast<int32_t>(slot);
    int32_t recordPart = -1;
    // The main slot and the two parts; no other slot has a record.
    if (slot > 2)
        return;
    if (slot >= 1 && current.mChildren.size() < slot)
    {
        // A state that lists no parts: the edit shows on the whole preset.
        record = current.mId;
        recordSlot = 0;
    }
    else if (slot >= 1)
    {
        // A multi in a slot narrows the record to the edited part. For slot 1 and part 1 that is
        // mChildrenOfChildren[0][1], reported with part 1. If the slot is not a multi or lists no
        // such part, the slot's own record goes out with part -1.
        const PresetDataId& slotId = current.mChildren[slot - 1];
        if (slotId.mMode == 1 && current.mChildrenOfChildren.size() >= slot &&
            current.mChildrenOfChildren[slot - 1].size() > part)
        {
            record = current.mChildrenOfChildren[slot - 1][part];
            recordPart = static_cast<int32_t>(part);
        }
        else
            record = slotId;
    }
    else if (current.mId.mMode == 1 && current.mChildren.size() > part)
    {
        record = current.mChildren[part];
        recordPart = static_cast<int32_t>(part);
    }
    else
        record = current.mId;
    NotifyPresetModified(record, recordSlot, recordPart);
}

void IPresetManager::MarkPresetModified(uint32_t slot)
{
    mState.mModified = true;
    // The identity sent is that of the whole preset, whichever slot is named.
    NotifyPresetModified(mState.mPresetData.mId, static_cast<int32_t>(slot), -1);
}

bool IPresetManager::IsTwoPartHostMulti(const PresetDataId& id)
{
    return id.mMode == 1 && (id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mInstrumentPart1 != 0 &&
           id.mInstrumentPart2 != 0;
}

const PresetDataId& IPresetManager::GetEditedPresetId() const
{
    // mEditedPart counts from 1, and 0 means the whole preset: 2 selects mChildren[1]. A number
    // beyond the children falls back to the whole preset, so a caller gets a valid record either
    // way.
    const PresetData& current = mState.mPresetData;
    if (IsMultiPartHost(current.mId.mInstrumentId) && mEditedPart >= 1 &&
        static_cast<std::size_t>(mEditedPart) <= current.mChildren.size())
        return current.mChildren[static_cast<std::size_t>(mEditedPart - 1)];
    return current.mId;
}

std::vector<PresetDataId>& IPresetManager::GetEditedPartList()
{
    PresetData& current = mState.mPresetData;
    // The same choice as GetEditedPresetId, one level down, so the record and the part list belong
    // together. The at() call throws when mChildrenOfChildren is shorter than mChildren. The
    // reference points into mState and ends with any change of the outer list.
    if (IsMultiPartHost(current.mId.mInstrumentId) && mEditedPart >= 1 &&
        static_cast<std::size_t>(mEditedPart) <= current.mChildren.size())
        return current.mChildrenOfChildren.at(static_cast<std::size_t>(mEditedPart - 1));
    return current.mChildren;
}

// Changes the record only: no parameter value moves and no part list is filled.
bool IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    PresetDataId& id = mState.mPresetData.mId;
    CLog::Log("preset", CLog::kNotice, "Convert Single On Slot 1 To Multi ", id.ToString());
    id.mMode = 1;
    id.mConvertedToMulti = true;
    if ((id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0 &&
        !id.mBothPartsSet)
        id.mBothPartsSet = true;
    mState.mModified = true;
    PostNotification(kCurrentPresetChanged);
    return true;
}

bool IPresetManager::TurnMultiToSingle(int32_t slot)
{
    CLog::Log("preset", CLog::kNotice, "Turn Multi to Single By removing slot ", slot);
    PresetData& current = mState.mPresetData;
    current.mId.mMode = 0;
    // The name comes from the part that stays: removing slot 2 keeps the first child's name, and
    // removing slot 1 the second's. Without exactly two children the old name remains.
    if (current.mChildren.size() == 2)
        current.mId.mName = slot == 2 ? current.mChildren[0].mName : current.mChildren[1].mName;
    PostNotification(kCurrentPresetChanged);
    return true;
}

// Turns the edited single into a multi whose parts all start from that single. Already being in
// mode 1 ends it early, before any undo step is opened.
void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copyFirstPart)
{
    PresetDataId& edited = const_cast<PresetDataId&>(GetEditedPresetId());
    std::vector<PresetDataId>& parts = GetEditedPartList();
    CLog::Log("preset", CLog::kError, " [ ConvertCurrentEditedPresetFromSingleToMulti ] ", "Convert Single To Multi ",
              edited.ToString());
    if (edited.mMode == 1)
        return;
    IUndoSystem* undo = GetUndoSystem();
    // A step is opened, and later closed, only when no caller is grouping already; inside a group
    // the changes belong to the caller's step.
    const bool opened = undo != nullptr && !undo->IsGrouping();
    if (opened)
    {
        BeginPresetUndo(0);
        undo->BeginTransaction("Convert to Multi", true);
    }
    const uint32_t count = GetPartCount(edited.mInstrumentId);
    // Taken before the mode changes below, so the part records keep the single's mode and do not
    // become multis themselves.
    const PresetDataId copy = edited;
    parts.assign(count, copy);
    PresetData& current = mState.mPresetData;
    if (current.mChildrenOfChildren.size() != current.mChildren.size())
        current.mChildrenOfChildren.assign(current.mChildren.size(), {});
    PresetDataId& target = const_cast<PresetDataId&>(GetEditedPresetId());
    target.mMode = 1;
    // Until it is saved: the preset menu offers no deletion of what is not stored yet.
    target.mConvertedToMulti = true;
    // Part 0 already holds the sound, so copying starts at 1. With copyFirstPart false the other
    // parts keep their live values and only the records change.
    if (copyFirstPart && count > 1)
    {
        CheckPresetParamWrapper().SelectPresetTransferFilter();
        for (uint32_t j = 1; j < count; ++j)
            CopyEditedPart(0, static_cast<int32_t>(j));
    }
    // Follows the change of mode in the record, so that the parameter and the record agree when
    // listeners hear of it.
    UpdatePresetModeParameter(static_cast<uint32_t>(mEditedPart));
    PostNotification(kCurrentPresetChanged);
    if (opened)
    {
        CancelPresetUndo();
        undo->EndTransaction(true);
    }
}

// Only the mode goes back; the part records and live values stay.
void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    PresetDataId& edited = const_cast<PresetDataId&>(GetEditedPresetId());
    CLog::Log("preset", CLog::kError, " [ ConvertCurrentEditedPresetFromMultiToSingle ] ", "Convert Multi To Single ",
              edited.ToString());
    edited.mMode = 0;
    // A single again: its file is the one the preset names, so it may be deleted.
    edited.mConvertedToMulti = false;
    UpdatePresetModeParameter(static_cast<uint32_t>(mEditedPart));
    PostNotification(kCurrentPresetChanged);
}

bool IPresetManager::CopyEditedPart(int32_t source, int32_t destination)
{
    // A negative mEditedPart counts as slot 0, the instrument itself.
    const auto slot = static_cast<uint32_t>(std::max(mEditedPart, 0));
    SetPresetLoading(true, slot);
    // CopyPartToPart selects no filter of its own and relies on this one.
    CheckPresetParamWrapper().SelectPresetTransferFilter();
    const bool result = CopyPartToPart(source, destination, slot);
    SetPresetLoading(false, slot);
    return result;
}

// Collects one part's live values under the keys the wrapper stores them by. The result has a
// blank identity, which the caller has to fill in, and the filter is the one the caller selected.
PresetData IPresetManager::BuildPresetDataFromPart(int32_t part, uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    PresetData preset;
    for (const uint32_t id : GetParameterIdsOfPart(wrapper, part, slot))
        wrapper.StoreParameterInPreset(preset, id);
    return preset;
}

void IPresetManager::ApplyToPart(PresetData& d, int32_t part, uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    const std::vector<uint32_t> ids = GetParameterIdsOfPart(wrapper, part, slot);
    // Conversion comes before the first value is applied and changes the caller's preset in place.
    ConvertPresetToCurrentVersions(wrapper, ids, d, slot);
    for (const uint32_t id : ids)
        wrapper.ApplyParameterFromPreset(d, id);
}

// Copies live values between two parts in one of two ways. When both parts list equally many
// parameters they are paired by position; otherwise the source becomes a preset that is converted
// to the destination and applied.
bool IPresetManager::CopyPartToPart(int32_t source, int32_t destination, uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    const std::vector<uint32_t> from = GetParameterIdsOfPart(wrapper, source, slot);
    const std::vector<uint32_t> to = GetParameterIdsOfPart(wrapper, destination, slot);
    // Pairing by index is sound only for lists of equal length; a copy onto itself also takes the
    // second way.
    if (source != destination && !from.empty() && from.size() == to.size())
    {
        // The parts of one instrument list their parameters in the same order.
        // Each value goes under the key the destination parameter reads, so the
        // copy holds whether parts are named apart or keyed by their slot.
        PresetData copy;
        copy.mId = GetEditedPresetId();
        // Only what was copied is applied: a missing key would reset the value.
        std::vector<uint32_t> copied;
        for (std::size_t i = 0; i < from.size(); ++i)
        {
            PresetData value;
            PresetData key;
            wrapper.StoreParameterInPreset(value, from[i]);
            // The destination is stored just to learn its key; its present value is thrown away.
            wrapper.StoreParameterInPreset(key, to[i]);
            // Both sides must yield exactly one entry of the same kind, number or text. Other
            // pairs are skipped, and their destination keeps its value.
            if (value.mValues.size() == 1 && key.mValues.size() == 1)
                copy.mValues[key.mValues.begin()->first] = value.mValues.begin()->second;
            else if (value.mStringValues.size() == 1 && key.mStringValues.size() == 1)
                copy.mStringValues[key.mStringValues.begin()->first] = value.mStringValues.begin()->second;
            else
                continue;
            copied.push_back(to[i]);
        }
        for (const uint32_t id : copied)
            wrapper.ApplyParameterFromPreset(copy, id);
        return true;
    }
    PresetData d = BuildPresetDataFromPart(source, slot);
    if (slot != 0)
    {
        // In a slot the keys start with the slot's prefix. It is cut off, so with a prefix "A_"
        // the key "A_Gain" becomes "Gain", and keys of other slots are dropped.
        const std::string prefix = GetPartName(slot, kHostInstrumentId).first;
        std::map<std::string, float> values;
        std::map<std::string, std::string> strings;
        for (auto& [name, value] : d.mValues)
            if (name.compare(0, prefix.size(), prefix) == 0)
                values[name.substr(prefix.size())] = value;
        for (auto& [name, text] : d.mStringValues)
            if (name.compare(0, prefix.size(), prefix) == 0)
                strings[name.substr(prefix.size())] = text;
        d.mValues = std::move(values);
        d.mStringValues = std::move(strings);
    }
    d.mId = GetEditedPresetId();
    // The part is changed first and the slot put on afterwards, the same order as in
    // LoadPresetIntoPart; ApplyToPart then looks the values up for that slot.
    ConvertPresetChildXToChildY(d, source, destination);
    ConvertPresetToTonehallSlot(d, slot, 2);
    ApplyToPart(d, destination, slot);
    return true;
}

// Replaces the sound of one part by a stored preset, as one undo step. The edited slot stays
// flagged as loading while values are applied, and its part record changes only after that.
bool IPresetManager::LoadPresetIntoPart(const PresetDataId& id, int32_t sourcePart, uint32_t destinationPart)
{
    const auto edited = static_cast<uint32_t>(std::max(mEditedPart, 0));
    PresetData d;
    const std::string path = Browser() ? Browser()->FindPresetFile(id, true) : std::string();
    // Without a stored preset there is nothing to load: the part keeps its sound.
    if (path.empty() || !ReadPresetFile(path, d, kReadCheckFileSystem | kReadConvert))
    {
        CLog::Log("preset", CLog::kError, " [ LoadPresetIntoPart ] ", "no readable preset file for ", id.ToString());
        return false;
    }
    IUndoSystem* undo = GetUndoSystem();
    // As in the conversion to a multi, a step is opened only outside a caller's group.
    const bool opened = undo != nullptr && !undo->IsGrouping();
    if (opened)
        undo->BeginTransaction("Single " + std::to_string(destinationPart + 1) + " Load : " + id.mName, true);
    SetPresetLoading(true, edited);
    try
    {
        CheckPresetParamWrapper().SelectPresetTransferFilter();
        // A source of -1 is read as part 0. Parts count from 0 here, while the undo label above
        // counts from 1.
        ConvertPresetChildXToChildY(d, sourcePart == -1 ? 0 : sourcePart, static_cast<int32_t>(destinationPart));
        ConvertPresetToTonehallSlot(d, edited, 2);
        ApplyToPart(d, static_cast<int32_t>(destinationPart), edited);
        std::vector<PresetDataId>& parts = GetEditedPartList();
        // The record follows the values, so a failure on the way leaves the old identity. A
        // shorter list, as a single has, is not extended.
        if (destinationPart < parts.size())
            parts[destinationPart] = id;
    }
    catch (...)
    {
        // The loading flag and the undo step are closed on this way out too, before the exception
        // goes on; left open, they would affect later edits.
        SetPresetLoading(false, edited);
        if (opened)
            undo->EndTransaction(false);
        throw;
    }
    SetPresetLoading(false, edited);
    if (opened)
        undo->EndTransaction(false);
    return true;
}

bool IPresetManager::LoadKeptSound(const PresetData& preset, uint32_t slot)
{
    PresetData applied = preset;
    if (applied.mId.mName.empty())
        applied.mId.mName = "Init";
    if (applied.mId.mPackName.empty())
        applied.mId.mPackName = "User";
    if (!Load(applied, slot))
        return false;
    SetLoadedPreset(preset, slot);
    return true;
}

bool IPresetManager::Load(const PresetData& preset, uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    // State restored by the host and presets chosen by the user go through different filters, and
    // the choice has to precede ApplyPresetData.
    if (IsApplyingState())
        wrapper.SelectStateFilter();
    else
        wrapper.SelectPresetLoadFilter();
    if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
    {
        CLog::Log("preset", CLog::kError, " [ Load ] ", "can not load a preset that has no bank nor preset name : ",
                  preset.mId.ToString());
        return false;
    }
    std::string timerName = "IPresetManager: Load Preset " + preset.mId.ToString();
    for (const PresetDataId& part : preset.mChildren)
        timerName += "\n Single - " + part.ToString();
    CTiming timing(timerName, CLog::kNotice, true);
    // ApplyPresetData gets a copy it may change; the record and the browser receive the preset as
    // it was passed in.
    PresetData applied = preset;
    // mLoading is true just while values are applied and is cleared on each way out, exceptions
    // included.
    mLoading = true;
    bool ok = false;
    try
    {
        ok = wrapper.ApplyPresetData(applied, slot);
    }
    catch (...)
    {
        mLoading = false;
        throw;
    }
    mLoading = false;
    // A refused preset changes neither the record nor what the browser knows.
    if (ok)
    {
        SetLoadedPreset(preset, slot);
        // A load does not make a deferred browser: it hears of it when made.
        if (mBrowser != nullptr)
            mBrowser->OnPresetLoaded(preset);
        else if (IsPresetBrowserDeferred())
            mLoadedBeforeBrowser = preset.mId;
    }
    return ok;
}

void IPresetManager::SetPresetBrowser(IPresetBrowser* browser)
{
    mBrowser = browser;
    if (mBrowser != nullptr && mLoadedBeforeBrowser)
    {
        PresetData loaded;
        // The exchange empties the note, so the load is reported once even if another browser is
        // set later. The note holds the identity alone, so this preset carries no values.
        loaded.mId = *std::exchange(mLoadedBeforeBrowser, std::nullopt);
        mBrowser->OnPresetLoaded(loaded);
    }
}

// Resets the parameters to their defaults and records that as a single undo step. Recording is
// suspended during the reset, then one step is added whose two functions can repeat or reverse it.
// A failed reset adds no step and keeps the current identity.
bool IPresetManager::InitSound(const LoadRunner& run)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    // The undo snapshot carries the live versions, so restoring it converts nothing.
    PresetData before = GetLivePresetData(0);
    StampInstrumentVersions(wrapper, before);
    // Remembered separately because SetLoadedPreset clears the flag, and an undo has to bring it
    // back.
    const bool modifiedBefore = mState.mModified;
    // The sound set back is the initial one: it is named so, unmodified, on
    // the same instruments; an undo gives back the preset it replaced.
    PresetData initial;
    {
        // Name and pack stay empty; instruments, variations, versions and modes are carried over
        // so that the record still fits the parameters.
        const PresetDataId& current = before.mId;
        PresetDataId& id = initial.mId;
        id.mInstrumentId = current.mInstrumentId;
        id.mInstrumentVersion = current.mInstrumentVersion;
        id.mVariationIndex = current.mVariationIndex;
        id.mMode = current.mMode;
        id.mInstrumentPart1 = current.mInstrumentPart1;
        id.mInstrumentPart2 = current.mInstrumentPart2;
        id.mInstrumentPart1VariationIdx = current.mInstrumentPart1VariationIdx;
        id.mInstrumentPart2VariationIdx = current.mInstrumentPart2VariationIdx;
        for (const PresetDataId& part : before.mChildren)
        {
            PresetDataId blank;
            blank.mInstrumentId = part.mInstrumentId;
            blank.mInstrumentVersion = part.mInstrumentVersion;
            blank.mVariationIndex = part.mVariationIndex;
            blank.mMode = part.mMode;
            initial.mChildren.push_back(blank);
        }
    }
    const auto name = [this](const PresetData& identity, bool modified) {
        SetLoadedPreset(identity, 0);
        if (modified)
        {
            // SetLoadedPreset has just cleared the flag and posted, so the change is posted again
            // for listeners to see the sound as modified.
            mState.mModified = true;
            PostNotification(kCurrentPresetChanged);
        }
    };
    // A preset that says nothing gives every parameter its default.
    const auto apply = [this, run](const PresetData& values) {
        bool ok = false;
        // The body refers to locals of this call, so a runner has to finish it before returning;
        // one that queued it would leave dangling references.
        const std::function<bool()> body = [this, &values, &ok] {
            IPresetParamWrapper& target = CheckPresetParamWrapper();
            target.SelectPresetLoadFilter();
            // Copied on each run, since ApplyPresetData may alter what it gets and undo and redo
            // use the same values again.
            PresetData copy = values;
            mLoading = true;
            try
            {
                ok = target.ApplyPresetData(copy, 0);
            }
            catch (...)
            {
                mLoading = false;
                throw;
            }
            mLoading = false;
            return ok;
        };
        if (run)
            run(body);
        else
            body();
        return ok;
    };
    // One step for the whole reset, not one per value.
    IUndoSystem* undo = GetUndoSystem();
    // Recording is left alone when it is off already or the undo system is busy; then the reset
    // adds no step of its own.
    const bool recording = undo != nullptr && undo->IsEnabled() && !undo->IsBusy();
    if (recording)
        undo->SetEnabled(false);
    bool ok = false;
    try
    {
        ok = apply(PresetData{});
    }
    catch (...)
    {
        // The exception must not leave recording switched off for later edits.
        if (recording)
            undo->SetEnabled(true);
        throw;
    }
    if (ok)
        name(initial, false);
    if (recording)
    {
        // Switched on again before the transaction begins, so the step is recorded; it also
        // happens after a failed reset.
        undo->SetEnabled(true);
        if (ok)
        {
            // A step of its own, even right after another edit.
            undo->BeginTransaction("Init Sound", true);
            // The first function sets the initial sound again, the second restores the old one
            // with its modified flag. Each renames the record only if the values were applied.
            // They hold their presets by value but also refer to this manager, so the undo history
            // must not outlive it.
            undo->AddLambdaChange(
                [apply, name, initial] {
                    const bool done = apply(PresetData{});
                    if (done)
                        name(initial, false);
                    return done;
                },
                [apply, name, before, modifiedBefore] {
                    const bool done = apply(before);
                    if (done)
                        name(before, modifiedBefore);
                    return done;
                },
                "Init Sound");
            undo->EndTransaction(false);
        }
    }
    return ok;
}

void IPresetManager::PostEvent(const std::string& category, const std::string& action, int32_t value)
{
    AddPresetEvent(category, action, {}, value);
}

void IPresetManager::AddPresetEvent(const std::string& category, const std::string& action,
                                    const EventProperties& properties, int32_t value)
{
    // At the limit the oldest event makes room for the new one.
    if (mEvents.size() >= kMaxEvents)
        mEvents.erase(mEvents.begin());
    mEvents.push_back({category, action, value, properties});
}

// The slot is ignored: the whole sound comes back, and callers who want one part pass it to
// ExtractPart. The save filter stays selected afterwards.
PresetData IPresetManager::GetLivePresetData(uint32_t /*slot*/)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    wrapper.SelectPresetSaveFilter();
    // The current preset with the live values over it: what it holds for
    // parameters this instrument does not have is kept, what the filter
    // leaves out is dropped.
    PresetData live = mState.mPresetData;
    wrapper.RemoveFilteredParameters(live, 0);
    for (const uint32_t id : wrapper.GetParameterIds(0))
        wrapper.StoreParameterInPreset(live, id);
    return live;
}

// Saves the live values of a slot under the identity and part records of the given preset. With
// makeCurrent the saved preset also becomes the loaded one.
bool IPresetManager::SaveSlotPreset(const PresetData& preset, uint32_t slot, bool makeCurrent)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    wrapper.SelectPresetSaveFilter();
    PresetData built = wrapper.GetPresetData(slot);
    if (Browser())
        Browser()->OnPresetBuilt(built);
    built.mId = preset.mId;
    built.mChildren = preset.mChildren;
    built.mChildrenOfChildren = preset.mChildrenOfChildren;
    const bool saved = SavePresetFileAndUpdatePresetList(built, 0, false, makeCurrent ? 1 : 0);
    if (!makeCurrent || !saved)
        return saved;
    const PresetDataId& current = mState.mPresetData.mId;
    // Compared before SetLoadedPreset, which overwrites the record this reference points to.
    // Saving under the same name, pack and instrument thus opens no undo step.
    const bool changed = built.mId.mName != current.mName || built.mId.mPackName != current.mPackName ||
                         built.mId.mInstrumentId != current.mInstrumentId;
    if (changed)
        BeginPresetUndo(0);
    SetLoadedPreset(built, slot);
    if (changed)
        EndPresetUndo();
    return true;
}

void IPresetManager::SetUndoEnabled(bool enabled)
{
    IUndoSystem* undo = GetUndoSystem();
    if (undo == nullptr)
        return;
    undo->SetEnabled(enabled);
    // Edits made while recording is off are missing from the history, so older steps would no
    // longer fit the sound.
    if (!enabled)
        undo->Clear();
}

std::string IPresetManager::GetParameterSecondName(uint32_t id)
{
    return mPresetParamWrapper ? mPresetParamWrapper->GetParameterSecondName(id) : std::string();
}

std::string IPresetManager::GetParameterName(uint32_t id)
{
    return mPresetParamWrapper ? mPresetParamWrapper->GetParameterName(id) : std::string();
}

std::vector<uint32_t> IPresetManager::GetParameterIds(uint32_t slot)
{
    return CheckPresetParamWrapper().GetParameterIds(slot);
}

std::vector<uint32_t> IPresetManager::GetParameterIdsForBitMode(uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    // The filter stays selected after the return, so the next operation has to choose its own.
    wrapper.SelectFilterBit16();
    return wrapper.GetParameterIds(slot);
}

// ---- Preset files

std::string IPresetManager::GetPresetsFolderOfManager()
{
    // The browser's database folder comes first, then the user's folder, and the preset root is
    // the last resort.
    if (Browser())
        return Browser()->GetDatabaseFolder();
    const std::string user = GetUserPresetsFolder();
    return user.empty() ? mPresetsRoot : user;
}

bool IPresetManager::PresetFileExists(const PresetDataId& id)
{
    const std::string folder = GetPresetsFolderOfManager() + "/" + GetInstrumentNameFromId(id.mInstrumentId);
    const std::string path = GetPresetFilePath(folder, id);
    std::error_code ec;
    // With the error code a file system failure counts as a missing file instead of throwing.
    return !path.empty() && std::filesystem::exists(path, ec);
}

bool IPresetManager::ReadPresetDataFromBrowser(const PresetDataId& id, PresetData& out)
{
    if (!Browser())
        return false;
    const std::string path = Browser()->FindPresetFile(id, false);
    return !path.empty() && ReadPresetFile(path, out, kReadCheckFileSystem | kReadConvert);
}

namespace
{

// One part of a preset as a single preset of its own; false (logged) when
// the preset has no such part.
bool ExtractPart(PresetData& preset, uint32_t part)
{
    // Part 0 means the whole preset, which stays as it is.
    if (part == 0)
        return true;
    if (IsMultiPartHost(preset.mId.mInstrumentId))
        return ConvertTonehallSlotToPluginSingle(preset, part);
    // An instrument whose parts live in part slots: keep that slot's values.
    const std::string prefix = GetPartName(part, kHostInstrumentId).first;
    // Keys lose the slot's prefix, so the values read like those of an instrument on its own; keys
    // of other slots are left behind.
    std::map<std::string, float> values;
    std::map<std::string, std::string> strings;
    for (const auto& [name, value] : preset.mValues)
        if (name.compare(0, prefix.size(), prefix) == 0)
            values[name.substr(prefix.size())] = value;
    for (const auto& [name, text] : preset.mStringValues)
        if (name.compare(0, prefix.size(), prefix) == 0)
            strings[name.substr(prefix.size())] = text;
    // Tested before anything is written back, so on this failure the preset is unchanged.
    if (values.empty() && strings.empty())
    {
        CLog::Log("preset", CLog::kError, " [ ExtractPart ] ", "the preset has no part ", part, " - ",
                  preset.mId.ToString());
        return false;
    }
    preset.mValues = std::move(values);
    preset.mStringValues = std::move(strings);
    // The children described the parts of the old preset and no longer apply to a single.
    preset.mId.mMode = 0;
    preset.mChildren.clear();
    preset.mChildrenOfChildren.clear();
    return true;
}

}  // namespace

// Writes a preset, or one part of it, and makes the browser aware of the file. It works on a copy,
// so the variation, versions and factory flag filled in here do not reach the caller. The file is
// written before it is registered, and a failure is logged and returned as false.
bool IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& source, uint32_t part, bool keepVersions,
                                                       int32_t viewOption)
{
    PresetData preset = source;
    preset.mId.mIsFactory = IsFactorySaveMode();
    bool ok = ExtractPart(preset, part);
    std::string path;
    if (ok)
    {
        // Cleared first, so that an index the source carried does not survive into the derived
        // one.
        preset.mId.mVariationIndex = 0;
        DeriveVariationIndex(preset);
        SetPartInstruments(preset);
        // Stamping gives the saved preset the instruments' present versions. Imported presets are
        // passed with keepVersions and keep the versions they came with.
        if (!keepVersions && mPresetParamWrapper)
            StampInstrumentVersions(*mPresetParamWrapper, preset);
        if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
        {
            CLog::Log("preset", CLog::kError, " [ SavePresetFileAndUpdatePresetList ] ",
                      "can not save a preset that has no pack nor preset name : ", preset.mId.ToString());
            ok = false;
        }
        else if (preset.mId.mPlaylistPreset != 0)
        {
            preset.mId.mPlaylistPresetMappingInitialized = true;
            // A playlist preset overwrites the file of the current playlist row instead of taking
            // a path from its name. Without a browser or a current row there is no path, and the
            // save fails.
            path = Browser() ? Browser()->GetCurrentPlaylistPresetPath() : std::string();
            ok = !path.empty() && WritePresetFile(path, preset);
        }
        else
        {
            const std::string folder = mPresetsRoot + "/" + GetInstrumentNameFromId(preset.mId.mInstrumentId);
            path = GetPresetFilePath(folder, preset.mId);
            ok = !path.empty() && WritePresetFile(path, preset);
        }
        if (ok && Browser())
            Browser()->RegisterPreset(preset.mId, path);
    }
    if (!ok)
    {
        CLog::Log("preset", CLog::kError, " [ SavePresetFileAndUpdatePresetList ] ", "could not save to file ",
                  preset.mId.ToString());
        return false;
    }
    if (Browser() && !mSuppressRefresh)
    {
        Browser()->UpdateSmartFilledControllers(false);
        Browser()->RefreshView(viewOption);
    }
    // The flag holds for one successful save, so a batch has to set it again before each preset.
    mSuppressRefresh = false;
    return true;
}

bool IPresetManager::WriteToTempFile(std::string& path)
{
    PresetData live = GetLivePresetData(0);
    // An unnamed sound is Init to the user: its file takes that name, the
    // sound in it keeps none.
    const std::string name = live.mId.mName.empty() ? std::string("Init") : live.mId.mName;
    // The path is filled in before the name is tested, so the return value, not the path, tells
    // whether a file was written.
    path = GetPresetsFolderOfManager() + "/tmp/" + name;
    if (!IsSafePathComponentName(name))
        return false;
    return WritePresetFile(path, live);
}

bool IPresetManager::WritePartToTempFile(std::string& path, uint32_t part)
{
    PresetData live = GetLivePresetData(0);
    // The name is tested after the extraction because it is the extracted preset's name that goes
    // into the path.
    if (!ExtractPart(live, part) || !IsSafePathComponentName(live.mId.mName))
        return false;
    path = GetPresetsFolderOfManager() + "/tmp/" + live.mId.mName;
    return WritePresetFile(path, live);
}

// Like WritePartToTempFile, but it starts from a stored preset file instead of the live sound.
bool IPresetManager::WriteFilePartToTempFile(std::string& path, uint32_t part, const std::string& source)
{
    PresetData preset;
    if (!ReadPresetFile(source, preset, kReadCheckFileSystem | kReadConvert))
        return false;
    if (!ExtractPart(preset, part) || !IsSafePathComponentName(preset.mId.mName))
        return false;
    path = GetPresetsFolderOfManager() + "/tmp/" + preset.mId.mName;
    return WritePresetFile(path, preset);
}

// ---- Bundles

ImportReport IPresetManager::Import(const std::string& path, std::vector<PresetData>& presets)
{
    // Kept apart from the caller's list, which receives only the presets that were really saved.
    std::vector<PresetData> taken;
    ImportReport report = JuceQuarvinLib::Import(
        path, taken,
        [this](PresetData& preset, std::vector<FileToImport>& files, ImportFileRules& rules) {
            ImportPresetSamples(preset, files, 0, rules);
            return std::string();
        },
        ImportFileRules());
    if (!report)
        return report;
    // Saving may number a name that is taken: the report gives the saved names.
    const std::vector<std::string> failed = AddPresetsToDataBase(taken, true);
    report.mImported.clear();
    for (PresetData& preset : taken)
    {
        const std::string name = preset.mId.mPackName + "/" + preset.mId.mName;
        // The match needs the same "pack/name" text that AddPresetsToDataBase puts in its list, so
        // the two have to be changed together.
        if (std::find(failed.begin(), failed.end(), name) != failed.end())
            report.mRefused.push_back(name + ": could not be saved");
        else
        {
            report.mImported.push_back(name);
            presets.push_back(std::move(preset));
        }
    }
    return report;
}

bool IPresetManager::Export(const std::string& path, std::vector<PresetData> presets, EmptyBundle empty)
{
    if (mPresetParamWrapper)
    {
        mPresetParamWrapper->SelectPresetSaveFilter();
        const PresetDataId& current = mState.mPresetData.mId;
        // The current preset is exported as it sounds now, unsaved edits included, under the
        // recorded identity and parts. The list came by value, so the caller's copy is not
        // affected, and the search ends at the first match.
        for (PresetData& preset : presets)
            if (preset.mId.mPackName == current.mPackName && preset.mId.mName == current.mName)
            {
                PresetData live = mPresetParamWrapper->GetPresetData(0);
                live.mId = current;
                live.mChildren = mState.mPresetData.mChildren;
                live.mChildrenOfChildren = mState.mPresetData.mChildrenOfChildren;
                preset = std::move(live);
                break;
            }
    }
    return JuceQuarvinLib::Export(
        path, presets, [this](PresetData& preset, std::vector<FileToExport>& files) {
            ExportPresetSamples(preset, files, 0);
        },
        empty);
}

bool IPresetManager::IsPresetInDatabase(const PresetDataId& id, bool sameFactory) const
{
    IPresetBrowser* browser = Browser();
    // Without a browser there is no database to ask, and the answer is false.
    return browser != nullptr && !browser->FindPresetFile(id, sameFactory).empty();
}

// Saves a batch under one pack name, taken from its first preset, and renames what would collide.
// The presets are changed in place, so the caller sees the final names; the result lists those
// that could not be saved.
std::vector<std::string> IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersions)
{
    std::vector<std::string> failed;
    if (presets.empty())
        return failed;
    std::string pack = presets.front().mId.mPackName;
    if (Browser())
    {
        // One preset already stored is enough to move the whole batch to another pack, which keeps
        // it together.
        const bool known = std::any_of(presets.begin(), presets.end(), [this](const PresetData& preset) {
            return IsPresetInDatabase(preset.mId, false);
        });
        if (known)
        {
            std::string candidate = StripNumericSuffix(pack);
            // If "Keys" and "Keys_1" are taken, a pack "Keys" tries those two and ends as
            // "Keys_2".
            for (int n = 1; Browser()->PackExists(candidate); ++n)
                candidate = pack + "_" + std::to_string(n);
            pack = candidate;
        }
    }
    for (PresetData& preset : presets)
    {
        preset.mId.mPackName = pack;
        // Looked up after the pack is assigned, since the identity includes it. Earlier presets of
        // the batch are registered by now, so two of the same name in one batch do not overwrite
        // each other.
        if (IsPresetInDatabase(preset.mId, true))
        {
            const std::string name = preset.mId.mName;
            std::string candidate = StripNumericSuffix(name);
            for (int n = 1; Browser()->PresetNameExists(candidate); ++n)
                candidate = name + "_" + std::to_string(n);
            preset.mId.mName = candidate;
        }
        preset.mId.mIsFactory = false;
        // Set on each pass because a successful save clears it; the view is not refreshed once per
        // preset.
        mSuppressRefresh = true;
        if (!SavePresetFileAndUpdatePresetList(preset, 0, keepVersions, 0))
        {
            CLog::Log("preset", CLog::kError, " [ AddPresetsToDataBase ] ", "Import : could not save to file ",
                      preset.mId.ToString());
            failed.push_back(preset.mId.mPackName + "/" + preset.mId.mName);
        }
    }
    // A failed save returns before clearing the flag, which would otherwise silence the next
    // ordinary save.
    mSuppressRefresh = false;
    if (Browser())
        Browser()->UpdateSmartFilledControllers(true);
    return failed;
}

}  // namespace Quarvin::JuceQuarvinLib
