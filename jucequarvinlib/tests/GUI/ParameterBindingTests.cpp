// Widgets bound to parameters through the plug-in's UI builder: edits go to
// the controller with the controller's own source id, changes from elsewhere
// come back to the widget on the message thread.
#include "GUI/JucedGuiParamController.h"
#include "GUI/JucedUIBuilder.h"

#include "DeclarativeUI/IViewControlled.h"
#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Resources.h"

#include "../JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Runs the real builder and parameter controllers against a small in-memory Manager, so each step
// between a widget and its parameter can be checked. An edit enters Manager::performEdit, is
// stored in a TestParam and is passed to its listeners; the widget's controller then calls
// UpdateViewFromModel, where TestKnob records what it reads. In the other direction Drag goes
// through the controller back into the Manager, which logs the calls. The Binding fixture
// registers the widget creators, fills the parameter map and only then builds the layout, as
// widgets attach to their parameters while they are created. The later suites test the
// controller's answers from a descriptor and the value texts.
const std::string kFixtures = std::string(SOLVANE_TEST_DIR) + "/data/gui_xml/";
// These ids are the keys of Manager::params and also what the builder's name lookup returns, so
// both places have to agree.
constexpr uint32_t kCutoffId = 7;
constexpr uint32_t kResonanceId = 8;
constexpr uint32_t kDriveId = 9;

class TestParam : public BaseParameter
{
public:
    TestParam(uint32_t id, const std::string& name) : BaseParameter(id, name, false, nullptr, "", 0.5f) {}
    const ParamValue& GetValue() override { return mValue; }
    // Only stores the value. Listeners hear of it when the Manager calls NotifyListeners, so tests
    // can call this directly to change a parameter behind the widgets' backs.
    void ApplyValue(const ParamValue& value, ParamChangeOrigin) override { mValue = value; }

private:
    // Starts at the same 0.5 that the constructor hands to the base class; tests that read an
    // untouched parameter count on it.
    ParamValue mValue{0.5f};
};

// The controller's edit path as widgets see it. Like the plug-in controller,
// it moves edits made on other threads to the message thread.
class Manager : public IParamManager
{
public:
    // Called off the message thread, this posts itself and returns with nothing logged or applied,
    // so the log and the parameters are touched on the message thread only.
    void performEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            // Origin, id and value are captured by copy because the caller's reference may be gone
            // when the message runs. The Manager itself is captured as a pointer and has to be
            // alive until then.
            juce::MessageManager::callAsync([this, origin, id, value] { performEdit(origin, id, value); });
            return;
        }
        // Logged before the lookup, so an edit of an unknown id leaves an entry too.
        // std::to_string writes six decimals: 0.25 becomes "0.250000".
        log.push_back("perform " + std::to_string(origin) + " " + std::to_string(value.GetFloat()));
        if (auto* param = GetParamInterface(id))
        {
            // The value is stored before anyone is told, because a widget reads it back from the
            // parameter during the notification. The origin goes along so that a controller can
            // recognise its own edit.
            param->ApplyValue(value, origin);
            param->NotifyListeners(origin);
        }
    }
    void BeginEdit(int32_t source, uint32_t) override { log.push_back("begin " + std::to_string(source)); }
    void EndEdit(int32_t source, uint32_t) override { log.push_back("end " + std::to_string(source)); }
    // A number is handed out even when the id has no parameter, in which case no listener is
    // attached and nothing reports it.
    int32_t RegisterParamListener(uint32_t id, IParamListener* listener) override
    {
        if (auto* param = GetParamInterface(id))
            param->AddParamListener(listener);
        return counter.Next();
    }
    void UnregisterParamListener(uint32_t id, IParamListener* listener) override
    {
        if (auto* param = GetParamInterface(id))
            param->RemoveParamListener(listener);
    }
    // The number drawn by the new registration is dropped, so the listener goes on with the source
    // id it got first.
    void ChangeRegisteredController(IParamListener* listener, uint32_t oldId, uint32_t newId) override
    {
        UnregisterParamListener(oldId, listener);
        RegisterParamListener(newId, listener);
    }
    void NotifyEditBegun(uint32_t id, void* component) override { Notified("begun", id, component); }
    void NotifyEditEnded(uint32_t id, void* component) override { Notified("ended", id, component); }
    void NotifyValueSetFromGui(uint32_t id, void* component) override { Notified("set", id, component); }
    // Appends to two lists in step: entry n of components is the widget that belongs to entry n of
    // notified.
    void Notified(const std::string& what, uint32_t id, void* component)
    {
        notified.push_back(what + " " + std::to_string(id));
        components.push_back(component);
    }
    BaseParameter* GetParamInterface(uint32_t id) override
    {
        const auto it = params.find(id);
        return it == params.end() ? nullptr : it->second;
    }

    // Not owned: the pointers lead to the fixture's TestParam members, which are declared before
    // the Manager and so outlive it.
    std::map<uint32_t, BaseParameter*> params;
    SourceNumberCounter counter;
    std::vector<std::string> log;
    std::vector<std::string> notified;
    std::vector<void*> components;
};

