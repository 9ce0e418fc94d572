/*
 * Sets up one plug-in controller per test and lets the test watch it from outside. MacroInstance
 * builds the controller, takes its mapping manager by reference and points an interface builder at
 * the same controller and a local root component. Its helpers turn parameter names into ids and
 * read mappings back. SignalLog and CallSlot reach signals and slots by name, and a missing name
 * throws, so a misspelled one fails the test instead of logging nothing.
 */
#pragma once
// A demo plug-in instance with its mapping manager and the interface
// builder of its main slot, and a log of emitted signals.

#include "../../../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "DeclarativeUI/Signals.h"
#include "GUI/JucedUIBuilder.h"
#include "Macros/ParamMappingMgr.h"

#include <boost/signals2/signal.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace MacroViewTests
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace DUI = Quarvin::JuceQuarvinLib::DeclarativeUI;

// "Name(value)" or "Name" for every emission of the signals it listens to.
struct SignalLog
{
    // The cast needs the exact signal type, so a signal with another signature throws
    // bad_any_cast. The connected lambda keeps a pointer to this log, which therefore has to
    // outlive every later emission.
    void Int(DUI::Signals& signals, const std::string& name)
    {
        DUI::SSignalSlotEntry entry;
        if (!signals.GetSignal(name, entry))
            throw std::runtime_error("no signal " + name);
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
            [this, name](int v) { lines.push_back(name + "(" + std::to_string(v) + ")"); });
    }
    void Void(DUI::Signals& signals, const std::string& name)
    {
        DUI::SSignalSlotEntry entry;
        if (!signals.GetSignal(name, entry))
            throw std::runtime_error("no signal " + name);
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
            [this, name] { lines.push_back(name); });
    }
    std::vector<std::string> lines;
};

inline void CallSlot(DUI::Slots& slots, const std::string& name)
{
    DUI::SSignalSlotEntry entry;
    if (!slots.GetSlot(name, entry))
        throw std::runtime_error("no slot " + name);
    boost::any_cast<std::function<void()>>(entry.value)();
}

class MacroInstance : public testing::Test
{
protected:
    uint32_t IdOf(const std::string& name)
    {
        // EXPECT does not stop the test: an unknown name records a failure and still returns
        // kInvalidParamId.
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(0, name, id)) << name;
        return id;
    }
    int32_t Destination(const std::string& macro, int64_t row)
    {
        int32_t destination = -1;
        return mgr.GetMappedDestination(IdOf(macro), destination, row) ? destination : -1;
    }
    float Value(const std::string& name) { return c->GetParamInterface(IdOf(name))->GetValue().GetFloat(); }
    void TearDown() override { c->terminate(); }

    // Members are built in this order and destroyed in reverse; mgr and builder both read c, and
    // builder also takes the address of root.
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    DUI::SmartComponent root{"View Component"};
    JucedUIBuilder builder{c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy()};
};

} // namespace MacroViewTests
