// The information panel over a real preset folder: the current preset's
// values, several presets' common values with "Multiple Selection", storing
// an edit in the file, and deleting exactly the presets asked about.

#include "Browser/PresetBrowser.h"
#include "Browser/PresetBrowserResultList.h"
#include "Browser/PresetInfoViewer.h"
#include "Browser/SimpleFilledComponent.h"
#include "Browser/SmartFilledComponent.h"

#include "BrowserTestSupport.h"
#include "ComboboxTestSupport.h"
#include "DataHomeTestSupport.h"
#include "TestSupport.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetInfoQueries.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace PresetInfoViewerTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// A manager whose two answers the tests can switch. The overrides read the fields at each call, so
// a change made in the middle of a test counts from the next question on.
class InfoManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool HasNoCharacteristicSets() override { return mNoSets; }
    bool mSoundDesign = false;
    bool mNoSets = false;
};

// addChildComponent leaves the child hidden, so it is shown explicitly once it has its bounds and
// is registered with the parent's relative children. The result is the base type, which is why
// callers that need a Button or a SimpleFilledComponent cast it.
DeclarativeUI::SmartComponent* Attach(DeclarativeUI::SmartComponent& parent, DeclarativeUI::SmartComponent* child,
                                      juce::Rectangle<int> bounds)
{
    parent.addChildComponent(child);
    child->setBounds(bounds);
    parent.AddRelativeChild(child);
    child->setVisible(true);
    return child;
}

// Builds a whole panel by hand in the order it needs: model, browser and manager first, then the
// message popup and the viewer with their children, then the characteristic sets and the current
// preset, and last InitAfterAllGUILoaded. Tests start from the user preset Gamma of Bank B being
// current and nothing selected.
class PresetInfoViewerTests : public ::testing::Test
{
protected:
    PresetInfoViewerTests()
    {
        mModel = mCorpus.MakeModel();
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        // The manager is given a plain pointer. The destructor's body takes it back while mBrowser
        // still exists, because members are destroyed only after that body has run.
        mManager.SetPresetBrowser(mBrowser.get());
        mRoot.setBounds(0, 0, 600, 400);
        mMessage = new MessagePopup("MessagePopup");
        Attach(mRoot, mMessage, {0, 0, 300, 140});
        Attach(*mMessage, new Button("MessagePopup Title", true), {0, 0, 200, 20});
        mMessageText = Attach(*mMessage, new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        mOk = dynamic_cast<Button*>(Attach(*mMessage, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        Attach(*mMessage, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20});
        // Called once the popup's title, message and buttons are attached, since this is the step
        // in which a component looks at its children.
        mMessage->UpdateAfterChildrenLoading();

        mViewer = new PresetInfoViewer("Preset Info", &mManager);
        Attach(mRoot, mViewer, {300, 0, 300, 400});
        SmartFilledAttributes attributes;
        attributes.mItemHeight = 20;
        attributes.mElemByRow = 3;
        // This view is mandatory: without it the viewer's UpdateAfterChildrenLoading throws, as
        // MandatoryChildren shows.
        Attach(*mViewer, new SimpleFilledComponent(PresetInfoViewer::kCharacteristicsView, attributes),
               {0, 300, 300, 60});
        int y = 0;
        // y is raised before it is used, so the three boxes sit at 30, 60 and 90 and the two
        // selectors that follow at 120 and 150.
        for (const char* name : {PresetInfoViewer::kNameBox, PresetInfoViewer::kDesignerBox,
                                 PresetInfoViewer::kCommentsBox})
        {
            TextBox::STextBoxAttribute text;
            text.editable = true;
            Attach(*mViewer, new TextBox(name, text), {0, y += 30, 280, 22});
        }
        Attach(*mViewer, MakeCombobox(PresetInfoViewer::kTypeSelector, mManager, BrowserCombobox::kTypes),
               {0, y += 30, 280, 22});
        Attach(*mViewer, MakeCombobox(PresetInfoViewer::kPackSelector, mManager, BrowserCombobox::kPacks),
               {0, y += 30, 280, 22});
        mTags = dynamic_cast<SimpleFilledComponent*>(
            Attach(*mViewer, new SimpleFilledComponent("preset_viewer_tags", attributes), {0, 240, 300, 24}));
        mTagChoices = dynamic_cast<SimpleFilledComponent*>(
            Attach(*mViewer, new SimpleFilledComponent("Tags Set", attributes), {0, 270, 300, 24}));
        // Has to wait until all of the viewer's children above are attached. A child added later,
        // such as the playlist title in one test, needs another call.
        mViewer->UpdateAfterChildrenLoading();
        // The three sets hang under the root and not under the viewer, because
        // InitAfterAllGUILoaded looks for them from the root it is given and throws if one is
        // absent.
        mStyles = new SimpleFilledComponent("Characteristics Set Styles", attributes);
        Attach(mRoot, mStyles, {0, 300, 300, 60});
        Attach(mRoot, new SimpleFilledComponent("Characteristics Set Genres", attributes), {0, 340, 300, 24});
        Attach(mRoot, new SimpleFilledComponent("Characteristics Set Characteristics", attributes), {0, 370, 300, 24});
        // The current preset is set before the initialisation below, which fills the boxes from
        // it; the first test reads them without calling UpdateInfo.
        ShowCurrent("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
        mViewer->InitAfterAllGUILoaded(&mRoot);
    }
    ~PresetInfoViewerTests() override { mManager.SetPresetBrowser(nullptr); }

    // Only replaces the id in the manager's state. The panel is not told, so a test that calls
    // this after the constructor must call UpdateInfo to see the change.
    void ShowCurrent(const std::string& name, const std::string& bank, bool factory, const std::string& type,
                     const std::string& subtype, const std::string& designer)
    {
        mManager.GetState().mPresetData.mId = MakeId(name, bank, factory, type, subtype, designer);
    }
    // Finds the file through the database by name, bank and factory flag; type, subtype and
    // designer stay blank. The result is empty when no preset matches, so a test that deletes or
    // moves a preset has to fetch the old path beforehand.
    std::string PathOf(const std::string& name, const std::string& bank, bool factory)
    {
        return mModel->FindPresetFilePath(MakeId(name, bank, factory, "", "", ""), true);
    }
    // The key is looked up by file path, the one value that links an id built by hand to its row.
    int64_t KeyOf(const std::string& name, const std::string& bank, bool factory)
    {
        return mModel->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                                                  {PathOf(name, bank, factory)});
    }
    // Calls the mouse handlers directly, so the click is complete on return and no message loop
    // has to run. Down and up share a point inside the 80 by 20 buttons, which makes it a click
    // and not a drag off the button.
    void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(ClickOn(button, at));
        button.mouseUp(ClickOn(button, at));
    }

    // Must stay the first member: mHome's initialiser reads its folder, and members are built in
    // the order of declaration. It is also the last to be destroyed, after the model and browser
    // made from it.
    BrowserCorpus mCorpus;
    // The playlists the panel looks at live in a data folder of the test's own.
    ScopedDataHome mHome{(mCorpus.mFolder.Path() / "data").string()};
    // Declared before mBrowser, which is built on a reference to it, so that the browser is
    // destroyed first.
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<PresetManagerBrowser> mBrowser;
    InfoManager mManager;
    DeclarativeUI::SmartComponent mRoot{"root"};
    MessagePopup* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mMessageText = nullptr;
    Button* mOk = nullptr;
    PresetInfoViewer* mViewer = nullptr;
    SimpleFilledComponent* mStyles = nullptr;
    SimpleFilledComponent* mTags = nullptr;
    SimpleFilledComponent* mTagChoices = nullptr;
};

TEST_F(PresetInfoViewerTests, TheCurrentPresetIsShownAndEditable)
{
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "Gamma");
    EXPECT_EQ(mViewer->GetDesignerBox()->GetText(), "Ada");
    EXPECT_EQ(mViewer->GetTypeBox()->GetText(), "Wide") << "the subtype wins over the type";
    EXPECT_EQ(mViewer->GetPackBox()->GetText(), "Bank B");
    ASSERT_EQ(mViewer->GetRecord().mKeys.size(), 1u);
    // The record keeps its keys as text, hence the conversion. With nothing selected, the single
    // key is that of the current preset.
    EXPECT_EQ(mViewer->GetRecord().mKeys[0], std::to_string(KeyOf("Gamma", "Bank B", false)));
    EXPECT_TRUE(mViewer->GetEditsAllowed());
    EXPECT_TRUE(mViewer->GetNameBox()->isEnabled());
    EXPECT_TRUE(mViewer->GetCommentsBox()->isEnabled());
}

