/*
 * Keeps the undo history of parameter edits, preset loads and callback pairs, and moves back and
 * forth through it. AddChange puts a change that has already taken effect into the current
 * transaction or a new one; GoToTransaction sets a target and Run replays changes towards it.
 * mCurrentTransaction is the number of transactions in force, so entry mCurrentTransaction - 1 is
 * the next to undo and the entries after it can be redone. A change that answers false pauses the
 * run, which goes on from a posted call while mBusy stays set. The recorder at the end turns a
 * whole preset load into one change by disabling the history between its begin and end calls.
 */
#include "VST3/UndoSystem.h"

#include "CLog.h"
#include "NumberText.h"
#include "math/SaturatingCast.h"
#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParamValueText.h"
#include "Params/VstParam.h"
#include "Preset/IPresetManager.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <stdexcept>

namespace Quarvin::WrapperLib
{
namespace
{

// Serves three purposes: the gap within which changes merge, the life of a name given in advance,
// and the time after an undo or redo in which new changes are ignored.
constexpr double kMergeWindowNs = 1.2e8;  // 120 ms
// After Clear, changes are ignored for this long, so values still arriving from whatever prompted
// the clearing don't become undo steps.
constexpr double kClearQuietNs = 3e9;     // 3 s
constexpr const char* kNoBrowserController = "The preset Browser Controller hasn't been created yet";

// Gives the positions of the outermost preset changes: with parameter, preset, parameter, preset
// the answer is first 1 and last 3. Both outputs are left untouched when the result is false.
bool HasPresetChange(const UndoTransaction& transaction, std::size_t& first, std::size_t& last)
{
    bool found = false;
    for (std::size_t i = 0; i < transaction.mChanges.size(); ++i)
    {
        if (dynamic_cast<const PresetUndoableChange*>(transaction.mChanges[i].get()) == nullptr)
            continue;
        if (!found)
            first = i;
        last = i;
        found = true;
    }
    return found;
}

}  // namespace

// ---- ParameterUndoableChange ----

ParameterUndoableChange::ParameterUndoableChange(uint32_t paramId, const ParamValue& oldValue,
                                                 const ParamValue& newValue, IParamManager& controller,
                                                 JuceQuarvinLib::IPresetManager* presetManager)
    : mParamId(paramId), mOldValue(oldValue), mNewValue(newValue), mController(controller),
      mPresetManager(presetManager)
{
    BuildName();
}

void ParameterUndoableChange::Apply(const ParamValue& value)
{
    // The edit is bracketed like a user's gesture. A change recorded in answer to it is dropped by
    // AddChange, since Run holds mBusy meanwhile.
    mController.BeginEdit(kOriginInternal, mParamId);
    mController.performEdit(kOriginInternal, mParamId, value);
    mController.EndEdit(kOriginInternal, mParamId);
    if (mPresetManager != nullptr)
        mPresetManager->MarkCurrentPresetModified();
}

bool ParameterUndoableChange::Redo()
{
    Apply(mNewValue);
    return true;
}

bool ParameterUndoableChange::Undo()
{
    Apply(mOldValue);
    return true;
}

bool ParameterUndoableChange::MergeWith(const UndoableChange& other)
{
    const auto* edit = dynamic_cast<const ParameterUndoableChange*>(&other);
    if (edit == nullptr || edit->mParamId != mParamId)
        return false;
    mNewValue = edit->mNewValue;
    // The name contains the end value, so it has to be built again after a merge.
    BuildName();
    return true;
}

std::string ParameterUndoableChange::ValueText(const ParamValue& value) const
{
    BaseParameter* parameter = mController.GetParamInterface(mParamId);
    const float number = value.IsFloat() ? value.GetFloat() : 0.f;
    if (parameter != nullptr && parameter->IsList() && !parameter->GetItems().empty())
    {
        const auto& items = parameter->GetItems();
        const int count = static_cast<int>(items.size());
        // A normalised value is spread evenly over the items: with 4 items, 0.5 gives index 2. The
        // value 1.0 gives 4, which the clamp brings back to the last item, 3.
        const int index = std::clamp(SaturatingCast<int>(number * static_cast<float>(count)), 0, count - 1);
        return items[static_cast<std::size_t>(index)];
    }
    if (IsInternalParamId(mParamId) || parameter == nullptr)
    {
        std::string text = FormatFixed(number, 6);
        // Cuts the last three characters instead of rounding: 0.123900 becomes 0.123. The size
        // test keeps the subtraction from wrapping around on a very short text.
        text.resize(text.size() >= 3 ? text.size() - 3 : 0);
        return text;
    }
    // As the parameter's own display writes it, not the host's text.
    if (auto* host = dynamic_cast<VstParam*>(parameter))
        return MappedValueText(host->GetMapping(), parameter->GetUnits(), number);
    return parameter->GetUnits();
}

// An unknown parameter gives an empty name instead of failing. The old value alone decides the
// form: when it isn't a float, the values are left out.
void ParameterUndoableChange::BuildName()
{
    BaseParameter* parameter = mController.GetParamInterface(mParamId);
    const std::string name = parameter != nullptr ? parameter->GetName() : std::string();
    if (!mOldValue.IsFloat())
    {
        mName = name + " modified";
        return;
    }
    mName = name + " : " + ValueText(mOldValue) + " > " + ValueText(mNewValue);
}

// ---- PresetUndoableChange ----

PresetUndoableChange::PresetUndoableChange(JuceQuarvinLib::IPresetManager& presetManager,
                                           JuceQuarvinLib::PresetData before, JuceQuarvinLib::PresetData after,
                                           bool wasModified, int32_t part, std::string beforeSelection,
                                           std::string afterSelection)
    : mPresetManager(presetManager), mBefore(std::move(before)), mAfter(std::move(after)), mWasModified(wasModified),
      mPart(part), mBeforeSelection(std::move(beforeSelection)), mAfterSelection(std::move(afterSelection))
{
    if (mPart != 0)
    {
        // Parts count from 1 and children from 0, so part 2 reads child 1. The name comes from
        // mAfter because the constructor's argument has already been moved from; a missing child
        // gives an empty name.
        const std::size_t index = static_cast<std::size_t>(mPart - 1);
        const std::string partName = index < mAfter.mChildren.size() ? mAfter.mChildren[index].mName : std::string();
        mName = "Preset Load (Part " + std::to_string(mPart) + ") : " + partName;
    }
    else
        mName = "Preset Load : " + mAfter.mId.mName;
}

// Loads the complete sound into slot 0 even when the change was recorded for one part; the part
// only affects the name. A missing browser controller throws, while a failed load is logged and
// the step still counts as done.
void PresetUndoableChange::Load(const JuceQuarvinLib::PresetData& preset, const std::string& selection)
{
    if (!mPresetManager.IsPresetBrowserControllerCreated())
        throw std::runtime_error(kNoBrowserController);
    // The sound before a load may be unnamed (Init): it comes back as it was.
    if (!mPresetManager.LoadKeptSound(preset, 0))
        CLog::Log("preset", CLog::kError, " [ UndoSystem ] ", "the sound of '", mName, "' was not loaded again");
    mPresetManager.GetPlaylistSelection().SelectPresetByName(selection);
}

bool PresetUndoableChange::Redo()
{
    Load(mAfter, mAfterSelection);
    return true;
}

bool PresetUndoableChange::Undo()
{
    Load(mBefore, mBeforeSelection);
    // Marked after the load, so that the mark applies to the restored preset: a sound that had
    // unsaved edits before the load shows them again.
    if (mWasModified)
        mPresetManager.MarkCurrentPresetModified();
    return true;
}

LambdaUndoableChange::LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string name)
    : mRedo(std::move(redo)), mUndo(std::move(undo))
{
    mName = std::move(name);
}

