/*
 * Records what the store controller asks of its surroundings, so that tests can compare the calls
 * afterwards, and lets tests choose the answers it gets. The fakes keep everything in public
 * members: a test sets the answers before it runs the controller and reads the recorded calls
 * after it. Two helpers make a minimal pack item and put a pack's files on disk where a download
 * would have left them.
 */
#pragma once
// Stand-ins for the store controller's host and views, and a finished
// download's files, shared by the store's tests.

#include "PresetDB/IPresetLoadTarget.h"
#include "Store/SoundStoreController.h"
#include "../PresetDB/PresetDbFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace StoreTest
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

// Accepts every preset and keeps only its name, in load order, so a test can check which presets
// were loaded and how often.
struct Loads : IPresetLoadTarget
{
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData& preset, uint32_t) override
    {
        mNames.push_back(preset.mId.mName);
        return true;
    }
    std::vector<std::string> mNames;
};

// Requests, cancels, events and loaded files are kept as lists, so their order and repeats can be
// checked. Preferences are kept in a map, where only the last value of a key survives.
struct FakeHost : ISoundStoreHost
{
    bool RequestStoreDownload(int32_t id, const fs::path& destination) override
    {
        // Recorded before the answer is chosen, so refused requests appear in the list as well.
        mRequests.emplace_back(id, destination);
        // When set, mForward decides the answer and mAccept is ignored. A test can use it to write
        // the pack's files at the destination during the request itself.
        if (mForward)
            return mForward(id, destination);
        return mAccept;
    }
    void ReportEvent(const std::string&, const std::string& action, const std::string& label) override
    {
        // The first argument is dropped: an event with action "a" and label "b" is kept as "a:b".
        mEvents.push_back(action + ":" + label);
    }
    void CancelStoreDownload(int32_t id) override { mCancels.push_back(id); }
    bool IsPresetModified() override { return mModified; }
    std::string SaveStateToTemporaryFile() override
    {
        // Tests that reach this must set mTemporaryPreset first. The unnamed stream is closed at
        // the end of the statement, so the file is complete before its path is returned.
        std::ofstream(mTemporaryPreset) << "state";
        return mTemporaryPreset.string();
    }
    bool LoadPresetFile(const std::string& path, bool temporary) override
    {
        mLoadedFiles.emplace_back(path, temporary);
        return true;
    }
    void SetPreferenceValue(const std::string& key, float value) override { mPreferences[key] = value; }
    fs::path GetSamplesFolder() override { return mSamples; }
    std::string GetPlaylistPresetName() override { return mPlaylistPreset; }
    void SelectPlaylistPreset(const std::string& name) override { mPlaylistSelections.push_back(name); }
    std::string GetHeldPresetBank() override { return mHeldBank; }

    bool mAccept = true;
    std::function<bool(int32_t, const fs::path&)> mForward;
    std::vector<std::pair<int32_t, fs::path>> mRequests;
    std::vector<int32_t> mCancels;
    std::vector<std::string> mEvents;
    bool mModified = false;
    fs::path mTemporaryPreset;
    std::vector<std::pair<std::string, bool>> mLoadedFiles;
    std::map<std::string, float> mPreferences;
    fs::path mSamples;
    std::string mPlaylistPreset;
    std::vector<std::string> mPlaylistSelections;
    std::string mHeldBank;
};

// Keeps the last value where only the resulting display matters, and a list where each call
// counts, such as mDownloading, which shows both the switch to true and the one back to false.
struct FakeView : ISoundStoreView
{
    void ShowPromos(bool v) override { mPromos = v; }
    void ShowLatest(bool v) override { mLatest = v; }
    void ShowCollection(bool v) override { mCollection = v; }
    void SetCollectionTitle(const std::string& t) override
    {
        // Throws before the title is stored, so mTitle still holds the previous text after a
        // failed call.
        if (mThrow)
            throw std::runtime_error("view gone");
        mTitle = t;
    }
    void SetPackDownloading(bool v) override { mDownloading.push_back(v); }
    void SetStoreInitializing(bool v) override { mInitializing = v; }
    void OpenStore() override { ++mOpened; }
    void SetPresetRows(const std::vector<StoreResultListRow>& rows) override
    {
        // Each call replaces the rows shown before. The names are also kept on their own, so that
        // tests can compare them with a simple list of strings.
        mRows.clear();
        mFullRows = rows;
        for (const auto& row : rows)
            mRows.push_back(row.name);
    }
    int GetHighlightedRow() override { return mHighlighted; }
    // Feeds GetHighlightedRow, so the controller reads back the row it highlighted itself; a test
    // may also set mHighlighted to act as the user.
    void HighlightRow(int row) override { mHighlighted = row; }
    void SelectRow(int row) override { mSelected = row; }
    void SetPackActionState(const std::string& pack, int32_t state) override { mActions[pack] = state; }
    void UpdateInfoCountAndPrice(int32_t state) override { mInfoStates.push_back(state); }
    void OnDownloadFailed(const std::string& pack, const std::string& message) override
    {
        mFailed.push_back(pack);
        mFailedMessages.push_back(message);
    }

    // The three panels start out shown and mInitializing starts false, so a test can tell a call
    // that hides a panel from no call at all.
    bool mPromos = true, mLatest = true, mCollection = true, mInitializing = false;
    std::string mTitle;
    std::vector<bool> mDownloading;
    int mOpened = 0;
    std::vector<std::string> mRows;
    std::vector<StoreResultListRow> mFullRows;
    // -1 means that no row has been highlighted or selected yet, as 0 is a valid row.
    int mHighlighted = -1;
    int mSelected = -1;
    std::map<std::string, int32_t> mActions;
    std::vector<int32_t> mInfoStates;
    std::vector<std::string> mFailed;
    std::vector<std::string> mFailedMessages;
    bool mThrow = false;
};

// Both prices are equal, so the item carries no reduction; fields not set here keep the defaults
// of SoundStoreItem.
inline SoundStoreItem Pack(int32_t id, const std::string& name)
{
    SoundStoreItem item;
    item.product_id = id;
    item.name = name;
    item.price = "$10";
    item.base_price = "$10";
    return item;
}

// A pack's files as a finished download leaves them.
inline void WriteDownloadedPack(const fs::path& destination, const std::string& name, const std::vector<std::string>& presets)
{
    // Also creates the destination itself if needed. It has to come first, because opening a
    // stream for writing doesn't create folders.
    fs::create_directories(destination / "Presets");
    std::ofstream(destination / "Presets" / (name + ".json")) << "{}";
    for (const auto& preset : presets)
        WritePreset(destination / "Presets", MakeId(preset, name, true, "Bass", "Sub", "Ada"));
}

} // namespace StoreTest