TEST_F(PresetInfoViewerTests, AnEditedCommentIsStoredInTheFileAndTheRow)
{
    // The punctuation is there on purpose: the comment has to come back from the file and from the
    // row unchanged.
    mViewer->GetCommentsBox()->SetText("Dark, slow pad; use the wheel!");
    // Once the space and the mark are taken off, this is the old name again, so the preset is not
    // renamed and PathOf still finds it as Gamma.
    mViewer->GetNameBox()->SetText(" Gamma *");
    ASSERT_TRUE(mViewer->SaveChanges());
    PresetDataId stored;
    // Reads the file itself, so the check does not rest on the database row or on what the panel
    // holds in memory.
    ASSERT_TRUE(ReadPresetId(PathOf("Gamma", "Bank B", false), stored, 0));
    EXPECT_EQ(stored.mComment, "Dark, slow pad; use the wheel!");
    EXPECT_EQ(mModel->GetDatabase().QueryString("SELECT comment FROM Preset_Id WHERE name = 'Gamma'").value_or(""),
              "Dark, slow pad; use the wheel!");
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "Gamma") << "the space and the mark are not stored";
    // The manager's current id has to follow the store too, or the next fill from it would bring
    // back the old comment.
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mComment, "Dark, slow pad; use the wheel!");
}

TEST_F(PresetInfoViewerTests, SeveralPresetsShowTheirCommonValues)
{
    // Setting the keys does not refill the boxes; UpdateInfo reads the selected presets and does
    // that.
    mViewer->SetSelectedKeys({KeyOf("Gamma", "Bank B", false), KeyOf("Delta", "Bank B", false)});
    mViewer->UpdateInfo();
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "");
    // The hint is the editor's text for an empty box and not its content, so it cannot be stored
    // as a name.
    EXPECT_EQ(mViewer->GetNameBox()->GetEditor().getTextToShowWhenEmpty(), "Multiple Selection");
    EXPECT_EQ(mViewer->GetDesignerBox()->GetText(), "") << "Ada and Cy";
    EXPECT_EQ(mViewer->GetPackBox()->GetText(), "Bank B");
    EXPECT_EQ(mViewer->GetTypeBox()->GetText(), "") << "Pad and Bass";
    EXPECT_FALSE(mViewer->GetNameBox()->isEnabled()) << "one name cannot go to two presets";
    EXPECT_TRUE(mViewer->GetCommentsBox()->isEnabled());

    // A designer typed for both goes to both; their names stay.
    mViewer->GetDesignerBox()->SetText("Eve");
    ASSERT_TRUE(mViewer->SaveChanges());
    // Both files are found under their old names, which also shows that the empty name box was not
    // written to either preset.
    for (const char* name : {"Gamma", "Delta"})
    {
        PresetDataId stored;
        ASSERT_TRUE(ReadPresetId(PathOf(name, "Bank B", false), stored, 0)) << name;
        EXPECT_EQ(stored.mSoundDesigner, "Eve") << name;
    }
}

TEST_F(PresetInfoViewerTests, AFactoryPresetInASelectionDisablesEditing)
{
    int disabled = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mViewer->GetSignal("DisableEdit", entry));
    // The entry holds a pointer to the signal inside a boost::any. The cast must name exactly the
    // signal's type, otherwise it throws bad_any_cast.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++disabled; });
    // Two of the three presets could be edited; the one factory preset is enough to lock the panel
    // for all of them.
    mViewer->SetSelectedKeys({KeyOf("Beta", "Bank A", true), KeyOf("Gamma", "Bank B", false),
                              KeyOf("Delta", "Bank B", false)});
    mViewer->UpdateInfo();
    EXPECT_FALSE(mViewer->GetEditsAllowed());
    EXPECT_FALSE(mViewer->GetCommentsBox()->isEnabled());
    // The listener was connected after the constructor's own fill, so this one signal comes from
    // the UpdateInfo above.
    EXPECT_EQ(disabled, 1);
    mViewer->AskDelete();
    EXPECT_EQ(mMessageText->GetText(), "You are not allowed to delete the selected presets");
    // Answering the refusal must not run a deletion either, which the file check after it
    // confirms.
    Press(*mOk);
    EXPECT_TRUE(std::filesystem::exists(PathOf("Beta", "Bank A", true)));
}

