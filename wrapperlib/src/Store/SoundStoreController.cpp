/*
 * Runs the pack store inside the preset browser: it fills the four pack lists, follows the
 * selected pack through download, audition and installation, and puts the earlier sound back when
 * the store closes. A selection arrives in PurchasablePackSelected, which loads the pack's record
 * and starts AdvanceCurrentPackState; that state machine pauses while the host downloads and goes
 * on from OnDownloadFinished. Packs finished in the background go through a queue to InstallPack
 * instead. Downloads live in a temporary folder that belongs to this controller, and their presets
 * are indexed as hidden rows that the preset list shows while the store is open. Timers handle
 * closing, retries, the queue and delayed loading, so much of the state is shared between calls
 * and timer ticks.
 */
#include "Store/SoundStoreController.h"

#include "CLog.h"
#include "CTiming.h"
#include "PresetDB/Database.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetQuery.h"
#include "Store/PackArchive.h"
#include "Store/StoreFiles.h"
#include "actions/ActionXml.h"

#include <Poco/Exception.h>
#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{


// The link itself is looked at, not its target, so a dangling symlink counts as existing. An empty
// path and a status that cannot be read both count as missing.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(fs::symlink_status(path, error));
}

// Errors are swallowed, so a caller cannot tell whether the removal worked. remove_all deletes a
// symlink without following it.
void RemoveIfExists(const fs::path& path)
{
    std::error_code error;
    if (Exists(path))
        fs::remove_all(path, error);
}

// The search text as the ranking compares it: lower case, no blanks.
std::string LikePattern(const std::string& text)
{
    // The columns are folded the same way in SQL, with LOWER and REPLACE, so "Warm Pad" becomes
    // "%warmpad%" and also finds "WarmPad". The cast to unsigned char is needed because tolower is
    // undefined for negative values, which UTF-8 bytes can be in a plain char.
    std::string folded;
    for (char c : text)
        if (c != ' ')
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "%" + folded + "%";
}

// The result is pasted into the SQL text, which cannot take a column name as a bound value; that
// is why it comes from this fixed set. Column numbers outside 1 to 3 sort by the preset's name.
const char* SortColumn(int column)
{
    switch (column)
    {
    case 1:
        return "sd.name";
    case 2:
        return "i.name";
    case 3:
        return "t.name";
    default:
        return "pi.name";
    }
}

// The query passed in holds just the WHERE part, so an empty text means that no condition has been
// added yet. Values are appended in the same order as the text, which keeps them matched to their
// placeholders.
void AppendWhereOrAnd(BoundQuery& query, const BoundQuery& condition)
{
    if (condition.mText.empty())
        return;
    query.mText += query.mText.empty() ? " WHERE " : " AND ";
    query.mText += condition.mText;
    query.mValues.insert(query.mValues.end(), condition.mValues.begin(), condition.mValues.end());
}

// Scalars of the descriptor as their text; objects and arrays as nothing.
std::string DescriptorText(const Poco::JSON::Object& object, const std::string& key)
{
    // A missing key, a null, an object and an array all give the empty text, so the callers need
    // one test for "no usable value". Numbers and booleans come back as text, which lets a
    // descriptor write 12 or "12".
    if (!object.has(key))
        return {};
    const Poco::Dynamic::Var value = object.get(key);
    if (value.isEmpty() || value.type() == typeid(Poco::JSON::Object::Ptr) ||
        value.type() == typeid(Poco::JSON::Array::Ptr))
        return {};
    if (value.isBoolean())
        return value.extract<bool>() ? "true" : "false";
    return value.convert<std::string>();
}

// The text must be consumed to its end: "12" is accepted, while "12a" stops at the letter and ""
// is refused before parsing. The caller's value should be set beforehand, since a refused text may
// leave it untouched.
bool DescriptorInteger(const std::string& text, int64_t& value)
{
    return !text.empty() &&
           std::from_chars(text.data(), text.data() + text.size(), value).ptr == text.data() + text.size();
}

// Accepts both the JSON boolean, which DescriptorText turns into "true", and the number 1. Other
// spellings, and a missing key, mean false.
bool DescriptorBool(const std::string& text)
{
    return text == "true" || text == "1";
}

// Throws instead of skipping a bad entry. ReadPackDescriptor catches that before it has written
// anything, so one malformed parent keeps the whole descriptor out of the database.
PackParent DescriptorParent(const Poco::Dynamic::Var& entry)
{
    if (entry.type() != typeid(Poco::JSON::Object::Ptr))
        throw std::runtime_error("parents entry is not an object");
    const auto object = entry.extract<Poco::JSON::Object::Ptr>();
    if (!object->has("id") || !object->has("name"))
        throw std::runtime_error("parents entry without id or name");
    int64_t id = 0;
    if (!DescriptorInteger(DescriptorText(*object, "id"), id) || id < INT32_MIN || id > INT32_MAX)
        throw std::runtime_error("parents id is not an integer");
    return PackParent{static_cast<int32_t>(id), DescriptorText(*object, "name")};
}

} // namespace

// Sets up a folder of its own for downloads and then the four lists. A folder that cannot be found
// or created is logged and does not stop construction; the download code has to cope with that
// later.
SoundStoreController::SoundStoreController(std::string databasePath, IPresetLoadTarget* loadTarget,
                                           ISoundStoreHost* host, const fs::path& tmpParent)
    : PresetBrowserModel(std::move(databasePath), loadTarget), mHost(host)
{
    fs::path base = tmpParent;
    // Beside the user's "Shared" folder: the resources may sit in a bundle
    // that cannot be written.
    if (base.empty())
        base = GetPresetsFolder().parent_path() / "tmp";
    // Draws random names until one is free. A name that already exists brings another round, and a
    // status error ends the search with mTemporaryFolder still empty, the value by which the
    // download methods know that there is no folder.
    for (;;)
    {
        const fs::path candidate = base / RandomizeNameTemplate("%%%%-%%%%-%%%%-%%%%");
        std::error_code error;
        const fs::file_status status = fs::symlink_status(candidate, error);
        // The missing file is tested before the error, because the library may set the error code
        // for a path that simply does not exist.
        if (status.type() == fs::file_type::not_found)
        {
            mTemporaryFolder = candidate;
            break;
        }
        if (error)
        {
            LogFolderError("init", "SoundStoreController: failed to get temporary directory path: ", error.message());
            break;
        }
    }
    if (!mTemporaryFolder.empty())
    {
        std::error_code error;
        fs::create_directories(mTemporaryFolder, error);
        if (error)
            LogFolderError("init", "SoundStoreController: failed to create temporary directory: ", error.message());
    }

    FilterTableInfo info("Purchasable_Packs", "", "Banks", "p");
    info.mConditionColumn = "instrument_id";
    // The id is written as an unsigned 32-bit number, as in the statements below that bind
    // instrument_id. A different conversion here would make the lists miss rows those statements
    // wrote.
    info.mConditionValue = std::to_string(static_cast<uint32_t>(GetScope().mInstrumentId));
    const std::pair<PurchasablePacksController*, int32_t> lists[] = {{&mPromotionsList, kPackListOnOffer},
                                                                     {&mLatestList, kPackListLatest},
                                                                     {&mCollectionList, kPackListAllButLatest},
                                                                     {&mLibraryList, kPackListAll}};
    for (const auto& [list, kind] : lists)
    {
        // Configure finds the store through a dynamic_cast of this. That works in this
        // constructor's body, but would give null from the base class's constructor, where the
        // object is not yet a SoundStoreController.
        list->Configure(info, this);
        list->SetOpen(false);
        list->SetKindFlags(kind);
    }
    // Starts at a real list and is later moved only to another one, so the methods below use the
    // pointer without a null test.
    mSelectedPacksController = &mCollectionList;
}

// The view is told first, while the members it may still ask for exist. The timers are stopped
// before the folder goes, so no tick can start work on a controller that is being torn down.
SoundStoreController::~SoundStoreController()
{
    if (mView != nullptr)
        mView->OnStoreDestroyed();
    // mHost may point at the object mOwnedHost holds, so it is cleared before that object is
    // destroyed.
    mHost = nullptr;
    mOwnedHost.reset();
    for (int id : {kStoreCloseTimer, kDownloadRetryTimer, kInstallQueueTimer, kStepPresetTimer, kSetupWaitTimer})
        stopTimer(id);
    // The browser's set-up job belongs to the database file, not to this
    // controller, and touches none of its members: no wait for it here.
    RemoveTemporaryFolder(mTemporaryFolder);
}

