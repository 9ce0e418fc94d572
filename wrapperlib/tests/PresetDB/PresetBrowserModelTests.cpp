/*
 * Runs PresetBrowserModel against real preset files and a SQLite database in scoped folders,
 * checking its list, filters, stepping, loads and edits. A fixture writes four presets, and a
 * recording load target stands in for the synthesizer, so a test reads back what the model asked
 * for. A model is constructed on the database path, initialized, and then shows its rows once
 * ProcessDatabaseChanges has taken in the set-up. Files that a test wants listed are therefore
 * written before the model is made. Views, panels and playlists are attached as plain pointers and
 * detached before they go out of scope.
 */
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/PacksController.h"
#include "PresetDB/PlaylistController.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetSchema.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;
namespace fs = std::filesystem;

namespace
{
// Records what the model asks of its load target. LoadPreset stores the preset and slot before it
// answers with mAccept, so a refused load still adds an entry to mLoaded. A test that wants to
// show that nothing reached the target must therefore clear the list first or compare its size.
// Slot 0 stands for the whole instrument, slots 1 and 2 for the parts of a host preset.
class RecordingLoadTarget : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t slot) override { mUndoSlots.push_back(slot); }
    PresetData GetCurrentPreset() override { return mCurrent; }
    void MarkPartModified(uint32_t slot) override { mModifiedSlots.push_back(slot); }
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool IsPresetInfoEdited() override { return mInfoEdited; }
    bool LoadPreset(const PresetData& preset, uint32_t slot) override
    {
        mLoaded.push_back(preset);
        mSlots.push_back(slot);
        return mAccept;
    }
    std::vector<PresetData> mLoaded;
    std::vector<uint32_t> mSlots;
    std::vector<uint32_t> mUndoSlots;
    std::vector<uint32_t> mModifiedSlots;
    // Handed out by GetCurrentPreset. Part loads build on it, so a test fills it to choose the
    // host preset that a part is put into or taken out of.
    PresetData mCurrent;
    bool mAccept = true;
    bool mSoundDesign = false;
    bool mInfoEdited = false;
};

// Gives the names in the model's row order, so one comparison checks both which presets are listed
// and how they are sorted.
std::vector<std::string> Names(const PresetBrowserModel& model)
{
    std::vector<std::string> names;
    for (const auto& row : model.GetRows())
        names.push_back(row.mId.mName);
    return names;
}

// Two factory presets lie in Bank A and two user presets in Bank B. Sorted by name they are Alpha
// 0, Beta 1, Delta 2 and Gamma 3, and the row numbers used in the tests rest on that order. Each
// has its own volume, from 0.1 to 0.4, which tells from a loaded preset which file was read.
// Adding a preset here shifts the counts and indices expected throughout.
class PresetBrowserModelTests : public ::testing::Test
{
protected:
    PresetBrowserModelTests() : mFolder("model")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"), 0.1f);
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo"), 0.2f);
        WritePreset(mFolder.Path(), MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"), 0.3f);
        WritePreset(mFolder.Path(), MakeId("Delta", "Bank B", false, "Bass", "Sub", "Cy"), 0.4f);
    }

    // Makes a model whose list is ready to use. WaitForSetup has to come before
    // ProcessDatabaseChanges, since with a worker the result could otherwise still be on its way
    // and the call would have nothing to report. That call must return true even for a model that
    // shares a set-up done by another one. The model keeps a plain pointer to mTarget, which
    // outlives it because tests hold their models as locals.
    std::unique_ptr<PresetBrowserModel> MakeModel(bool useWorker)
    {
        auto model = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        model->Initialize(useWorker);
        model->WaitForSetup();
        EXPECT_TRUE(model->ProcessDatabaseChanges());
        return model;
    }

    ScopedFolder mFolder;
    RecordingLoadTarget mTarget;
};
} // namespace

TEST_F(PresetBrowserModelTests, SetUpOnAWorkerFillsTheResultList)
{
    auto model = MakeModel(true);
    EXPECT_EQ(Names(*model), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    // The first call, inside MakeModel, already took the set-up's result in; with no change since
    // then a further call reports nothing new.
    EXPECT_FALSE(model->ProcessDatabaseChanges());
    // A second instance finds the database filled and changes nothing.
    PresetBrowserModel second(mFolder.DatabasePath(), &mTarget);
    // The version is known before Initialize is called, so the constructor has already opened the
    // database.
    EXPECT_EQ(second.GetOpenedSchemaVersion(), 35);
    second.Initialize(false);
    second.ProcessDatabaseChanges();
    EXPECT_EQ(second.GetRows().size(), 4u);
}

// Instances of one process share the set-up of their database: the files
// are read once, not once per instance (a project opens many).
TEST_F(PresetBrowserModelTests, ModelsOfOneDatabaseShareOneSetUpWhileAnyExists)
{
    auto first = MakeModel(true);
    ASSERT_EQ(first->GetRows().size(), 4u);
    // The fifth file is on disk before the second model starts. A repeated walk over the files
    // would therefore show as 5 rows instead of 4.
    WritePreset(mFolder.Path(), MakeId("Epsilon", "Bank B", false, "Pad", "Wide", "Ada"), 0.5f);

    auto second = MakeModel(true);
    EXPECT_EQ(second->GetRows().size(), 4u) << "the files were read a second time";
    EXPECT_FALSE(second->ProcessDatabaseChanges());
    // Nothing is left for the browser's timer to take in.
    EXPECT_TRUE(first->IsSetupSettled());
    EXPECT_TRUE(second->IsSetupSettled());

    // Once no model holds it, the next one reads the files again.
    first.reset();
    // Both models have to go. While one of them lives, the next model would share the old set-up
    // and still list 4 presets, without Epsilon.
    second.reset();
    EXPECT_EQ(MakeModel(true)->GetRows().size(), 5u);
}

TEST_F(PresetBrowserModelTests, SearchAndFiltersNarrowTheListAndASearchLoadsItsPreset)
{
    auto model = MakeModel(false);
    model->SetFilterItemSelected(FilterKind::kTypes, "Bass", true);
    EXPECT_EQ(Names(*model), (std::vector<std::string>{"Alpha", "Delta"}));
    model->SetSearchText("del");
    ASSERT_EQ(Names(*model), std::vector<std::string>{"Delta"});

    // The index counts in the narrowed list: Delta is row 0 here but row 2 of the full list. The
    // volume of 0.4 below shows that the values came from Delta's own file, and the single undo
    // entry for slot 0 that the whole instrument was meant.
    EXPECT_EQ(model->LoadPresetFromIndex(0), PresetLoadResult::kLoaded);
    ASSERT_EQ(mTarget.mLoaded.size(), 1u);
    EXPECT_EQ(mTarget.mLoaded[0].mId.mName, "Delta");
    EXPECT_FLOAT_EQ(mTarget.mLoaded[0].mValues.at("Volume"), 0.4f);
    EXPECT_EQ(mTarget.mUndoSlots, std::vector<uint32_t>{0});
    EXPECT_EQ(model->GetCurrentIndex(), 0);

    // The load is remembered: the recently played list holds it.
    model->ClearFilterSelections();
    ResultRequest recent;
    recent.mRecentOnly = true;
    model->SetRequest(recent);
    EXPECT_EQ(Names(*model), std::vector<std::string>{"Delta"});

    // The counts do not follow the recently-played restriction: the list holds one row at this
    // point, yet Bass still counts 2 presets, Alpha and Delta.
    const auto types = model->GetFilterItems(FilterKind::kTypes);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].mName, "Bass");
    EXPECT_EQ(types[0].mCount, 2);
}

// The demo's model selector: a preset saved on a VS value (the save stores
// the model its selector names, the third) is listed under that model's name
// by the instruments filter, which narrows the list to it. A file that stores
// no index (-1, as older writers did) is listed the same: the walk works the
// index out from the value.
class StoredModelIndex : public PresetBrowserModelTests, public ::testing::WithParamInterface<int32_t>
{
};

