/*
 * Turns the XML mapping tree into the tables of a MappingConfig. LoadMappedParams walks blocks and
 * params recursively and builds the full names; for each param ReadParamElement adds a family,
 * sizes its pages and has LoadDefaultParams fill them with destinations, conditions and the links
 * and display names that go with them. One ReadBudget is handed down through the calls, so block
 * repeats and "for" loops draw on the same allowance. Errors take two routes, a logged message
 * with a false result or an exception, and in both cases config keeps what was read before.
 */
#include "Macros/MappingFileReader.h"

#include "CException.h"
#include "CLog.h"
#include "NumberText.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "ReadBudget.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Quarvin::WrapperLib
{
namespace
{

// ReadParamElement accepts an entry without destinations for this instrument index; for the others
// an empty entry makes the load fail.
constexpr int32_t kInstrumentWithoutDefaults = 60;
// Pages of a per-slot family: far more slots than the plug-in has.
constexpr int64_t kMaxSlotPages = 1024;

const xml_tools::Attribute* Attr(const xml_tools::Node* node, const char* name)
{
    return node->first_attribute(name);
}

// A null attribute gives an empty string, so a caller that must tell absent from empty has to test
// the pointer. The length is passed along, so the value need not end in a zero.
std::string Text(const xml_tools::Attribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The fallback stands in only for an absent attribute; one that is present but empty gives an
// empty string.
std::string TextOr(const xml_tools::Node* node, const char* name, const std::string& fallback = {})
{
    const auto* attribute = Attr(node, name);
    return attribute ? Text(attribute) : fallback;
}

std::string RequiredText(const xml_tools::Node* node, const char* name)
{
    const auto* attribute = Attr(node, name);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, name);
    return Text(attribute);
}

std::string NodeName(const xml_tools::Node* node)
{
    return std::string(node->name(), node->name_size());
}

// Like std::stof, but the same under every process locale.
float ToFloat(const std::string& text)
{
    size_t used = 0;
    const float value = ReadFloat(text, &used);
    // Only a text from which nothing was read is refused here; characters left over after a number
    // are not checked. The two exception types are those std::stof throws.
    if (used == 0)
        throw std::invalid_argument("stof");
    if (std::isinf(value))
        throw std::out_of_range("stof");
    return value;
}

// The search goes on behind the inserted text, so a replacement that contains the search string is
// not expanded again. The search string must not be empty: it would match at every position and
// the loop would not end.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    for (size_t pos = text.find(search); pos != std::string::npos; pos = text.find(search, pos + replacement.size()))
        text.replace(pos, search.size(), replacement);
}

// An index of -1 means there is none, and its placeholder stays in the text. "LIDX_IDX2" with 3
// and 5 becomes "L3_5"; without a second index the IDX inside IDX2 is replaced too, giving
// "L3_32".
std::string Substitute(std::string text, int32_t idx, int32_t idx2)
{
    // IDX2 first, so that it is never read as IDX followed by 2.
    if (idx2 != -1)
        ReplaceAll(text, "IDX2", std::to_string(idx2));
    if (idx != -1)
        ReplaceAll(text, "IDX", std::to_string(idx));
    return text;
}

void ReadFloatIf(const xml_tools::Node* node, const char* name, float& field)
{
    if (const auto* attribute = Attr(node, name))
        field = ToFloat(Text(attribute));
}

void ThrowBadFor(const char* file, int line)
{
    throw CException("[XML] Mapping : For Node bad formed (from and to are mandatory)", file, line);
}

// An index of the file as an int32_t, or a clear error.
int32_t ReadIndex(const xml_tools::Node* node, const char* name, const char* what)
{
    // Read as 64 bits and compared before the cast, so a value too large for int32_t raises an
    // error instead of wrapping into a valid-looking index.
    const int64_t value = ReadWholeInteger(Text(Attr(node, name)), std::string(what) + " " + name);
    if (value < INT32_MIN || value > INT32_MAX)
        THROW_CEXCEPTION(std::string("[XML] Mapping : ") + what + " " + name + " out of range: " + std::to_string(value));
    return static_cast<int32_t>(value);
}

// Runs visit for idx = from .. to of a "for" element; the passes come out of
// the load's budget before the first one.
template <typename Visit>
void ForEachIndex(const xml_tools::Node* loop, ReadBudget& budget, Visit&& visit)
{
    const int32_t from = ReadIndex(loop, "from", "for");
    const int32_t to = ReadIndex(loop, "to", "for");
    // A reversed range is an empty loop, not an error, and costs nothing.
    if (to < from)
        return;
    // Both ends are included, so 1 to 4 costs 4. The subtraction is done in 64 bits because the
    // distance between two int32_t values can exceed int32_t.
    budget.Spend(static_cast<uint64_t>(int64_t(to) - from + 1), "[XML] Mapping : for");
    // The counter is 64 bits wide so that the loop still ends when "to" is INT32_MAX. A pass with
    // index -1 leaves IDX unreplaced, since Substitute takes -1 as no index.
    for (int64_t idx = from; idx <= to; ++idx)
        visit(static_cast<int32_t>(idx));
}

} // namespace