// Takes ownership and makes the new host the active one. A host owned before is destroyed by the
// assignment, so mHost has to be set again right after it.
void SoundStoreController::SetOwnedHost(std::unique_ptr<ISoundStoreHost> host)
{
    mOwnedHost = std::move(host);
    mHost = mOwnedHost.get();
}

// For a view that goes away before the controller. Calls to the view test mView for null, so
// downloads and timers can carry on without it.
void SoundStoreController::DetachViews()
{
    mView = nullptr;
    ForEachPackList([](PurchasablePacksController& list) { list.ClearViews(); });
}

void SoundStoreController::ForEachPackList(const std::function<void(PurchasablePacksController&)>& action)
{
    for (PurchasablePacksController* list : {&mPromotionsList, &mLatestList, &mCollectionList, &mLibraryList})
        action(*list);
}

// Compares addresses, not types: just the four member lists count. PurchasablePackSelected relies
// on this for its static_cast.
bool SoundStoreController::IsPackList(const SmartFilledController& filter) const
{
    return &filter == &mPromotionsList || &filter == &mLatestList || &filter == &mCollectionList ||
           &filter == &mLibraryList;
}

fs::path SoundStoreController::GetPresetsFolder() const
{
    return fs::path(GetDatabasePath()).parent_path();
}

// The ".." stays in the path unresolved: a database in /data/Presets gives
// /data/Presets/../Shared, the folder beside Presets.
fs::path SoundStoreController::GetSharedFolder() const
{
    return GetPresetsFolder() / ".." / "Shared";
}

// ---------------------------------------------------------------- queries

void SoundStoreController::SetPresetSort(int column, bool ascending)
{
    // The choice is just stored; the rows change order when FillPackPresetList next runs its
    // statement.
    mPresetSortColumn = column;
    mPresetSortAscending = ascending;
}

// Refills the four lists and then the selected pack's presets. While the browser's set-up runs it
// hides the sections and leaves the lists as they are; SetStoreOpen starts a timer that calls it
// again once the set-up is over.
void SoundStoreController::BuildSearchQuery()
{
    if (IsSetupRunning())
    {
        if (mView != nullptr)
        {
            mView->ShowPromos(false);
            mView->ShowLatest(false);
            mView->ShowCollection(false);
            mView->SetCollectionTitle("COLLECTION");
        }
        return;
    }
    const bool searching = !mSearchText.empty();
    // A search has to cover the five newest packs too, which the collection normally leaves to the
    // list of latest packs, so the collection drops its kind limit while there is a search text.
    mCollectionList.SetKindFlags(searching ? kPackListAll : kPackListAllButLatest);
    mCollectionList.SetOrderText(searching ? " search_found ASC" : "");
    mLibraryList.SetOrderText(searching ? " search_found ASC" : "");
    BoundQuery condition;
    BoundQuery columns;
    if (searching)
    {
        // The rank's alias serves as the condition. A pack that matches no branch of the CASE has
        // a null rank, which is not true, so it drops out; ranks 1 to 5 all count as true.
        condition.mText = " search_found ";
        std::string ranking = ", CASE";
        int rank = 1;
        // Branches are tried in this order, so a pack gets the rank of its first matching column:
        // 1 for the name, 5 for the parents. Sorting upwards therefore puts name matches first. ?1
        // is used in all five branches, which is why a single value is bound.
        for (const char* column : {"name", "baseline", "sound_designer", "description", "parents"})
            ranking += std::string(" WHEN REPLACE(LOWER(pp.") + column + "), ' ', '') LIKE ?1 THEN " +
                       std::to_string(rank++);
        columns.mText = ranking + " END search_found ";
        columns.mValues.emplace_back(LikePattern(mSearchText));
    }
    for (PurchasablePacksController* list : {&mCollectionList, &mPromotionsList, &mLatestList, &mLibraryList})
        list->FillFromQuery(list->BuildQuery(condition, "pp", columns));
    if (mView != nullptr)
    {
        mView->ShowPromos(!searching && !mPromotionsList.GetItems().empty());
        mView->ShowLatest(!searching && !mLatestList.GetItems().empty());
        // The collection stays visible during a search even when empty, as it is the place where
        // results are shown; the promotion and latest sections are hidden for that time.
        mView->ShowCollection(searching || !mCollectionList.GetItems().empty());
        mView->SetCollectionTitle(searching ? "SEARCH RESULTS" : "COLLECTION");
    }
    FillPackPresetList();
}

// Lists the presets of the selected pack that are visible now. The pack condition goes in before
// the visibility condition, and its values with it, so the placeholders are bound in the order of
// the text.
BoundQuery SoundStoreController::BuildPackPresetQuery()
{
    BoundQuery packCondition;
    std::string joins;
    mSelectedPacksController->BuildFilterCondition(" OR ", packCondition, joins);
    BoundQuery filter;
    AppendWhereOrAnd(filter, packCondition);
    AppendWhereOrAnd(filter, GetVisibilityCondition(false));
    BoundQuery query;
    // A preset of an instrument this scope does not play is listed but not allowed.
    const auto& keys = GetScope().mInstrumentKeys;
    // Without instrument keys the column is NULL, which ReadStorePresetRow takes as allowed.
    // Otherwise it is '1' or '0', depending on whether the preset's instrument is among the
    // scope's.
    const std::string allowed =
        keys.empty() ? "NULL" : "CASE WHEN " + BuildInstrumentCondition(keys, false) + " THEN '1' ELSE '0' END";
    query.mText = "SELECT pi.key_id, pi.name, t.name, p.name, pi.file_path, sd.name, pi.instrument_key, " + allowed +
                  ", pi.comment FROM Preset_Id pi INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Packs p ON "
                  "p.key_id = pi.pack INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer"
                  // The instrument column sorts by the instruments' table; a
                  // preset of an instrument missing there still shows.
                  " LEFT JOIN Instruments i ON i.key_id = pi.instrument_key" +
                  joins + filter.mText + " ORDER BY " + SortColumn(mPresetSortColumn) +
                  (mPresetSortAscending ? " ASC" : " DESC");
    query.mValues = filter.mValues;
    return query;
}

// Reads by position, so the column order must match the SELECT in BuildPackPresetQuery. A row with
// fewer than eight columns is dropped, while the ninth, the comment, may be absent or null.
void ReadStorePresetRow(const SqlRow& row, std::vector<StoreResultListRow>& rows)
{
    if (row.ColumnCount() < 8)
        return;
    StoreResultListRow& result = rows.emplace_back();
    result.key_id = StoreLeadingInteger(row.Text(0));
    result.name = row.String(1);
    result.type = row.String(2);
    result.pack = row.String(3);
    result.path = row.String(4);
    result.designer = row.String(5);
    // The instrument's own name, not the database's: a key outside the
    // table shows an empty cell instead of dropping the preset.
    // Read whole: a key past the int32 range is outside the table too.
    result.instrument = GetInstrumentInfo(WrapperLib::ActionXml::LeadingInteger(row.Text(6))).mName;
    result.allowed = row.IsNull(7) || row.Text(7) == "1";
    if (row.ColumnCount() > 8 && !row.IsNull(8))
        result.comment = row.String(8);
}

// Replaces mStoreRows as a whole. No selection leaves it empty and the view is told so; during the
// set-up the old rows stay. Row numbers held by the view are valid only until the next call.
void SoundStoreController::FillPackPresetList()
{
    if (IsSetupRunning())
        return;
    mStoreRows.clear();
    if (mSelectedPacksController->HasSelection())
    {
        BuildPackPresetQuery().Run(GetDatabase(), [&](const SqlRow& row) { ReadStorePresetRow(row, mStoreRows); });
    }
    if (mView != nullptr)
        mView->SetPresetRows(mStoreRows);
}

void SoundStoreController::ShowPackInStore(const std::string& name)
{
    if (mView == nullptr)
        return;
    // The lists are refilled before the name is looked up in them, and the store is opened before
    // the selection, because PurchasablePackSelected drops a selection made while mStoreOpen is
    // false.
    BuildSearchQuery();
    mView->OpenStore();
    // The first list that holds the name wins and the others are not touched, since just one list
    // may have a selection. Outside a search the collection lacks the five newest packs, so one of
    // those is picked from the library list.
    for (PurchasablePacksController* list : {&mCollectionList, &mLibraryList, &mLatestList, &mPromotionsList})
        if (list->FindItem(name) != list->GetItems().end())
        {
            list->SelectItems({name});
            return;
        }
}

void SoundStoreController::SelectStorePresetByName(const std::string& name)
{
    if (mView != nullptr)
        mView->SelectPresetByName(name);
}

