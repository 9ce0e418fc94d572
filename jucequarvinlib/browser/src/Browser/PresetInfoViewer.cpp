/*
 * Shows the details of the current preset, or the common values of several selected ones, and
 * writes edits back to the database. UpdateInfo rebuilds mRecord, on which the rest depends:
 * ShowRecord displays it, SaveChanges compares the boxes with it and stores to its keys, and
 * deletion goes by the same keys. UpdateAfterChildrenLoading has to bind the controls, and
 * InitAfterAllGUILoaded the popup and the characteristic sets, before edits can work. While
 * mSaving is set, preset notifications and validated text are ignored, so a save neither refills
 * the boxes it reads nor starts another save.
 */
#include "Browser/PresetInfoViewer.h"

#include "Browser/BrowserCombobox.h"
#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/BrowserStrings.h"
#include "Browser/PresetBrowser.h"
#include "Browser/PresetBrowserResultList.h"
#include "Browser/PresetSaveRules.h"
#include "Browser/SimpleFilledComponent.h"
#include "Playlists/PresetRemoval.h"

#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/IPresetBrowser.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetInfoQueries.h"
#include "PresetDB/PresetListQueries.h"
#include "PresetDB/PresetMoveCheck.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
using InfoField = PresetEditInfo::Field;

// A child of another type counts as missing too, because the cast then gives null. Use it for
// controls the viewer cannot work without.
template <typename T>
T* FindInfoChild(DeclarativeUI::SmartComponent& parent, const char* name)
{
    if (auto* found = dynamic_cast<T*>(parent.FindChild(name, true)))
        return found;
    throw std::runtime_error(std::string("Mandatory component ") + name + " not found");
}

// Selects or deselects one name and records the change as a click would.
void ToggleInfoName(SimpleFilledComponent& view, const std::string& name, bool add)
{
    // Adding a name already selected, or removing one that is not, leaves the selection as it is,
    // but the change is still recorded below.
    std::vector<std::string> names = view.GetSelectedNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (add && found == names.end())
        names.push_back(name);
    else if (!add && found != names.end())
        names.erase(found);
    view.SetSelectedNames(names, false);
    view.AddOrRemoveName(add, name, true, false);
}

// Gives the text a save should store: an open editor is first flushed into the box, and a box that
// displays a shortened text hands out the full one, so the cut version is not stored. A missing
// box counts as empty text.
std::string InfoTextOf(TextBox* box)
{
    if (box == nullptr)
        return {};
    if (box->IsEditing())
        box->UpdateTextFromEditor();
    return box->IsShortened() ? box->GetFullText() : box->GetText();
}

// Runs its action when the scope ends, also by an exception.
class ScopeExit
{
public:
    explicit ScopeExit(std::function<void()> action) : mAction(std::move(action)) {}
    ~ScopeExit() { mAction(); }
    // A copy would run the action a second time.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> mAction;
};

// The boxes are null until UpdateAfterChildrenLoading has bound them, so filling before that does
// nothing. The caret goes to the start so that a long text is seen from its beginning.
void ShowInBox(TextBox* box, const std::string& text)
{
    if (box == nullptr)
        return;
    box->SetText(text);
    box->GetEditor().setCaretPosition(0);
    box->repaint();
}

} // namespace

PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager)
{
    // A null manager is accepted throughout: the viewer then has no current preset, and
    // IsSelectionEditable refuses edits.
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
    SetShouldSaveBounds(false);
}

void PresetInfoViewer::BuildDynamicChildren()
{
    // The model is tested first because UpdateInfo throws without one.
    Guarded("PresetInfoViewer fill", [this] {
        if (Model() != nullptr)
            UpdateInfo();
    });
}

PresetInfoViewer::~PresetInfoViewer()
{
    *mAlive = false;
    // The timer and the manager both call back into this object, so both are detached before its
    // members are destroyed.
    stopTimer();
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

DeclarativeUI::SmartComponent* PresetInfoViewer::Create(xml_tools::Node* node, const std::string& name,
                                                        SShared& shared)
{
    // Held by a unique_ptr so that an exception while the attribute is read does not leak the
    // viewer. At the end ownership passes to the caller as a raw pointer.
    auto viewer = std::make_unique<PresetInfoViewer>(name, FindPresetManager(shared));
    if (const xml_tools::Attribute* editable =
            UIBuilderUtils::GetAttribute(BrowserStrings::Info::AttrEditableCharacteristics, node, nullptr))
        viewer->SetEditableCharacteristics(xml_tools::GetBoolAttributeWithConstants(
            editable, node != nullptr ? node->name() : std::string(), shared.numericConstants));
    return viewer.release();
}

// The model is looked up on first use and then kept; a lookup that finds nothing is repeated at
// the next call. Const questions about the selection go through MadeModel instead.
PresetBrowserModel* PresetInfoViewer::Model()
{
    if (mModel == nullptr)
        mModel = FindBrowserModel(mPresetManager);
    return mModel;
}

// For work that makes no sense without a model. Code that may run too early tests Model() first
// and does nothing on null.
PresetBrowserModel& PresetInfoViewer::RequireModel()
{
    PresetBrowserModel* model = Model();
    if (model == nullptr)
        throw std::runtime_error(kNoBrowserController);
    return *model;
}

// The characteristics view, the three text boxes and the two selectors are required, and a missing
// one throws. The two tag views are optional: a warning is logged and the tag methods return early
// on null.
void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    mCharacteristics = dynamic_cast<SimpleFilledComponent*>(FindChild(kCharacteristicsView, true));
    if (mCharacteristics == nullptr)
        throw std::runtime_error("Mandatory component preset_viewer_characteristics for the characteristics not found");
    mTags = dynamic_cast<SimpleFilledComponent*>(FindChild("preset_viewer_tags", true));
    if (mTags == nullptr)
        CLog::Log("gui", CLog::kWarning, "Component preset_viewer_tags not found. Tags will not be displayed.");
    mTagChoices = dynamic_cast<SimpleFilledComponent*>(FindChild("Tags Set", true));
    if (mTagChoices == nullptr)
        CLog::Log("gui", CLog::kWarning, "Component Tags Set not found. Tags will not be displayed.");
    else
        mTagChoices->SetItemInputRestriction(16, BrowserStrings::AllowedTextCharacters);
    const std::string freeText = BrowserStrings::FreeTextCharacters;
    mComments = FindInfoChild<TextBox>(*this, kCommentsBox);
    mComments->SetInputRestriction(250, freeText);
    mName = FindInfoChild<TextBox>(*this, kNameBox);
    mName->SetInputRestriction(32, BrowserStrings::AllowedTextCharacters);
    mDesigner = FindInfoChild<TextBox>(*this, kDesignerBox);
    mDesigner->SetInputRestriction(21, BrowserStrings::AllowedTextCharacters);
    for (TextBox* box : {mComments, mName, mDesigner})
    {
        box->SetEditable(true);
        box->SetGrabFocusOnStateChange(false);
        box->AddListener(this);
    }
    mTypeSelector = FindInfoChild<BrowserCombobox>(*this, kTypeSelector);
    // The selector may have no inner text box. Later reads go through InfoTextOf, which takes a
    // null box as empty text.
    mType = mTypeSelector->GetTextBox();
    if (mType != nullptr)
        mType->SetInputRestriction(20, freeText);
    mPackSelector = FindInfoChild<BrowserCombobox>(*this, kPackSelector);
    mPack = mPackSelector->GetTextBox();
    if (mPack != nullptr)
        mPack->SetInputRestriction(22, BrowserStrings::AllowedTextCharacters);
    for (BrowserCombobox* selector : {mTypeSelector, mPackSelector})
    {
        selector->AddListener(this);
        // Both selectors start disabled; UpdateEditability enables them once a record has been
        // read and the rights for it are known.
        selector->setEnabled(false);
    }
    mPlaylistTitle = FindChild("Preset Playlist Title", true);
}

