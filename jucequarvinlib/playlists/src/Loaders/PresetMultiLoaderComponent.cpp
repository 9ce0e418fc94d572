/*
 * Manages a row of preset loaders, one for each part of a multi preset, and sorts the parts into
 * groups that load, rename and switch together. The parts are collected from the child components
 * first, then the popups are looked up, and only after that does RefreshParts fill them from the
 * manager's state. Groups are not stored in the preset: a refresh derives them again from equal
 * preset names, so code that changes a group must also keep the names in step. User actions arrive
 * as clicks, slots or menu answers, change the parts and the manager's state, and end in signals
 * that tell the rest of the interface which group is active.
 */
#include "Loaders/PresetMultiLoaderComponent.h"

#include "Playlists/PlaylistLook.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/IUndoSystem.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetParts.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "xml_tools.h"

#include <algorithm>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Loaders
{

namespace
{
using DeclarativeUI::SmartComponent;

constexpr int kThisInstrumentId = 6;

// For these instrument ids WritePartsToState writes to the nested list of the edited part instead
// of the top-level children.
bool IsHostProductId(int id)
{
    return id == 1 || id == 50 || id == 60;
}

// The last part index of a multi preset of that instrument; 255 never matches.
int LastMultiPartIndex(int instrumentId)
{
    switch (instrumentId)
    {
    case 1:
    case 7:
    case 60: return 1;
    case 13: return 11;
    case 26: return 9;
    default: return 255;
    }
}

bool EndsWithText(const std::string& text, const std::string& suffix)
{
    // An empty suffix counts as no match, although every text formally ends with it. The size test
    // must come before the subtraction, which would otherwise wrap around for a text shorter than
    // the suffix.
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Runs a loading step with the manager's loading state raised, lowering it
// again whatever happens.
template <typename F>
void WhilePresetLoading(IPresetManager& manager, uint32_t slot, F&& body)
{
    manager.SetPresetLoading(true, slot);
    try
    {
        body();
    }
    catch (...)
    {
        manager.SetPresetLoading(false, slot);
        throw;
    }
    manager.SetPresetLoading(false, slot);
}
} // namespace

// Stands in where no real preset applies: for a part index out of range and as the selection of a
// part that has just been reset.
PresetDataId PresetMultiLoaderComponent::DefaultPresetId()
{
    PresetDataId id;
    id.mName = "Unknown";
    id.mPackName = "Custom";
    return id;
}

PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name, IPresetManager* manager,
                                                       const PresetMultiLoaderAttributes& attributes, unsigned slot)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), PresetMultiLoaderAttributes(attributes),
      mManager(manager), mSlot(slot)
{
    using namespace DeclarativeUI;
    // The manager may be null, so each method that can run without one tests it first. The
    // destructor undoes this registration.
    if (mManager != nullptr)
        mManager->AddListener(this);
    RegisterSignal("Children_State_Changed", e_void_int_int, &mChildrenStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", e_void_string, &mGroupPresetName);
    RegisterSignal("CurrentGroupChanged_Id", e_void_string, &mGroupId);
    RegisterSignal("SingleWasReset", e_void_int, &mSingleWasReset);
    // The loaders' change signal is connected to this slot by name in UpdateAfterChildrenLoading,
    // so the text "presetchanged" has to match there.
    RegisterSlot<void(const std::string&)>("presetchanged", e_void_string, [this](const std::string& loader) {
        Playlists::Guarded("multi loader preset changed", [&] { OnPresetChanged(loader); });
    });
    RegisterSlot<void(int)>("presetmodified", e_void_int, [this](int part) {
        Playlists::Guarded("multi loader preset modified", [&] { PresetModified(part); });
    });
    RegisterSlot<void(const std::string&)>("EditPreviousGroup", e_void_string, [this](const std::string&) {
        Playlists::Guarded("multi loader previous group", [&] { ChangeActiveGroup(-1); });
    });
    RegisterSlot<void(const std::string&)>("EditNextGroup", e_void_string, [this](const std::string&) {
        Playlists::Guarded("multi loader next group", [&] { ChangeActiveGroup(1); });
    });
    RegisterSlot<void(const std::string&, int)>("SetSingleName", e_void_string_int,
                                                [this](const std::string& text, int part) {
                                                    Playlists::Guarded("multi loader rename",
                                                                       [&] { SetSingleName(text, part); });
                                                });
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    // Incoming connections go first, so that no signal can reach a slot while the parts are being
    // taken apart. The loop then undoes the listener registrations made in
    // UpdateAfterChildrenLoading; the loaders are missing from it because they are tied by signal,
    // not by listener.
    DisconnectAllIncoming();
    for (Part& part : mParts)
        for (SmartComponent* child :
             {static_cast<SmartComponent*>(part.mPrevious), static_cast<SmartComponent*>(part.mNext),
              static_cast<SmartComponent*>(part.mSave), static_cast<SmartComponent*>(part.mReset),
              static_cast<SmartComponent*>(part.mSingle), part.mGroup})
            if (child != nullptr)
                child->RemoveListener(this);
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    mParts.clear();
}

SmartComponent* PresetMultiLoaderComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    PresetMultiLoaderAttributes attributes;
    attributes.mNbChild =
        UIBuilderUtils::GetMandatoryAttributeInt(node->name(), "nb-child", node, style, shared.numericConstants);
    attributes.mSingleType = UIBuilderUtils::GetAttributeString("single-type", node, style, "single", shared);
    attributes.mResetPresetName = UIBuilderUtils::GetAttributeString("reset-preset-name", node, style, "", shared);
    // A negative slot index is raised to 0, which BasePreset and PartList read as the whole preset
    // rather than one of its children.
    return new PresetMultiLoaderComponent(name, builder != nullptr ? builder->GetPresetManager() : nullptr,
                                          attributes, static_cast<unsigned>(std::max(0, shared.slotIndex)));
}

