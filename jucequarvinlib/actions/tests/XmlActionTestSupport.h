/*
 * Lets a test build a declarative interface from XML strings and drive it without a host. Text put
 * together with Interface and ParamList goes through Builder::BuildText, and the controllers made
 * during the build take their parameters from the builder's params map, so discrete counts have to
 * be set with Discrete beforehand. Afterwards Click and CallSlot push input in and Change plays a
 * value change from outside. SignalLog and RecordingUndo turn what comes out into plain strings
 * that a test can compare.
 */
#pragma once
// Interfaces built from XML text with parameters that live in the test:
// numeric parameter ids, controllers that keep their value and log edits.

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Resources.h"
#include "UIActions/RegisterUIActions.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace XmlActionTests
{

using WidgetTests::FakeParam;

// The fake controller with the discrete index that its value designates.
class Controller : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    // Takes the nearest of n steps: with n = 5, a value of 0.6 gives 0.6 * 4 = 2.4 and so index 2,
    // while 0.625 gives 2.5, which lround takes up to 3. With one value or none the index is 0, so
    // the factor n - 1 is never negative.
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = GetNbDiscreteValues();
        return n <= 1 ? 0 : static_cast<int32_t>(std::lround(GetValue() * static_cast<float>(n - 1)));
    }
};

class Builder : public Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    explicit Builder(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* root,
                     Quarvin::JuceQuarvinLib::IPresetManager* presets = nullptr)
        : UIBuilder(presets, nullptr, root, 0)
    {
        // Done in the constructor so that the action types are registered before any BuildText
        // call.
        Quarvin::JuceQuarvinLib::Actions::RegisterUIActions();
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        // An id not seen before gets a default parameter here, so the XML may name ids that the
        // test never set up. Views are added and not taken out again, so Change needs every view
        // bound to its id to be alive.
        params[id].views.push_back(view);
        return new Controller(id, params[id], view);
    }
    // Ignored: a controller keeps the id it was created with.
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}

    // A change from elsewhere (the host, a preset): every binding hears of it.
    void Change(uint32_t id, float value)
    {
        // Stored before the loop, so a view that reads the parameter during its update finds the
        // new value.
        params[id].value = value;
        for (auto* view : params[id].views)
            view->UpdateViewFromModel(id);
    }

    // Builds an interface file of that text; false with GetLastError() on failure.
    bool BuildText(const std::string& text)
    {
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(mFolder.Path());
        return BuildUI(mFolder.Write("test_gui.xml", text), "", true);
    }

    // Parameters must exist before the build to have a discrete count.
    FakeParam& Discrete(uint32_t id, int32_t count, float value = 0.0f)
    {
        // A std::map does not move its elements, so the returned reference stays valid while other
        // parameters are added.
        auto& param = params[id];
        param.discreteCount = count;
        // A discrete parameter names each of its values, as the plug-in's do.
        param.items.clear();
        // A count of 3 gives the names 0, 1 and 2. The list was emptied first, so a second call
        // for the same id replaces the names instead of adding to them.
        for (int32_t i = 0; i < count; ++i)
            param.items.push_back(std::to_string(i));
        param.value = value;
        return param;
    }

    std::map<uint32_t, FakeParam> params;

private:
    JuceTestSupport::TempFolder mFolder;
};

// Wraps components and actions XML into an interface file of w x h.
inline std::string Interface(const std::string& components, const std::string& actions, int w = 400, int h = 300)
{
    // Both fragments are pasted in as they are, without escaping, so each must already be
    // well-formed XML.
    return "<rootnode><components x=\"0\" y=\"0\" w=\"" + std::to_string(w) + "\" h=\"" + std::to_string(h) +
           "\" bg-color=\"FF000000\">" + components + "</components><actions>" + actions + "</actions></rootnode>";
}