// Loads mCurrentPack from the database by the selected name. It starts from an empty item, so a
// name without a row leaves no fields of the previous pack behind.
void SoundStoreController::InitCurrentPresetPackInfo()
{
    CTiming timing("[SoundStore] InitCurrentPresetPackInfo", 2, true);
    mCurrentPack = SoundStoreItem();
    const auto& selected = mSelectedPacksController->GetSelectedItems();
    if (selected.empty())
        return;
    Database& db = GetDatabase();
    db.Execute("SELECT name, description, price, base_price, is_free, preset_count, icons_folder, product_id, "
               "parents, baseline, is_currently_free, offer_label, discount, sound_designer FROM "
               "`Purchasable_Packs` WHERE name = ? AND instrument_id = ?",
               {*selected.begin(), static_cast<uint32_t>(GetScope().mInstrumentId)}, [this](const SqlRow& row) {
                   if (row.ColumnCount() < 14)
                       return;
                   SoundStoreItem& pack = mCurrentPack;
                   pack.name = row.String(0);
                   pack.description = row.String(1);
                   pack.price = row.String(2);
                   pack.base_price = row.String(3);
                   pack.is_free = row.Text(4) == "1";
                   pack.preset_count = static_cast<int32_t>(StoreInteger(row.Text(5)));
                   pack.icons_folder = row.String(6);
                   pack.product_id = static_cast<int32_t>(StoreInteger(row.Text(7)));
                   pack.baseline = row.String(9);
                   pack.is_currently_free = row.Text(10) == "1";
                   pack.offer_label = row.String(11);
                   pack.discount = row.String(12);
                   pack.sound_designer = row.String(13);
                   // "id,name;id,name": empty parts dropped, the parents sorted by name.
                   const std::string parents = row.String(8);
                   size_t start = 0;
                   // For "3,B;;5,A" the entries are "3,B", "" and "5,A"; the empty one is skipped
                   // and the sort gives A, then B. The last entry has no separator, so its end is
                   // the text's length and start moves one past it, which ends the loop.
                   while (start <= parents.size())
                   {
                       const size_t end = std::min(parents.find(';', start), parents.size());
                       const std::string entry = parents.substr(start, end - start);
                       start = end + 1;
                       std::vector<std::string> parts;
                       size_t at = 0;
                       while (at <= entry.size())
                       {
                           const size_t stop = std::min(entry.find(',', at), entry.size());
                           if (stop > at)
                               parts.push_back(entry.substr(at, stop - at));
                           at = stop + 1;
                       }
                       if (parts.empty())
                           continue;
                       // An entry without a comma still counts as a parent, with an empty name.
                       pack.parents.push_back(PackParent{static_cast<int32_t>(StoreInteger(parts[0])),
                                                         parts.size() > 1 ? parts[1] : std::string()});
                   }
                   std::stable_sort(pack.parents.begin(), pack.parents.end(),
                                    [](const PackParent& a, const PackParent& b) { return a.name < b.name; });
               });
    mCurrentPack.preview_names = db.QueryStringList(
        "SELECT DISTINCT name FROM `Purchasable_Packs_Preview` WHERE product_id = ?", {mCurrentPack.product_id});
    // A pack without a tile state yet gets an entry of 0 here, the same value GetPackTileState
    // reports for an unknown pack.
    mCurrentPack.state = mPackTileStates[mCurrentPack.product_id];
}

// Drops the instrument's packs that a fresh catalogue no longer names; other instruments keep
// theirs. Two ids give NOT IN (?,?). With no ids the list is empty, which SQLite accepts as true
// for every row, so all packs of the instrument go.
void SoundStoreController::DeletePacksNotIn(const std::vector<int32_t>& ids)
{
    std::string sql = "DELETE FROM `Purchasable_Packs` WHERE instrument_id = ? AND product_id NOT IN (";
    std::vector<SqlValue> values{static_cast<uint32_t>(GetScope().mInstrumentId)};
    for (size_t i = 0; i < ids.size(); ++i)
    {
        sql += i == 0 ? "?" : ",?";
        values.emplace_back(ids[i]);
    }
    sql += ")";
    GetDatabase().Execute(sql, values);
    // The test pack's id need not be in the catalogue, so its row may just have been deleted;
    // reading its descriptor puts it back if the file exists.
    ReadPackDescriptor();
}

// Returns 0 for a name without a row, the value the download methods treat as "no pack".
int32_t SoundStoreController::GetProductId(const std::string& name)
{
    const auto text = GetDatabase().QueryString(
        "SELECT product_id FROM `Purchasable_Packs` WHERE name = ? AND instrument_id = ?",
        {name, static_cast<uint32_t>(GetScope().mInstrumentId)});
    return text ? static_cast<int32_t>(StoreInteger(*text)) : 0;
}

// ---------------------------------------------------------------- records

void SoundStoreController::UpdatePurchasablePack(const SoundStoreItem& item)
{
    // A pack that arrives means the catalogue is being filled, so the view leaves its initializing
    // display. The tile is updated after the row is written, because the lookup of the pack's name
    // needs that row.
    if (mView != nullptr)
        mView->SetStoreInitializing(false);
    WritePurchasablePack(GetDatabase(), item, static_cast<uint32_t>(GetScope().mInstrumentId));
    UpdatePackState(item.product_id);
}

// Brings the test pack from the shared folder into the store: its record from properties.json, a
// copy of its files in the temporary folder, and its presets as hidden rows. Parsing is finished
// before the first write, so a descriptor that cannot be read leaves the database unchanged.
void SoundStoreController::ReadPackDescriptor()
{
    const fs::path folder = GetSharedFolder() / kTestPackName;
    const fs::path descriptor = folder / "properties.json";
    {
        std::error_code error;
        const fs::file_status status = fs::status(descriptor, error);
        // No descriptor is the ordinary case and returns without a log entry. It is tested before
        // the error because a missing file may set the error code as well.
        if (status.type() == fs::file_type::not_found)
            return;
        if (error)
        {
            CLog::Log("gui", CLog::kError, "filesystem::exists failed: ", error.message());
            return;
        }
    }
    SoundStoreItem item;
    item.product_id = kTestPackProductId;
    item.name = kTestPackName;
    item.icons_folder = folder.string();
    try
    {
        std::ifstream in(descriptor, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open file");
        // Object order kept: parents given as an object are read in file order.
        Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(true));
        const Poco::Dynamic::Var document = parser.parse(in);
        if (document.type() != typeid(Poco::JSON::Object::Ptr))
            throw std::runtime_error("not an object");
        const auto object = document.extract<Poco::JSON::Object::Ptr>();
        item.baseline = DescriptorText(*object, "baseline");
        item.description = DescriptorText(*object, "description");
        int64_t count = 0;
        // Text that is not a whole number, or a number outside the int32 range, gives 0 instead of
        // being cut down by the cast.
        item.preset_count = DescriptorInteger(DescriptorText(*object, "preset_count"), count) && count >= INT32_MIN &&
                                    count <= INT32_MAX
                                ? static_cast<int32_t>(count)
                                : 0;
        item.is_free = DescriptorBool(DescriptorText(*object, "is_free"));
        item.is_currently_free = DescriptorBool(DescriptorText(*object, "is_currently_free"));
        item.price = DescriptorText(*object, "price");
        item.base_price = DescriptorText(*object, "base_price");
        item.offer_label = DescriptorText(*object, "offer_label");
        item.discount = DescriptorText(*object, "discount");
        if (object->has("parents"))
        {
            const Poco::Dynamic::Var parents = object->get("parents");
            if (parents.type() == typeid(Poco::JSON::Array::Ptr))
            {
                for (const auto& entry : *parents.extract<Poco::JSON::Array::Ptr>())
                    item.parents.push_back(DescriptorParent(entry));
            }
            else if (parents.type() == typeid(Poco::JSON::Object::Ptr))
            {
                const auto entries = parents.extract<Poco::JSON::Object::Ptr>();
                // For parents written as an object the keys are ignored; each value must hold its
                // own id and name, as in the array form.
                for (const std::string& key : entries->getNames())
                    item.parents.push_back(DescriptorParent(entries->get(key)));
            }
        }
    }
    catch (const Poco::Exception& e)
    {
        CLog::Log("gui", CLog::kError, "Failed to read " + descriptor.string() + ": " + e.displayText());
        return;
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Failed to read " + descriptor.string() + ": " + e.what());
        return;
    }

    Database& db = GetDatabase();
    const uint32_t instrument = static_cast<uint32_t>(GetScope().mInstrumentId);
    if (db.QueryString("SELECT name FROM `Purchasable_Packs` WHERE name = ?", {kTestPackName}).value_or("") ==
        kTestPackName)
    {
        const std::string parents = PackParentsText(item.parents);
        // An existing row is updated in place. is_new is not among the columns set, so reading the
        // descriptor again, which happens on each newly selected pack, does not mark the test pack
        // as new again.
        db.Execute("UPDATE `Purchasable_Packs` SET product_id = ?, instrument_id = ?, name = ?, baseline = ?, "
                   "description = ?, price = ?, base_price = ?, is_free = ?, is_currently_free = ?, offer_label = ?, "
                   "preset_count = ?, icons_folder = ?, parents = ?, title_color = '', bg_color = '', discount = ?, "
                   "sound_designer = '' WHERE product_id = ?",
                   {kTestPackProductId, instrument, item.name, item.baseline, item.description, item.price,
                    item.base_price, item.is_free, item.is_currently_free, item.offer_label, item.preset_count,
                    item.icons_folder, parents, item.discount, kTestPackProductId});
        db.Execute("DELETE FROM `Purchasable_Packs_Preview` WHERE product_id = ? AND instrument_id = ?",
                   {kTestPackProductId, instrument});
    }
    else
        UpdatePurchasablePack(item);

    // No download folder: nothing is copied, never into the current folder.
    if (mTemporaryFolder.empty())
        return;
    try
    {
        const fs::path copy = mTemporaryFolder / kTestPackName;
        // Creates one level only and accepts a folder that is already there, so a repeated call
        // copies into the same place. Errors of the file calls are thrown and end the method
        // before the presets are read.
        fs::create_directory(copy);
        for (const char* part : {"Presets", "Samples"})
            if (fs::exists(folder / part))
                CopyIntoFolder(folder / part, copy);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log("gui", CLog::kError, "filesystem::exists failed: ", e.what());
        return;
    }
    AddPackPresetsToDB(kTestPackProductId, true);
}

