/*
 * Builds a nested JUCE menu of presets and turns the chosen item back into a preset identity.
 * Build empties the entry list, reads the instrument and mode from the preset manager's current
 * preset, fetches the matching presets from the browser model and nests them by pack and type. The
 * list and the item ids grow together: the entry at index n belongs to item id n+1, so pushes and
 * ids must stay in step. The ids hold until the next Build or a preset manager change, both of
 * which empty the list, and Choose reads them in between.
 */
#include "Loaders/PresetPopupMenu.h"

#include "CLog.h"
#include "CTiming.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/PresetParts.h"
#include "PresetDB/PresetBrowserModel.h"

#include <map>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Loaders
{

namespace
{
constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
constexpr int kMultiOnlyInstrument = 26;

bool IsHostInstrument(int id)
{
    return id == 1 || id == 50 || id == 60;
}

// Searches submenus too, as the iterator is recursive. A menu made of nothing but separators and
// empty submenus counts as empty, which is how the builders decide to leave a branch out.
bool HasEnabledItem(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().isEnabled && it.getItem().subMenu == nullptr && !it.getItem().isSeparator)
            return true;
    return false;
}
} // namespace

int MultiPartCount(int instrumentId)
{
    switch (instrumentId)
    {
    case 1:
    case 7:
    case 60: return 2;
    case 13: return 12;
    case 26: return 10;
    default: return 0;
    }
}

PresetPopupMenu::PresetPopupMenu(IPresetManager* manager, int mode, bool displayMultiChildren)
    : mManager(manager), mMode(mode), mDisplayMultiChildren(displayMultiChildren)
{
    if (mManager != nullptr)
        mManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    if (mManager != nullptr)
        mManager->RemoveListener(this);
}

PresetBrowserModel& PresetPopupMenu::RequireModel()
{
    IPresetBrowser* browser = mManager != nullptr ? mManager->GetPresetBrowser() : nullptr;
    PresetBrowserModel* model = browser != nullptr ? browser->GetBrowserModel() : nullptr;
    if (model == nullptr)
        throw std::runtime_error(kNoBrowser);
    return *model;
}

void PresetPopupMenu::ReadFilters()
{
    mInstrument = kAnyInstrument;
    mModeFilter = kAnyMode;
    if (mManager == nullptr)
        return;
    const IPresetManager::SPresetState& state = mManager->GetState();
    PresetDataId current = state.mPresetData.mId;
    // Parts count from 1 and children from 0: with part 2 of a host instrument the filters follow
    // mChildren[1]. Part 0, or a part past the children, keeps the host preset itself.
    const int part = mManager->GetCurrentPart();
    if (IsHostInstrument(current.mInstrumentId) && part >= 1 &&
        part <= static_cast<int>(state.mPresetData.mChildren.size()))
        current = state.mPresetData.mChildren[static_cast<size_t>(part - 1)];
    // An id of 0 widens the search to kAnyInstrument. Instrument 26 is narrowed to mode 1, the
    // mode BuildPresetsMenu treats as multi.
    mInstrument = current.mInstrumentId == 0 ? kAnyInstrument : current.mInstrumentId;
    mModeFilter = mInstrument == kMultiOnlyInstrument ? 1 : kAnyMode;
}

bool PresetPopupMenu::IsSelected(const PresetDataId& id) const
{
    return id.mType == mSelected.mType && id.mName == mSelected.mName && id.mPackName == mSelected.mPackName;
}