// The lambdas capture nothing, so the returned lookups do not depend on the lifetime of any object
// here.
InstrumentNames CatalogueInstrumentNames()
{
    InstrumentNames names;
    names.mIndexFromName = [](const std::string& name) { return JuceQuarvinLib::GetInstrumentIndexFromName(name); };
    names.mIndexFromDisplayName = [](const std::string& name) {
        return JuceQuarvinLib::GetInstrumentIndexFromDisplayName(name);
    };
    names.mNameFromIndex = [](int32_t index) { return JuceQuarvinLib::GetInstrumentName(index); };
    return names;
}

// Only attributes that are present overwrite a field, which lets a condition start from its
// destination's range and change just a part of it. The values stay text here; nothing is parsed
// as a number. Returns the number of steps the range then holds.
int32_t ReadDestinationRange(const xml_tools::Node* element, SDestinationRange& range)
{
    const std::pair<const char*, std::string*> texts[] = {
        {"min", &range.mMin},         {"max", &range.mMax},         {"env_ymin", &range.mEnvYMin},
        {"env_xmid", &range.mEnvXMid}, {"env_ymid", &range.mEnvYMid}, {"env_ymax", &range.mEnvYMax}};
    for (const auto& [name, field] : texts)
        if (const auto* attribute = Attr(element, name))
            *field = Text(attribute);
    // Steps are numbered from 1 without gaps: with env_step1 and env_step3 only the first is read.
    // They are added behind those the range already holds, and the limit counts both.
    for (int32_t n = 1;; ++n)
    {
        const std::string name = "env_step" + std::to_string(n);
        const auto* attribute = Attr(element, name.c_str());
        if (!attribute)
            break;
        range.mSteps.push_back(Text(attribute));
        // Leaves as soon as the limit is passed, so that an oversized list is not read to its end
        // before the error below.
        if (range.mSteps.size() > static_cast<size_t>(kMaxEnvelopeSteps))
            break;
    }
    if (range.mSteps.size() > static_cast<size_t>(kMaxEnvelopeSteps))
        THROW_CEXCEPTION("Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
                         "gui-macro.xml and macro-internal-params.xml");
    return static_cast<int32_t>(range.mSteps.size());
}

