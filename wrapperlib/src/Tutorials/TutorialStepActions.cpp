// What a tutorial step sets up before it shows: its preset, its parameter
// values and the signals it sends to named widgets and actions; and the host
// name that picks the routing-help tutorial.
#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/SlotsByName.h"

#include "CLog.h"
#include "math/mapping/PotardMapping.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

using namespace DeclarativeUI;

// A signal name is this prefix followed by an entry of kTags, for example
// "__Internal_PreActionint_float". RegisterSignalImpl and SendPreSignal both build it this way, so
// the two must stay in step.
constexpr const char* kPreActionPrefix = "__Internal_PreAction";
// The position in this list is the numeric slot type: RegisterSignalImpl casts the index to
// ESignalSlotType, and SendPreSignal indexes with slot.type. Reordering the entries without the
// enum and kPartsNeeded would pair a name with the wrong signature.
constexpr std::array<const char*, 11> kTags = {"void",          "int",        "int_int",       "int_float",
                                               "string",        "string_string", "string_int", "string_int_int",
                                               "double",        "double_double", "double_int"};
// How many value parts a kind needs; -1: any number.
constexpr std::array<int, 11> kPartsNeeded = {-1, -2, 2, 2, -1, 2, 2, 3, -2, 2, 2};

// The line is passed in because __LINE__ has to be expanded where the message arises, not in here.
template <typename... Parts>
void LogAction(int line, const char* method, const Parts&... parts)
{
    CLog::Log("gui", CLog::kError, "TutorialStepActions.cpp:", line, " [ ", method, " ] ", parts...);
}

