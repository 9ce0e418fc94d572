/*
 * Keeps a parameter's value, the float copy other threads read, and the links between parameters
 * and listeners. Every SetValue runs the same path: compare with the old value, store, publish the
 * float, apply, then notify as the mode asks. Parameters and listeners point at each other without
 * owning, so each destructor takes itself out of the other side. The listener list has no lock
 * here; callers must keep its use to one thread at a time.
 */
#include "Params/BaseParameter.h"

#include "CLog.h"
#include "LogAssert.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace Quarvin::WrapperLib
{

IParamListener::~IParamListener()
{
    // Set before the loop: RemoveListener then leaves mParams alone, which would otherwise lose
    // elements while it is being walked.
    mBeingDestroyed = true;
    try
    {
        for (BaseParameter* param : mParams)
            param->RemoveListener(this);
    }
    catch (...)
    {
        // A parameter that kept this pointer would later call a dead listener, so a failed removal
        // ends the process.
        std::terminate();
    }
    mParams.clear();
}

const std::vector<std::string>& BaseParameter::EmptyItems()
{
    // Parameters made without items point here, so GetItemCount gives 0 without a null test.
    static const std::vector<std::string> empty;
    return empty;
}

const std::string& BaseParameter::EmptyText()
{
    static const std::string empty;
    return empty;
}

namespace
{
// A descriptor's units are given anew for every instance at once (an action
// writes them there): a parameter made earlier keeps the text it was made
// with, read in place from a copy no one writes.
const std::string& UnitsAsMade(const std::string& units)
{
    if (units.empty())
        return BaseParameter::EmptyText();
    // Both objects are allocated and never deleted, so borrowed texts stay valid even for
    // parameters that live into static destruction.
    static std::mutex* lock = new std::mutex;
    static auto* texts = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> guard(*lock);
    const auto known = texts->find(units);
    // Elements of an unordered_set keep their address when it rehashes, and nothing is erased, so
    // the reference can be held for good. Two parameters with units "dB" read the same string.
    return known != texts->end() ? *known : *texts->insert(units).first;
}
} // namespace

// Copies the name and the units, so the caller's strings may go afterwards. The items are only
// pointed at, and that list must outlive the parameter.
BaseParameter::BaseParameter(uint32_t id, const std::string& name, bool isList, const std::vector<std::string>* items,
                             const std::string& units, float defaultValue)
    : mId(id), mIsList(isList), mName(name), mItems(items ? items : &EmptyItems()),
      mUnits(units.empty() ? ParamText::Borrowed(EmptyText()) : ParamText(units)), mDefaultValue(defaultValue)
{
}

BaseParameter::BaseParameter(uint32_t id, const std::string& name, bool isList, const std::vector<std::string>* items,
                             const std::string& units, float defaultValue, DescriptorTexts)
    : mId(id), mIsList(isList), mName(ParamText::Borrowed(name)), mItems(items ? items : &EmptyItems()),
      mUnits(ParamText::Borrowed(UnitsAsMade(units))), mDefaultValue(defaultValue)
{
}

// An atomic cannot be copied, so the published float is loaded by hand. The slot's write count
// does not move.
BaseParameter::BaseParameter(const BaseParameter& other)
    : ParamInterface(other), mId(other.mId), mIsList(other.mIsList), mPendingChange(other.mPendingChange),
      mCountsChanges(other.mCountsChanges), mName(other.mName), mListeners(other.mListeners), mItems(other.mItems),
      mUnits(other.mUnits), mValue(other.mValue), mDefaultValue(other.mDefaultValue),
      mPublished(other.mPublished.load(std::memory_order_relaxed))
{
}

BaseParameter::~BaseParameter()
{
    // A listener already in its destructor may be walking its mParams, so that set is not touched.
    for (IParamListener* listener : mListeners)
        if (!listener->mBeingDestroyed)
            listener->mParams.erase(this);
}

void BaseParameter::AddListener(IParamListener* listener)
{
    if (!listener)
        return;
    // Adding a listener twice keeps one entry on both sides, so a single RemoveListener undoes it.
    if (!HasListener(listener))
        mListeners.push_back(listener);
    listener->mParams.insert(this);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it == mListeners.end())
    {
        CLog::Log("internal", CLog::kWarning, "Param ", mName.Get(), ":could not find listener to remove ",
                  SourceBaseName(__FILE__), ":", __LINE__, " [ RemoveListener ] ");
        return false;
    }
    mListeners.erase(it);
    if (!listener->mBeingDestroyed)
        listener->mParams.erase(this);
    return true;
}

