/*
 * Turns an int arriving at a slot into a prepared payload (a text, a colour, one or two ints),
 * taken from the child element at that index, and emits it on the signal that belongs to the
 * converter's type. GetTypeAndChildrenInfo parses and checks the table, Create builds the
 * converter around it, and Wire connects the optional source and destination. At run time the
 * slots registered in the constructor lead to ConvertValue, which picks the entry and hands it to
 * Emit. The constant variant shares all this, and its ConnectOutput also converts a fixed index.
 */
#include "UIActions/DiscreteConverters.h"

#include "UIActions/ActionLookup.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <array>
#include <cstdio>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{

// Both arrays are tied to EType by position: the index of a type name is cast to the enum, and the
// enum value then indexes kSignalNames. "int" sits at index 2, which selects "IntChanged". A new
// type needs an entry at the same place in each array and in the enum.
constexpr std::array<const char*, 5> kTypeNames = {"string", "color", "int", "string_int", "int_int"};
constexpr std::array<const char*, 5> kSignalNames = {"StringChanged", "ColorChanged", "IntChanged", "StringIntChanged",
                                                     "IntIntChanged"};

std::string ColourText(juce::Colour colour)
{
    // Eight hex digits with alpha first, plus the terminator: opaque red becomes FFFF0000.
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(colour.getARGB()));
    return text;
}

using Actions::FindSignals;
using Actions::FindSlots;

}  // namespace

void DiscreteSignalConverter::GetTypeAndChildrenInfo(xml_tools::Node* element, const std::string& name, SShared& shared,
                                                     EType& type, std::vector<SChildInfo>& children)
{
    using namespace UIBuilderUtils;
    children.clear();
    // The constant converter shares the signal converter's messages.
    const std::string prefix =
        NodeName(element) == "discrete_param_converter" ? "[discrete_param_converter] " : "[discrete_signal_converter] ";
    const auto* typeAttribute = GetAttribute("type", element);
    ThrowRequiredAttributeMissing(typeAttribute, __FILE__, __LINE__, "type");
    const std::string typeText = AttributeText(typeAttribute);
    const auto found = std::find_if(kTypeNames.begin(), kTypeNames.end(),
                                    [&](const char* candidate) { return typeText == candidate; });
    if (found == kTypeNames.end())
        throw CException(prefix + "Unknown type " + typeText, "GetTypeAndChildrenInfo", __LINE__);
    type = static_cast<EType>(found - kTypeNames.begin());

    const auto integer = [&](xml_tools::Node* child, const char* attribute) {
        return GetMandatoryAttributeInt("", attribute, child, nullptr, shared.numericConstants);
    };
    for (xml_tools::Node* child = element->first_node(); child; child = child->next_sibling())
    {
        // Text and comments between the elements are passed over and take no index.
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(child) != "child")
            throw CException(prefix + "Unknown node " + NodeName(child), "GetTypeAndChildrenInfo", __LINE__);
        SChildInfo entry;
        // An ignored child still takes a place in the table, so the children after it keep their
        // indexes; ConvertValue emits nothing for it. With the children A, ignored and B, the
        // value 2 gives B and the value 1 gives nothing.
        if (const auto* ignore = child->first_attribute("ignore");
            ignore && xml_tools::GetBoolAttributeWithConstants(ignore, "child", shared.numericConstants))
        {
            entry.ignore = true;
            for (const char* value : {"string", "int", "color"})
                if (child->first_attribute(value))
                    throw CException(prefix + "ignored child can't have a value." + name, "GetTypeAndChildrenInfo",
                                     __LINE__);
            children.push_back(entry);
            continue;
        }
        // Each type demands exactly the attributes its signal carries, so a missing one is refused
        // while the interface is built and not at the first conversion.
        switch (type)
        {
            case kString: entry.text = GetMandatoryAttributeString("", "string", child, nullptr, shared); break;
            case kColor:
            {
                // The colour is resolved once, here, and kept as ARGB text because ColorChanged
                // carries a string.
                const auto* colour = child->first_attribute("color");
                ThrowRequiredAttributeMissing(colour, __FILE__, __LINE__, "color");
                entry.colour =
                    ColourText(AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)));
                break;
            }
            case kInt: entry.int1 = integer(child, "int"); break;
            case kStringInt:
                entry.text = GetMandatoryAttributeString("", "string", child, nullptr, shared);
                entry.int1 = integer(child, "int");
                break;
            case kIntInt:
                entry.int1 = integer(child, "int1");
                entry.int2 = integer(child, "int2");
                break;
        }
        children.push_back(std::move(entry));
    }
}

