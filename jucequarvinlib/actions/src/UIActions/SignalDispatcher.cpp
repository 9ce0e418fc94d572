/*
 * Connects a signal to slots of other components or actions, changing its arguments on the way.
 * The XML node names a kind and lists targets; the kind's family decides how many targets,
 * generated slots and index arguments are allowed. Creation records the targets, checks them
 * against the kind, resolves their functions and then registers the dispatcher's own slots. An
 * arriving signal runs a registered lambda, which calls one target or all of them inside a wrapper
 * that logs exceptions. These lambdas capture this, so the dispatcher must stay at its address
 * while they can be called.
 */
#include "UIActions/SignalDispatcher.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

// Describes a kind by the slot its targets must offer, not by the slot the dispatcher itself
// registers. For Void_AddIdx the targets take void(int) while the generated slots are void().
// typeText appears in error messages only.
struct SignalDispatcher::SKind
{
    const char* name;
    Family family;
    ESignalSlotType targetType;
    const char* typeText;
};

namespace
{

using Kind = SignalDispatcher::Family;

// The order decides nothing but the lookup; names are unique.
constexpr std::array<std::tuple<const char*, Kind, ESignalSlotType, const char*>, 23> kKinds = {{
    {"TransfertVoidToChildren", Kind::Transfert, e_void_void, "void(void)"},
    {"TransfertIntToChildren", Kind::Transfert, e_void_int, "void(int)"},
    {"TransfertStringToChildren", Kind::Transfert, e_void_string, "void(string)"},
    {"Void_AddIdx", Kind::AddIdx, e_void_int, "void(int)"},
    {"String_AddIdx", Kind::AddIdx, e_void_string_int, "void(string,int)"},
    {"Double_AddIdx", Kind::AddIdx, e_void_double_int, "void(double,int)"},
    {"SignalAllVoid", Kind::SignalAll, e_void_void, "void(void)"},
    {"SignalAllInt", Kind::SignalAll, e_void_int, "void(int)"},
    {"SignalAllString", Kind::SignalAll, e_void_string, "void(string)"},
    {"SignalAllDoubleDouble", Kind::SignalAll, e_void_double_double, "void(double, double)"},
    {"SignalAllDouble", Kind::SignalAll, e_void_double, "void(double)"},
    {"And", Kind::Logic, e_void_int, "void(int)"},
    {"AndVoid", Kind::Logic, e_void_void, "void(void)"},
    {"Or", Kind::Logic, e_void_int, "void(int)"},
    {"OrVoid", Kind::Logic, e_void_void, "void(void)"},
    {"ReindexVoid", Kind::Reindex, e_void_int, "void(int)"},
    {"ReindexInt1", Kind::Reindex, e_void_int_int, "void(int,int)"},
    {"ReindexInt2", Kind::Reindex, e_void_int_int, "void(int,int)"},
    {"ReindexString", Kind::Reindex, e_void_string_int, "void(string,int)"},
    {"DropInt", Kind::Drop, e_void_void, "void()"},
    {"DropIntInt", Kind::Drop, e_void_void, "void()"},
    {"DropString", Kind::Drop, e_void_void, "void()"},
    {"DropStringInt", Kind::DropStringInt, e_void_void, "void()"},
}};

// A function of the signature of type that does nothing (placeholder targets).
boost::any DoNothing(ESignalSlotType type)
{
    // Each std::function type here must match the Sig that CallTarget is given for the kind,
    // because boost::any_cast finds a value by its exact type.
    switch (type)
    {
        case e_void_void: return std::function<void()>([] {});
        case e_void_int: return std::function<void(int)>([](int) {});
        case e_void_int_int: return std::function<void(int, int)>([](int, int) {});
        case e_void_int_float: return std::function<void(int, float)>([](int, float) {});
        case e_void_string: return std::function<void(const std::string&)>([](const std::string&) {});
        case e_void_string_string:
            return std::function<void(const std::string&, const std::string&)>(
                [](const std::string&, const std::string&) {});
        case e_void_string_int: return std::function<void(const std::string&, int)>([](const std::string&, int) {});
        case e_void_string_int_int:
            return std::function<void(const std::string&, int, int)>([](const std::string&, int, int) {});
        case e_void_double: return std::function<void(double)>([](double) {});
        case e_void_double_double: return std::function<void(double, double)>([](double, double) {});
        case e_void_double_int: return std::function<void(double, int)>([](double, int) {});
    }
    return {};
}

// Keeps empty items and does not trim: "1,,2" becomes "1", "" and "2", and text without a comma
// becomes one item. The result therefore has at least one item, even for empty text.
std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

DeclarativeUI::Slots* FindTargetSlots(const SShared& shared, const std::string& title)
{
    // Components win over actions of the same name, and a null component entry falls through to
    // the actions.
    if (const auto it = shared.namedComponents.find(title); it != shared.namedComponents.end() && it->second)
        return it->second;
    const auto it = shared.namedActions.find(title);
    if (it == shared.namedActions.end())
        throw CException("The SignalDispatcher target component " + title + " has not been found.", __FILE__, __LINE__);
    auto* slots = dynamic_cast<DeclarativeUI::Slots*>(it->second);
    if (!slots)
        throw CException("The SignalDispatcher target component " + title + " has no slots.", __FILE__, __LINE__);
    return slots;
}

}  // namespace