// Fills condition from an element that has both "if" and "param"; false means the element is no
// usable condition. By then some fields may already be set, so the caller must drop the object, as
// ReadDestination does.
bool ReadDestinationCondition(const xml_tools::Node* element, SDestinationCondition& condition, int32_t idx,
                              int32_t idx2)
{
    const auto* ifAttr = Attr(element, "if");
    const auto* paramAttr = Attr(element, "param");
    if (!ifAttr || !paramAttr)
        return false;
    condition.mIf = Substitute(Text(ifAttr), idx, idx2);
    condition.mParam = Substitute(Text(paramAttr), idx, idx2);

    const std::pair<const char*, float*> primary[] = {{"discrete_value", &condition.mDiscreteValue},
                                                      {"not_discrete_value", &condition.mNotDiscreteValue},
                                                      {"value", &condition.mValue},
                                                      {"greater_than", &condition.mGreaterThan},
                                                      {"less_than", &condition.mLessThan}};
    // At most one primary test counts, the first in the order of the table: an element with both
    // "value" and "less_than" is tested on "value" alone. The order of the table is therefore part
    // of the file format.
    bool tested = false;
    for (const auto& [name, field] : primary)
        if (const auto* attribute = Attr(element, name))
        {
            *field = ToFloat(Text(attribute));
            tested = true;
            break;
        }
    // The presence of sample_active is enough; its text is not read, so "0" turns it on as well.
    if (!tested && Attr(element, "sample_active"))
    {
        condition.mSampleActive = true;
        tested = true;
    }
    // Without a test only the literal "1" is accepted, as a condition that needs none. The
    // comparison comes after the substitution, so "IDX" in the pass with index 1 qualifies too.
    if (!tested && condition.mIf != "1")
        return false;

    condition.mDisplayName = TextOr(element, "display_name");
    // Unlike the primary tests, all the "and" limits present are read, so a lower and an upper
    // bound can be combined. The second group is looked at only inside the first: and2_if without
    // and_if has no effect.
    if (const auto* andIf = Attr(element, "and_if"))
    {
        condition.mAndIf = Substitute(Text(andIf), idx, idx2);
        ReadFloatIf(element, "and_discrete_value", condition.mAndDiscreteValue);
        ReadFloatIf(element, "and_not_discrete_value", condition.mAndNotDiscreteValue);
        ReadFloatIf(element, "and_value", condition.mAndValue);
        ReadFloatIf(element, "and_not_value", condition.mAndNotValue);
        ReadFloatIf(element, "and_greater_than", condition.mAndGreaterThan);
        ReadFloatIf(element, "and_less_than", condition.mAndLessThan);
        if (const auto* and2If = Attr(element, "and2_if"))
        {
            condition.mAnd2If = Substitute(Text(and2If), idx, idx2);
            ReadFloatIf(element, "and2_discrete_value", condition.mAnd2DiscreteValue);
            ReadFloatIf(element, "and2_not_discrete_value", condition.mAnd2NotDiscreteValue);
            ReadFloatIf(element, "and2_value", condition.mAnd2Value);
            ReadFloatIf(element, "and2_not_value", condition.mAnd2NotValue);
        }
    }
    condition.mElseParam = Substitute(TextOr(element, "else_param"), idx, idx2);
    // An else_display_name that is present but empty is kept as empty. Only when it is absent does
    // the else parameter take over the main display name.
    if (const auto* elseDisplay = Attr(element, "else_display_name"))
        condition.mElseDisplayName = Text(elseDisplay);
    else if (!condition.mDisplayName.empty() && !condition.mElseParam.empty())
        condition.mElseDisplayName = condition.mDisplayName;
    ReadDestinationRange(element, condition.mRange);
    return true;
}

namespace
{

SDestinationDefinition ReadDestination(const xml_tools::Node* dest, ReadBudget& budget)
{
    SDestinationDefinition definition;
    definition.mName = RequiredText(dest, "name");
    if (const auto* selectable = Attr(dest, "selectable"))
        definition.mSelectable = xml_tools::ParseBool(Text(selectable), "dest", "selectable");
    definition.mDisplayName = TextOr(dest, "display_name");
    ReadDestinationRange(dest, definition.mRange);

    // The dest element may itself carry a condition. It is stored before those of the children, so
    // it comes first in mConditions. Its -1 indices leave IDX and IDX2 as they are, because no
    // loop surrounds it.
    SDestinationCondition own;
    if (ReadDestinationCondition(dest, own, -1, -1))
        definition.mConditions.push_back(std::move(own));
    // Conditions and loops are taken in one walk over the children, so that mConditions keeps the
    // document order even when the two kinds are mixed.
    for (const auto* child = dest->first_node(); child; child = child->next_sibling())
    {
        const std::string name = NodeName(child);
        if (name == "condition")
        {
            SDestinationCondition condition;
            // The destination's range is copied first, so a condition that gives only "max" keeps
            // the destination's "min" and envelope values. ReadDestinationRange must therefore
            // have run on dest before this.
            condition.mRange = definition.mRange;
            if (ReadDestinationCondition(child, condition, -1, -1))
                definition.mConditions.push_back(std::move(condition));
        }
        else if (name == "for")
        {
            // Inside a destination a loop without its bounds stops the load with an exception,
            // whereas ForEachLoopPass logs such a loop and goes on.
            if (!Attr(child, "from") || !Attr(child, "to"))
                ThrowBadFor(__FILE__, __LINE__);
            const auto* idx2Attr = Attr(child, "idx2");
            ForEachIndex(child, budget, [&](int32_t idx) {
                int32_t idx2 = -1;
                if (idx2Attr)
                {
                    const double value =
                        ExpressionEvaluator::evaluate(Text(idx2Attr), {{"IDX", static_cast<double>(idx)}});
                    // Checked before the cast, because converting a NaN or an out-of-range double
                    // to int32_t is undefined. The cast drops the fraction, so 2.5 gives 2.
                    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
                        THROW_CEXCEPTION("[XML] Mapping : idx2 out of range: " + Text(idx2Attr));
                    idx2 = static_cast<int32_t>(value);
                }
                for (const auto* inner = child->first_node("condition"); inner;
                     inner = inner->next_sibling("condition"))
                {
                    SDestinationCondition condition;
                    condition.mRange = definition.mRange;
                    if (ReadDestinationCondition(inner, condition, idx, idx2))
                        definition.mConditions.push_back(std::move(condition));
                }
            });
        }
    }
    for (const auto* layout = dest->first_node("layout"); layout; layout = layout->next_sibling("layout"))
        definition.mLayouts.emplace_back(RequiredText(layout, "name"), RequiredText(layout, "param"));
    return definition;
}

// Runs visit for every pass of the well-formed "for" children of element;
// a malformed one is logged and skipped.
template <typename Visit>
void ForEachLoopPass(const xml_tools::Node* element, ReadBudget& budget, Visit&& visit)
{
    for (const auto* loop = element->first_node("for"); loop; loop = loop->next_sibling("for"))
    {
        if (!Attr(loop, "from") || !Attr(loop, "to"))
        {
            CLog::Log("parameters", CLog::kError, "[XML] Mapping : For Node bad formed (from and to are mandatory)");
            continue;
        }
        ForEachIndex(loop, budget, [&](int32_t idx) { visit(loop, idx); });
    }
}

} // namespace