// Collects the child components into parts. Child names count from 1 while indices count from 0,
// so "PresetMultiLoader_Preset_Single3" belongs to index 2. A second call returns at once, which
// keeps listeners from being added twice.
void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    if (!mParts.empty() || mNbChild <= 0)
        return;
    const auto button = [this](const std::string& name) {
        // Buttons are optional: a missing one, or a child of another type, is stored as null, and
        // users of these pointers have to allow for that.
        auto* found = dynamic_cast<Button*>(FindChild(name, true));
        if (found != nullptr)
            found->AddListener(this);
        return found;
    };
    std::vector<Part> parts;
    for (int i = 1; i <= mNbChild; ++i)
    {
        const std::string number = std::to_string(i);
        Part part;
        part.mIndex = i - 1;
        part.mSingle = button("PresetMultiLoader_Button_Single" + number);
        part.mPrevious = button("PresetMultiLoader_Button_previous" + number);
        part.mNext = button("PresetMultiLoader_Button_next" + number);
        part.mSave = button("PresetMultiLoader_Button_save" + number);
        part.mReset = button("PresetMultiLoader_Button_reset" + number);
        part.mGroup = FindChild("PresetMultiLoader_SC_Group" + number, true);
        if (part.mGroup != nullptr)
            part.mGroup->AddListener(this);
        part.mLoader = dynamic_cast<PresetLoaderComponent*>(FindChild("PresetMultiLoader_Preset_Single" + number, true));
        // The loader is the one child a part cannot do without. The other methods use mLoader
        // without a null test and rely on this throw.
        if (part.mLoader == nullptr)
            THROW_CEXCEPTION("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single" + number);
        part.mLoader->GetMenu().mWithFilterSubmenu = false;
        DeclarativeUI::SignalConnector connector(part.mLoader, this);
        if (!connector.Connect("ComponentChanged", "presetchanged"))
            THROW_CEXCEPTION(std::string("Cannot connect signal ") + "ComponentChanged" +
                             " from PresetLoaderComponent to slot " + "presetchanged" + " from PresetMultiLoaderComponent");
        parts.push_back(part);
    }
    // The parts are published only when all of them are complete, so a throw in the loop leaves
    // mParts empty instead of half filled.
    mParts = std::move(parts);
}

// Must run after UpdateAfterChildrenLoading, since both the search for reset buttons and the first
// RefreshParts work on mParts.
void PresetMultiLoaderComponent::InitAfterAllGUILoaded(SmartComponent* root)
{
    SmartComponent* save = root != nullptr ? root->FindChild("PresetSavePopup", true) : nullptr;
    mSavePopup = dynamic_cast<IPresetSavePopup*>(save);
    // The same popup is kept under two types: the interface prepares a save, while the component
    // is what can be opened.
    mSavePopupComponent = mSavePopup != nullptr ? save : nullptr;
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    // The message popup asks for confirmation of a reset, so it is mandatory only when at least
    // one part has a reset button.
    const bool withReset = std::any_of(mParts.begin(), mParts.end(), [](const Part& p) { return p.mReset != nullptr; });
    if (withReset)
    {
        mMessagePopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
        if (mMessagePopup == nullptr)
            throw std::runtime_error(std::string("PresetMultiLoaderComponent: Mandatory component ") + "MessagePopup" +
                                     " not found. (Required if you have Reset buttons)");
    }
    RefreshParts();
}

void PresetMultiLoaderComponent::OnPresetManagerChanged()
{
    CLog::Log("gui", CLog::kNotice, "PresetMultiLoaderComponent : the preset manager has changed ");
    RefreshParts();
}

void PresetMultiLoaderComponent::OnPresetModified(const PresetDataId&, int32_t slot, int32_t part)
{
    // A part of -1 speaks of no single part and is ignored. WritePartsToState and PresetModified
    // pass -1 as their last argument, whereas SetSingleName passes a real part index.
    if (part != -1 && slot >= 0 && static_cast<unsigned>(slot) == mSlot)
        MarkPartModified(part);
}

// ---------------------------------------------------------------------------
// The preset state

const PresetDataId& PresetMultiLoaderComponent::BasePreset() const
{
    // Slot 0 means the whole preset and slot n means its child n - 1, so slot 2 reads
    // mChildren[1]. A slot beyond the list falls back to the whole preset. Callers must have
    // checked the manager for null.
    const PresetData& state = mManager->GetState().mPresetData;
    if (mSlot >= 1 && mSlot <= state.mChildren.size())
        return state.mChildren[mSlot - 1];
    return state.mId;
}

// Follows the same slot numbering as BasePreset, one level deeper. The result refers into the
// manager's state, so a caller should fetch it again after a load or a notification instead of
// holding on to it.
const std::vector<PresetDataId>& PresetMultiLoaderComponent::PartList() const
{
    const PresetData& state = mManager->GetState().mPresetData;
    if (mSlot >= 1 && mSlot <= state.mChildrenOfChildren.size())
        return state.mChildrenOfChildren[mSlot - 1];
    return state.mChildren;
}