// A left click on a component, as a mouse delivers it.
inline void Click(juce::Component& component)
{
    // In the component's own coordinates; the float division keeps half pixels, so a width of 25
    // gives 12.5.
    const juce::Point<float> centre(component.getWidth() / 2.0f, component.getHeight() / 2.0f);
    // The handlers are called directly, without JUCE's hit testing, so a covered component gets
    // the click as well. The component must outlive its own mouseDown, since mouseUp follows on
    // the same reference.
    component.mouseDown(WidgetTests::MouseAt(component, centre));
    component.mouseUp(WidgetTests::MouseAt(component, centre));
}

}  // namespace XmlActionTests

#include "Interfaces/IUndoSystem.h"
#include "Preset/IPresetManager.h"

namespace XmlActionTests
{

// An undo history that records its transactions as text.
class RecordingUndo : public Quarvin::JuceQuarvinLib::IUndoSystem
{
public:
    // Both functions are dropped without being run, so nothing becomes undoable here.
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    void GoToTransaction(uint32_t) override {}
    // Begin, step and end go into one log, so their order can be checked: a reversed transaction
    // "Load" with a forward step, then kept, reads "begin Load reverse", "step forward", "end
    // keep".
    void BeginTransaction(const std::string& name, bool reverse) override
    {
        log.push_back("begin " + name + (reverse ? " reverse" : ""));
    }
    void EndTransaction(bool keep) override { log.push_back(keep ? "end keep" : "end"); }
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    bool IsGrouping() const override { return false; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return false; }
    void SetReverseUndo(bool reverse) override { log.push_back(reverse ? "step reverse" : "step forward"); }
    void AddListener(Listener*) override {}
    void RemoveListener(Listener*) override {}

    std::vector<std::string> log;
};

// The smallest preset manager an action can ask for an undo history. A test sets loading by hand
// to play a preset load, and reads undo.log afterwards.
class PresetsWithUndo : public Quarvin::JuceQuarvinLib::IPresetManager
{
public:
    Quarvin::JuceQuarvinLib::IUndoSystem* GetUndoSystem() override { return &undo; }
    bool IsPresetLoading() override { return loading; }

    RecordingUndo undo;
    bool loading = false;
};

// "Name(args)" of every emission of an action's signals.
class SignalLog
{
public:
    void Int(Quarvin::JuceQuarvinLib::DeclarativeUI::Signals& signals, const std::string& name)
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        if (!signals.GetSignal(name, entry))
            throw std::runtime_error("no signal " + name);
        // The entry holds a pointer to the signal, and the cast needs its exact type: a signal
        // with another signature throws bad_any_cast. The connection captures this, so the log
        // must outlive the last emission.
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
            [this, name](int v) { lines.push_back(name + "(" + std::to_string(v) + ")"); });
    }
    void Void(Quarvin::JuceQuarvinLib::DeclarativeUI::Signals& signals, const std::string& name)
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        if (!signals.GetSignal(name, entry))
            throw std::runtime_error("no signal " + name);
        // Logged as the bare name, without parentheses.
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
            [this, name] { lines.push_back(name); });
    }
    std::vector<std::string> lines;
};

// The argument types are deduced from the call and must equal the slot's signature exactly:
// passing 1 asks for a function taking int, 1.0f for one taking float. A mismatch throws
// bad_any_cast, since the cast does not convert.
template <typename... Args>
void CallSlot(Quarvin::JuceQuarvinLib::DeclarativeUI::Slots& slots, const std::string& name, Args... args)
{
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    if (!slots.GetSlot(name, entry))
        throw std::runtime_error("no slot " + name);
    boost::any_cast<std::function<void(Args...)>>(entry.value)(args...);
}

// "<params><multiple_params param="id"/>...</params>"
inline std::string ParamList(const std::vector<uint32_t>& ids)
{
    std::string text = "<params>";
    // The order of the ids is kept, and an empty list gives a params element without children.
    for (uint32_t id : ids)
        text += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
    return text + "</params>";
}

// A null result means either that no action has this name or that it is not a T.
template <typename T>
T* Action(Builder& builder, const std::string& name)
{
    const auto& actions = builder.GetShared().namedActions;
    const auto it = actions.find(name);
    return it == actions.end() ? nullptr : dynamic_cast<T*>(it->second);
}

}  // namespace XmlActionTests
