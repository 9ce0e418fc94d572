/*
 * Checks converters that hold a list of entries and emit the one picked by an index, by a fixed
 * constant or by the current item of a discrete parameter. The fixture builds a converter from
 * XML, wires its outputs to a recorder, and the tests compare the recorded calls as text, in
 * order. Parameter converters also work backwards: their SetParamValue slots write an item to the
 * parameter, and that write must not come back as a signal. Wrong XML must end in a CException
 * while the converter is being built.
 */
#include "UIActions/DiscreteConverters.h"
#include "UIActions/DiscreteParamConverter.h"

#include "ActionTestSupport.h"
#include "Support/ErrorLogCapture.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;
using Quarvin::WrapperLib::Testing::ErrorLogCapture;

namespace
{

// An action with a void, an int and a text signal.
class SignalSource : public ISmartComponentListener, public Signals
{
public:
    // The names registered here are the ones the XML uses in its signal attribute; each goes with
    // the signature that decides how a converter can be connected.
    SignalSource() : ISmartComponentListener("Source")
    {
        RegisterSignal("void", e_void_void, &voidSignal);
        RegisterSignal("int", e_void_int, &intSignal);
        RegisterSignal("string", e_void_string, &stringSignal);
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    boost::signals2::signal<void()> voidSignal;
    boost::signals2::signal<void(int)> intSignal;
    boost::signals2::signal<void(const std::string&)> stringSignal;
};

class ConverterTest : public ::testing::Test
{
protected:
    // Fills the shared context before a converter is built: the two names are what src and dest in
    // the XML resolve to, and the generator supplies the parameters.
    ConverterTest()
    {
        shared.namedActions["Out"] = &out;
        shared.namedActions["Source"] = &source;
        shared.generator = &generator;
        // A parameter name is its id in decimal.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        // Parameter n has n items; 3 and 13 have three.
        for (uint32_t id : {1u, 2u, 3u, 4u, 5u})
            generator.params[id].discreteCount = static_cast<int32_t>(id);
        // These names become the entries of a string converter that has no children of its own.
        generator.params[3].items = {"Off", "Low", "High"};
        generator.params[13].discreteCount = 3;
    }

    // Builds the element; every output signal goes to the recorder.
    template <typename T = DiscreteSignalConverter>
    std::unique_ptr<T> Build(const std::string& xml)
    {
        // The XML lives only until Build returns, so a converter can't keep pointers into it.
        JuceTestSupport::XmlFragment fragment(xml);
        // Create hands over a raw pointer that the caller owns.
        std::unique_ptr<T> converter(T::Create(fragment.Root(), "C", shared));
        // The same five connections are tried whatever the type of the converter. They are made
        // after Create, so what is emitted during creation reaches the recorder only through dest
        // and slot in the XML. Colours go to the string slot and are therefore recorded as
        // string(...).
        for (const auto& [signal, slot] :
             std::vector<std::pair<std::string, std::string>>{{"IntIntChanged", "intint"},
                                                              {"StringIntChanged", "stringint"},
                                                              {"StringChanged", "string"},
                                                              {"ColorChanged", "string"},
                                                              {"IntChanged", "int"}})
            SignalConnector(converter.get(), &out).Connect(signal, slot);
        return converter;
    }