// Rebuilds every part from the manager's state and derives the groups anew. Group numbers assigned
// by hand survive only as far as the preset names reflect them.
void PresetMultiLoaderComponent::RefreshParts()
{
    if (mManager == nullptr)
        return;
    const PresetDataId base = BasePreset();
    const std::vector<PresetDataId> list = PartList();
    CLog::Log("gui", CLog::kNotice, "PresetMultiLoaderComponent : the current preset has changed ", base.ToString());
    const bool open = !list.empty();
    for (Part& part : mParts)
    {
        // A part beyond the end of the list shows the base preset. With an empty list this holds
        // for all parts, and their loaders are disabled and their buttons closed below.
        part.mPresetId = static_cast<std::size_t>(part.mIndex) < list.size() ? list[part.mIndex] : base;
        // Notification stays off, because the change signal would lead back into OnPresetChanged
        // and load the preset again.
        part.mLoader->SetSelectedPreset(part.mPresetId, false);
        part.mLoader->setEnabled(open);
        for (SmartComponent* child :
             {static_cast<SmartComponent*>(part.mNext), static_cast<SmartComponent*>(part.mPrevious),
              static_cast<SmartComponent*>(part.mSave), static_cast<SmartComponent*>(part.mReset), part.mGroup})
            if (child != nullptr)
                child->OpenOrClose(open ? 1 : 0);
    }
    mActiveGroup = -1;
    // A group's number is its position in this list. Parts named A, B, A, C get the groups 0, 1,
    // 0, 2, and the list ends as 0, 1, 3.
    std::vector<int> known; // first part of each group
    for (Part& part : mParts)
    {
        // A base preset of mode 0 has no separate groups, so all parts share group 0.
        if (base.mMode == 0)
        {
            part.mGroupId = 0;
            continue;
        }
        int group = -1;
        // A part without a group component never joins an earlier group; it opens one of its own
        // even when the names are equal.
        if (part.mGroup != nullptr)
            for (std::size_t g = 0; g < known.size() && group < 0; ++g)
                if (mParts[static_cast<std::size_t>(known[g])].mPresetId.mName == part.mPresetId.mName)
                    group = static_cast<int>(g);
        if (group < 0)
        {
            group = static_cast<int>(known.size());
            known.push_back(part.mIndex);
        }
        part.mGroupId = group;
    }
    for (Part& part : mParts)
    {
        if (part.mGroup != nullptr)
        {
            part.mGroup->SetText(std::to_string(part.mGroupId + 1));
            part.mGroup->repaint();
        }
    }
    // The active group was cleared above, so a refresh always returns to the group of the first
    // part. A caller that wants to keep the active group must save it before and restore it
    // afterwards, as OnPresetChanged does.
    if (mActiveGroup == -1 && !mParts.empty())
        mActiveGroup = mParts.front().mGroupId;
    SendSingleState();
}

// Tells listeners which parts are on, then the active group's name and number. With groups 0, 1, 0
// and active group 0 the parts report 1, 0, 1 and the number is sent as "1". For a base preset of
// mode 0 only the first part is on.
void PresetMultiLoaderComponent::SendSingleState()
{
    CLog::Log("gui", CLog::kNotice, "PresetMultiLoaderComponent : send single state changed ");
    if (mManager == nullptr)
        return;
    const bool multi = BasePreset().mMode != 0;
    for (const Part& part : mParts)
    {
        const bool on = multi ? part.mGroupId == mActiveGroup : part.mIndex == 0;
        mChildrenStateChanged(part.mIndex, on ? 1 : 0);
    }
    const auto first = std::find_if(mParts.begin(), mParts.end(),
                                     [this](const Part& p) { return p.mGroupId == mActiveGroup; });
    // When no part belongs to the active group, the part states have been sent but name and number
    // keep their last values.
    if (first == mParts.end())
        return;
    mGroupPresetName(first->mPresetId.mName + mManager->GetModifiedMarker());
    mGroupId(std::to_string(first->mGroupId + 1));
}

// Returns one record for each possible group id, and there can be no more groups than parts.
// Groups 0, 0, 2 give a copy of part 0, an empty record with both ids at -1, and a copy of part 2.
// The empty records matter: BuildGroupMenu offers the first of them as a new group.
std::vector<PresetMultiLoaderComponent::Part> PresetMultiLoaderComponent::BuildGroupList() const
{
    std::vector<Part> groups(mParts.size());
    for (Part& record : groups)
    {
        record.mIndex = -1;
        record.mGroupId = -1;
    }
    for (const Part& part : mParts)
    {
        if (part.mGroupId < 0 || static_cast<std::size_t>(part.mGroupId) >= groups.size())
            continue;
        Part& record = groups[static_cast<std::size_t>(part.mGroupId)];
        if (record.mGroupId == -1)
            record = part;
        else if (part.mSingle != nullptr && part.mSingle->GetToggleState())
            record.mSingle = part.mSingle;
    }
    return groups;
}

// An empty record is never enabled, while a group without a select button always is, since nothing
// could switch it off.
bool PresetMultiLoaderComponent::IsEnabled(const Part& record)
{
    return record.mGroupId != -1 && (record.mSingle == nullptr || record.mSingle->GetToggleState());
}