void PresetInfoViewer::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    // A null root ends in the throw below as well, which is why root can be used without a test
    // further down.
    mMessagePopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    // Cleared first so that a second call does not enter each set twice.
    mSets.clear();
    // When the manager reports that there are no sets, mSets stays empty; StoreCharacteristics
    // then stores nothing and returns false.
    if (mPresetManager == nullptr || !mPresetManager->HasNoCharacteristicSets())
        for (const char* group : {"Styles", "Genres", "Characteristics"})
        {
            const std::string name = std::string("Characteristics Set ") + group;
            auto* set = dynamic_cast<SimpleFilledComponent*>(root->FindChild(name, true));
            if (set == nullptr)
                throw std::runtime_error("Mandatory component " + name + " for the characteristics not found");
            set->SetItemInputRestriction(16, BrowserStrings::AllowedTextCharacters);
            // The group name is kept beside the view because it is the key into mChoices and into
            // the maps that are stored.
            mSets.emplace_back(group, set);
        }
    // The choices have to be read before UpdateInfo runs, since ShowCharacteristicSets fills each
    // set from mChoices and skips a group that is not in it.
    Guarded("PresetInfoViewer fill", [this] {
        if (Model() != nullptr)
            mChoices = Model()->GetCharacteristicsByType();
    });
    Guarded("PresetInfoViewer fill", [this] {
        if (Model() != nullptr)
            UpdateInfo();
    });
}

// These keys count only while no result list is bound; otherwise the list's own selection is used.
// Setting them does not refresh the view, so call UpdateInfo afterwards.
void PresetInfoViewer::SetSelectedKeys(std::vector<int64_t> keys)
{
    mSelected = std::move(keys);
}

// Unlike Model(), this does not store what it finds, so it can be asked from const methods.
PresetBrowserModel* PresetInfoViewer::MadeModel() const
{
    if (mModel != nullptr)
        return mModel;
    // Asking must not make the browser: without one no list is bound.
    IPresetBrowser* browser = mPresetManager != nullptr ? mPresetManager->GetMadePresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetBrowserModel() : nullptr;
}

// Null when there is no browser yet, no panel, or a panel of another class. Callers then fall back
// to mSelected.
PresetBrowserResultList* PresetInfoViewer::ResultList() const
{
    PresetBrowserModel* model = MadeModel();
    auto* panel = model != nullptr ? dynamic_cast<PresetBrowser*>(model->GetBrowserPanel()) : nullptr;
    return panel != nullptr ? panel->GetResultList() : nullptr;
}

// One selected row or none is not a multiple selection: the viewer then shows the manager's
// current preset, not the selected row.
bool PresetInfoViewer::IsMultipleSelection() const
{
    if (const PresetBrowserResultList* list = ResultList())
        return list->GetSelection().size() >= 2;
    return mSelected.size() >= 2;
}

std::vector<int64_t> PresetInfoViewer::SelectedKeys() const
{
    const PresetBrowserResultList* list = ResultList();
    if (list == nullptr)
        return mSelected;
    // Not null here: ResultList() found the list through the same model.
    PresetBrowserModel* model = MadeModel();
    std::vector<int64_t> keys;
    const ResultRowList& rows = model->GetRows();
    // Row indexes outside the current rows are passed over, so a selection older than the last
    // reload cannot read past the end. The result can therefore be shorter than the selection.
    for (const int row : list->GetSelection())
        if (row >= 0 && static_cast<size_t>(row) < rows.size())
            keys.push_back(rows[static_cast<size_t>(row)].mKey);
    return keys;
}

// Builds the record from the manager's state and then looks for the matching database row. With a
// manager, mKeys gets exactly one entry, an empty string when no row was found; without a manager
// it stays empty. The names come from the loaded preset, so unlike a multiple selection they need
// not equal what the database holds.
PresetEditInfo PresetInfoViewer::CurrentPresetRecord(PresetBrowserModel& model)
{
    PresetEditInfo record;
    if (mPresetManager == nullptr)
        return record;
    const PresetDataId& id = mPresetManager->GetState().mPresetData.mId;
    record.Set(InfoField::kName, id.mName);
    record.Set(InfoField::kBankName, id.mPackName);
    record.Set(InfoField::kComment, id.mComment);
    record.Set(InfoField::kDesigner, id.mSoundDesigner);
    record.Set(InfoField::kTypeName, id.mType);
    record.Set(InfoField::kSubtypeName, id.mSubtype);
    record.Set(InfoField::kFavorite, id.mIsFavorite ? "1" : "0");
    // A host product's preset stands for the instrument of its first part,
    // unless it is a converted multi.
    int32_t instrument = id.mInstrumentId;
    // For instrument 50 with parts 7 and 9 the result is 7, and with fewer than two parts it is 0.
    // If mMode is 1, the 50 stays.
    if ((instrument == 1 || instrument == 50 || instrument == 60) && id.mMode != 1)
    {
        const auto& parts = mPresetManager->GetState().mPresetData.mChildren;
        instrument = parts.size() >= 2 ? parts[0].mInstrumentId : 0;
    }
    record.Set(InfoField::kInstrumentKey, std::to_string(instrument));
    record.mFactory = id.mIsFactory;
    // The key query below compares this flag with hide_in_browser, so a playlist's copy and an
    // ordinary preset of the same name do not find each other's row.
    record.mSecondFlag = id.mPlaylistPreset != 0;
    for (const auto& [group, names] : id.mCharacteristics)
        for (const std::string& name : names)
            record.mMap[name] = group;
    const bool soundDesign = mPresetManager->IsSoundDesignMode();
    record.Set(InfoField::kTypeKey, model.GetTypeKeyId(id.mType));
    record.Set(InfoField::kSubtypeKey, GetSubtypeKey(model, id.mSubtype, id.mType));
    record.Set(InfoField::kBankKey, GetPackKey(model, id.mPackName, soundDesign));
    // A playlist's copy: its file, and where it sits.
    if (PlaylistController* playlists = Playlists())
    {
        const PlaylistPresetRow row = playlists->GetCurrentPreset();
        // The playlist's current row can belong to another preset than the one loaded, so its path
        // is taken over only when the names agree.
        if (!row.name.empty() && row.name == id.mName)
        {
            record.Set(InfoField::kFilePath, row.filePath);
            if (mPlaylistTitle != nullptr)
            {
                const int playlist = playlists->GetPlaylistOfRow(playlists->GetCurrentRow());
                // "Live/Set/Pad" gives "Pad". Without a slash, npos + 1 wraps to 0 and the whole
                // path is kept.
                const std::string file = row.filePath.substr(row.filePath.find_last_of('/') + 1);
                mPlaylistTitle->SetText(playlists->GetPlaylist(playlist).name + ": " + file);
                mPlaylistTitle->repaint();
            }
        }
    }
    Database& db = model.GetDatabase();
    // A path is set only for a playlist's copy, and path and name then identify the row. Without
    // one, bank, instrument, name and the two flags have to match, where the instrument may also
    // be that of either part. The variable refers into record, so kFilePath must not be changed
    // before the queries are done.
    const std::string& path = record.Get(InfoField::kFilePath);
    std::optional<std::string> key;
    if (path.empty())
        key = db.QueryString("SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                             "INNER JOIN Instruments i ON i.key_id = pi.instrument_key WHERE p.name = ? AND "
                             "(i.key_id = ? OR pi.instrument_key_part1 = ? OR pi.instrument_key_part2 = ?) AND "
                             "pi.name = ? AND p.factory = ? AND pi.hide_in_browser = ?",
                             {id.mPackName, int64_t(instrument), int64_t(instrument), int64_t(instrument), id.mName,
                              int64_t(record.mFactory ? 1 : 0), int64_t(record.mSecondFlag ? 1 : 0)});
    else
        key = db.QueryString("SELECT pi.key_id FROM Preset_Id pi WHERE pi.file_path = ? AND pi.name = ?",
                             {path, id.mName});
    // A factory mark the identity kept from before a save into a user bank
    // finds nothing above: the file the browser loaded names the preset then.
    if (!key || key->empty())
        for (const std::string& loaded : {model.GetCurrentPresetPath(), model.FindPresetFilePath(id, false)})
            if ((!key || key->empty()) && !loaded.empty())
                key = db.QueryString("SELECT key_id FROM Preset_Id WHERE file_path = ? AND name = ?",
                                     {loaded, id.mName});
    // An empty answer is treated as no key, so that the factory query below does not run with it.
    if (key && key->empty())
        key.reset();
    // The empty entry for an unknown preset keeps the count at one, so the viewer still treats it
    // as a single preset. The store loops skip it because std::stoll throws on an empty string,
    // and AskDelete removes it.
    record.mKeys.push_back(key.value_or(std::string()));
    // Where the file lies decides: a preset saved into a user bank is a user preset.
    if (key)
        record.mFactory = model.GetDatabase().QueryInteger(
                              "SELECT p.factory FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                              "WHERE pi.key_id = ?",
                              {*key}) == 1;
    return record;
}