TEST_F(PresetInfoViewerTests, DeleteRemovesExactlyThePresetsAskedAbout)
{
    // The paths are taken now because a deleted preset has no row left, and PathOf could no longer
    // find where its file was.
    const std::string gamma = PathOf("Gamma", "Bank B", false);
    const std::string delta = PathOf("Delta", "Bank B", false);
    const std::string alpha = PathOf("Alpha", "Bank B", false);
    mViewer->SetSelectedKeys({KeyOf("Gamma", "Bank B", false), KeyOf("Delta", "Bank B", false)});
    mViewer->UpdateInfo();
    // The lambda is called on the spot to give the slot its value. It uses EXPECT_TRUE because
    // ASSERT_TRUE returns without a value, which does not compile in a function that returns one.
    auto slot = [&] {
        DeclarativeUI::SSignalSlotEntry entry;
        EXPECT_TRUE(mViewer->GetSlot("delete-preset", entry));
        return boost::any_cast<std::function<void(int)>>(entry.value);
    }();
    slot(0);
    EXPECT_EQ(mMessageText->GetText(), "") << "0 asks nothing";
    slot(1);
    EXPECT_EQ(mMessageText->GetText(), "Are you sure you want to delete 2 presets ?");
    // The list moves on before the answer: the question's presets still go.
    mViewer->SetSelectedKeys({});
    Press(*mOk);
    EXPECT_FALSE(std::filesystem::exists(gamma));
    EXPECT_FALSE(std::filesystem::exists(delta));
    // Alpha is in the same bank but was not selected, so a deletion that reached the whole bank
    // would show here.
    EXPECT_TRUE(std::filesystem::exists(alpha));
    // The rows have to go together with the files. The names are enough for the query because no
    // bank may keep a preset of either name.
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE name IN ('Gamma', 'Delta')"), 0);
}

TEST_F(PresetInfoViewerTests, EveryCharacteristicSetIsRequiredUnlessTheInstrumentHasNone)
{
    // Asks the viewer anew at each call, so the same lambda serves before and after the second
    // initialisation.
    const auto sets = [&] {
        std::vector<std::string> groups;
        for (const auto& [group, set] : mViewer->GetCharacteristicSets())
            groups.push_back(group);
        return groups;
    };
    // The groups come in this fixed order and not sorted by name, so the comparison also checks
    // the order.
    EXPECT_EQ(sets(), (std::vector<std::string>{"Styles", "Genres", "Characteristics"}));
    // Another interface without the genres.
    DeclarativeUI::SmartComponent other{"other"};
    // This root has the popup and two of the three sets, so the one thing left to complain about
    // is Genres.
    Attach(other, new MessagePopup("MessagePopup"), {0, 0, 300, 140});
    for (const char* name : {"Characteristics Set Styles", "Characteristics Set Characteristics"})
        Attach(other, new SimpleFilledComponent(name, SmartFilledAttributes()), {0, 300, 300, 60});
    try
    {
        mViewer->InitAfterAllGUILoaded(&other);
        // ADD_FAILURE records the failure without leaving the test, so the part about an
        // instrument without sets still runs.
        ADD_FAILURE() << "a missing set is an error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Mandatory component Characteristics Set Genres for the characteristics not found");
    }
    // The same root that was just refused is now accepted, and the sets found under the first root
    // are dropped instead of being kept.
    mManager.mNoSets = true;
    EXPECT_NO_THROW(mViewer->InitAfterAllGUILoaded(&other));
    EXPECT_TRUE(sets().empty());
}

TEST_F(PresetInfoViewerTests, StyleTogglesOverSeveralPresetsKeepTheirOtherStyles)
{
    const int64_t gamma = KeyOf("Gamma", "Bank B", false);
    const int64_t delta = KeyOf("Delta", "Bank B", false);
    {
        // The indexer lives only in this block and is gone before the viewer reads the tables. The
        // names are inserted first so that the links have something to point at.
        PresetIndexer indexer(mModel->GetDatabase());
        indexer.InsertCharacteristics({{"Styles", {"Dark", "Soft", "Warm"}}});
        indexer.LinkPresetToCharacteristics({{"Styles", {"Dark", "Soft"}}}, gamma);
        indexer.LinkPresetToCharacteristics({{"Styles", {"Soft"}}}, delta);
    }
    // Run a second time because the constructor's call came before these characteristics were in
    // the database.
    mViewer->InitAfterAllGUILoaded(&mRoot);
    // Three and not six: initialising again replaces the sets instead of adding them to those
    // already found.
    ASSERT_EQ(mViewer->GetCharacteristicSets().size(), 3u);
    // Reads one preset's names from the database and not from the panel, which shows both presets
    // merged.
    const auto stylesOf = [&](int64_t key) {
        std::vector<std::string> names;
        for (const auto& [name, group] : GetCharacteristicsOfPresets(*mModel, {std::to_string(key)}, -1))
            names.push_back(name);
        return names;
    };

    mViewer->SetSelectedKeys({gamma, delta});
    mViewer->UpdateInfo();
    // The view shows the union: Dark belongs to Gamma alone and Soft to both. Writing this list to
    // each preset would give Dark to Delta, which is why a store applies toggles to each preset's
    // own list.
    EXPECT_EQ(mStyles->GetSelectedNames(), (std::vector<std::string>{"Dark", "Soft"}));
    ASSERT_TRUE(mViewer->SaveChanges());
    EXPECT_EQ(stylesOf(gamma), (std::vector<std::string>{"Dark", "Soft"})) << "nothing toggled, nothing changes";
    EXPECT_EQ(stylesOf(delta), (std::vector<std::string>{"Soft"}));

    mViewer->UpdateInfo();
    // The second argument is the new state, 1 for checked and 0 for unchecked. The call records a
    // toggle, and nothing is stored until SaveChanges.
    mViewer->AddOrRemoveCharacteristicSet("Warm", 1);
    mViewer->AddOrRemoveCharacteristicSet("Soft", 0);
    ASSERT_TRUE(mViewer->SaveChanges());
    // Gamma goes from Dark and Soft to Dark and Warm, Delta from Soft to Warm alone. Both toggles
    // reach both presets, while Dark stays with the one that had it.
    EXPECT_EQ(stylesOf(gamma), (std::vector<std::string>{"Dark", "Warm"}));
    EXPECT_EQ(stylesOf(delta), (std::vector<std::string>{"Warm"}));
    PresetDataId stored;
    ASSERT_TRUE(ReadPresetId(PathOf("Gamma", "Bank B", false), stored, 0));
    EXPECT_EQ(stored.mCharacteristics["Styles"], (std::vector<std::string>{"Dark", "Warm"})) << "the file follows";
}