// ---------------------------------------------------------------- download and installation

std::string SoundStoreController::GetPackName(int32_t productId)
{
    return ReadPurchasablePackName(GetDatabase(), productId, static_cast<uint32_t>(GetScope().mInstrumentId));
}

// A pack counts as installed when its "<name>.json" lies in the presets folder; no other file is
// looked at. That makes this file the marker which CheckPackPlaces guards. An empty name is not a
// plain one and gives false.
bool SoundStoreController::IsPackInstalled(int32_t productId)
{
    const std::string name = GetPackName(productId);
    return IsPlainPackName(name) && Exists(GetPresetsFolder() / (name + ".json"));
}

// Uses find instead of operator[], so asking about an unknown pack adds no entry and the method
// can be const.
bool SoundStoreController::IsPackDownloading(int32_t productId) const
{
    const auto found = mPackDownloading.find(productId);
    return found != mPackDownloading.end() && found->second;
}

// Gives an empty path when there is no temporary folder or the name could not be one path
// component; callers have to test for that before they use it.
fs::path SoundStoreController::GetCurrentPackDownloadFolder()
{
    const std::string name = GetPackName(mCurrentPack.product_id);
    return IsPlainPackName(name) && !mTemporaryFolder.empty() ? mTemporaryFolder / name : fs::path();
}

// Asks the host for a download and marks the pack as downloading. The outcome arrives later in
// OnDownloadFinished; a refused request is either tried again by timer or released here. retries
// says how many further requests may follow a refusal.
void SoundStoreController::StartPackDownload(int32_t productId, const std::string& packName, int32_t retries)
{
    // The tile changes before the checks below, so the path that gives up has to set it back
    // through UpdatePackState.
    if (productId != 0)
        SetPackTileState(productId, kTileDownloading);
    CLog::Log("timing", CLog::kNotice, "[SoundStore] Download starting...");
    mDownloadRetries = retries;
    const bool current = productId == mCurrentPack.product_id;
    // A name from outside becomes a folder only as one plain component.
    if (productId == 0 || mHost == nullptr || !IsPlainPackName(packName) || mTemporaryFolder.empty())
    {
        if (mCurrentPack.product_id != 0)
            mInstallRequested = false;
        if (productId != 0)
            UpdatePackState(productId);
        return;
    }
    {
        // The folder was made in the constructor, but may have been removed since then, for
        // example by a clean-up of temporary files, so it is made again before the host writes
        // into it.
        std::error_code error;
        const fs::file_status status = fs::status(mTemporaryFolder, error);
        if (error || status.type() == fs::file_type::not_found)
        {
            error.clear();
            fs::create_directories(mTemporaryFolder, error);
            if (error)
                LogFolderError("init", "SoundStoreController: failed to create temporary directory: ",
                               error.message());
        }
    }
    SetPackDownloading(productId, true);
    if (mHost->RequestStoreDownload(productId, mTemporaryFolder / packName))
    {
        if (current)
            SetCurrentPackState(kPackDownloading);
        return;
    }
    // The old count decides, the lowered one is kept for the timer. With retries at 1, the first
    // refusal sees 1, stores 0 and waits 500 ms; the second sees 0 and releases the pack, so the
    // host is asked twice in total.
    const int32_t before = mDownloadRetries--;
    // Only the current pack, still being checked, is tried again; any other
    // refused pack is released at once instead of showing a download forever.
    if (before > 0 && current && mCurrentPackState == kPackChecking)
    {
        // There is one slot for a waiting pack. Another pack that still holds it would never get
        // its retry, so it is released before the slot is taken over.
        if (isTimerRunning(kDownloadRetryTimer) && mRetryProductId != productId)
            ReleaseRefusedPack(mRetryProductId);
        mRetryProductId = productId;
        startTimer(kDownloadRetryTimer, 500);
        return;
    }
    ReleaseRefusedPack(productId);
}

// Undoes what a request set up: the download mark, the wish to install and the tile. An id of 0 is
// accepted and ignored, since the retry slot may be empty.
void SoundStoreController::ReleaseRefusedPack(int32_t productId)
{
    if (productId == 0)
        return;
    SetPackDownloading(productId, false);
    mInstallAfterDownload.erase(productId);
    if (productId == mCurrentPack.product_id)
        mInstallRequested = false;
    // The tile drops its download mark even when the pack is no longer the
    // current one.
    SetTileFromDisk(productId);
}

// The tile gets the fraction as it is, while the info page treats 0 as "reset the bar". Only the
// current pack reaches the info page, because the page shows just that one.
void SoundStoreController::OnDownloadProgress(int32_t productId, float fraction)
{
    if (mView == nullptr)
        return;
    mView->SetPackProgress(GetPackName(productId), fraction);
    if (productId == mCurrentPack.product_id && productId != 0)
    {
        if (fraction != 0.0f)
            mView->SetInfoProgress(fraction);
        else
            mView->ResetInfoProgress();
    }
}

// Progress goes back to 0 both when a download starts and when it ends. The flag is set first, so
// buttons that ask for it during the refresh see the new value.
void SoundStoreController::SetPackDownloading(int32_t productId, bool downloading)
{
    mPackDownloading[productId] = downloading;
    OnDownloadProgress(productId, 0.0f);
    if (mView != nullptr)
        mView->RefreshDownloadButtons(GetPackName(productId));
}

// Withdraws the wish to install along with the download. Without that, files that still arrive for
// the current pack would be installed against the user's choice.
void SoundStoreController::CancelPackDownload(int32_t productId)
{
    if (productId == 0 || !IsPackDownloading(productId))
        return;
    mInstallAfterDownload.erase(productId);
    if (productId == mCurrentPack.product_id)
        mInstallRequested = false;
    // A request that waits for its retry has no download to stop yet.
    if (mRetryProductId == productId && isTimerRunning(kDownloadRetryTimer))
    {
        stopTimer(kDownloadRetryTimer);
        mRetryProductId = 0;
        ReleaseRefusedPack(productId);
        if (productId == mCurrentPack.product_id && mCurrentPackState != kPackChecking)
            SetCurrentPackState(kPackChecking);
        return;
    }
    // For a running download just the mark is set. The remaining clean-up is left to
    // OnDownloadFinished, which reads the mark to choose between the cancelled and the failed
    // message.
    mCancelledDownloads.insert(productId);
    if (mHost != nullptr)
        mHost->CancelStoreDownload(productId);
}