juce::PopupMenu PresetPopupMenu::Build(int kind)
{
    mEntries.clear();
    mTypeSectionStart = 0;
    mTypeSectionCount = 0;
    ReadFilters();
    PresetBrowserModel& model = RequireModel();
    std::vector<PresetDataId> presets = model.GetInstrumentPresets(mModeFilter, mInstrument);
    // Playlist copies are never offered.
    presets.erase(std::remove_if(presets.begin(), presets.end(),
                                 [](const PresetDataId& id) { return id.mPlaylistPreset != 0; }),
                  presets.end());
    // The empty pack name switches off the pack test in BuildTypesMenu, so the 2 passed as pack
    // kind is not looked at.
    if (kind == kTypesMenu)
        return BuildTypesMenu(presets, std::string(), 2);
    if (kind != kPackMenu)
        return {};
    CTiming timing("Popup Menu : Pack", CLog::kInfo, true);
    juce::PopupMenu menu;
    juce::PopupMenu all = BuildTypesMenu(presets, std::string(), 2);
    if (HasEnabledItem(all))
        menu.addSubMenu("All Packs", all);
    // Kind 0 lists the factory packs and 1 the others. A pack name found in both gets two
    // submenus, told apart by mIsFactory.
    for (int packKind : {0, 1})
    {
        menu.addSeparator();
        for (const std::string& pack : model.GetPackNames(packKind, mModeFilter, mInstrument))
        {
            juce::PopupMenu types = BuildTypesMenu(presets, pack, packKind);
            if (!HasEnabledItem(types))
                continue;
            const bool ticked = pack == mSelected.mPackName && mSelected.mIsFactory == (packKind == 0);
            menu.addSubMenu(juce::String::fromUTF8(pack.c_str()), types, true, nullptr, ticked);
        }
    }
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildTypesMenu(const std::vector<PresetDataId>& presets, const std::string& pack,
                                                int packKind)
{
    CTiming timing("Popup Menu : Types", CLog::kInfo, true);
    PresetBrowserModel& model = RequireModel();
    std::vector<PresetDataId> ofPack;
    std::map<std::string, std::vector<PresetDataId>> byType;
    for (const PresetDataId& id : presets)
    {
        if (!pack.empty() && (id.mPackName != pack || id.mIsFactory != (packKind == 0)))
            continue;
        ofPack.push_back(id);
        byType[id.mType].push_back(id);
    }
    juce::PopupMenu menu;
    if (mWithFilterSubmenu)
    {
        juce::PopupMenu filter;
        for (const PresetResultRow& row : model.GetRows())
        {
            // The id is worked out before the push: with 4 entries stored, the row becomes id 5 at
            // index 4. A nameless row still takes an entry, so its id is skipped in the menu.
            const int itemId = static_cast<int>(mEntries.size()) + 1;
            mEntries.push_back({row.mId, -1});
            if (!row.mId.mName.empty())
                filter.addItem(itemId, juce::String::fromUTF8(row.mId.mName.c_str()), true, IsSelected(row.mId));
        }
        if (HasEnabledItem(filter))
            menu.addSubMenu("Filter", filter);
    }
    const bool typeFilterEmpty = model.GetFilterSelection().mTypes.empty();
    // These bounds describe the latest call, so after a pack menu they are those of the pack built
    // last. Presets listed here appear again under their type, with other ids.
    mTypeSectionStart = static_cast<int>(mEntries.size());
    juce::PopupMenu allTypes = BuildPresetsMenu(ofPack);
    mTypeSectionCount = static_cast<int>(mEntries.size()) - mTypeSectionStart;
    if (HasEnabledItem(allTypes))
        menu.addSubMenu("All Types", allTypes, true, nullptr, typeFilterEmpty);
    menu.addSeparator();
    for (const auto& [type, ofType] : byType)
    {
        juce::PopupMenu items = BuildPresetsMenu(ofType);
        if (HasEnabledItem(items))
            menu.addSubMenu(juce::String::fromUTF8(type.c_str()), items, true, nullptr,
                            !typeFilterEmpty && type == mSelected.mType);
    }
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildPresetsMenu(const std::vector<PresetDataId>& presets)
{
    juce::PopupMenu menu;
    const int parts = MultiPartCount(mInstrument == kAnyInstrument ? 0 : mInstrument);
    mEntries.reserve(mEntries.size() + presets.size() * static_cast<size_t>(std::max(1, parts)));
    for (const PresetDataId& id : presets)
    {
        const int itemId = static_cast<int>(mEntries.size()) + 1;
        const bool multi = id.mMode == 1;
        if (id.mName.empty())
        {
            mEntries.push_back({id, 0});
            continue;
        }
        if (mMode != kSingle || !multi)
        {
            menu.addItem(itemId, juce::String::fromUTF8(id.mName.c_str()), true, IsSelected(id));
            mEntries.push_back({id, 0});
            continue;
        }
        // A multi preset that is not displayed takes neither an item nor an entry, so the id
        // computed above goes to the next preset.
        if (!mDisplayMultiChildren)
            continue;
        juce::PopupMenu children;
        // Instrument 13 offers 12 parts here; an instrument without parts leaves the submenu
        // empty, and the preset is dropped from the menu. The entry keeps the zero-based c: for
        // instrument 60, c = 0 is labelled as part 1 but stored as child 0.
        for (int c = 0; c < parts; ++c)
        {
            const int childId = static_cast<int>(mEntries.size()) + 1;
            // The host products number their parts from 1 (their part 0 is the host itself).
            const int labelIndex = IsHostInstrument(mInstrument) ? c + 1 : c;
            const std::string label =
                GetPartName(static_cast<uint32_t>(labelIndex), static_cast<uint32_t>(mInstrument)).second;
            children.addItem(childId, juce::String::fromUTF8(label.c_str()), true,
                             id.mName == mSelected.mName && c == mSelectedChild);
            mEntries.push_back({id, c});
        }
        if (HasEnabledItem(children))
            menu.addSubMenu(juce::String::fromUTF8(id.mName.c_str()), children, true, nullptr,
                            id.mName == mSelected.mName);
    }
    return menu;
}

// An id of 0 is JUCE's answer for a dismissed menu. A positive id can miss too, since a preset
// manager change empties the entries while a menu is open. In both cases the selection stays as it
// was and 0 comes back.
int PresetPopupMenu::Choose(int itemId)
{
    if (itemId < 1)
        return 0;
    if (itemId > static_cast<int>(mEntries.size()))
    {
        CLog::Log("gui", CLog::kError, "PresetPopupMenu", " [ ShowPopupMenu ] ", "could not find the preset from index ",
                  itemId);
        return 0;
    }
    const Entry& entry = mEntries[static_cast<size_t>(itemId - 1)];
    mSelected = entry.mId;
    mSelectedChild = entry.mChild;
    CLog::Log("gui", CLog::kNotice, "presetselected on popupmenu : Name [ ", mSelected.mName, " ] - Pack [ ",
              mSelected.mPackName, " ] - Idx [ ", mSelectedChild, " ]");
    return itemId;
}

// Passes the menu's raw answer on, 0 when dismissed. The selection does not move here: that takes
// a call to Choose, made before another Build renumbers the entries.
void PresetPopupMenu::ShowAsync(int kind, std::function<void(int)> onChosen)
{
    juce::PopupMenu menu = Build(kind);
    menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                       [this, onChosen = std::move(onChosen)](int result) {
                           // The owner guards its own lifetime in onChosen.
                           if (onChosen)
                               onChosen(result);
                       });
}

} // namespace Quarvin::JuceQuarvinLib::Loaders
