#pragma once
// The undo history of one plug-in instance: transactions of undoable
// changes, grouped by time, by edit gestures and by explicit transactions.

#include "Interfaces/IUndoSystem.h"
#include "Params/ParamValue.h"
#include "Preset/PresetData.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
}

namespace Quarvin::WrapperLib
{

class IParamManager;

class UndoableChange
{
public:
    virtual ~UndoableChange() = default;
    // False: cannot be carried out now, try again later.
    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    virtual bool MergeWith(const UndoableChange& /*other*/) { return false; }
    virtual bool IsNoOp() const { return false; }
    const std::string& GetName() const { return mName; }

protected:
    std::string mName;
};

// One parameter edit, replayed through the controller with origin 2.
class ParameterUndoableChange : public UndoableChange
{
public:
    ParameterUndoableChange(uint32_t paramId, const ParamValue& oldValue, const ParamValue& newValue,
                            IParamManager& controller, JuceQuarvinLib::IPresetManager* presetManager);
    bool Redo() override;
    bool Undo() override;
    bool MergeWith(const UndoableChange& other) override;
    bool IsNoOp() const override { return mOldValue == mNewValue; }
    uint32_t GetParamId() const { return mParamId; }
    const ParamValue& GetOldValue() const { return mOldValue; }
    const ParamValue& GetNewValue() const { return mNewValue; }

private:
    void Apply(const ParamValue& value);
    void BuildName();
    std::string ValueText(const ParamValue& value) const;

    uint32_t mParamId;
    ParamValue mOldValue;
    ParamValue mNewValue;
    IParamManager& mController;
    JuceQuarvinLib::IPresetManager* mPresetManager;
};

// A whole preset load on slot 0; both directions need the preset browser.
class PresetUndoableChange : public UndoableChange
{
public:
    PresetUndoableChange(JuceQuarvinLib::IPresetManager& presetManager, JuceQuarvinLib::PresetData before,
                         JuceQuarvinLib::PresetData after, bool wasModified, int32_t part,
                         std::string beforeSelection, std::string afterSelection);
    bool Redo() override;
    bool Undo() override;

private:
    void Load(const JuceQuarvinLib::PresetData& preset, const std::string& selection);

    JuceQuarvinLib::IPresetManager& mPresetManager;
    JuceQuarvinLib::PresetData mBefore;
    JuceQuarvinLib::PresetData mAfter;
    bool mWasModified;
    int32_t mPart;
    std::string mBeforeSelection;
    std::string mAfterSelection;
};

class LambdaUndoableChange : public UndoableChange
{
public:
    LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string name);
    bool Redo() override { return mRedo(); }
    bool Undo() override { return mUndo(); }

private:
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
};

struct UndoTransaction
{
    std::vector<std::unique_ptr<UndoableChange>> mChanges;
    int32_t mAppliedCount = 0;
    std::string mName;
    bool mReverseUndo = true;
};