// Replaces page and the link, name and bipolar tables of data with the content of element. The
// tables are cleared on each call, so when several elements are read into the same data it holds
// the entries of the last one. Returns false when there was no "dest" child. Without a budget from
// the caller the call gets one of its own.
bool LoadDefaultParams(const xml_tools::Node* element, std::vector<SDestinationDefinition>& page,
                       SInstrumentMappingData& data, ReadBudget* budget)
{
    ReadBudget ownBudget;
    ReadBudget& work = budget ? *budget : ownBudget;
    page.clear();
    for (const auto* dest = element->first_node("dest"); dest; dest = dest->next_sibling("dest"))
        page.push_back(ReadDestination(dest, work));

    // Destinations with steps have to come before those without. With steps on A and C but none on
    // B, the order A, B, C throws at C, while A, C, B passes. An entry without steps and with an
    // empty name does not count as continuous.
    bool continuousSeen = false;
    for (const SDestinationDefinition& definition : page)
    {
        if (definition.mRange.mSteps.empty())
            continuousSeen = continuousSeen || !definition.mName.empty();
        else if (continuousSeen)
            throw CException("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping",
                             "LoadDefaultParams", 388);
    }

    data.mLinks.clear();
    for (const auto* link = element->first_node("link"); link; link = link->next_sibling("link"))
    {
        // A link lacking one of these three attributes is left out without a message. The second
        // parameter is optional, but it needs both its name and its value to be taken.
        if (!Attr(link, "name") || !Attr(link, "linked_param") || !Attr(link, "linked_value"))
            continue;
        SParamLink entry;
        entry.mName = Text(Attr(link, "name"));
        entry.mLinkedParam = Text(Attr(link, "linked_param"));
        entry.mLinkedValue = ToFloat(Text(Attr(link, "linked_value")));
        ReadFloatIf(link, "linked_if_value", entry.mLinkedIfValue);
        if (Attr(link, "linked_param2") && Attr(link, "linked_value2"))
        {
            entry.mLinkedParam2 = Text(Attr(link, "linked_param2"));
            entry.mLinkedValue2 = ToFloat(Text(Attr(link, "linked_value2")));
            ReadFloatIf(link, "linked_if_value2", entry.mLinkedIfValue2);
        }
        data.mLinks.push_back(std::move(entry));
    }

    data.mNameSources.clear();
    for (const auto* names = element->first_node("names"); names; names = names->next_sibling("names"))
        if (Attr(names, "name") && Attr(names, "display_param_name"))
            data.mNameSources.push_back({Text(Attr(names, "name")), Text(Attr(names, "display_param_name"))});

    // All four attributes are needed for an entry; otherwise it is skipped silently. The index
    // goes into the two parameter names but not into the display name, which is the same for every
    // pass of a loop.
    const auto readDisplay = [](const xml_tools::Node* display, int32_t idx) -> std::optional<SConditionalDisplayName> {
        if (!Attr(display, "param") || !Attr(display, "display_name") || !Attr(display, "cond_param") ||
            !Attr(display, "cond_discrete_value"))
            return std::nullopt;
        return SConditionalDisplayName{Substitute(Text(Attr(display, "param")), idx, -1),
                                       Text(Attr(display, "display_name")),
                                       Substitute(Text(Attr(display, "cond_param")), idx, -1),
                                       ReadIndex(display, "cond_discrete_value", "display")};
    };
    data.mDisplayNames.clear();
    for (const auto* display = element->first_node("display"); display; display = display->next_sibling("display"))
        if (auto entry = readDisplay(display, -1))
            data.mDisplayNames.push_back(std::move(*entry));
    ForEachLoopPass(element, work, [&](const xml_tools::Node* loop, int32_t idx) {
        for (const auto* display = loop->first_node("display"); display; display = display->next_sibling("display"))
            if (auto entry = readDisplay(display, idx))
                data.mDisplayNames.push_back(std::move(*entry));
    });
    // These entries follow the explicit "display" ones: first the names from a destination's
    // conditions, then the destination's own. The empty condition parameter and the -1 show that
    // no condition is attached. This step needs the finished page, so it cannot move ahead of the
    // reading of the destinations.
    for (const SDestinationDefinition& definition : page)
    {
        for (const SDestinationCondition& condition : definition.mConditions)
        {
            if (!condition.mParam.empty() && !condition.mDisplayName.empty())
                data.mDisplayNames.push_back({condition.mParam, condition.mDisplayName, {}, -1});
            if (!condition.mElseParam.empty() && !condition.mElseDisplayName.empty())
                data.mDisplayNames.push_back({condition.mElseParam, condition.mElseDisplayName, {}, -1});
        }
        if (!definition.mName.empty() && !definition.mDisplayName.empty())
            data.mDisplayNames.push_back({definition.mName, definition.mDisplayName, {}, -1});
    }

    data.mBipolarParamNames.clear();
    for (const auto* bipolar = element->first_node("bipolar"); bipolar; bipolar = bipolar->next_sibling("bipolar"))
        if (const auto* name = Attr(bipolar, "name"))
            data.mBipolarParamNames.push_back(Text(name));
    ForEachLoopPass(element, work, [&](const xml_tools::Node* loop, int32_t idx) {
        for (const auto* bipolar = loop->first_node("bipolar"); bipolar; bipolar = bipolar->next_sibling("bipolar"))
            if (const auto* name = Attr(bipolar, "name"))
                data.mBipolarParamNames.push_back(Substitute(Text(name), idx, -1));
    });
    // Links or display names alone do not make a page: the result depends only on the
    // destinations, and the callers treat false as an empty entry.
    return !page.empty();
}