// Reads the selection again and shows it. mRecord has to be complete before the rights are worked
// out, because IsSelectionEditable reads its factory flag.
void PresetInfoViewer::UpdateInfo()
{
    PresetBrowserModel& model = RequireModel();
    if (IsMultipleSelection())
    {
        // Without loaded rows the selected indexes lead to no keys, so the previous record is
        // kept.
        if (!model.GetRows().empty())
            mRecord = ReadSelectionInfo(model, SelectedKeys());
    }
    else
        mRecord = CurrentPresetRecord(model);
    ShowRecord(mRecord);
    mEditsAllowed = IsSelectionEditable();
    UpdateEditability();
}

void PresetInfoViewer::ShowRecord(const PresetEditInfo& record)
{
    const bool several = record.mKeys.size() >= 2;
    // A value the presets disagree on is empty in the record. With several keys the box then shows
    // the multiple-selection text in place of a blank, while a single preset's empty field stays
    // blank.
    for (TextBox* box : {mName, mDesigner, mComments, mType, mPack})
        if (box != nullptr)
            box->SetEmptyText(several ? BrowserStrings::Info::MultipleSelection : "");
    const std::vector<std::string> characteristics = ShownCharacteristics(record);
    ShowCharacteristics(characteristics);
    ShowCharacteristicSets(characteristics);
    ShowInBox(mName, record.Get(InfoField::kName));
    ShowInBox(mDesigner, record.Get(InfoField::kDesigner));
    ShowInBox(mComments, record.Get(InfoField::kComment));
    // Type and subtype share one selector, so a difference in either blanks it. Type "Bass" with
    // subtype "Sub" shows "Sub" and keeps "Bass" as the current type; without a subtype "Bass"
    // itself is shown. SaveChanges reads the type back from GetCurrentType, so the text alone is
    // not enough.
    const bool typeMixed = record.Varies(InfoField::kTypeKey) || record.Varies(InfoField::kSubtypeKey);
    const std::string& subtype = record.Get(InfoField::kSubtypeName);
    if (mTypeSelector != nullptr)
    {
        mTypeSelector->SetText(typeMixed ? std::string()
                                         : (subtype.empty() ? record.Get(InfoField::kTypeName) : subtype));
        mTypeSelector->SetCurrentType(typeMixed ? std::string() : record.Get(InfoField::kTypeName));
        mTypeSelector->SetPreviousType(mTypeSelector->GetCurrentType());
    }
    // The keys decide, not the names: two banks with the same name but different keys also leave
    // the selector blank.
    if (mPackSelector != nullptr)
        mPackSelector->SetText(record.Varies(InfoField::kBankKey) ? std::string() : record.Get(InfoField::kBankName));
}

// Several presets are looked up in the database together. A single one uses the record's map,
// which CurrentPresetRecord filled from the loaded preset.
std::vector<std::string> PresetInfoViewer::ShownCharacteristics(const PresetEditInfo& record)
{
    std::vector<std::string> characteristics;
    if (record.mKeys.size() >= 2 && Model() != nullptr)
    {
        for (const auto& [name, group] : GetCharacteristicsOfPresets(*Model(), record.mKeys, -1))
            characteristics.push_back(name);
    }
    else
        for (const auto& [name, group] : record.mMap)
            characteristics.push_back(name);
    return characteristics;
}

void PresetInfoViewer::SetCharacteristicsEditable(bool on)
{
    if (mCharacteristics == nullptr || mCharacteristics->HasLastElement() == on)
        return;
    mCharacteristics->SetLastElement(on);
    // The view may not take the new state; nothing has changed then, and filling the lists again
    // would be pointless.
    if (mCharacteristics->HasLastElement() != on)
        return;
    const std::vector<std::string> characteristics = ShownCharacteristics(mRecord);
    ShowCharacteristics(characteristics);
    ShowCharacteristicSets(characteristics);
}

// This view lists just what the presets have, so the same names serve as its items and as its
// selection. The sets differ: they list the choices and select some of them.
void PresetInfoViewer::ShowCharacteristics(const std::vector<std::string>& names)
{
    if (mCharacteristics == nullptr)
        return;
    mCharacteristics->Fill(names, IsMultipleSelection(), true);
    mCharacteristics->SetSelectedNames(names, false);
}

// Each set offers the choices of its group from mChoices and is handed the names of all groups as
// its selection. A group without an entry in mChoices keeps the items it had.
void PresetInfoViewer::ShowCharacteristicSets(const std::vector<std::string>& names)
{
    for (auto& [group, set] : mSets)
    {
        const auto found = mChoices.find(group);
        if (found == mChoices.end())
            continue;
        std::vector<std::string> items = found->second;
        // The entry for adding a new name goes last, and only when characteristics may be edited.
        // The test on the last item avoids a second one if the choices already end with it.
        if (mEditableCharacteristics && (items.empty() || items.back() != set->GetAddElementName()))
            items.push_back(set->GetAddElementName());
        set->Fill(items, IsMultipleSelection(), true);
        set->SetSelectedNames(names, false);
    }
}

// The tags are read from the database for the keys in mRecord, for a single preset as well, so
// mRecord has to be up to date before this is called.
void PresetInfoViewer::ShowPresetTags(bool on)
{
    PresetBrowserModel* model = Model();
    if (model == nullptr || mTags == nullptr)
        return;
    mTags->SetLastElement(on);
    const std::vector<std::string> tags = GetTagsOfPresets(*model, mRecord.mKeys, -1);
    mTags->Fill(tags, IsMultipleSelection(), true);
    mTags->SetSelectedNames(tags, false);
}