    // Must be declared before out, which is constructed from it.
    std::vector<std::string> calls;
    SlotRecorder out{calls};
    SignalSource source;
    WidgetTests::FakeGenerator generator;
    SShared shared;
};

// One converter, the slot calls made on it and the exact output they must produce.
struct ConvertCase
{
    const char* name;
    const char* xml;
    // Takes the converter as plain Slots, so a case reaches it only by slot name, as wiring from
    // XML does.
    std::function<void(Slots&)> drive;
    std::vector<std::string> expected;
};

class ConverterCases : public ConverterTest, public ::testing::WithParamInterface<ConvertCase>
{
};

TEST_P(ConverterCases, EmitTheEntryOfTheIndex)
{
    auto converter = Build(GetParam().xml);
    GetParam().drive(*converter);
    // The whole list is compared, so a surplus or misplaced signal fails as well as a missing one.
    EXPECT_EQ(calls, GetParam().expected);
}

// The values differ from the indexes 0 to 2, so a converter that emitted the index instead of the
// entry would be noticed.
const char* const kInts = "<discrete_signal_converter type=\"int\"><child int=\"10\"/><child int=\"20\"/>"
                          "<child int=\"30\"/></discrete_signal_converter>";

// Each case names the type, drives one or two slots and lists the recorded calls. Numbers in the
// XML may be expressions: int="2*3" is recorded as 6. A colour is recorded as eight upper-case hex
// digits with alpha first.
INSTANTIATE_TEST_SUITE_P(
    DiscreteSignalConverter, ConverterCases,
    ::testing::Values(
        ConvertCase{"IntInRangeOnly",
                    kInts,
                    [](Slots& c) {
                        // Entries count from 0, so of these only index 1 picks one, 20. Index 3 is
                        // one past the end and -1 lies before the start; both stay silent.
                        for (int index : {1, 3, -1})
                            CallSlot<void(int)>(c, "Convert", index);
                    },
                    {"int(20)"}},
        ConvertCase{"ConvertVoidEmitsAllInOrder",
                    kInts,
                    [](Slots& c) { CallSlot<void()>(c, "ConvertVoid"); },
                    {"int(10)", "int(20)", "int(30)"}},
        ConvertCase{"StringWithoutChildrenEmitsTheNumber",
                    "<discrete_signal_converter type=\"string\"/>",
                    [](Slots& c) {
                        // Without children a string converter turns the index itself into text, so
                        // 7 becomes "7".
                        CallSlot<void(int)>(c, "Convert", 7);
                        // ConvertVoid walks the entries, and here there are none, so it adds
                        // nothing to the single expected call.
                        CallSlot<void()>(c, "ConvertVoid");
                    },
                    {"string(7)"}},
        ConvertCase{"StringWithChildrenEmitsOnlyTheEntry",
                    "<discrete_signal_converter type=\"string\"><child string=\"a\"/></discrete_signal_converter>",
                    [](Slots& c) { CallSlot<void(int)>(c, "Convert", 0); },
                    {"string(a)"}},
        ConvertCase{"IgnoredEntriesAreSkipped",
                    "<discrete_signal_converter type=\"string\"><child string=\"a\"/><child ignore=\"1\"/>"
                    "<child string=\"c\"/></discrete_signal_converter>",
                    [](Slots& c) {
                        // Entry 1 is the ignored one. It keeps its place in the numbering but
                        // emits nothing, so both expected strings come from ConvertVoid.
                        CallSlot<void(int)>(c, "Convert", 1);
                        CallSlot<void()>(c, "ConvertVoid");
                    },
                    {"string(a)", "string(c)"}},
        ConvertCase{
            "ColourAsUpperCaseArgb",
            "<discrete_signal_converter type=\"color\"><child color=\"0x80ff0a0b\"/></discrete_signal_converter>",
            [](Slots& c) { CallSlot<void(int)>(c, "Convert", 0); },
            {"string(80FF0A0B)"}},
        ConvertCase{
            "IntInt",
            "<discrete_signal_converter type=\"int_int\"><child int1=\"3\" int2=\"4\"/></discrete_signal_converter>",
            [](Slots& c) { CallSlot<void(int)>(c, "Convert", 0); },
            {"intint(3,4)"}},
        ConvertCase{"StringInt",
                    "<discrete_signal_converter type=\"string_int\"><child string=\"s\" int=\"2*3\"/>"
                    "</discrete_signal_converter>",
                    [](Slots& c) { CallSlot<void(int)>(c, "Convert", 0); },
                    {"stringint(s,6)"}},
        ConvertCase{"ChangeChildValueEmitsNothingAndIsUsedNext",
                    "<discrete_signal_converter type=\"string\"><child string=\"a\"/><child string=\"b\"/>"
                    "</discrete_signal_converter>",
                    [](Slots& c) {
                        // The new value comes first and the index second. Only the Convert that
                        // follows may emit.
                        CallSlot<void(const std::string&, int)>(c, "ChangeChildValue", "x", 1);
                        CallSlot<void(int)>(c, "Convert", 1);
                    },
                    {"string(x)"}},
        ConvertCase{"ChangeChildValueOutOfRangeTouchesNothing",
                    kInts,
                    [](Slots& c) {
                        ErrorLogCapture log({"gui"});
                        // With three children, 3 and -1 are both outside 0 to 2, so the list must
                        // stay as it was.
                        CallSlot<void(int, int)>(c, "ChangeChildValue", 99, 3);
                        CallSlot<void(int, int)>(c, "ChangeChildValue", 99, -1);
                        EXPECT_TRUE(log.Logged("C: no child index 3 (3 children)"));
                        // Index 2 is the last valid one: 30 becomes 99, while 10 and 20 show that
                        // the refused calls changed nothing.
                        CallSlot<void(int, int)>(c, "ChangeChildValue", 99, 2);
                        CallSlot<void()>(c, "ConvertVoid");
                    },
                    {"int(10)", "int(20)", "int(99)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTest, ATwoWayTypeHasNoChangeChildValue)
{
    auto converter = Build("<discrete_signal_converter type=\"int_int\"/>");
    // ChangeChildValue carries a single value, while an entry of this type has two.
    EXPECT_FALSE(converter->HasRegisteredSlot("ChangeChildValue"));
}

TEST_F(ConverterTest, AFeedbackLoopStops)
{
    auto converter = Build(kInts);
    // The emitted number comes straight back as the next index. With the entries as built the loop
    // would end at once, since 10 picks nothing.
    SignalConnector(converter.get(), converter.get()).Connect("IntChanged", "Convert");
    ErrorLogCapture log({"gui"});
    // Entry 0 is 10, out of range: make it point to itself.
    CallSlot<void(int, int)>(*converter, "ChangeChildValue", 0, 0);
    // Entry 0 now emits 0, which picks entry 0 again from inside the signal. Without a limit on
    // the nesting this would recurse until the stack ran out.
    CallSlot<void(int)>(*converter, "Convert", 0);
    EXPECT_TRUE(log.Logged("conversions nested 32 deep, stopped"));
}

// The signature of the source signal chooses the input: a void signal runs through all entries, an
// int signal uses its argument as the index.
TEST_F(ConverterTest, InputsConnectByTheSourceSignature)
{
    auto fromVoid = Build("<discrete_signal_converter type=\"int\" src=\"Source\" signal=\"void\"><child int=\"1\"/>"
                          "<child int=\"2\"/></discrete_signal_converter>");
    auto fromInt = Build("<discrete_signal_converter type=\"int\" src=\"Source\" signal=\"int\"><child int=\"5\"/>"
                         "<child int=\"6\"/></discrete_signal_converter>");
    source.voidSignal();
    // Index 1 picks the second entry of fromInt, 6. fromVoid is wired to the other signal and
    // stays silent.
    source.intSignal(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"int(1)", "int(2)", "int(6)"}));
}

// A constant converter needs no input: it emits its entry while it is being created, as soon as
// dest and slot are connected.
TEST_F(ConverterTest, AConstantConverterEmitsWhenWired)
{
    auto converter = Build<DiscreteConstantConverter>(
        "<discrete_constant_converter type=\"int\" constant=\"2\" dest=\"Out\" slot=\"int\"><child int=\"1\"/>"
        "<child int=\"2\"/><child int=\"3\"/></discrete_constant_converter>");
    // Constant 2 picks the third entry, 3. It is recorded once, because the connections made by
    // Build come after the signal has gone out.
    EXPECT_EQ(calls, std::vector<std::string>{"int(3)"});
    calls.clear();
    // A constant equal to the number of children is accepted at build but picks no entry, so
    // nothing is emitted. One higher is refused, as the ConstantTooBig case below shows.
    auto atEnd = Build<DiscreteConstantConverter>(
        "<discrete_constant_converter type=\"int\" constant=\"1\" dest=\"Out\" slot=\"int\"><child int=\"1\"/>"
        "</discrete_constant_converter>");
    EXPECT_TRUE(calls.empty());
}

struct RefusalCase
{
    const char* name;
    const char* xml;
    // The text the exception must begin with; what follows it is not checked.
    const char* message;
};

class ConverterRefusals : public ConverterTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ConverterRefusals, AreCExceptionsAtBuild)
{
    JuceTestSupport::XmlFragment fragment(GetParam().xml);
    std::string text;
    try
    {
        // Owns whichever converter comes out, so a build that wrongly succeeds doesn't leak.
        std::unique_ptr<ISmartComponentListener> built;
        // The element name picks the factory, so the cases can mix the three kinds of converter.
        if (std::string(fragment.Root()->name()) == "discrete_constant_converter")
            built.reset(DiscreteConstantConverter::Create(fragment.Root(), "C", shared));
        else if (std::string(fragment.Root()->name()) == "discrete_param_converter")
            built.reset(DiscreteParamConverter::Create(fragment.Root(), "C", shared));
        else
            built.reset(DiscreteSignalConverter::Create(fragment.Root(), "C", shared));
    }
    catch (const Quarvin::CException& e)
    {
        // Only CException is caught; another exception type fails the test. If nothing is thrown,
        // text stays empty and the comparison below fails too.
        text = e.what();
    }
    // rfind with position 0 looks only at the start of the text, which makes it a prefix test.
    EXPECT_EQ(text.rfind(GetParam().message, 0), 0u) << text;
}

// The cases cover the type, the children, the connections, the constant and the parameter.
// ParamNotDiscrete uses parameter 40, which the fixture never gives an item count.
// ParamCountDiffers gives two children to parameter 3, which has three items. ConstantUnknownNode
// expects the wording of the signal converter, as both report a wrong child in the same way.
INSTANTIATE_TEST_SUITE_P(
    DiscreteConverters, ConverterRefusals,
    ::testing::Values(
        RefusalCase{"MissingType", "<discrete_signal_converter/>", "Attribute (type) required not defined"},
        RefusalCase{"UnknownType", "<discrete_signal_converter type=\"float\"/>",
                    "[discrete_signal_converter] Unknown type float"},
        RefusalCase{"UnknownNode", "<discrete_signal_converter type=\"int\"><kid/></discrete_signal_converter>",
                    "[discrete_signal_converter] Unknown node kid"},
        RefusalCase{"IgnoredWithValue",
                    "<discrete_signal_converter type=\"string\"><child ignore=\"1\" string=\"a\"/>"
                    "</discrete_signal_converter>",
                    "[discrete_signal_converter] ignored child can't have a value.C"},
        RefusalCase{"BadIgnore",
                    "<discrete_signal_converter type=\"string\"><child ignore=\"yes\"/></discrete_signal_converter>",
                    "Invalid argument for attribute "},
        RefusalCase{"MissingValue",
                    "<discrete_signal_converter type=\"int_int\"><child int1=\"1\"/>"
                    "</discrete_signal_converter>",
                    "Attribute (int2) required not defined"},
        RefusalCase{"MissingColour", "<discrete_signal_converter type=\"color\"><child/></discrete_signal_converter>",
                    "Attribute (color) required not defined"},
        RefusalCase{"SrcWithoutSignal", "<discrete_signal_converter type=\"int\" src=\"Source\"/>",
                    "[discrete converter] can't have attribute src without attribute signal."},
        RefusalCase{"SlotWithoutDest", "<discrete_signal_converter type=\"int\" slot=\"int\"/>",
                    "[discrete converter] can't have attribute dest without attribute slot."},
        RefusalCase{"SrcNotFound", "<discrete_signal_converter type=\"int\" src=\"Nobody\" signal=\"int\"/>",
                    "Connector src (Nobody) not found on component or listener"},
        RefusalCase{"DestNotFound", "<discrete_signal_converter type=\"int\" dest=\"Nobody\" slot=\"int\"/>",
                    "Connector dest (Nobody) not found on component or listener"},
        RefusalCase{"SignalOfAnotherSignature",
                    "<discrete_signal_converter type=\"int\" src=\"Source\" signal=\"string\"/>",
                    "Cannot connect signal string from component  (Source) to discrete converter (C)"},
        RefusalCase{"UnregisteredSignal", "<discrete_signal_converter type=\"int\" src=\"Source\" signal=\"nope\"/>",
                    "this signal is not registered: nope"},
        RefusalCase{"SlotOfAnotherSignature", "<discrete_signal_converter type=\"int\" dest=\"Out\" slot=\"string\"/>",
                    "Cannot connect discrete converter (C) to slot string for component (Out)"},
        RefusalCase{"ConstantTooBig",
                    "<discrete_constant_converter type=\"int\" constant=\"2\"><child int=\"1\"/>"
                    "</discrete_constant_converter>",
                    ": attribute constant too big: 2 (max 1)"},
        RefusalCase{"ConstantUnknownNode",
                    "<discrete_constant_converter type=\"int\" constant=\"0\"><kid/></discrete_constant_converter>",
                    "[discrete_signal_converter] Unknown node kid"},
        RefusalCase{"ConstantNegative",
                    "<discrete_constant_converter type=\"int\" constant=\"-1\"><child int=\"1\"/>"
                    "</discrete_constant_converter>",
                    "C: attribute constant must be positive."},
        RefusalCase{"ParamMissing", "<discrete_param_converter type=\"int\"/>", "No parameter attribute for node C"},
        RefusalCase{"ParamNotDiscrete", "<discrete_param_converter type=\"int\" param=\"40\"/>",
                    "IViewControlled - The parameter param(attached to None) should be discrete but isn't"},
        RefusalCase{"ParamCountDiffers",
                    "<discrete_param_converter type=\"color\" param=\"3\"><child color=\"0xff000000\"/>"
                    "<child color=\"0xff000000\"/></discrete_param_converter>",
                    "IViewControlled - The parameter param(attached to None) have 3 discrete values but this not "
                    "match to the component nb values (2)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Parameter converter -------------------------------------------------

class ParamConverterTest : public ConverterTest
{
protected:
    // The stored value runs from 0 to 1: item i of n is written as i / (n - 1).
    float Value(uint32_t id) { return generator.params[id].value; }
};

// A parameter value, the number of items and the index that must come out.
struct IndexCase
{
    float value;
    int32_t items;
    int32_t index;
};

class ItemIndices : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(ItemIndices, TruncateAndClamp)
{
    EXPECT_EQ(DiscreteParamConverter::ItemIndex(GetParam().value, GetParam().items), GetParam().index);
}

// The value is multiplied by the item count and truncated: 0.5 * 4 = 2 and 0.4 * 3 = 1.2 gives 1.
// The top is held at the last item, so 1.0 * 4 = 4 gives 3. A negative value, NaN or no items at
// all gives 0, and so does 1e30, which is too large to convert and does not end at the last item.
INSTANTIATE_TEST_SUITE_P(DiscreteParamConverter, ItemIndices,
                         ::testing::Values(IndexCase{0.5f, 4, 2}, IndexCase{1.0f, 4, 3}, IndexCase{0.999f, 4, 3},
                                           IndexCase{0.4f, 3, 1}, IndexCase{-0.5f, 4, 0}, IndexCase{0.5f, 0, 0},
                                           IndexCase{1e30f, 4, 0},
                                           IndexCase{std::numeric_limits<float>::quiet_NaN(), 4, 0},
                                           IndexCase{-std::numeric_limits<float>::infinity(), 4, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ParamConverterTest, FillsIntAndStringEntriesFromTheParameter)
{
    // Without children the entries are the item numbers themselves, here 0 to 3.
    auto ints = Build<DiscreteParamConverter>("<discrete_param_converter type=\"int\" param=\"4\"/>");
    generator.Change(4, 0.5f);
    generator.Change(4, 1.0f);
    auto names = Build<DiscreteParamConverter>("<discrete_param_converter type=\"string\" param=\"3\"/>");
    // 0.4 * 3 = 1.2, so item 1 is picked and its name from the parameter, "Low", is emitted.
    generator.Change(3, 0.4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"int(2)", "int(3)", "string(Low)"}));
    // Numbered slots follow the items: 3 is the last of four, so there is no slot for 4.
    EXPECT_TRUE(ints->HasRegisteredSlot("SetParamValue_3"));
    EXPECT_FALSE(ints->HasRegisteredSlot("SetParamValue_4"));
}

TEST_F(ParamConverterTest, SignalOnParamChangedOffEmitsOnlyOnDemand)
{
    auto converter = Build<DiscreteParamConverter>(
        "<discrete_param_converter type=\"int\" param=\"4\" signal_on_param_changed=\"0\"/>");
    // The step after loading must stay silent too, not only the parameter changes.
    converter->onAllGUILoaded();
    generator.Change(4, 0.5f);
    EXPECT_TRUE(calls.empty());
    // The current value is looked up at the call: 0.5 * 4 = 2.
    CallSlot<void()>(*converter, "ConvertAndSignalParam");
    EXPECT_EQ(calls, std::vector<std::string>{"int(2)"});
}

TEST_F(ParamConverterTest, SetParamValueSetsInRangeItemsOnly)
{
    // Five items: item 2 is written as 2 / 4 = 0.5 and item 4, through its own slot, as 4 / 4 = 1.
    auto five = Build<DiscreteParamConverter>("<discrete_param_converter type=\"int\" param=\"5\"/>");
    CallSlot<void(int)>(*five, "SetParamValue", 2);
    EXPECT_FLOAT_EQ(Value(5), 0.5f);
    CallSlot<void()>(*five, "SetParamValue_4");
    EXPECT_FLOAT_EQ(Value(5), 1.0f);
    // One past the end and one before the start; neither may move the parameter from 1.0.
    for (int item : {5, -1})
        CallSlot<void(int)>(*five, "SetParamValue", item);
    EXPECT_FLOAT_EQ(Value(5), 1.0f);
    // With a single item, i / (n - 1) would divide by zero, so 0 must be written instead. Starting
    // at 0.7 proves that the write took place.
    generator.params[1].value = 0.7f;
    auto one = Build<DiscreteParamConverter>("<discrete_param_converter type=\"int\" param=\"1\"/>");
    CallSlot<void(int)>(*one, "SetParamValue", 0);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
}

// The controller tells the converter of its own write before the write
// returns; the converter stays silent for it, so that a row lit from its
// output and writing from its buttons does not write again from inside.
TEST_F(ParamConverterTest, AnOwnWriteEmitsNothingAChangeFromElsewhereDoes)
{
    auto one = Build<DiscreteParamConverter>("<discrete_param_converter type=\"int\" param=\"4\"/>");
    auto pair = Build<DiscreteParamConverter>(
        "<discrete_param_converter type=\"int_int\" param=\"3\" param2=\"13\"><child int1=\"10\" int2=\"100\"/>"
        "<child int1=\"20\" int2=\"200\"/><child int1=\"30\" int2=\"300\"/></discrete_param_converter>");
    // Item 2 and then item 3 are written to parameter 4, and item 1 to both parameters of the
    // pair. None of these writes may reach the recorder.
    CallSlot<void(int)>(*one, "SetParamValue", 2);
    CallSlot<void()>(*one, "SetParamValue_3");
    CallSlot<void(int)>(*pair, "SetParamValue", 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(Value(4), 1.0f);
    EXPECT_FLOAT_EQ(Value(13), 0.5f);
    // Changes made through the generator are not the converter's own, so they must be signalled
    // again; the silence may last only as long as the write.
    generator.Change(4, 0.0f);
    // Parameter 13 moves to item 2 while parameter 3 stays at item 1 from the earlier write, hence
    // 20 with 300.
    generator.Change(13, 1.0f);
    CallSlot<void()>(*one, "ConvertAndSignalParam");
    EXPECT_EQ(calls, (std::vector<std::string>{"int(0)", "intint(20,300)", "int(0)"}));
}

// Both parameters of the pair are written through the view's SetValue, so
// that a view which routes its writes (undo, links) sees each of them.
class RoutedConverter : public DiscreteParamConverter
{
public:
    using DiscreteParamConverter::DiscreteParamConverter;
    // Notes the write and then passes it on; without the call to the base the parameter would keep
    // its old value.
    void SetValue(uint32_t paramId, bool refresh, float value) override
    {
        writes.push_back(std::to_string(paramId) + "=" + std::to_string(value));
        DiscreteParamConverter::SetValue(paramId, refresh, value);
    }
    std::vector<std::string> writes;
};

TEST_F(ParamConverterTest, TwoParametersAreWrittenThroughTheView)
{
    // Constructed directly, since Create hands back a DiscreteParamConverter and not this
    // subclass.
    RoutedConverter converter("C", DiscreteSignalConverter::kIntInt, {}, &generator, {3, 13});
    converter.SetParamValue(2);
    // Item 2 of 3 is 2 / 2 = 1 for both parameters, and parameter 3 is written first.
    EXPECT_EQ(converter.writes, (std::vector<std::string>{"3=" + std::to_string(1.0f), "13=" + std::to_string(1.0f)}));
    EXPECT_FLOAT_EQ(Value(13), 1.0f);
    // Item 3 is past the end, so SetValue isn't called and the count stays at two.
    converter.SetParamValue(3);
    EXPECT_EQ(converter.writes.size(), 2u);
}

// With two parameters, the first chooses the entry that gives int1 and the second the entry that
// gives int2, so the pair can mix two children.
TEST_F(ParamConverterTest, TwoParametersPickThePair)
{
    auto converter = Build<DiscreteParamConverter>(
        "<discrete_param_converter type=\"int_int\" param=\"3\" param2=\"13\"><child int1=\"10\" int2=\"100\"/>"
        "<child int1=\"20\" int2=\"200\"/><child int1=\"30\" int2=\"300\"/></discrete_param_converter>");
    // Set without a notification, so the signal below comes only from ConvertAndSignalParam.
    // Parameter 3 is still at item 0, giving 10, and parameter 13 is at item 2, giving 300.
    generator.params[13].value = 1.0f;
    CallSlot<void()>(*converter, "ConvertAndSignalParam");
    EXPECT_EQ(calls, std::vector<std::string>{"intint(10,300)"});
    // A single item number is written to both parameters: 1 / 2 = 0.5 each.
    CallSlot<void(int)>(*converter, "SetParamValue", 1);
    EXPECT_FLOAT_EQ(Value(3), 0.5f);
    EXPECT_FLOAT_EQ(Value(13), 0.5f);
    // Out of range for three items, so the values just written must survive.
    CallSlot<void(int)>(*converter, "SetParamValue", 3);
    EXPECT_FLOAT_EQ(Value(3), 0.5f);

    // Removes the recorded pair, so that the last check sees only what the string converter does.
    calls.clear();
    // A string entry has one value and can't express a pair; with two parameters and no children
    // the converter builds but emits nothing.
    auto strings =
        Build<DiscreteParamConverter>("<discrete_param_converter type=\"string\" param=\"3\" param2=\"13\"/>");
    CallSlot<void()>(*strings, "ConvertAndSignalParam");
    EXPECT_TRUE(calls.empty());
}

}  // namespace