// Takes one of three paths. A failure releases the pack, a finished current pack moves on through
// the state machine so it can be heard, and a finished pack in the background is queued for
// installation.
void SoundStoreController::OnDownloadFinished(int32_t productId, bool success)
{
    const bool current = productId != 0 && productId == mCurrentPack.product_id;
    // erase returns how many entries it removed, so both sets are read and cleared in one step and
    // cannot affect a later download of the same pack.
    const bool install = mInstallAfterDownload.erase(productId) != 0;
    const bool cancelled = mCancelledDownloads.erase(productId) != 0;
    if (!success)
    {
        CLog::Log("internal", CLog::kError,
                  cancelled ? "[SoundStore] Download cancelled" : "[SoundStore] Download failed");
        SetPackDownloading(productId, false);
        if (mView != nullptr)
            mView->OnDownloadFailed(GetPackName(productId), cancelled ? kDownloadCancelledText : kDownloadFailedText);
        // Back to checking, not to none: the pack page stays filled, and a later install request
        // starts from there with a new download.
        if (current && mCurrentPackState != kPackChecking)
            SetCurrentPackState(kPackChecking);
        if (current)
            mInstallRequested = false;
        else
            UpdatePackState(productId);
        return;
    }
    CLog::Log("timing", CLog::kNotice, "[SoundStore] Download OK");
    if (current)
    {
        // The wish noted by InstallPack is handed over to the flag that AdvanceCurrentPackState
        // tests once the pack is ready.
        if (install)
            mInstallRequested = true;
        SetCurrentPackState(kPackAddingPresets);
        AddPackPresetsToDB(productId, true);
        // The mark must be gone before the state machine runs. Should it fall back to checking, a
        // mark still set would look like a running download and it would wait without end.
        SetPackDownloading(productId, false);
        AdvanceCurrentPackState();
        if (mView != nullptr && mView->IsPackPageShowing())
            mView->SelectFirstPreset();
        return;
    }
    // Not shown, so not auditioned: its install reads the presets once, from their new place.
    mPackDownloading[productId] = false;
    OnDownloadProgress(productId, 1.0f);
    mInstallQueue.push_back(productId);
    if (!isTimerRunning(kInstallQueueTimer))
        startTimer(kInstallQueueTimer, 50);
}

// Installs a pack from its tile, whether or not it is the current one. If the files are missing it
// notes the wish and starts a download; OnDownloadFinished then leads either back here through the
// queue or, for the current pack, to InstallCurrentPack. Exceptions are logged and reported here,
// so none reaches the caller.
void SoundStoreController::InstallPack(int32_t productId, const std::string& packName)
{
    if (mHost != nullptr)
        mHost->ReportEvent("Store", "Install Pack", packName);
    CTiming timing("[SoundStore] InstallPack", 2, true);
    try
    {
        // A second click while the first is being served, or on a pack already there, does
        // nothing.
        if (IsPackInstalled(productId) || IsPackDownloading(productId))
            return;
        const std::string name = GetPackName(productId);
        bool downloaded = false;
        if (IsPlainPackName(name) && !mTemporaryFolder.empty())
        {
            std::error_code error;
            // The pack's marker inside the download decides, as it does for an installed pack. The
            // overload with an error code turns an unreadable folder into "not downloaded" instead
            // of an exception.
            downloaded = fs::exists(mTemporaryFolder / name / "Presets" / (name + ".json"), error);
        }
        if (!downloaded)
        {
            mInstallAfterDownload.insert(productId);
            StartPackDownload(productId, packName, 1);
            return;
        }
        // Copying can take a while, so the tile shows the busy state during the installation too;
        // both the failure path and the success path set it again through UpdatePackState.
        SetPackTileState(productId, kTileDownloading);
        if (!InstallDownloadedPack(packName))
        {
            CLog::Log("internal", CLog::kError, "[SoundStore] Install failed");
            if (productId == mCurrentPack.product_id)
                mInstallRequested = false;
            UpdatePackState(productId);
            if (mView != nullptr)
                mView->OnDownloadFailed(GetPackName(productId), InstallFailureText());
            return;
        }
        if (productId == mCurrentPack.product_id)
        {
            SetCurrentPackState(kPackInstalled);
            mInstallRequested = false;
        }
        {
            // The rows the install drops and the pack's new ones go in one commit.
            TransactionGuard transaction(GetDatabase());
            // The installation has moved the files, so the rows that point into the temporary
            // folder are dropped first and the pack is then indexed again as visible presets at
            // its new place.
            RemoveMissingPresetRows();
            AddPackPresetsToDB(productId, false);
            transaction.Commit();
        }
        SetPackDownloading(productId, false);
        UpdatePackState(productId);
    }
    catch (const fs::filesystem_error& e)
    {
        LogInstallError(e.what());
        if (mHost != nullptr)
            mHost->ReportEvent("Store", "Download Failed", packName);
    }
    catch (...)
    {
        LogUnknownInstallError();
        if (mHost != nullptr)
            mHost->ReportEvent("Store", "Error Installing", packName);
    }
}

// Compares the download with the three target places and returns the first reason for refusal, or
// an empty text. It copies nothing, so InstallDownloadedPack can refuse a pack before the user's
// folders are touched.
std::string SoundStoreController::CheckPackPlaces(const std::string& packName, const fs::path& samplesFolder)
{
    const fs::path download = mTemporaryFolder / packName;
    const std::string database = fs::path(GetDatabasePath()).filename().string();
    const std::string marker = packName + ".json";
    // Judges a path relative to the download's Presets folder; an empty result lets it pass. A
    // path of one component lies directly in that folder, where the database and the pack markers
    // live.
    auto presetsRule = [&](const fs::path& relative) -> std::string {
        const auto first = relative.begin();
        const std::string top = first->string();
        if (std::next(first) == relative.end())
        {
            // The database and its journals; a marker that is not this pack's own.
            if (top == database || top.rfind(database + "-", 0) == 0)
                return kRefusedDatabase;
            // A marker makes its pack count as installed. A pack "Dawn" may bring Dawn.json, but
            // Dusk.json would make the store believe that "Dusk" is there as well.
            if (relative.extension() == ".json" && top != marker)
                return kRefusedOtherPack;
            return {};
        }
        // The second component is the one that counts: Bank/User/x is refused, while Bank/Lead/x
        // passes this rule.
        if (*std::next(first) == "User")
            return kRefusedUserPresets;
        return {};
    };
    std::string reason =
        CheckNewFilesOnly(download / "Presets", GetPresetsFolder(), presetsRule, kRefusedReplaces, kRefusedLink);
    const fs::path shared = download / "Shared" / packName;
    // Shared and samples are optional parts of a pack and are checked only while no reason has
    // been found, so the message names the first problem.
    if (reason.empty() && Exists(shared))
        reason = CheckNewFilesOnly(shared, GetSharedFolder() / packName, {}, kRefusedReplaces, kRefusedLink);
    const fs::path samples = download / "Samples";
    if (reason.empty() && Exists(samples) && !samplesFolder.empty())
        reason = CheckNewFilesOnly(
            samples, samplesFolder,
            [](const fs::path& relative) { return *relative.begin() == "User" ? kRefusedUserSamples : ""; },
            kRefusedReplaces, kRefusedLink);
    return reason;
}

// Moves a downloaded pack into the user's folders, by copying and then deleting the source. It
// returns false when the pack is refused or the presets cannot be copied; database rows and states
// are left to the caller.
bool SoundStoreController::InstallDownloadedPack(const std::string& packName)
{
    // Cleared on entry, so InstallFailureText cannot show the reason of an earlier pack when this
    // one fails for another cause.
    mInstallRefusal.clear();
    if (!IsPlainPackName(packName) || mTemporaryFolder.empty())
        return false;
    const fs::path download = mTemporaryFolder / packName;
    const fs::path presets = download / "Presets";
    const fs::path shared = download / "Shared" / packName;
    const fs::path samples = download / "Samples";
    try
    {
        // The link status is used, so a Presets entry that is a symlink to a folder is not
        // accepted as one.
        if (!fs::is_directory(fs::symlink_status(presets)))
            return false;
        const std::string host = kHostProductName;
        const std::string first = GetInstrumentInfo(1).mName;
        const std::string sixtieth = GetInstrumentInfo(60).mName;
        std::vector<fs::path> folders;
        // The folders are collected before they are changed, because what a directory iterator
        // does with entries added or removed meanwhile is unspecified.
        for (const auto& entry : fs::directory_iterator(presets))
            if (fs::is_directory(entry.symlink_status()))
                folders.push_back(entry.path());
        for (const fs::path& folder : folders)
        {
            const std::string name = folder.filename().string();
            // A folder whose name contains the host's name, yet is neither of the two instruments'
            // own, is merged into the first instrument's folder. The source is deleted only if the
            // copy reports success. An empty first name would make the target the Presets folder
            // itself, hence the test.
            if (name.find(host) != std::string::npos && name != sixtieth && name != first && !first.empty() &&
                CopyFolderContents(folder, presets / first))
                fs::remove_all(folder);
        }
        const fs::path samplesFolder = mHost != nullptr ? mHost->GetSamplesFolder() : fs::path();
        // A pack brings only new files into its own places: one that would
        // replace or remove anything of the user's is refused before any copy.
        mInstallRefusal = CheckPackPlaces(packName, samplesFolder);
        if (!mInstallRefusal.empty())
        {
            CLog::Log("internal", CLog::kError, "[SoundStore] Pack refused: ", packName, ": ", mInstallRefusal);
            return false;
        }
        if (!CopyNewFiles(presets, GetPresetsFolder()))
            return false;
        // With the source gone the pack no longer counts as downloaded, and its hidden rows point
        // at missing files, which is how RemoveMissingPresetRows recognises them.
        fs::remove_all(presets);
        if (Exists(shared) && CopyNewFiles(shared, GetSharedFolder() / packName))
            fs::remove_all(shared);
        if (Exists(samples) && !samplesFolder.empty() && CopyNewFiles(samples, samplesFolder))
            fs::remove_all(samples);
        return true;
    }
    catch (const fs::filesystem_error& e)
    {
        LogInstallError(e.what());
        return false;
    }
}