// Runs once with the stored index 2 and once with -1. DeriveVariationIndex first shows that the
// value 0.9 belongs to index 2, then the parameter replaces that index in the file. Both runs
// expect the same listing, so the filter must not depend on the stored number being present.
TEST_P(StoredModelIndex, APresetSavedOnAVsModelIsListedUnderItsModel)
{
    PresetData vector;
    vector.mId = MakeId("Sweep", "Bank B", false, "Pad", "Wide", "Ada");
    vector.mValues["SYNTH_MODE"] = 0.9f;
    ASSERT_TRUE(DeriveVariationIndex(vector));
    ASSERT_EQ(vector.mId.mVariationIndex, 2);
    vector.mId.mVariationIndex = GetParam();
    // Written by hand instead of with WritePreset, so that the stored index is exactly the
    // parameter. The bank folder exists already because the fixture put Gamma there. The unnamed
    // stream closes at the end of the statement, so the file is complete before the model walks
    // the folder.
    std::ofstream(mFolder.Path() / "Solvane X3" / "User" / "Bank B" / "Sweep.preset", std::ios::binary)
        << WritePresetDataToString(vector);
    auto model = MakeModel(false);
    ASSERT_TRUE(model->GetFilter(FilterKind::kVariations).IsEnabled());
    std::vector<std::pair<std::string, int>> items;
    for (const auto& item : model->GetFilterItems(FilterKind::kVariations))
        items.emplace_back(item.mName, item.mCount);
    // The presets without the selector play the classic model.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"Solvane 5", 4}, {"Solvane VS", 1}}));
    model->SetFilterItemSelected(FilterKind::kVariations, "Solvane VS", true);
    EXPECT_EQ(Names(*model), std::vector<std::string>{"Sweep"});
    ASSERT_EQ(model->LoadPresetFromIndex(0), PresetLoadResult::kLoaded);
    EXPECT_FLOAT_EQ(mTarget.mLoaded.at(0).mValues.at("SYNTH_MODE"), 0.9f);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so -1 cannot be
// printed as it is. The two runs are called Index2 and None.
INSTANTIATE_TEST_SUITE_P(Stored, StoredModelIndex, ::testing::Values(2, -1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param < 0 ? std::string("None") : "Index" + std::to_string(info.param);
                         });

namespace
{
// Keeps the callbacks of a panel as texts in one list. The order between different callbacks can
// then be compared directly, which separate counters could not show.
class PresetBrowserModelRecordingPanel : public IBrowserPanel
{
public:
    void OnFiltersReset() override { mEvents.push_back("reset"); }
    void SelectCurrentRow() override { mEvents.push_back("select"); }
    void OnResultsChanged() override { mEvents.push_back("results"); }
    void SetSelectedIndex(int index) override { mEvents.push_back("row " + std::to_string(index)); }
    std::vector<std::string> mEvents;
};
} // namespace

// "My Banks" lists the user banks only; a reset keeps its choice and the
// result list unless it is asked to clear it too.
TEST_F(PresetBrowserModelTests, ResettingTheFiltersKeepsMyBanksUnlessAskedAndOnlyThenRunsTheResults)
{
    auto model = MakeModel(false);
    PacksController& myBanks = model->GetUserPacksFilter();
    EXPECT_EQ(myBanks.GetItems(), std::vector<std::string>{"Bank B"});
    myBanks.SetSelectedItems({"Bank B"}, true);
    model->SetFilterItemSelected(FilterKind::kTypes, "Bass", true);
    model->GetFilter(FilterKind::kTags).SetSelectedItems({"warm"}, false);
    model->SetSearchText("del");
    ASSERT_EQ(Names(*model), std::vector<std::string>{"Delta"});
    PresetBrowserModelRecordingPanel panel;
    // Attached only after the filters are set, so the events recorded below come from the resets
    // alone.
    model->SetBrowserPanel(&panel);

    model->ResetFilters(false);
    EXPECT_EQ(panel.mEvents, (std::vector<std::string>{"reset", "select"})) << "no new results";
    // The type choice and the search text are gone, but the rows are still those of the last run.
    // The list shows Delta until something runs the results again.
    EXPECT_EQ(Names(*model), std::vector<std::string>{"Delta"});
    EXPECT_FALSE(model->GetTypesFilter().HasSelection());
    EXPECT_TRUE(model->GetSearchText().empty());
    EXPECT_EQ(myBanks.GetSelectionCount(), 1);
    EXPECT_EQ(model->GetFilter(FilterKind::kTags).GetSelectionCount(), 1) << "the tags stay";

    panel.mEvents.clear();
    model->ResetFilters(true);
    EXPECT_EQ(myBanks.GetSelectionCount(), 0);
    // The order matters to the panel: it hears of the reset first, gets the new results in
    // between, and is told to select the current row last, when the rows it selects from are in
    // place.
    EXPECT_EQ(panel.mEvents.front(), "reset");
    EXPECT_EQ(panel.mEvents.back(), "select");
    EXPECT_NE(std::find(panel.mEvents.begin(), panel.mEvents.end(), "results"), panel.mEvents.end());
    // The first reset kept the tag choice, so it is cleared by hand here. The four rows expected
    // next then do not depend on what the full reset does with tags.
    model->GetFilter(FilterKind::kTags).SetSelectedItems({}, true);
    EXPECT_EQ(Names(*model).size(), 4u);
    // The panel was declared after the model and is destroyed before it, so the model must let go
    // of the pointer first.
    model->SetBrowserPanel(nullptr);
}

// Instrument rows by display name or name; unknown names are skipped; a
// reset leaves the browser showing exactly the names registered.
TEST_F(PresetBrowserModelTests, AddInstrumentsWritesCatalogueRowsAndTheShownKeys)
{
    auto model = MakeModel(false);
    Database& db = model->GetDatabase();
    // The row is removed first, so that finding it again afterwards proves that AddInstruments
    // wrote it. The name and version are then compared with the catalogue's entry for key 6.
    db.Execute("DELETE FROM Instruments WHERE key_id = 6");
    model->AddInstruments({"No Such Instrument", "Solvane X3"}, true);
    EXPECT_EQ(model->GetScope().mInstrumentKeys, std::vector<std::string>{"6"});
    EXPECT_EQ(db.QueryString("SELECT name FROM Instruments WHERE key_id = 6").value_or(""), "Solvane X3");
    EXPECT_EQ(db.QueryString("SELECT version FROM Instruments WHERE key_id = 6").value_or(""),
              std::to_string(GetInstrumentInfo(6).mVersion));
    // Without reset the shown instruments stay.
    model->AddInstruments({"Solvane X3"}, false);
    // Adding an instrument that is shown already does not list its key twice.
    EXPECT_EQ(model->GetScope().mInstrumentKeys, std::vector<std::string>{"6"});
    model->AddInstruments({}, true);
    EXPECT_TRUE(model->GetScope().mInstrumentKeys.empty());
}

TEST_F(PresetBrowserModelTests, ARowIsCurrentBeforeItsLoadAndNothingLoadsWhileTheInfoIsEdited)
{
    auto model = MakeModel(false);
    mTarget.mAccept = false;
    // The target refuses the load, yet row 2 stays current, because the model marks the row before
    // it asks the target and does not take the mark back.
    EXPECT_EQ(model->LoadPresetFromIndex(2), PresetLoadResult::kRefused);
    EXPECT_EQ(model->GetCurrentIndex(), 2) << "current before the load";
    mTarget.mAccept = true;
    mTarget.mInfoEdited = true;
    // The refused load above was recorded too. Without this the final check for an empty list
    // would fail on that old entry.
    mTarget.mLoaded.clear();
    EXPECT_EQ(model->LoadPresetFromIndex(1), PresetLoadResult::kRefused);
    // The same holds for a load by path into part 1: the edited preset info blocks it before the
    // target is asked.
    EXPECT_EQ(model->LoadPresetFromPath(model->GetRows()[1].mFilePath, 1), PresetLoadResult::kRefused);
    EXPECT_TRUE(mTarget.mLoaded.empty());
}

// One path given to LoadPresetFromPath and whether it should load. A path may hold the mark {out},
// which the test replaces with the name of a folder that exists only while it runs.
struct RelativePathCase
{
    const char* name;
    const char* path;
    bool loads;
};

class PresetBrowserModelRelativePathTests : public PresetBrowserModelTests,
                                            public ::testing::WithParamInterface<RelativePathCase>
{
};

// A path where nothing exists is read below the presets folder, appended as
// it stands; it never leads out of that folder.
TEST_P(PresetBrowserModelRelativePathTests, APathWhereNothingExistsIsReadBelowThePresetsFolder)
{
    auto model = MakeModel(false);
    // A preset beside the presets folder, which a path must not reach.
    const std::filesystem::path outside = mFolder.Path().parent_path() / (mFolder.Path().filename().string() + "-out");
    std::filesystem::create_directories(outside);
    WritePreset(outside, MakeId("Stray", "Bank C", false, "Pad", "", "Ada"));
    std::string path = GetParam().path;
    // The mark is five characters long, which is the 5 replaced here. The other cases do not
    // contain it and are used as written.
    if (const size_t at = path.find("{out}"); at != std::string::npos)
        path.replace(at, 5, outside.filename().string());
    const auto result = model->LoadPresetFromPath(path, 0);
    // This folder lies outside the scoped one and has to be removed by hand. It goes before the
    // expectations, once the result is already known.
    std::filesystem::remove_all(outside);
    EXPECT_EQ(result == PresetLoadResult::kLoaded, GetParam().loads);
    EXPECT_EQ(mTarget.mLoaded.size(), GetParam().loads ? 1u : 0u);
}

// The first two cases differ only in the leading separator. The path is appended to the folder's
// name without adding one, so the second case yields a name that runs both together and finds no
// file. Missing shows that the fallback still needs a real preset at the end.
INSTANTIATE_TEST_SUITE_P(
    PresetBrowserModel, PresetBrowserModelRelativePathTests,
    ::testing::Values(RelativePathCase{"BelowTheFolder", "/Solvane X3/User/Bank B/Gamma.preset", true},
                      RelativePathCase{"WithoutItsSeparator", "Solvane X3/User/Bank B/Gamma.preset", false},
                      RelativePathCase{"Missing", "/Solvane X3/User/Bank B/None.preset", false},
                      RelativePathCase{"OutOfTheFolder", "/../{out}/Solvane X3/User/Bank C/Stray.preset", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetBrowserModelTests, SteppingAndProgramsWalkTheResultList)
{
    auto model = MakeModel(false);
    // With no current preset the first step forward lands on row 0. The two steps back then give 0
    // and, at the top of the list, -1.
    EXPECT_EQ(model->LoadNextPreset(), 0);
    EXPECT_EQ(model->LoadNextPreset(), 1);
    EXPECT_EQ(model->LoadPreviousPreset(), 0);
    EXPECT_EQ(model->LoadPreviousPreset(), -1);

    // Banks in the bank list's order: factory "Bank A" then "Bank B".
    EXPECT_EQ(model->GetBankCount(), 2);
    EXPECT_TRUE(model->SelectBank(1));
    // Programs count within the selected bank. Bank B holds Delta as 0 and Gamma as 1, so program
    // 2 is already out of range. Unlike the stepping calls, SelectProgram loads the preset at
    // once.
    EXPECT_TRUE(model->SelectProgram(1));
    EXPECT_EQ(mTarget.mLoaded.back().mId.mName, "Gamma");
    EXPECT_FALSE(model->SelectProgram(2));
    EXPECT_FALSE(model->SelectProgram(-1));
    EXPECT_FALSE(model->SelectBank(2));

    // A refused load is no load.
    mTarget.mAccept = false;
    // Two different failures: row 3 exists and the target turned it down, while row 9 is past the
    // end and never gets that far. Row 3 being valid also shows that choosing a bank did not
    // shorten the result list.
    EXPECT_EQ(model->LoadPresetFromIndex(3), PresetLoadResult::kRefused);
    EXPECT_EQ(model->LoadPresetFromIndex(9), PresetLoadResult::kCannotOpen);
}

TEST_F(PresetBrowserModelTests, RandomOrderIsASeededPermutation)
{
    auto model = MakeModel(false);
    const auto sorted = Names(*model);
    model->SeedRandom(5);
    model->SetRandomOrder(true);
    const auto first = Names(*model);
    // Seeding again just before the refresh makes the shuffle draw the same numbers and so repeat
    // its order. Sorting a copy then shows that the shuffle lost and doubled nothing. The test
    // does not demand an order different from the sorted one, because with 4 rows 1 of the 24
    // possible orders is the sorted one itself.
    model->SeedRandom(5);
    model->RefreshResults();
    EXPECT_EQ(Names(*model), first);
    auto permuted = first;
    std::sort(permuted.begin(), permuted.end());
    EXPECT_EQ(permuted, sorted);
}

TEST_F(PresetBrowserModelTests, FilesThatAreNotPresetsAreRefused)
{
    auto model = MakeModel(false);
    const fs::path broken = mFolder.Path() / "broken.preset";
    // The text starts like a serialization archive but holds no preset behind that. It has to be
    // told apart from a path without a file, which gives kCannotOpen.
    std::ofstream(broken) << "22 serialization::archive 10 nonsense";
    EXPECT_EQ(model->LoadPresetFromPath(broken.string()), PresetLoadResult::kNotAPreset);
    EXPECT_EQ(model->LoadPresetFromPath((mFolder.Path() / "none.preset").string()), PresetLoadResult::kCannotOpen);
    EXPECT_TRUE(mTarget.mLoaded.empty());
}

// A host preset of two parts, as the preset manager holds it.
namespace
{
// Both parts play instrument 6. The children stand in part order, so part 2 is mChildren[1], and
// mChildrenOfChildren is given the same length to run parallel to them. The name is a parameter
// because a preset without one is what the test of an emptied part needs.
PresetData MakeHostMultiPreset(const std::string& name)
{
    PresetData preset;
    preset.mId = MakeId(name, "Bank H", false, "Pad", "", "Ada");
    preset.mId.mInstrumentId = kHostInstrumentId;
    preset.mId.mMode = 1;
    preset.mId.mInstrumentPart1 = 6;
    preset.mId.mInstrumentPart2 = 6;
    preset.mChildren = {MakeId("One", "Bank A", true, "Bass", "", "Ada"), MakeId("Two", "Bank A", true, "Lead", "", "Bo")};
    preset.mChildrenOfChildren.resize(2);
    return preset;
}
} // namespace

TEST_F(PresetBrowserModelTests, APartIsLoadedIntoTheHostPresetOrEmptiedWhenItsFileIsGone)
{
    auto model = MakeModel(false);
    const std::string alpha = model->GetRows()[0].mFilePath;

    // The current preset is still a default one here. The model nevertheless hands over a host
    // preset with two children and puts Alpha in the second place. The target is told that part 2
    // was modified, which a load of the whole instrument does not do.
    ASSERT_EQ(model->LoadPresetFromPath(alpha, 2), PresetLoadResult::kLoaded);
    ASSERT_EQ(mTarget.mLoaded.size(), 1u);
    EXPECT_EQ(mTarget.mLoaded[0].mId.mInstrumentId, kHostInstrumentId);
    EXPECT_EQ(mTarget.mLoaded[0].mId.mInstrumentPart2, 6);
    ASSERT_EQ(mTarget.mLoaded[0].mChildren.size(), 2u);
    EXPECT_EQ(mTarget.mLoaded[0].mChildren[1].mName, "Alpha");
    EXPECT_EQ(mTarget.mModifiedSlots, std::vector<uint32_t>{2});
    EXPECT_EQ(model->GetCurrentIndex(), -1) << "a part load does not move the result list";

    // No file for part 2: the current preset without it, named when nameless.
    mTarget.mCurrent = MakeHostMultiPreset("");
    ASSERT_EQ(model->LoadPresetFromPath("", 2), PresetLoadResult::kLoaded);
    ASSERT_EQ(mTarget.mLoaded.size(), 2u);
    // Emptying part 2 changes that part alone: its instrument becomes 0, while the mode and part 1
    // stay as they were in the current preset. The result is still loaded, with slot 2, and counts
    // as a second modification of that part.
    const PresetDataId& emptied = mTarget.mLoaded[1].mId;
    EXPECT_EQ(emptied.mName, "Tmp");
    EXPECT_EQ(emptied.mMode, 1);
    EXPECT_EQ(emptied.mInstrumentPart1, 6);
    EXPECT_EQ(emptied.mInstrumentPart2, 0);
    EXPECT_EQ(mTarget.mSlots.back(), 2u);
    EXPECT_EQ(mTarget.mModifiedSlots, (std::vector<uint32_t>{2, 2}));

    // The whole instrument without a file loads nothing.
    EXPECT_EQ(model->LoadPresetFromPath("", 0), PresetLoadResult::kCannotOpen);
    EXPECT_EQ(mTarget.mLoaded.size(), 2u);
}

TEST_F(PresetBrowserModelTests, AHostInstrumentPlaysASinglePresetAsItsFirstPart)
{
    auto model = MakeModel(false);
    // The scope is copied, changed in one field and set again, so the instruments and other
    // choices it already held are kept.
    BrowserScope scope = model->GetScope();
    scope.mInstrumentId = kHostInstrumentId;
    model->SetScope(scope);
    ASSERT_EQ(model->LoadPresetFromPath(model->GetRows()[0].mFilePath), PresetLoadResult::kLoaded);
    ASSERT_EQ(mTarget.mLoaded.size(), 1u);
    // The single preset is wrapped: the outer preset belongs to the host, names instrument 6 as
    // its part 1, stays in mode 0 and carries Alpha as its first child. No part is marked
    // modified, since the whole instrument was loaded.
    const PresetData& loaded = mTarget.mLoaded[0];
    EXPECT_EQ(loaded.mId.mInstrumentId, kHostInstrumentId);
    EXPECT_EQ(loaded.mId.mInstrumentPart1, 6);
    EXPECT_EQ(loaded.mId.mMode, 0);
    ASSERT_FALSE(loaded.mChildren.empty());
    EXPECT_EQ(loaded.mChildren[0].mName, "Alpha");
    EXPECT_TRUE(mTarget.mModifiedSlots.empty());
}

// The third constructor argument names a library that cannot be found, so the model has no
// database behind it. Calls that would normally read from it must then answer with empty lists,
// and stepping with -1, instead of failing.
TEST(PresetBrowserModelNoLibraryTests, WithoutSqliteTheBrowserIsEmptyButWorks)
{
    ScopedFolder folder("model-nolib");
    RecordingLoadTarget target;
    PresetBrowserModel model(folder.DatabasePath(), &target, "libsqlite-none.so.0");
    EXPECT_FALSE(model.IsDatabaseLoaded());
    model.Initialize(true);
    model.SetSearchText("x");
    EXPECT_TRUE(model.GetRows().empty());
    EXPECT_TRUE(model.GetFilterItems(FilterKind::kPacks).empty());
    EXPECT_EQ(model.LoadNextPreset(), -1);
}

TEST_F(PresetBrowserModelTests, EditingRenamesAndMovesTheFileButNeverOntoAnotherPreset)
{
    // The last argument sets the file name, so these files have no .preset ending. They are still
    // indexed, and the renamed file below keeps that form. The second Solo lies in Bank B so that
    // a move there meets a file of the same name.
    const std::string solo = WritePreset(mFolder.Path(), MakeId("Solo", "Bank A", true, "Bass", "Sub", "Ada"), 0.5f, "Solo");
    WritePreset(mFolder.Path(), MakeId("Duo", "Bank A", true, "Bass", "Sub", "Ada"), 0.5f, "Duo");
    const std::string otherSolo =
        WritePreset(mFolder.Path(), MakeId("Solo", "Bank B", true, "Pad", "", "Bo"), 0.5f, "Solo");
    auto model = MakeModel(false);
    // Rows store canonical paths, so a path has to be put into that form before it is looked up.
    // The checks that the result is above 0 keep a test from running on with a key that belongs to
    // no preset.
    const auto keyOf = [&](const std::string& path) {
        return model->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                                                 {GetCanonicalPath(path, true)});
    };
    const int64_t key = keyOf(solo);
    ASSERT_GT(key, 0);

    struct Refused
    {
        PresetInfoEdit mEdit;
        PresetUpdateResult mResult;
    };
    const auto edit = [](const std::string& name, const std::string& pack) {
        PresetInfoEdit result;
        result.mName = name;
        result.mPackName = pack;
        return result;
    };
    // Each edit is tried on the same Solo of Bank A. Renaming to Duo meets the neighbour in that
    // bank, and moving to Bank B meets the other Solo, so both report kTargetExists. Names that
    // contain separators or start with a dot are turned down before any file is moved. As none of
    // them may have an effect, the files are checked once after the loop.
    const Refused refused[] = {{edit("Duo", ""), PresetUpdateResult::kTargetExists},
                               {edit("../../Escaped", ""), PresetUpdateResult::kUnsafeName},
                               {edit("", "a/b"), PresetUpdateResult::kUnsafeName},
                               // Hidden files are never listed: the preset would be lost.
                               {edit(".Hidden", ""), PresetUpdateResult::kUnsafeName},
                               {edit("", ".Bank"), PresetUpdateResult::kUnsafeName},
                               {edit("", "Bank B"), PresetUpdateResult::kTargetExists}};
    for (const Refused& r : refused)
        EXPECT_EQ(model->UpdatePreset(r.mEdit, key, false, false, false), r.mResult) << r.mEdit.mName << r.mEdit.mPackName;
    EXPECT_TRUE(fs::exists(solo));
    EXPECT_TRUE(fs::exists(otherSolo));
    EXPECT_EQ(model->UpdatePreset({}, 9999, false, false, false), PresetUpdateResult::kNotFound);

    // Renamed and moved into a bank whose folder does not exist yet.
    PresetInfoEdit move = edit("Solo Two", "Bank C");
    move.mComment = "moved";
    // The rename, the move and the new comment go through in one call. Bank C has no folder yet,
    // so the edit must create it.
    ASSERT_EQ(model->UpdatePreset(move, key, true, true, true), PresetUpdateResult::kUpdated);
    const fs::path moved = mFolder.Path() / "Solvane X3" / "Factory" / "Bank C" / "Solo Two";
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(solo));
    // Guards against doing this in two visible steps, a rename inside Bank A followed by a move,
    // with a copy left behind in the old bank.
    EXPECT_FALSE(fs::exists(fs::path(solo).parent_path() / "Solo Two"));
    // The row is changed and not replaced. Keeping the key matters because other tables, such as
    // Preset_Playlists, refer to a preset by it.
    EXPECT_EQ(keyOf(moved.string()), key);
    EXPECT_EQ(model->GetDatabase().QueryStringList("SELECT name, comment FROM Preset_Id WHERE key_id = ?", {key}),
              (std::vector<std::string>{"Solo Two", "moved"}));
    // Reads the file itself: the bank and comment have to be stored in the preset as well as in
    // its row, or a later walk over the files would bring the old values back.
    PresetDataId written;
    ASSERT_TRUE(ReadPresetId(moved.string(), written));
    EXPECT_EQ(written.mPackName, "Bank C");
    EXPECT_EQ(written.mComment, "moved");
}

TEST_F(PresetBrowserModelTests, OnePresetsIdentityComesBackFromItsRowAndLinks)
{
    // The values are chosen to reach each place an identity is kept in: plain columns, linked tags
    // and characteristics. The apostrophe in the comment would break a statement that pasted the
    // text in without quoting.
    PresetDataId tagged = MakeId("Tagged", "Bank A", true, "Keys", "EP", "Ada");
    tagged.mTags = {"soft", "warm"};
    tagged.mCharacteristics["Timbre"] = {"Mellow"};
    tagged.mComment = "it's here";
    const std::string path = WritePreset(mFolder.Path(), tagged);
    auto model = MakeModel(false);

    const PresetDataId byPath = model->GetPresetIdByPath(path);
    EXPECT_EQ(byPath.mName, "Tagged");
    EXPECT_EQ(byPath.mPackName, "Bank A");
    EXPECT_TRUE(byPath.mIsFactory);
    EXPECT_EQ(byPath.mType, "Keys");
    EXPECT_EQ(byPath.mSubtype, "EP");
    EXPECT_EQ(byPath.mComment, "it's here");
    EXPECT_EQ(byPath.mTags, (std::vector<std::string>{"soft", "warm"}));
    EXPECT_EQ(byPath.mCharacteristics.at("Timbre"), std::vector<std::string>{"Mellow"});
    EXPECT_EQ(byPath.mVariationIndex, 0);

    const std::string found = model->FindPresetFilePath(byPath, true);
    EXPECT_EQ(found, GetCanonicalPath(path, true));
    const int64_t key = model->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {found});
    EXPECT_EQ(model->GetPresetFilePath(key), found);
    EXPECT_EQ(model->GetPresetIdByKey(key).mName, "Tagged");

    // The second argument of FindPresetFilePath decides whether the factory flag must agree. The
    // same identity marked as a user preset is not found when it counts, and is found when it does
    // not.
    PresetDataId user = byPath;
    user.mIsFactory = false;
    EXPECT_EQ(model->FindPresetFilePath(user, true), "");
    EXPECT_EQ(model->FindPresetFilePath(user, false), found);

    // A key without a row gives a default identity and not an error, so a caller has to look at
    // the contents to tell that nothing was found.
    const PresetDataId missing = model->GetPresetIdByKey(9999);
    EXPECT_EQ(missing.mName, PresetDataId().mName);
    EXPECT_EQ(missing.mVariationIndex, 0);
    EXPECT_TRUE(missing.mMetadata.empty());
}