// Builds a dispatcher from its XML node, and throws on a missing kind, an unknown child node or an
// unresolved target. The caller owns the result.
SignalDispatcher* SignalDispatcher::Create(xml_tools::Node* element, const std::string& name, SShared& shared)
{
    using namespace UIBuilderUtils;
    const auto* kindAttribute = GetAttribute("slot_transfered", element);
    ThrowRequiredAttributeMissing(kindAttribute, __FILE__, __LINE__, "slot_transfered");
    const std::string kind = AttributeText(kindAttribute);

    int32_t generated = 0;
    if (const auto* count = GetAttribute("nb-generated-slots", element))
        generated = ConvertEvaluated<int32_t>(EvaluateAttribute(count, shared.numericConstants), "nb-generated-slots");

    std::vector<std::string> arguments;
    if (const auto* list = GetAttribute("arguments", element))
        arguments = SplitAtCommas(AttributeText(list));

    auto dispatcher = std::make_unique<SignalDispatcher>(ReplaceConstants(name, shared.stringConstants), kind,
                                                         generated, std::move(arguments));
    ForEachChildNode(element, shared, [&](xml_tools::Node* child) {
        const std::string childName = NodeName(child);
        if (childName != "target")
            throw CException("[SIGNAL DISPATCHER] Unknown node " + childName, "operator()", __LINE__);
        // A target element without attributes is a placeholder that keeps its place in the order.
        // With three targets of which the second is empty, index 2 still reaches the third and
        // index 1 does nothing.
        if (!child->first_attribute())
        {
            dispatcher->RecordSlot(nullptr, {}, {});
            return;
        }
        const auto* titleAttribute = child->first_attribute("title");
        if (!titleAttribute)
            throw CException("SignalDispatcher : a child with no title can't have any attributes", __FILE__, __LINE__);
        const std::string title = ReplaceConstants(AttributeText(titleAttribute), shared.stringConstants);
        DeclarativeUI::Slots* slots = FindTargetSlots(shared, title);
        const std::string slot = GetMandatoryAttributeString("", "slot", child, nullptr, shared);
        dispatcher->RecordSlot(slots, title, slot);
    });
    // Has to follow the last RecordSlot, since the target count is checked and the targets are
    // resolved here once.
    dispatcher->CheckAndRecordSlots();
    return dispatcher.release();
}

SignalDispatcher::SignalDispatcher(const std::string& name, const std::string& kind, int32_t generatedSlots,
                                   std::vector<std::string> arguments)
    : ISmartComponentListener(name),
      mSlotTransfered(kind),
      mNbGeneratedSlots(generatedSlots),
      mArguments(std::move(arguments))
{
}

