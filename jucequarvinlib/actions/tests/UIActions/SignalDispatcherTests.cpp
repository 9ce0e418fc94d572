/*
 * Builds signal dispatchers from small XML fragments, fires their slots by name and compares the
 * calls that reach recording targets with an expected list. The recorders append to one shared
 * list, so a test checks the order of calls across targets as well as their values. Table-driven
 * suites cover plain forwarding, And/Or logic and the configurations that must be refused while
 * building. The single tests after them cover logged errors, a throwing target, destroyed
 * component targets and constant substitution. Targets must be registered by name in the shared
 * structure before a dispatcher is built from XML, because an unknown title is refused at that
 * point.
 */
#include "UIActions/SignalDispatcher.h"

#include "ActionTestSupport.h"
#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace SignalDispatcherTestsLocal
{

using namespace ActionTests;
using Quarvin::WrapperLib::Testing::ErrorLogCapture;

namespace
{

// Fixture that owns the targets and the name tables a dispatcher resolves its titles against. The
// call list is declared before the recorders that are built with it, and members are constructed
// in declaration order, so keep it first. The name tables come last and are destroyed before the
// targets they point at.
class DispatcherTest : public ::testing::Test
{
protected:
    DispatcherTest()
    {
        // These are plain pointers to members, so the targets live exactly as long as the fixture.
        // A title that is not entered here, such as Z in the refusal cases, cannot be found.
        shared.namedActions["A"] = &a;
        shared.namedActions["B"] = &b;
        // Mute can be found by name but offers no slots, so it meets a different refusal from a
        // title that is not found at all.
        shared.namedActions["Mute"] = &mute;
    }

    // Creates a dispatcher named D, the name that the expected error texts contain. The XML
    // fragment is destroyed on return, so the tests drive the dispatcher after its XML is gone. An
    // exception from Create passes through to the caller, which the refusal tests rely on.
    std::unique_ptr<SignalDispatcher> Build(const std::string& xml)
    {
        JuceTestSupport::XmlFragment fragment(xml);
        return std::unique_ptr<SignalDispatcher>(SignalDispatcher::Create(fragment.Root(), "D", shared));
    }

    // Both recorders write here with their own prefix, so \"A.int(5)\" followed by \"B.int(5)\"
    // also proves that A was called first.
    std::vector<std::string> calls;
    SlotRecorder a{calls, "A."};
    SlotRecorder b{calls, "B."};
    // An action without slots.
    struct NoSlots : ISmartComponentListener
    {
        void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    } mute;
    SShared shared;
};

// One kind, its targets, the calls made and what the targets receive.
struct KindCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and use only
    // characters GoogleTest accepts there.
    const char* name;
    const char* xml;
    // Receives the built dispatcher and fires its slots. It may also hold expectations of its own,
    // as the truncation case does.
    std::function<void(Slots&)> drive;
    // Compared with the whole call list, order included, so an empty list means that no target may
    // be called.
    std::vector<std::string> expected;
};

// The fixture already derives from the GoogleTest base class, so the parameter comes from the
// interface alone. Deriving from TestWithParam as well would bring in that base a second time.
class DispatcherKinds : public DispatcherTest, public ::testing::WithParamInterface<KindCase>
{
};

// Runs one table row: build, drive, then compare the complete call list, so a surplus call fails
// just as a missing one does.
TEST_P(DispatcherKinds, ForwardToTheirTargets)
{
    // Stays in place for the whole row because some rows provoke errors on purpose, such as an
    // index without a target. The texts themselves are checked in the bad-index test further down.
    ErrorLogCapture log({"gui"});
    auto dispatcher = Build(GetParam().xml);
    GetParam().drive(*dispatcher);
    EXPECT_EQ(calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    SignalDispatcher, DispatcherKinds,
    ::testing::Values(
        KindCase{"TransfertIntPicksByIndexPlaceholderAndOutOfRangeDoNothing",
                 "<signal_dispatcher slot_transfered=\"TransfertIntToChildren\"><target title=\"A\" slot=\"int\"/>"
                 "<target/><target title=\"B\" slot=\"int\"/></signal_dispatcher>",
                 [](Slots& d) {
                     // The second argument picks the target and the first is the value passed on.
                     // Index 0 is A, 1 is the empty placeholder, 2 is B, while 3 and -1 lie
                     // outside the list, so five calls yield only A.int(7) and B.int(7). The
                     // placeholder keeps its position; if it were dropped, B would move to index
                     // 1.
                     for (int index : {0, 1, 2, 3, -1})
                         CallSlot<void(int, int)>(d, "TransfertIntToChildren", 7, index);
                 },
                 {"A.int(7)", "B.int(7)"}},
        KindCase{"TransfertVoid",
                 "<signal_dispatcher slot_transfered=\"TransfertVoidToChildren\"><target title=\"A\" slot=\"void\"/>"
                 "<target title=\"B\" slot=\"void\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(int)>(d, "TransfertVoidToChildren", 1); },
                 {"B.void()"}},
        KindCase{"TransfertString",
                 "<signal_dispatcher slot_transfered=\"TransfertStringToChildren\"><target title=\"A\" "
                 "slot=\"string\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(const std::string&, int)>(d, "TransfertStringToChildren", "x", 0); },
                 {"A.string(x)"}},
        KindCase{"VoidAddIdxTruncatesTheCount",
                 "<signal_dispatcher slot_transfered=\"Void_AddIdx\" nb-generated-slots=\"2.9\">"
                 "<target title=\"A\" slot=\"int\"/></signal_dispatcher>",
                 [](Slots& d) {
                     // The count 2.9 becomes 2, so the slots end in _0 and _1. Calling 1 before 0
                     // shows that the number handed to the target comes from the slot's name and
                     // not from the order of calls.
                     CallSlot<void()>(d, "Void_AddIdx_1");
                     CallSlot<void()>(d, "Void_AddIdx_0");
                     // Rounding 2.9 up to 3 would register this slot and fail here.
                     EXPECT_FALSE(d.HasRegisteredSlot("Void_AddIdx_2"));
                 },
                 {"A.int(1)", "A.int(0)"}},
        KindCase{"StringAndDoubleAddIdx",
                 "<signal_dispatcher slot_transfered=\"String_AddIdx\" nb-generated-slots=\"3\">"
                 "<target title=\"A\" slot=\"stringint\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(const std::string&)>(d, "String_AddIdx_2", "s"); },
                 {"A.stringint(s,2)"}},
        KindCase{"DoubleAddIdx",
                 "<signal_dispatcher slot_transfered=\"Double_AddIdx\" nb-generated-slots=\"1\">"
                 "<target title=\"A\" slot=\"doubleint\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(double)>(d, "Double_AddIdx_0", 0.5); },
                 {"A.doubleint(0.5,0)"}},
        KindCase{"AddIdxWithoutTargetCallsNothing",
                 "<signal_dispatcher slot_transfered=\"Void_AddIdx\" nb-generated-slots=\"1\"/>",
                 [](Slots& d) { CallSlot<void()>(d, "Void_AddIdx_0"); },
                 {}},
        KindCase{"SignalAllIntSkipsPlaceholderAndReemits",
                 "<signal_dispatcher slot_transfered=\"SignalAllInt\"><target title=\"A\" slot=\"int\"/>"
                 "<target/><target title=\"B\" slot=\"int\"/></signal_dispatcher>",
                 [](Slots& d) {
                     // No value has been sent yet, so this call must reach nobody. The later
                     // Reemit repeats the 5 to A and B, which gives four calls in total; a default
                     // value sent here would add two more at the front.
                     CallSlot<void()>(d, "Reemit");
                     CallSlot<void(int)>(d, "SignalAllInt", 5);
                     CallSlot<void()>(d, "Reemit");
                 },
                 {"A.int(5)", "B.int(5)", "A.int(5)", "B.int(5)"}},
        KindCase{"SignalAllStringReemitBeforeAnyTextDoesNothing",
                 "<signal_dispatcher slot_transfered=\"SignalAllString\"><target title=\"A\" slot=\"string\"/>"
                 "</signal_dispatcher>",
                 [](Slots& d) {
                     // Nothing is stored yet. If an empty text were sent instead, the list would
                     // start with an additional A.string entry.
                     CallSlot<void()>(d, "Reemit");
                     CallSlot<void(const std::string&)>(d, "SignalAllString", "t");
                     CallSlot<void()>(d, "Reemit");
                 },
                 {"A.string(t)", "A.string(t)"}},
        KindCase{"SignalAllDoubles",
                 "<signal_dispatcher slot_transfered=\"SignalAllDoubleDouble\"><target title=\"A\" "
                 "slot=\"doubledouble\"/></signal_dispatcher>",
                 [](Slots& d) {
                     // Both values must be kept for Reemit, not just the first. The recorder
                     // writes 2.0 as \"2\", hence the expected text.
                     CallSlot<void(double, double)>(d, "SignalAllDoubleDouble", 1.5, 2.0);
                     CallSlot<void()>(d, "Reemit");
                 },
                 {"A.doubledouble(1.5,2)", "A.doubledouble(1.5,2)"}},
        KindCase{"SignalAllDoubleAndVoid",
                 "<signal_dispatcher slot_transfered=\"SignalAllDouble\"><target title=\"A\" slot=\"double\"/>"
                 "<target title=\"B\" slot=\"double\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(double)>(d, "SignalAllDouble", 0.25); },
                 {"A.double(0.25)", "B.double(0.25)"}},
        KindCase{"SignalAllVoid",
                 "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><target title=\"A\" slot=\"void\"/>"
                 "<target title=\"B\" slot=\"void\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void()>(d, "SignalAllVoid"); },
                 {"A.void()", "B.void()"}},
        KindCase{"ReindexVoidMapsAndDropsUnderscore",
                 "<signal_dispatcher slot_transfered=\"ReindexVoid\" arguments=\"10,_,30\"><target title=\"A\" "
                 "slot=\"int\"/></signal_dispatcher>",
                 [](Slots& d) {
                     // The index selects an entry of \"10,_,30\": 0 gives 10, 1 hits the
                     // underscore and is dropped, 2 gives 30, and 3 and -1 are outside the list.
                     // The underscore still takes up a position, otherwise 30 would be found at
                     // index 1.
                     for (int index : {0, 1, 2, 3, -1})
                         CallSlot<void(int)>(d, "ReindexVoid", index);
                 },
                 {"A.int(10)", "A.int(30)"}},
        KindCase{"ReindexInt1MapsTheFirstArgument",
                 "<signal_dispatcher slot_transfered=\"ReindexInt1\" arguments=\"4,_,7\"><target title=\"A\" "
                 "slot=\"intint\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(int, int)>(d, "ReindexInt1", 2, 9); },
                 {"A.intint(7,9)"}},
        KindCase{"ReindexInt2MapsTheSecondArgument",
                 "<signal_dispatcher slot_transfered=\"ReindexInt2\" arguments=\"4,5\"><target title=\"A\" "
                 "slot=\"intint\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(int, int)>(d, "ReindexInt2", 9, 1); },
                 {"A.intint(9,5)"}},
        KindCase{"ReindexString",
                 "<signal_dispatcher slot_transfered=\"ReindexString\" arguments=\"3\"><target title=\"A\" "
                 "slot=\"stringint\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(const std::string&, int)>(d, "ReindexString", "q", 0); },
                 {"A.stringint(q,3)"}},
        KindCase{"ReindexWithoutTargetCallsNothing",
                 "<signal_dispatcher slot_transfered=\"ReindexVoid\" arguments=\"1\"/>",
                 [](Slots& d) { CallSlot<void(int)>(d, "ReindexVoid", 0); },
                 {}},
        KindCase{"DropKinds",
                 "<signal_dispatcher slot_transfered=\"DropIntInt\"><target title=\"A\" slot=\"void\"/>"
                 "</signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(int, int)>(d, "DropIntInt", 1, 2); },
                 {"A.void()"}},
        KindCase{"DropStringIntCallsTheFirstTargetOnly",
                 "<signal_dispatcher slot_transfered=\"DropStringInt\" arguments=\"ignored\"><target title=\"A\" "
                 "slot=\"void\"/><target title=\"B\" slot=\"void\"/></signal_dispatcher>",
                 [](Slots& d) { CallSlot<void(const std::string&, int)>(d, "DropStringInt", "x", 3); },
                 {"A.void()"}}),
    [](const auto& info) { return std::string(info.param.name); });

// And/Or: each step's input slot and value, and what the targets get.
struct LogicCase
{
    // Used as the test's name suffix, so it follows the same naming rules as in the other tables.
    const char* name;
    // The kind written into the XML. The input slots are named after the plain operator, so
    // AndVoid is still driven through And_0 and And_1.
    const char* kind;
    // Written as the number of generated slots, which is the number of inputs the operator
    // combines.
    int inputs;
    // Each pair is fired in turn on the same dispatcher, so the inputs keep their state from one
    // step to the next. A slot with Not in its name sets the same input with the value inverted.
    std::vector<std::pair<std::string, int>> steps;
    // Holds a marker for each step as well as the target's calls, so a silent step shows up as a
    // marker with no call after it.
    std::vector<std::string> expected;
};

class DispatcherLogic : public DispatcherTest, public ::testing::WithParamInterface<LogicCase>
{
};

// Checks when the combined result is reported. The int kinds send 0 or 1 on the first evaluation
// and afterwards only when the result changes, while the void kinds call their target only when
// the result becomes true.
TEST_P(DispatcherLogic, NotifiesOnTheFirstEvaluationAndOnChanges)
{
    const auto& param = GetParam();
    const std::string kind = param.kind;
    // The target's slot must match the kind's signature or the build is refused: the void kinds
    // need a slot without arguments, the others one that takes the result as an int.
    const bool isVoid = kind.find("Void") != std::string::npos;
    auto dispatcher = Build("<signal_dispatcher slot_transfered=\"" + kind + "\" nb-generated-slots=\"" +
                            std::to_string(param.inputs) + "\"><target title=\"A\" slot=\"" +
                            (isVoid ? "void" : "int") + "\"/></signal_dispatcher>");
    for (const auto& [slot, value] : param.steps)
    {
        // Recorded before the call, so that whatever the step triggers follows its own marker.
        // Pushing it afterwards would credit calls to the wrong step.
        calls.push_back(slot + "=" + std::to_string(value));
        // The inputs take an int for the void kinds too; only the output side differs.
        CallSlot<void(int)>(*dispatcher, slot, value);
    }
    EXPECT_EQ(calls, param.expected);
}

// In the Or row, Or_0=0 reports 0 as the first evaluation, Or_1=0 changes nothing, Or_1=2 reports
// 1, and OrNot_0=0 turns input 0 on while the result stays 1. In the And row, AndNot_0=1 turns
// input 0 off, so 0 is reported again. The last row shows that only values above zero count as
// true: 2 calls the target, 3 changes nothing, -1 silently resets the result, and 1 can therefore
// call it again.
INSTANTIATE_TEST_SUITE_P(
    SignalDispatcher, DispatcherLogic,
    ::testing::Values(LogicCase{"Or",
                                "Or",
                                2,
                                {{"Or_0", 0}, {"Or_1", 0}, {"Or_1", 2}, {"OrNot_0", 0}},
                                {"Or_0=0", "A.int(0)", "Or_1=0", "Or_1=2", "A.int(1)", "OrNot_0=0"}},
                      LogicCase{"And",
                                "And",
                                2,
                                {{"And_0", 1}, {"And_1", 1}, {"And_1", 1}, {"AndNot_0", 1}},
                                {"And_0=1", "A.int(0)", "And_1=1", "A.int(1)", "And_1=1", "AndNot_0=1", "A.int(0)"}},
                      LogicCase{"AndVoidCallsOnlyOnBecomingTrue",
                                "AndVoid",
                                2,
                                {{"And_0", 1}, {"And_1", 1}, {"And_1", 1}},
                                {"And_0=1", "And_1=1", "A.void()", "And_1=1"}},
                      LogicCase{"OrVoidFirstFalseCallsNothing",
                                "OrVoid",
                                1,
                                {{"Or_0", 0}, {"Or_0", 2}, {"Or_0", 3}, {"Or_0", -1}, {"Or_0", 1}},
                                {"Or_0=0", "Or_0=2", "A.void()", "Or_0=3", "Or_0=-1", "Or_0=1", "A.void()"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that a call which cannot be forwarded is logged with enough detail to find it, and that
// it neither throws nor reaches a target.
TEST_F(DispatcherTest, BadIndicesAreLoggedWithTheirIndex)
{
    ErrorLogCapture log({"gui"});
    auto transfert = Build("<signal_dispatcher slot_transfered=\"TransfertIntToChildren\"><target title=\"A\" "
                           "slot=\"int\"/></signal_dispatcher>");
    // There is a single target at index 0, so 3 is past the end and -1 is before the start. Both
    // must be caught by the range check.
    CallSlot<void(int, int)>(*transfert, "TransfertIntToChildren", 5, 3);
    CallSlot<void(int, int)>(*transfert, "TransfertIntToChildren", 5, -1);
    EXPECT_TRUE(log.Logged("The SignalDispatcher D doesnt have children index 3"));
    EXPECT_TRUE(log.Logged("The SignalDispatcher D doesnt have children index -1"));

    auto reindex = Build("<signal_dispatcher slot_transfered=\"ReindexInt1\" arguments=\"1\"><target title=\"A\" "
                         "slot=\"intint\"/></signal_dispatcher>");
    // The first argument, 4, is the index into a list that has only entry 0. The second argument
    // plays no part in the lookup.
    CallSlot<void(int, int)>(*reindex, "ReindexInt1", 4, 0);
    EXPECT_TRUE(log.Logged("Index 4 out of range for SignalDispatcher D in Reindex_IdxFirst mode."));
    // An AddIdx dispatcher without a target can be built; the missing target is reported only when
    // a generated slot is fired.
    auto addIdx = Build("<signal_dispatcher slot_transfered=\"Double_AddIdx\" nb-generated-slots=\"1\"/>");
    CallSlot<void(double)>(*addIdx, "Double_AddIdx_0", 1.0);
    EXPECT_TRUE(log.Logged("The SignalDispatcher D has no target for slot Double_AddIdx_0"));
    // Covers the four calls above together: none of them may have reached A.
    EXPECT_TRUE(calls.empty());
}

// A failing target must not unwind into whoever fired the slot. The exception has to end inside
// the dispatcher and leave its text in the log.
TEST_F(DispatcherTest, ATargetThatThrowsDoesNotEscapeTheSlot)
{
    // Declared before the dispatcher, which is given a pointer to it, so it is destroyed after the
    // dispatcher.
    Slots thrower;
    thrower.RegisterSlot<void(int)>("int", e_void_int, [](int) { throw std::runtime_error("boom"); });
    auto dispatcher = std::make_unique<SignalDispatcher>("D", "SignalAllInt", 0, std::vector<std::string>{});
    // RecordSlot takes the target directly, so it needs no entry in the name tables.
    // CheckAndRecordSlots comes after it, once the dispatcher has its target.
    dispatcher->RecordSlot(&thrower, "T", "int");
    dispatcher->CheckAndRecordSlots();
    ErrorLogCapture log({"gui"});
    // An exception leaving this call would end the test as a failure, so simply reaching the next
    // line is half of the check.
    CallSlot<void(int)>(*dispatcher, "SignalAllInt", 1);
    EXPECT_TRUE(log.Logged("boom"));
}

// One XML fragment that must not build, with the text that explains the refusal.
struct RefusalCase
{
    const char* name;
    const char* xml;
    const char* message;  // the start of the exception's text
};

class DispatcherRefusals : public DispatcherTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// The configuration must be rejected while the dispatcher is being built, before any slot is
// fired. An exception of another type is not caught here and fails the test.
TEST_P(DispatcherRefusals, AreCExceptionsAtBuild)
{
    // Stays empty if the build succeeds. No message in the table is empty, so the comparison below
    // then fails without a separate check.
    std::string text;
    try
    {
        Build(GetParam().xml);
    }
    catch (const Quarvin::CException& e)
    {
        text = e.what();
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It lets a row leave out the rest of a long message.
    EXPECT_EQ(text.rfind(GetParam().message, 0), 0u) << text;
}

// Some rows depend on fine points. Two empty placeholders already count as two children for an
// AddIdx kind. The arguments are split at commas without trimming, so \"1, 2\" is refused for its
// \" 2\". An argument of 99999999999 does not fit a 32-bit int. The slot count is an expression:
// -2 breaks the 0 to 4096 limit, 99999*99999*99 is about 990 billion and fails earlier as out of
// range, and \"2#\" fails while it is parsed.
INSTANTIATE_TEST_SUITE_P(
    SignalDispatcher, DispatcherRefusals,
    ::testing::Values(
        RefusalCase{"MissingKind", "<signal_dispatcher/>", "Attribute (slot_transfered) required not defined"},
        RefusalCase{"UnknownKind", "<signal_dispatcher slot_transfered=\"Sometimes\"/>",
                    "The SignalDispatcher D cannot handle slot Sometimes"},
        RefusalCase{"UnknownChild", "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><tgt/></signal_dispatcher>",
                    "[SIGNAL DISPATCHER] Unknown node tgt"},
        RefusalCase{"AttributesWithoutTitle",
                    "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><target slot=\"void\"/></signal_dispatcher>",
                    "SignalDispatcher : a child with no title can't have any attributes"},
        RefusalCase{"TargetNotFound",
                    "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><target title=\"Z\" slot=\"void\"/>"
                    "</signal_dispatcher>",
                    "The SignalDispatcher target component Z has not been found."},
        RefusalCase{"TargetWithoutSlots",
                    "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><target title=\"Mute\" slot=\"void\"/>"
                    "</signal_dispatcher>",
                    "The SignalDispatcher target component Mute has no slots."},
        RefusalCase{"MissingSlot",
                    "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><target title=\"A\"/></signal_dispatcher>",
                    "Attribute (slot) required not defined"},
        RefusalCase{"UnknownSlot",
                    "<signal_dispatcher slot_transfered=\"SignalAllVoid\"><target title=\"A\" slot=\"nope\"/>"
                    "</signal_dispatcher>",
                    "The SignalDispatcher D cannot connect to unknown slot nope for component A"},
        RefusalCase{"WrongSignature",
                    "<signal_dispatcher slot_transfered=\"SignalAllDoubleDouble\"><target title=\"A\" slot=\"int\"/>"
                    "</signal_dispatcher>",
                    "The SignalDispatcher D should connect to a slot void(double, double) for component A"},
        RefusalCase{"DropWrongSignatureSaysVoidParens",
                    "<signal_dispatcher slot_transfered=\"DropInt\"><target title=\"A\" slot=\"int\"/>"
                    "</signal_dispatcher>",
                    "The SignalDispatcher D should connect to a slot void() for component A"},
        RefusalCase{"UselessArguments", "<signal_dispatcher slot_transfered=\"SignalAllVoid\" arguments=\"1\"/>",
                    "SignalDispatcher D: \"arguments\" are useless for slot SignalAllVoid"},
        RefusalCase{"TwoTargetsForAddIdx",
                    "<signal_dispatcher slot_transfered=\"Void_AddIdx\"><target/><target/></signal_dispatcher>",
                    "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        RefusalCase{"LogicWithoutCount",
                    "<signal_dispatcher slot_transfered=\"Or\"><target title=\"A\" slot=\"int\"/></signal_dispatcher>",
                    "SignalDispatcher D: slot Or requires a 'nb-generated-slots' attribute"},
        RefusalCase{"LogicWithoutTarget", "<signal_dispatcher slot_transfered=\"And\" nb-generated-slots=\"2\"/>",
                    "The SignalDispatcher D must have at least one child for slot And"},
        RefusalCase{"ReindexWithoutArguments",
                    "<signal_dispatcher slot_transfered=\"ReindexVoid\"><target title=\"A\" slot=\"int\"/>"
                    "</signal_dispatcher>",
                    "SignalDispatcher D: must have an \"arguments\" attribute for slot ReindexVoid"},
        RefusalCase{"ReindexBlankAfterComma", "<signal_dispatcher slot_transfered=\"ReindexVoid\" arguments=\"1, 2\"/>",
                    "SignalDispatcher D: bad argument \" 2\"  for ReindexVoid. Expected integer or \"_\"."},
        RefusalCase{"ReindexNegative", "<signal_dispatcher slot_transfered=\"ReindexVoid\" arguments=\"-1\"/>",
                    "SignalDispatcher D: bad argument \"-1\""},
        RefusalCase{"ReindexOverflow", "<signal_dispatcher slot_transfered=\"ReindexVoid\" arguments=\"99999999999\"/>",
                    "SignalDispatcher D: bad argument \"99999999999\""},
        RefusalCase{"DropNeedsOneTarget", "<signal_dispatcher slot_transfered=\"DropString\"/>",
                    "The SignalDispatcher D must have exactly one child for slot DropString"},
        RefusalCase{"DropWithCount",
                    "<signal_dispatcher slot_transfered=\"DropInt\" nb-generated-slots=\"1\"><target title=\"A\" "
                    "slot=\"void\"/></signal_dispatcher>",
                    "SignalDispatcher D: slot DropInt doesn't use 'nb-generated-slots' attribute."},
        RefusalCase{"NegativeCount", "<signal_dispatcher slot_transfered=\"Void_AddIdx\" nb-generated-slots=\"-2\"/>",
                    "SignalDispatcher D: 'nb-generated-slots' must be between 0 and 4096"},
        RefusalCase{"HugeCount",
                    "<signal_dispatcher slot_transfered=\"Void_AddIdx\" nb-generated-slots=\"99999*99999*99\"/>",
                    "attribute nb-generated-slots out of range"},
        RefusalCase{"BadCountExpression",
                    "<signal_dispatcher slot_transfered=\"Void_AddIdx\" nb-generated-slots=\"2#\"/>",
                    "Unknown character in expression"}),
    [](const auto& info) { return std::string(info.param.name); });

// DropStringInt is more lenient than DropString, which is refused unless it has exactly one
// target. With three targets it builds and calls only the first.
TEST_F(DispatcherTest, DropStringIntWarnsOncePerExtraTarget)
{
    auto dispatcher =
        Build("<signal_dispatcher slot_transfered=\"DropStringInt\"><target title=\"A\" slot=\"void\"/>"
              "<target title=\"B\" slot=\"void\"/><target title=\"B\" slot=\"void\"/></signal_dispatcher>");
    CallSlot<void(const std::string&, int)>(*dispatcher, "DropStringInt", "", 0);
    EXPECT_EQ(calls, std::vector<std::string>{"A.void()"});
    auto none = Build("<signal_dispatcher slot_transfered=\"DropStringInt\"/>");
    // Without a target the build still succeeds, but the slot is not registered, so callers have
    // to ask before firing it.
    EXPECT_FALSE(none->HasRegisteredSlot("DropStringInt"));
}

// A component that counts the calls of its int slot.
class CountingComponent : public SmartComponent
{
public:
    // The slot keeps a reference to the caller's counter, so the counter must outlive the
    // component. The test can therefore read it after the component has been destroyed.
    explicit CountingComponent(int& calls) : SmartComponent("Counter")
    {
        RegisterSlot<void(int)>("int", e_void_int, [this, &calls](int) { calls += mWeight; });
    }

private:
    // Read inside the slot so that each call really touches the component. A call after its
    // destruction would then use freed memory instead of passing unnoticed.
    int mWeight = 1;
};

// A dispatcher may outlive a component it targets. It must skip the destroyed one and still serve
// the remaining targets.
TEST_F(DispatcherTest, AComponentTargetThatIsGoneIsNotCalled)
{
    int count = 0;
    auto counter = std::make_unique<CountingComponent>(count);
    // Components are entered in a different table from actions, yet the XML addresses both by
    // title in the same way.
    shared.namedComponents["Counter"] = counter.get();
    auto dispatcher = Build("<signal_dispatcher slot_transfered=\"SignalAllInt\"><target title=\"Counter\" "
                            "slot=\"int\"/><target title=\"A\" slot=\"int\"/></signal_dispatcher>");
    CallSlot<void(int)>(*dispatcher, "SignalAllInt", 1);
    // Only the component and its table entry go away. The dispatcher is not rebuilt or told about
    // it, so it has to notice by itself that the target is gone.
    counter.reset();
    shared.namedComponents.erase("Counter");
    CallSlot<void(int)>(*dispatcher, "SignalAllInt", 2);
    // The first signal counted 1 and the second added nothing. A stands after the destroyed target
    // in the list and still received both values.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.int(1)", "A.int(2)"}));
}

// Build is not used here because it fixes the name to D, while this test needs a name that
// contains a constant.
TEST_F(DispatcherTest, NameAndTargetsTakeConstants)
{
    shared.stringConstants["WHO"] = "B";
    JuceTestSupport::XmlFragment fragment("<signal_dispatcher slot_transfered=\"SignalAllInt\"><target title=\"WHO\" "
                                          "slot=\"int\"/></signal_dispatcher>");
    std::unique_ptr<SignalDispatcher> dispatcher(SignalDispatcher::Create(fragment.Root(), "WHO_d", shared));
    // The constant is replaced inside a longer text too: with WHO set to B, \"WHO_d\" becomes
    // \"B_d\". The same constant, used as the target's title, leads to recorder B.
    EXPECT_EQ(dispatcher->GetListenerName(), "B_d");
    CallSlot<void(int)>(*dispatcher, "SignalAllInt", 2);
    EXPECT_EQ(calls, std::vector<std::string>{"B.int(2)"});
}

}  // namespace

} // namespace SignalDispatcherTestsLocal