void PresetInfoViewer::ShowTagChoices()
{
    PresetBrowserModel* model = Model();
    if (model == nullptr || mTagChoices == nullptr)
        return;
    // The comparison in the sort gives 1 for one fixed tag and 0 for the others, so descending
    // order puts that tag first. The rest follow by name without regard to case.
    std::vector<std::string> all = model->GetDatabase().QueryStringList(
        std::string(BrowserStrings::Info::SelectTagNamesStart) +
        " ORDER BY ta.name == 'Vintage Factory' DESC, LOWER(ta.name) ASC");
    // Added after the query so that it stays last whatever the sort order. Code that reads this
    // list's selection has to leave the name out again, as AddOrRemoveTagSet does.
    all.push_back(mTagChoices->GetAddElementName());
    mTagChoices->Fill(all, IsMultipleSelection(), true);
    mTagChoices->SetSelectedNames(GetTagsOfPresets(*model, mRecord.mKeys, -1), false);
}

// Handles a click in the list of choices: a state above 0 selects the tag, 0 or less removes it.
// The view of the preset's own tags is then rebuilt to match.
void PresetInfoViewer::AddOrRemoveTagSet(const std::string& name, int state)
{
    if (mTagChoices == nullptr)
        return;
    ToggleInfoName(*mTagChoices, name, state > 0);
    if (mTags == nullptr)
        return;
    std::vector<std::string> chosen;
    for (const std::string& tag : mTagChoices->GetSelectedNames())
        if (tag != mTagChoices->GetAddElementName())
            chosen.push_back(tag);
    // The toggle is recorded in mTags as well because StoreTags takes its pending changes from
    // there, not from the choices.
    ToggleInfoName(*mTags, name, state > 0);
    mTags->Fill(chosen, IsMultipleSelection(), false);
    mTags->SetSelectedNames(chosen, false);
}

// The same change goes to both views, so the choices stay in step with the tags shown.
void PresetInfoViewer::AddOrRemoveTagView(const std::string& name, int state)
{
    if (mTags != nullptr)
        ToggleInfoName(*mTags, name, state > 0);
    if (mTagChoices != nullptr)
        ToggleInfoName(*mTagChoices, name, state > 0);
}

// Stores tags in one of two ways. A single preset gets the selected tags as its complete list,
// while in a multiple selection only the toggles are applied, so each preset keeps the tags that
// only it has. The result tells SaveChanges whether tags were stored.
bool PresetInfoViewer::StoreTags(PresetBrowserModel& model)
{
    // Both lists are needed: one shows the preset's tags, the other offers them.
    if (mTags == nullptr || mTagChoices == nullptr)
        return false;
    ToggleList toggles;
    for (const auto& change : mTags->GetPendingChanges())
        toggles.emplace_back(change.mName, change.mAdded);
    const bool several = mRecord.mKeys.size() >= 2;
    // Nothing was toggled, so the presets keep their different tags. A single preset goes on, as
    // its whole list is written.
    if (several && toggles.empty())
        return false;
    std::vector<std::string> tags;
    // The entry for adding a tag is no tag and must not reach the database.
    for (const std::string& tag : mTags->GetSelectedNames())
        if (tag != mTags->GetAddElementName())
            tags.push_back(tag);
    PresetIndexer indexer(model.GetDatabase());
    // New tags are inserted first, so that the links made below have something to refer to.
    indexer.InsertTags(tags);
    for (size_t i = 0; i < mRecord.mKeys.size(); ++i)
    {
        int64_t key = 0;
        try
        {
            key = std::stoll(mRecord.mKeys[i]);
        }
        catch (const std::exception&)
        {
            continue;
        }
        if (!several)
        {
            indexer.LinkPresetToTags(tags, key);
            continue;
        }
        // The index picks one preset's own tags. If one preset has A and another has B, switching
        // C on gives A, C and B, C.
        std::vector<std::string> result =
            ApplyToggles(GetTagsOfPresets(model, mRecord.mKeys, static_cast<int>(i)), toggles);
        // Sorting brings equal names together, which std::unique needs in order to remove them.
        std::sort(result.begin(), result.end());
        result.erase(std::unique(result.begin(), result.end()), result.end());
        indexer.LinkPresetToTags(result, key);
    }
    // Both lists are read again from the database, so they show what was stored and offer tags
    // that are new.
    ShowPresetTags(true);
    ShowTagChoices();
    return true;
}

// The name comes without its group, so it is switched in each set that lists it. A name found in
// two groups changes in both.
void PresetInfoViewer::AddOrRemoveCharacteristicSet(const std::string& name, int state)
{
    if (mSets.empty())
        return;
    for (auto& [group, set] : mSets)
    {
        const std::vector<std::string> items = set->GetNames();
        if (std::find(items.begin(), items.end(), name) != items.end())
            ToggleInfoName(*set, name, state > 0);
    }
}

void PresetInfoViewer::AddOrRemoveCharacteristicView(const std::string& name, int state)
{
    if (mCharacteristics != nullptr)
        ToggleInfoName(*mCharacteristics, name, state > 0);
    if (mSets.empty() || mCharacteristics == nullptr)
        return;
    // The view is refilled from what the sets have selected, so the sets must be switched first;
    // otherwise this change disappears from the view again.
    std::vector<std::string> chosen;
    for (auto& [group, set] : mSets)
        for (const std::string& selected : set->GetSelectedNames())
            chosen.push_back(selected);
    mCharacteristics->Fill(chosen, IsMultipleSelection(), false);
    mCharacteristics->SetSelectedNames(chosen, false);
}

// Works like StoreTags but per group: a single preset gets the selection of the sets as a whole,
// several presets get just the toggles applied to what each one has. It returns false when there
// are no sets, or nothing was toggled for several presets.
bool PresetInfoViewer::StoreCharacteristics(PresetBrowserModel& model)
{
    if (mSets.empty())
        return false;
    std::map<std::string, ToggleList> toggles;
    size_t toggleCount = 0;
    std::map<std::string, std::vector<std::string>> chosen;
    for (auto& [group, set] : mSets)
    {
        for (const auto& change : set->GetPendingChanges())
            if (change.mName != set->GetAddElementName())
            {
                // The order within a group is kept, because ApplyGroupToggles lets the last toggle
                // of a name decide.
                toggles[group].emplace_back(change.mName, change.mAdded);
                ++toggleCount;
            }
        for (const std::string& selected : set->GetSelectedNames())
            if (selected != set->GetAddElementName())
                chosen[group].push_back(selected);
    }
    // Going on without a toggle would link each preset again for no change.
    const bool several = mRecord.mKeys.size() >= 2;
    if (several && toggleCount == 0)
        return false;
    PresetIndexer indexer(model.GetDatabase());
    // As with tags, new names have to exist before presets are linked to them.
    indexer.InsertCharacteristics(chosen);
    for (size_t i = 0; i < mRecord.mKeys.size(); ++i)
    {
        int64_t key = 0;
        try
        {
            key = std::stoll(mRecord.mKeys[i]);
        }
        catch (const std::exception&)
        {
            continue;
        }
        // The lookup returns name and group pairs; they are turned into lists per group, the form
        // in which links are stored.
        std::map<std::string, std::vector<std::string>> current;
        for (const auto& [name, group] : GetCharacteristicsOfPresets(model, mRecord.mKeys, static_cast<int>(i)))
            current[group].push_back(name);
        if (!several)
        {
            // Groups the interface offers no choice for stay as they are.
            std::map<std::string, std::vector<std::string>> linked = chosen;
            // If a preset has names in a fourth group beside the three that have sets, that group
            // is copied from current into linked, because chosen cannot contain it.
            for (const auto& entry : current)
            {
                const std::string& group = entry.first;
                if (std::none_of(mSets.begin(), mSets.end(), [&group](const auto& set) { return set.first == group; }))
                    linked[group] = entry.second;
            }
            indexer.LinkPresetToCharacteristics(linked, key);
            continue;
        }
        indexer.LinkPresetToCharacteristics(ApplyGroupToggles(current, toggles), key);
    }
    // Names typed during this save are choices now, so mChoices is read again before the sets are
    // filled from it.
    mChoices = model.GetCharacteristicsByType();
    std::vector<std::string> shown;
    for (const auto& [group, names] : chosen)
        shown.insert(shown.end(), names.begin(), names.end());
    ShowCharacteristics(shown);
    ShowCharacteristicSets(shown);
    return true;
}