std::string SoundStoreController::InstallFailureText() const
{
    return mInstallRefusal.empty() ? std::string(kInstallFailedText) : mInstallRefusal;
}

// Indexes a pack's presets from the installed place if its marker is there, otherwise from the
// download. hidden marks rows that belong to the store alone; the browser reloads only when they
// are to be visible. For an installed pack the walk covers the whole presets folder, not just the
// files this pack brought.
void SoundStoreController::AddPackPresetsToDB(int32_t productId, bool hidden)
{
    CTiming timing("[SoundStore] AddPackPresetsToDB " + std::to_string(productId), 2, true);
    try
    {
        fs::path folder;
        if (IsPackInstalled(productId))
            folder = GetPresetsFolder();
        else if (const std::string name = GetPackName(productId); IsPlainPackName(name) && !mTemporaryFolder.empty())
            folder = mTemporaryFolder / name / "Presets";
        if (!folder.empty() && fs::is_directory(folder))
        {
            CTiming walk("[SoundStore] Processing Files " + std::to_string(productId), 2, true);
            // GetVisibilityCondition compares stored paths with the canonical temporary folder, so
            // the walk has to start from a canonical path too; otherwise hidden presets would not
            // be recognised behind a symlink.
            const std::string root = GetCanonicalPath(folder.string(), true);
            PresetIndexer indexer(GetDatabase());
            std::vector<fs::path> entries;
            // Only real folders are taken. Files at the top, such as the pack's marker, and
            // symlinks are left out.
            for (const auto& entry : fs::directory_iterator(root))
                if (fs::is_directory(entry.symlink_status()))
                    entries.push_back(entry.path());
            // A pack brings thousands of presets: one commit for all of them.
            TransactionGuard transaction(GetDatabase());
            for (const fs::path& entry : entries)
            {
                ExistingPresetRows existing;
                indexer.ProcessPresetsFiles(entry.string(), true, existing, {}, false, hidden);
            }
            transaction.Commit();
        }
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log("internal", CLog::kError, "Error when adding presets from downloaded pack:", e.what());
    }
    // Runs even when there was nothing to index or a file error was caught, so the lists and
    // mStoreRows match the database as it now is.
    BuildSearchQuery();
    if (!hidden)
        ReloadAfterDatabaseEdit();
}

// Limited to the scope's instruments, so rows of instruments this browser does not handle stay,
// even if their files are missing.
void SoundStoreController::RemoveMissingPresetRows()
{
    PresetIndexer(GetDatabase()).RemoveMissingPresets(BuildInstrumentCondition(GetScope().mInstrumentKeys, true));
    ReloadAfterDatabaseEdit();
}

// ---------------------------------------------------------------- opening and overrides

void SoundStoreController::SetStoreOpen(bool open)
{
    if (!open)
    {
        startTimer(kStoreCloseTimer, 20);
        return;
    }
    stopTimer(kStoreCloseTimer);
    const bool wasOpen = mStoreOpen;
    mStoreOpen = true;
    // Done once in the controller's life, so packs that arrive while it lives can still be marked
    // as new.
    if (!mNewFlagsCleared)
    {
        mNewFlagsCleared = true;
        GetDatabase().Execute("UPDATE `Purchasable_Packs` SET is_new = 0");
    }
    BuildSearchQuery();
    if (IsSetupRunning())
        startTimer(kSetupWaitTimer, 250);
    // A reopening before the close ran keeps what was remembered.
    if (!wasOpen)
    {
        if (mHost != nullptr)
            mHost->OnStoreOpening();
        mPresetBeforeStoreIsTemporary = mHost != nullptr && mHost->IsPresetModified();
        mPresetBeforeStore.clear();
        mPlaylistPresetBeforeStore = mHost != nullptr ? mHost->GetPlaylistPresetName() : std::string();
        mRestorePlaylistSelection = !mPlaylistPresetBeforeStore.empty();
        // Compared on closing: an unchanged count shows that no preset was loaded in between, and
        // the sound is then left alone.
        mLoadsBeforeStore = GetAppliedLoadCount();
        if (mPresetBeforeStoreIsTemporary)
        {
            // Edits not yet saved would be lost by an audition, so the state goes to a temporary
            // file. If that returns no file name, the flag is withdrawn and the loaded preset's
            // own file is remembered instead.
            mPresetBeforeStore = mHost->SaveStateToTemporaryFile();
            mPresetBeforeStoreIsTemporary = !mPresetBeforeStore.empty();
        }
        // The file is what reloads; a playlist name alone would not load.
        if (!mPresetBeforeStoreIsTemporary)
            mPresetBeforeStore = AdoptLoadedPreset();
    }
    const int64_t count = GetDatabase().QueryInteger("SELECT COUNT(DISTINCT pp.product_id) FROM Purchasable_Packs pp");
    // Stored only for a browser on show: the page compares it to mark new packs.
    if (mHost != nullptr && GetBrowserPanel() != nullptr)
        mHost->SetPreferenceValue(kPacksViewedPreference, static_cast<float>(count));
    if (mView != nullptr)
        mView->SetStoreInitializing(count == 0);
    // Only a real opening starts without a selection; a reopening keeps the pack the user was
    // looking at.
    if (!wasOpen)
        mSelectedPacksController->ClearSelection(false);
    if (mHost != nullptr)
        mHost->ReportEvent("Store", "Open", "");
}

// True if the held preset's bank is still selected in the filter but no longer among the banks. A
// bank that was not selected gives false, since its absence then says nothing about a deletion.
bool SoundStoreController::IsHeldPresetBankDeleted()
{
    std::string bank = mHost != nullptr ? mHost->GetHeldPresetBank() : std::string();
    if (bank.empty())
        bank = GetCurrentPreset().mPackName;
    if (bank.empty() || !GetPacksFilter().IsItemSelected(bank))
        return false;
    const std::vector<std::string> banks = GetPacksList(0);
    return std::find(banks.begin(), banks.end(), bank) == banks.end();
}

// Brings back the sound from before the store, unless nothing was loaded or its bank is gone, and
// then forgets what was remembered. The last part runs in all cases, so the next opening starts
// afresh.
void SoundStoreController::RestorePresetBeforeStore()
{
    if (GetAppliedLoadCount() == mLoadsBeforeStore)
    {
        // Nothing was auditioned: the sound is still the one before the store.
    }
    else if (IsHeldPresetBankDeleted())
    {
        // Nothing to go back to: the bank went while the store was open.
    }
    else if (!mPresetBeforeStore.empty() || mRestorePlaylistSelection)
    {
        if (mPresetBeforeStoreIsTemporary)
        {
            if (mHost != nullptr)
                mHost->LoadPresetFile(mPresetBeforeStore, true);
        }
        else if (!mPresetBeforeStore.empty())
            LoadPresetFromPath(mPresetBeforeStore);
        // The playlist entry is selected after the file is loaded, so the selection refers to the
        // sound already restored.
        if (mRestorePlaylistSelection && mHost != nullptr)
            mHost->SelectPlaylistPreset(mPlaylistPresetBeforeStore);
    }
    // The saved state has served its purpose even if it was not loaded, so the file goes here and
    // does not pile up.
    if (mPresetBeforeStoreIsTemporary)
        RemoveIfExists(mPresetBeforeStore);
    mPresetBeforeStore.clear();
    mPresetBeforeStoreIsTemporary = false;
    mPlaylistPresetBeforeStore.clear();
    mRestorePlaylistSelection = false;
}