// A widget that shows its parameter's value and reports where it was told.
class TestKnob : public SmartComponent, public IViewControlled
{
public:
    TestKnob(const std::string& title, IParameterControllerGenerator* generator, uint32_t id)
        : SmartComponent(title), IViewControlled(generator, id, this)
    {
    }
    // Reads the value back through the binding instead of receiving it, then records value and
    // thread, and last fires the signals that feed connected slots such as the echo label's.
    void UpdateViewFromModel(uint32_t id) override
    {
        const float value = GetParamValue(id);
        shown.push_back(value);
        onMessageThread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
        EmitValueSignals(id, value, 0);
    }
    // A gesture: the knob dragged to a value.
    void Drag(float value)
    {
        auto* controller = GetParameterController(GetParamIdFromIdx(0));
        controller->BeginEdit();
        // The false asks for no refresh, so a drag by itself adds nothing to shown.
        SetValue(GetParamIdFromIdx(0), false, value);
        controller->EndEdit();
    }
    std::vector<float> shown;
    std::vector<bool> onMessageThread;
};

class BindingTestBuilder : public JucedUIBuilder
{
public:
    // Built without a preset manager, a controller or a descriptor proxy; the override below
    // answers name lookups from a fixed table instead.
    BindingTestBuilder(SmartComponent* root, IParamManager* manager) : JucedUIBuilder(nullptr, nullptr, root, 0, manager, nullptr)
    {
    }
    // Ignores the first argument and reports no name as internal. A name outside the table gives
    // 0xFFFFFFFF, for which the Manager has no parameter.
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        const std::map<std::string, uint32_t> ids{{"Cutoff", kCutoffId}, {"Resonance", kResonanceId}, {"Drive", kDriveId}};
        const auto it = ids.find(name);
        return it == ids.end() ? 0xFFFFFFFFu : it->second;
    }
};

// An echo label that receives the knob's value as text.
class EchoLabel : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    bool RegisterSlotImpl(const std::string& name) override
    {
        // Only this one slot is made here; other names go to the base class, so the usual slots of
        // a SmartComponent keep working.
        if (name != "SetParamValueText")
            return SmartComponent::RegisterSlotImpl(name);
        RegisterSlot<void(double)>(name, e_void_double, [this](double v) { SetText(std::to_string(v)); });
        return true;
    }
};