// Appends a target whose function is still empty; CheckTargetSlots fills in type and function
// later. The position in mTargets is the index that the Transfert kinds select by.
void SignalDispatcher::RecordSlot(DeclarativeUI::Slots* target, const std::string& component, const std::string& slot)
{
    SDispatchTarget record;
    record.slots = target;
    // Notes whether the target is a component at all. CallTarget can then tell a component that is
    // gone, where owner has become null, from a target that is no component.
    if (auto* owner = dynamic_cast<juce::Component*>(target))
    {
        record.isComponent = true;
        record.owner = owner;
    }
    record.component = component;
    record.slot = slot;
    mTargets.push_back(std::move(record));
}

void SignalDispatcher::Refuse(const std::string& text, int line) const
{
    // Does not return. Callers rely on that, for example when CheckAndRecordSlots dereferences its
    // search result right after the check for a failed search.
    throw CException(text, "SignalDispatcher", line);
}

void SignalDispatcher::CheckNoArguments(const SKind& kind) const
{
    // An attribute that is present but empty still counts, as SplitAtCommas gives one item for it.
    if (!mArguments.empty())
        Refuse("SignalDispatcher " + Name() + ": \"arguments\" are useless for slot " + kind.name, __LINE__);
}

// Resolves each target to a callable function and requires its slot to have exactly the given
// type; nothing is converted. Later calls use the stored function and do not look the slot up by
// name.
void SignalDispatcher::CheckTargetSlots(ESignalSlotType type, const std::string& typeText)
{
    for (auto& target : mTargets)
    {
        if (!target.slots)
        {
            target.type = type;
            target.function = DoNothing(type);
            continue;
        }
        SSignalSlotEntry entry;
        if (!target.slots->GetSlot(target.slot, entry))
            Refuse("The SignalDispatcher " + Name() + " cannot connect to unknown slot " + target.slot +
                       " for component " + target.component,
                   __LINE__);
        if (entry.type != type)
            Refuse("The SignalDispatcher " + Name() + " should connect to a slot " + typeText + " for component " +
                       target.component,
                   __LINE__);
        target.type = entry.type;
        target.function = entry.value;
    }
}

// Turns the argument list into a table from incoming index to outgoing index, with an empty entry
// for "_". The list "3,_,0" maps 0 to 3 and 2 to 0, and index 1 is dropped.
void SignalDispatcher::ParseArguments(const SKind& kind)
{
    if (mArguments.empty())
        Refuse("SignalDispatcher " + Name() + ": must have an \"arguments\" attribute for slot " + kind.name, __LINE__);
    mIndexTable.clear();
    for (const auto& item : mArguments)
    {
        if (item == "_")
        {
            mIndexTable.emplace_back();
            continue;
        }
        int32_t value = 0;
        // from_chars alone would accept a leading minus, so the digit test is what refuses "-1".
        // Spaces and empty items fail it as well.
        const bool digits =
            !item.empty() && std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
        const auto result = std::from_chars(item.data(), item.data() + item.size(), value);
        // Digits that overflow an int are refused like any other bad item.
        if (!digits || result.ec != std::errc() || result.ptr != item.data() + item.size())
            Refuse("SignalDispatcher " + Name() + ": bad argument \"" + item + "\"  for " + kind.name +
                       ". Expected integer or \"_\".",
                   __LINE__);
        mIndexTable.emplace_back(value);
    }
}