TEST_F(PresetInfoViewerTests, AGroupWithoutAChoiceListKeepsItsValues)
{
    const int64_t gamma = KeyOf("Gamma", "Bank B", false);
    {
        // Gamma gets one name in each of two groups, and only Styles is toggled later, so Genres
        // shows whether an untouched group survives the store.
        PresetIndexer indexer(mModel->GetDatabase());
        indexer.InsertCharacteristics({{"Styles", {"Dark", "Warm"}}, {"Genres", {"Ambient"}}});
        indexer.LinkPresetToCharacteristics({{"Styles", {"Dark"}}, {"Genres", {"Ambient"}}}, gamma);
    }
    // Nothing is selected here, so the panel works from the current preset; its state is given the
    // same lists as the rows.
    mManager.GetState().mPresetData.mId.mCharacteristics = {{"Styles", {"Dark"}}, {"Genres", {"Ambient"}}};
    mViewer->InitAfterAllGUILoaded(&mRoot);
    EXPECT_EQ(mStyles->GetSelectedNames(), (std::vector<std::string>{"Dark"}));
    mViewer->AddOrRemoveCharacteristicSet("Warm", 1);
    ASSERT_TRUE(mViewer->SaveChanges());
    std::map<std::string, std::vector<std::string>> stored;
    // Gathers the rows by group, so that one comparison covers both the changed group and the one
    // that must not change.
    for (const auto& [name, group] : GetCharacteristicsOfPresets(*mModel, {std::to_string(gamma)}, -1))
        stored[group].push_back(name);
    EXPECT_EQ(stored, (std::map<std::string, std::vector<std::string>>{{"Genres", {"Ambient"}},
                                                                       {"Styles", {"Dark", "Warm"}}}));
}

TEST_F(PresetInfoViewerTests, TagTogglesOverSeveralPresetsReachRowsAndFiles)
{
    const int64_t gamma = KeyOf("Gamma", "Bank B", false);
    const int64_t delta = KeyOf("Delta", "Bank B", false);
    {
        PresetIndexer indexer(mModel->GetDatabase());
        indexer.InsertTags({"Club", "Night", "Soft"});
        indexer.LinkPresetToTags({"Night"}, gamma);
        indexer.LinkPresetToTags({"Night", "Soft"}, delta);
    }
    mViewer->SetSelectedKeys({gamma, delta});
    mViewer->UpdateInfo();
    // As with the styles, the view shows the union: Night is on both presets and Soft on Delta
    // only.
    EXPECT_EQ(mTags->GetSelectedNames(), (std::vector<std::string>{"Night", "Soft"}));
    mViewer->AddOrRemoveTagSet("Club", 1);
    mViewer->AddOrRemoveTagSet("Night", 0);
    // The view follows the toggles at once, before anything is stored, and keeps its names in
    // order.
    EXPECT_EQ(mTags->GetSelectedNames(), (std::vector<std::string>{"Club", "Soft"}));
    ASSERT_TRUE(mViewer->SaveChanges());
    // Gamma had only Night and ends with Club. Delta had Night and Soft, loses Night, gains Club
    // and keeps its Soft, which Gamma does not receive.
    EXPECT_EQ(GetTagsOfPresets(*mModel, {std::to_string(gamma)}, -1), (std::vector<std::string>{"Club"}));
    EXPECT_EQ(GetTagsOfPresets(*mModel, {std::to_string(delta)}, -1), (std::vector<std::string>{"Club", "Soft"}));
    PresetDataId stored;
    ASSERT_TRUE(ReadPresetId(PathOf("Delta", "Bank B", false), stored, 0));
    EXPECT_EQ(stored.mTags, (std::vector<std::string>{"Club", "Soft"})) << "the file follows";
}

TEST_F(PresetInfoViewerTests, ShortcutsWorkOnlyInSoundDesignAndASecondNextCancelsTheFirst)
{
    // Outside sound design each key is refused. Returning false leaves the key press to other
    // components, as usual in JUCE.
    for (const char key : {'d', 'z', 'q'})
        EXPECT_FALSE(mViewer->keyPressed(juce::KeyPress(key, 0, static_cast<juce::juce_wchar>(key)))) << key;
    EXPECT_FALSE(mViewer->IsNextPending());

    mManager.mSoundDesign = true;
    // The first press only starts a wait; the load comes later from the message loop, so
    // IsNextPending can be checked in between.
    EXPECT_TRUE(mViewer->keyPressed(juce::KeyPress('d', 0, 'd')));
    EXPECT_TRUE(mViewer->IsNextPending());
    EXPECT_TRUE(mViewer->keyPressed(juce::KeyPress('d', 0, 'd')));
    EXPECT_FALSE(mViewer->IsNextPending()) << "the second press cancels";
    // A key that is no shortcut is passed on even in sound design.
    EXPECT_FALSE(mViewer->keyPressed(juce::KeyPress('x', 0, 'x')));

    // The method behind the shortcut has the same start and stop behaviour when it is called
    // directly: two calls cancel each other and the third starts the wait again.
    mViewer->SaveAndLoadNextPreset();
    mViewer->SaveAndLoadNextPreset();
    EXPECT_FALSE(mViewer->IsNextPending()) << "twice within the wait: no move";
    mViewer->SaveAndLoadNextPreset();
    // Counted before the messages are pumped, since the wait can only end while they are. Pumping
    // stops at the first new load or after two seconds.
    const size_t before = mCorpus.mTarget.mLoaded.size();
    JuceTestSupport::PumpMessagesUntil([&] { return mCorpus.mTarget.mLoaded.size() > before; }, 2000);
    EXPECT_EQ(mCorpus.mTarget.mLoaded.size(), before + 1) << "the next preset loads after the wait";
}