TEST_F(PresetBrowserModelTests, MenuListsAndCounts)
{
    PresetDataId character = MakeId("Vintage", "Bank B", false, "Pad", "", "Ada");
    character.mCharacteristics["Era"] = {"Vintage Factory", "Analog"};
    WritePreset(mFolder.Path(), character);
    auto model = MakeModel(false);
    // A bank without presets, put straight into the table. GetPacksList offers it because it lists
    // the user banks as they are stored, while GetPackNames for instrument 6 leaves it out.
    model->GetDatabase().Execute("INSERT INTO Packs (name, factory) VALUES ('Empty', 0)");

    // The argument picks 1 for user banks and 2 for both kinds. In GetPackNames below, 0 as the
    // first argument gives the factory bank.
    EXPECT_EQ(model->GetPacksList(1), (std::vector<std::string>{"Bank B", "Empty"}));
    EXPECT_EQ(model->GetPacksList(2), (std::vector<std::string>{"Bank A", "Bank B", "Empty"}));
    EXPECT_EQ(model->GetPackNames(0, 2, 77), std::vector<std::string>{"Bank A"});
    EXPECT_EQ(model->GetPackNames(2, 0, 6), (std::vector<std::string>{"Bank A", "Bank B"}));
    // Used subtypes first, then the vocabulary's in its order.
    EXPECT_EQ(model->GetSubtypesOfType("Bass"),
              (std::vector<std::string>{"Sub", "Bass Line", "Hard Bass", "Plucked Bass", "Sub Bass"}));
    const auto presets = model->GetInstrumentPresets(2, 6);
    ASSERT_EQ(presets.size(), 5u);
    EXPECT_EQ(presets[0].mName, "Alpha");
    EXPECT_EQ(presets[4].mName, "Vintage");
    // The first argument is not the user or factory choice of GetPacksList. User presets of
    // instrument 6 exist and are part of the five above, yet 1 gives none of them.
    EXPECT_TRUE(model->GetInstrumentPresets(1, 6).empty());
    const auto characteristics = model->GetCharacteristicsByType();
    // The values come back in the order the preset stores them, which here is not the alphabetical
    // one.
    EXPECT_EQ(characteristics.at("Era"), (std::vector<std::string>{"Vintage Factory", "Analog"}));
    // Vocabulary groups no preset uses are offered whole.
    EXPECT_EQ(characteristics.at("Styles"), InstrumentCharacteristicVocabulary().at("Styles"));
    const auto names = model->GetCharacteristicNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "Acoustic") << "groups in key order: Characteristics before Era";
    const std::string bassKey = model->GetTypeKeyId("Bass");
    EXPECT_EQ(bassKey, std::to_string(model->GetDatabase().QueryInteger("SELECT key_id FROM Types_V2 WHERE name = 'Bass'")));
    EXPECT_FALSE(bassKey.empty());
    EXPECT_EQ(model->GetTypeKeyId("Nope"), "");
    // The name is compared as plain text. The quote and the words after it are part of a name that
    // no type has, so the key is empty.
    EXPECT_EQ(model->GetTypeKeyId("Bass' OR '1'='1"), "");
    EXPECT_FALSE(model->GetCharacteristicTypeKeyId("Era").empty());
    EXPECT_EQ(model->GetCharacteristicTypeKeyId(""), "");
    EXPECT_EQ(model->SearchFilterNames(FilterKind::kDesigners, "A", 10), std::vector<std::string>{"Ada"});
    // A percent sign is a character to look for here, not a wildcard, and no bank name contains
    // one.
    EXPECT_TRUE(model->SearchFilterNames(FilterKind::kPacks, "%", 10).empty());
    EXPECT_EQ(model->CountAllPresets(), 5u);
    EXPECT_EQ(model->CountInstrumentPresets(), 5u);
}

