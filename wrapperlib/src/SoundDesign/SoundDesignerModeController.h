#pragma once
// The state the sound-design window shares: the selected pack and its
// presets, the validation results, the status line, the one background task
// with its state and progress, the spell checker and the observers.

#include "Preset/IPresetManager.h"
#include "SoundDesign/ISoundDesignPresets.h"
#include "SoundDesign/PresetCheckResults.h"
#include "SoundDesign/SpellChecker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class ObserverSoundDesigner
{
public:
    virtual ~ObserverSoundDesigner() = default;
    virtual void OnPackChanged() = 0;
    virtual void OnStateChanged(int currentTab) = 0;
};

enum TaskState : int
{
    TaskIdle = 0,
    TaskCancelRequested = 1,
    TaskRunning = 2,
    TaskFinished = 3,
};

enum ParameterComparison : int
{
    Equal = 0,
    LessOrEqual = 1,
    GreaterOrEqual = 2,
    Less = 3,
    Greater = 4,
    NotEqual = 5,
};

enum StatusLevel : int
{
    StatusError = 0,
    StatusInfo = 1,
    StatusWarning = 2,
};

inline constexpr const char* kResultListEntry = "Result List";
inline constexpr const char* kExportFolderPreference = "SoundDesign_export_folder_path";
inline constexpr const char* kNoBrowserMessage = "The preset Browser Controller hasn't been created yet";

class SoundDesignerModeController
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Without a preset store the preset manager's browser serves.
    explicit SoundDesignerModeController(IPresetManager& presetManager,
                                         std::unique_ptr<ISoundDesignPresets> presets = nullptr);
    // Asks a running task to stop and waits for it.
    ~SoundDesignerModeController();
    SoundDesignerModeController(const SoundDesignerModeController&) = delete;
    SoundDesignerModeController& operator=(const SoundDesignerModeController&) = delete;

    // ---- Task runner (message thread)
    // Runs the task on the task thread when none is active; refused with a
    // message while one runs, silently while a finished one waits.
    void StartTask(const std::function<void()>& task);
    // Running to cancel-requested only; true when the request was taken.
    bool RequestCancel();
    // The information bar's tick: a finished task goes back to idle, its
    // thread is joined and the observers hear of it. True when collected.
    bool CollectFinishedTask();
    int GetTaskState() const { return mTaskState.load(); }
    // Pages refuse rebuilds, exports and fixes while this holds.
    bool IsTaskActive() const { return mTaskState.load() != TaskIdle; }
    bool IsCancelRequested() const { return mTaskState.load() == TaskCancelRequested; }
    double GetProgress() const { return mProgress.load(); }
    void SetProgress(double value) { mProgress.store(value); }
    void AddProgress(double amount);

    // Runs fn while the message thread is held, for work that touches what
    // the message thread reads. From a task the lock is tried again and
    // again, with a cancel check between tries: false (fn not run) when the
    // task was cancelled meanwhile.
    bool RunWithMessageLock(const std::function<void()>& fn);
    // Tests replace the message-manager lock: tryEnter and exit.
    void SetMessageLockForTesting(std::function<bool()> tryEnter, std::function<void()> exit);

    // ---- Observers and status
    void AddObserver(ObserverSoundDesigner* observer) { mObservers.push_back(observer); }
    // A component that goes before the controller leaves no dangling observer.
    void RemoveObserver(ObserverSoundDesigner* observer)
    {
        mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
    }
    void NotifyStateChanged();
    void NotifyPackChanged();
    void SetStatus(const std::string& text, int level);
    std::pair<std::string, int> GetStatus() const;

    // ---- Selection
    std::vector<PresetDataId> GetSelectedPackPresets();
    void LoadSelectedPackPresets();
    // The selection a running task reads stays put: false (with the task
    // message) while a task is active.
    bool SelectPack(const std::string& pack);
    bool SelectResultList();
    // "Check": whether the pack's presets share one instrument (and whether
    // it is the multi instrument); message thread.
    bool CheckSameInstrument();

    // ---- Bulk reset of the pack's macros (message thread): all four, or
    // the one of that index through the running plug-in.
    void ResetPackMacros(int macroIndex, bool oneMacro);

    // ---- Validation (a task body)
    void ValidatePack();

    // ---- Exports (task bodies), into the export folder
    // The folder the user chose, else the desktop (with a message).
    std::string GetExportPath();
    void ExportPresetsToCsv();
    void ExportCommentsToText();
    void ExportSpellIssuesToText();
    void ExportPackInfoToYaml();
    void ExportPackToInAppFormat();
    // The pack's presets whose parameter compares true with the value: a
    // CSV report, and the browser's result list.
    void FilterPresetsByParameterValue(const std::string& parameter, int comparison, float value);
    // The results of the last validation as CSV, stamped with the clock.
    void WriteValidationResults(std::ostream& out);

    // ---- The clock of exports (tests give a fixed one).
    void SetClock(Clock clock) { mClock = std::move(clock); }
    std::chrono::system_clock::time_point Now() const { return mClock(); }

    ISoundDesignPresets& Presets() { return *mPresets; }
    IPresetManager& GetPresetManager() { return mPresetManager; }

    IPresetManager& mPresetManager;
    int mInstrumentKey = 6;
    std::vector<ObserverSoundDesigner*> mObservers;
    bool mAllPresetsSameInstrument = false;
    bool mAllPresetsMulti = false;
    bool mUseResultList = false;
    PresetCheckResultContainer mErrors;
    PresetCheckResultContainer mWarnings;
    std::vector<PresetDataId> mPackPresets;
    std::string mStatusText;
    int mStatusLevel = StatusError;
    std::string mSelectedPack;
    std::string mExportFolder;
    int mCurrentTab = 0;
    std::unique_ptr<SpellChecker> mSpellChecker;
    // Guards the result containers and the status text and level.
    mutable std::mutex mMutex;

private:
    std::unique_ptr<ISoundDesignPresets> mPresets;
    std::thread mTaskThread;
    std::atomic<int> mTaskState{TaskIdle};
    std::atomic<double> mProgress{0.0};
    Clock mClock;
    std::function<bool()> mTryEnterLock;
    std::function<void()> mExitLock;
    // The call a task has posted to the message thread: a cancel ends the
    // wait for it while it has not started.
    struct MessageThreadCall;
    void AbortPendingLock();
    std::mutex mLockMutex;
    std::shared_ptr<MessageThreadCall> mPendingCall;
};

// The first line of a preset file against the text-archive header; adds
// type 24 (unopenable) or 28 (other header) and returns the record's class
// version digit, -1 when the line has none.
int CheckPresetFileHeader(PresetCheckResultContainer& errors, const std::string& path, int presetIndex);

// Misspelled words of the comment with hunspell's suggestions; one type 34
// warning per comment.
void CheckCommentSpelling(PresetCheckResultContainer& warnings, const SpellChecker& checker, const PresetData& preset,
                          int presetIndex);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