class Binding : public ::testing::Test
{
protected:
    // GoogleTest runs this once for each suite built on the fixture, so DescriptorQueries and
    // ValueTexts register the same two creators again.
    static void SetUpTestSuite()
    {
        UIBuilder::RegisterComponentCreator(
            "testknob", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) -> SmartComponent* {
                bool internal = false;
                const auto* param = node->first_attribute("param");
                // An element without a param attribute is looked up under an empty name instead of
                // dereferencing a null attribute.
                const uint32_t id = shared.paramIdLookup(title, param ? param->value() : "", internal);
                return new TestKnob(title, shared.generator, id);
            });
        UIBuilder::RegisterComponentCreator(
            "echolabel", [](xml_tools::Node*, const std::string& title, SShared&, bool&) -> SmartComponent* {
                return new EchoLabel(title);
            });
    }
    void SetUp() override
    {
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(kFixtures);
        // The map has to be full before BuildUI: a widget created earlier would register for an id
        // with no parameter and would then hear no changes.
        manager.params[kCutoffId] = &cutoff;
        manager.params[kResonanceId] = &resonance;
        manager.params[kDriveId] = &drive;
        ASSERT_TRUE(builder.BuildUI(kFixtures + "binding_gui.xml", "", true)) << builder.GetLastError();
        knob = dynamic_cast<TestKnob*>(builder.FindWidget("Cutoff"));
        ASSERT_NE(knob, nullptr);
    }

    // The member order matters. Destruction runs backwards, so builder and root, with the widgets
    // that still unregister their listeners, go before the Manager, and the Manager before the
    // parameters it points to.
    TestParam cutoff{kCutoffId, "Cutoff"};
    TestParam resonance{kResonanceId, "Resonance"};
    TestParam drive{kDriveId, "Drive"};
    Manager manager;
    SmartComponent root{"View Component"};
    BindingTestBuilder builder{&root, &manager};
    // Not owned: the widget belongs to the tree under root, and the pointer is stale once that
    // tree is cleared.
    TestKnob* knob = nullptr;
};

TEST_F(Binding, HostChangeReachesTheWidgetOnTheMessageThread)
{
    // join() proves that performEdit has returned, and the list is still empty because the call
    // only posted a message. The value arrives when the messages are dispatched.
    std::thread host([this] { manager.performEdit(kOriginExternal, kCutoffId, ParamValue(0.75f)); });
    host.join();
    EXPECT_TRUE(knob->shown.empty());
    JuceTests::DispatchPendingMessages();
    ASSERT_EQ(knob->shown, (std::vector<float>{0.75f}));
    EXPECT_EQ(knob->onMessageThread, (std::vector<bool>{true}));
}

TEST_F(Binding, WidgetEditReachesTheControllerWithItsOwnSource)
{
    knob->Drag(0.25f);
    const std::string source = std::to_string(kFirstSourceId);
    // The knob's controller was the first to register, so its edits carry kFirstSourceId. Begin
    // and end have to enclose the edit.
    EXPECT_EQ(manager.log, (std::vector<std::string>{"begin " + source, "perform " + source + " 0.250000",
                                                     "end " + source}));
    EXPECT_EQ(cutoff.GetValue().GetFloat(), 0.25f);
    // The controller filters the echo of its own edit.
    EXPECT_TRUE(knob->shown.empty());
}

TEST_F(Binding, GesturesAndOwnValuesAreToldWithTheWidget)
{
    knob->Drag(0.25f);
    const std::string id = std::to_string(kCutoffId);
    EXPECT_EQ(manager.notified, (std::vector<std::string>{"begun " + id, "ended " + id}));
    // A value set with a refresh is told before the widget shows it; without one only the edit goes.
    auto* controller = knob->GetParameterController(kCutoffId);
    // No refresh is asked for, so the count stays at the two entries of the drag; the 0.4 below
    // asks for one and adds the "set" entry.
    controller->SetValueFromGui(false, 0.3f);
    EXPECT_EQ(manager.notified.size(), 2u);
    controller->SetValueFromGui(true, 0.4f);
    EXPECT_EQ(manager.notified.back(), "set " + id);
    EXPECT_EQ(knob->shown, (std::vector<float>{0.4f}));
    // The cast picks the SmartComponent part of the knob. With two base classes the
    // IViewControlled part can lie at another address, and void pointers compare by address.
    for (void* component : manager.components)
        EXPECT_EQ(component, static_cast<SmartComponent*>(knob));
}

