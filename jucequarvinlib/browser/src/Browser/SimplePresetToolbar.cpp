/*
 * Turns the toolbar's name button into a popup menu and carries out the choice later, when the
 * menu answers. BuildListMenu stores the bank and type names it numbers, and OnListMenuResult
 * decodes an id against those same lists, so an id has meaning just for the last menu built. A
 * list choice writes both filters of the browser model and then reports one change; the delete
 * entry goes through AskDeleteCurrent to DeletePreset, which edits the database and reloads the
 * model. The menu and question callbacks hold a weak pointer to mAlive and do nothing once it has
 * expired.
 */
#include "Browser/SimplePresetToolbar.h"

#include "Browser/BrowserModelAccess.h"

#include "CLog.h"
#include "Playlists/PresetRemoval.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetTables.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetListQueries.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
// These three values go to both name queries in BuildListMenu, so banks and types are listed under
// the same conditions.
constexpr int kOwnInstrument = 6;
constexpr int kAnyMode = 2;
constexpr int kBothKinds = 2;
} // namespace

DeclarativeUI::SmartComponent* SimplePresetToolbar::Create(xml_tools::Node* node, const std::string& name,
                                                           SShared& shared)
{
    // The unique_ptr owns the toolbar while the attributes are read, so an exception there frees
    // it; after release() the caller owns it.
    auto toolbar = std::make_unique<SimplePresetToolbar>(name, FindPresetManager(shared));
    ReadAttributes(*toolbar, node, shared);
    return toolbar.release();
}

// Turns a missing model into an exception, so that the callers can work with a reference and need
// no null test of their own.
PresetBrowserModel& SimplePresetToolbar::RequireModel()
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        throw std::runtime_error(kNoBrowser);
    return *model;
}

// Numbers the entries without gaps: with 3 banks and 2 types, ALL is 1, the banks are 2 to 4 and
// the types 5 and 6. 0 stays free because JUCE reports a dismissed menu with it. Changing this
// numbering means changing OnListMenuResult too.
juce::PopupMenu SimplePresetToolbar::BuildListMenu()
{
    PresetBrowserModel& model = RequireModel();
    mMenuBanks = model.GetPackNames(kBothKinds, kAnyMode, kOwnInstrument);
    mMenuTypes = GetTypeNames(model, kAnyMode, "", kBothKinds, kOwnInstrument);
    // Looks at the first selected item, which is enough for a choice made here since that selects
    // one name at most; an empty string stands for no selection.
    const auto firstSelected = [&model](FilterKind kind) {
        const auto& selected = model.GetFilter(kind).GetSelectedItems();
        return selected.empty() ? std::string() : *selected.begin();
    };
    const std::string selectedBank = firstSelected(FilterKind::kPacks);
    const std::string selectedType = firstSelected(FilterKind::kTypes);

    juce::PopupMenu banks;
    // A tick needs the mode as well as the name: a bank selected in the browser while mListMode is
    // not kListBank stays unticked here.
    for (size_t i = 0; i < mMenuBanks.size(); ++i)
        banks.addItem(static_cast<int>(i) + 2, juce::String::fromUTF8(mMenuBanks[i].c_str()), true,
                      mListMode == kListBank && mMenuBanks[i] == selectedBank);
    juce::PopupMenu types;
    const int firstType = static_cast<int>(mMenuBanks.size()) + 2;
    for (size_t j = 0; j < mMenuTypes.size(); ++j)
        types.addItem(firstType + static_cast<int>(j), juce::String::fromUTF8(mMenuTypes[j].c_str()), true,
                      mListMode == kListType && mMenuTypes[j] == selectedType);

    juce::PopupMenu menu;
    // ALL is also ticked when there is neither a bank nor a type to list, whatever the mode says.
    menu.addItem(kAllItem, "ALL", true, mListMode == kListAll || (mMenuBanks.empty() && mMenuTypes.empty()));
    menu.addSeparator();
    menu.addSubMenu("Banks", banks, true);
    menu.addSubMenu("Types", types, true);
    // The delete entry has a negative id, so it cannot collide with the bank and type ids however
    // many there are.
    if (GetInlineDelete())
    {
        // A factory sound stays in the bundle's folder: its item is shown disabled.
        const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
        menu.addItem(kDeleteItem, "Delete current", !ShownIdentity().mIsFactory || soundDesign, false);
        menu.addSeparator();
    }
    return menu;
}

void SimplePresetToolbar::OpenPresetList()
{
    // The menu is built before the button is touched: if there is no model, the exception leaves
    // the button as it was.
    juce::PopupMenu menu = BuildListMenu();
    juce::PopupMenu::Options options;
    if (mPresetButton != nullptr)
    {
        mPresetButton->SetToggleState(true);
        options = options.withTargetComponent(mPresetButton).withMinimumWidth(mPresetButton->getWidth());
    }
    options = options.withMaximumNumColumns(5);
    std::weak_ptr<bool> alive = mAlive;
    menu.showMenuAsync(options, [this, alive](int result) {
        if (alive.expired())
            return;
        Guard("SimplePresetToolbar menu", [&] {
            // The button is switched off for every answer, a dismissal included, and before the
            // choice is carried out, so that a choice that throws does not leave it lit.
            if (mPresetButton != nullptr)
                mPresetButton->SetToggleState(false);
            OnListMenuResult(result);
        });
    });
}