// Runs at scope end: a slot that throws must not leave its temporary
// connection behind.
template <typename F>
class ScopeExit
{
public:
    explicit ScopeExit(F f) : mF(std::move(f)) {}
    ~ScopeExit() { mF(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F mF;
};

// Decimal conversions as the standard ones read (leading blanks, longest
// valid prefix), but locale-free; no digits or out of range throws.
template <typename T>
T Convert(const std::string& text)
{
    // The number parser used below accepts neither leading blanks nor a plus sign, so both are
    // stepped over by hand. " +12abc" gives 12, and "3.7" read as an int gives 3.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The plus is skipped only when something other than a minus follows. "+-5" and a lone "+"
    // keep it and so fail as not a number.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    T value{};
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("value out of range: " + text);
    if (result.ec != std::errc())
        throw std::invalid_argument("not a number: " + text);
    return value;
}
int ToInt(const std::string& text)
{
    return Convert<int>(text);
}
float ToFloat(const std::string& text)
{
    return Convert<float>(text);
}
double ToDouble(const std::string& text)
{
    return Convert<double>(text);
}

// Carries a function signature as a type inside an empty value, so that the generic lambda in
// RegisterSignalImpl can deduce it from an ordinary argument.
template <typename S>
struct Tag
{
    using type = S;
};

// The holder has forgotten its type, so Sig must be exactly the signature RegisterSignalImpl
// stored at that index; nothing checks this at run time. The holder must not be null.
template <typename Sig>
boost::signals2::signal<Sig>& SignalOf(std::shared_ptr<void>& holder)
{
    return *static_cast<boost::signals2::signal<Sig>*>(holder.get());
}

}  // namespace

const char* TutorialAction::SignatureTag(int32_t type)
{
    return type >= 0 && type < static_cast<int32_t>(kTags.size()) ? kTags[static_cast<std::size_t>(type)] : "";
}

// Creates the pre-action signal on request: the name is compared with the prefix plus each tag,
// and the matching index selects the signature. False means the name is not one of these signals
// and nothing was registered.
bool TutorialAction::RegisterSignalImpl(const std::string& name)
{
    for (std::size_t i = 0; i < kTags.size(); ++i)
    {
        if (name != std::string(kPreActionPrefix) + kTags[i])
            continue;
        const auto type = static_cast<ESignalSlotType>(i);
        auto make = [&](auto signature) {
            using Sig = typename decltype(signature)::type;
            auto signal = std::make_shared<boost::signals2::signal<Sig>>();
            RegisterSignal<Sig>(name, type, signal.get());
            // RegisterSignal was given just the raw pointer; this shared pointer is what keeps the
            // signal alive afterwards. Being made by make_shared, it still destroys the signal as
            // its real type although it is held as void.
            mPreActionSignals[i] = signal;
        };
        switch (type)
        {
            case e_void_void: make(Tag<void()>{}); break;
            case e_void_int: make(Tag<void(int)>{}); break;
            case e_void_int_int: make(Tag<void(int, int)>{}); break;
            case e_void_int_float: make(Tag<void(int, float)>{}); break;
            case e_void_string: make(Tag<void(const std::string&)>{}); break;
            case e_void_string_string: make(Tag<void(const std::string&, const std::string&)>{}); break;
            case e_void_string_int: make(Tag<void(const std::string&, int)>{}); break;
            case e_void_string_int_int: make(Tag<void(const std::string&, int, int)>{}); break;
            case e_void_double: make(Tag<void(double)>{}); break;
            case e_void_double_double: make(Tag<void(double, double)>{}); break;
            case e_void_double_int: make(Tag<void(double, int)>{}); break;
        }
        return true;
    }
    return false;
}

// Converts the parts to the types of the signature and fires the signal. SendPreSignal has already
// checked the number of parts, which is why they are indexed directly here. The conversions run
// while the arguments are evaluated, so a bad number throws before any slot is called.
bool TutorialAction::EmitPreSignal(int32_t type, const std::vector<std::string>& p, const std::string& whole)
{
    auto& holder = mPreActionSignals[static_cast<std::size_t>(type)];
    // The signal exists only once RegisterSignalImpl has been asked for its name; until then there
    // is nothing to fire.
    if (!holder)
        return false;
    switch (type)
    {
        case e_void_void: SignalOf<void()>(holder)(); break;
        case e_void_int: SignalOf<void(int)>(holder)(ToInt(p.at(0))); break;
        case e_void_int_int: SignalOf<void(int, int)>(holder)(ToInt(p[0]), ToInt(p[1])); break;
        case e_void_int_float: SignalOf<void(int, float)>(holder)(ToInt(p[0]), ToFloat(p[1])); break;
        // A string slot gets the text unsplit, so "a|b" arrives with its separator instead of
        // being cut to "a".
        case e_void_string: SignalOf<void(const std::string&)>(holder)(whole); break;
        case e_void_string_string:
            SignalOf<void(const std::string&, const std::string&)>(holder)(p[0], p[1]);
            break;
        case e_void_string_int: SignalOf<void(const std::string&, int)>(holder)(p[0], ToInt(p[1])); break;
        case e_void_string_int_int:
            SignalOf<void(const std::string&, int, int)>(holder)(p[0], ToInt(p[1]), ToInt(p[2]));
            break;
        case e_void_double: SignalOf<void(double)>(holder)(ToDouble(p.at(0))); break;
        case e_void_double_double: SignalOf<void(double, double)>(holder)(ToDouble(p[0]), ToDouble(p[1])); break;
        case e_void_double_int: SignalOf<void(double, int)>(holder)(ToDouble(p[0]), ToInt(p[1])); break;
        default: return false;
    }
    return true;
}

// Delivers one value to a named slot through a connection that lasts just for this call. The
// slot's own type decides how the text is split and converted. Failures are logged and give false,
// including exceptions thrown by the lookup, a conversion or the slot itself, as long as they
// derive from std::exception.
bool TutorialAction::SendPreSignal(const SignalSend& send)
{
    try
    {
        Slots* receiver = UIBuilderUtils::GetSlotsByName(mShared, send.mDest);
        // Empty parts vanish: "3||4" yields the same two parts as "3|4", while "a|" yields one and
        // is refused by a slot that takes two strings.
        const auto parts = Tutorials::SplitNonEmpty(send.mValue, '|');
        SSignalSlotEntry slot;
        if (!receiver->GetSlot(send.mSlot, slot))
        {
            LogAction(__LINE__, "SendPreSignal", "Tutorials - [SendPreSignal] slot doesn't exist : ", send.mSlot);
            return false;
        }
        const int32_t type = slot.type;
        // Slot types without a pre-action signal are passed over without a message and count as
        // success, so the step carries on. The test also keeps the table lookups below within
        // bounds.
        if (type < 0 || type > 10)
            return true;
        const auto failed = [&] {
            if (type == e_void_void)
                LogAction(__LINE__, "SendPreSignal", "Tutorials - [SendPreSignal] Couldn't send signal to : ",
                          send.mDest);
            else
                LogAction(__LINE__, "SendPreSignal", "Tutorials - [SendPreSignal] Couldn't send signal to",
                          send.mDest);
            return false;
        };
        // Positive counts must match exactly. -2 stands for at least one part, of which the first
        // is used; -1 accepts anything, even an empty value.
        const int needed = kPartsNeeded[static_cast<std::size_t>(type)];
        if (needed > 0 && static_cast<int>(parts.size()) != needed)
            return failed();
        // Convert before connecting, so that a bad value reaches no slot.
        if (needed == -2 && parts.empty())
            throw std::invalid_argument("no value to convert");
        const std::string signalName = std::string(kPreActionPrefix) + kTags[static_cast<std::size_t>(type)];
        SignalConnector connector(this, receiver);
        if (!connector.Connect(signalName, send.mSlot))
        {
            LogAction(__LINE__, "operator()", "Tutorials - [SendPreSignal] Couldn't connect signal ", signalName);
            return failed();
        }
        // Declared after the connector and the signal name, so it is destroyed before them and can
        // still use both, also while an exception is on its way to the handler below.
        ScopeExit disconnect([&] { connector.Disconnect(signalName, send.mSlot); });
        return EmitPreSignal(type, parts, send.mValue);
    }
    catch (const std::exception& e)
    {
        LogAction(__LINE__, "SendPreSignal", "Tutorials - [SendPreSignal] Slot destination doesn't exist ", e.what());
        return false;
    }
}

// Turns the value written in a tutorial into the position handed to SetValue. An unmapped value is
// taken as a position already and returned untouched; a mapped one is in the parameter's own units
// and goes through its discrete steps or its range.
float TutorialAction::PositionOf(const ParamSet& set)
{
    if (!set.mIsMapped)
        return set.mValue;
    auto* controller = GetParameterController(static_cast<uint32_t>(set.mParamId));
    const int32_t n = controller->GetNbDiscreteValues();
    if (n > 0)
    {
        // A single value would make the divisor below zero, and a value that is not finite has no
        // step.
        if (n == 1 || !std::isfinite(set.mValue))
            return 0.0f;
        // The value is a step index, spread evenly over 0 to 1: with 5 values, 2 gives 2/4 = 0.5,
        // and so does 2.9 after truncation.
        return static_cast<float>(std::trunc(set.mValue)) / static_cast<float>(n - 1);
    }
    const auto& mapping = controller->GetMapping();
    const float a = mapping.mMin;
    const float b = mapping.mMax;
    float x = 0.0f;
    // A non-linear scale receives the value as written, without the clamping and normalising of
    // the linear branch.
    if (mapping.mMappingPtr && mapping.mMappingPtr->IsNonLinearScale())
        x = set.mValue;
    else if (a != b)
    {
        // The bounds may be given in descending order, hence min and max for the clamp. From 20 to
        // 120, 45 gives 25/100 = 0.25, or 0.75 when flipped; from 10 down to 0, 2.5 gives -7.5/-10
        // = 0.75. Equal bounds skip this branch and leave x at 0, which avoids dividing by zero.
        const float v = std::clamp(set.mValue, std::min(a, b), std::max(a, b));
        x = (v - a) / (b - a);
    }
    float position = mapping.mMappingPtr ? mapping.mMappingPtr->Unmap(x) : x;
    if (mapping.mFlipped)
        position = 1.0f - position;
    // Needed before the clamp, which would let a NaN through.
    if (!std::isfinite(position))
        return 0.0f;
    return std::clamp(position, 0.0f, 1.0f);
}

// Applies a step in a fixed order: preset, parameter values, signals, so that the values are set
// on top of the loaded preset. A failed preset load stops everything after it, an unbound
// parameter is merely skipped, and the first failed signal ends the step with false; what was
// applied before stays applied. A step with nothing to set up succeeds.
bool TutorialAction::ExecuteAction(const Step* step)
{
    if (!step)
    {
        LogAction(__LINE__, "ExecuteAction", "Tutorials - [ExecuteAction] Action is null ");
        return false;
    }
    if (!step->mPreset.empty())
    {
        if (!mHost || !mHost->HasPresetBrowserController())
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        if (!mHost->LoadPreset(step->mPreset))
        {
            LogAction(__LINE__, "ExecuteAction", "Tutorials - [ExecuteAction] Couldn't load preset ", step->mPreset);
            return false;
        }
    }
    for (const auto& set : step->mParamSets)
    {
        const auto id = static_cast<uint32_t>(set.mParamId);
        // The binding would hand an unknown id to its first parameter.
        if (std::find(mBoundIds.begin(), mBoundIds.end(), id) == mBoundIds.end())
        {
            LogAction(__LINE__, "ExecuteAction", "Tutorials - [ExecuteAction] Parameter not bound, skipped: ", id);
            continue;
        }
        SetValue(id, false, PositionOf(set));
    }
    for (const auto& signal : step->mSignals)
        if (!SendPreSignal(signal))
            return false;
    return true;
}

// Follows the first bound parameter only, whose selected item names the host for the routing help.
// Changes of other parameters are ignored.
void TutorialAction::UpdateViewFromModel(uint32_t paramId)
{
    if (GetBindingCount() == 0 || paramId != GetParamIdFromIdx(0) || paramId == kNoParam)
        return;
    auto* controller = GetParameterController(paramId);
    const auto& items = controller->GetItemList();
    if (items.empty())
        return;
    // Maps the position to an item: with 4 items, 0.5 gives index 2, and 1.0 gives 4, which the
    // clamp brings back to 3. The empty list was ruled out above because size() - 1 would wrap
    // around.
    const float scaled = controller->GetValue() * static_cast<float>(items.size());
    const auto last = static_cast<float>(items.size() - 1);
    const std::size_t index =
        std::isfinite(scaled) ? static_cast<std::size_t>(std::clamp(std::trunc(scaled), 0.0f, last)) : 0;
    mHelpTutorialName = Tutorials::ReduceHostName(items[index]);
    if (mWidgets.listView)
        mWidgets.listView->RefreshRoutingHelp();
}

}  // namespace Quarvin::JuceQuarvinLib