TEST_F(Binding, GhostValuesDoNotMoveTheWidget)
{
    // This Manager stores the ghost in the parameter and notifies as for any edit, so it is the
    // controller that has to keep it from UpdateViewFromModel.
    manager.performEdit(kOriginGhost, kCutoffId, ParamValue(0.9f));
    EXPECT_TRUE(knob->shown.empty());
}

TEST_F(Binding, ChangesFireTheBindingSignalsIntoConnectedSlots)
{
    // The edit runs through the parameter, the controller, UpdateViewFromModel and
    // EmitValueSignals to the label's slot within this call, as the test is already on the message
    // thread.
    manager.performEdit(kOriginExternal, kCutoffId, ParamValue(0.5f));
    EXPECT_EQ(builder.FindWidget("CutoffEcho")->GetText(), "0.500000");
}

TEST_F(Binding, ResetSlotSetsTheDefaultThroughTheController)
{
    SSignalSlotEntry entry;
    ASSERT_TRUE(knob->GetSlot("ResetParam", entry));
    // Set without notifying, so the single 0.5 in shown below can come only from the reset.
    cutoff.ApplyValue(ParamValue(0.1f), kOriginExternal);
    // any_cast needs the exact type that was stored; a slot registered with another signature
    // would throw boost::bad_any_cast.
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("");
    EXPECT_EQ(cutoff.GetValue().GetFloat(), 0.5f);
    EXPECT_EQ(knob->shown, (std::vector<float>{0.5f}));
}

TEST_F(Binding, CpuMeterShowsWholePercentages)
{
    auto* meter = builder.FindWidget("Load");
    ASSERT_NE(meter, nullptr);
    manager.performEdit(kOriginExternal, kCutoffId, ParamValue(0.5f));
    EXPECT_EQ(meter->GetText(), "50%");
    // 0.504 is 50.4 percent and loses its fraction. NaN, which has no defined conversion to an
    // integer, has to read as 0%.
    manager.performEdit(kOriginExternal, kCutoffId, ParamValue(0.504f));
    EXPECT_EQ(meter->GetText(), "50%");
    manager.performEdit(kOriginExternal, kCutoffId, ParamValue(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(meter->GetText(), "0%");
}

TEST_F(Binding, DestroyedWidgetStopsListening)
{
    // The two listeners are the knob and the load meter. The echo label is not one of them, since
    // it hears of changes through the knob's signal.
    EXPECT_EQ(cutoff.GetListenerCount(), 2u);
    // Removing from index 0 clears the whole tree, so knob must not be used after this line.
    root.RemoveRelativeChildrenFrom(0);
    EXPECT_EQ(cutoff.GetListenerCount(), 0u);
}

TEST_F(Binding, ElementNamesTheMacroAndTheTooltipName)
{
    auto* res = dynamic_cast<TestKnob*>(builder.FindWidget("Resonance"));
    ASSERT_NE(res, nullptr);
    // The Resonance element names Drive as its macro and "Res" for the tooltip. The Cutoff knob
    // names neither, so it gives kNoParam and "Cutoff".
    EXPECT_EQ(res->GetMacroParamId(), kDriveId);
    EXPECT_EQ(res->GetTooltipName(IViewControlled::kNoParam), "Res");
    EXPECT_EQ(knob->GetMacroParamId(), IViewControlled::kNoParam);
    EXPECT_EQ(knob->GetTooltipName(IViewControlled::kNoParam), "Cutoff");

    // Starts with three blank entries to prove that the call replaces the list instead of
    // appending: one entry is left.
    std::vector<STooltipEntry> entries(3);
    res->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].paramId, kResonanceId);
    EXPECT_EQ(entries[0].name, "Res");
    EXPECT_EQ(entries[0].value, "0.500000");
    EXPECT_EQ(entries[0].paramName, "Resonance");
    // The alpha byte is zero, so the entry's colour is fully transparent white.
    EXPECT_EQ(entries[0].colour.getARGB(), 0x00FFFFFFu);
}