bool BaseParameter::HasListener(IParamListener* listener) const
{
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

void BaseParameter::NotifyListeners(ParamChangeOrigin origin)
{
    // Cleared before the calls, so a change that a listener stores without notifying is still
    // pending after the walk. It is cleared even when nobody listens.
    mPendingChange = false;
    if (mListeners.empty())
        return;
    // Listeners may unregister (or register others) while being told:
    // walk a copy and skip the ones that left meanwhile.
    const std::vector<IParamListener*> snapshot(mListeners);
    for (IParamListener* listener : snapshot)
    {
        if (!HasListener(listener))
            continue;
        // Read again for each listener: if an earlier one changed the parameter, the later ones
        // get the new value.
        const ParamValue& value = GetValue();
        listener->OnParamChanged(mId, value, origin);
    }
}

// Sends the given value instead of the stored one, and leaves both the stored value and the
// pending mark as they are.
void BaseParameter::NotifyListenersOfValue(const ParamValue& value, ParamChangeOrigin origin)
{
    if (mListeners.empty())
        return;
    const std::vector<IParamListener*> snapshot(mListeners);
    for (IParamListener* listener : snapshot)
        if (HasListener(listener))
            listener->OnParamChanged(mId, value, origin);
}

void BaseParameter::NotifyValueViews(ParamChangeOrigin origin)
{
    if (mListeners.empty())
        return;
    const std::vector<IParamListener*> snapshot(mListeners);
    for (IParamListener* listener : snapshot)
        if (HasListener(listener) && listener->ShowsValueOnly())
            listener->OnParamChanged(mId, GetValue(), origin);
}

void BaseParameter::PublishValue() noexcept
{
    // Each call also raises the slot's write count, even for an equal value: storing 0.5 twice
    // adds 2.
    Publish(mValue.IsFloat() ? mValue.GetFloat() : std::numeric_limits<float>::quiet_NaN());
}

void BaseParameter::MarkPending(const ParamValue& value)
{
    // The mark stays until NotifyListeners clears it. If 0.5 becomes 0.7 without notifying, a
    // later store of 0.7 with kNotifyIfChanged still notifies. Data counts as changed even when
    // its bytes are equal.
    mPendingChange = mPendingChange || value.IsData() || value != mValue;
}

void BaseParameter::AfterStore(ParamChangeOrigin origin, ParamNotifyMode mode)
{
    // Applied before the listeners are told, so they find the change already in effect.
    ApplyValue(mValue, origin);
    if (mode == kNotifyAlways || (mode == kNotifyIfChanged && mPendingChange))
        NotifyListeners(origin);
}

void BaseParameter::SetValue(const ParamValue& value, ParamChangeOrigin origin, ParamNotifyMode mode)
{
    // Counting and marking compare with the old mValue, so both must come before the store.
    CountChange(value);
    MarkPending(value);
    mValue = value;
    PublishValue();
    AfterStore(origin, mode);
}

void BaseParameter::SetValue(ParamValue&& value, ParamChangeOrigin origin, ParamNotifyMode mode)
{
    CountChange(value);
    MarkPending(value);
    // The move may empty the argument, so the comparisons above had to read it first.
    mValue = std::move(value);
    PublishValue();
    AfterStore(origin, mode);
}

} // namespace Quarvin::WrapperLib