// The browser picks a keystroke's rows from its sorted list of every preset;
// they must be the statement's rows in the statement's order.
TEST(PresetBrowserModelGeneratedTests, RowsPickedInMemoryAreTheStatementsRows)
{
    ScopedFolder folder("model-generated");
    WriteGeneratedPresets(folder.Path(), 300, 9);
    RecordingLoadTarget target;
    PresetBrowserModel model(folder.DatabasePath(), &target);
    model.Initialize(false);
    model.ProcessDatabaseChanges();
    ASSERT_EQ(model.GetRows().size(), 300u);

    // Each entry is one set of choices. Two names of one kind widen the list and names of
    // different kinds narrow it, so the sets mix both, and the empty one leaves the full list.
    std::vector<std::vector<std::pair<FilterKind, std::string>>> selections = {
        {},
        {{FilterKind::kPacks, "Bank 1"}, {FilterKind::kPacks, "Bank 7"}},
        {{FilterKind::kTypes, "Pad"}, {FilterKind::kSubtypes, "Pad 1"}, {FilterKind::kTypes, "Bass"}},
        {{FilterKind::kCharacteristics, "Timbre 2"}, {FilterKind::kDesigners, "Ada"}, {FilterKind::kDesigners, "Bo"}},
        {{FilterKind::kTags, "warm"}, {FilterKind::kVariations, "Solvane 5"}}};
    // Counts the comparisons that had rows. There are 5 selections, 5 searches and 6 sorts, 150 in
    // all, and more than 80 must be non-empty. Otherwise two empty lists could agree each time and
    // the test would prove little.
    int compared = 0;
    for (const auto& selection : selections)
    {
        model.ClearFilterSelections();
        FilterSelection filters;
        for (const auto& [kind, name] : selection)
        {
            model.SetFilterItemSelected(kind, name, true);
            // Mirrors each choice made in the model, because the reference query knows nothing of
            // the model's controllers and has to be given the same filters.
            filters.Of(kind).insert(name);
        }
        for (const std::string search : {"", "a", "deep", "layers", "warm"})
            for (int sort = 1; sort <= 6; ++sort)
            {
                ResultRequest request;
                // One option is tied to each sort number, which covers them without multiplying
                // the loops. Sort 2, for example, runs descending with favourites first, and sort
                // 5 runs ascending without a second key.
                request.mSortKind = sort;
                request.mDescending = sort % 2 == 0;
                request.mSecondSortKind = sort == 5 ? 0 : 3;
                request.mFavoritesFirst = sort == 2;
                request.mFavoritesOnly = sort == 3;
                request.mUserPresetsOnly = sort == 4;
                request.mFeaturedFirst = sort == 6;
                model.SetRequest(request);
                // The search goes in through SetSearchText, as typing does. The request gets the
                // same text only afterwards, for the reference query.
                model.SetSearchText(search);
                request.mSearchText = search;
                const auto expected = QueryResultRows(model.GetDatabase(), request, filters, model.GetScope());
                const auto& rows = model.GetRows();
                // This has to stop the test on a mismatch, because the loop below indexes both
                // lists with one counter.
                ASSERT_EQ(rows.size(), expected.size()) << "search '" << search << "' sort " << sort;
                for (size_t i = 0; i < rows.size(); ++i)
                {
                    ASSERT_EQ(rows[i].mKey, expected[i].mKey) << "search '" << search << "' sort " << sort;
                    ASSERT_EQ(rows[i].mSearchRank, expected[i].mSearchRank);
                    ASSERT_EQ(rows[i].mId.mName, expected[i].mId.mName);
                }
                compared += rows.empty() ? 0 : 1;
            }
    }
    EXPECT_GT(compared, 80);
}