TEST_F(Binding, LearnedControllerOnTheMacroMovesTheWidgetsParameters)
{
    auto* res = dynamic_cast<TestKnob*>(builder.FindWidget("Resonance"));
    ASSERT_NE(res, nullptr);
    // The edit goes to Drive, yet Resonance takes the 0.8: for this origin the widget passes its
    // macro's value on to its own parameter.
    manager.performEdit(kOriginMidiAssignment, kDriveId, ParamValue(0.8f));
    EXPECT_EQ(resonance.GetValue().GetFloat(), 0.8f);
    // Other origins leave them alone.
    manager.performEdit(kOriginExternal, kDriveId, ParamValue(0.2f));
    EXPECT_EQ(resonance.GetValue().GetFloat(), 0.8f);
}

// A widget over three parameters.
class TripleKnob : public SmartComponent, public IViewControlled
{
public:
    TripleKnob(IParameterControllerGenerator* generator)
        : SmartComponent("Triple"), IViewControlled(generator, {kCutoffId, kResonanceId, kDriveId}, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};

// At first only the first of the three bindings is enabled, so the lists hold one entry. After
// Parameter_NotifyAll they hold all three, in the order the ids were given to the constructor.
TEST_F(Binding, OnlyEnabledBindingsAnswerTheListQuestions)
{
    TripleKnob triple(&builder);
    // A value unlike the other two, so the list further down also proves which entry belongs to
    // Resonance.
    resonance.ApplyValue(ParamValue(0.25f), kOriginExternal);
    EXPECT_EQ(triple.GetEnabledValues(), (std::vector<float>{0.5f}));
    EXPECT_EQ(triple.GetEnabledParamNames(), (std::vector<std::string>{"Cutoff"}));
    SSignalSlotEntry entry;
    ASSERT_TRUE(triple.GetSlot("Parameter_NotifyAll", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    EXPECT_EQ(triple.GetEnabledValues(), (std::vector<float>{0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(triple.GetEnabledParamNames(), (std::vector<std::string>{"Cutoff", "Resonance", "Drive"}));
    const uint8_t bytes[2] = {1, 2};
    triple.SetValueDataOnAll(bytes, sizeof(bytes), false);
    // Checked on the last binding, which shows that the data went further than the first one.
    EXPECT_TRUE(drive.GetValue().IsData());
}

TEST_F(Binding, ControllerGivesTheDescriptorsMapping)
{
    ParamDescriptor descriptor;
    descriptor.mName = "Cutoff";
    descriptor.mMapping.mMin = 20.f;
    descriptor.mMapping.mMax = 20000.f;
    JucedGuiParamController bound(&manager, kCutoffId, nullptr, nullptr, &descriptor);
    const IParameterController& view = bound;
    // Compares addresses: the controller hands out the descriptor's own mapping, not a copy, so
    // the descriptor has to outlive it.
    EXPECT_EQ(&view.GetMapping(), &descriptor.mMapping);
    EXPECT_FLOAT_EQ(view.GetMapping().PositionToValue(1.f), 20000.f);
    // Unbound: the position is the value.
    JucedGuiParamController unbound(&manager, kCutoffId, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(static_cast<const IParameterController&>(unbound).GetMapping().PositionToValue(0.25f), 0.25f);
}

// The descriptor has two separate flag words; flags goes to mFlags and vstFlags to mVstFlags, and
// the four bools are the answers expected from the controller.
struct DescriptorCase
{
    const char* name;
    uint64_t flags;
    uint32_t vstFlags;
    bool affectsPreset;
    bool bypass;
    bool samplePath;
    bool sampleObject;
};

class DescriptorQueries : public Binding, public ::testing::WithParamInterface<DescriptorCase>
{
};

// What the widget asks of a parameter comes from its descriptor's flags.
TEST_P(DescriptorQueries, FollowTheDescriptorFlags)
{
    const DescriptorCase& c = GetParam();
    ParamDescriptor descriptor;
    descriptor.mFlags = c.flags;
    descriptor.mVstFlags = c.vstFlags;
    descriptor.mMidiPrefixName = "Osc";
    JucedGuiParamController bound(&manager, kCutoffId, nullptr, nullptr, &descriptor);
    const IParameterController& view = bound;
    EXPECT_EQ(view.AffectsPresetState(), c.affectsPreset);
    EXPECT_EQ(view.IsBypass(), c.bypass);
    EXPECT_EQ(view.IsAudioSamplePath(), c.samplePath);
    EXPECT_EQ(view.IsAudioSampleObject(), c.sampleObject);
    EXPECT_EQ(view.GetMidiPrefixName(), "Osc");
}

// A parameter counts as preset state unless kNotSetModified is set and neither kSavedInState nor
// kSavedInPreset is. The sample flags therefore give true without any saved flag, while bypass is
// read from the VST flags.
INSTANTIATE_TEST_SUITE_P(
    JucedGuiParamController, DescriptorQueries,
    ::testing::Values(DescriptorCase{"Default", kDefaultDescriptorFlags, 0, true, false, false, false},
                      DescriptorCase{"NotSetModifiedOnly", kNotSetModified, 0, false, false, false, false},
                      DescriptorCase{"NotSetModifiedButInState", kNotSetModified | kSavedInState, 0, true, false,
                                     false, false},
                      DescriptorCase{"NotSetModifiedButInPreset", kNotSetModified | kSavedInPreset, 0, true, false,
                                     false, false},
                      DescriptorCase{"Bypass", kDefaultDescriptorFlags, kVstIsBypass, true, true, false, false},
                      DescriptorCase{"SamplePath", kAudioSamplePath, 0, true, false, true, false},
                      DescriptorCase{"SampleObject", kAudioSampleObject, 0, true, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Value texts ---------------------------------------------------------------------

struct BindingIndexCase
{
    float value;
    int32_t count;
    int32_t index;
};

class DiscreteIndex : public ::testing::TestWithParam<BindingIndexCase>
{
};

// The value is multiplied by the count and cut to an integer: 0.34 of 3 is 1.02, so index 1, and
// 1.0 gives 3, which is held at the last index, 2.
TEST_P(DiscreteIndex, TruncatesAndClamps)
{
    EXPECT_EQ(DiscreteIndexOf(GetParam().value, GetParam().count), GetParam().index);
}

// A count of 0, NaN and the huge 1e30 are all expected to give index 0. The info.index in the name
// is the position in this list, not the expected index of the case.
INSTANTIATE_TEST_SUITE_P(JucedGuiParamController, DiscreteIndex,
                         ::testing::Values(BindingIndexCase{1.0f, 3, 2}, BindingIndexCase{0.34f, 3, 1}, BindingIndexCase{-0.2f, 3, 0},
                                           BindingIndexCase{0.5f, 0, 0}, BindingIndexCase{std::numeric_limits<float>::quiet_NaN(), 4, 0},
                                           BindingIndexCase{1e30f, 4, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct UnitCase
{
    const char* unit;
    const char* value;
    const char* text;
};

class TimeUnits : public ::testing::TestWithParam<UnitCase>
{
};

// The return value says whether the unit was a time unit, so the text is compared only after that
// has held.
TEST_P(TimeUnits, Format)
{
    std::string text;
    ASSERT_TRUE(FormatTimeUnit(GetParam().unit, GetParam().value, text));
    EXPECT_EQ(text, GetParam().text);
}

// The first part of the unit is what the value is in, and the text changes over at one second:
// 0.25 s reads 250 ms, while 1500 ms reads 1.500 s. In prec-1-2 the first number sets the decimals
// of seconds and the second those of milliseconds, so 0.0125 gives 12.50 ms and 2 gives 2.0 s.
INSTANTIATE_TEST_SUITE_P(JucedGuiParamController, TimeUnits,
                         ::testing::Values(UnitCase{"s-ms", "0.25", "250 ms"}, UnitCase{"s-ms", "1.5", "1.500 s"},
                                           UnitCase{"s-ms prec-1-2", "0.0125", "12.50 ms"},
                                           UnitCase{"s-ms prec-1-2", "2", "2.0 s"}, UnitCase{"ms-s", "999", "999 ms"},
                                           UnitCase{"ms-s", "1500", "1.500 s"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Here value is the normalized position that gets stored in the parameter, while min and max are
// the range it is mapped to.
struct ValueTextCase
{
    const char* name;
    float min;
    float max;
    const char* unit;
    float value;
    const char* text;
};

class ValueTexts : public Binding, public ::testing::WithParamInterface<ValueTextCase>
{
};

// A knob that reads its parameter through the controller under test.
class KnobOfController : public TestKnob
{
public:
    using TestKnob::TestKnob;
    // Answers with the test's controller for whatever id is asked, and with the builder's own
    // while none is set.
    IParameterController* GetParameterController(uint32_t id) override
    {
        return controller != nullptr ? controller : TestKnob::GetParameterController(id);
    }
    IParameterController* controller = nullptr;
};

// A tooltip's value text is the widget's text of the value with the unit; a
// widget with no display of its own (this knob) writes it in the
// descriptor's range, never as its normalized position.
TEST_P(ValueTexts, AreInTheParametersOwnUnits)
{
    const ValueTextCase& c = GetParam();
    ParamDescriptor descriptor;
    descriptor.mMapping.mMin = c.min;
    descriptor.mMapping.mMax = c.max;
    descriptor.mUnit = c.unit;
    cutoff.ApplyValue(ParamValue(c.value), kOriginExternal);
    KnobOfController view("Described", builder.GetShared().generator, kCutoffId);
    JucedGuiParamController bound(&manager, kCutoffId, nullptr, &view, &descriptor);
    // Widget and controller each need the other, so the widget is made first and gets its
    // controller only now, before the text is asked for.
    view.controller = &bound;
    EXPECT_EQ(static_cast<const IParameterController&>(bound).GetValueText(), c.text);
    // Without a widget there is no text of the value.
    const JucedGuiParamController unseen(&manager, kCutoffId, nullptr, nullptr, &descriptor);
    EXPECT_EQ(static_cast<const IParameterController&>(unseen).GetValueText(), "");
}

// Position 0.5 between -60 and 12 is -60 + 36 = -24, and 0.05 of 10 is 0.5 s, so 500 ms. A
// position of 1.5 stops at the maximum of 10. Larger values get fewer decimals: three at 0.25, one
// at 10, none at 20000.
INSTANTIATE_TEST_SUITE_P(
    JucedGuiParamController, ValueTexts,
    ::testing::Values(ValueTextCase{"Decibels", -60.f, 12.f, "dB", 0.5f, "-24.0 dB"},
                      ValueTextCase{"LargeHertz", 20.f, 20000.f, "Hz", 1.f, "20000 Hz"},
                      ValueTextCase{"SmallNoUnit", 0.f, 1.f, "", 0.25f, "0.250"},
                      ValueTextCase{"OutsideClamped", 0.f, 10.f, "%", 1.5f, "10.0 %"},
                      ValueTextCase{"TimeUnitOnPlainValue", 0.f, 10.f, "s-ms", 0.05f, "500 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare "s" is refused as "dB" is: only the combined forms such as s-ms switch between seconds
// and milliseconds.
TEST(TimeUnitsOther, PlainUnitsAreNotTimeUnits)
{
    std::string text;
    EXPECT_FALSE(FormatTimeUnit("dB", "1", text));
    EXPECT_FALSE(FormatTimeUnit("s", "1", text));
}

}  // namespace
