/*
 * Turns knob steps and button presses into moves of two cursors, one over the model's result rows
 * and one over the filters and their values, and builds labels from the model's current lists.
 * Moving a cursor loads nothing by itself; loads and filter changes reach the model through
 * separate calls or the one timer. Changing filters here sets the row cursor to -1, as its old
 * rows no longer count. Preset and filter browsing share one fraction remainder, so entering a
 * page clears it.
 */
#include "PresetDB/HardwareBrowser.h"

#include "CLog.h"
#include "Interfaces/ISpeechOutput.h"
#include "PresetDB/PresetBrowserModel.h"
#include "VST3/HardwareDisplayText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

class HardwareBrowser::Timers final : public juce::MultiTimer
{
public:
    explicit Timers(HardwareBrowser& owner) : mOwner(owner) {}
    void timerCallback(int timerId) override
    {
        // JUCE timers repeat until stopped, and each use here is one shot. Stopping comes before
        // the action, so a timer the action starts again is not cancelled.
        stopTimer(timerId);
        // Runs inside the host's event loop: nothing may escape.
        try
        {
            if (timerId == kSelectionTimer)
                mOwner.OnSelectionTimer();
        }
        catch (const std::exception& e)
        {
            CLog::Log("database", CLog::kError, "hardware browsing failed: ", e.what());
        }
    }

private:
    HardwareBrowser& mOwner;
};

HardwareBrowser::HardwareBrowser(PresetBrowserModel& model, Services services)
    : mModel(model), mServices(std::move(services)), mTimers(std::make_unique<Timers>(*this))
{
}

HardwareBrowser::~HardwareBrowser()
{
    mTimers->stopTimer(kSelectionTimer);
}

const std::array<const char*, 9>& HardwareBrowser::SnapshotTypes()
{
    // The position is the snapshot number less one: snapshot 4 picks index 3, "Pad". The texts go
    // to the model as type names, so changing one changes what is selected.
    static const std::array<const char*, 9> types = {"Piano", "Electric Piano", "Organ", "Pad",  "Bass",
                                                     "Synth Lead", "Sequence", "Keys", "Multi"};
    return types;
}

const std::vector<FilterKind>& HardwareBrowser::Categories()
{
    static const std::vector<FilterKind> categories = {FilterKind::kPacks, FilterKind::kTypes,
                                                       FilterKind::kCharacteristics, FilterKind::kDesigners};
    return categories;
}

std::string HardwareBrowser::CategoryName(FilterKind kind)
{
    switch (kind)
    {
        case FilterKind::kPacks: return "Bank";
        case FilterKind::kTypes: return "Type";
        case FilterKind::kSubtypes: return "Subtype";
        case FilterKind::kCharacteristics: return "Character";
        case FilterKind::kVariations: return "Variation";
        case FilterKind::kDesigners: return "Designer";
        case FilterKind::kTags: return "Tag";
    }
    return {};
}

bool HardwareBrowser::IsSetupRunning() const
{
    return mModel.IsSetupRunning();
}

bool HardwareBrowser::IsBusy() const
{
    return IsSetupRunning() || (mView != nullptr && mView->ShowsOverlay());
}

bool HardwareBrowser::IsListModeActive() const
{
    return std::any_of(mState.mListModes.begin(), mState.mListModes.end(), [](bool on) { return on; });
}

int HardwareBrowser::AccumulateSteps(int steps, float fraction)
{
    // A NaN or infinity added once would spoil the remainder for good, so it counts as no
    // movement.
    if (!std::isfinite(fraction))
        fraction = 0.f;
    mState.mFraction += fraction;
    // A step is due at 0.55 but takes a whole 1 off, so the remainder can turn negative: 0.3 and
    // 0.3 give one step and leave -0.4, and the next step the same way needs another 0.95.
    // Fractions add at most one step per call.
    if (mState.mFraction >= kStepFraction)
    {
        mState.mFraction -= 1.f;
        ++steps;
    }
    else if (mState.mFraction <= -kStepFraction)
    {
        mState.mFraction += 1.f;
        --steps;
    }
    return steps;
}