// Moves the active group to the next enabled one, forwards for a positive direction and backwards
// for a negative one, wrapping at the ends. Direction 0 keeps the current group while it is
// enabled and otherwise searches forwards.
void PresetMultiLoaderComponent::ChangeActiveGroup(int direction)
{
    const std::vector<Part> groups = BuildGroupList();
    const int count = static_cast<int>(groups.size());
    int reference = -1;
    // The reference stays at -1 when the active group no longer has any parts; the search then has
    // no starting point and takes the branch further down.
    if (mActiveGroup >= 0 && mActiveGroup < count && groups[static_cast<std::size_t>(mActiveGroup)].mGroupId != -1)
        reference = mActiveGroup;
    if (direction == 0)
    {
        if (reference >= 0 && IsEnabled(groups[static_cast<std::size_t>(reference)]))
        {
            SendSingleState();
            return;
        }
        CLog::Log("gui", CLog::kNotice,
                  "PresetMultiLoaderComponent : No enabled voice with current group id - we have to change the "
                  "active one's");
        direction = 1;
    }
    const auto other = [&](int at) {
        const Part& record = groups[static_cast<std::size_t>(at)];
        return IsEnabled(record) && (reference < 0 || record.mGroupId != groups[static_cast<std::size_t>(reference)].mGroupId);
    };
    int chosen = -1;
    if (reference >= 0)
    {
        // The two loops together make one round without the reference itself. With four groups and
        // reference 2, a forward search tries 3, 0, 1 and a backward search tries 1, 0, 3.
        if (direction > 0)
        {
            for (int at = reference + 1; at < count && chosen < 0; ++at)
                if (other(at))
                    chosen = at;
            for (int at = 0; at < reference && chosen < 0; ++at)
                if (other(at))
                    chosen = at;
        }
        else
        {
            for (int at = reference - 1; at >= 0 && chosen < 0; --at)
                if (other(at))
                    chosen = at;
            for (int at = count - 1; at > reference && chosen < 0; --at)
                if (other(at))
                    chosen = at;
        }
        // With no other enabled group the current one stays active, and its state is still sent
        // again at the end.
        if (chosen < 0)
            chosen = reference;
    }
    else
    {
        // Without a reference, going forwards takes the first enabled group and going backwards
        // the last.
        if (direction > 0)
        {
            for (int at = 0; at < count && chosen < 0; ++at)
                if (IsEnabled(groups[static_cast<std::size_t>(at)]))
                    chosen = at;
        }
        else
        {
            for (int at = count - 1; at >= 0 && chosen < 0; --at)
                if (IsEnabled(groups[static_cast<std::size_t>(at)]))
                    chosen = at;
        }
        if (chosen < 0)
        {
            CLog::Log("gui", CLog::kNotice, "PresetMultiLoaderComponent : No free group - dont change the active one's");
            return;
        }
    }
    mActiveGroup = groups[static_cast<std::size_t>(chosen)].mGroupId;
    SendSingleState();
}

// ---------------------------------------------------------------------------
// Loading and groups

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The sender is matched by pointer against the children of each part, and the first match ends
    // the search. Handlers get the part's index, apart from SingleClicked, which only reads the
    // part it is given.
    Playlists::Guarded("multi loader click", [&] {
        for (const Part& part : mParts)
        {
            const int index = part.mIndex;
            if (component == part.mSingle)
                return SingleClicked(part);
            if (component == part.mGroup)
                return ShowGroupMenu(index);
            if (component == part.mPrevious)
                return StepPart(index, false);
            if (component == part.mNext)
                return StepPart(index, true);
            if (component == part.mSave)
                return SaveClicked(index);
            if (component == part.mReset)
                return ResetClicked(index);
        }
    });
}

void PresetMultiLoaderComponent::SingleClicked(const Part& part)
{
    // The click lit this SEL; the others of a tabbed group may still be lit
    // until the group hears the same click, in an order nobody sets: the
    // clicked part decides, not the other lights.
    if (part.mGroupId >= 0 && part.mSingle != nullptr && part.mSingle->GetToggleState())
    {
        mActiveGroup = part.mGroupId;
        SendSingleState();
        return;
    }
    // The button is off after the click, so its group may have lost its last lit button. Direction
    // 0 stays with the active group if that is still enabled and otherwise moves on to the next
    // one.
    ChangeActiveGroup(0);
}

