#pragma once
// The preset browser as a hardware controller drives it: a browse knob moves
// a browsed row (or a filter value) without loading it, a validate button
// acts on it, and every step yields two labels for the controller's
// two-line display and for speech. Message thread only.

#include "Preset/IPresetBrowser.h"
#include "PresetDB/PresetQuery.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{
class ISpeechOutput;
}

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

// What a browse step shows: the first text (lower line), the second text
// (upper line) and whether the entry is the current or a chosen one. A
// preset's are its bank and its name; a filter value's its value and its filter.
using BrowseLabels = TwoLineDisplay;

// The browser's view as the hardware side sees it.
class IHardwareBrowserView
{
public:
    virtual ~IHardwareBrowserView() = default;
    virtual void OnSpeechSettingsEntered() = 0;
    virtual void OnSpeechSettingsLeft() = 0;
    // While an overlay panel shows, hardware browsing is ignored.
    virtual bool ShowsOverlay() const { return false; }
};

// State the plug-in controller reads and sets directly.
struct HardwareBrowseState
{
    bool mFilterBrowsing = false;
    bool mHardwareBrowsing = false;
    bool mValidateHeld = false;
    // The select buttons of the live part and the two parts.
    std::array<bool, 3> mPartSelect{};
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    // Three exclusive list modes of the browser's view.
    std::array<bool, 3> mListModes{};
    bool mTextToSpeech = false;
    // The knob's fractions not yet worth a step.
    float mFraction = 0.f;
};

class HardwareBrowser
{
public:
    // Kinds of the page being browsed while filters are browsed.
    enum PageKind : int
    {
        kNoPage = 0,
        kCategoryPage = 1,
        kFilterValuePage = 4,
    };
    // Timer 1: a delayed load of the browsed row, or a refresh after a snapshot.
    static constexpr int kSelectionTimer = 1;
    static constexpr int kDelayedLoadMs = 1000;
    static constexpr int kSnapshotRefreshMs = 10;
    // A knob fraction worth one step.
    static constexpr float kStepFraction = 0.55f;

    struct Services
    {
        // Two-line text for the hardware display (the preset manager's path).
        std::function<void(const std::string&)> mShowOnDisplay;
        // The voice; may answer null.
        std::function<WrapperLib::ISpeechOutput*()> mSpeech;
    };

    HardwareBrowser(PresetBrowserModel& model, Services services);
    virtual ~HardwareBrowser();
    HardwareBrowser(const HardwareBrowser&) = delete;
    HardwareBrowser& operator=(const HardwareBrowser&) = delete;

    HardwareBrowseState& GetState() { return mState; }
    PresetBrowserModel& GetModel() { return mModel; }
    void AttachView(IHardwareBrowserView* view) { mView = view; }
    IHardwareBrowserView* GetView() const { return mView; }
    bool IsSetupRunning() const;
    // The set-up runs or the view shows an overlay: hardware actions wait.
    bool IsBusy() const;
    bool IsListModeActive() const;
    int GetCurrentPageKind() const { return mPage; }
    int GetBrowsedIndex() const { return mBrowsed; }

    // ---- presets
    BrowseLabels BrowsePresets(int steps, float fraction);
    // Browses now and loads the browsed row when the knob rested for a second.
    void BrowsePresetsDelayed(int steps);
    void LoadBrowsedPreset();
    bool SelectPreviousPreset(bool brackets);
    bool SelectNextPreset(bool brackets);
    BrowseLabels EnterPresetPage(int page);
    std::string GetTitle(const BrowseLabels& labels) const;
    std::string GetCurrentPresetDisplayText() const;
    std::string GetBrowsedPresetDisplayText(const BrowseLabels& labels) const;
    bool IsPlaylistMode() const { return false; }
    void SetCurrentPresetLiked(bool liked);
    void SetStartPage(int /*page*/) {}

    // ---- filters
    BrowseLabels EnterCategoryPage();
    BrowseLabels BrowseFilters(int steps, float fraction);
    BrowseLabels ApplyBrowsedFilter(int first, int second);
    BrowseLabels BrowseBack(float value);
    BrowseLabels GetFilterLabels();
    // Selection of several values of one filter at once is not offered.
    bool ToggleMultiFilter(bool /*on*/) { return false; }
    // Snapshot n (1..9) stands for one type; the display's own number selects none.
    bool SelectFilterSnapshot(int displayIndex, int snapshot);
    void ClearFilters(bool refresh);

    // ---- speech
    void AnnounceBrowsed(const BrowseLabels& labels);

    // ---- the controller's refreshes
    void NotifyPresetLoaded(uint32_t part);
    void UpdateSmartFilledControllers(bool refilter);
    void RefreshView(bool refilter, bool keepSelection);
    void StopTimer(int timerId);
    bool IsTimerRunning(int timerId) const;
    // Tests and the timer: what a fired timer 1 does.
    void OnSelectionTimer();

    // The fixed types of the snapshot buttons, snapshot 1 first.
    static const std::array<const char*, 9>& SnapshotTypes();

private:
    class Timers;
    enum class TimerAction
    {
        kNone,
        kLoadBrowsed,
        kRefresh,
    };
    // Adds the fraction and turns what is worth a step into steps.
    int AccumulateSteps(int steps, float fraction);
    BrowseLabels LabelsOfRow(int index) const;
    std::vector<std::string> ValuesOfPage();
    static const std::vector<FilterKind>& Categories();
    static std::string CategoryName(FilterKind kind);

    PresetBrowserModel& mModel;
    Services mServices;
    HardwareBrowseState mState;
    IHardwareBrowserView* mView = nullptr;
    int mBrowsed = -1;
    int mPage = kNoPage;
    int mCategory = 0;
    int mValue = 0;
    TimerAction mTimerAction = TimerAction::kNone;
    std::unique_ptr<Timers> mTimers;
};

}  // namespace Quarvin::JuceQuarvinLib