BrowseLabels HardwareBrowser::LabelsOfRow(int index) const
{
    const auto& rows = mModel.GetRows();
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
        return {};
    const PresetResultRow& row = rows[static_cast<std::size_t>(index)];
    BrowseLabels labels;
    labels.mLower = row.mId.mPackName;
    labels.mUpper = row.mId.mName;
    labels.mModified = index == mModel.GetCurrentIndex();
    return labels;
}

// ---- presets

BrowseLabels HardwareBrowser::BrowsePresets(int steps, float fraction)
{
    steps = AccumulateSteps(steps, fraction);
    const auto count = static_cast<int>(mModel.GetRows().size());
    if (count == 0)
    {
        mBrowsed = -1;
        return {};
    }
    // A cursor of -1, or one past the end after the list shrank, restarts at the loaded preset's
    // row, or at row 0 when there is none.
    const int from = mBrowsed >= 0 && mBrowsed < count ? mBrowsed : std::max(mModel.GetCurrentIndex(), 0);
    // Large host values never overflow the step.
    const int64_t wanted = static_cast<int64_t>(from) + steps;
    // The knob stops at the ends and does not wrap: with 10 rows, row 8 moved by 5 wants 13 and
    // lands on 9.
    mBrowsed = static_cast<int>(std::clamp<int64_t>(wanted, 0, count - 1));
    return LabelsOfRow(mBrowsed);
}

void HardwareBrowser::BrowsePresetsDelayed(int steps)
{
    mState.mFraction = 0.f;
    BrowsePresets(steps, 0.f);
    // Each call starts the wait afresh, so only the row where the knob comes to rest is loaded.
    // The timer carries one action at a time, the last one set.
    mTimerAction = TimerAction::kLoadBrowsed;
    mTimers->startTimer(kSelectionTimer, kDelayedLoadMs);
}

void HardwareBrowser::LoadBrowsedPreset()
{
    if (mBrowsed < 0)
        return;
    mModel.LoadBrowsedFromHardware(mBrowsed);
}

bool HardwareBrowser::SelectPreviousPreset(bool /*brackets*/)
{
    // A negative answer means nothing was loaded, and the browsed row then stays where it was.
    const int loaded = mModel.LoadPreviousPreset();
    if (loaded >= 0)
        mBrowsed = loaded;
    return loaded >= 0;
}

bool HardwareBrowser::SelectNextPreset(bool /*brackets*/)
{
    const int loaded = mModel.LoadNextPreset();
    if (loaded >= 0)
        mBrowsed = loaded;
    return loaded >= 0;
}

BrowseLabels HardwareBrowser::EnterPresetPage(int /*page*/)
{
    mState.mFilterBrowsing = false;
    mState.mFraction = 0.f;
    mPage = kNoPage;
    return LabelsOfRow(mBrowsed >= 0 ? mBrowsed : mModel.GetCurrentIndex());
}

std::string HardwareBrowser::GetTitle(const BrowseLabels& /*labels*/) const
{
    return "Preset";
}

std::string HardwareBrowser::GetCurrentPresetDisplayText() const
{
    return GetTitle({}) + ":\n*" + LabelsOfRow(mModel.GetCurrentIndex()).mUpper;
}

std::string HardwareBrowser::GetBrowsedPresetDisplayText(const BrowseLabels& labels) const
{
    // Both indexes can be -1 at once; the first test keeps that from counting as a match. The
    // blank fills the star's place in the text.
    const bool current = mBrowsed >= 0 && mBrowsed == mModel.GetCurrentIndex();
    return GetTitle(labels) + ":\n" + (current ? "*" : " ") + labels.mUpper;
}

void HardwareBrowser::SetCurrentPresetLiked(bool liked)
{
    mModel.SetFavorite(mModel.GetCurrentIndex(), liked);
}