// Loads a loader's choice into every part of its group. It is reached through the loader's change
// signal, and directly from StepPart and PopupSaveOk, which set the loader silently beforehand.
void PresetMultiLoaderComponent::OnPresetChanged(const std::string& loaderName)
{
    const auto found = std::find_if(mParts.begin(), mParts.end(), [&](const Part& p) {
        return p.mLoader->getName().toStdString() == loaderName;
    });
    if (found == mParts.end() || mManager == nullptr)
        return;
    const int group = found->mGroupId;
    // The choice is copied because the loads below can refresh the loaders, which would change the
    // menu's selection in the middle of the loop.
    const PresetDataId chosen = found->mLoader->GetMenu().GetSelected();
    const int child = found->mLoader->GetMenu().GetSelectedChild();
    // Child -1 with a mode other than 0 means the whole multi, which does not fit into one part. A
    // single child of a multi passes.
    if (child == -1 && chosen.mMode != 0)
    {
        CLog::Log("gui", CLog::kError, "Cannot copy a complete multi into a part of a multi");
        return;
    }
    IUndoSystem* undo = mManager->GetUndoSystem();
    // A transaction is opened only when none is being grouped, and only one opened here is closed
    // here, so a call inside a larger grouping becomes part of it.
    const bool opened = undo != nullptr && !undo->IsGrouping();
    if (opened)
        undo->BeginTransaction("Group " + std::to_string(group + 1) + " Load : " + chosen.mName, true);
    try
    {
        // The groups as they were chosen: each part's load refreshes them from
        // the preset, where the parts still to load differ from the first.
        const int active = mActiveGroup;
        std::vector<int> groups;
        for (const Part& part : mParts)
            groups.push_back(part.mGroupId);
        // The saved numbers decide which parts load. Take names A, A, B in groups 0, 0, 1 and a
        // choice X for group 0: after the first load the names are X, A, B, and a refresh makes
        // that 0, 1, 2, so the second part would no longer count as a member.
        for (std::size_t k = 0; k < mParts.size(); ++k)
            if (groups[k] == group)
                mManager->LoadPresetIntoPart(chosen, child, static_cast<uint32_t>(mParts[k].mIndex));
        for (std::size_t k = 0; k < mParts.size(); ++k)
        {
            Part& part = mParts[k];
            part.mGroupId = groups[k];
            if (part.mGroup != nullptr)
                part.mGroup->SetText(std::to_string(part.mGroupId + 1));
            if (part.mGroupId != group)
                continue;
            part.mLoader->SetSelectedPreset(chosen, false);
            part.mPresetId = chosen;
        }
        // The refreshes also set the active group back to the first part's, so the saved one is
        // restored before the state goes out.
        mActiveGroup = active;
        WritePartsToState();
        SendSingleState();
    }
    catch (...)
    {
        if (opened)
            undo->EndTransaction(false);
        throw;
    }
    if (opened)
        undo->EndTransaction(false);
}

// Moves a part to the neighbouring entry of its menu and loads it. The menu is built on demand,
// because it may not have been opened yet.
void PresetMultiLoaderComponent::StepPart(int partIndex, bool forward)
{
    if (!InRange(partIndex))
        return;
    PresetLoaderComponent& loader = *mParts[static_cast<std::size_t>(partIndex)].mLoader;
    PresetPopupMenu& menu = loader.GetMenu();
    if (menu.GetEntries().empty())
        menu.Build(PresetPopupMenu::kPackMenu);
    const std::vector<PresetPopupMenu::Entry>& entries = menu.GetEntries();
    const PresetDataId selected = menu.GetSelected();
    // In single mode a multi is listed by its parts, so the search starts from its last part when
    // going forwards and from part 0 when going backwards. That way the step leaves the multi: for
    // instrument 13 a forward step starts at child 11.
    const bool partOfMulti = menu.GetMode() == PresetPopupMenu::kSingle && selected.mMode == 1;
    const int wantedChild = forward ? LastMultiPartIndex(selected.mInstrumentId) : 0;
    const auto reference = std::find_if(entries.begin(), entries.end(), [&](const PresetPopupMenu::Entry& e) {
        return e.mId == selected && (!partOfMulti || e.mChild == wantedChild);
    });
    if (reference == entries.end())
        return;
    const auto at = static_cast<std::size_t>(reference - entries.begin());
    // Stepping stops at both ends of the list and does not wrap, unlike the change of group.
    if (forward ? at + 1 >= entries.size() : at == 0)
        return;
    const PresetDataId next = entries[forward ? at + 1 : at - 1].mId;
    // Child 0 is set explicitly and kept by SetSelectedPreset. With -1, OnPresetChanged would
    // refuse a multi as a complete one.
    menu.SetSelected(next, 0);
    loader.SetSelectedPreset(next, false);
    OnPresetChanged(loader.getName().toStdString());
}

juce::PopupMenu PresetMultiLoaderComponent::BuildGroupMenu(int /*partIndex*/) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    int freeGroup = -1;
    const std::vector<Part> groups = BuildGroupList();
    for (std::size_t j = 0; j < groups.size(); ++j)
    {
        const Part& record = groups[j];
        // Only the first empty record is remembered, so a new group takes the lowest free number.
        // With groups 0 and 2 in use among three parts, it is 1.
        if (record.mIndex < 0)
        {
            if (freeGroup < 0)
                freeGroup = static_cast<int>(j);
            continue;
        }
        // Item ids are the group index plus one, because JUCE answers 0 when a menu is dismissed.
        // ShowGroupMenu takes the one off again.
        menu.addItem(static_cast<int>(j) + 1, "G" + std::to_string(j + 1) + ": " + record.mPresetId.mName, true, false);
    }
    menu.addSeparator();
    // Without a free group the item would answer 0, a dismissal.
    if (freeGroup >= 0)
        menu.addItem(freeGroup + 1, "Create New group", true, false);
    return menu;
}