TEST_F(PresetBrowserModelTests, FeaturedListOrdersTheFeaturedSort)
{
    // Items of either form: the path as a child element or as an attribute,
    // with or without a leading separator.
    std::ofstream(mFolder.Path() / "Solvane X3" / "presets.featured.xml")
        << "<rootnode><item><path>/Solvane X3/User/Bank B/Gamma.preset</path></item>"
           "<item path=\"/Solvane X3/Factory/Bank A/Missing.preset\"/>"
           "<item path=\"Solvane X3/Factory/Bank A/Beta.preset\"/></rootnode>";
    // The last item in the file ranks highest: Beta is listed after Gamma there and comes out
    // ahead of it. The path to Missing.preset matches no preset and adds no row. Alpha and Delta
    // are not featured and follow by name.
    auto model = MakeModel(false);
    ResultRequest featured;
    featured.mFeaturedFirst = true;
    model->SetRequest(featured);
    // Higher ranks first, the rest by name.
    EXPECT_EQ(Names(*model), (std::vector<std::string>{"Beta", "Gamma", "Alpha", "Delta"}));
    EXPECT_TRUE(model->GetRows()[0].mFeatured);
    EXPECT_FALSE(model->GetRows()[2].mFeatured);
}

TEST_F(PresetBrowserModelTests, SoundDesignModeOffersTheWholeVocabulary)
{
    auto model = MakeModel(false);
    // Set when the model already exists, so the mode is asked for at each call and not remembered
    // from the set-up.
    mTarget.mSoundDesign = true;
    EXPECT_EQ(model->GetSubtypesOfType("Bass"), InstrumentTypeTable().at("Bass")) << "the used Sub is not offered";
    EXPECT_EQ(model->GetCharacteristicsByType(), InstrumentCharacteristicVocabulary());
}

TEST_F(PresetBrowserModelTests, InSoundDesignModeAMovedPresetGoesBelowFactory)
{
    auto model = MakeModel(false);
    const int64_t key = model->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE name = 'Gamma'");
    ASSERT_GT(key, 0);
    mTarget.mSoundDesign = true;
    PresetInfoEdit edit;
    edit.mPackName = "Bank C";
    // Gamma starts as a user preset in Bank B. The edit names only a new bank, and still the file
    // changes from the User to the Factory tree, and the flag stored inside it changes too. Its
    // file name stays.
    ASSERT_EQ(model->UpdatePreset(edit, key, false, false, false), PresetUpdateResult::kUpdated);
    const fs::path moved = mFolder.Path() / "Solvane X3" / "Factory" / "Bank C" / "Gamma.preset";
    ASSERT_TRUE(fs::exists(moved)) << "a user preset edited by a sound designer becomes a factory one";
    PresetDataId written;
    ASSERT_TRUE(ReadPresetId(moved.string(), written));
    EXPECT_TRUE(written.mIsFactory);
}