// ---- filters

std::vector<std::string> HardwareBrowser::ValuesOfPage()
{
    std::vector<std::string> names;
    const auto& categories = Categories();
    for (const FilterItem& item : mModel.GetFilterItems(categories[static_cast<std::size_t>(mCategory)]))
        names.push_back(item.mName);
    return names;
}

// On the list of filters the lower line is the filter, as in "Type" below "Category"; on a
// filter's values that name moves to the upper line and the value takes the lower one.
BrowseLabels HardwareBrowser::GetFilterLabels()
{
    const auto& categories = Categories();
    const FilterKind kind = categories[static_cast<std::size_t>(mCategory)];
    BrowseLabels labels;
    if (mPage == kNoPage)
        return LabelsOfRow(mBrowsed >= 0 ? mBrowsed : mModel.GetCurrentIndex());
    if (mPage == kCategoryPage)
    {
        labels.mLower = CategoryName(kind);
        labels.mUpper = "Category";
    }
    else if (mPage == kFilterValuePage)
    {
        const std::vector<std::string> values = ValuesOfPage();
        labels.mUpper = CategoryName(kind);
        // An empty value list, or one too short for mValue, leaves the lower text empty, and
        // ApplyBrowsedFilter then changes nothing.
        if (mValue >= 0 && static_cast<std::size_t>(mValue) < values.size())
        {
            labels.mLower = values[static_cast<std::size_t>(mValue)];
            labels.mModified = mModel.GetFilterSelection().Of(kind).count(labels.mLower) != 0;
        }
    }
    return labels;
}

BrowseLabels HardwareBrowser::EnterCategoryPage()
{
    mState.mFraction = 0.f;
    mState.mFilterBrowsing = true;
    // One level up: from a filter's values to the list of filters.
    mPage = kCategoryPage;
    const BrowseLabels labels = GetFilterLabels();
    if (WrapperLib::ISpeechOutput* speech = mServices.mSpeech ? mServices.mSpeech() : nullptr)
        speech->Speak("Browsing " + labels.mUpper + ", " + labels.mLower);
    if (mServices.mShowOnDisplay)
        mServices.mShowOnDisplay(WrapperLib::FormatTwoLineDisplayText(labels, true));
    return labels;
}

BrowseLabels HardwareBrowser::BrowseFilters(int steps, float fraction)
{
    steps = AccumulateSteps(steps, fraction);
    // The step that opens the list also moves in it: with mCategory 0, one step from no page shows
    // the second filter.
    if (mPage == kNoPage)
        mPage = kCategoryPage;
    const auto clampedMove = [steps](int from, std::size_t count) {
        const int64_t wanted = static_cast<int64_t>(from) + steps;
        // The clamp needs a lower bound not above the upper one, so an empty list is answered
        // before it.
        return count == 0 ? 0 : static_cast<int>(std::clamp<int64_t>(wanted, 0, static_cast<int64_t>(count) - 1));
    };
    if (mPage == kCategoryPage)
        mCategory = clampedMove(mCategory, Categories().size());
    else
        mValue = clampedMove(mValue, ValuesOfPage().size());
    return GetFilterLabels();
}

BrowseLabels HardwareBrowser::ApplyBrowsedFilter(int /*first*/, int /*second*/)
{
    if (mPage == kNoPage)
        return GetFilterLabels();
    if (mPage == kCategoryPage)
    {
        // The chosen filter opens on its values.
        mPage = kFilterValuePage;
        mValue = 0;
        return GetFilterLabels();
    }
    const BrowseLabels browsed = GetFilterLabels();
    if (!browsed.mLower.empty())
    {
        const FilterKind kind = Categories()[static_cast<std::size_t>(mCategory)];
        // mModified tells whether the value is chosen now, so passing its opposite makes the same
        // button select a value and clear it again.
        mModel.SetFilterItemSelected(kind, browsed.mLower, !browsed.mModified);
        mModel.RefreshResults();
        mBrowsed = -1;
    }
    return GetFilterLabels();
}