void PresetMultiLoaderComponent::ShowGroupMenu(int partIndex)
{
    if (!InRange(partIndex))
        return;
    SmartComponent* target = mParts[static_cast<std::size_t>(partIndex)].mGroup;
    // The answer arrives after this method has returned, when the panel may be gone. The part is
    // therefore captured by index and the panel through a safe pointer.
    juce::Component::SafePointer<PresetMultiLoaderComponent> safe(this);
    BuildGroupMenu(partIndex).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target),
                                            [safe, partIndex](int result) {
                                                auto* panel = safe.getComponent();
                                                if (panel == nullptr || result <= 0)
                                                    return;
                                                Playlists::Guarded("multi loader group menu", [&] {
                                                    panel->AssignGroupId(partIndex, result - 1);
                                                });
                                            });
}

// Moves a part to another group. An empty target makes a new group and may rename the part; an
// occupied one gives the part that group's preset and values.
void PresetMultiLoaderComponent::AssignGroupId(int partIndex, int groupId)
{
    if (!InRange(partIndex))
        return;
    Part& part = mParts[static_cast<std::size_t>(partIndex)];
    IUndoSystem* undo = mManager != nullptr ? mManager->GetUndoSystem() : nullptr;
    // The recorded steps call this method again, forwards with the new group and backwards with
    // the old one, so this test decides whether such a call records a further step.
    if (undo != nullptr && !undo->IsBusy())
    {
        const int current = part.mGroupId;
        juce::Component::SafePointer<PresetMultiLoaderComponent> safe(this);
        const auto assign = [safe, partIndex](int group) {
            if (auto* panel = safe.getComponent())
                panel->AssignGroupId(partIndex, group);
            return true;
        };
        undo->AddLambdaChange([assign, groupId] { return assign(groupId); },
                              [assign, current] { return assign(current); },
                              "Assign Voice " + std::to_string(partIndex + 1) + " to Group : " +
                                  std::to_string(current + 1) + " --> " + std::to_string(groupId + 1));
    }
    // This snapshot has to be taken before the part gets its new id; afterwards an empty target
    // would already contain the part and look occupied.
    const std::vector<Part> groups = BuildGroupList();
    if (groupId < 0 || static_cast<std::size_t>(groupId) >= groups.size())
        return;
    const Part& record = groups[static_cast<std::size_t>(groupId)];
    CLog::Log("gui", CLog::kNotice, "Assign Voice to group ", record.mGroupId, " not yet assigned");
    part.mGroupId = groupId;
    if (part.mGroup != nullptr)
    {
        part.mGroup->SetText(std::to_string(groupId + 1));
        part.mGroup->repaint();
    }
    if (record.mIndex < 0)
    {
        // Groups are derived from names, so two parts with the same name would be joined again at
        // the next refresh. If no part outside the new group shares the name, it can stay and
        // nothing is written.
        const bool shared = std::any_of(mParts.begin(), mParts.end(), [&](const Part& other) {
            return other.mIndex != part.mIndex && other.mPresetId.mName == part.mPresetId.mName &&
                   other.mGroupId != groupId;
        });
        if (!shared)
            return;
        // If two parts are called "Bass" and one moves to the empty group 1, it becomes "Bass
        // (1)". Should another part share that name when it later moves to the empty group 2, it
        // becomes "Bass (2)", not "Bass (1) (2)".
        const std::string suffix = " (" + std::to_string(groupId) + ")";
        std::string name = part.mPresetId.mName;
        // Only the suffix added here is replaced, whatever its length.
        if (part.mNameSuffixed && EndsWithText(name, part.mSuffix))
            name.erase(name.size() - part.mSuffix.size());
        RenamePart(part, name + suffix);
        part.mNameSuffixed = true;
        part.mSuffix = suffix;
        CLog::Log("gui", CLog::kNotice, "Update Preset Name on voice ", partIndex, " to ", part.mPresetId.mName);
        WritePartsToState();
        return;
    }
    // The first part of the target group is the source. Its id goes to the loader and the state
    // first, and the copy of its parameters follows with the loading state raised.
    const Part& source = mParts[static_cast<std::size_t>(record.mIndex)];
    CLog::Log("gui", CLog::kNotice, "Copy voice ", source.mIndex, " to ", partIndex, " onto group ", record.mGroupId);
    part.mLoader->SetSelectedPreset(source.mPresetId, false);
    part.mPresetId = source.mPresetId;
    WritePartsToState();
    SendSingleState();
    const auto slot = static_cast<uint32_t>(std::max(0, mManager->GetEditedPart()));
    WhilePresetLoading(*mManager, slot, [&] {
        mManager->CheckPresetParamWrapper().SelectPresetTransferFilter();
        mManager->CopyPartToPart(source.mIndex, partIndex, slot);
    });
}

void PresetMultiLoaderComponent::RenamePart(Part& part, const std::string& name)
{
    // The id stored in the part and the loader's selection are separate copies, so a rename has to
    // change both.
    part.mPresetId.mName = name;
    part.mLoader->SetSelectedPreset(part.mPresetId, false);
}