// ---- UndoSystem ----

UndoSystem::UndoSystem()
    : UndoSystem([](std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); })
{
}

// The posting function is passed in, so the owner decides where a paused run continues. mAlive
// lets a posted call find out whether this object still exists: the call holds a weak pointer,
// which expires when the object is destroyed.
UndoSystem::UndoSystem(PostFunction post) : mPost(std::move(post)), mAlive(std::make_shared<UndoSystem*>(this)) {}

UndoSystem::~UndoSystem() = default;

// A time that was never set counts as outside the window, and so does an elapsed time exactly
// equal to the limit.
bool UndoSystem::Within(std::optional<TimePoint> since, TimePoint now, double nanoseconds)
{
    if (!since)
        return false;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *since).count();
    return static_cast<double>(elapsed) < nanoseconds;
}

void UndoSystem::AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name)
{
    AddChange(std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), name));
}

// Index 0 stands for the state before any change, and index n names entry n - 1. A transaction
// without a name of its own lists the names of its changes, joined by a bar.
std::string UndoSystem::GetTransactionName(uint32_t index) const
{
    if (index == 0)
        return "Initial State";
    if (index > mTransactions.size())
        return {};
    const UndoTransaction& transaction = *mTransactions[index - 1];
    if (!transaction.mName.empty())
        return transaction.mName;
    if (transaction.mChanges.empty())
        return "<Empty Transaction>";
    std::string name;
    for (std::size_t i = 0; i < transaction.mChanges.size(); ++i)
    {
        if (i != 0)
            name += " | ";
        name += transaction.mChanges[i]->GetName();
    }
    return name;
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoToTransaction(static_cast<uint32_t>(mCurrentTransaction - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoToTransaction(static_cast<uint32_t>(mCurrentTransaction + 1));
}

// Empties the history and starts the quiet period. mBusy is set meanwhile, so a change reported
// while the old entries are destroyed is ignored.
void UndoSystem::Clear()
{
    mBusy = true;
    ++mRunId;  // a continuation still posted has nothing left to do
    mTransactions.clear();
    mCurrentTransaction = 0;
    mTargetTransaction = 0;
    mClearTime = Now();
    mBusy = false;
    NotifyListeners();
}

// The number is how many transactions are to be in force afterwards: with three recorded, 0 undoes
// them all and 3 redoes them all. A request made during a run, including a paused one, is ignored
// and not queued.
void UndoSystem::GoToTransaction(uint32_t number)
{
    if (number > mTransactions.size() || mBusy)
        return;
    mTargetTransaction = static_cast<int32_t>(number);
    mBusy = true;
    // The new number tells this run's posted calls from those of an earlier run, which then do
    // nothing.
    ++mRunId;
    Run(false);
}

void UndoSystem::UpdateCurrentTransactionNumber()
{
    Run(true);
}

// Goes to the target in one call unless a change answers false. A resumed run must not search for
// preset changes again: the search would reset the applied counts and repeat changes already
// carried out.
void UndoSystem::Run(bool resume)
{
    // The busy flag must not outlive a change that throws.
    struct BusyGuard
    {
        bool& busy;
        bool keep = false;
        ~BusyGuard()
        {
            if (!keep)
                busy = false;
        }
    } guard{mBusy};

    const int32_t count = static_cast<int32_t>(mTransactions.size());
    mTargetTransaction = std::clamp(mTargetTransaction, 0, count);
    mCurrentTransaction = std::clamp(mCurrentTransaction, 0, count);
    bool finished = true;
    if (mTargetTransaction < mCurrentTransaction)
        finished = RunUndo(!resume);
    else if (mTargetTransaction > mCurrentTransaction)
        finished = RunRedo(!resume);

    if (!finished)
    {
        mStopTime = Now();
        // The run is only paused: without this the guard would clear mBusy on return, and the
        // posted call would take the run as ended and do nothing.
        guard.keep = true;
        std::weak_ptr<UndoSystem*> alive = mAlive;
        const uint64_t runId = mRunId;
        mPost([alive, runId] {
            const auto self = alive.lock();
            // Gives up when the history was destroyed, cleared or sent elsewhere since the call
            // was posted.
            if (!self || (*self)->mRunId != runId || !(*self)->mBusy)
                return;
            try
            {
                (*self)->UpdateCurrentTransactionNumber();
            }
            catch (const std::exception& e)
            {
                CLog::Log("internal", CLog::kError, " [ UndoSystem ] ", "undo step failed: ", e.what());
            }
            catch (...)
            {
                CLog::Log("internal", CLog::kError, " [ UndoSystem ] ", "undo step failed");
            }
        });
        return;
    }
    guard.keep = false;
    // Cleared before the listeners are told, so that a listener can already ask for another undo
    // or redo.
    mBusy = false;
    NotifyListeners();
}

// Undoes transactions from the newest down to the target. A change answering false leaves
// mAppliedCount as it is, so the next run calls that same change again.
bool UndoSystem::RunUndo(bool skipSearch)
{
    if (skipSearch)
    {
        // Looks for the oldest transaction on the way that holds a preset change. Loading that
        // change's earlier sound replaces what came later, so the later transactions are marked as
        // undone without calling their changes, callbacks included. From 5 to 1 with presets in
        // entries 2 and 4, entries 3 and 4 are skipped and the undo starts in entry 2.
        for (int32_t p = mTargetTransaction; p < mCurrentTransaction; ++p)
        {
            UndoTransaction& t = *mTransactions[static_cast<std::size_t>(p)];
            std::size_t first = 0, last = 0;
            if (!HasPresetChange(t, first, last))
                continue;
            const int32_t count = static_cast<int32_t>(t.mChanges.size());
            // Makes the loop below start at a preset change. With five changes and presets at 1
            // and 3, reverse order gets count 2 and undoes 1, then 0; forward order also gets 5 -
            // 3 = 2 and undoes 3, then 4.
            t.mAppliedCount = t.mReverseUndo ? static_cast<int32_t>(first) + 1 : count - static_cast<int32_t>(last);
            for (int32_t q = p + 1; q < mCurrentTransaction; ++q)
                mTransactions[static_cast<std::size_t>(q)]->mAppliedCount = 0;
            mCurrentTransaction = p + 1;
            break;
        }
    }
    while (mCurrentTransaction > mTargetTransaction)
    {
        UndoTransaction& u = *mTransactions[static_cast<std::size_t>(mCurrentTransaction - 1)];
        const int32_t count = static_cast<int32_t>(u.mChanges.size());
        while (u.mAppliedCount > 0)
        {
            // mAppliedCount counts what is still to undo, so it gives the position from either
            // end: with four changes applied, reverse order begins at 3 and forward order at 0.
            const int32_t index = u.mReverseUndo ? u.mAppliedCount - 1 : count - u.mAppliedCount;
            if (!u.mChanges[static_cast<std::size_t>(index)]->Undo())
                return false;
            --u.mAppliedCount;
        }
        // Restarts the window in which changes are ignored, so late echoes of the values just
        // applied don't become new steps and cut off the redo entries.
        mStopTime = Now();
        --mCurrentTransaction;
    }
    return true;
}

// Redoes in recorded order, whatever the undo order was. As in RunUndo, a change answering false
// is called again by the next run.
bool UndoSystem::RunRedo(bool skipSearch)
{
    if (skipSearch)
    {
        // The mirror of the undo search: the newest preset change before the target decides the
        // sound, so whatever precedes it is marked as applied without being called. With presets
        // at 1 and 3 in that transaction, redo starts at change 3.
        for (int32_t p = mTargetTransaction - 1; p >= mCurrentTransaction; --p)
        {
            UndoTransaction& t = *mTransactions[static_cast<std::size_t>(p)];
            std::size_t first = 0, last = 0;
            if (!HasPresetChange(t, first, last))
                continue;
            t.mAppliedCount = static_cast<int32_t>(last);
            if (p > mCurrentTransaction)
            {
                for (int32_t q = mCurrentTransaction; q < p; ++q)
                {
                    UndoTransaction& done = *mTransactions[static_cast<std::size_t>(q)];
                    done.mAppliedCount = static_cast<int32_t>(done.mChanges.size());
                }
                mCurrentTransaction = p;
            }
            break;
        }
    }
    while (mCurrentTransaction < mTargetTransaction)
    {
        UndoTransaction& u = *mTransactions[static_cast<std::size_t>(mCurrentTransaction)];
        while (u.mAppliedCount < static_cast<int32_t>(u.mChanges.size()))
        {
            if (!u.mChanges[static_cast<std::size_t>(u.mAppliedCount)]->Redo())
                return false;
            ++u.mAppliedCount;
        }
        mStopTime = Now();
        ++mCurrentTransaction;
    }
    return true;
}

// The first change of the group opens a new transaction, and the later ones join it however far
// apart they come. A name still waiting is dropped, since it would split the group.
void UndoSystem::BeginTransaction(const std::string& name, bool reverseUndo)
{
    mGrouping = true;
    mForceNewTransaction = true;
    mGroupReverseUndo = reverseUndo;
    mPendingName = name;
    mNextNamePending = false;
}

void UndoSystem::EndTransaction(bool keepGrouping)
{
    mGrouping = false;
    // With keepGrouping, a change that follows within the merge window may still join the group;
    // otherwise the next one starts a transaction of its own.
    mForceNewTransaction = !keepGrouping;
    mPendingName.clear();
}

void UndoSystem::SetNextTransactionName(const std::string& name)
{
    if (mGrouping)
        return;
    mNextName = name;
    mNextNameTime = Now();
    mNextNamePending = true;
}

bool UndoSystem::IsNextNameFresh() const
{
    return mNextNamePending && Within(mNextNameTime, Now(), kMergeWindowNs);
}

bool UndoSystem::WouldIgnoreChange(TimePoint now) const
{
    return mBusy || Within(mStopTime, now, kMergeWindowNs) || !mEnabled || Within(mClearTime, now, kClearQuietNs);
}

// Joining needs a transaction in force and nothing to redo, because the change goes into the last
// entry. During a gesture the first change may start a new transaction, and the following ones
// join it even after a long pause.
bool UndoSystem::WouldMerge(TimePoint now) const
{
    const bool shortGap = Within(mLastChangeTime, now, kMergeWindowNs);
    return CanUndo() && !CanRedo() && !mForceNewTransaction &&
           (shortGap || mGrouping || (IsGestureOpen() && !mGestureStarted));
}

bool UndoSystem::WillStartNewTransaction() const
{
    const TimePoint now = Now();
    return !WouldIgnoreChange(now) && !WouldMerge(now);
}

void UndoSystem::SetReverseUndo(bool reverseUndo)
{
    if (WouldIgnoreChange(Now()))
        return;
    // Before a group's first change the order is kept for the transaction to come; afterwards it
    // goes to the newest one.
    if (mForceNewTransaction)
        mGroupReverseUndo = reverseUndo;
    else if (!mTransactions.empty())
        mTransactions.back()->mReverseUndo = reverseUndo;
}

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> change)
{
    if (!change)
        return;
    const TimePoint now = Now();
    if (WouldIgnoreChange(now))
        return;

    if (mNextNamePending && Within(mNextNameTime, now, kMergeWindowNs))
    {
        // A fresh name belongs to a step of its own, so this change may not join the previous
        // transaction. An expired name is dropped below without effect.
        mForceNewTransaction = true;
        mPendingName = mNextName;
    }
    mNextNamePending = false;

    const bool merge = WouldMerge(now);  // reads the previous change time
    // Each recorded change restarts the window: changes at 0, 100 and 200 ms form one transaction,
    // while one at 350 ms starts another.
    mLastChangeTime = now;
    if (merge)
        AddChangeToTransaction(*mTransactions[static_cast<std::size_t>(mCurrentTransaction - 1)], std::move(change));
    else
    {
        // A new step after an undo discards the entries that could have been redone.
        mTransactions.resize(static_cast<std::size_t>(mCurrentTransaction));
        auto transaction = std::make_unique<UndoTransaction>();
        transaction->mName = mPendingName;
        transaction->mReverseUndo = mGrouping ? mGroupReverseUndo : true;
        AddChangeToTransaction(*transaction, std::move(change));
        mTransactions.push_back(std::move(transaction));
        mCurrentTransaction = static_cast<int32_t>(mTransactions.size());
        mForceNewTransaction = false;
        mPendingName.clear();
    }
    mGestureStarted = false;
    PruneEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::AddChangeToTransaction(UndoTransaction& transaction, std::unique_ptr<UndoableChange> change)
{
    auto& changes = transaction.mChanges;
    bool merged = false;
    // Searches from the newest change back, so a repeated edit of one parameter merges even when
    // edits of others lie between.
    for (std::size_t i = changes.size(); i-- > 0;)
    {
        if (!changes[i]->MergeWith(*change))
            continue;
        merged = true;
        // Edits that end where they began cancel out. The transaction may become empty by this;
        // PruneEmptyTransactions removes it, during a gesture only once the gesture has ended.
        if (changes[i]->IsNoOp())
            changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    if (!merged)
        changes.push_back(std::move(change));
    // The change has already happened when it is recorded, so the whole transaction counts as
    // applied.
    transaction.mAppliedCount = static_cast<int32_t>(changes.size());
}

void UndoSystem::PruneEmptyTransactions()
{
    // A waiting undo or redo keeps positions in the list: leave it alone.
    if (IsGestureOpen() || mBusy)
        return;
    // Fixed before the loop, which lowers mCurrentTransaction as it goes. With three in force and
    // the second empty, the current number becomes 2 before the entry is erased.
    const std::size_t applied = std::min(static_cast<std::size_t>(mCurrentTransaction), mTransactions.size());
    for (std::size_t p = 0; p < applied; ++p)
        if (mTransactions[p]->mChanges.empty())
            --mCurrentTransaction;
    if (std::erase_if(mTransactions, [](const auto& t) { return t->mChanges.empty(); }) != 0)
        NotifyListeners();
}

void UndoSystem::BeginGesture(uint32_t paramId)
{
    // Only the first of several overlapping gestures counts as a start, so controls moved together
    // share one transaction.
    if (mGestureIds.empty())
        mGestureStarted = true;
    mGestureIds.insert(paramId);
}

void UndoSystem::EndGesture(uint32_t paramId)
{
    mGestureIds.erase(paramId);
    // A gesture that recorded something restarts the merge window on release, so a last value
    // arriving just afterwards still joins its step.
    if (!mGestureStarted)
        mLastChangeTime = Now();
    PruneEmptyTransactions();
}

void UndoSystem::NotifyListeners()
{
    const std::set<Listener*> listeners = mListeners;  // a listener may leave while notified
    // Runs over a copy, and checks the live set before each call so that a listener removed by an
    // earlier one is no longer called.
    for (Listener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->UndoHistoryChanged();
}

// ---- PresetUndoRecorder ----

void PresetUndoRecorder::SetUndoActive(bool active)
{
    mUndoActive = active;
    if (!active)
        mUndo.Clear();
}

void PresetUndoRecorder::BeginPresetUndoTransaction(int32_t part, bool applyingState, bool initialized)
{
    if (mPresetUndoOpen || mUndo.IsBusy() || applyingState || !initialized || !mUndoActive)
        return;
    mSavedUndoEnabled = mUndo.IsEnabled();
    // The load's own parameter changes must not be recorded one by one. The previous setting is
    // kept, so a history that was already disabled stays so afterwards.
    mUndo.SetEnabled(false);
    mPresetUndoPart = part;
    const auto& current = mPresetManager.GetState().mPresetData;
    // The live values include edits made since the preset was loaded, while the identity and
    // children come from the stored preset data.
    mPresetUndoBefore = mPresetManager.GetLivePresetData(0);
    mPresetUndoBefore.mId = current.mId;
    mPresetUndoBefore.mChildren = current.mChildren;
    mPresetUndoBefore.mChildrenOfChildren = current.mChildrenOfChildren;
    mPresetUndoWasModified = mPresetManager.GetState().mModified;
    mPresetUndoOpen = true;
    mPresetUndoSelection = mPresetManager.GetPlaylistSelection().GetCurrentPresetName();
}

void PresetUndoRecorder::EndPresetUndoTransaction(bool applyingState, bool initialized)
{
    if (!mUndoActive)
        return;
    if (applyingState || !initialized)
    {
        // Close an open transaction too: otherwise the history would stay disabled.
        if (mPresetUndoOpen)
            CancelPresetUndoTransaction();
        // A state applied as a whole replaces the sound the recorded steps were based on, so they
        // are dropped.
        mUndo.Clear();
        return;
    }
    if (!mPresetUndoOpen || mUndo.IsBusy())
        return;
    mPresetUndoAfter = mPresetManager.GetState().mPresetData;
    std::string selection = mPresetManager.GetPlaylistSelection().GetCurrentPresetName();
    // Must come before AddChange, which ignores changes while the history is disabled.
    mUndo.SetEnabled(mSavedUndoEnabled);
    mUndo.AddChange(std::make_unique<PresetUndoableChange>(mPresetManager, mPresetUndoBefore, mPresetUndoAfter,
                                                           mPresetUndoWasModified, mPresetUndoPart,
                                                           mPresetUndoSelection, std::move(selection)));
    mPresetUndoPart = 0;
    mPresetUndoOpen = false;
}

void PresetUndoRecorder::CancelPresetUndoTransaction()
{
    if (!mUndoActive || !mPresetUndoOpen)
        return;
    // Gives the history back its earlier setting and records nothing, for a load that didn't go
    // through.
    mUndo.SetEnabled(mSavedUndoEnabled);
    mPresetUndoPart = 0;
    mPresetUndoOpen = false;
}

}  // namespace Quarvin::WrapperLib