BrowseLabels HardwareBrowser::BrowseBack(float /*value*/)
{
    // mCategory still points at the filter being left, so the knob goes on from there. On the
    // other pages nothing moves and the text is only shown again.
    if (mPage == kFilterValuePage)
        mPage = kCategoryPage;
    const BrowseLabels labels = GetFilterLabels();
    if (mServices.mShowOnDisplay)
        mServices.mShowOnDisplay(WrapperLib::FormatTwoLineDisplayText(labels, true));
    return labels;
}

bool HardwareBrowser::SelectFilterSnapshot(int displayIndex, int snapshot)
{
    // Old filters go first, so a snapshot replaces the selection and does not add to it. The
    // refresh is left to the timer, where one covers both changes.
    ClearFilters(false);
    const auto& types = SnapshotTypes();
    // With display index 10, snapshot 2 selects index 1, "Electric Piano"; snapshot 10 equals the
    // display's own number and only clears.
    const bool selects = snapshot != displayIndex && snapshot >= 1 && snapshot <= static_cast<int>(types.size());
    if (selects)
        mModel.SetFilterItemSelected(FilterKind::kTypes, types[static_cast<std::size_t>(snapshot - 1)], true);
    mTimerAction = TimerAction::kRefresh;
    mTimers->startTimer(kSelectionTimer, kSnapshotRefreshMs);
    return selects;
}

void HardwareBrowser::ClearFilters(bool refresh)
{
    mModel.ClearFilterSelections();
    mBrowsed = -1;
    if (refresh)
        mModel.RefreshResults();
}

// ---- speech

void HardwareBrowser::AnnounceBrowsed(const BrowseLabels& labels)
{
    WrapperLib::ISpeechOutput* speech = mServices.mSpeech ? mServices.mSpeech() : nullptr;
    if (speech == nullptr)
        return;
    std::string prefix = "Browsing " + labels.mUpper + ", ";
    // While values are browsed the number of result rows is added, as in "Browsing Type, 12
    // presets, " before "Pad".
    if (mPage == kFilterValuePage)
        prefix += std::to_string(mModel.GetRows().size()) + " presets, ";
    speech->SetPrefix(prefix);
    speech->Speak(labels.mLower);
}

// ---- refreshes

void HardwareBrowser::NotifyPresetLoaded(uint32_t /*part*/)
{
    // The rows are refreshed first, because the current index read next refers to the new list.
    mModel.RefreshResults();
    mBrowsed = mModel.GetCurrentIndex();
    mState.mFraction = 0.f;
}

void HardwareBrowser::UpdateSmartFilledControllers(bool refilter)
{
    mModel.UpdateSmartFilledControllers(refilter);
}

void HardwareBrowser::RefreshView(bool refilter, bool /*keepSelection*/)
{
    if (refilter)
        mModel.UpdateSmartFilledMatchingNames();
    mModel.RefreshResults();
}

void HardwareBrowser::StopTimer(int timerId)
{
    mTimers->stopTimer(timerId);
    // Forgetting the action too keeps a later OnSelectionTimer from carrying out the cancelled
    // one.
    if (timerId == kSelectionTimer)
        mTimerAction = TimerAction::kNone;
}

bool HardwareBrowser::IsTimerRunning(int timerId) const
{
    return mTimers->isTimerRunning(timerId);
}

void HardwareBrowser::OnSelectionTimer()
{
    // Taken and cleared before acting, so a firing runs its action once and one set meanwhile is
    // kept.
    const TimerAction action = std::exchange(mTimerAction, TimerAction::kNone);
    if (action == TimerAction::kLoadBrowsed)
        LoadBrowsedPreset();
    else if (action == TimerAction::kRefresh)
        mModel.RefreshResults();
}

}  // namespace Quarvin::JuceQuarvinLib