// Copies the parts' ids into the preset, marks it modified and notifies listeners. Callers set
// mPresetId first, since that is what gets written, not the loaders' selections.
void PresetMultiLoaderComponent::WritePartsToState()
{
    if (mManager == nullptr)
        return;
    PresetData& state = mManager->GetState().mPresetData;
    const int current = mManager->GetEditedPart();
    std::vector<PresetDataId>* target = &state.mChildren;
    if (IsHostProductId(state.mId.mInstrumentId) && current >= 1 &&
        static_cast<std::size_t>(current) <= state.mChildren.size())
    {
        // Only the outer list grows, so that the index below is valid. For edited part 2 the
        // target is mChildrenOfChildren[1], and a newly added inner list is still empty.
        if (state.mChildrenOfChildren.size() < state.mChildren.size())
            state.mChildrenOfChildren.resize(state.mChildren.size());
        target = &state.mChildrenOfChildren[static_cast<std::size_t>(current - 1)];
    }
    // Existing entries are overwritten and none are added: an empty target stays empty, and parts
    // beyond its length are not written.
    for (std::size_t k = 0; k < target->size() && k < mParts.size(); ++k)
        (*target)[k] = mParts[k].mPresetId;
    mManager->GetState().mModified = true;
    if (mManager->HasListeners())
        mManager->NotifyPresetModified(state.mId, current, -1);
}

// ---------------------------------------------------------------------------
// Save, reset, rename, modified marks

PresetDataId PresetMultiLoaderComponent::GetPartPresetId(int partIndex) const
{
    // Reads the menu's selection, which can differ from the part's stored id, for instance after
    // ResetPart has put the default id into the loader.
    if (!InRange(partIndex))
        return DefaultPresetId();
    return mParts[static_cast<std::size_t>(partIndex)].mLoader->GetMenu().GetSelected();
}

void PresetMultiLoaderComponent::SaveClicked(int partIndex)
{
    // The popup's answer brings only the confirmed id, so the index is remembered here for
    // PopupSaveOk.
    mPartBeingSaved = partIndex;
    if (mSavePopup == nullptr)
        return;
    mSavePopup->Prepare(GetPartPresetId(partIndex), this, partIndex + 1);
    mSavePopupComponent->OpenComponent({});
}

// Saves one part as a preset of its own and then loads the saved preset into the part's group. The
// work is done on a local copy of the live data, so the preset being edited is not converted.
void PresetMultiLoaderComponent::PopupSaveOk(const PresetDataId& confirmed)
{
    Playlists::Guarded("multi loader save", [&] {
        const int index = mPartBeingSaved;
        if (mManager != nullptr && InRange(index))
        {
            const PresetDataId part = GetPartPresetId(index);
            const auto slot = static_cast<uint32_t>(std::max(0, mManager->GetEditedPart()));
            IPresetParamWrapper& wrapper = mManager->CheckPresetParamWrapper();
            PresetData data = mManager->GetLivePresetData(slot);
            // Data from a slot other than 0 is first turned into a single of this instrument; its
            // child lists are emptied before the conversion.
            if (slot != 0)
            {
                data.mId.mInstrumentId = kThisInstrumentId;
                data.mChildren.clear();
                data.mChildrenOfChildren.clear();
                ConvertTonehallSlotToPluginSingle(data, slot);
            }
            // The order counts: the conversion to child 0 runs while the data carries the part's
            // own id, and only then does the confirmed id replace it.
            data.mId = part;
            ConvertPresetChildXToChildY(data, index, 0);
            data.mId = confirmed;
            // A confirmed id without a name or pack name saves nothing.
            if (!confirmed.mName.empty() && !confirmed.mPackName.empty())
            {
                // The version is looked up for the confirmed instrument, so this must follow the
                // assignment of the confirmed id.
                data.mId.mInstrumentVersion = wrapper.GetInstrumentVersion(data.mId.mInstrumentId);
                if (mManager->SavePresetFileAndUpdatePresetList(data, 0, false, 0))
                {
                    PresetLoaderComponent& loader = *mParts[static_cast<std::size_t>(index)].mLoader;
                    loader.SetSelectedPreset(confirmed, false);
                    OnPresetChanged(loader.getName().toStdString());
                }
                else
                    CLog::Log("gui", CLog::kError, "PresetMultiLoaderComponent : could not save ", confirmed.ToString());
            }
        }
    });
    // Runs whether or not anything was saved, so the loaders show the manager's state again.
    RefreshParts();
}