// Sound design mode may edit everything. Otherwise a multiple selection containing a factory
// preset is refused, and a factory preset can be edited only as a playlist's copy. For a single
// preset the record's flag is used, because CurrentPresetRecord corrects it from the bank the file
// lies in, whereas the loaded identity may still carry an old mark.
bool PresetInfoViewer::IsSelectionEditable() const
{
    if (mPresetManager == nullptr)
        return false;
    const bool soundDesign = mPresetManager->IsSoundDesignMode();
    if (IsMultipleSelection() && mRecord.mFactory && !soundDesign)
        return false;
    const PresetDataId& current = mPresetManager->GetState().mPresetData.mId;
    const bool factory = IsMultipleSelection() ? current.mIsFactory : mRecord.mFactory;
    return soundDesign || !factory || current.mPlaylistPreset != 0;
}

void PresetInfoViewer::UpdateEditability()
{
    const bool multiPart =
        mPresetManager != nullptr && IPresetManager::IsTwoPartHostMulti(mPresetManager->GetState().mPresetData.mId);
    // This is the common switch for the fields. The name and the bank have further conditions and
    // are set after it, so that order has to stay.
    const bool enabled = IsSelectionEditable() && !multiPart;
    for (DeclarativeUI::SmartComponent* field :
         std::initializer_list<DeclarativeUI::SmartComponent*>{mComments, mTypeSelector, mPackSelector,
                                                                mCharacteristics, mTags, mDesigner})
        if (field != nullptr)
            field->setEnabled(enabled);
    if (mName != nullptr)
    {
        // A part change let the box take the modified mark; edits may not.
        if (enabled)
            mName->SetInputRestriction(32, BrowserStrings::AllowedTextCharacters);
        // Several presets cannot share one new name, so the name box needs exactly one key. An
        // empty key for a preset the database does not know counts as one.
        mName->setEnabled(enabled && mRecord.mKeys.size() == 1);
    }
    // The characteristics are refilled only when their state changes, but both tag lists are read
    // again at each call.
    SetCharacteristicsEditable(enabled);
    ShowPresetTags(enabled);
    ShowTagChoices();
    if (!enabled)
    {
        CLog::Log("preset", CLog::kInfo, "information read-only: ", mRecord.mFactory ? "factory " : "",
                  multiPart ? "multi-part" : "");
        // Sent at each call that finds the fields read-only, not just when they become so;
        // listeners have to cope with repeats.
        Emit(mDisableEdit);
    }
    // A playlist's copy keeps its bank.
    if (mPresetManager != nullptr && mPresetManager->GetState().mPresetData.mId.mPlaylistPreset != 0 &&
        mPackSelector != nullptr)
        mPackSelector->setEnabled(false);
}