const char* DiscreteSignalConverter::GetSignalName(int32_t type)
{
    // The type arrives as a plain int, so its range is checked before it is used as an index.
    if (type < 0 || type >= static_cast<int32_t>(kSignalNames.size()))
        throw CException("[discrete_signal_converter] Unknown type ", "GetSignalName", __LINE__);
    return kSignalNames[static_cast<std::size_t>(type)];
}

void DiscreteSignalConverter::Wire(DiscreteSignalConverter& converter, xml_tools::Node* element, SShared& shared)
{
    using namespace UIBuilderUtils;
    const std::string src = GetAttributeString("src", element, nullptr, "", shared);
    const std::string signal = GetAttributeString("signal", element, nullptr, "", shared);
    const std::string dest = GetAttributeString("dest", element, nullptr, "", shared);
    const std::string slot = GetAttributeString("slot", element, nullptr, "", shared);
    // Presence is tested on the attributes themselves, since an absent one and an empty one would
    // both read as an empty string above.
    const bool hasSrc = element->first_attribute("src") != nullptr;
    const bool hasSignal = element->first_attribute("signal") != nullptr;
    const bool hasDest = element->first_attribute("dest") != nullptr;
    const bool hasSlot = element->first_attribute("slot") != nullptr;
    // Comparing the two flags lets a pair be left out as a whole but refuses half a pair. A
    // converter may therefore be built with no source, no destination or neither.
    if (hasSrc != hasSignal)
        throw CException("[discrete converter] can't have attribute src without attribute signal.", __FILE__, __LINE__);
    if (hasDest != hasSlot)
        throw CException("[discrete converter] can't have attribute dest without attribute slot.", __FILE__, __LINE__);
    const std::string& name = converter.GetListenerName();
    if (hasSrc)
    {
        Signals* source = FindSignals(shared, src);
        if (!source)
            throw CException("Connector src (" + src + ") not found on component or listener", __FILE__, __LINE__);
        if (!converter.ConnectInput(source, signal))
            throw CException("Cannot connect signal " + signal + " from component  (" + src +
                                 ") to discrete converter (" + name + ")",
                             __FILE__, __LINE__);
    }
    if (hasDest)
    {
        Slots* target = FindSlots(shared, dest);
        if (!target)
            throw CException("Connector dest (" + dest + ") not found on component or listener", __FILE__, __LINE__);
        if (!converter.ConnectOutput(target, slot))
            throw CException("Cannot connect discrete converter (" + name + ") to slot " + slot + " for component (" +
                                 dest + ")",
                             __FILE__, __LINE__);
    }
}

DiscreteSignalConverter* DiscreteSignalConverter::Create(xml_tools::Node* element, const std::string& name,
                                                         SShared& shared)
{
    EType type = kString;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(element, name, shared, type, children);
    // Wire throws when an end is not found or cannot be connected; the unique_ptr then frees the
    // half-wired converter. Only after success is the ownership released to the caller.
    auto converter = std::make_unique<DiscreteSignalConverter>(name, type, std::move(children));
    Wire(*converter, element, shared);
    return converter.release();
}

DiscreteSignalConverter::DiscreteSignalConverter(const std::string& name, EType type, std::vector<SChildInfo> children)
    : ISmartComponentListener(name), mType(type), mChildren(std::move(children))
{
    RegisterSlot<void(int)>("Convert", e_void_int, [this](int value) { ConvertValue(value); });
    // With no value to pick an entry by, this slot runs through the whole table in order and emits
    // each entry that is not ignored. On an empty table it emits nothing, while "Convert" on a
    // string converter still sends the number as text.
    RegisterSlot<void()>("ConvertVoid", e_void_void, [this] {
        for (std::size_t i = 0; i < mChildren.size(); ++i)
            ConvertValue(static_cast<int32_t>(i));
    });
    // The new value comes first and the index second, and the signature follows the type of the
    // payload. The types with two parts get no such slot, so their entries stay as they were
    // parsed.
    if (mType == kString || mType == kColor)
        RegisterSlot<void(const std::string&, int)>(
            "ChangeChildValue", e_void_string_int, [this](const std::string& value, int index) {
                ChangeChild(index, "ChangeChildValue",
                            [&](SChildInfo& entry) { (mType == kString ? entry.text : entry.colour) = value; });
            });
    else if (mType == kInt)
        RegisterSlot<void(int, int)>("ChangeChildValue", e_void_int_int, [this](int value, int index) {
            ChangeChild(index, "ChangeChildValue", [&](SChildInfo& entry) { entry.int1 = value; });
        });
    // The five signals are registered whatever the type is, but a converter fires only the one
    // that matches mType. Connecting to another by name gets no calls.
    RegisterSignal("IntIntChanged", e_void_int_int, &mIntIntChanged);
    RegisterSignal("StringIntChanged", e_void_string_int, &mStringIntChanged);
    RegisterSignal("StringChanged", e_void_string, &mStringChanged);
    RegisterSignal("ColorChanged", e_void_string, &mColorChanged);
    RegisterSignal("IntChanged", e_void_int, &mIntChanged);
}

