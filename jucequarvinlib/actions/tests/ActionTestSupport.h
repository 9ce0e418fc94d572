#pragma once
// Building actions without a plug-in: a build context, a slot recorder that
// stands for any target, and calls of an action's slots by name.

#include "CException.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ActionTests
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// Records every call of its slots as "kind(args)"; one slot per signature.
class SlotRecorder : public ISmartComponentListener, public Slots
{
public:
    explicit SlotRecorder(std::vector<std::string>& calls, const std::string& tag = "")
        : ISmartComponentListener("Recorder"), mCalls(calls), mTag(tag)
    {
        RegisterSlot<void()>("void", e_void_void, [this] { Add("void()"); });
        RegisterSlot<void(int)>("int", e_void_int, [this](int a) { Add("int(" + std::to_string(a) + ")"); });
        RegisterSlot<void(int, int)>("intint", e_void_int_int, [this](int a, int b) {
            Add("intint(" + std::to_string(a) + "," + std::to_string(b) + ")");
        });
        RegisterSlot<void(const std::string&)>("string", e_void_string,
                                               [this](const std::string& s) { Add("string(" + s + ")"); });
        RegisterSlot<void(const std::string&, int)>(
            "stringint", e_void_string_int,
            [this](const std::string& s, int a) { Add("stringint(" + s + "," + std::to_string(a) + ")"); });
        RegisterSlot<void(double)>("double", e_void_double, [this](double a) { Add("double(" + Number(a) + ")"); });
        RegisterSlot<void(double, double)>("doubledouble", e_void_double_double, [this](double a, double b) {
            Add("doubledouble(" + Number(a) + "," + Number(b) + ")");
        });
        RegisterSlot<void(double, int)>("doubleint", e_void_double_int, [this](double a, int b) {
            Add("doubleint(" + Number(a) + "," + std::to_string(b) + ")");
        });
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}

private:
    static std::string Number(double value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
    void Add(const std::string& call) { mCalls.push_back(mTag + call); }
    std::vector<std::string>& mCalls;
    std::string mTag;
};

// Controllers whose discrete index follows the value, as the plug-in's do.
class IndexedController : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = GetNbDiscreteValues();
        return n < 1 ? 0 : std::clamp(static_cast<int32_t>(GetValue() * static_cast<float>(n)), 0, n - 1);
    }
};

class IndexedGenerator : public WidgetTests::FakeGenerator
{
public:
    IParameterController* CreateParameterController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        params[id].views.push_back(view);
        return new IndexedController(id, params[id], view);
    }
};

// Calls the slot of that name and signature; fails the test when it is missing
// or of another signature.
template <typename Sig, typename... Args>
void CallSlot(Slots& slots, const std::string& name, Args&&... args)
{
    SSignalSlotEntry entry;
    ASSERT_TRUE(slots.GetSlot(name, entry)) << name;
    const auto* function = boost::any_cast<std::function<Sig>>(&entry.value);
    ASSERT_NE(function, nullptr) << name << " has another signature";
    (*function)(std::forward<Args>(args)...);
}

// The text of the exception a build step throws; "" when it throws nothing.
template <typename F>
std::string ThrownText(F&& build)
{
    try
    {
        build();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

}  // namespace ActionTests