namespace
{
// An edit whose new file cannot be written: a truncated temporary file (a
// crash during the write) or a bank folder that cannot be made.
struct FailedEditCase
{
    const char* mLabel;
    const char* mName;
    const char* mPack;
    // When set, an ordinary file is placed where the bank folder would have to be, so the folder
    // cannot be created. Otherwise the commit hook spoils the temporary file instead.
    bool mBlockBankFolder;
};

class PresetBrowserModelFailedEditTests : public PresetBrowserModelTests,
                                          public ::testing::WithParamInterface<FailedEditCase>
{
protected:
    // The hook is shared by the process and its function refers to locals of the test body. It is
    // cleared here, and not at the end of the test, so that it is also removed when an assertion
    // leaves the body early and cannot reach a later test.
    ~PresetBrowserModelFailedEditTests() override { Testing::SetBeforeCommitHook(nullptr); }
};

// A directory walk has no guaranteed order, so the paths are sorted to make two listings
// comparable.
std::vector<std::string> RegularFiles(const fs::path& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST_P(PresetBrowserModelFailedEditTests, AFailedWriteLeavesTheOldFileAndItsRow)
{
    const FailedEditCase& c = GetParam();
    const std::string path = WritePreset(mFolder.Path(), MakeId("Solo", "Bank A", false, "Bass", "Sub", "Ada"));
    const std::string before = FileBytes(path);
    auto model = MakeModel(false);
    const std::string canonical = GetCanonicalPath(path, true);
    const int64_t key = model->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {canonical});
    ASSERT_GT(key, 0);

    const fs::path bankFolder = mFolder.Path() / "Solvane X3" / "User" / c.mPack;
    if (c.mBlockBankFolder)
        std::ofstream(bankFolder) << "not a folder";
    else
        Testing::SetBeforeCommitHook([&](const std::string& temp) {
            EXPECT_EQ(FileBytes(path), before) << "the old file was touched before the new one was checked";
            fs::resize_file(temp, fs::file_size(temp) / 2);
        });
    // Taken after the blocking file was made, so that file belongs to both listings. The
    // comparison at the end then finds a leftover temporary file as well as a missing preset.
    const std::vector<std::string> filesBefore = RegularFiles(mFolder.Path() / "Solvane X3");

    PresetInfoEdit edit;
    edit.mName = c.mName;
    edit.mPackName = c.mPack;
    edit.mComment = "edited";
    // Whatever went wrong, the outcome has to be the same: the old bytes, the old path in the row
    // and the same set of files. An edit is either complete or has left no trace.
    EXPECT_EQ(model->UpdatePreset(edit, key, true, false, false), PresetUpdateResult::kWriteFailed);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(model->GetDatabase().QueryStringList("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}),
              std::vector<std::string>{canonical});
    EXPECT_EQ(RegularFiles(mFolder.Path() / "Solvane X3"), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PresetBrowserModelFailedEditTests,
    ::testing::Values(FailedEditCase{"InPlace", "", "", false}, FailedEditCase{"Renamed", "Solo Two", "", false},
                      FailedEditCase{"MovedToAnotherBank", "", "Bank Z", false},
                      FailedEditCase{"MovedWhereNoFolderCanBeMade", "", "Bank Z", true}),
    [](const ::testing::TestParamInfo<FailedEditCase>& info) { return std::string(info.param.mLabel); });

namespace
{
// A database written by a newer version: one more column, one trigger of
// ours gone, and optionally a column this version reads dropped.
struct NewerFileCase
{
    const char* mLabel;
    const char* mDroppedColumn;  // nullptr: none
};

class PresetBrowserModelNewerFileTests : public PresetBrowserModelTests,
                                         public ::testing::WithParamInterface<NewerFileCase>
{
};
} // namespace

TEST_P(PresetBrowserModelNewerFileTests, IsOnlyReadAndAnEmptyBrowserSaysWhy)
{
    const NewerFileCase& c = GetParam();
    // Lets this version build and fill the database, then closes it. The changes that follow are
    // made while no model has it open, and the next model cannot share this one's set-up.
    MakeModel(false).reset();
    std::vector<std::string> objects;
    {
        Database newer(mFolder.DatabasePath());
        newer.Execute("ALTER TABLE Preset_Id ADD COLUMN rating_v2 INTEGER DEFAULT 0");
        // The missing trigger is a trap: a model that prepared the database in its usual way would
        // create it again, and the list of objects taken below would no longer match.
        newer.Execute("DROP TRIGGER trg_Preset_Search_delete");
        if (c.mDroppedColumn != nullptr)
        {
            // Not each SQLite build can drop a column, and the case would mean nothing if the
            // column were still there, so the result is checked.
            ASSERT_EQ(newer.Execute(std::string("ALTER TABLE Preset_Id DROP COLUMN ") + c.mDroppedColumn), kSqlOk);
        }
        newer.Execute("PRAGMA user_version = " + std::to_string(kPresetSchemaVersion + 1));
        objects = newer.QueryStringList("SELECT name FROM sqlite_master ORDER BY name");
    }
    // Written after the index was built. A model that may only read must leave it out of the list
    // and out of the table.
    WritePreset(mFolder.Path(), MakeId("Unindexed", "Bank A", true, "Bass", "Sub", "Ada"));

    // Not made with MakeModel, which insists that ProcessDatabaseChanges reports a change. Here
    // the return value is left open and the outcome is checked instead.
    auto model = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
    model->Initialize(false);
    model->WaitForSetup();
    model->ProcessDatabaseChanges();
    EXPECT_TRUE(model->IsReadOnly());
    EXPECT_NE(model->GetNotice(), "") << "the browser says why its list is not kept up to date";
    EXPECT_EQ(model->UpdatePreset({}, 1, false, false, false), PresetUpdateResult::kReadOnly);
    if (c.mDroppedColumn == nullptr)
    {
        // An extra column does not stop the reading, so the four indexed presets are shown and no
        // reason for an empty list is given. In the other case a column that the list needs is
        // gone, and the reason has to name it as Preset_Id.hide_in_browser.
        EXPECT_EQ(Names(*model), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
        EXPECT_EQ(model->GetUnavailableReason(), "");
    }
    else
        EXPECT_NE(model->GetUnavailableReason().find(std::string("Preset_Id.") + c.mDroppedColumn), std::string::npos)
            << model->GetUnavailableReason();
    model.reset();

    // Opened after the model is gone, so anything it might write while closing is seen as well.
    // The version, the objects and the rows must be as the newer version left them.
    Database after(mFolder.DatabasePath());
    EXPECT_EQ(after.QueryInteger("PRAGMA user_version"), kPresetSchemaVersion + 1);
    EXPECT_EQ(after.QueryStringList("SELECT name FROM sqlite_master ORDER BY name"), objects);
    EXPECT_EQ(after.QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Unindexed'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, PresetBrowserModelNewerFileTests,
                         ::testing::Values(NewerFileCase{"WithEveryColumn", nullptr},
                                           NewerFileCase{"WithoutAColumnThisVersionReads", "hide_in_browser"}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A presets folder copied with its database: the copy's rows still name the
// original's files, and an edit in the copy leaves the original alone.
TEST_F(PresetBrowserModelTests, AnEditNeverChangesAFileOfAnotherFolder)
{
    const std::string original = WritePreset(mFolder.Path(), MakeId("Solo", "Bank A", false, "Bass", "Sub", "Ada"));
    // Builds the index and closes it before the folder is copied, so the copy gets a finished
    // database.
    MakeModel(false).reset();
    const std::string before = FileBytes(original);
    ScopedFolder copy("copy");
    fs::copy(mFolder.Path(), copy.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Initialize is not called on purpose: a set-up could bring the copied rows in line with the
    // copied files, and the test needs them to point at the original still.
    PresetBrowserModel model(copy.DatabasePath(), &mTarget);
    const int64_t key = model.GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                                                         {GetCanonicalPath(original, true)});
    ASSERT_GT(key, 0) << "the copied rows name the original files";
    PresetInfoEdit edit;
    edit.mName = "Renamed";
    edit.mComment = "edited";
    // The row is found and its file exists, but that file lies outside the folders of this model,
    // so the edit is refused before anything is written.
    EXPECT_EQ(model.UpdatePreset(edit, key, true, false, false), PresetUpdateResult::kOutsideFolders);
    EXPECT_EQ(FileBytes(original), before);
}

// The set-up's worker reads the first result list; the message thread only
// takes it in (here the rows are gone from the file by then, so a list read
// on the message thread would be empty).
TEST_F(PresetBrowserModelTests, TheFirstResultListIsReadByTheSetUpsWorker)
{
    PresetBrowserModel model(mFolder.DatabasePath(), &mTarget);
    model.Initialize(true);
    // The worker has to be finished before the rows are deleted, as it would otherwise read an
    // empty table and the test would fail for the wrong reason.
    model.WaitForSetup();
    {
        Database other(mFolder.DatabasePath());
        other.Execute("DELETE FROM Preset_Id");
    }
    EXPECT_TRUE(model.ProcessDatabaseChanges());
    EXPECT_EQ(Names(model), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
}

// Typing narrows the shown rows in place and erasing reads them again: at
// each keystroke the rows are the statement's, whole.
TEST(PresetBrowserModelGeneratedTests, EachKeystrokeOfATypedWordGivesTheStatementsRows)
{
    ScopedFolder folder("model-typing");
    WriteGeneratedPresets(folder.Path(), 300, 5);
    RecordingLoadTarget target;
    PresetBrowserModel model(folder.DatabasePath(), &target);
    model.Initialize(false);
    model.ProcessDatabaseChanges();
    ResultRequest request;
    request.mSortKind = 1;
    request.mSecondSortKind = 3;
    model.SetRequest(request);
    const std::string word = "deep pad";
    std::vector<std::string> typed;
    // Builds the word letter by letter, from d to deep pad, and the next loop takes it back to d.
    // That is 8 and 7 texts, and the three added below make 18.
    for (size_t length = 1; length <= word.size(); ++length)
        typed.push_back(word.substr(0, length));
    for (size_t length = word.size() - 1; length > 0; --length)
        typed.push_back(word.substr(0, length));
    // Extends the d that the erasing ended on, so it narrows again but to different rows. The next
    // text, ep, shares nothing with it and needs a fresh read.
    typed.push_back("dark");
    // A text holding the last one inside, not at its start, narrows too.
    typed.push_back("ep");
    typed.push_back("deep");
    for (const std::string& search : typed)
    {
        model.SetSearchText(search);
        request.mSearchText = search;
        const auto expected = QueryResultRows(model.GetDatabase(), request, FilterSelection(), model.GetScope());
        const auto& rows = model.GetRows();
        ASSERT_EQ(rows.size(), expected.size()) << search;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            ASSERT_EQ(rows[i].mKey, expected[i].mKey) << search;
            ASSERT_EQ(rows[i].mSearchRank, expected[i].mSearchRank) << search;
            ASSERT_EQ(rows[i].mId.mName, expected[i].mId.mName) << search;
            // Comment and path are compared as well as the key. Rows that are narrowed in place
            // must keep all their fields and take on the rank of the new text.
            ASSERT_EQ(rows[i].mId.mComment, expected[i].mId.mComment) << search;
            ASSERT_EQ(rows[i].mFilePath, expected[i].mFilePath) << search;
        }
    }
}

namespace
{
// The expected names have to be in an order that satisfies two comparisons: the model's own sort
// by name and a plain byte-wise sort. A new case whose names sort differently under the two would
// fail although the search is right.
struct FoldedSearchCase
{
    const char* mLabel;
    const char* mTyped;
    std::vector<std::string> mExpected;
};

class PresetBrowserModelFoldedSearchTests : public PresetBrowserModelTests,
                                            public ::testing::WithParamInterface<FoldedSearchCase>
{
};

// A preset moved to another bank, with the factory presets in a folder of
// their own beside the database's (a bundle's).
struct FolderEditCase
{
    const char* mLabel;
    const char* mPreset;
    bool mFactoryFolderReadOnly;
    PresetUpdateResult mResult;
    int mNewFolder; // 0 the database's, 1 the factory folder, -1 none
};

// Adds a second presets folder with one factory preset, apart from the folder that holds the
// database. The base fixture has written its four presets by then, so a model that knows both
// folders lists five.
class PresetBrowserModelFolderEditTests : public PresetBrowserModelTests,
                                          public ::testing::WithParamInterface<FolderEditCase>
{
protected:
    PresetBrowserModelFolderEditTests() : mFactory("factory")
    {
        mShipped = WritePreset(mFactory.Path(), MakeId("Shipped", "Bank F", true, "Keys", "EP", "Bo"));
    }
    ScopedFolder mFactory;
    std::string mShipped;
};
} // namespace

// Case is ignored beyond ASCII, in the rows picked in memory and in those a
// statement reads (no sort) alike, and in the filter names a search offers.
TEST_P(PresetBrowserModelFoldedSearchTests, CaseIsIgnoredBeyondAscii)
{
    WritePreset(mFolder.Path(), MakeId("Éclair", "Bank C", false, "Keys", "EP", "Zoë"));
    WritePreset(mFolder.Path(), MakeId("Straße", "Bank C", false, "Lead", "Saw", "Bo"));
    WritePreset(mFolder.Path(), MakeId("Жар", "Bank C", false, "Pad", "Wide", "Ada"));
    WritePreset(mFolder.Path(), MakeId("Ωmega", "Bank C", false, "Pad", "Wide", "Ada"));
    auto model = MakeModel(false);
    const FoldedSearchCase& c = GetParam();
    model->SetSearchText(c.mTyped);
    EXPECT_EQ(Names(*model), c.mExpected) << "picked in memory";
    // Sort kind 0 sends the search down the other path, where a statement picks the rows. The
    // request carries no search text, and the names expected are still the narrowed ones, so
    // SetRequest leaves the typed text in force. Without a sort the order is open, which is why
    // the names are sorted before they are compared.
    ResultRequest unsorted;
    unsorted.mSortKind = 0;
    model->SetRequest(unsorted);
    std::vector<std::string> names = Names(*model);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.mExpected) << "read by a statement";
}

// Case is folded but accents are kept: e does not find Éclair, although its type Keys and its
// subtype EP hold that letter, so those two are not searched either. The sharp s folds to ss on
// both sides, which is why STRASSE and straße find the same preset.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetBrowserModelFoldedSearchTests,
    ::testing::Values(FoldedSearchCase{"AccentedCapital", "É", {"Éclair"}},
                      FoldedSearchCase{"AccentedSmall", "écl", {"Éclair"}},
                      FoldedSearchCase{"Unaccented", "e", {"Beta", "Delta", "Straße", "Ωmega"}},
                      FoldedSearchCase{"SharpSTypedAsTwo", "STRASSE", {"Straße"}},
                      FoldedSearchCase{"SharpSTyped", "straße", {"Straße"}},
                      FoldedSearchCase{"Cyrillic", "жАР", {"Жар"}},
                      FoldedSearchCase{"Greek", "ωME", {"Ωmega"}}),
    [](const ::testing::TestParamInfo<FoldedSearchCase>& info) { return info.param.mLabel; });

TEST_F(PresetBrowserModelTests, FilterNamesAreFoundWhateverTheirCase)
{
    WritePreset(mFolder.Path(), MakeId("Éclair", "Übungen", false, "Keys", "EP", "Zoë"));
    auto model = MakeModel(false);
    EXPECT_EQ(model->SearchFilterNames(FilterKind::kPacks, "übu", 10), std::vector<std::string>{"Übungen"});
    EXPECT_EQ(model->SearchFilterNames(FilterKind::kDesigners, "ZOË", 10), std::vector<std::string>{"Zoë"});
}

TEST_P(PresetBrowserModelFolderEditTests, AnEditChangesTheFileInTheFolderThatHoldsIt)
{
    const FolderEditCase& c = GetParam();
    PresetBrowserModel model(mFolder.DatabasePath(), &mTarget);
    // Has to come before Initialize, so that the set-up walks both folders and lists Shipped along
    // with the fixture's four.
    model.AddPresetsFolder(mFactory.Path().string());
    model.Initialize(false);
    model.ProcessDatabaseChanges();
    ASSERT_EQ(Names(model), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma", "Shipped"}));

    const bool shipped = std::string(c.mPreset) == "Shipped";
    const fs::path old = shipped ? fs::path(mShipped) : mFolder.Path() / "Solvane X3" / "User" / "Bank B" / "Gamma.preset";
    const std::string before = FileBytes(old);
    const int64_t key = model.GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE name = ?", {c.mPreset});
    // Made only after the set-up and only in the case that needs it. It stays in force through the
    // checks and, being a local, ends before the fixture removes the folder.
    std::optional<ScopedReadOnlyFolder> readOnly;
    if (c.mFactoryFolderReadOnly)
        readOnly.emplace(mFactory.Path());
    PresetInfoEdit edit;
    edit.mPackName = "Bank Z";
    EXPECT_EQ(model.UpdatePreset(edit, key, false, false, false), c.mResult);

    const fs::path roots[] = {mFolder.Path(), mFactory.Path()};
    // The same relative path is looked for below both folders. Gamma, for example, goes to Solvane
    // X3/User/Bank Z/Gamma.preset and must be found below folder 0 alone. With -1 neither index
    // matches, so the file must be in neither place.
    const fs::path moved = fs::path("Solvane X3") / (shipped ? "Factory" : "User") / "Bank Z" / old.filename();
    for (int root = 0; root < 2; ++root)
        EXPECT_EQ(fs::exists(roots[root] / moved), root == c.mNewFolder) << roots[root];
    if (c.mNewFolder < 0)
        EXPECT_EQ(FileBytes(old), before);
    else
    {
        EXPECT_FALSE(fs::exists(old));
        EXPECT_EQ(model.GetPresetFilePath(key), GetCanonicalPath((roots[c.mNewFolder] / moved).string(), true));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PresetBrowserModelFolderEditTests,
    ::testing::Values(
        FolderEditCase{"AUserPresetMovesInTheDatabasesFolder", "Gamma", false, PresetUpdateResult::kUpdated, 0},
        FolderEditCase{"AShippedPresetMovesWhereItShips", "Shipped", false, PresetUpdateResult::kUpdated, 1},
        FolderEditCase{"AShippedPresetInAReadOnlyFolderIsRefused", "Shipped", true,
                       PresetUpdateResult::kFolderReadOnly, -1}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A database in a folder that cannot be written (a shared installation) is
// read as it is: its presets are listed, nothing is indexed or written, no
// journal files appear, and the browser says why.
TEST_F(PresetBrowserModelTests, AnIndexInAFolderThatCannotBeWrittenIsOnlyRead)
{
    MakeModel(false).reset();
    WritePreset(mFolder.Path(), MakeId("Unindexed", "Bank A", true, "Bass", "Sub", "Ada"));
    const std::string before = FileBytes(mFolder.DatabasePath());
    {
        // Declared before the model and so released after it. The model opens, works and closes
        // while the folder cannot be written, which covers writes on closing too.
        ScopedReadOnlyFolder readOnly(mFolder.Path());
        PresetBrowserModel model(mFolder.DatabasePath(), &mTarget);
        model.Initialize(true);
        model.WaitForSetup();
        model.ProcessDatabaseChanges();
        EXPECT_TRUE(model.IsReadOnly());
        EXPECT_EQ(Names(model), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
        // The notice has to name the folder, so that a user can tell which place is not writable.
        EXPECT_NE(model.GetNotice().find(mFolder.Path().string()), std::string::npos) << model.GetNotice();
        EXPECT_EQ(model.UpdatePreset({}, model.GetRows()[0].mKey, false, false, false),
                  PresetUpdateResult::kReadOnly);
        // These are the endings SQLite gives its write-ahead log, shared-memory and rollback
        // files. Even reading can create some of them, so opening the database has to avoid that.
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(mFolder.DatabasePath() + side)) << side;
    }
    EXPECT_EQ(FileBytes(mFolder.DatabasePath()), before);
}

// Stepping makes a row current and selects it in the panel; the caller
// loads it. From no current preset the next step starts at the first row
// and the previous one takes row 0 without touching the panel.
TEST_F(PresetBrowserModelTests, SteppingMakesRowsCurrentWithoutLoadingThem)
{
    auto model = MakeModel(false);
    PresetBrowserModelRecordingPanel panel;
    model->SetBrowserPanel(&panel);
    EXPECT_EQ(model->LoadPreviousPreset(), 0);
    EXPECT_EQ(model->GetCurrentPreset().mName, "Alpha");
    EXPECT_TRUE(panel.mEvents.empty());

    const struct
    {
        int direction;
        int result;
        const char* current;
    } steps[] = {{1, 1, "Beta"}, {1, 2, "Delta"}, {1, 3, "Gamma"}, {1, -1, "Gamma"},
                 {-1, 2, "Delta"}, {-1, 1, "Beta"}, {-1, 0, "Alpha"}, {-1, -1, "Alpha"}};
    for (const auto& step : steps)
    {
        const int result = step.direction > 0 ? model->LoadNextPreset() : model->LoadPreviousPreset();
        EXPECT_EQ(result, step.result) << step.current;
        EXPECT_EQ(model->GetCurrentPreset().mName, step.current);
        const auto names = Names(*model);
        EXPECT_EQ(model->GetCurrentIndex(), std::find(names.begin(), names.end(), step.current) - names.begin());
    }
    EXPECT_EQ(panel.mEvents, (std::vector<std::string>{"row 1", "row 2", "row 3", "row 2", "row 1", "row 0"}));
    EXPECT_TRUE(mTarget.mLoaded.empty()) << "a step loads nothing";

    // A current preset the filter hides: the next step starts again at the top.
    model->SetSearchText("gam");
    ASSERT_EQ(Names(*model), std::vector<std::string>{"Gamma"});
    model->SetSearchText("");
    model->SetFilterItemSelected(FilterKind::kTypes, "Lead", true);
    ASSERT_EQ(Names(*model), std::vector<std::string>{"Beta"});
    EXPECT_EQ(model->LoadNextPreset(), 0);
    EXPECT_EQ(model->GetCurrentPreset().mName, "Beta");

    // The step and the load together, which is what the views use.
    model->SetFilterItemSelected(FilterKind::kTypes, "Lead", false);
    // Beta became current as row 0 of the filtered list and is row 1 of the full one. The step
    // lands on 2, so the model finds the current preset again in the new list and does not go on
    // from the old number.
    EXPECT_EQ(model->StepAndLoad(1), 2);
    ASSERT_EQ(mTarget.mLoaded.size(), 1u);
    EXPECT_EQ(mTarget.mLoaded.back().mId.mName, "Delta");
    model->SetBrowserPanel(nullptr);
}

// While a playlist entry is current the steps walk the playlist: headers on
// the way become current, the first entry met is selected (and loaded by the
// playlists), and the result list is left alone.
TEST_F(PresetBrowserModelTests, SteppingInAPlaylistPassesHeadersAndSelectsTheNextEntry)
{
    auto model = MakeModel(false);
    std::vector<std::string> loaded;
    PlaylistController::Services services;
    // Stands in for the loading that a playlist asks for. Loads of this kind are collected here
    // and do not pass through mTarget.
    services.mLoadPreset = [&](const std::string& path) {
        loaded.push_back(path);
        return true;
    };
    PlaylistController playlists(mFolder.DatabasePath(), (mFolder.Path() / "User" / "Playlist").string(), services);
    std::vector<std::string> files;
    for (const auto& row : model->GetRows())
        files.push_back(row.mFilePath);
    ASSERT_TRUE(playlists.CreatePlaylist("One", 0, false));
    ASSERT_TRUE(playlists.CreatePlaylist("Empty", 1, false));
    ASSERT_TRUE(playlists.CreatePlaylist("Two", 2, false));
    ASSERT_EQ(playlists.AddPresetFilesToPlaylist({files[0]}, 0, -1), 1);
    ASSERT_EQ(playlists.AddPresetFilesToPlaylist({files[1]}, 2, -1), 1);
    // Rows: 0 "One", 1 its entry, 2 "Empty", 3 "Two", 4 its entry.
    ASSERT_EQ(playlists.GetRows().size(), 5u);
    model->SetPlaylistController(&playlists);

    EXPECT_EQ(model->LoadNextPreset(), 0) << "no entry current: the result list steps";
    // Selecting the entry also loads it, so the record is cleared to count only the loads caused
    // by steps.
    ASSERT_TRUE(playlists.SelectPreset(1, true, true));
    loaded.clear();
    const int rowBefore = model->GetCurrentIndex();
    // From row 1 the step passes the headers 2 and 3 and stops at entry 4, with one load for the
    // whole way. The -1 tells the caller that no row of the result list was taken, so there is
    // nothing for it to load.
    EXPECT_EQ(model->LoadNextPreset(), -1);
    EXPECT_EQ(playlists.GetCurrentRow(), 4);
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(model->GetCurrentIndex(), rowBefore);
    EXPECT_EQ(model->LoadNextPreset(), -1) << "the last row";
    EXPECT_EQ(playlists.GetCurrentRow(), 4);

    EXPECT_EQ(model->LoadPreviousPreset(), -1);
    EXPECT_EQ(playlists.GetCurrentRow(), 1);
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_EQ(model->StepAndLoad(-1), -1) << "a playlist step leaves the loading to the playlist";
    EXPECT_EQ(playlists.GetCurrentRow(), 0) << "the header before the first entry";

    // A preset loaded from the result list ends the playlist's entry.
    ASSERT_TRUE(playlists.SelectPreset(4, true, true));
    // From here the current preset belongs to the result list again: the playlist has no current
    // row, and the next step goes from row 2 to row 3.
    EXPECT_EQ(model->LoadPresetFromIndex(2), PresetLoadResult::kLoaded);
    EXPECT_EQ(playlists.GetCurrentRow(), -1);
    EXPECT_EQ(model->LoadNextPreset(), 3) << "the result list steps again";
    // The playlists are destroyed before the model, which must not keep a pointer to them.
    model->SetPlaylistController(nullptr);
}

// The user's one database outlives a bundle that moves or is installed twice:
// each factory preset stays one row, with the favourite, the last opening
// and the playlist places it had under the other copy.
TEST(PresetBrowserModelInstallTests, AFactoryFolderInstalledTwiceListsEachPresetOnce)
{
    ScopedFolder data("model-installs");
    ScopedFolder bundles("model-bundles");
    const fs::path oldRoot = bundles.Path() / "Old.vst3" / "Contents" / "preset";
    const fs::path newRoot = bundles.Path() / "New" / "Solvane X3.vst3" / "Contents" / "preset";
    for (const fs::path& root : {oldRoot, newRoot})
    {
        WritePreset(root, MakeId("Velvet", "Essentials", true, "Keys", "", "Ada"));
        WritePreset(root, MakeId("Glass", "Essentials", true, "Pad", "", "Ada"));
    }
    // Only the old install has it: nothing else lists it, so it stays.
    WritePreset(oldRoot, MakeId("Relic", "Essentials", true, "Pad", "", "Ada"));
    WritePreset(data.Path(), MakeId("Mine", "Bank A", false, "Bass", "", "Bo"));
    RecordingLoadTarget target;
    // Opens the user's database with one install's folder added, as a start of that copy would.
    // Each use closes its model before the next one opens, because models alive at the same time
    // would share one set-up and the new folder would not be read.
    const auto open = [&](const fs::path& root) {
        auto model = std::make_unique<PresetBrowserModel>(data.DatabasePath(), &target);
        model->AddPresetsFolder(root.string());
        model->Initialize(false);
        model->ProcessDatabaseChanges();
        return model;
    };
    const auto keyOf = [](Database& db, const fs::path& path) {
        return db.QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                               {GetCanonicalPath(path.string(), true)});
    };
    const fs::path velvet = fs::path("Solvane X3") / "Factory" / "Essentials" / "Velvet.preset";
    {
        auto model = open(oldRoot);
        ASSERT_EQ(Names(*model), (std::vector<std::string>{"Glass", "Mine", "Relic", "Velvet"}));
        Database& db = model->GetDatabase();
        const int64_t key = keyOf(db, oldRoot / velvet);
        // Gives Velvet a favourite mark, an opening time and a place in playlist 7 while the old
        // copy is in use. These have no counterpart in the preset file, so they would be lost if
        // the row were simply removed and indexed again.
        db.Execute("UPDATE Preset_Id SET favorite = 1, time_last_open = '1700000000' WHERE key_id = ?", {key});
        db.Execute("INSERT INTO Playlists (key_id, name) VALUES (7, 'Set')");
        db.Execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 7, 0)", {key});
    }
    // Goes to the new copy, back to the old one and to the new one again, so that a change in
    // either direction is covered and repeating it adds no rows.
    for (const fs::path& root : {newRoot, oldRoot, newRoot})
    {
        SCOPED_TRACE(root.string());
        auto model = open(root);
        EXPECT_EQ(Names(*model), (std::vector<std::string>{"Glass", "Mine", "Relic", "Velvet"}));
        Database& db = model->GetDatabase();
        // The rows are counted in the table as well, since the browser's list could hide a
        // duplicate that is still stored.
        EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Id"), 4);
        const int64_t key = keyOf(db, root / velvet);
        ASSERT_GT(key, 0);
        EXPECT_EQ(db.QueryInteger("SELECT favorite FROM Preset_Id WHERE key_id = ?", {key}), 1);
        EXPECT_EQ(db.QueryInteger("SELECT time_last_open FROM Preset_Id WHERE key_id = ?", {key}), 1700000000);
        // The playlist entry is compared with the key now found under the current folder. It does
        // not matter whether the row kept its key or the entry was moved to a new one, as long as
        // the two agree.
        EXPECT_EQ(db.QueryInteger("SELECT preset_key FROM Preset_Playlists WHERE playlist_key = 7"), key);
    }
}

namespace
{
// A filter view that records what its controller sends. mOnScreen is set by the test and plays the
// part of real visibility, which is one of the two conditions for marking dead ends.
class ScreenView : public IFilterItemView
{
public:
    void Fill(const std::vector<std::string>& names) override { mFills.push_back(names); }
    bool IsOnScreen() const override { return mOnScreen; }
    void ApplyOpenState(bool open, bool hasSelection) override { mOpenStates.push_back({open, hasSelection}); }
    std::vector<std::vector<std::string>> mFills;
    std::vector<std::pair<bool, bool>> mOpenStates;
    bool mOnScreen = false;
};

struct DeadEndCase
{
    const char* mName;
    bool mOpen;     // the filter's visible flag
    bool mOnScreen; // a view of it is shown
    bool mMarked;
};

class PresetBrowserModelDeadEndTests : public PresetBrowserModelTests,
                                       public ::testing::WithParamInterface<DeadEndCase>
{
};
} // namespace

// Only a filter whose panel is open, or whose view is on screen, marks the
// names that lead nowhere (one walk over the presets at each keystroke).
TEST_P(PresetBrowserModelDeadEndTests, AFilterMarksItsDeadEndsWhileOpenOrOnScreen)
{
    const DeadEndCase& c = GetParam();
    auto model = MakeModel(false);
    SmartFilledController& designers = model->GetFilter(FilterKind::kDesigners);
    ScreenView view;
    view.mOnScreen = c.mOnScreen;
    designers.AddView(&view);
    const std::set<std::string> before = designers.GetMatchingNames();
    ASSERT_EQ(before, (std::set<std::string>{"Ada", "Bo", "Cy"}));
    designers.SetMatchingEnabled(c.mOpen);
    // Lead leaves Beta alone, whose designer is Bo, so Ada and Cy now lead nowhere. If the filter
    // is closed and its view hidden, the old set of three names stays, because the walk over the
    // presets is skipped.
    model->SetFilterItemSelected(FilterKind::kTypes, "Lead", true);
    model->UpdateSmartFilledMatchingNames();
    EXPECT_EQ(designers.GetMatchingNames(), c.mMarked ? std::set<std::string>{"Bo"} : before);

    // The views show their controller's items again.
    const size_t fills = view.mFills.size();
    model->RefreshFilterViews();
    ASSERT_EQ(view.mFills.size(), fills + 1);
    EXPECT_EQ(view.mFills.back(), designers.GetItems());
    // The view is destroyed before the model whose controller points to it, so it has to be
    // removed first.
    designers.RemoveView(&view);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetBrowserModelDeadEndTests,
                         ::testing::Values(DeadEndCase{"Open", true, false, true},
                                           DeadEndCase{"OnScreen", false, true, true},
                                           DeadEndCase{"ClosedAndHidden", false, false, false}),
                         [](const ::testing::TestParamInfo<DeadEndCase>& info) { return std::string(info.param.mName); });

// Refreshing the views shows each used filter's open state (and whether it
// has a choice) on its views; the tags list and filters not used are left out.
TEST_F(PresetBrowserModelTests, RefreshingTheViewsShowsEachFiltersOpenState)
{
    auto model = MakeModel(false);
    ScreenView designers, types, tags, variations;
    const std::pair<FilterKind, ScreenView*> views[] = {{FilterKind::kDesigners, &designers},
                                                        {FilterKind::kTypes, &types},
                                                        {FilterKind::kTags, &tags},
                                                        {FilterKind::kVariations, &variations}};
    for (const auto& [kind, view] : views)
        model->GetFilter(kind).AddView(view);
    // Switched off after its view was added, so the view is known to the controller and is left
    // out only because the filter is not in use.
    model->GetFilter(FilterKind::kVariations).SetEnabled(false);
    model->GetFilter(FilterKind::kDesigners).SetOpen(false);
    model->GetFilter(FilterKind::kDesigners).SetSelectedItems({"Bo"}, false);

    model->RefreshFilterViews();
    // Exactly one state is recorded, so adding the view, closing the filter and choosing a name
    // did not report one by themselves. The pair reads as closed and with a choice, while types
    // below is open and without one.
    EXPECT_EQ(designers.mOpenStates, (std::vector<std::pair<bool, bool>>{{false, true}})) << "closed with a choice";
    EXPECT_EQ(types.mOpenStates, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(tags.mOpenStates.empty());
    EXPECT_TRUE(variations.mOpenStates.empty());
    // The refresh passes the state on to the views and must not change it: a closed filter stays
    // closed even when it has a choice.
    EXPECT_FALSE(model->GetFilter(FilterKind::kDesigners).IsOpen());
    for (const auto& [kind, view] : views)
        model->GetFilter(kind).RemoveView(view);
    model->GetFilter(FilterKind::kVariations).SetEnabled(true);
}