// Validates the dispatcher and registers its slots. The steps are ordered so that a refusal in any
// check throws before a single slot has been registered.
void SignalDispatcher::CheckAndRecordSlots()
{
    const auto found = std::find_if(kKinds.begin(), kKinds.end(),
                                    [this](const auto& row) { return mSlotTransfered == std::get<0>(row); });
    if (found == kKinds.end())
        Refuse("The SignalDispatcher " + Name() + " cannot handle slot " + mSlotTransfered, __LINE__);
    const SKind kind{std::get<0>(*found), std::get<1>(*found), std::get<2>(*found), std::get<3>(*found)};
    // Checked ahead of the families because the count drives the registration loops and the size
    // of the logic states.
    if (mNbGeneratedSlots < 0 || mNbGeneratedSlots > kMaxGeneratedSlots)
        Refuse("SignalDispatcher " + Name() + ": 'nb-generated-slots' must be between 0 and " +
                   std::to_string(kMaxGeneratedSlots) + " (" + std::to_string(mNbGeneratedSlots) + ")",
               __LINE__);

    const auto atMostOne = [&] {
        if (mTargets.size() > 1)
            Refuse("The SignalDispatcher " + Name() + " cannot have more than one child for slot " + kind.name,
                   __LINE__);
    };
    const auto noGenerated = [&] {
        if (mNbGeneratedSlots != 0)
            Refuse("SignalDispatcher " + Name() + ": slot " + kind.name +
                       " doesn't use 'nb-generated-slots' attribute.",
                   __LINE__);
    };
    switch (kind.family)
    {
        case Family::Transfert:
        case Family::SignalAll:
            CheckNoArguments(kind);
            CheckTargetSlots(kind.targetType, kind.typeText);
            break;
        // Having no target is allowed too; a generated slot then logs an error when it is called.
        // With a count of 0 no slot is registered.
        case Family::AddIdx:
            CheckNoArguments(kind);
            atMostOne();
            CheckTargetSlots(kind.targetType, kind.typeText);
            break;
        case Family::Logic:
            CheckNoArguments(kind);
            CheckTargetSlots(kind.targetType, kind.typeText);
            if (mNbGeneratedSlots == 0)
                Refuse("SignalDispatcher " + Name() + ": slot " + kind.name +
                           " requires a 'nb-generated-slots' attribute",
                       __LINE__);
            if (mTargets.empty())
                Refuse("The SignalDispatcher " + Name() + " must have at least one child for slot " + kind.name,
                       __LINE__);
            break;
        case Family::Reindex:
            atMostOne();
            ParseArguments(kind);
            CheckTargetSlots(kind.targetType, kind.typeText);
            break;
        case Family::Drop:
            CheckNoArguments(kind);
            // The registered lambdas call mTargets.front() without a test, so exactly one target
            // must exist here.
            if (mTargets.size() != 1)
                Refuse("The SignalDispatcher " + Name() + " must have exactly one child for slot " + kind.name,
                       __LINE__);
            CheckTargetSlots(kind.targetType, kind.typeText);
            noGenerated();
            break;
        // Takes several targets; with none, the registration loop runs zero times and no slot is
        // registered.
        case Family::DropStringInt:
            CheckTargetSlots(kind.targetType, kind.typeText);
            noGenerated();
            break;
    }
    RegisterKindSlots(kind);
}

// Runs body before returning, so callers may capture by reference, and keeps its exceptions away
// from whoever sent the signal. The try block surrounds the whole body: when one target throws
// inside CallAll, the targets after it are not called for that signal.
template <typename F>
void SignalDispatcher::Guarded(const char* slotName, F&& body) const
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "SignalDispatcher:", __LINE__, " [ ", slotName, " ] ", Name(), ": ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "SignalDispatcher:", __LINE__, " [ ", slotName, " ] ", Name(),
                  ": unknown exception");
    }
}

// Calls a target's function through the signature Sig. Callers name Sig explicitly because the
// arguments alone do not give it: a std::string argument has to find a void(const std::string&).
template <typename Sig, typename... Args>
void SignalDispatcher::CallTarget(const SDispatchTarget& target, Args&&... args)
{
    if (target.isComponent && !target.owner)
        return;
    // A record of another signature is skipped without a word.
    if (const auto* function = boost::any_cast<std::function<Sig>>(&target.function); function && *function)
        (*function)(std::forward<Args>(args)...);
}

// Calls the targets in the order they were recorded. The arguments are passed on as lvalues, not
// forwarded, because every target needs them and a move could empty them for the second one.
template <typename Sig, typename... Args>
void SignalDispatcher::CallAll(Args&&... args) const
{
    for (const auto& target : mTargets)
        CallTarget<Sig>(target, args...);
}

const SignalDispatcher::SDispatchTarget* SignalDispatcher::FirstTarget(const std::string& slotName) const
{
    if (mTargets.empty())
    {
        CLog::Log("gui", CLog::kError, "SignalDispatcher:", __LINE__, " [ ", slotName, " ] The SignalDispatcher ",
                  Name(), " has no target for slot ", slotName);
        return nullptr;
    }
    return &mTargets.front();
}