void SoundStoreController::timerCallback(int timerId)
{
    // Nothing may be thrown out of a timer callback into the message loop, so a failure ends this
    // tick with a log entry.
    try
    {
        switch (timerId)
        {
        case kStoreCloseTimer:
            stopTimer(kStoreCloseTimer);
            // The pack is let go before mStoreOpen changes and before the sound is restored. From
            // mStoreOpen = false on, stepping goes to the browser's own list and downloaded
            // presets are hidden again.
            SetCurrentPackState(kPackNone);
            mStoreOpen = false;
            mSearchText.clear();
            if (mView != nullptr)
                mView->ClearSearchBar();
            mSelectedPacksController->ClearSelection(false);
            RestorePresetBeforeStore();
            break;
        case kDownloadRetryTimer:
        {
            stopTimer(kDownloadRetryTimer);
            // Reads the slot and empties it in one step. An id left there would make
            // AdvanceCurrentPackState believe that a retry is still pending.
            const int32_t refused = std::exchange(mRetryProductId, 0);
            // The user may have chosen another pack during the wait. The request is then given up,
            // so its tile does not go on showing a download.
            if (mCurrentPackState == kPackChecking && refused == mCurrentPack.product_id)
                StartPackDownload(mCurrentPack.product_id, mCurrentPack.name, mDownloadRetries);
            else
                ReleaseRefusedPack(refused);
            break;
        }
        case kInstallQueueTimer:
            if (!mInstallQueue.empty())
            {
                // One pack is handled per tick, which lets the interface react in between. The id
                // leaves the queue before the work starts, so a pack that throws is not tried
                // again on each tick.
                const int32_t id = mInstallQueue.front();
                mInstallQueue.pop_front();
                InstallPack(id, GetPackName(id));
            }
            if (mInstallQueue.empty())
                stopTimer(kInstallQueueTimer);
            break;
        case kSetupWaitTimer:
            // Polls every 250 ms until the set-up is over and then fills the lists once; a store
            // closed in the meantime ends the polling.
            if (!mStoreOpen)
                stopTimer(kSetupWaitTimer);
            else if (!IsSetupRunning())
            {
                stopTimer(kSetupWaitTimer);
                BuildSearchQuery();
            }
            break;
        case kStepPresetTimer:
            stopTimer(kStepPresetTimer);
            if (mView != nullptr)
            {
                // The row is read when the timer fires and checked against mStoreRows, since the
                // list may have been refilled during the wait. Presets that are not allowed can be
                // highlighted but are not loaded.
                const int row = mView->GetHighlightedRow();
                if (row >= 0 && row < static_cast<int>(mStoreRows.size()) && mStoreRows[size_t(row)].allowed &&
                    !mStoreRows[size_t(row)].path.empty())
                {
                    mView->SelectRow(row);
                    LoadPresetFromPath(mStoreRows[size_t(row)].path);
                }
            }
            break;
        default:
            break;
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "[SoundStore] timer ", timerId, ": ", e.what());
    }
}

// Moves the highlight and puts off the load by a second. Each step restarts the timer, so running
// through the list loads just the row where the user stops. The result is -1 in every case, as no
// preset of the browser's list was loaded.
int SoundStoreController::StepStoreList(int step)
{
    if (mView == nullptr)
        return -1;
    int current = mView->GetHighlightedRow();
    if (current < 0)
        current = mView->GetSelectedRow();
    const int count = static_cast<int>(mStoreRows.size());
    int next = 0;
    // With three rows and row 2 highlighted, a step of 1 gives 3 and is ignored: the list does not
    // wrap. With no row marked, a step forward starts at row 0 and a step back does nothing.
    if (current >= 0)
        next = current + step;
    else if (step < 0)
        return -1;
    if (next < 0 || next >= count)
        return -1;
    mView->HighlightRow(next);
    startTimer(kStepPresetTimer, 1000);
    return -1;
}

int SoundStoreController::LoadNextPreset()
{
    return mStoreOpen ? StepStoreList(1) : PresetBrowserModel::LoadNextPreset();
}

int SoundStoreController::LoadPreviousPreset()
{
    return mStoreOpen ? StepStoreList(-1) : PresetBrowserModel::LoadPreviousPreset();
}

int SoundStoreController::SelectPreviousPreset()
{
    return LoadPreviousPreset();
}

int SoundStoreController::SelectNextPreset()
{
    return LoadNextPreset();
}

// Tells the caller whether the store took the step. That is so whenever the store is open, even at
// the end of its list, which keeps the browser's own list from moving in its place.
bool SoundStoreController::StepOwnPresetList(int direction)
{
    if (!mStoreOpen)
        return false;
    StepStoreList(direction < 0 ? -1 : 1);
    return true;
}

// While the store is open, hidden presets count as visible if they lie in this controller's
// temporary folder, which is what makes a download audible. With flag set, or without that folder,
// hidden rows stay out.
BoundQuery SoundStoreController::GetVisibilityCondition(bool flag)
{
    if (mStoreOpen && !flag && Exists(mTemporaryFolder))
    {
        std::error_code error;
        const fs::path canonical = fs::canonical(mTemporaryFolder, error);
        if (!error)
            return BoundQuery{"(pi.hide_in_browser = 0 OR pi.file_path LIKE ? ESCAPE '\\')",
                              {EscapeLike(canonical.string()) + "/%"}};
        LogFolderError("init", "SoundStoreController: temporary directory error: ", error.message());
    }
    return BoundQuery{"(pi.hide_in_browser = 0)", {}};
}

// ---------------------------------------------------------------- the current pack

bool SoundStoreController::IsCurrentPackDownloaded()
{
    return IsPlainPackName(mCurrentPackName) && !mTemporaryFolder.empty() &&
           Exists(mTemporaryFolder / mCurrentPackName / "Presets" / (mCurrentPackName + ".json"));
}

bool SoundStoreController::IsCurrentPackInstalled()
{
    // The test pack lives in the shared folder; a catalogue's pack of the
    // same name is installed like any other.
    return (IsPlainPackName(mCurrentPackName) && Exists(GetPresetsFolder() / (mCurrentPackName + ".json"))) ||
           (mCurrentPackName == kTestPackName && Exists(GetSharedFolder() / kTestPackName / "properties.json"));
}

// Setting the state already held does nothing, so the view gets no repeated signals; ChangeState
// itself does not check this.
void SoundStoreController::SetCurrentPackState(int32_t state)
{
    if (state != mCurrentPackState)
        ChangeState(state, true);
}

// The one place that assigns the state. signals = false still updates the count, price and tile,
// but leaves the page's download display alone, for a pack that needed no download.
void SoundStoreController::ChangeState(int32_t state, bool signals)
{
    const int32_t old = mCurrentPackState;
    mCurrentPackState = state;
    // Without a pack its record and name go too. An empty name also makes the next selection count
    // as new, even if it is the same pack again.
    if (state == kPackNone)
    {
        mCurrentPack = SoundStoreItem();
        mCurrentPackName.clear();
    }
    if (mView != nullptr)
    {
        if (signals)
        {
            // The download display spans downloading and adding presets: it goes on when the
            // download starts, stays on between the two, and goes off on leaving the second, or on
            // leaving the first for any other state.
            if (old == kPackAddingPresets || (old == kPackDownloading && state != kPackAddingPresets))
                mView->SetPackDownloading(false);
            else if (state == kPackDownloading)
            {
                mView->ResetInfoProgress();
                mView->SetPackDownloading(true);
            }
        }
        mView->UpdateInfoCountAndPrice(state);
    }
    UpdateCurrentPackTile();
}

// Carries the current pack as far as it can go without waiting: checking, adding presets, ready,
// installed. It returns where something else must happen first, such as a download or the user's
// request, and is called again afterwards. States without a case here simply return.
void SoundStoreController::AdvanceCurrentPackState()
{
    for (;;)
    {
        switch (mCurrentPackState)
        {
        case kPackChecking:
        {
            const bool downloaded = IsCurrentPackDownloaded();
            if (IsPackDownloading(mCurrentPack.product_id))
            {
                // Its download already runs (or waits for its retry): no
                // second request, which the service would refuse anyway.
                if (mRetryProductId != mCurrentPack.product_id)
                {
                    if (mInstallAfterDownload.count(mCurrentPack.product_id) != 0)
                        mInstallRequested = true;
                    SetCurrentPackState(kPackDownloading);
                }
                return;
            }
            if (!downloaded && !IsCurrentPackInstalled())
            {
                StartPackDownload(mCurrentPack.product_id, mCurrentPack.name, 1);
                return;
            }
            // Rows already listed mean the presets were indexed earlier, so the walk is skipped.
            // Presets from a download go in as hidden, installed ones as visible.
            if (mStoreRows.empty())
                AddPackPresetsToDB(mCurrentPack.product_id, downloaded);
            ChangeState(kPackAddingPresets, false);
            break;
        }
        case kPackAddingPresets:
            ChangeState(kPackReadyToInstall, true);
            break;
        case kPackReadyToInstall:
            if (!IsCurrentPackInstalled())
            {
                // InstallCurrentPack sets the following state itself, so the loop ends here
                // whether or not the installation went well.
                if (mInstallRequested)
                    InstallCurrentPack();
                return;
            }
            // The pack is installed and its download is still there. The copy is removed together
            // with its rows, which would otherwise show each preset twice while the store is open.
            if (IsCurrentPackDownloaded())
            {
                RemoveDownloadedCopy(mCurrentPackName);
                RemoveMissingPresetRows();
            }
            SetCurrentPackState(kPackInstalled);
            mInstallRequested = false;
            return;
        default:
            return;
        }
    }
}