DiscreteSignalConverter::~DiscreteSignalConverter()
{
    // Incoming calls capture this object: end them before the members go.
    DisconnectAllIncoming();
}

void DiscreteSignalConverter::ChangeChild(int32_t index, const char* what,
                                          const std::function<void(SChildInfo&)>& change)
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. A bad
    // index is logged and leaves the table as it is.
    if (index < 0 || static_cast<std::size_t>(index) >= mChildren.size())
    {
        CLog::Log("gui", CLog::kError, "DiscreteConverters:", __LINE__, " [ ", what, " ] ", GetListenerName(),
                  ": no child index ", index, " (", mChildren.size(), " children)");
        return;
    }
    // Only the payload changes: an entry marked as ignored takes the new value but stays ignored.
    change(mChildren[static_cast<std::size_t>(index)]);
}

void DiscreteSignalConverter::Emit(const SChildInfo& entry)
{
    switch (mType)
    {
        case kString: mStringChanged(entry.text); break;
        case kColor: mColorChanged(entry.colour); break;
        case kInt: mIntChanged(entry.int1); break;
        case kStringInt: mStringIntChanged(entry.text, entry.int1); break;
        case kIntInt: mIntIntChanged(entry.int1, entry.int2); break;
    }
}

void DiscreteSignalConverter::ConvertValue(int32_t value)
{
    // A skin that wires an output back into "Convert" would recurse without end.
    if (mDepth >= kMaxDepth)
    {
        CLog::Log("gui", CLog::kError, "DiscreteConverters:", __LINE__, " [ ConvertValue ] ", GetListenerName(),
                  ": conversions nested ", mDepth, " deep, stopped");
        return;
    }
    ++mDepth;
    // Lowers the depth on each way out, the early return and an exception from a connected slot
    // included. Without it the count would creep up to kMaxDepth and block the conversions that
    // follow.
    struct Leave
    {
        int32_t& depth;
        ~Leave() { --depth; }
    } leave{mDepth};
    // Without entries a string converter turns an int into its text.
    if (mChildren.empty() && mType == kString)
        mStringChanged(std::to_string(value));
    // An empty table ends here as well: for the value 7, a string converter has by then already
    // sent "7". Other values outside the table are dropped without a log entry.
    if (value < 0 || static_cast<std::size_t>(value) >= mChildren.size())
        return;
    // A copy: a connected slot may change the entry while it is emitted.
    const SChildInfo entry = mChildren[static_cast<std::size_t>(value)];
    if (!entry.ignore)
        Emit(entry);
}

bool DiscreteSignalConverter::ConnectInput(Signals* source, const std::string& signalName)
{
    // The signal's own type picks the slot: one without arguments goes to "ConvertVoid", and
    // anything else goes to "Convert", which expects an int.
    const ESignalSlotType type = source->GetSignalType(signalName);
    return SignalConnector(source, this).Connect(signalName, type == e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectOutput(Slots* target, const std::string& slotName)
{
    // The signal follows from the converter's type, so the target slot has to take that payload: a
    // string for kString and kColor, a string and an int for kStringInt.
    return SignalConnector(this, target).Connect(GetSignalName(mType), slotName);
}

DiscreteConstantConverter* DiscreteConstantConverter::Create(xml_tools::Node* element, const std::string& name,
                                                             SShared& shared)
{
    EType type = kString;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(element, name, shared, type, children);
    const int32_t constant = UIBuilderUtils::GetMandatoryAttributeInt(
        "", "constant", element, nullptr, shared.numericConstants, static_cast<int32_t>(children.size()));
    // Zero is accepted and picks the first child, as the constant is an index into the table.
    if (constant < 0)
        throw CException(name + ": attribute constant must be positive.", __FILE__, __LINE__);
    auto converter = std::make_unique<DiscreteConstantConverter>(name, type, std::move(children), constant);
    Wire(*converter, element, shared);
    return converter.release();
}

bool DiscreteConstantConverter::ConnectOutput(Slots* target, const std::string& slotName)
{
    // The connection has to come first, because a signal emitted before it would not reach the
    // target. The conversion runs whatever the result was, and each further call emits again to
    // the targets connected earlier.
    const bool connected = DiscreteSignalConverter::ConnectOutput(target, slotName);
    ConvertValue(mConstant);
    return connected;
}

}  // namespace Quarvin::JuceQuarvinLib