// Undoes the numbering of BuildListMenu. With 3 banks and 2 types, 6 falls in the type range 5 to
// 6 and gives index 6 - 3 - 2 = 1, the second type. An id beyond the ranges returns before
// anything is changed.
void SimplePresetToolbar::OnListMenuResult(int result)
{
    if (result == 0)
        return;
    if (result < 0)
    {
        AskDeleteCurrent();
        return;
    }
    const int banks = static_cast<int>(mMenuBanks.size());
    const int types = static_cast<int>(mMenuTypes.size());
    // Both lists start empty, so the filter that was not chosen is cleared along with the old
    // selection; for ALL both are cleared.
    std::vector<std::string> bank, type;
    int mode = kListAll;
    if (result == kAllItem)
        mode = kListAll;
    else if (result >= 2 && result <= banks + 1)
    {
        bank = {mMenuBanks[static_cast<size_t>(result - 2)]};
        mode = kListBank;
    }
    else if (result >= banks + 2 && result <= banks + types + 1)
    {
        type = {mMenuTypes[static_cast<size_t>(result - banks - 2)]};
        mode = kListType;
    }
    else
        return;
    // Fetched before the mode is stored: without a model the exception leaves mListMode and the
    // filters unchanged.
    PresetBrowserModel& model = RequireModel();
    model.GetFilter(FilterKind::kPacks).SetSelectedItems(bank, false);
    model.GetFilter(FilterKind::kTypes).SetSelectedItems(type, false);
    mListMode = mode;
    // Both selections are set first; the list follows them once.
    model.OnFilterChanged(model.GetFilter(FilterKind::kTypes));
}

void SimplePresetToolbar::AskDeleteCurrent()
{
    // A copy is taken because the Ok button may be pressed much later, when another preset is
    // shown.
    const PresetDataId shown = ShownIdentity();
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    // The same condition that disables the menu entry is tested again, since this method is public
    // and can be reached without the menu.
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (shown.mIsFactory && !soundDesign)
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected preset");
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    }
    else
    {
        mMessagePopup->SetMessage("Are you sure you want to delete preset " + shown.mName + "?");
        std::weak_ptr<bool> alive = mAlive;
        // The preset the question names is the one deleted, whatever shows
        // when the answer comes.
        mMessagePopup->SetButton(
            0, "Ok",
            [this, alive, shown] {
                if (!alive.expired())
                    Guard("SimplePresetToolbar delete", [&] { DeletePreset(shown); });
                return true;
            },
            true, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    }
    mMessagePopup->OpenComponent("");
}

// Finds the file, removes it with its rows, tidies the database and then brings the model up to
// date. A refused factory preset or a missing file goes to the log and still returns true, so the
// question closes in those cases too.
bool SimplePresetToolbar::DeletePreset(const PresetDataId& id)
{
    PresetBrowserModel& model = RequireModel();
    // Sound-design mode may have been left while the question was open.
    if (id.mIsFactory && (mPresetManager == nullptr || !mPresetManager->IsSoundDesignMode()))
    {
        CLog::Log("preset", CLog::kWarning, "factory preset not deleted: ", id.mName);
        return true;
    }
    // Without a manager or a browser the playlist controller stays null; the playlist lookup below
    // is then skipped and the null pointer is passed on to the removal.
    IPresetBrowser* browser = mPresetManager != nullptr ? mPresetManager->GetMadePresetBrowser() : nullptr;
    PlaylistController* playlists = browser != nullptr ? browser->GetPlaylistController() : nullptr;
    std::string path = model.FindPresetFilePath(id, true);
    // A playlist's copy is a hidden row the browser lookup skips: the
    // playlist's current row names its file.
    if (path.empty() && id.mPlaylistPreset != 0 && playlists != nullptr && playlists->GetCurrentRow() >= 0)
    {
        // The current row may have changed since the question was opened, so its file is taken
        // just when its name is still that of the preset asked about.
        const PlaylistPresetRow row = playlists->GetCurrentPreset();
        if (row.name == id.mName)
            path = row.filePath;
    }
    if (path.empty())
    {
        CLog::Log("preset", CLog::kError, "no preset file found to delete for ", id.mName);
        return true;
    }
    // Rows and file go together (rows alone would come back with the next
    // sync); a preset that a playlist holds only leaves the playlists.
    RemovePresetFromDatabase(model, playlists, path);
    {
        // Runs after the removal, because it is the removal that can leave entries without a user.
        // The block ends the indexer's life before the model reloads.
        PresetIndexer indexer(model.GetDatabase());
        indexer.RemoveUnusedEntries(true);
        indexer.BumpUpdateCounter();
    }
    // The database was edited beneath the model, so the model reloads first and the view is
    // refreshed from the new state.
    model.ReloadAfterDatabaseEdit();
    model.RefreshView(true, true);
    return true;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
