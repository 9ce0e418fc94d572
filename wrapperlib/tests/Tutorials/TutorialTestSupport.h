/*
 * These doubles stand in for the host, the undo system and the views that tutorial code talks to.
 * They answer from public fields that a test sets beforehand, and store calls in other public
 * fields that it reads afterwards. FakeHost keeps its data in a separate HostState, so a test can
 * inspect it without reaching into the host. TempFolder and UseNumberedParams supply the files and
 * the parameter lookup that reading needs.
 */
#pragma once
// A folder of tutorial files, a build context with fake parameters, and
// widgets that record what the tutorial action asks of them.

#include "Tutorials/TutorialAction.h"

#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/WidgetTestSupport.h"

#include "Interfaces/IUndoSystem.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace TutorialTests
{

namespace fs = std::filesystem;
using Quarvin::JuceQuarvinLib::SShared;
using Quarvin::JuceQuarvinLib::TutorialAction;
namespace Tut = Quarvin::JuceQuarvinLib::Tutorials;
namespace UI = Quarvin::JuceQuarvinLib::DeclarativeUI;

// A fresh folder per process and fixture.
class TempFolder
{
public:
    // The name joins the tag, the process id and a counter, for example tag "read" in process 4242
    // gives a name ending in "read-4242-1". The process id separates test programs running at
    // once, and the counter separates fixtures within one.
    explicit TempFolder(const std::string& tag)
    {
        static int counter = 0;
        mPath = fs::temp_directory_path() /
                ("solvane-tuto-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Process ids are reused, so a folder left by an earlier run could have the same name and
        // add its files to the listing.
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~TempFolder()
    {
        // The overload taking an error code is used because an exception leaving a destructor
        // would end the program.
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    // Returns the full path of the written file. An existing file of that name is replaced.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const auto path = mPath / name;
        // Lets a name contain folders, such as "sub/d.xml".
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can read the file.
        std::ofstream(path) << text;
        return path.string();
    }
    // Ends with a slash so that callers can append a file or folder name directly.
    std::string Path() const { return mPath.string() + "/"; }

private:
    fs::path mPath;
};

// Parameter names "p<id>" resolve to id.
inline void UseNumberedParams(SShared& shared, WidgetTests::FakeGenerator& generator)
{
    // Only the address is stored, so the generator must outlive the use of shared.
    shared.generator = &generator;
    // "p7" gives 7. A lone "p" or a name starting otherwise gives 0xFFFFFFFF, while "p" followed
    // by a non-digit such as "px" makes std::stoul throw.
    shared.paramIdLookup = [](const std::string&, const std::string& name, bool&) -> uint32_t {
        if (name.size() > 1 && name[0] == 'p')
            return static_cast<uint32_t>(std::stoul(name.substr(1)));
        return 0xFFFFFFFFu;
    };
}

// Keeps just the enabled flag and a count of Clear calls. Changes handed to it are discarded
// without being run, and the other queries report an empty, idle history.
class FakeUndo : public Quarvin::JuceQuarvinLib::IUndoSystem
{
public:
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override { ++clears; }
    void GoToTransaction(uint32_t) override {}
    void BeginTransaction(const std::string&, bool) override {}
    void EndTransaction(bool) override {}
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    bool IsGrouping() const override { return false; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return false; }
    void SetReverseUndo(bool) override {}
    void AddListener(Listener*) override {}
    void RemoveListener(Listener*) override {}

    bool enabled = true;
    int clears = 0;
};

// Shared between a test and its FakeHost. The flags, preferences, failingPreset and presetsFolder
// are answers to prepare; saves, loads and undo show what was asked.
struct HostState
{
    bool browser = true;
    bool modified = false;
    std::map<std::string, float> preferences;
    std::vector<std::string> saves;
    std::vector<std::string> loads;
    // LoadPreset reports failure for exactly this path and success for others.
    std::string failingPreset;
    FakeUndo undo;
    std::string presetsFolder;
};

class FakeHost : public Quarvin::JuceQuarvinLib::ITutorialHost
{
public:
    // Holds a reference, so the state must outlive the host.
    explicit FakeHost(HostState& state) : mState(state) {}
    bool HasPresetBrowserController() override { return mState.browser; }
    bool LoadPreset(const std::string& path) override
    {
        // Recorded before the result is decided, so a refused load appears in the list too.
        mState.loads.push_back(path);
        return path != mState.failingPreset;
    }
    bool IsPresetModified() override { return mState.modified; }
    // For an unknown name it returns false and leaves value untouched, so the caller's default
    // survives.
    bool GetPreference(const std::string& name, float& value) override
    {
        const auto found = mState.preferences.find(name);
        if (found == mState.preferences.end())
            return false;
        value = found->second;
        return true;
    }
    // The value is stored whether or not save is set; saves lists only the names to be persisted,
    // with repeats kept.
    void SetPreference(const std::string& name, float value, bool save) override
    {
        mState.preferences[name] = value;
        if (save)
            mState.saves.push_back(name);
    }
    void SetUndoEnabled(bool enabled) override
    {
        mState.undo.SetEnabled(enabled);
        // Disabling also empties the history, so undo.clears counts how often undo was switched
        // off through the host. Enabling leaves the count alone.
        if (!enabled)
            mState.undo.Clear();
    }
    std::string GetPresetsFolder() override { return mState.presetsFolder; }

private:
    HostState& mState;
};

class FakeFocus : public UI::SmartComponent, public Tut::ITutoFocusView
{
public:
    explicit FakeFocus(const std::string& name) : SmartComponent(name) {}
    // Replaces the earlier rectangles with scaled ones. The casts cut toward zero: at scale 1.5 an
    // x of 10 becomes 15, and an x of 5 becomes 7 rather than 8.
    void SetZoneRects(const std::vector<Tut::Zone>& zones) override
    {
        const float scale = GetGlobalScale();
        rects.clear();
        for (const auto& z : zones)
            rects.emplace_back(static_cast<int>(z.mX * scale), static_cast<int>(z.mY * scale),
                               static_cast<int>(z.mWidth * scale), static_cast<int>(z.mHeight * scale));
    }
    // Keeps the latest list and flag, and counts calls so that a repeated update with equal
    // content still shows. The pointers are not owned.
    void SetFocusComponents(const std::vector<UI::SmartComponent*>& list, bool toolbarFree) override
    {
        components = list;
        free = toolbarFree;
        ++componentCalls;
    }
    void WatchTopLevelComponents() override { ++watches; }
    void CloseOpenTopLevelComponents() override { ++closes; }
    float GetGlobalScale() override { return scale; }

    float scale = 1.0f;
    std::vector<juce::Rectangle<int>> rects;
    std::vector<UI::SmartComponent*> components;
    bool free = true;
    int componentCalls = 0;
    int watches = 0;
    int closes = 0;
};

class FakeList : public UI::SmartComponent, public Tut::ITutoListView
{
public:
    FakeList() : SmartComponent("Tuto_List") {}
    // Entries pile up over calls and are not cleared by a new fill, so a second fill shows as
    // extra entries.
    void FillCategory(const std::string& category, const std::vector<std::string>& names, bool) override
    {
        filled.emplace_back(category, names);
    }
    void LayoutList() override { ++layouts; }
    void RefreshRoutingHelp() override { ++helpRefreshes; }
    // Stores the resulting label rather than the flag, so tests compare text.
    void SetNextLabel(bool last) override { next = last ? "Close" : "Next"; }
    void SetNextVisible(bool visible) override { nextVisible = visible; }
    void SetPrevVisible(bool visible) override { prevVisible = visible; }
    void SetStepsText(const std::string& text) override { steps = text; }
    void SetStepBoxVisible(bool visible) override { boxVisible = visible; }

    std::vector<std::pair<std::string, std::vector<std::string>>> filled;
    int layouts = 0;
    int helpRefreshes = 0;
    std::string next;
    bool nextVisible = false;
    bool prevVisible = false;
    bool boxVisible = false;
    std::string steps;
};

class FakeText : public UI::SmartComponent, public Tut::ITutoTextView
{
public:
    explicit FakeText(const std::string& name) : SmartComponent(name) {}
    // Each call replaces the blocks, so content shows only the latest step.
    void SetContent(const std::vector<Tut::Substep>& blocks) override { content = blocks; }
    std::vector<Tut::Substep> content;
};

}  // namespace TutorialTests