// Replaces the instrument's default macros. A null element just empties the list, but the
// instrument index is checked even then.
void ReadDefaultMacros(const xml_tools::Node* element, MappingConfig& config, int32_t instrument,
                       const InstrumentNames& names, ReadBudget* budget)
{
    ReadBudget ownBudget;
    ReadBudget& work = budget ? *budget : ownBudget;
    if (instrument < 0 || instrument >= kNbInstruments)
        throw std::out_of_range("array::at");
    auto& macros = config.mInstrumentMacros[static_cast<size_t>(instrument)];
    macros.clear();
    if (!element)
        return;
    for (const auto* macro = element->first_node("macro"); macro; macro = macro->next_sibling("macro"))
    {
        // The macro is added first so that LoadDefaultParams fills its destination list in place.
        // A macro without destinations is logged but stays in the list, which keeps the positions
        // of the macros after it.
        macros.push_back({{}, TextOr(macro, "name"), TextOr(macro, "display_param_name")});
        if (!LoadDefaultParams(macro, macros.back().mDestinations,
                               config.mInstrumentData[static_cast<size_t>(instrument)], &work))
            CLog::Log("parameters", CLog::kError, "[XML] Mapping : instrument ",
                      names.mNameFromIndex ? names.mNameFromIndex(instrument) : std::string(),
                      " Default macro does not have any destination.");
    }
}