TEST_F(PresetInfoViewerTests, EveryNextPressMovesThePendingPresetOnAndTheWaitStartsOrStops)
{
    mManager.mSoundDesign = true;
    const auto press = [&] { return mViewer->keyPressed(juce::KeyPress('d', 0, 'd')); };
    // The presses are chained with &&, so a refused one ends the chain and fails the test before
    // the counts below are read.
    ASSERT_TRUE(press() && press() && press());
    EXPECT_TRUE(mViewer->IsNextPending()) << "started, stopped, started";
    // The second press stops the wait but still counts as a step, so three presses give 3 although
    // only the third leaves a wait running.
    EXPECT_EQ(mViewer->GetPendingSteps(), 3);
    // Taken before pumping, because the delayed move changes the current index.
    const int start = mModel->GetCurrentIndex();
    const size_t before = mCorpus.mTarget.mLoaded.size();
    JuceTestSupport::PumpMessagesUntil([&] { return mCorpus.mTarget.mLoaded.size() > before; }, 3000);
    // The three steps are made as one move with a single load, not as three loads in a row.
    ASSERT_EQ(mCorpus.mTarget.mLoaded.size(), before + 1);
    EXPECT_EQ(mModel->GetCurrentIndex(), std::max(0, start + 3)) << "three presets on";
    // The steps are used up by the move; left standing, they would be added to the next press.
    EXPECT_EQ(mViewer->GetPendingSteps(), 0);
}

TEST_F(PresetInfoViewerTests, ANewBankMovesThePresetAndLeavesTheOldBanksFilter)
{
    // With this filter on, the list holds only presets of Bank B, and Gamma would drop out of it
    // as soon as it moved to Bank C.
    mModel->SetFilterItemSelected(FilterKind::kPacks, "Bank B", true);
    mViewer->GetPackBox()->SetText("Bank C");
    ASSERT_TRUE(mViewer->SaveChanges());
    EXPECT_TRUE(mModel->GetFilter(FilterKind::kPacks).GetSelectedItems().empty()) << "the list would lose the preset";
    EXPECT_FALSE(PathOf("Gamma", "Bank C", false).empty()) << "the row follows the file into the new bank";
    // The preset was moved and not copied: the old bank no longer has it.
    EXPECT_TRUE(PathOf("Gamma", "Bank B", false).empty());
}

TEST_F(PresetInfoViewerTests, TheSelectorsMenusStoreWhatIsChosen)
{
    BrowserCombobox& types = *mViewer->GetTypeSelector();
    // The box shows the subtype Wide, so the type has to be kept by the selector itself.
    EXPECT_EQ(types.GetCurrentType(), "Pad") << "the shown subtype's type";
    // The order given here is the order of the menu built next, which the result numbers further
    // down depend on.
    types.SetTypeNames({"Bass", "Pad"});
    types.BuildMenu();
    const auto bass = mModel->GetSubtypesOfType("Bass");
    // Guards the call of front() below, which is undefined on an empty vector.
    ASSERT_FALSE(bass.empty());
    // Result 1 is the first entry of the menu, the first subtype of Bass.
    types.OnMenuResult(1);  // validated: stored at once
    PresetDataId stored;
    ASSERT_TRUE(ReadPresetId(PathOf("Gamma", "Bank B", false), stored, 0));
    EXPECT_EQ(stored.mType, "Bass");
    EXPECT_EQ(stored.mSubtype, bass.front());

    // A new subtype typed after " + New" is made under its type and stored.
    types.BuildMenu();
    // Each type lists its subtypes and then its own entry for a new one, counted from 1. With two
    // subtypes of Bass and three of Pad, Bass takes 1 to 3 and Pad 4 to 7, so Pad's entry for a
    // new one is 2 + 3 + 2 = 7.
    types.OnMenuResult(static_cast<int>(bass.size() + mModel->GetSubtypesOfType("Pad").size()) + 2);
    mViewer->GetTypeBox()->SetText("Glassy");
    // SetText alone stores nothing; the validation creates the subtype and writes the preset, so
    // no SaveChanges is needed.
    mViewer->GetTypeBox()->NotifyTextValidated(true);
    ASSERT_TRUE(ReadPresetId(PathOf("Gamma", "Bank B", false), stored, 0));
    EXPECT_EQ(stored.mType, "Pad");
    EXPECT_EQ(stored.mSubtype, "Glassy");
    // Asked for again after the store, because the list used for the menu was made before Glassy
    // existed.
    const auto pad = mModel->GetSubtypesOfType("Pad");
    EXPECT_NE(std::find(pad.begin(), pad.end(), "Glassy"), pad.end());
    // Typing is open only while a new subtype is being entered, unlike the packs selector, which
    // takes text at once.
    EXPECT_FALSE(mViewer->GetTypeBox()->IsEditable());

    // A bank typed into the packs selector and validated.
    EXPECT_TRUE(mViewer->GetPackBox()->IsEditable());
    mViewer->GetPackBox()->SetText("Bank C");
    mViewer->GetPackBox()->NotifyTextValidated(true);
    EXPECT_FALSE(PathOf("Gamma", "Bank C", false).empty());
}

TEST_F(PresetInfoViewerTests, MixedTypesEmptyTheTypeSelectorsTypes)
{
    // Gamma is a Pad and Delta a Bass. The selector stood on Pad after the constructor, so its
    // types have to be cleared and not merely left alone.
    mViewer->SetSelectedKeys({KeyOf("Gamma", "Bank B", false), KeyOf("Delta", "Bank B", false)});
    mViewer->UpdateInfo();
    EXPECT_EQ(mViewer->GetTypeBox()->GetText(), "");
    EXPECT_EQ(mViewer->GetTypeSelector()->GetCurrentType(), "");
    EXPECT_EQ(mViewer->GetTypeSelector()->GetPreviousType(), "");
}

TEST_F(PresetInfoViewerTests, APartChangeShowsTheCurrentNameUnlessSeveralAreShown)
{
    // The name changes only in the manager's state, so the box can get it from the notification
    // alone and not from the file or the row.
    mManager.GetState().mPresetData.mId.mName = "Gamma Edited";
    mViewer->OnPresetModified(mManager.GetState().mPresetData.mId, 0, 1);
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "Gamma Edited");
    // The text goes in through insertTextAtCaret because that call passes the editor's input
    // filter, which setText does not. Of the 40 letters 32 are kept, and the mark makes 33.
    mViewer->GetNameBox()->GetEditor().setText({}, false);
    mViewer->GetNameBox()->GetEditor().insertTextAtCaret(juce::String(std::string(40, 'n')) + "*");
    EXPECT_EQ(mViewer->GetNameBox()->GetEditor().getText().length(), 33) << "the mark fits after 32 characters";

    mViewer->SetSelectedKeys({KeyOf("Gamma", "Bank B", false), KeyOf("Delta", "Bank B", false)});
    mViewer->UpdateInfo();
    mManager.GetState().mPresetData.mId.mName = "Other";
    mViewer->OnPresetModified(mManager.GetState().mPresetData.mId, 0, 1);
    // The state now says Other, but the box belongs to two presets and must not show the current
    // preset's name.
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "");
}