void PresetMultiLoaderComponent::ResetClicked(int partIndex)
{
    if (mMessagePopup == nullptr)
        throw std::runtime_error("PresetMultiLoaderComponent: MessagePopup not found. (Required if you have Reset buttons)");
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Reset");
    mMessagePopup->SetMessage("Are you sure you want to reset this " + mSingleType + " ?");
    // The popup outlives this call and perhaps the panel, so its button holds a safe pointer and
    // the part's index. Nothing is reset until that button is pressed.
    juce::Component::SafePointer<PresetMultiLoaderComponent> safe(this);
    mMessagePopup->SetButton(
        0, "Reset",
        [safe, partIndex] {
            if (auto* panel = safe.getComponent())
                Playlists::Guarded("multi loader reset", [&] { panel->ResetPart(partIndex); });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->OpenComponent({});
}

// Resets a part in one of two ways: without a reset preset name it applies default parameter
// values, otherwise it loads the factory preset of that name for the part's instrument.
void PresetMultiLoaderComponent::ResetPart(int partIndex)
{
    if (!InRange(partIndex) || mManager == nullptr)
        return;
    Part& part = mParts[static_cast<std::size_t>(partIndex)];
    part.mLoader->SetSelectedPreset(DefaultPresetId(), false);
    // Selecting the default id has just written "Unknown" as the text; a reset part shows an empty
    // name instead.
    if (part.mLoader->IsDisplayingPresetName())
        part.mLoader->SetText(std::string());
    part.mLoader->repaint();
    const auto slot = static_cast<uint32_t>(std::max(0, mManager->GetEditedPart()));
    if (mResetPresetName.empty())
    {
        WhilePresetLoading(*mManager, slot, [&] {
            IPresetParamWrapper& wrapper = mManager->CheckPresetParamWrapper();
            // As the copy between parts: the values go to the host and the
            // engine at once (a preset load's edits wait for its re-send).
            wrapper.SelectPresetTransferFilter();
            const PresetData defaults;
            for (const uint32_t id : GetParameterIdsOfPart(wrapper, partIndex, slot))
                wrapper.ApplyParameterFromPreset(defaults, id);
        });
    }
    else
    {
        PresetDataId factory;
        factory.mName = mResetPresetName;
        factory.mPackName = "Factory";
        factory.mMode = 0;
        factory.mInstrumentId = part.mPresetId.mInstrumentId;
        mManager->LoadPresetIntoPart(factory, 0, static_cast<uint32_t>(partIndex));
        // The list is read after the load, so that the loader and the part take the id the manager
        // recorded instead of the one assembled here.
        const std::vector<PresetDataId>& list = PartList();
        if (static_cast<std::size_t>(partIndex) < list.size())
        {
            part.mLoader->SetSelectedPreset(list[static_cast<std::size_t>(partIndex)], false);
            part.mPresetId = list[static_cast<std::size_t>(partIndex)];
        }
    }
    mSingleWasReset(partIndex);
    WritePartsToState();
    SendSingleState();
}

// Renames all parts of the group, not just the given one, because parts with different names would
// fall into separate groups at the next refresh.
void PresetMultiLoaderComponent::SetSingleName(const std::string& name, int partIndex)
{
    if (!InRange(partIndex) || mManager == nullptr)
        return;
    const int group = mParts[static_cast<std::size_t>(partIndex)].mGroupId;
    IUndoSystem* undo = mManager->GetUndoSystem();
    juce::Component::SafePointer<PresetMultiLoaderComponent> safe(this);
    const auto rename = [safe, partIndex](const std::string& text) {
        if (auto* panel = safe.getComponent())
            panel->SetSingleName(text, partIndex);
        return true;
    };
    for (const Part& part : mParts)
    {
        if (part.mGroupId != group)
            continue;
        const auto k = static_cast<std::size_t>(part.mIndex);
        const std::string current = GetPartPresetId(part.mIndex).mName;
        // The old name is read before the change so that undo can restore it. An unchanged name
        // records no step.
        if (undo != nullptr && !undo->IsBusy() && current != name)
            undo->AddLambdaChange([rename, name] { return rename(name); }, [rename, current] { return rename(current); },
                                  "Single " + std::to_string(partIndex + 1) + " rename : " + current + " --> " + name);
        PresetData& state = mManager->GetState().mPresetData;
        bool written = false;
        PresetDataId record;
        // Slot 0 renames the child itself and reports it. In a higher slot the name goes into the
        // nested list, but listeners are given the id of the slot's own preset, mChildren[mSlot -
        // 1].
        if (mSlot == 0 && k < state.mChildren.size())
        {
            state.mChildren[k].mName = name;
            record = state.mChildren[k];
            written = true;
        }
        else if (mSlot >= 1 && mSlot <= state.mChildrenOfChildren.size() && mSlot <= state.mChildren.size() &&
                 k < state.mChildrenOfChildren[mSlot - 1].size())
        {
            state.mChildrenOfChildren[mSlot - 1][k].mName = name;
            record = state.mChildren[mSlot - 1];
            written = true;
        }
        mManager->GetState().mModified = true;
        if (written && mManager->HasListeners())
            mManager->NotifyPresetModified(record, static_cast<int32_t>(mSlot), part.mIndex);
        const std::vector<PresetDataId>& list = PartList();
        if (k < list.size())
        {
            // Selecting the preset writes the plain name, so the marker has to be added again
            // afterwards. The modified flag is already set above, which RefreshPresetName needs.
            part.mLoader->SetSelectedPreset(list[k], false);
            part.mLoader->RefreshPresetName();
        }
    }
}

void PresetMultiLoaderComponent::PresetModified(int partIndex)
{
    if (mManager == nullptr)
        return;
    mManager->GetState().mModified = true;
    if (mManager->HasListeners())
        mManager->NotifyPresetModified(mManager->GetState().mPresetData.mId, partIndex, -1);
    MarkPartModified(partIndex);
}

void PresetMultiLoaderComponent::MarkPartModified(int partIndex)
{
    if (!InRange(partIndex) || mManager == nullptr)
        return;
    const Part& part = mParts[static_cast<std::size_t>(partIndex)];
    const std::string marker = mManager->GetModifiedMarker();
    // Must be read before the refresh below, which adds the marker itself. It tells whether the
    // part was already marked.
    const bool marked = marker.size() == 1 && EndsWithText(part.mLoader->GetText(), marker);
    part.mLoader->RefreshPresetName();
    for (const Part& other : mParts)
        if (other.mIndex != part.mIndex && other.mGroupId == part.mGroupId)
            other.mLoader->RefreshPresetName();
    // The active group's name is sent when the mark first appears, for example as "Bass*", and not
    // again for further edits of an already marked part.
    if (!marked && part.mGroupId == mActiveGroup)
        mGroupPresetName(part.mPresetId.mName + marker);
}

} // namespace Quarvin::JuceQuarvinLib::Loaders