// The name is joined to a path that is then deleted, so it must be one plain component; "..", for
// instance, would lead out of the temporary folder. The pack's own folder stays, emptied of the
// three parts.
void SoundStoreController::RemoveDownloadedCopy(const std::string& name)
{
    if (!IsPlainPackName(name) || mTemporaryFolder.empty())
        return;
    RemoveIfExists(mTemporaryFolder / name / "Presets");
    RemoveIfExists(mTemporaryFolder / name / "Samples");
    RemoveIfExists(mTemporaryFolder / name / "Shared" / name);
}

// Handles the request to install the pack on show. If its files are not there yet, it notes the
// wish in mInstallRequested and AdvanceCurrentPackState comes back here once the pack is ready;
// otherwise it installs at once.
void SoundStoreController::InstallCurrentPack()
{
    CTiming timing("[SoundStore] InstallCurrentPack", 2, true);
    // Declared outside the try block so that the handler at the end can still report the name.
    std::string packName;
    try
    {
        packName = GetPackName(mCurrentPack.product_id);
        if (mCurrentPackState == kPackDownloading || isTimerRunning(kDownloadRetryTimer))
        {
            mInstallRequested = true;
            return;
        }
        const bool downloaded = IsCurrentPackDownloaded();
        if (!downloaded && !IsCurrentPackInstalled())
        {
            mInstallRequested = true;
            // Files gone behind the store's back: check again from the start,
            // which asks for the download, instead of waiting in "ready".
            if (mCurrentPackState == kPackReadyToInstall)
                SetCurrentPackState(kPackChecking);
            AdvanceCurrentPackState();
            return;
        }
        const bool installing = mCurrentPackState == kPackReadyToInstall && !IsCurrentPackInstalled();
        // The installation adds the pack's presets from their new place: no
        // reading them into the temporary rows just before.
        if (mStoreRows.empty() && !installing)
            AddPackPresetsToDB(mCurrentPack.product_id, downloaded);
        // Installation starts from the ready state only. The other states either get there through
        // AdvanceCurrentPackState or are already past it.
        if (mCurrentPackState != kPackReadyToInstall)
            return;
        if (!installing)
        {
            SetCurrentPackState(kPackInstalled);
            mInstallRequested = false;
            return;
        }
        if (InstallDownloadedPack(mCurrentPackName))
        {
            SetCurrentPackState(kPackInstalled);
            // The rows of the temporary copy go before the installed files are indexed, so the
            // preset list does not hold both.
            RemoveMissingPresetRows();
            AddPackPresetsToDB(mCurrentPack.product_id, false);
            mInstallRequested = false;
            if (mHost != nullptr)
                mHost->ReportEvent("Store", "Install Current Free Pack", packName);
        }
        else
        {
            CLog::Log("internal", CLog::kError, "[SoundStore] Install failed");
            // The refused pack can still be heard from its download.
            if (mStoreRows.empty())
                AddPackPresetsToDB(mCurrentPack.product_id, downloaded);
            mInstallRequested = false;
            if (mView != nullptr)
                mView->OnDownloadFailed(mCurrentPackName, InstallFailureText());
        }
    }
    catch (...)
    {
        LogUnknownInstallError();
        if (mHost != nullptr)
            mHost->ReportEvent("Store", "Error when installing current pack", packName);
    }
}

// Entry point for a click on a pack. It makes sure that just one list has a selection, loads the
// pack's record and hands over to the state machine. Filters that are not pack lists go on to the
// browser's usual handling.
void SoundStoreController::PurchasablePackSelected(SmartFilledController& filter)
{
    if (!IsPackList(filter))
    {
        PresetBrowserModel::OnFilterChanged(filter);
        return;
    }
    CTiming timing("[SoundStore] PurchasablePackSelected", 2, true);
    auto& list = static_cast<PurchasablePacksController&>(filter);
    if (!list.HasSelection())
    {
        // The preset list is emptied before the state drops to none, which also clears the current
        // pack's record and name.
        FillPackPresetList();
        SetCurrentPackState(kPackNone);
        return;
    }
    // The list used before gives up its selection, and the pointer moves on before
    // FillPackPresetList runs, since that reads the selection through it.
    if (mSelectedPacksController != &list)
    {
        mSelectedPacksController->ClearSelection(false);
        mSelectedPacksController = &list;
    }
    if (!mStoreOpen)
    {
        list.ClearSelection(false);
        return;
    }
    const std::string name = *list.GetSelectedItems().begin();
    // A click on the pack already shown just opens its page again; running the steps below once
    // more would reset its state and could start another download.
    if (name != mCurrentPackName)
    {
        mCurrentPackName = name;
        if (mHost != nullptr)
            mHost->ReportEvent("Store", "Selected", name);
        // The descriptor is read first because it may write the very row that
        // InitCurrentPresetPackInfo loads, when the test pack is the one selected.
        ReadPackDescriptor();
        InitCurrentPresetPackInfo();
        if (mCurrentPackState != kPackChecking)
            SetCurrentPackState(kPackChecking);
        // The wish belonged to the previous pack. One noted for the new pack is kept in
        // mInstallAfterDownload and is picked up again by AdvanceCurrentPackState.
        mInstallRequested = false;
    }
    else
    {
        FillPackPresetList();
        if (mView != nullptr)
        {
            mView->OpenPackPage();
            mView->SelectFirstPreset();
        }
        return;
    }
    FillPackPresetList();
    if (mView != nullptr)
    {
        mView->OpenPackPage();
        mView->SelectFirstPreset();
    }
    // Comes last, after the page is open, so that the page receives the state changes and any
    // download display that follow.
    AdvanceCurrentPackState();
}

// The current pack's tile follows its state in memory, the tiles of other packs follow what is on
// disk.
void SoundStoreController::UpdatePackState(int32_t productId)
{
    if (productId != 0 && productId == mCurrentPack.product_id)
        UpdateCurrentPackTile();
    else
        SetTileFromDisk(productId);
}

void SoundStoreController::SetTileFromDisk(int32_t productId)
{
    SetPackTileState(productId, IsPackInstalled(productId) ? kTileInstalled : kTileAvailable);
}

void SoundStoreController::UpdateCurrentPackTile()
{
    // With no current pack there is no tile to draw, and in the none state the record has just
    // been cleared.
    if (mCurrentPack.product_id == 0 || mCurrentPackState == kPackNone)
        return;
    SetPackTileState(mCurrentPack.product_id,
                     mCurrentPackState == kPackInstalled ? kTileInstalled : kTileAvailable);
}

void SoundStoreController::SetPackTileState(int32_t productId, int32_t tileState)
{
    int32_t& stored = mPackTileStates[productId];
    const int32_t previous = stored;
    stored = tileState;
    // The info page is redrawn only on a real change and only for the pack it shows. The tile's
    // own button is set on each call, so a tile that was rebuilt meanwhile gets its state back.
    if (previous != tileState && productId == mCurrentPack.product_id && productId != 0)
    {
        mCurrentPack.state = tileState;
        if (mView != nullptr)
        {
            mView->SetInfoActionButton(tileState);
            mView->UpdateInfoCountAndPrice(mCurrentPackState);
        }
    }
    if (mView != nullptr)
        mView->SetPackActionState(GetPackName(productId), tileState);
}

int32_t SoundStoreController::GetPackTileState(int32_t productId) const
{
    const auto found = mPackTileStates.find(productId);
    // 0 stands for a pack whose state has not been set yet. The lookup adds no entry to the map.
    return found == mPackTileStates.end() ? 0 : found->second;
}

// Refills the lists and then lets the current pack continue from the state it is in, for example
// after the catalogue has changed.
void SoundStoreController::RefreshStoreAndCurrentPack()
{
    BuildSearchQuery();
    if (mCurrentPack.product_id != 0)
        AdvanceCurrentPackState();
}

} // namespace Quarvin::JuceQuarvinLib