const SignalDispatcher::SDispatchTarget* SignalDispatcher::TargetAt(int32_t index) const
{
    // Valid indexes run from 0 to the target count minus 1; any other one is logged and gives
    // null, which the callers treat as nothing to call.
    if (index < 0 || static_cast<std::size_t>(index) >= mTargets.size())
    {
        CLog::Log("gui", CLog::kError, "The SignalDispatcher ", Name(), " doesnt have children index ", index);
        return nullptr;
    }
    return &mTargets[static_cast<std::size_t>(index)];
}

// Distinguishes three outcomes. Null means no target or an index outside the table, which is
// logged; a pointer to an empty optional means "_", which is dropped silently; otherwise the
// optional holds the new index. A result that is not null also tells the callers that
// mTargets.front() exists.
const std::optional<int32_t>* SignalDispatcher::Reindexed(int32_t index, const char* mode) const
{
    if (mTargets.empty() || index < 0 || static_cast<std::size_t>(index) >= mIndexTable.size())
    {
        CLog::Log("gui", CLog::kError, "Index ", index, " out of range for SignalDispatcher ", Name(), " in ", mode,
                  " mode.");
        return nullptr;
    }
    return &mIndexTable[static_cast<std::size_t>(index)];
}

// Stores one input and sends the combined result if it changed. For And with two inputs, both 0 at
// the start: input 0 set to 1 gives false, and as nothing was evaluated yet 0 is sent; input 1 set
// to 5 gives true and sends 1; input 0 set to 2 is still true and sends nothing.
void SignalDispatcher::UpdateLogicResult(std::size_t input, int32_t value)
{
    mLogicStates[input] = value;
    // The last element holds the previous result, not an input, so the range stops one short of
    // the end.
    const auto inputsEnd = mLogicStates.end() - 1;
    const auto isTrue = [](int32_t v) { return v > 0; };
    const bool result = mIsAnd ? std::all_of(mLogicStates.begin(), inputsEnd, isTrue)
                               : std::any_of(mLogicStates.begin(), inputsEnd, isTrue);
    int32_t& stored = mLogicStates.back();
    // Returns when the result equals the stored one. kNotEvaluated is kept apart from a stored
    // false, so a first result of false gets past this test.
    if ((result && stored > 0) || (!result && stored <= 0 && stored != kNotEvaluated))
        return;
    // Written before the targets are called, so a target that sets an input again is compared with
    // the new result.
    stored = result ? 1 : 0;
    // The void kinds have no value to send, so they signal when the result becomes true and stay
    // quiet when it becomes false.
    if (!mLogicVoid)
        CallAll<void(int)>(stored);
    else if (result)
        CallAll<void()>();
}

// Registers two slots per input, for example And_0 and AndNot_0, which both write the same state
// element. AndVoid and OrVoid use the same slot names as And and Or; they differ in what the
// targets receive.
void SignalDispatcher::RegisterLogicSlots(const SKind& kind)
{
    const std::string kindName = kind.name;
    mIsAnd = kindName.rfind("And", 0) == 0;
    mLogicVoid = kind.targetType == e_void_void;
    const std::string prefix = mIsAnd ? "And" : "Or";
    for (int32_t i = 0; i < mNbGeneratedSlots; ++i)
    {
        const auto input = static_cast<std::size_t>(i);
        RegisterSlot<void(int)>(prefix + "_" + std::to_string(i), e_void_int, [this, input](int value) {
            Guarded("Logic", [&] { UpdateLogicResult(input, value); });
        });
        RegisterSlot<void(int)>(prefix + "Not_" + std::to_string(i), e_void_int, [this, input](int value) {
            Guarded("Logic", [&] { UpdateLogicResult(input, value == 0 ? 1 : 0); });
        });
    }
    // One element more than there are inputs, for the result. Inputs start as 0, so an And stays
    // false until each of them has been made true.
    mLogicStates.assign(static_cast<std::size_t>(mNbGeneratedSlots) + 1, 0);
    mLogicStates.back() = kNotEvaluated;
}