// Reads the boxes, makes a bank or subtype that was typed new, checks the move, and then stores
// characteristics, tags and each preset's fields before the lists are reloaded. It returns false
// without changing a preset when there is no model, manager or key, when a save is already
// running, or when the move is refused. True means the store was carried out; presets that failed
// are only logged.
bool PresetInfoViewer::SaveChanges()
{
    PresetBrowserModel* model = Model();
    if (model == nullptr || mRecord.mKeys.empty() || mSaving || mPresetManager == nullptr)
        return false;
    const bool several = mRecord.mKeys.size() >= 2;
    const bool soundDesign = mPresetManager->IsSoundDesignMode();
    PresetEditInfo edited;
    std::string name = TrimBoth(InfoTextOf(mName));
    // The box may show the modified mark: "Pad *" becomes "Pad". One star is removed, so "Pad**"
    // keeps the other.
    if (!name.empty() && name.back() == '*')
        name = TrimBoth(name.substr(0, name.size() - 1));
    ShowInBox(mName, name);
    const std::string pack = TrimBoth(InfoTextOf(mPack));
    if (mPackSelector != nullptr)
        mPackSelector->SetText(pack);
    // A bank typed that does not exist yet is made before presets move into it.
    if (!pack.empty() && GetPackKey(*model, pack, soundDesign).empty())
    {
        EnteredName entered;
        entered.mTable = "Packs";
        entered.mBoxKind = 1;
        entered.mEditedText = pack;
        entered.mSoundDesign = soundDesign;
        AddEnteredName(*model, entered);
    }
    const std::string subtype = InfoTextOf(mType);
    // The selector knows the type of a subtype chosen or typed under it.
    std::string type = mTypeSelector != nullptr ? mTypeSelector->GetCurrentType() : std::string();
    // The selector knows no type for this text, so the database is asked. If "Sub" is known under
    // "Bass", the type becomes "Bass" and the selector is told; if not, the type stays empty for
    // now.
    if (type.empty() && !subtype.empty())
    {
        type = TypeOfSubtypeName(*model, subtype);
        if (!type.empty() && mTypeSelector != nullptr)
        {
            mTypeSelector->SetCurrentType(type);
            mTypeSelector->SetPreviousType(type);
        }
    }
    // Equal texts mean that the selector shows the bare type: "Bass" under "Bass" is no subtype,
    // and none is made.
    if (!type.empty() && !subtype.empty() && subtype != type)
    {
        // A new subtype typed after " + New" is made under its type.
        EnteredName entered;
        entered.mTable = "Types";
        entered.mTypeName = type;
        entered.mEditedText = subtype;
        entered.mBoxKind = 2;
        AddEnteredName(*model, entered);
    }
    if (mTypeSelector != nullptr && mType != nullptr)
        mTypeSelector->EndTextEntry();
    // Looked up after the insertion above, so that a subtype typed just now is found. Without a
    // key its name is dropped too, which keeps key and name consistent.
    std::string subtypeKey = GetSubtypeKey(*model, subtype, type);
    std::string subtypeName = subtypeKey.empty() ? std::string() : subtype;
    // No type was found for the text, so it is tried as a type. If there is no such type, typeKey
    // stays empty and no type name is set either.
    if (type.empty() && !subtype.empty())
        type = subtype; // a type name typed on its own
    std::string typeKey = model->GetTypeKeyId(type);
    // For several presets the type is stored only together with a known subtype; otherwise both go
    // out empty.
    if (several && subtypeKey.empty())
    {
        type.clear();
        typeKey.clear();
    }
    edited.Set(InfoField::kName, name);
    edited.Set(InfoField::kComment, InfoTextOf(mComments));
    edited.Set(InfoField::kTypeName, typeKey.empty() ? std::string() : type);
    edited.Set(InfoField::kTypeKey, typeKey);
    edited.Set(InfoField::kSubtypeName, subtypeName);
    edited.Set(InfoField::kSubtypeKey, subtypeKey);
    edited.Set(InfoField::kBankName, pack);
    edited.Set(InfoField::kBankKey, GetPackKey(*model, pack, soundDesign));
    edited.Set(InfoField::kDesigner, InfoTextOf(mDesigner));
    edited.Set(InfoField::kFavorite, mPresetManager->GetState().mPresetData.mId.mIsFavorite ? "1" : "0");
    edited.mKeys = mRecord.mKeys;
    // A field that varied and is still empty keeps its varying mark, so the check can tell a value
    // left alone from one that was cleared. The 64-bit one keeps the shift from overflowing an int
    // at high field numbers.
    for (const int field : {InfoField::kName, InfoField::kComment, InfoField::kTypeName, InfoField::kTypeKey, InfoField::kSubtypeName,
                            InfoField::kSubtypeKey, InfoField::kBankName, InfoField::kBankKey, InfoField::kDesigner})
        if (mRecord.Varies(field) && edited.Get(field).empty())
            edited.mVaries |= uint64_t{1} << field;

    std::string message;
    // The count is 0 for a single preset, not 1. On refusal the boxes are set back to mRecord and
    // the entries are lost.
    if (!CheckPresetMove(edited, mRecord,
                         MakePresetMoveContext(*mPresetManager, model, several ? mRecord.mKeys.size() : 0), message))
    {
        ShowMessage("Operation canceled", message);
        ShowRecord(mRecord);
        return false;
    }
    // Presets leaving the bank the list is narrowed to would vanish from it.
    const std::string& oldPack = mRecord.Get(InfoField::kBankName);
    if (!pack.empty() && pack != BrowserStrings::Info::MultipleSelection && pack != oldPack)
    {
        const auto& banks = model->GetFilter(FilterKind::kPacks).GetSelectedItems();
        if (banks.count(oldPack) != 0)
            model->ClearFilterSelections();
    }
    // From here on this viewer ignores preset notifications and validated text. Otherwise the
    // reload below could refill the boxes from half-stored data or start a second save.
    mSaving = true;
    // Characteristics and tags come first because UpdatePreset is told below whether they were
    // stored.
    const bool characteristicsStored = StoreCharacteristics(*model);
    const bool tagsStored = StoreTags(*model);
    // For a single preset an empty comment is an edit that clears it. For several it means the
    // field was left alone.
    const bool commentForAll = !several || !edited.Get(InfoField::kComment).empty();
    // A playlist's copy renamed here keeps its place under the new name.
    PlaylistController* playlists = Playlists();
    // This refers to the live state, which gets its new name further down. The rename has to come
    // before that, or the old and the new name would compare equal.
    const PresetDataId& shown = mPresetManager->GetState().mPresetData.mId;
    if (!several && shown.mPlaylistPreset != 0 && !name.empty() && name != shown.mName && playlists != nullptr &&
        playlists->GetCurrentRow() >= 0)
    {
        const int row = playlists->GetCurrentRow();
        if (!playlists->RenamePreset(playlists->GetPlaylistOfRow(row), playlists->GetCurrentPreset().idx, name))
            CLog::Log("playlist", CLog::kError, "could not rename the playlist's copy to ", name);
    }
    std::string failures;
    for (const std::string& keyText : mRecord.mKeys)
    {
        int64_t key = 0;
        try
        {
            key = std::stoll(keyText);
        }
        catch (const std::exception&)
        {
            continue;
        }
        // The presets all get the same values, except that a name is passed only for a single
        // preset.
        PresetInfoEdit edit;
        // A mixed field left empty is not changed.
        edit.mName = several ? std::string() : name;
        edit.mComment = edited.Get(InfoField::kComment);
        edit.mPackName = pack;
        edit.mPackKey = edited.Get(InfoField::kBankKey);
        edit.mDesigner = edited.Get(InfoField::kDesigner);
        edit.mTypeKey = edited.Get(InfoField::kTypeKey);
        edit.mTypeName = edited.Get(InfoField::kTypeName);
        edit.mSubtypeKey = edited.Get(InfoField::kSubtypeKey);
        edit.mSubtypeName = edited.Get(InfoField::kSubtypeName);
        // A failed preset does not stop the others; its key is collected for one log line after
        // the loop.
        if (const PresetUpdateResult result = model->UpdatePreset(edit, key, commentForAll, characteristicsStored, tagsStored);
            result != PresetUpdateResult::kUpdated)
            failures += " " + keyText;
    }
    if (!failures.empty())
        CLog::Log("preset", CLog::kError, "preset information not stored for keys", failures);
    PresetIndexer(model->GetDatabase()).RemoveUnusedEntries(false);
    if (playlists != nullptr)
        playlists->SaveToFile();
    PresetIndexer(model->GetDatabase()).RemoveUnusedEntries(true);
    // True when the presets had different names. The current preset is then not treated as edited:
    // the flag is not raised, and listeners are not told.
    const bool nameMixed = mRecord.Varies(InfoField::kName);
    {
        // The refresh must not load the row it lands on: the current preset
        // is the one just edited.
        if (!nameMixed)
            mPresetManager->SetPresetInfoEdited(true);
        // The flag is lowered when the block ends, also if the reload throws. Lowering it when it
        // was not raised does no harm.
        const ScopeExit lower([this] { mPresetManager->SetPresetInfoEdited(false); });
        model->ReloadAfterDatabaseEdit();
        if (model->GetBrowserPanel() != nullptr)
            model->GetBrowserPanel()->OnResultsChanged();
    }
    // The reload did not load the row again, so the loaded preset takes over the stored values
    // here.
    if (!several)
    {
        // The current preset shows what was stored.
        PresetDataId& current = mPresetManager->GetState().mPresetData.mId;
        if (!name.empty())
            current.mName = name;
        // Comment and designer are copied even when empty, since clearing them is a valid edit. An
        // empty name, bank or type leaves the old value.
        current.mComment = edited.Get(InfoField::kComment);
        if (!pack.empty())
            current.mPackName = pack;
        current.mSoundDesigner = edited.Get(InfoField::kDesigner);
        // Type and subtype change together, so choosing a type without a subtype also clears the
        // old subtype.
        if (!edited.Get(InfoField::kTypeName).empty())
        {
            current.mType = edited.Get(InfoField::kTypeName);
            current.mSubtype = subtypeName;
        }
    }
    // Lowered before the listeners are told, because this viewer is one of them: its own refresh
    // would return early and mRecord would keep the old values.
    mSaving = false;
    // A listener may remove others while it is called. The snapshot keeps the loop valid, and the
    // test skips those that have left since.
    if (!nameMixed)
        for (IPresetManager::IListener* listener : mPresetManager->GetListenersSnapshot())
            if (mPresetManager->IsListening(listener))
                listener->OnCurrentPresetChanged();
    if (mPresetManager->GetState().mPresetData.mId.mPlaylistPreset != 0)
        mPresetManager->MarkCurrentPresetModified();
    FocusResultList();
    return true;
}

// Null until a browser has been made, and asking does not make one. Callers have to test the
// result.
PlaylistController* PresetInfoViewer::Playlists() const
{
    IPresetBrowser* browser = mPresetManager != nullptr ? mPresetManager->GetMadePresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetPlaylistController() : nullptr;
}

// Focus moves only if it lies in this viewer or one of its children, so a save started from
// elsewhere does not take the keyboard away from another control.
void PresetInfoViewer::FocusResultList()
{
    PresetBrowserModel* model = Model();
    auto* panel = model != nullptr ? dynamic_cast<PresetBrowser*>(model->GetBrowserPanel()) : nullptr;
    PresetBrowserResultList* list = panel != nullptr ? panel->GetResultList() : nullptr;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (list == nullptr || focused == nullptr || (focused != this && !isParentOf(focused)))
        return;
    // JUCE expects a component to be showing when it takes the focus.
    if (list->isShowing())
        list->grabKeyboardFocus();
}