namespace
{

// Accepts the two words, which map to their own constants, or a whole number from 0 to INT32_MAX.
// Other numbers throw.
int32_t ParseDestSlot(const std::string& text)
{
    if (text == "current")
        return kFamilySlotCurrent;
    if (text == "any")
        return kFamilySlotAny;
    const int64_t slot = ReadWholeInteger(text, "dest_slot");
    if (slot < 0 || slot > INT32_MAX)
        THROW_CEXCEPTION("[XML] Mapping : dest_slot out of range: " + text);
    return static_cast<int32_t>(slot);
}

// Tries the internal name first and the display name only if that gives no usable index. 0 stands
// for not found, so the instrument at index 0 cannot be reached by name; an unset lookup counts as
// not found as well.
int32_t FindInstrumentIndex(const std::string& name, const InstrumentNames& names)
{
    const auto valid = [](int32_t index) { return index > 0 && index < kNbInstruments; };
    int32_t index = names.mIndexFromName ? names.mIndexFromName(name) : 0;
    if (!valid(index))
        index = names.mIndexFromDisplayName ? names.mIndexFromDisplayName(name) : 0;
    return valid(index) ? index : 0;
}

bool ReadParamElement(const xml_tools::Node* element, const std::string& fullName, int32_t blockIndex,
                      MappingConfig& config, const InstrumentNames& names, ReadBudget& budget)
{
    const bool hasInstrument = element->first_node("instrument") != nullptr;
    const bool hasSlot = element->first_node("slot") != nullptr;
    const bool hasDest = element->first_node("dest") != nullptr;
    // The kind of the first-level children decides how the pages are indexed: by instrument, by
    // slot or not at all. With two kinds, or none, that choice would be ambiguous, so the param is
    // refused before a family is added.
    if (int(hasInstrument) + int(hasSlot) + int(hasDest) != 1)
    {
        CLog::Log("parameters", CLog::kError, "ParamMappingMgr [ LoadMappedParams ] ",
                  "mapping file: 'param' node must have either 'instrument' or 'slot' or 'default_param_name' as "
                  "children");
        return false;
    }
    bool useInstrumentData = true;
    if (const auto* attribute = Attr(element, "default_mapping"))
        useInstrumentData = xml_tools::ParseBool(Text(attribute), "param", "default_mapping");
    const int32_t destSlot = ParseDestSlot(RequiredText(element, "dest_slot"));
    std::vector<std::string> prefixes = {TextOr(element, "prefix_slot0"), TextOr(element, "prefix_slot1"),
                                         TextOr(element, "prefix_slot2")};

    if (hasInstrument)
    {
        config.mFamilies.emplace_back(fullName, MappingPageType::kPerInstrument, destSlot, useInstrumentData,
                                      prefixes);
        // One page for each instrument index, so that the index can be used directly. Instruments
        // the file does not list keep an empty page.
        config.mFamilies.back().mPages.resize(kNbInstruments);
        for (const auto* instrument = element->first_node("instrument"); instrument;
             instrument = instrument->next_sibling("instrument"))
        {
            const std::string name = RequiredText(instrument, "name");
            const int32_t index = FindInstrumentIndex(name, names);
            if (index == 0)
            {
                CLog::Log("parameters", CLog::kError, "[XML] Mapping : bad instrument name found : ", name);
                return false;
            }
            // The family may have moved when default macros were read: index it again.
            auto& page = config.mFamilies.back().mPages[static_cast<size_t>(index)];
            if (LoadDefaultParams(instrument, page, config.mInstrumentData[static_cast<size_t>(index)], &budget))
            {
                if (const auto* macros = instrument->first_node("defaultmappingmacro"))
                    ReadDefaultMacros(macros, config, index, names, &budget);
                continue;
            }
            // For this index the empty entry ends the walk with success, and instrument elements
            // behind it are not read.
            if (index == kInstrumentWithoutDefaults)
                break;
            CLog::Log("parameters", CLog::kError, "[XML] Mapping : instrument ",
                      names.mNameFromIndex ? names.mNameFromIndex(index) : std::string(), " not found.");
            return false;
        }
        return true;
    }
    if (hasSlot)
    {
        // Every id is checked before any is used as an index.
        const auto slotId = [&](const xml_tools::Node* slot) {
            const int64_t id = ReadWholeInteger(RequiredText(slot, "id"), "[XML] Mapping : slot id");
            if (id < 0 || id >= kMaxSlotPages)
                THROW_CEXCEPTION("[XML] Mapping : slot id out of range (0 to " + std::to_string(kMaxSlotPages - 1) +
                                 ") in " + fullName + ": " + std::to_string(id));
            return static_cast<size_t>(id);
        };
        // A first pass finds the number of pages, so that the second can index them in any order:
        // slots 3 and 0 give 4 pages, of which 1 and 2 stay empty. An id out of range throws here,
        // before the family exists.
        size_t pages = 0;
        for (const auto* slot = element->first_node("slot"); slot; slot = slot->next_sibling("slot"))
            pages = std::max(pages, slotId(slot) + 1);
        config.mFamilies.emplace_back(fullName, MappingPageType::kPerSlot, destSlot, useInstrumentData, prefixes);
        config.mFamilies.back().mPages.resize(pages);
        for (const auto* slot = element->first_node("slot"); slot; slot = slot->next_sibling("slot"))
        {
            const size_t id = slotId(slot);
            if (!LoadDefaultParams(slot, config.mFamilies.back().mPages[id], config.mInstrumentData[0], &budget))
                return false;
        }
        return true;
    }
    // The dest_slot read above has to be present and valid here too, but the family is made with
    // the current slot. It is also the only kind that records the block index.
    config.mFamilies.emplace_back(fullName, MappingPageType::kSingle, kFamilySlotCurrent, useInstrumentData,
                                  prefixes);
    config.mFamilies.back().mIndex = blockIndex;
    config.mFamilies.back().mPages.resize(1);
    return LoadDefaultParams(element, config.mFamilies.back().mPages[0], config.mInstrumentData[0], &budget);
}

} // namespace