TEST_F(PresetInfoViewerTests, DeletingAPlaylistsCopiesTakesThePresetsAskedAboutOutOfThePlaylists)
{
    PlaylistController* playlists = mBrowser->GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    ASSERT_TRUE(playlists->CreateUntitledPlaylist());
    std::vector<PresetData> presets(3);
    // The presets differ only in name, so the name tells at the end which copy is left.
    for (size_t i = 0; i < presets.size(); ++i)
        presets[i].mId = MakeId("Song " + std::to_string(i), "Bank B", false, "Pad", "Wide", "Ada");
    ASSERT_EQ(playlists->AddPresetsToPlaylist(presets, -1, -1), 3);
    // A copy of the list, so the paths read from it stay the same while the playlist changes.
    const auto copies = playlists->GetPlaylists().back().presets;
    ASSERT_EQ(copies.size(), 3u);
    std::vector<int64_t> keys;
    // Starts at 1: only the second and third copy are selected, and the current one is left out.
    for (size_t i = 1; i < copies.size(); ++i)
        keys.push_back(mModel->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                                                          {copies[i].filePath}));
    ASSERT_TRUE(keys[0] != 0 && keys[1] != 0) << "the copies are rows of the database";
    // The first copy is current; the other two were selected and asked about.
    ASSERT_TRUE(playlists->MarkCurrentRow(1));
    mManager.GetState().mPresetData.mId = presets[0].mId;
    // Marks the current preset as one that was loaded from a playlist, to go with the row marked
    // above.
    mManager.GetState().mPresetData.mId.mPlaylistPreset = 1;
    mViewer->SetSelectedKeys(keys);
    mViewer->UpdateInfo();
    ASSERT_EQ(mViewer->GetRecord().mKeys.size(), 2u);
    EXPECT_TRUE(mViewer->DeleteSelectedPresets());
    // Song 0 is the current preset and stays; the deletion goes by the selected keys and not by
    // the current row.
    const auto left = playlists->GetPlaylists().back().presets;
    ASSERT_EQ(left.size(), 1u) << "exactly the presets asked about left the playlist";
    EXPECT_EQ(left[0].name, "Song 0");
    // The copies were made with the name of Bank B, so a preset of the browser's own in that bank
    // must still be found.
    EXPECT_FALSE(PathOf("Gamma", "Bank B", false).empty()) << "no browser preset was touched";
}

// No playlist row is current, and a playlist holds one of the presets asked
// about: that one only leaves the playlist and its file stays; the other
// goes with its file.
TEST_F(PresetInfoViewerTests, DeletingAPresetThatAPlaylistHoldsKeepsItsFile)
{
    PlaylistController* playlists = mBrowser->GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    ASSERT_TRUE(playlists->CreateUntitledPlaylist());
    // Paths and keys are fetched before the deletion, after which Delta can no longer be looked
    // up.
    const std::string gamma = PathOf("Gamma", "Bank B", false);
    const std::string delta = PathOf("Delta", "Bank B", false);
    const int64_t gammaKey = KeyOf("Gamma", "Bank B", false);
    const int64_t deltaKey = KeyOf("Delta", "Bank B", false);
    Database& db = mModel->GetDatabase();
    // The playlist was created just above, so the highest key is its own.
    const int64_t playlist = db.QueryInteger("SELECT MAX(key_id) FROM Playlists");
    // The link is written by hand so that the playlist holds Gamma's own row; AddPresetsToPlaylist
    // would give the playlist a copy with a file of its own.
    ASSERT_EQ(db.Execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, 0)",
                         {gammaKey, playlist}),
              kSqlOk);
    // Checks the starting point: with a current playlist row the deletion would be about that
    // playlist's copies, as in the test before.
    ASSERT_EQ(playlists->GetCurrentRow(), -1);
    mViewer->SetSelectedKeys({gammaKey, deltaKey});
    mViewer->UpdateInfo();
    EXPECT_TRUE(mViewer->DeleteSelectedPresets());
    EXPECT_TRUE(std::filesystem::exists(gamma)) << "the playlist's preset keeps its file";
    // Gamma has left the playlist even though its file is kept.
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key = ?", {gammaKey}), 0);
    EXPECT_FALSE(std::filesystem::exists(delta));
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE key_id = ?", {deltaKey}), 0);
}

TEST_F(PresetInfoViewerTests, APlaylistsCopyShowsWhereItSitsAndIsRenamedThere)
{
    // The title is attached after the constructor has run, so the viewer has to look at its
    // children once more to find it.
    auto* title = Attach(*mViewer, new DeclarativeUI::SmartComponent("Preset Playlist Title"), {0, 380, 300, 18});
    mViewer->UpdateAfterChildrenLoading();
    PlaylistController* playlists = mBrowser->GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    ASSERT_TRUE(playlists->CreateUntitledPlaylist());
    std::vector<PresetData> presets(1);
    presets[0].mId = MakeId("Song", "Bank B", false, "Pad", "Wide", "Ada");
    ASSERT_EQ(playlists->AddPresetsToPlaylist(presets, -1, -1), 1);
    ASSERT_TRUE(playlists->MarkCurrentRow(1));
    mManager.GetState().mPresetData.mId = presets[0].mId;
    mManager.GetState().mPresetData.mId.mPlaylistPreset = 1;
    mViewer->UpdateInfo();
    const PlaylistEntry& playlist = playlists->GetPlaylists().back();
    const std::string file = std::filesystem::path(playlist.presets[0].filePath).filename().string();
    // The title joins the playlist's name and the copy's file name without its folder, in the form
    // "name: file".
    EXPECT_EQ(title->GetText(), playlist.name + ": " + file);

    mViewer->GetNameBox()->SetText("Song Renamed");
    mViewer->SaveChanges();
    // The playlists are asked again instead of going through the reference taken before the store,
    // which may no longer point at the current entry.
    EXPECT_EQ(playlists->GetPlaylists().back().presets[0].name, "Song Renamed");
}