// Shows the current preset's name again after a part change. A multiple selection is left alone,
// as its boxes do not show the current preset.
void PresetInfoViewer::OnPresetModified(const PresetDataId&, int32_t, int32_t)
{
    if (IsMultipleSelection() || mName == nullptr || mPresetManager == nullptr)
        return;
    Guarded("PresetInfoViewer part changed", [this] {
        // The star is allowed and one more character accepted, so a name of full length still fits
        // with its mark. UpdateEditability sets the usual limit again when edits are allowed.
        mName->SetInputRestriction(33, std::string(BrowserStrings::AllowedTextCharacters) + "*");
        ShowInBox(mName, mPresetManager->GetState().mPresetData.mId.mName);
    });
}

// Asks before deleting, for the current preset if the flag is set and otherwise for the presets
// shown. The deletion itself runs from the popup's "Ok".
void PresetInfoViewer::AskDelete(bool current)
{
    if (mMessagePopup == nullptr)
        return;
    // Entries not yet saved are dropped here: the boxes go back to the record before the question
    // appears.
    if (mEditsAllowed)
    {
        ShowRecord(mRecord);
        mEditsAllowed = false;
        UpdateEditability();
    }
    // The current preset gets a fresh record, because a multiple selection may be shown while the
    // preset menu asks about the loaded one.
    PresetEditInfo asked = current ? CurrentPresetRecord(RequireModel()) : mRecord;
    // A current preset the database does not know has nothing to delete.
    asked.mKeys.erase(std::remove(asked.mKeys.begin(), asked.mKeys.end(), std::string()), asked.mKeys.end());
    bool allowed = IsSelectionEditable();
    if (current)
    {
        const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
        // Judged by the flags of the preset asked about, not of the selection shown. Outside sound
        // design mode a factory preset can be removed only as a playlist's copy.
        allowed = mPresetManager != nullptr && (soundDesign || !asked.mFactory || asked.mSecondFlag);
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    if (!allowed)
    {
        mMessagePopup->SetMessage(current ? "You are not allowed to delete the selected preset"
                                          : "You are not allowed to delete the selected presets");
        mMessagePopup->SetButton(0, "Ok", {}, true, true);
        mMessagePopup->OpenComponent("");
        return;
    }
    // Counted after the empty keys are removed. With none left the popup is not opened.
    const size_t count = asked.mKeys.size();
    if (count == 0)
        return;
    if (current)
        mMessagePopup->SetMessage("Are you sure you want to delete preset " + asked.Get(InfoField::kName) + " ?");
    else
        mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(count) +
                                  (count == 1 ? " preset ?" : " presets ?"));
    // The presets asked about are the ones deleted, whatever is shown by then.
    std::weak_ptr<bool> alive = mAlive;
    mMessagePopup->SetButton(
        0, "Ok",
        [this, alive, asked] {
            // The popup can outlive this viewer. The weak pointer expires with mAlive, so a late
            // click then does nothing; for this mAlive has to remain the only owner, and the test
            // must come before any use of the viewer.
            if (!alive.expired())
                Guarded("PresetInfoViewer delete", [&] {
                    // mRecord may have been refreshed while the popup was open, and
                    // DeleteSelectedPresets works on it, so the keys asked about are put back.
                    mRecord.mKeys = asked.mKeys;
                    if (!asked.Get(InfoField::kFilePath).empty())
                        mRecord.Set(InfoField::kFilePath, asked.Get(InfoField::kFilePath));
                    DeleteSelectedPresets();
                });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(1, "Cancel", {}, true, true);
    mMessagePopup->OpenComponent("");
}

// Works on mRecord.mKeys. If the current preset is a playlist's copy and a playlist row is
// current, presets are only taken out of the playlists and the rest is skipped. Otherwise each key
// is removed and the lists are reloaded.
bool PresetInfoViewer::DeleteSelectedPresets()
{
    PresetBrowserModel& model = RequireModel();
    // A playlist's copies shown here only leave the playlists: the presets
    // asked about, whatever row the playlist has reached since.
    PlaylistController* playlists = Playlists();
    if (playlists != nullptr && playlists->GetCurrentRow() >= 0 && mPresetManager != nullptr &&
        mPresetManager->GetState().mPresetData.mId.mPlaylistPreset != 0)
    {
        std::vector<std::string> paths;
        for (const std::string& keyText : mRecord.mKeys)
            try
            {
                if (std::string path = model.GetPresetFilePath(std::stoll(keyText)); !path.empty())
                    paths.push_back(std::move(path));
            }
            catch (const std::exception&)
            {
            }
        // A copy without a usable key can still be named by the file in its record.
        if (paths.empty() && !mRecord.Get(InfoField::kFilePath).empty())
            paths.push_back(mRecord.Get(InfoField::kFilePath));
        playlists->RemovePresetsFromPlaylists(paths);
        PresetIndexer(model.GetDatabase()).RemoveUnusedEntries(true);
        model.ReloadAfterDatabaseEdit();
        return true;
    }
    // A preset that a playlist holds only leaves the playlists: its file
    // stays for the copies that other playlists or a project still name.
    for (const std::string& keyText : mRecord.mKeys)
    {
        int64_t key = 0;
        try
        {
            key = std::stoll(keyText);
        }
        catch (const std::exception&)
        {
            continue;
        }
        // The path is looked up while the row still exists, because the key leads nowhere once it
        // is gone.
        RemovePresetFromDatabaseByKey(model, playlists, keyText, model.GetPresetFilePath(key));
    }
    {
        PresetIndexer indexer(model.GetDatabase());
        indexer.RemoveUnusedEntries(true);
        // Other instances read the lists again.
        indexer.BumpUpdateCounter();
    }
    // Rows went behind the model's back: its caches go with them.
    model.ReloadAfterDatabaseEdit();
    model.RefreshView(true, true);
    // The fallback selection still names the deleted presets.
    mSelected.clear();
    if (model.GetBrowserPanel() != nullptr)
        model.GetBrowserPanel()->OnResultsChanged();
    // Loads the first remaining row in place of a preset that may just have been deleted. With no
    // rows left, nothing is loaded.
    if (!model.GetRows().empty())
        model.LoadPresetFromIndex(0);
    return true;
}

void PresetInfoViewer::ToggleDeferredNext(int delayMs)
{
    // Every press moves the pending preset on; the wait starts, or stops.
    ++mPendingSteps;
    // Three presses start, stop and start the wait with three steps pending, so the timer then
    // moves three presets on. After two presses nothing is waiting, and the count is cleared when
    // another preset becomes current.
    if (isTimerRunning())
        stopTimer();
    else
        startTimer(delayMs);
}

void PresetInfoViewer::timerCallback()
{
    // A JUCE timer repeats until it is stopped, and this one should fire once.
    stopTimer();
    // The count is taken and reset before anything loads, so presses made after that start from
    // zero.
    const int steps = std::max(1, std::exchange(mPendingSteps, 0));
    Guarded("PresetInfoViewer next", [this, steps] {
        PresetBrowserModel& model = RequireModel();
        if (steps == 1)
        {
            model.StepAndLoad(1);
            return;
        }
        const int rows = static_cast<int>(model.GetRows().size());
        // From index 4 with three steps the search starts at row 7 and goes on to the first row
        // that loads. It does not wrap around: past the last row nothing is loaded. A sum below
        // zero starts at row 0.
        for (int index = std::max(0, model.GetCurrentIndex() + steps); index < rows; ++index)
            if (model.LoadPresetFromIndex(index) == PresetLoadResult::kLoaded)
                return;
    });
}

// The load goes through the timer, so it runs after this call has returned. It also follows when
// SaveChanges returns false.
void PresetInfoViewer::SaveAndLoadNextPreset()
{
    SaveChanges();
    ToggleDeferredNext(10);
}

// The shortcuts work in sound design mode while the viewer is visible. A false result lets JUCE
// offer the key to other components, so it is returned for each key not handled here.
bool PresetInfoViewer::keyPressed(const juce::KeyPress& key)
{
    if (mPresetManager == nullptr || !mPresetManager->IsSoundDesignMode() || !isVisible())
        return false;
    bool handled = true;
    Guarded("PresetInfoViewer key", [&] {
        switch (key.getTextCharacter())
        {
        case 'd':
            ToggleDeferredNext(1000);
            break;
        case 'z':
        {
            // Stores first and then clears mEditsAllowed. The "SavePreset" slot reads that flag
            // and does not store a second time, until UpdateInfo sets it again.
            SaveChanges();
            if (mEditsAllowed || IsSelectionEditable())
            {
                mEditsAllowed = false;
                UpdateEditability();
            }
            break;
        }
        case 'q':
        {
            // Brings mEditsAllowed back in line with the present rights and refreshes the controls
            // only when it differed.
            const bool allowed = IsSelectionEditable();
            if (allowed != mEditsAllowed)
            {
                mEditsAllowed = allowed;
                UpdateEditability();
            }
            if (mPack != nullptr)
                mPack->SetFocusState(false);
            break;
        }
        default:
            handled = false;
            break;
        }
    });
    return handled;
}

// The text is logged in any case, so a message is not lost when there is no popup.
void PresetInfoViewer::ShowMessage(const std::string& title, const std::string& text)
{
    CLog::Log("preset", CLog::kNotice, "information: ", title, ": ", text);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(text);
    mMessagePopup->SetButton(0, "Ok", {}, true, true);
    mMessagePopup->OpenComponent("");
}

// A signal is created when the interface registers for it, so null means that nobody listens.
void PresetInfoViewer::Emit(std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    if (signal)
        (*signal)();
}

// Leaving one of five fields with a valid entry saves the whole record, including tags and
// characteristics toggled before. The two selectors are compared themselves, not their inner text
// boxes, because this viewer listens to the selectors.
void PresetInfoViewer::onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool validated)
{
    if (!validated)
    {
        // Left with Escape: the keys go back to the result list.
        Guarded("PresetInfoViewer focus", [this] { FocusResultList(); });
        return;
    }
    if (mSaving)
        return;
    if (component != mName && component != mDesigner && component != mComments && component != mTypeSelector &&
        component != mPackSelector)
        return;
    Guarded("PresetInfoViewer store", [this] { SaveChanges(); });
}

void PresetInfoViewer::OnPresetLoadingEnded()
{
    OnCurrentPresetChanged();
}

void PresetInfoViewer::OnPresetManagerChanged()
{
    OnCurrentPresetChanged();
}

void PresetInfoViewer::OnCurrentPresetChanged()
{
    // Another preset is current: steps counted from the old one are void.
    if (!isTimerRunning())
        mPendingSteps = 0;
    // Several selected presets do not depend on the current one, and a null name box means that
    // the controls are not bound yet.
    if (mSaving || IsMultipleSelection() || mName == nullptr)
        return;
    Guarded("PresetInfoViewer refresh", [this] {
        if (Model() != nullptr)
            UpdateInfo();
    });
}

bool PresetInfoViewer::RegisterSignalImpl(const std::string& name)
{
    namespace Names = BrowserStrings::Info;
    // Creates the signal on first request and registers the same one after that. The viewer keeps
    // ownership, as only the raw pointer is handed on.
    const auto plain = [&](std::unique_ptr<boost::signals2::signal<void()>>& signal) {
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, DeclarativeUI::e_void_void, signal.get());
        return true;
    };
    if (name == Names::Save)
        return plain(mSave);
    if (name == Names::SaveAs)
        return plain(mSaveAs);
    if (name == Names::DisableEdit)
        return plain(mDisableEdit);
    return SmartComponent::RegisterSignalImpl(name);
}