// Reads the children of node into config, depth first, and stops at the first one that fails. Each
// child needs a "name" attribute, even one whose kind is not handled here and which is then
// ignored.
bool LoadMappedParams(const xml_tools::Node* node, const std::string& prefix, int32_t blockIndex,
                      MappingConfig& config, int32_t mainInstrument, const InstrumentNames& names, ReadBudget* budget)
{
    ReadBudget ownBudget;
    ReadBudget& work = budget ? *budget : ownBudget;
    for (const auto* child = node->first_node(); child; child = child->next_sibling())
    {
        const std::string name = RequiredText(child, "name");
        // An empty name adds no level: under prefix "A" a child "B" becomes "A_B", and a nameless
        // one stays "A" without a trailing underscore.
        const std::string fullName = prefix.empty() ? name : (name.empty() ? prefix : prefix + "_" + name);
        const std::string kind = NodeName(child);
        if (kind == "block")
        {
            const int64_t repeat = ReadWholeInteger(RequiredText(child, "nbblock"), "[XML] Mapping : nbblock");
            if (repeat < 0 || repeat > INT32_MAX)
                THROW_CEXCEPTION("[XML] Mapping : nbblock out of range in " + fullName + ": " + std::to_string(repeat));
            // Charged before the content is read, and again each time an outer block repeats: an
            // outer block of 3 around an inner one of 4 costs 3 + 3 * 4 = 15.
            work.Spend(static_cast<uint64_t>(repeat), "[XML] Mapping : block " + fullName);
            // A single block keeps its plain name, while "Osc" with nbblock 3 gives Osc1, Osc2 and
            // Osc3 with block indices 0, 1 and 2. With 0 the content is skipped.
            if (repeat == 1 && !LoadMappedParams(child, fullName, 0, config, mainInstrument, names, &work))
                return false;
            if (repeat > 1)
                for (int64_t pass = 0; pass < repeat; ++pass)
                    if (!LoadMappedParams(child, fullName + std::to_string(pass + 1), static_cast<int32_t>(pass),
                                          config, mainInstrument, names, &work))
                        return false;
        }
        else if (kind == "param")
        {
            if (!ReadParamElement(child, fullName, blockIndex, config, names, work))
                return false;
        }
        else if (kind == "defaultmappingmacro")
            ReadDefaultMacros(child, config, mainInstrument, names, &work);
    }
    return true;
}

} // namespace Quarvin::WrapperLib