TEST_F(PresetInfoViewerTests, LeavingAFieldWithEscapeGivesTheKeysBackToTheResultList)
{
    // A browser panel of its own is needed here because the viewer hands the focus to a result
    // list, and the fixture has none.
    PresetBrowser panel("Preset Browser", &mManager);
    panel.setBounds(0, 0, 400, 300);
    SmartFilledAttributes look;
    look.mItemHeight = 20;
    look.mElemByRow = 3;
    SmartFilledComponent types("Types Filter", look);
    SmartFilledComponent banks("Banks Filter", look);
    types.SetFilterKind(FilterKind::kTypes);
    banks.SetFilterKind(FilterKind::kPacks);
    for (juce::Component* view : std::initializer_list<juce::Component*>{&types, &banks})
    {
        view->setBounds(0, 0, 300, 20);
        panel.addAndMakeVisible(view);
    }
    auto* list = new PresetBrowserResultList("PRL Body", Controls::SResultListInfos(),
                                             PresetBrowserResultList::kThreeColumns);
    Attach(panel, list, {0, 40, 400, 200});
    list->setWantsKeyboardFocus(true);
    // Follows the attaching of the filters and the list; the model comes after it, when the panel
    // knows its children.
    panel.UpdateAfterChildrenLoading();
    panel.SetModel(mModel.get());

    juce::Component window;
    window.setBounds(50, 50, 1000, 500);
    window.addAndMakeVisible(panel);
    // Puts the viewer's root to the right of the 400 wide panel, so both fit side by side in the
    // 1000 wide window.
    mRoot.setTopLeftPosition(400, 0);
    window.addAndMakeVisible(mRoot);
    // Keyboard focus needs a real native window; without one getPeer() below would return null.
    window.addToDesktop(0);
    window.setVisible(true);
    // The window's first focus goes to the search bar when the display gets
    // round to it, and other tests' windows on the shared display can take it
    // at any moment: a fault fails every attempt, a stolen focus only one.
    bool backToList = false;
    for (int attempt = 0; attempt < 5 && !backToList; ++attempt)
    {
        window.toFront(true);
        JuceTestSupport::PumpMessagesUntil(
            [&] { return window.getPeer()->isFocused() && window.hasKeyboardFocus(true); }, 1000);
        TextBox* comments = mViewer->GetCommentsBox();
        comments->SetFocusState(true);
        comments->GrabEditorFocus();
        // An attempt in which the editor never gets the focus proves nothing, so it is dropped and
        // the next one starts by bringing the window to the front again.
        if (!JuceTestSupport::PumpMessagesUntil([&] { return comments->GetEditor().hasKeyboardFocus(true); }, 1000))
            continue;
        // The list must be without the focus first, otherwise finding it there afterwards would
        // say nothing.
        EXPECT_FALSE(list->hasKeyboardFocus(false));
        // The false stands for leaving the field without accepting the text. The focus is checked
        // right after the call, before another window can take it.
        mViewer->onSmartComponentTextValidated(comments, false);
        backToList = list->hasKeyboardFocus(false);
    }
    EXPECT_TRUE(backToList);
    // mRoot belongs to the fixture and outlives this window, so both children are taken out before
    // the window goes.
    window.removeChildComponent(&mRoot);
    window.removeChildComponent(&panel);
    // The panel is local to this test while the model lives on in the fixture, so the model must
    // not keep a pointer to it.
    mModel->SetBrowserPanel(nullptr);
}

TEST(PresetInfoViewerBuildTests, MandatoryChildren)
{
    // No manager is given: the check for the mandatory child comes before one is needed.
    PresetInfoViewer viewer("Info", nullptr);
    try
    {
        viewer.UpdateAfterChildrenLoading();
        FAIL() << "no characteristics view";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Mandatory component preset_viewer_characteristics for the characteristics not found");
    }
}

// The browser panel over the same model: its result list's selection is the
// panel's selection.
class PresetInfoViewerListTests : public PresetInfoViewerTests
{
protected:
    // The filter kinds are set and the children attached before UpdateAfterChildrenLoading, and
    // the model comes last, so that the list is complete when the rows arrive.
    PresetInfoViewerListTests()
    {
        mTypes.SetFilterKind(FilterKind::kTypes);
        mBanks.SetFilterKind(FilterKind::kPacks);
        mPanel.setBounds(0, 0, 600, 400);
        for (juce::Component* view : std::initializer_list<juce::Component*>{&mTypes, &mBanks})
        {
            view->setBounds(0, 0, 300, 20);
            mPanel.addAndMakeVisible(view);
        }
        mList = AddResultList(mPanel);
        mPanel.UpdateAfterChildrenLoading();
        mPanel.SetModel(mModel.get());
    }
    // Gives the position in the model's current rows, which is what SetSelection takes, or -1 if
    // the preset is not listed. It changes with filters and sorting, so it should not be kept
    // across either.
    int RowOf(const std::string& name, const std::string& bank) const
    {
        const auto& rows = mModel->GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name && rows[i].mId.mPackName == bank)
                return static_cast<int>(i);
        return -1;
    }

    // The lambda is called at once because the attributes need an assignment, which a member's
    // initialiser cannot hold directly.
    SmartFilledComponent mTypes{"Types Filter", [] {
                                    SmartFilledAttributes a;
                                    a.mItemHeight = 20;
                                    return a;
                                }()};
    SmartFilledComponent mBanks{"Banks Filter", [] {
                                    SmartFilledAttributes a;
                                    a.mItemHeight = 20;
                                    return a;
                                }()};
    // Declared after the two filters, so it is destroyed before the children it refers to.
    PresetBrowser mPanel{"Browser", nullptr};
    PresetBrowserResultList* mList = nullptr;
};