// Registers the dispatcher's own slots, by family and then by kind name. In the families that
// choose by name, the last else takes whatever name is left, so a kind added to kKinds needs its
// own branch here unless it shares that signature.
void SignalDispatcher::RegisterKindSlots(const SKind& kind)
{
    const std::string name = kind.name;
    switch (kind.family)
    {
        // The last argument selects the target and is not passed on: TransfertIntToChildren called
        // with (7, 2) sends 7 to the third target.
        case Family::Transfert:
            if (name == "TransfertVoidToChildren")
                RegisterSlot<void(int)>(name, e_void_int, [this](int index) {
                    Guarded("TransfertVoidToChildren", [&] {
                        if (const auto* target = TargetAt(index))
                            CallTarget<void()>(*target);
                    });
                });
            else if (name == "TransfertIntToChildren")
                RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int value, int index) {
                    Guarded("TransfertIntToChildren", [&] {
                        if (const auto* target = TargetAt(index))
                            CallTarget<void(int)>(*target, value);
                    });
                });
            else
                RegisterSlot<void(const std::string&, int)>(
                    name, e_void_string_int, [this](const std::string& text, int index) {
                        Guarded("TransfertStringToChildren", [&] {
                            if (const auto* target = TargetAt(index))
                                CallTarget<void(const std::string&)>(*target, text);
                        });
                    });
            break;
        case Family::AddIdx:
            // Slot i appends its own number to what it receives, so a call of Void_AddIdx_2 sends
            // 2 to the single target. The sender thus needs no index of its own.
            for (int32_t i = 0; i < mNbGeneratedSlots; ++i)
            {
                const std::string slotName = name + "_" + std::to_string(i);
                if (name == "Void_AddIdx")
                    RegisterSlot<void()>(slotName, e_void_void, [this, slotName, i] {
                        Guarded("Void_AddIdx", [&] {
                            if (const auto* target = FirstTarget(slotName))
                                CallTarget<void(int)>(*target, i);
                        });
                    });
                else if (name == "String_AddIdx")
                    RegisterSlot<void(const std::string&)>(
                        slotName, e_void_string, [this, slotName, i](const std::string& text) {
                            Guarded("String_AddIdx", [&] {
                                if (const auto* target = FirstTarget(slotName))
                                    CallTarget<void(const std::string&, int)>(*target, text, i);
                            });
                        });
                else
                    RegisterSlot<void(double)>(slotName, e_void_double, [this, slotName, i](double value) {
                        Guarded("Double_AddIdx", [&] {
                            if (const auto* target = FirstTarget(slotName))
                                CallTarget<void(double, int)>(*target, value, i);
                        });
                    });
            }
            break;
        case Family::SignalAll:
            if (name == "SignalAllVoid")
            {
                RegisterSlot<void()>(name, e_void_void,
                                     [this] { Guarded("SignalAllVoid", [&] { CallAll<void()>(); }); });
                break;
            }
            if (name == "SignalAllInt")
            {
                RegisterSlot<void(int)>(name, e_void_int, [this](int value) {
                    // Remembered ahead of the guarded call, so Reemit repeats the value even if a
                    // target threw while receiving it.
                    mLastInt = value;
                    mHasLastValue = true;
                    Guarded("SignalAllInt", [&] { CallAll<void(int)>(value); });
                });
                // Sends the last value to the targets again, and does nothing until one has
                // arrived.
                RegisterSlot<void()>("Reemit", e_void_void, [this] {
                    if (mHasLastValue)
                        Guarded("Reemit", [&] { CallAll<void(int)>(mLastInt); });
                });
            }
            else if (name == "SignalAllString")
            {
                RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
                    mLastString = text;
                    mHasLastValue = true;
                    Guarded("SignalAllString", [&] { CallAll<void(const std::string&)>(text); });
                });
                RegisterSlot<void()>("Reemit", e_void_void, [this] {
                    if (mHasLastValue)
                        Guarded("Reemit", [&] {
                            // A target may send a new text back: pass a copy.
                            const std::string text = mLastString;
                            CallAll<void(const std::string&)>(text);
                        });
                });
            }
            else if (name == "SignalAllDoubleDouble")
            {
                RegisterSlot<void(double, double)>(name, e_void_double_double, [this](double a, double b) {
                    mLastDoubles[0] = a;
                    mLastDoubles[1] = b;
                    mHasLastValue = true;
                    Guarded("SignalAllDoubleDouble", [&] { CallAll<void(double, double)>(a, b); });
                });
                RegisterSlot<void()>("Reemit", e_void_void, [this] {
                    if (mHasLastValue)
                        Guarded("Reemit", [&] { CallAll<void(double, double)>(mLastDoubles[0], mLastDoubles[1]); });
                });
            }
            else
            {
                RegisterSlot<void(double)>(name, e_void_double, [this](double value) {
                    mLastDouble = value;
                    mHasLastValue = true;
                    Guarded("SignalAllDouble", [&] { CallAll<void(double)>(value); });
                });
                RegisterSlot<void()>("Reemit", e_void_void, [this] {
                    if (mHasLastValue)
                        Guarded("Reemit", [&] { CallAll<void(double)>(mLastDouble); });
                });
            }
            break;
        case Family::Logic: RegisterLogicSlots(kind); break;
        case Family::Reindex:
            if (name == "ReindexVoid")
                RegisterSlot<void(int)>(name, e_void_int, [this](int index) {
                    Guarded("ReindexVoid", [&] {
                        // Null was already logged and an empty entry means "_"; both end here.
                        // With the table "3,_,0", index 2 sends 0 to the target.
                        if (const auto* mapped = Reindexed(index, "Reindex"); mapped && *mapped)
                            CallTarget<void(int)>(mTargets.front(), **mapped);
                    });
                });
            else if (name == "ReindexInt1")
                RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int index, int value) {
                    // The first argument is the index, the second passes unchanged: with the table
                    // "4,2", (1, 9) becomes (2, 9).
                    Guarded("ReindexInt1", [&] {
                        if (const auto* mapped = Reindexed(index, "Reindex_IdxFirst"); mapped && *mapped)
                            CallTarget<void(int, int)>(mTargets.front(), **mapped, value);
                    });
                });
            else if (name == "ReindexInt2")
                RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int value, int index) {
                    // Here the index comes last, so with the table "4,2" the call (9, 1) becomes
                    // (9, 2).
                    Guarded("ReindexInt2", [&] {
                        if (const auto* mapped = Reindexed(index, "Reindex"); mapped && *mapped)
                            CallTarget<void(int, int)>(mTargets.front(), value, **mapped);
                    });
                });
            else
                RegisterSlot<void(const std::string&, int)>(
                    name, e_void_string_int, [this](const std::string& text, int index) {
                        Guarded("ReindexString", [&] {
                            if (const auto* mapped = Reindexed(index, "Reindex"); mapped && *mapped)
                                CallTarget<void(const std::string&, int)>(mTargets.front(), text, **mapped);
                        });
                    });
            break;
        case Family::Drop:
            if (name == "DropInt")
                RegisterSlot<void(int)>(name, e_void_int, [this](int) {
                    Guarded("DropInt", [&] { CallTarget<void()>(mTargets.front()); });
                });
            else if (name == "DropIntInt")
                RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int, int) {
                    Guarded("DropIntInt", [&] { CallTarget<void()>(mTargets.front()); });
                });
            else
                RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string&) {
                    Guarded("DropString", [&] { CallTarget<void()>(mTargets.front()); });
                });
            break;
        case Family::DropStringInt:
            // One registration per target; the registry keeps the first and
            // warns about the others.
            for (std::size_t i = 0; i < mTargets.size(); ++i)
                RegisterSlot<void(const std::string&, int)>(
                    name, e_void_string_int, [this, i](const std::string&, int) {
                        // The target number is captured by value, as the loop is over by the time
                        // the slot is called.
                        Guarded("DropStringInt", [&] { CallTarget<void()>(mTargets[i]); });
                    });
            break;
    }
}

}  // namespace Quarvin::JuceQuarvinLib
