#pragma once

#include "Params/ParamValue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Quarvin::WrapperLib
{

class BaseParameter;

// Anything that reacts to parameter changes. Either side may be destroyed
// first: each removes itself from the other.
class IParamListener
{
public:
    IParamListener() = default;
    IParamListener(const IParamListener&) = delete;
    IParamListener& operator=(const IParamListener&) = delete;
    virtual ~IParamListener();

    // Called on the thread that changed or notified the parameter.
    virtual void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) = 0;
    // Whether the listener only shows the value (a widget's binding): such
    // listeners alone hear of a host's state, whose values every other
    // listener (actions, macros) takes as restored, not as edits.
    virtual bool ShowsValueOnly() const { return false; }

    const std::unordered_set<BaseParameter*>& GetRegisteredParams() const { return mParams; }

private:
    friend class BaseParameter;
    std::unordered_set<BaseParameter*> mParams;
    bool mBeingDestroyed = false;
};

// Data-less interface of every parameter object.
class ParamInterface
{
public:
    virtual ~ParamInterface() = default;
};

// A parameter's name. Most parameters show their descriptor's name for
// life: that string is read in place (a descriptor outlives the parameters
// made from it, as their item lists already do); a name given later is a
// copy of the parameter's own.
class ParamText
{
public:
    // Names a string that outlives this text.
    static ParamText Borrowed(const std::string& text) { return ParamText(&text); }
    explicit ParamText(const std::string& text) : mOwn(std::make_unique<std::string>(text)), mText(mOwn.get()) {}
    ParamText(const ParamText& other)
        : mOwn(other.mOwn ? std::make_unique<std::string>(*other.mOwn) : nullptr),
          mText(mOwn ? mOwn.get() : other.mText)
    {
    }
    ParamText& operator=(const ParamText&) = delete;
    ParamText& operator=(const std::string& text)
    {
        if (mOwn)
            *mOwn = text;
        else
        {
            mOwn = std::make_unique<std::string>(text);
            mText = mOwn.get();
        }
        return *this;
    }
    const std::string& Get() const noexcept { return *mText; }

private:
    explicit ParamText(const std::string* text) : mText(text) {}
    std::unique_ptr<std::string> mOwn;
    const std::string* mText;
};

// Constructor tag: the name given is a descriptor's, read in place; the
// units are read from a shared copy.
struct DescriptorTexts
{
};

class BaseParameter : public ParamInterface
{
public:
    BaseParameter(uint32_t id, const std::string& name, bool isList, const std::vector<std::string>* items,
                  const std::string& units, float defaultValue);
    BaseParameter(uint32_t id, const std::string& name, bool isList, const std::vector<std::string>* items,
                  const std::string& units, float defaultValue, DescriptorTexts);
    BaseParameter(const BaseParameter& other);
    BaseParameter& operator=(const BaseParameter&) = delete;
    ~BaseParameter() override;

    virtual void AddListener(IParamListener* listener);
    virtual bool RemoveListener(IParamListener* listener);
    virtual const ParamValue& GetValue() = 0;
    virtual const std::string& GetName() const { return mName.Get(); }
    virtual uint32_t GetId() const { return mId; }
    virtual float GetDefaultValue() const { return mDefaultValue; }
    virtual bool IsList() const { return mIsList; }
    virtual uint32_t GetItemCount() const { return static_cast<uint32_t>(mItems->size()); }
    virtual void NotifyListeners(ParamChangeOrigin origin);
    virtual void AddParamListener(IParamListener* listener) { AddListener(listener); }
    virtual void RemoveParamListener(IParamListener* listener) { RemoveListener(listener); }
    virtual void ApplyValue(const ParamValue& value, ParamChangeOrigin origin) = 0;
    virtual void SetName(const std::string& name) { mName = name; }
    virtual void SetDefaultValue(float value) { mDefaultValue = value; }
    virtual void NotifyListenersOfValue(const ParamValue& value, ParamChangeOrigin origin);
    // Tells the listeners that only show the value; the pending change stays
    // for the others.
    void NotifyValueViews(ParamChangeOrigin origin);

    void SetValue(const ParamValue& value, ParamChangeOrigin origin, ParamNotifyMode mode);
    void SetValue(ParamValue&& value, ParamChangeOrigin origin, ParamNotifyMode mode);
    bool HasPendingChange() const { return mPendingChange; }
    // The float value as the audio thread reads it: published by every change
    // of the value, read without touching the value object. NaN for data.
    float GetPublishedFloat() const noexcept { return mPublished.load(std::memory_order_relaxed); }
    const std::string& GetUnits() const { return mUnits.Get(); }
    void SetUnits(const std::string& units) { mUnits = units; }
    const std::vector<std::string>& GetItems() const { return *mItems; }
    size_t GetListenerCount() const { return mListeners.size(); }
    bool HasListener(IParamListener* listener) const;

    // The list used by parameters without items.
    static const std::vector<std::string>& EmptyItems();
    // The units of parameters without any.
    static const std::string& EmptyText();
    // Counts every value stored in the process's parameters of a slot (ids of no slot share one count): equal
    // counts mean no value of the slot changed in between.
    static uint64_t ValueWrites(uint32_t slot) noexcept
    {
        return sValueWrites[WritesIndex(slot)].load(std::memory_order_relaxed);
    }
    // A parameter others index by its value (a mapping row's destination)
    // counts each change of its value in one process-wide count: equal counts
    // mean no such value changed in between. Marking counts as a change.
    void CountValueChanges() noexcept
    {
        mCountsChanges = true;
        sCountedChanges.fetch_add(1, std::memory_order_relaxed);
    }
    static uint64_t CountedValueChanges() noexcept { return sCountedChanges.load(std::memory_order_relaxed); }
    bool CountsValueChanges() const noexcept { return mCountsChanges; }

protected:
    // Thousands per instance, made resident at once: the small fields share
    // one word, and the units are read in place from a text shared by all
    // parameters with the same units.
    uint32_t mId;
    bool mIsList;
    bool mPendingChange = false;
    bool mCountsChanges = false;
    ParamText mName;
    // A parameter has a few listeners at most: a plain list costs one small
    // block, where a hash set cost three per parameter of every instance.
    std::vector<IParamListener*> mListeners;
    const std::vector<std::string>* mItems;
    ParamText mUnits;
    ParamValue mValue;
    float mDefaultValue;

    void Publish(float value) noexcept
    {
        mPublished.store(value, std::memory_order_relaxed);
        sValueWrites[WritesIndex((mId & ~kInternalParamFlag) / kParamIdsPerSlot)].fetch_add(1, std::memory_order_relaxed);
    }
    void PublishValue() noexcept;

private:
    std::atomic<float> mPublished{0.f};
    static constexpr uint32_t WritesIndex(uint32_t slot) noexcept { return slot < kNbProcessorSlots ? slot : kNbProcessorSlots; }
    static inline std::array<std::atomic<uint64_t>, kNbProcessorSlots + 1> sValueWrites{};
    static inline std::atomic<uint64_t> sCountedChanges{0};

    void CountChange(const ParamValue& value)
    {
        if (mCountsChanges && !(value == mValue))
            sCountedChanges.fetch_add(1, std::memory_order_relaxed);
    }

    void MarkPending(const ParamValue& value);
    void AfterStore(ParamChangeOrigin origin, ParamNotifyMode mode);
};

// A parameter that only the plug-in and the engine see.
class InternalParam final : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;
    const ParamValue& GetValue() override { return mValue; }
    void ApplyValue(const ParamValue&, ParamChangeOrigin) override {}
};

} // namespace Quarvin::WrapperLib