TEST_F(PresetInfoViewerListTests, RowsSelectedInTheResultListAreShownTogether)
{
    const int delta = RowOf("Delta", "Bank B");
    const int gamma = RowOf("Gamma", "Bank B");
    // Both rows must exist, since -1 would otherwise be passed on as a row to select.
    ASSERT_TRUE(delta >= 0 && gamma >= 0);
    mList->SetSelection({delta, gamma}, false);
    // The viewer sees the list's selection straight away; UpdateInfo is only needed to fill the
    // boxes.
    EXPECT_TRUE(mViewer->IsMultipleSelection());
    mViewer->UpdateInfo();
    std::vector<std::string> keys = mViewer->GetRecord().mKeys;
    // The order of the keys is left open, so both sides are sorted. They are sorted as text, which
    // puts "10" before "9", but alike on both sides.
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> expected{std::to_string(KeyOf("Delta", "Bank B", false)),
                                      std::to_string(KeyOf("Gamma", "Bank B", false))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "");
    EXPECT_EQ(mViewer->GetPackBox()->GetText(), "Bank B");
    EXPECT_FALSE(mViewer->GetNameBox()->isEnabled());

    mList->SetSelection({gamma}, false);
    EXPECT_FALSE(mViewer->IsMultipleSelection());
    mViewer->UpdateInfo();
    EXPECT_EQ(mViewer->GetNameBox()->GetText(), "Gamma") << "one row: the current preset";
}

// Records what the refresh after a store sees of the flag that stops it loading.
class RefreshWatcher : public IBrowserPanel
{
public:
    explicit RefreshWatcher(IPresetManager& manager) : mManager(manager) {}
    // Takes down the flag at the moment of each refresh, because it is lowered again by the time
    // SaveChanges returns.
    void OnResultsChanged() override { mEditedDuringRefresh.push_back(mManager.IsPresetInfoEdited()); }
    IPresetManager& mManager;
    std::vector<bool> mEditedDuringRefresh;
};

TEST_F(PresetInfoViewerTests, TheRefreshAfterAStoreLoadsNothingAndSaveSkipsTheNextOne)
{
    RefreshWatcher watcher(mManager);
    // Replaces the model's panel by the watcher. The watcher is local to the test, so the pointer
    // is cleared at the end.
    mModel->SetBrowserPanel(&watcher);
    mViewer->GetCommentsBox()->SetText("A comment made for the night.");
    ASSERT_TRUE(mViewer->SaveChanges());
    // Without this check the loop below would pass on an empty list, that is, if no refresh had
    // come at all.
    ASSERT_FALSE(watcher.mEditedDuringRefresh.empty());
    for (const bool edited : watcher.mEditedDuringRefresh)
        EXPECT_TRUE(edited) << "no refresh after the store may load a preset";
    EXPECT_FALSE(mManager.IsPresetInfoEdited());

    // "Save" follows a store with the next save's refresh skipped; without
    // edits allowed the flag stays down.
    std::vector<bool> skipped;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mViewer->GetSignal("Save", entry));
    // The state is read inside the signal, since the skipping is in force only while "Save" is
    // being sent.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
        [&] { skipped.push_back(mManager.IsSuppressRefresh()); });
    ASSERT_TRUE(mViewer->GetSlot("SavePreset", entry));
    auto savePreset = boost::any_cast<std::function<void(int)>>(entry.value);
    // An argument of 0 does not send the signal, just as with the slot for deleting.
    savePreset(0);
    EXPECT_TRUE(skipped.empty());
    savePreset(1);
    // Makes a factory preset current, so the next call runs with edits not allowed.
    ShowCurrent("Beta", "Bank A", true, "Lead", "Saw", "Bo");
    mViewer->UpdateInfo();
    ASSERT_FALSE(mViewer->GetEditsAllowed());
    savePreset(1);
    // Both calls with 1 sent "Save": the first with the refresh skipped, the second, without edits
    // allowed, with it left on.
    EXPECT_EQ(skipped, (std::vector<bool>{true, false}));
    EXPECT_FALSE(mManager.IsSuppressRefresh());
    mModel->SetBrowserPanel(nullptr);
}

TEST_F(PresetInfoViewerTests, TheNameBoxTakesTheMarkOnlyUntilTheNextFill)
{
    // This notification lets the mark into the box; the fill in UpdateInfo has to take that
    // permission back.
    mViewer->OnPresetModified(mManager.GetState().mPresetData.mId, 0, 1);
    mViewer->UpdateInfo();
    mViewer->GetNameBox()->GetEditor().setText({}, false);
    mViewer->GetNameBox()->GetEditor().insertTextAtCaret(juce::String(std::string(40, 'n')) + "*");
    // Only 32 letters are left, against 33 characters with the mark when no fill comes in between.
    EXPECT_EQ(mViewer->GetNameBox()->GetEditor().getText().toStdString(), std::string(32, 'n'));
}

// The current preset's instrument, mode and parts, and the instrument key the record should then
// hold, as text.
struct InstrumentCase
{
    int32_t mInstrument;
    int32_t mMode;
    std::vector<int32_t> mParts;
    std::string mKey;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PresetInfoInstrumentKey : public PresetInfoViewerTests, public ::testing::WithParamInterface<InstrumentCase>
{
};

TEST_P(PresetInfoInstrumentKey, AHostProductsPresetStandsForItsFirstPart)
{
    const InstrumentCase& c = GetParam();
    PresetData& current = mManager.GetState().mPresetData;
    current.mId.mInstrumentId = c.mInstrument;
    current.mId.mMode = c.mMode;
    // Starts from no parts, so that a case sees only its own and the order of mParts is the order
    // of the children.
    current.mChildren.clear();
    for (int32_t part : c.mParts)
    {
        PresetDataId child;
        child.mInstrumentId = part;
        current.mChildren.push_back(child);
    }
    mViewer->UpdateInfo();
    EXPECT_EQ(mViewer->GetRecord().Get(PresetEditInfo::Field::kInstrumentKey), c.mKey);
}

// In mode 0 the instrument 60 with parts 5 and 7 gives "5", but in mode 1 it keeps its own "60".
// The part taken is the first and not the smallest, as 9 before 6 gives "9". Instrument 50 without
// parts gives "0", and so does 1 even with a part.
INSTANTIATE_TEST_SUITE_P(Presets, PresetInfoInstrumentKey,
                         ::testing::Values(InstrumentCase{6, 0, {}, "6"}, InstrumentCase{60, 0, {5, 7}, "5"},
                                           InstrumentCase{60, 1, {5, 7}, "60"}, InstrumentCase{1, 0, {5}, "0"},
                                           InstrumentCase{50, 0, {}, "0"}, InstrumentCase{50, 0, {9, 6}, "9"}));

} // namespace

} // namespace PresetInfoViewerTestsLocal
