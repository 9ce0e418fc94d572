// The multi-part loader over a preset manager with a fake parameter wrapper:
// groups worked out from the preset state, the active group, loading into a
// group, moving parts between groups, resets, renames and modified marks.

#include "Loaders/PresetMultiLoaderComponent.h"

#include "CException.h"
#include "Interfaces/IUndoSystem.h"
#include "Preset/PresetArchive.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"

#include "PresetDbFixture.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace Quarvin::JuceQuarvinLib::Loaders
{
namespace
{
using DeclarativeUI::SmartComponent;

// Two parameters per part, named with the part prefixes of instrument 13, or
// keyed like processor slots ("_Slot<n>_"), where every part has the same names.
class PartsWrapper : public IPresetParamWrapper
{
public:
    // mPart counts from 0 while the number inside mName counts from 1. mDefault is what the
    // parameter falls back to when a preset has no value under mName.
    struct Param
    {
        std::string mName;
        int mPart;
        float mValue;
        float mDefault;
    };
    // Ids are 100 * part for the cutoff and 100 * part + 1 for the level. The map holds an even
    // number of entries when a part begins, so size % 2 gives 0 and then 1: part 1 gets 100 and
    // 101. This works only with exactly two names per part.
    explicit PartsWrapper(int parts, bool slotKeys = false)
    {
        const std::string prefix = slotKeys ? "_Slot" : "Voice";
        for (int p = 0; p < parts; ++p)
            for (const char* name : {"cutoff", "level"})
                mParams[static_cast<uint32_t>(100 * p + mParams.size() % 2)] =
                    Param{prefix + std::to_string(p + 1) + "_" + name, p, 0.5f, 0.5f};
    }
    void ClearFilter() override {}
    void SelectStateFilter() override {}
    // Of the filter calls only this one and SelectPresetTransferFilter() leave a trace: they
    // decide what the next applied parameters are recorded as.
    void SelectPresetLoadFilter() override { mTransferOrigin = false; }
    void SelectPresetSaveFilter() override {}
    void SelectPresetTransferFilter() override { mTransferOrigin = true; }
    void SelectFilterBit16() override {}
    // Ignores the filter and returns the ids of all parts in ascending order, so a caller has to
    // pick a part's own ids through GetParameterPart().
    std::vector<uint32_t> GetParameterIds(uint32_t) override
    {
        std::vector<uint32_t> ids;
        for (const auto& [id, param] : mParams)
            ids.push_back(id);
        return ids;
    }
    // Whole-preset calls carry no sound in this fake; values move only through the two
    // per-parameter methods below.
    bool ApplyPresetData(PresetData&, uint32_t) override { return true; }
    PresetData GetPresetData(uint32_t) override { return {}; }
    int32_t GetParameterPart(uint32_t id) override { return mParams.at(id).mPart; }
    void StoreParameterInPreset(PresetData& preset, uint32_t id) override
    {
        preset.mValues[mParams.at(id).mName] = mParams.at(id).mValue;
    }
    // Looks only under the parameter's own name. A copy between parts must therefore rename its
    // keys first: "Voice1_cutoff" means nothing to part 1, whose cutoff would fall back to 0.5.
    // For the same reason an empty preset resets a part.
    void ApplyParameterFromPreset(const PresetData& preset, uint32_t id) override
    {
        mAppliedAsTransfer.push_back(mTransferOrigin);
        Param& param = mParams.at(id);
        const auto found = preset.mValues.find(param.mName);
        param.mValue = found != preset.mValues.end() ? found->second : param.mDefault;
    }
    // which is 0 for the cutoff and 1 for the level, so Value(1, 0) reads id 100. An unknown pair
    // throws through at().
    float Value(int part, int which) const { return mParams.at(static_cast<uint32_t>(100 * part + which)).mValue; }
    void Set(int part, int which, float value) { mParams.at(static_cast<uint32_t>(100 * part + which)).mValue = value; }

    std::map<uint32_t, Param> mParams;
    // Whether the edits go out as a transfer's (host and engine hear of them at once).
    bool mTransferOrigin = false;
    // One entry for each applied parameter, in order, holding the origin that was set at that
    // moment.
    std::vector<bool> mAppliedAsTransfer;
};

// Records what is begun, ended and added; keeps the added steps to run them.
class RecordingUndo : public IUndoSystem
{
public:
    // The step is stored but its redo side is not run, so a change that a test sees afterwards was
    // made by the caller itself.
    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override
    {
        mLog.push_back("step " + name);
        mSteps.emplace_back(std::move(redo), std::move(undo));
    }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return mBusy; }
    void Clear() override {}
    void GoToTransaction(uint32_t) override {}
    void BeginTransaction(const std::string& name, bool) override
    {
        mLog.push_back("begin " + name);
        mGrouping = true;
    }
    void EndTransaction(bool) override
    {
        mLog.push_back("end");
        mGrouping = false;
    }
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    bool IsGrouping() const override { return mGrouping; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return false; }
    void SetReverseUndo(bool) override {}
    void AddListener(Listener*) override {}
    void RemoveListener(Listener*) override {}
    // Runs the undo side of the last step, as the history would.
    void UndoLast()
    {
        // IsBusy() answers true while the undo side runs, which lets the code under test tell an
        // undo from a user's action and record no new step. At least one step must have been added
        // before.
        mBusy = true;
        mSteps.back().second();
        mBusy = false;
    }

    std::vector<std::string> mLog;
    // The redo function comes first, the undo function second.
    std::vector<std::pair<std::function<bool()>, std::function<bool()>>> mSteps;
    bool mGrouping = false;
    bool mBusy = false;
};

// Records loads and leaves the preset state alone. Names that change in the state after a load
// were therefore written by the panel, not by this manager.
class MultiManager : public IPresetManager
{
public:
    struct Load
    {
        std::string mName;
        std::string mPack;
        int mChild;
        uint32_t mPart;
    };
    bool LoadPresetIntoPart(const PresetDataId& id, int32_t child, uint32_t part) override
    {
        mLoads.push_back({id.mName, id.mPackName, child, part});
        return true;
    }
    IUndoSystem* GetUndoSystem() override { return &mUndo; }
    // Keeps the order of the switches, so a test can check that loading was turned on and then off
    // again.
    void SetPresetLoading(bool on, uint32_t) override { mLoadingChanges.push_back(on); }

    RecordingUndo mUndo;
    std::vector<Load> mLoads;
    std::vector<bool> mLoadingChanges;
};

// Being a SmartComponent, it can be found by name in the component tree; as an IPresetSavePopup it
// only keeps what Prepare() is given. The tests play the user by calling PopupSaveOk() on the
// listener.
class SavePopup : public SmartComponent, public IPresetSavePopup
{
public:
    SavePopup() : SmartComponent("PresetSavePopup") {}
    void Prepare(const PresetDataId& id, SavePopupListener* listener, int part) override
    {
        mId = id;
        mListener = listener;
        mPart = part;
    }
    PresetDataId mId;
    SavePopupListener* mListener = nullptr;
    // Counts from 1, unlike the part index given to SaveClicked().
    int mPart = 0;
};

// Mode 0 stands for a single preset and 1 for a multi preset. The default 13 is also the
// instrument that Make() gives the current preset.
PresetDataId Named(const std::string& name, int mode = 0, int instrument = 13)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = "Bank";
    id.mMode = mode;
    id.mInstrumentId = instrument;
    return id;
}