// Connects the names used by the interface to the methods above; an unknown name goes to the base
// class. A true result means the name was handled here.
bool PresetInfoViewer::RegisterSlotImpl(const std::string& name)
{
    namespace Names = BrowserStrings::Info;
    if (name == Names::UpdateInfo || name == Names::SaveChanges)
    {
        // Decided now and captured as a flag, because name is a reference that may be gone when
        // the slot is called.
        const bool update = name == Names::UpdateInfo;
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this, update] {
            Guarded("PresetInfoViewer", [&] {
                if (update)
                    UpdateInfo();
                else
                    SaveChanges();
            });
        });
        return true;
    }
    if (name == Names::AddOrRemoveTagsSet || name == Names::AddOrRemoveTagsView)
    {
        // Tells the list of choices from the view of the preset's own tags, so one lambda serves
        // both slots.
        const bool set = name == Names::AddOrRemoveTagsSet;
        RegisterSlot<void(const std::string&, int)>(name, DeclarativeUI::e_void_string_int,
                                                    [this, set](const std::string& item, int state) {
                                                        Guarded("PresetInfoViewer tags", [&] {
                                                            if (set)
                                                                AddOrRemoveTagSet(item, state);
                                                            else
                                                                AddOrRemoveTagView(item, state);
                                                        });
                                                    });
        return true;
    }
    if (name == Names::AddOrRemoveCharacteristicsSet || name == Names::AddOrRemoveCharacteristicsView)
    {
        const bool set = name == Names::AddOrRemoveCharacteristicsSet;
        RegisterSlot<void(const std::string&, int)>(name, DeclarativeUI::e_void_string_int,
                                                    [this, set](const std::string& item, int state) {
                                                        Guarded("PresetInfoViewer characteristics", [&] {
                                                            if (set)
                                                                AddOrRemoveCharacteristicSet(item, state);
                                                            else
                                                                AddOrRemoveCharacteristicView(item, state);
                                                        });
                                                    });
        return true;
    }
    if (name == "SaveAndLoadNextPreset")
    {
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] {
            Guarded("PresetInfoViewer SaveAndLoadNextPreset", [this] { SaveAndLoadNextPreset(); });
        });
        return true;
    }
    if (name == Names::ComponentEvent)
    {
        // The arguments are ignored: whatever the event was, the record is read again.
        RegisterSlot<void(const std::string&, int)>(name, DeclarativeUI::e_void_string_int,
                                                    [this](const std::string&, int) {
                                                        Guarded("PresetInfoViewer", [&] { UpdateInfo(); });
                                                    });
        return true;
    }
    if (name == Names::SavePreset)
    {
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int value) {
            Guarded("PresetInfoViewer SavePreset", [&] {
                if (value == 0 || mPresetManager == nullptr)
                    return;
                // Open edits are stored first, and a refused store also stops the save. Read-only
                // presets skip this and go straight to the signal.
                if (mEditsAllowed && !SaveChanges())
                    return;
                // The save that "Save" starts skips the browser refresh the
                // store above has just made.
                mPresetManager->SetSuppressRefresh(mEditsAllowed);
                // The signal calls its slots before Emit returns, so the flag covers all of their
                // work. It is lowered afterwards even if one of them throws.
                const ScopeExit lower([this] { mPresetManager->SetSuppressRefresh(false); });
                Emit(mSave);
            });
        });
        return true;
    }
    if (name == Names::DeletePresetEvent)
    {
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int value) {
            // Zero does nothing. Any other value except 2 asks about the presets shown in the
            // viewer.
            Guarded("PresetInfoViewer delete-preset", [&] {
                // 2: the preset menu's, for the current preset.
                if (value != 0)
                    AskDelete(value == 2);
            });
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
