/*
 * Runs parameter actions against real parameters held in memory. Add and AddData make a parameter
 * with its descriptor and name; Set changes it and tells its listeners, and what an action writes
 * back comes through PerformEdit, which logs it in edits and applies it. Tests read the outcome
 * with Value and EditsOf, and switch flags such as presetLoading to put the host in a given phase.
 * Xml, Items and ErrorOf prepare input and turn exceptions into text.
 */
#pragma once
// A controller stand-in for the parameter actions: real parameter objects
// and descriptors, every edit recorded and applied with its origin.

#include "actions/IActionHost.h"
#include "DeclarativeXml/SShared.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "xml_tools.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ActionTests
{
using namespace Quarvin::WrapperLib;

struct Edit
{
    ParamChangeOrigin origin;
    uint32_t id;
    ParamValue value;
};

class TestHost : public IActionHost
{
public:
    // A float parameter; items make it discrete. Returns its id.
    uint32_t Add(const std::string& name, uint32_t id, std::vector<std::string> items = {}, float value = 0.f)
    {
        auto& list = mItemLists.emplace_back();
        list.mItems = std::move(items);
        ParamDescriptor descriptor;
        descriptor.mName = name;
        descriptor.mIsList = !list.mItems.empty();
        descriptor.mItemList = &list;
        descriptor.mDefaultValue = ParamValue(value);
        mDescriptors[id] = descriptor;
        mParams[id] = std::make_unique<InternalParam>(id, name, descriptor.mIsList, &list.mItems, "", value);
        mParams[id]->SetValue(ParamValue(value), kOriginState, kNotifyNever);
        mNames[name] = id;
        return id;
    }
    // Add first makes a float parameter; its default and its live value are then both replaced by
    // the same block of zero bytes, so descriptor and parameter agree.
    uint32_t AddData(const std::string& name, uint32_t id, uint64_t size)
    {
        Add(name, id);
        std::vector<uint8_t> zeros(size, 0);
        mDescriptors[id].mDefaultValue = ParamValue(zeros.data(), size);
        mParams[id]->SetValue(mDescriptors[id].mDefaultValue, kOriginState, kNotifyNever);
        return id;
    }
    ParamDescriptor& Descriptor(uint32_t id) { return mDescriptors.at(id); }
    // The id must have been added: at() throws std::out_of_range otherwise, here and in Set,
    // SetSilently and Descriptor.
    float Value(uint32_t id) { return mParams.at(id)->GetValue().GetFloat(); }
    // A change as the host or the interface makes it: stored, listeners told.
    void Set(uint32_t id, float value, ParamChangeOrigin origin = kOriginExternal)
    {
        // Goes straight to the parameter and is not logged, so edits holds only what came through
        // PerformEdit and never the test's own changes.
        mParams.at(id)->SetValue(ParamValue(value), origin, kNotifyAlways);
    }
    // A value stored without telling the listeners, as state loads store it.
    void SetSilently(uint32_t id, float value) { mParams.at(id)->SetValue(ParamValue(value), kOriginState, kNotifyNever); }
    NameToIdFunction NameToId()
    {
        // Looks the name up when called, so parameters added later are found too. It captures the
        // host, which must outlive every copy of the function.
        return [this](const std::string& name) {
            const auto it = mNames.find(name);
            return it == mNames.end() ? kInvalidParamId : it->second;
        };
    }
    std::vector<Edit> EditsOf(uint32_t id) const
    {
        std::vector<Edit> result;
        for (const Edit& edit : edits)
            if (edit.id == id)
                result.push_back(edit);
        return result;
    }

    void PerformEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        // Logged before it is applied: listeners told below may edit again, and those edits then
        // follow the one that caused them. An edit of an unknown id is logged although nothing is
        // stored.
        edits.push_back({origin, id, value});
        if (auto it = mParams.find(id); it != mParams.end())
            it->second->SetValue(value, origin, origin == kOriginState || origin == kOriginPreset ? kNotifyNever
                                                                                                  : kNotifyAlways);
    }
    void BeginEdit(int32_t, uint32_t) override {}
    void EndEdit(int32_t, uint32_t) override {}
    BaseParameter* GetParam(uint32_t id) override
    {
        const auto it = mParams.find(id);
        return it == mParams.end() ? nullptr : it->second.get();
    }
    const ParamDescriptor& GetDescriptor(uint32_t id) override
    {
        static const ParamDescriptor kFallback;
        const auto it = mDescriptors.find(id);
        return it == mDescriptors.end() ? kFallback : it->second;
    }
    // The first argument is ignored, so a name stands for one parameter in the whole host,
    // whatever slot is asked for.
    uint32_t FindParamId(uint32_t, const std::string& name) override { return NameToId()(name); }
    uint32_t GetReservedParamId(uint32_t, const std::string& name) override { return NameToId()(name); }
    bool IsPresetLoading() override { return presetLoading; }
    bool IsApplyingState() override { return applyingState; }
    bool IsBuildingAnyGui() override { return buildingGui; }
    bool IsSettingUpSlots() override { return false; }
    bool IsUndoApplying() override { return undoApplying; }
    // Gives 12, 14, 16 and so on from the starting value of 10, so no two calls share an origin.
    int32_t GetNewOrigin() override { return nextOrigin += 2; }
    void SetPresetModified(uint32_t id, uint32_t, int32_t) override { modified.push_back(id); }
    int32_t GetInstrumentIndexFromDisplayName(const std::string& name) override
    {
        return name == "Solvane X3" ? 6 : (name == "Other" ? 7 : 0);
    }
    int32_t FindProcessorIdByFullName(const std::string& name) override
    {
        return name == "main" ? 0 : (name == "part" ? 1 : -1);
    }

    std::vector<Edit> edits;
    std::vector<uint32_t> modified;
    bool presetLoading = false;
    bool applyingState = false;
    bool buildingGui = false;
    bool undoApplying = false;
    int32_t nextOrigin = 10;

private:
    // A deque, because descriptors and parameters keep pointers to these lists; growing a vector
    // would move the lists and leave those pointers dangling.
    std::deque<ItemList> mItemLists;
    std::map<uint32_t, ParamDescriptor> mDescriptors;
    std::map<uint32_t, std::unique_ptr<InternalParam>> mParams;
    std::map<std::string, uint32_t> mNames;
};

// An XML text parsed in place; node is its first element.
struct Xml
{
    explicit Xml(const std::string& text) : buffer(text)
    {
        buffer.push_back('\0');
        document.parse<0>(buffer.data());
        node = document.first_node();
    }
    // Names and values of the parsed nodes point into this string, so it must stay alive and
    // unchanged while node is in use.
    std::string buffer;
    xml_tools::Document document;
    xml_tools::Node* node = nullptr;
};

// Items(3) gives item0, item1 and item2. A count of 0 gives an empty list, which makes Add create
// a parameter that is not discrete.
inline std::vector<std::string> Items(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back("item" + std::to_string(i));
    return items;
}

// The message of whatever the call throws, "no error" otherwise.
template <typename F>
std::string ErrorOf(F&& call)
{
    // Only exceptions derived from std::exception become text; others pass through. A failed gtest
    // assertion inside the call does not throw, so it still gives "no error".
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no error";
}

} // namespace ActionTests