// What the panel's signals delivered, in order. A state is a pair of part index and 1 or 0 for
// whether the part belongs to the active group.
struct Recorded
{
    std::vector<std::pair<int, int>> mStates;
    std::vector<std::string> mGroupNames;
    std::vector<std::string> mGroupIds;
    std::vector<int> mResets;
};

class MultiLoaderTest : public ::testing::Test
{
protected:
    // A panel of n parts with every optional child, over a multi preset whose
    // parts play the named presets.
    void Make(const std::vector<std::string>& names, bool resetButtons = true, bool savePopup = true,
              bool messagePopup = true, bool saveButtons = true)
    {
        // The manager owns the wrapper; mWrapper is only a view of it for the tests and is set
        // anew by each Make().
        mWrapper = new PartsWrapper(static_cast<int>(names.size()), mSlotKeys);
        mManager.SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper>(mWrapper));
        // The state is filled before the panel exists, since the panel works its groups out from
        // it. The children are cleared first because some tests call Make() more than once.
        PresetData& state = mManager.GetState().mPresetData;
        state.mId = Named("Multi", 1, 13);
        state.mChildren.clear();
        for (const std::string& name : names)
            state.mChildren.push_back(Named(name));
        PresetMultiLoaderAttributes attributes;
        attributes.mNbChild = static_cast<int>(names.size());
        attributes.mSingleType = "voice";
        mRoot = std::make_unique<SmartComponent>("root");
        mPanel = new PresetMultiLoaderComponent("Multi", &mManager, attributes, 0);
        mRoot->AddRelativeChild(mPanel);
        // Child names count from 1 and part indexes from 0: part 0 has
        // "PresetMultiLoader_Preset_Single1". The panel finds its children by these names, so they
        // must match exactly.
        for (std::size_t i = 1; i <= names.size(); ++i)
        {
            const std::string n = std::to_string(i);
            mPanel->AddRelativeChild(new PresetLoaderComponent("PresetMultiLoader_Preset_Single" + n, &mManager,
                                                               PresetPopupMenu::kSingle, true, true));
            std::vector<std::string> buttons = {"Single", "previous", "next"};
            if (saveButtons)
                buttons.push_back("save");
            if (resetButtons)
                buttons.push_back("reset");
            for (const std::string& kind : buttons)
                mPanel->AddRelativeChild(new Button("PresetMultiLoader_Button_" + kind + n, kind == "Single"));
            mPanel->AddRelativeChild(new SmartComponent("PresetMultiLoader_SC_Group" + n));
        }
        // The popups hang below the root and not below the panel, which is why Init() hands the
        // root over.
        if (savePopup)
            mRoot->AddRelativeChild(new SavePopup());
        if (messagePopup)
            mRoot->AddRelativeChild(new MessagePopup("MessagePopup"));
        for (std::size_t i = 1; i <= names.size(); ++i)
            Single(static_cast<int>(i) - 1)->SetToggleState(true);
        // Connected after the buttons are switched on and before the panel's first update, so that
        // mSeen also holds what that update sends.
        mPanel->mChildrenStateChanged.connect([this](int part, int on) { mSeen.mStates.emplace_back(part, on); });
        mPanel->mGroupPresetName.connect([this](const std::string& text) { mSeen.mGroupNames.push_back(text); });
        mPanel->mGroupId.connect([this](const std::string& text) { mSeen.mGroupIds.push_back(text); });
        mPanel->mSingleWasReset.connect([this](int part) { mSeen.mResets.push_back(part); });
        // Needs all children in place, since the panel looks them up here and throws when a loader
        // is missing.
        mPanel->UpdateAfterChildrenLoading();
    }
    void Init()
    {
        // Kept apart from Make() so that a test can build an incomplete tree and catch the error
        // that this step throws.
        mPanel->InitAfterAllGUILoaded(mRoot.get());
    }
    Button* Single(int part) const
    {
        return dynamic_cast<Button*>(mPanel->FindChild("PresetMultiLoader_Button_Single" + std::to_string(part + 1)));
    }
    std::vector<int> Groups() const
    {
        std::vector<int> groups;
        for (const auto& part : mPanel->GetParts())
            groups.push_back(part.mGroupId);
        return groups;
    }
    // Empties the record as it returns it, so the next check sees only signals sent after this
    // call.
    std::vector<std::pair<int, int>> TakeStates() { return std::exchange(mSeen.mStates, {}); }
    std::string Loader(int part) const { return mPanel->GetParts()[static_cast<std::size_t>(part)].mLoader->GetText(); }

    MultiManager mManager;
    PartsWrapper* mWrapper = nullptr;
    // Make() passes this to the wrapper, so it has to be set before.
    bool mSlotKeys = false;
    std::unique_ptr<SmartComponent> mRoot;
    PresetMultiLoaderComponent* mPanel = nullptr;
    Recorded mSeen;
};

