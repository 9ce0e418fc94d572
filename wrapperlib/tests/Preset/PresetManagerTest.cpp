/*
 * Runs one preset manager through a single sequence: a change without listeners, notifications to
 * a listener, a preset taken as current, and loads that are refused or accepted. A listener and a
 * parameter wrapper record what reaches them, and the test compares these records after each step.
 * The steps build on each other, since the counts and the current preset carry over.
 */
#include "Preset/IPresetManager.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

// Counts the calls and keeps each modification as "name/slot/part", so one comparison covers all
// three arguments.
struct PresetManagerTestListener : IPresetManager::IListener
{
    void OnPresetManagerChanged() override { ++managerChanged; }
    void OnCurrentPresetChanged() override { ++currentChanged; }
    void OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part) override
    {
        modified.push_back(id.mName + "/" + std::to_string(slot) + "/" + std::to_string(part));
    }
    int managerChanged = 0;
    int currentChanged = 0;
    std::vector<std::string> modified;
};

// The manager takes ownership of the wrapper, so it records through references to locals that the
// test can still read.
struct CountingWrapper : IPresetParamWrapper
{
    void ClearFilter() override {}
    void SelectStateFilter() override { filter = "state"; }
    void SelectPresetLoadFilter() override { filter = "load"; }
    void SelectPresetSaveFilter() override {}
    void SelectPresetTransferFilter() override {}
    void SelectFilterBit16() override {}
    std::vector<uint32_t> GetParameterIds(uint32_t) override { return {}; }
    // The comma expression counts the call and then reports success, so a refusal by Load cannot
    // come from here.
    bool ApplyPresetData(PresetData&, uint32_t) override { return ++applied, true; }
    PresetData GetPresetData(uint32_t) override { return {}; }
    std::string& filter;
    int& applied;
    CountingWrapper(std::string& f, int& a) : filter(f), applied(a) {}
};

}  // namespace

TEST(PresetManager, NotificationsOnTheMessageThreadAndLoadRefusals)
{
    // The message manager is shared by the whole process. It is deleted at the end only if it did
    // not exist before this test.
    const bool ownManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    // With this thread as the message thread, notifications arrive during the call, so the counts
    // can be checked right after it without running a message loop.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        // The inner block destroys the manager before the message manager may be deleted.
        IPresetManager manager;
        // Nobody listens: nothing is stored or sent.
        manager.NotifyPresetModified(PresetDataId("P", "Lost", "", "", 0), 1, 1);

        PresetManagerTestListener listener;
        manager.AddListener(&listener);
        manager.GetState().mPresetData.mId.mName = "Current";
        manager.MarkCurrentPresetModified();
        EXPECT_TRUE(manager.GetState().mModified);
        // The single entry also shows that "Lost", sent before the listener was added, was not
        // delivered later. A change to the current preset reports slot 0 and part -1.
        EXPECT_EQ(listener.modified, std::vector<std::string>{"Current/0/-1"});
        manager.PostNotification(IPresetManager::kPresetManagerChanged);
        EXPECT_EQ(listener.managerChanged, 1);

        // A whole preset taken as current clears the modified mark.
        PresetData loaded;
        loaded.mId.mName = "Loaded";
        manager.SetLoadedPreset(loaded, 0);
        EXPECT_FALSE(manager.GetState().mModified);
        EXPECT_EQ(listener.currentChanged, 1);

        // No wrapper: Load throws; a preset without bank or name is refused.
        EXPECT_ANY_THROW(manager.Load(loaded, 0));
        std::string filter;
        int applied = 0;
        manager.SetPresetParamWrapper(std::make_unique<CountingWrapper>(filter, applied));
        // The preset has a name but still no bank, and the wrapper must not be called for it.
        EXPECT_FALSE(manager.Load(loaded, 0));
        EXPECT_EQ(applied, 0);
        loaded.mId.mPackName = "Bank";
        // With the first flag set, Load selects the state filter instead of the preset load
        // filter.
        std::atomic<bool> applyingState{true};
        manager.SetStateFlags(&applyingState, nullptr);
        EXPECT_TRUE(manager.Load(loaded, 0));
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(filter, "state");
        EXPECT_EQ(manager.GetState().mPresetData.mId.mPackName, "Bank");
        // The listener is declared after the manager and is destroyed first, so it must be removed
        // before the block ends.
        manager.RemoveListener(&listener);
    }
    if (ownManager)
        juce::MessageManager::deleteInstance();
}