// Message thread only; no lock.
class UndoSystem : public JuceQuarvinLib::IUndoSystem
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    // Runs a continuation later on the message thread.
    using PostFunction = std::function<void(std::function<void()>)>;

    // Posts continuations through juce::MessageManager::callAsync.
    UndoSystem();
    explicit UndoSystem(PostFunction post);
    ~UndoSystem() override;
    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    // ---- IUndoSystem
    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    int32_t GetCurrentTransactionNumber() const override { return mCurrentTransaction; }
    std::size_t GetTransactionCount() const override { return mTransactions.size(); }
    std::string GetTransactionName(uint32_t index) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrentTransaction > 0; }
    void Redo() override;
    bool CanRedo() const override { return mCurrentTransaction < static_cast<int32_t>(mTransactions.size()); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override;
    void GoToTransaction(uint32_t number) override;
    void BeginTransaction(const std::string& name, bool reverseUndo) override;
    void EndTransaction(bool keepGrouping) override;
    void SetNextTransactionName(const std::string& name) override;
    void StartGrouping() override { mGrouping = true; }
    void TouchLastChangeTime() override { mLastChangeTime = Now(); }
    bool IsGrouping() const override { return mGrouping; }
    bool IsNextNameFresh() const override;
    bool WillStartNewTransaction() const override;
    void SetReverseUndo(bool reverseUndo) override;
    void AddListener(Listener* listener) override { mListeners.insert(listener); }
    void RemoveListener(Listener* listener) override { mListeners.erase(listener); }

    // Keeps the change or destroys it.
    void AddChange(std::unique_ptr<UndoableChange> change);
    // Continues a run that a change interrupted (posted to the message thread).
    void UpdateCurrentTransactionNumber();
    void PruneEmptyTransactions();

    // Edit gestures (begin-edit / end-edit of one parameter).
    void BeginGesture(uint32_t paramId);
    void EndGesture(uint32_t paramId);
    bool IsGestureOpen() const { return !mGestureIds.empty(); }

    const UndoTransaction& GetTransaction(std::size_t position) const { return *mTransactions.at(position); }

    // Tests replace the clock.
    void SetClock(std::function<TimePoint()> now) { mNow = std::move(now); }

private:
    TimePoint Now() const { return mNow ? mNow() : Clock::now(); }
    static bool Within(std::optional<TimePoint> since, TimePoint now, double nanoseconds);
    bool WouldIgnoreChange(TimePoint now) const;
    bool WouldMerge(TimePoint now) const;
    void AddChangeToTransaction(UndoTransaction& transaction, std::unique_ptr<UndoableChange> change);
    void NotifyListeners();
    // Moves towards mTargetTransaction; a resumed run keeps the applied
    // counts it finds instead of searching for preset loads again.
    void Run(bool resume);
    // False when a change asked to wait.
    bool RunUndo(bool skipSearch);
    bool RunRedo(bool skipSearch);

    std::set<Listener*> mListeners;
    int32_t mCurrentTransaction = 0;
    int32_t mTargetTransaction = 0;
    std::vector<std::unique_ptr<UndoTransaction>> mTransactions;
    bool mBusy = false;
    bool mGrouping = false;
    bool mGroupReverseUndo = true;
    bool mForceNewTransaction = false;
    bool mEnabled = true;
    std::string mPendingName;
    std::set<uint32_t> mGestureIds;
    bool mGestureStarted = false;
    std::optional<TimePoint> mLastChangeTime;
    std::optional<TimePoint> mStopTime;
    std::string mNextName;
    bool mNextNamePending = false;
    std::optional<TimePoint> mNextNameTime;
    std::optional<TimePoint> mClearTime;

    uint64_t mRunId = 0;
    PostFunction mPost;
    std::function<TimePoint()> mNow;
    // Expires with this object: a posted continuation checks it first.
    std::shared_ptr<UndoSystem*> mAlive;
};

// The controller's side of preset-load undo: one transaction per load,
// with the parameter edits of the load kept out of the history.
class PresetUndoRecorder
{
public:
    PresetUndoRecorder(UndoSystem& undo, JuceQuarvinLib::IPresetManager& presetManager)
        : mUndo(undo), mPresetManager(presetManager)
    {
    }

    bool IsUndoActive() const { return mUndoActive; }
    // False also clears the history.
    void SetUndoActive(bool active);
    void BeginPresetUndoTransaction(int32_t part, bool applyingState, bool initialized);
    void EndPresetUndoTransaction(bool applyingState, bool initialized);
    void CancelPresetUndoTransaction();
    bool IsPresetUndoOpen() const { return mPresetUndoOpen; }

private:
    UndoSystem& mUndo;
    JuceQuarvinLib::IPresetManager& mPresetManager;
    bool mUndoActive = true;
    bool mPresetUndoOpen = false;
    int32_t mPresetUndoPart = 0;
    bool mSavedUndoEnabled = true;
    bool mPresetUndoWasModified = false;
    JuceQuarvinLib::PresetData mPresetUndoBefore;
    JuceQuarvinLib::PresetData mPresetUndoAfter;
    std::string mPresetUndoSelection;
};

}  // namespace Quarvin::WrapperLib