TEST_F(MultiLoaderTest, MissingPiecesFailTheBuildWithTheirMessages)
{
    // A loader missing for part 2.
    {
        // Three parts are announced but only the first has a loader. The parts are checked in
        // order, so the message names number 2 and not number 3.
        PresetMultiLoaderAttributes attributes;
        attributes.mNbChild = 3;
        PresetMultiLoaderComponent panel("Multi", &mManager, attributes, 0);
        panel.AddRelativeChild(new PresetLoaderComponent("PresetMultiLoader_Preset_Single1", &mManager, 0, true, true));
        try
        {
            panel.UpdateAfterChildrenLoading();
            FAIL() << "built without a loader";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(
                          "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single2"),
                      std::string::npos)
                << error.what();
        }
    }
    // An empty text means that Init() succeeded, so success and failure can be checked in the same
    // way.
    const auto initError = [this] {
        try
        {
            Init();
        }
        catch (const std::runtime_error& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    Make({"A", "B"}, true, false);
    EXPECT_EQ(initError(), "Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    mRoot.reset();
    Make({"A", "B"}, true, true, false);
    EXPECT_EQ(initError(), "PresetMultiLoaderComponent: Mandatory component MessagePopup not found. (Required if you "
                           "have Reset buttons)");
    // The save popup is always needed; the message popup only by reset buttons.
    mRoot.reset();
    Make({"A", "B"}, false, false, false, false);
    EXPECT_EQ(initError(), "Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    mRoot.reset();
    Make({"A", "B"}, false, true, false, false);
    EXPECT_EQ(initError(), "");
    // Without reset buttons the message popup is not demanded by Init(), but a reset click still
    // needs it and throws.
    EXPECT_THROW(mPanel->ResetClicked(0), std::runtime_error);
}

TEST_F(MultiLoaderTest, GroupsFollowThePresetNamesOfTheState)
{
    Make({"A", "B", "A"});
    Init();
    // Parts with the same preset name share a group: A opens group 0, B group 1, and the second A
    // joins group 0. Ids count from 0, while the group buttons and mGroupId show them from 1.
    EXPECT_EQ(Groups(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(mPanel->GetParts()[1].mGroup->GetText(), "2");
    EXPECT_EQ(mPanel->GetParts()[2].mGroup->GetText(), "1");
    EXPECT_EQ(mPanel->GetActiveGroup(), 0);
    EXPECT_EQ(TakeStates(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 1}}));
    EXPECT_EQ(mSeen.mGroupNames.back(), "A");
    EXPECT_EQ(mSeen.mGroupIds.back(), "1");
    EXPECT_EQ(Loader(1), "B");

    // A single base puts every part into group 0 and reports part 0 only.
    mManager.GetState().mPresetData.mId.mMode = 0;
    mPanel->OnCurrentPresetChanged();
    EXPECT_EQ(Groups(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(TakeStates(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}}));

    // Without parts in the state the loaders are off and the buttons closed.
    mManager.GetState().mPresetData.mChildren.clear();
    mPanel->OnCurrentPresetChanged();
    for (const auto& part : mPanel->GetParts())
    {
        EXPECT_FALSE(part.mLoader->isEnabled());
        EXPECT_FALSE(part.mNext->isVisible());
        EXPECT_FALSE(part.mReset->isVisible());
        EXPECT_FALSE(part.mGroup->isVisible());
        EXPECT_EQ(part.mLoader->GetText(), "Multi") << "the base preset is shown";
    }
}

TEST_F(MultiLoaderTest, TheActiveGroupStepsOverEnabledGroupsAndWraps)
{
    Make({"A", "B", "C"});
    Init();
    // The argument is a direction. From group 0 two steps forward reach group 2, a third wraps to
    // 0, and a step back from there lands on 2 again.
    mPanel->ChangeActiveGroup(1);
    mPanel->ChangeActiveGroup(1);
    EXPECT_EQ(mPanel->GetActiveGroup(), 2);
    mPanel->ChangeActiveGroup(1);
    EXPECT_EQ(mPanel->GetActiveGroup(), 0) << "wraps to the first";
    mPanel->ChangeActiveGroup(-1);
    EXPECT_EQ(mPanel->GetActiveGroup(), 2) << "and back to the last";

    // Parts 0 and 1 switched off: group 2 is the only one left, and stays.
    Single(0)->SetToggleState(false);
    Single(1)->SetToggleState(false);
    // Drops the signals so far, so that the 3 below counts exactly one state per part from the
    // next call.
    TakeStates();
    mPanel->ChangeActiveGroup(1);
    EXPECT_EQ(mPanel->GetActiveGroup(), 2);
    EXPECT_EQ(TakeStates().size(), 3u) << "the state is sent again";
    // Switching off the active group's part moves to the next enabled one.
    Single(0)->SetToggleState(true);
    Single(2)->SetToggleState(false);
    // A step of 0 keeps the active group if it is still enabled. Group 2 no longer is and group 1
    // is still off, so the search goes round to group 0.
    mPanel->ChangeActiveGroup(0);
    EXPECT_EQ(mPanel->GetActiveGroup(), 0);

    // A group is enabled when any of its parts is on.
    mRoot.reset();
    Make({"A", "A", "B"});
    Init();
    Single(0)->SetToggleState(false);
    // The list is built again for each check, so that it reflects the button just switched. Group
    // 0 holds parts 0 and 1 here and stays enabled until both are off.
    EXPECT_TRUE(PresetMultiLoaderComponent::IsEnabled(mPanel->BuildGroupList()[0]));
    Single(1)->SetToggleState(false);
    EXPECT_FALSE(PresetMultiLoaderComponent::IsEnabled(mPanel->BuildGroupList()[0]));
}

// The SELs in a tabbed group: when the loader hears the click first, the
// SEL left is still lit; the clicked part's group becomes active all the same.
TEST_F(MultiLoaderTest, ASelClickActivatesItsPartsGroupWhateverElseIsLit)
{
    Make({"A", "B"});
    Init();
    ASSERT_NE(Groups()[0], Groups()[1]);
    ASSERT_EQ(mPanel->GetActiveGroup(), Groups()[0]);
    const auto now = juce::Time::getCurrentTime();
    const auto click = [&](int part) {
        Button& sel = *Single(part);
        // Make() switched every Single button on and nothing here switches the other one off, so
        // both are lit when the panel hears the click.
        sel.SetToggleState(true);
        mPanel->onSmartComponentClicked(&sel, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                                               {}, {}, 1.f, 0.f, 0.f, 0.f, 0.f, &sel, &sel, now, {},
                                                               now, 1, false));
    };
    click(1);
    EXPECT_EQ(mPanel->GetActiveGroup(), Groups()[1]) << "part 1 still lit kept its group";
    const auto states = TakeStates();
    ASSERT_GE(states.size(), 2u);
    // States are sent in part order, one per part, so the last two entries describe the latest
    // change whatever was sent during the set-up.
    EXPECT_EQ(states[states.size() - 2], std::make_pair(0, 0));
    EXPECT_EQ(states.back(), std::make_pair(1, 1));
    click(0);
    EXPECT_EQ(mPanel->GetActiveGroup(), Groups()[0]);
}

TEST_F(MultiLoaderTest, AChosenPresetLoadsIntoTheWholeGroupAsOneUndoStep)
{
    Make({"A", "B", "A"});
    Init();
    PresetLoaderComponent& loader = *mPanel->GetParts()[2].mLoader;
    // Menu selection and loader are both set, which together stand for a user's choice. Part 2
    // shares group 0 with part 0, so the preset goes into parts 0 and 2 and leaves part 1 alone.
    loader.GetMenu().SetSelected(Named("Pad"), 0);
    loader.SetSelectedPreset(Named("Pad"), true);
    ASSERT_EQ(mManager.mLoads.size(), 2u);
    EXPECT_EQ(mManager.mLoads[0].mPart, 0u);
    EXPECT_EQ(mManager.mLoads[1].mPart, 2u);
    EXPECT_EQ(mManager.mLoads[1].mName, "Pad");
    // One begin and one end around both loads make them a single undo step. The text shows group 0
    // as "Group 1".
    EXPECT_EQ(mManager.mUndo.mLog, (std::vector<std::string>{"begin Group 1 Load : Pad", "end"}));
    const auto& parts = mManager.GetState().mPresetData.mChildren;
    EXPECT_EQ(parts[0].mName, "Pad");
    EXPECT_EQ(parts[1].mName, "B");
    EXPECT_EQ(parts[2].mName, "Pad");
    EXPECT_TRUE(mManager.GetState().mModified);
    EXPECT_EQ(Loader(0), "Pad");

    // A whole multi preset is not loaded into a part.
    loader.GetMenu().SetSelected(Named("Big", 1), -1);
    loader.SetSelectedPreset(Named("Big", 1), true);
    EXPECT_EQ(mManager.mLoads.size(), 2u);
}

// A part moved into a free group while another part still plays its preset
// carries the group in its name; a second move replaces exactly that suffix.
struct SuffixCase
{
    int mParts;
    // Group ids counting from 0. The suffix carries the id itself, not the label plus one that the
    // group buttons show: id 2 gives "Pad (2)".
    int mFirst;
    int mSecond;
    const char* mFirstName;
    const char* mSecondName;
};

class GroupSuffix : public MultiLoaderTest, public ::testing::WithParamInterface<SuffixCase>
{
};

TEST_P(GroupSuffix, ReplacesOnlyTheSuffixItAdded)
{
    const SuffixCase& c = GetParam();
    // Every part plays "Pad", so all start in group 0 and the ids that the cases move to are free.
    Make(std::vector<std::string>(static_cast<std::size_t>(c.mParts), "Pad"));
    Init();
    // Groups are worked out from preset names, so a part that leaves for a group of its own needs
    // a name that differs from the "Pad" of the others.
    mPanel->AssignGroupId(1, c.mFirst);
    EXPECT_EQ(mPanel->GetParts()[1].mPresetId.mName, c.mFirstName);
    EXPECT_EQ(mManager.GetState().mPresetData.mChildren[1].mName, c.mFirstName);
    // Part 2 joins part 1's group (a copy), so part 1's name is shared again.
    mPanel->AssignGroupId(2, c.mFirst);
    EXPECT_EQ(mPanel->GetParts()[2].mPresetId.mName, c.mFirstName);
    // Part 1 is now called "Pad (2)" in the first case and must become "Pad (3)", not "Pad (2)
    // (3)".
    mPanel->AssignGroupId(1, c.mSecond);
    EXPECT_EQ(mPanel->GetParts()[1].mPresetId.mName, c.mSecondName);
    EXPECT_EQ(Loader(1), c.mSecondName);
}

// Where the parts are processor slots every part stores the same names under
// its own slot key: the copy must land under the destination's key.
TEST_F(MultiLoaderTest, JoiningAGroupCopiesTheSoundOfPartsKeyedBySlot)
{
    mSlotKeys = true;
    Make({"A", "B", "C"});
    Init();
    mWrapper->Set(1, 0, 0.9f);
    mWrapper->Set(1, 1, 0.1f);
    mWrapper->Set(0, 0, 0.3f);
    // Part 2 takes over the sound of part 1. The value is stored as "_Slot2_cutoff" and has to be
    // applied as "_Slot3_cutoff"; under the old key the wrapper would find nothing and set 0.5 in
    // place of 0.9.
    mPanel->AssignGroupId(2, 1);
    EXPECT_FLOAT_EQ(mWrapper->Value(2, 0), 0.9f);
    EXPECT_FLOAT_EQ(mWrapper->Value(2, 1), 0.1f);
    EXPECT_FLOAT_EQ(mWrapper->Value(0, 0), 0.3f) << "the other parts keep their sound";
    EXPECT_FLOAT_EQ(mWrapper->Value(1, 0), 0.9f);
}

// The cases cover a suffix of one digit, one of two digits, and a move from 9 to 10 in which the
// suffix changes its length.
INSTANTIATE_TEST_SUITE_P(MultiLoader, GroupSuffix,
                         ::testing::Values(SuffixCase{4, 2, 3, "Pad (2)", "Pad (3)"},
                                           SuffixCase{12, 10, 11, "Pad (10)", "Pad (11)"},
                                           SuffixCase{12, 9, 10, "Pad (9)", "Pad (10)"}));

TEST_F(MultiLoaderTest, JoiningAGroupCopiesItsPresetAndSound)
{
    Make({"A", "B"});
    Init();
    mWrapper->Set(0, 0, 0.9f);
    mWrapper->Set(0, 1, 0.1f);
    mPanel->AssignGroupId(1, 0);
    EXPECT_EQ(Groups(), (std::vector<int>{0, 0}));
    EXPECT_EQ(mManager.GetState().mPresetData.mChildren[1].mName, "A");
    EXPECT_FLOAT_EQ(mWrapper->Value(1, 0), 0.9f);
    EXPECT_FLOAT_EQ(mWrapper->Value(1, 1), 0.1f);
    // Loading is switched on once and off once for the whole move, not for each parameter.
    EXPECT_EQ(mManager.mLoadingChanges, (std::vector<bool>{true, false}));
    // Part 1 and groups 1 and 0 appear in the step's name counted from 1, hence "Voice 2" and "2
    // --> 1".
    EXPECT_EQ(mManager.mUndo.mLog, (std::vector<std::string>{"step Assign Voice 2 to Group : 2 --> 1"}));
    // The group menu: one item per group in use, then a free group.
    const juce::PopupMenu menu = mPanel->BuildGroupMenu(0);
    std::vector<std::string> items;
    // A section header is not a separator, so "Assign To" is listed with id 0. The group items
    // carry the group id plus one, which keeps 0 free: group 0 has id 1 and the free group 1 has
    // id 2.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"0 Assign To", "1 G1: A", "2 Create New group"}));

    // Undo puts the part back into its group and records nothing more.
    mManager.mUndo.UndoLast();
    EXPECT_EQ(Groups(), (std::vector<int>{0, 1}));
    EXPECT_EQ(mManager.mUndo.mLog.size(), 1u);
}

TEST_F(MultiLoaderTest, ResetReturnsOnePartToItsDefaults)
{
    Make({"A", "B"});
    Init();
    mWrapper->Set(0, 0, 0.9f);
    mWrapper->Set(1, 0, 0.8f);
    // The click only goes as far as the message popup, which nobody answers here; ResetPart() is
    // then called directly to do the actual reset.
    mPanel->ResetClicked(1);
    auto* popup = dynamic_cast<MessagePopup*>(mRoot->FindChild("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    mPanel->ResetPart(1);
    EXPECT_FLOAT_EQ(mWrapper->Value(1, 0), 0.5f);
    // Compares with an equally long list of true, so every parameter must have been applied under
    // the transfer filter. An empty list would pass too, which the next check rules out.
    EXPECT_EQ(mWrapper->mAppliedAsTransfer, std::vector<bool>(mWrapper->mAppliedAsTransfer.size(), true));
    EXPECT_FALSE(mWrapper->mAppliedAsTransfer.empty());
    EXPECT_FLOAT_EQ(mWrapper->Value(0, 0), 0.9f) << "the other part keeps its sound";
    EXPECT_EQ(Loader(1), "");
    EXPECT_EQ(mSeen.mResets, (std::vector<int>{1}));

    // With a reset preset the factory preset of that name is loaded.
    mPanel->mResetPresetName = "Init";
    mPanel->ResetPart(0);
    ASSERT_EQ(mManager.mLoads.size(), 1u);
    EXPECT_EQ(mManager.mLoads[0].mName, "Init");
    EXPECT_EQ(mManager.mLoads[0].mPack, "Factory");
    EXPECT_EQ(mManager.mLoads[0].mPart, 0u);
}

TEST_F(MultiLoaderTest, RenamesWriteTheGroupAndMarksShowOnce)
{
    Make({"A", "B", "A"});
    Init();
    // Parts 0 and 2 share group 0, so both are renamed and each records its own step. Both steps
    // read "Single 1".
    mPanel->SetSingleName("Lead", 0);
    const auto& parts = mManager.GetState().mPresetData.mChildren;
    EXPECT_EQ(parts[0].mName, "Lead");
    EXPECT_EQ(parts[1].mName, "B");
    EXPECT_EQ(parts[2].mName, "Lead");
    EXPECT_EQ(mManager.mUndo.mLog,
              (std::vector<std::string>{"step Single 1 rename : A --> Lead", "step Single 1 rename : A --> Lead"}))
        << "one step per renamed part";
    mPanel->SetSingleName("Lead", 0);
    EXPECT_EQ(mManager.mUndo.mLog.size(), 2u) << "the same name records nothing";

    // The mark is tested from an unmodified state. RefreshParts() may send names again, so the
    // record is cleared after it and holds only what PresetModified() sends.
    mManager.GetState().mModified = false;
    mSeen.mGroupNames.clear();
    mPanel->RefreshParts();
    mSeen.mGroupNames.clear();
    mPanel->PresetModified(2);
    // The second call finds the mark already shown and sends nothing. Part 2 was reported, but
    // part 0 is in the same group and shows the mark as well.
    mPanel->PresetModified(2);
    EXPECT_EQ(mSeen.mGroupNames, (std::vector<std::string>{"Lead*"}));
    EXPECT_EQ(Loader(0), "Lead*");
}

TEST_F(MultiLoaderTest, SaveOpensThePopupForThePart)
{
    Make({"A", "B"});
    Init();
    mPanel->SaveClicked(1);
    auto* popup = dynamic_cast<SavePopup*>(mRoot->FindChild("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mId.mName, "B");
    EXPECT_EQ(popup->mPart, 2);
    EXPECT_EQ(popup->mListener, mPanel);
    // A confirmation without a pack writes nothing and only refreshes.
    PresetDataId unnamed;
    unnamed.mName = "New";
    popup->mListener->PopupSaveOk(unnamed);
    EXPECT_TRUE(mManager.mLoads.empty());
    EXPECT_EQ(Loader(1), "B");
}

TEST_F(MultiLoaderTest, ASavedPartBecomesTheFirstPartOfItsPresetAndLoadsIntoItsGroup)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart, and the folder is cleared first in
    // case an earlier run left it behind.
    const fs::path root = fs::temp_directory_path() / ("solvane-multi-save-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    Make({"A", "B", "B"});
    Init();
    mManager.SetPresetsRoot(root.string());
    // Different values in the two parts show below whose sound went into the file.
    mWrapper->Set(1, 0, 0.25f);
    mWrapper->Set(0, 0, 0.75f);
    // PopupSaveOk() receives only the preset's id, so the part to save is the one that
    // SaveClicked() was given before.
    mPanel->SaveClicked(1);
    PresetDataId confirmed = Named("Saved");
    confirmed.mPackName = "Mine";
    mPanel->PopupSaveOk(confirmed);

    // Loaded into parts 1 and 2, the group of the saved part.
    ASSERT_EQ(mManager.mLoads.size(), 2u);
    EXPECT_EQ(mManager.mLoads[0].mName, "Saved");
    EXPECT_EQ(mManager.mLoads[0].mPart, 1u);
    EXPECT_EQ(mManager.mLoads[1].mPart, 2u);
    fs::path saved;
    // Searches the whole tree by name, with or without an extension, so the test does not depend
    // on the subfolder that the preset is put into.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "Saved" || entry.path().stem() == "Saved")
            saved = entry.path();
    ASSERT_FALSE(saved.empty());
    // Binary mode keeps the bytes as they are; newline translation on some platforms would alter
    // the archive.
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PresetData read;
    ReadPresetDataFromString(bytes, read);
    EXPECT_EQ(read.mId.mName, "Saved");
    EXPECT_EQ(read.mId.mPackName, "Mine");
    // Part 1 keeps its cutoff under "Voice2_cutoff", but the saved single preset holds it under
    // the first part's name. A value of 0.75 would mean that part 0 was saved, and a leftover
    // "Voice2_cutoff" that the key was copied and not renamed.
    ASSERT_EQ(read.mValues.count("Voice1_cutoff"), 1u);
    EXPECT_FLOAT_EQ(read.mValues.at("Voice1_cutoff"), 0.25f) << "part 2's sound as the first part";
    EXPECT_EQ(read.mValues.count("Voice2_cutoff"), 0u);
    fs::remove_all(root);
}

TEST_F(MultiLoaderTest, ThePreviousAndNextButtonsStepThroughTheMenuWithoutWrapping)
{
    TestSupport::ScopedFolder folder("multi-step");
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        TestSupport::WritePreset(folder.Path(), TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada"));
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    model.Initialize(false);
    model.WaitForSetup();
    model.ProcessDatabaseChanges();
    PresetManagerBrowser browser(model);
    mManager.SetPresetBrowser(&browser);
    Make({"A", "A"});
    Init();
    // Set after Make(), which puts the instrument to 13; with that value the menu's filter would
    // not offer the presets written above.
    mManager.GetState().mPresetData.mId.mInstrumentId = 6;
    PresetLoaderComponent& loader = *mPanel->GetParts()[1].mLoader;
    // Stepping works on the menu's entries, which Build() fills. at(0) throws if the filter left
    // none.
    loader.GetMenu().Build(PresetPopupMenu::kPackMenu);
    const PresetDataId alpha = loader.GetMenu().GetEntries().at(0).mId;
    ASSERT_EQ(alpha.mName, "Alpha");
    loader.GetMenu().SetSelected(alpha, 0);

    // Alpha is the first entry, so a step back loads nothing and does not wrap round to Gamma.
    mPanel->StepPart(1, false);
    EXPECT_TRUE(mManager.mLoads.empty()) << "nothing before the first entry";
    // One step on from Alpha is Beta. Both parts play "A" and form one group, so the step loads
    // Beta into parts 0 and 1.
    mPanel->StepPart(1, true);
    ASSERT_EQ(mManager.mLoads.size(), 2u) << "the whole group follows";
    EXPECT_EQ(mManager.mLoads[0].mName, "Beta");
    EXPECT_EQ(mManager.mLoads[1].mPart, 1u);
    EXPECT_EQ(Loader(0), "Beta");
    // The manager belongs to the fixture and outlives the local browser, so its raw pointer has to
    // be cleared before this scope ends.
    mManager.SetPresetBrowser(nullptr);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Loaders
