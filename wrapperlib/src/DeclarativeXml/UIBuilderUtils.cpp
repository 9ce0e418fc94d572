/*
 * Walks the XML of a declarative interface and hands the wanted elements to a callback, unrolling
 * for, with, if and array nodes on the way. ProcessChildNodes drives this and calls itself for
 * nested blocks. The blocks put their values into the constant tables of SShared before their
 * children are visited, and the attribute getters then read through those tables, looking at the
 * element first and its style second. Loops and arrays are charged to the shared budget before
 * they are unrolled. While a build watches, attributes found on elements are noted in one set.
 */
#include "DeclarativeXml/UIBuilderUtils.h"

#include "DeclarativeXml/AttributeReads.h"

#include "CLog.h"
#include "CTiming.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
{
namespace
{

constexpr std::string_view kArraysRefused =
    "<array> and <replace> nodes are not supported in this context. Use <for> instead.";

bool IsElement(const Node* node)
{
    return node->type() == rapidxml::node_element;
}

// The stored size bounds the name, since rapidxml need not end it with a zero.
bool NameIs(const Node* node, std::string_view name)
{
    return std::string_view(node->name(), node->name_size()) == name;
}

bool HasChildNamed(const Node* node, std::string_view name)
{
    for (const Node* child = node->first_node(); child; child = child->next_sibling())
        if (IsElement(child) && NameIs(child, name))
            return true;
    return false;
}

// "src", "src2", "src3", ...
std::string IndexedName(std::string_view base, int index)
{
    std::string name(base);
    if (index > 1)
        name += std::to_string(index);
    return name;
}

// Lookups on an element go through here or through GetAttribute, so that what they find is noted
// and the builder does not report it as unread.
Attribute* FindAttribute(const Node* node, std::string_view name)
{
    auto* attribute = node->first_attribute(name.data(), name.size());
    NoteAttributeRead(attribute);
    return attribute;
}

// The cast is needed because isalpha is undefined for a negative char, which a byte of UTF-8 text
// can be.
bool IsSingleLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
}

int32_t TruncateToInt(double value, std::string_view what)
{
    return ConvertEvaluated<int32_t>(value, what);
}

// The first constant, in name order, whose name contains the new one or is
// contained in it.
template <typename Map>
typename Map::const_iterator FindOverlappingName(const Map& constants, const std::string& name)
{
    // Names overlap in both directions: with idx defined, idx2 is refused because it contains idx,
    // and id because idx contains it.
    return std::find_if(constants.begin(), constants.end(), [&](const auto& entry) {
        return entry.first.find(name) != std::string::npos || name.find(entry.first) != std::string::npos;
    });
}

// The conflict check of "for" and "with" constants.
template <typename Map>
void CheckNewConstant(const Map& constants, const std::string& name, std::string_view node, const char* mustNot)
{
    const auto it = FindOverlappingName(constants, name);
    if (it == constants.end())
        return;
    if (it->first == name)
        throw CException("<" + std::string(node) + ">: constant " + name + mustNot, __FILE__, __LINE__);
    throw CException("Conflict in constant names in <" + std::string(node) +
                         "> node (one is a substring of the other): " + name + " vs " + it->first + " ",
                     __FILE__, __LINE__);
}

// The from value alone decides. ParseForNode stores a letter there only if both ends are letters,
// and evaluated ends are stored as digits, with a minus sign if negative.
bool IsNumberLoop(const SForLoop& loop)
{
    return !(loop.from.size() == 1 && std::isalpha(static_cast<unsigned char>(loop.from[0])));
}

// The texts come from std::to_string in ParseForNode and NextForValue, so the result of from_chars
// is not checked.
int64_t ParseLoopInteger(const std::string& text)
{
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Where a loop stands relative to its end: <0 before, 0 on it, >0 past it.
int ComparePosition(const SForLoop& loop, const std::string& current)
{
    int64_t c = 0;
    int64_t t = 0;
    if (IsNumberLoop(loop))
    {
        c = ParseLoopInteger(current);
        t = ParseLoopInteger(loop.to);
    }
    else
    {
        c = static_cast<unsigned char>(current[0]);
        t = static_cast<unsigned char>(loop.to[0]);
    }
    // For a descending loop the difference is turned round, so that before and past keep their
    // meaning: going from 5 down to 2, the value 3 gives 2 - 3 = -1, which is before the end.
    const int64_t ahead = loop.descending ? t - c : c - t;
    return ahead < 0 ? -1 : (ahead == 0 ? 0 : 1);
}

// Letters are never entered in the numeric table, so only number loops are erased there. Erasing a
// name that is absent does nothing, so this may be called for a loop that has already removed its
// own constant.
void EraseLoopConstant(const SForLoop& loop, StringTable& strings, NumericTable* numbers)
{
    strings.erase(loop.name);
    if (numbers && IsNumberLoop(loop))
        numbers->erase(loop.name);
}

std::string TitleOf(const Node* node)
{
    if (const auto* title = FindAttribute(node, "title"))
        return AttributeText(title);
    return {};
}

// The callers keep the result in a local for as long as the block is being expanded. It is null
// unless timing is switched on and the node has a title.
std::unique_ptr<CTiming> StartArrayTiming(const Node* parent, const Node* child, uint32_t flags)
{
    if (!(flags & TimeArrays) || !FindAttribute(child, "title"))
        return nullptr;
    return std::make_unique<CTiming>("Build Array " + TitleOf(child) + " - parent : " + TitleOf(parent), 2, true);
}

// Reads every source before it defines the first, so the value of src2 cannot refer to the
// constant that src defines, only to those from outside the node.
void ProcessWith(Node* child, SShared& shared, std::string_view elementName, const NodeCallback& callback,
                 uint32_t flags)
{
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, double>> numbers;
    // The numbering must have no gap: with src, src2 and src4, reading stops at the missing src3
    // and src4 is not used.
    for (int index = 1;; ++index)
    {
        const std::string srcName = IndexedName("src", index);
        const auto* src = FindAttribute(child, srcName);
        if (!src)
            break;
        const std::string stringName = IndexedName("string", index);
        const std::string doubleName = IndexedName("double", index);
        const auto* text = FindAttribute(child, stringName);
        const auto* number = FindAttribute(child, doubleName);
        if (!text && !number)
            throw CException("<with>: " + srcName + " needs " + stringName + " or " + doubleName + ".", __FILE__,
                             __LINE__);
        if (text && number)
            throw CException("<with>: " + srcName + " can't have both " + stringName + " and " + doubleName + ".",
                             __FILE__, __LINE__);
        if (text)
            texts.emplace_back(AttributeText(src), ReplaceConstants(AttributeText(text), shared.stringConstants));
        else
            numbers.emplace_back(AttributeText(src),
                                 ExpressionEvaluator::evaluate(
                                     ReplaceConstants(AttributeText(number), shared.stringConstants),
                                     shared.numericConstants));
    }
    // Each name is checked just before it is added, so two texts of the same node, say x and x2,
    // conflict with each other as well. Texts are checked against the text table and numbers
    // against the numeric one, so the same name may stand in both.
    for (const auto& [name, value] : texts)
    {
        CheckNewConstant(shared.stringConstants, name, "with", " must not exist !!");
        shared.stringConstants[name] = value;
    }
    for (const auto& [name, value] : numbers)
    {
        CheckNewConstant(shared.numericConstants, name, "with", " must not exist !");
        shared.numericConstants[name] = value;
    }
    ProcessChildNodes(child, shared, elementName, callback, flags);
    // Erasing is enough, with no old value to put back, because CheckNewConstant refused any name
    // that was already there.
    for (const auto& entry : texts)
        shared.stringConstants.erase(entry.first);
    for (const auto& entry : numbers)
        shared.numericConstants.erase(entry.first);
}

// By default the truncated value must be 0 or 1, so 1.9 counts as 1 and 2 throws. With
// positive_or_negative, of which only the presence matters, any finite number is accepted and the
// children are processed if it is above 0 after truncation; 0.7 is therefore not enough.
void ProcessIf(Node* child, SShared& shared, std::string_view elementName, const NodeCallback& callback,
               uint32_t flags)
{
    const auto* constant = FindAttribute(child, "constant");
    ThrowRequiredAttributeMissing(constant, __FILE__, __LINE__, "constant", "if");
    const double evaluated = ExpressionEvaluator::evaluate(
        ReplaceConstants(AttributeText(constant), shared.stringConstants), shared.numericConstants);
    // Infinity and NaN have to be stopped here: truncating and clamping would turn infinity into
    // an ordinary large number, and a NaN has no defined conversion to an integer.
    if (!std::isfinite(evaluated))
        throw CException("<if>: constant must evaluate to 0 or 1.", __FILE__, __LINE__);
    // Saturate: only the sign matters beyond the int range.
    const double truncated = std::clamp(std::trunc(evaluated), -2147483648.0, 2147483647.0);
    const auto value = static_cast<int32_t>(truncated);
    bool process = false;
    if (FindAttribute(child, "positive_or_negative"))
        process = value > 0;
    else if (value == 0 || value == 1)
        process = value == 1;
    else
        throw CException("<if>: constant must evaluate to 0 or 1.", __FILE__, __LINE__);
    if (process)
        ProcessChildNodes(child, shared, elementName, callback, flags);
}

// A letter is given by its distance from a, so 2 gives c, or C when upper is set.
std::string ValueText(int64_t value, bool letter, bool upper)
{
    if (letter)
        return std::string(1, static_cast<char>((upper ? 'A' : 'a') + value));
    return std::to_string(value);
}

}  // namespace

std::string NodeName(const Node* node)
{
    return node ? std::string(node->name(), node->name_size()) : std::string();
}

std::string AttributeText(const Attribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// An empty element name lifts the name filter, so elements of any name can reach the callback.
void ForEachChildNode(Node* node, SShared& shared, NodeCallback callback, uint32_t flags)
{
    ProcessChildNodes(node, shared, {}, std::move(callback), flags);
}

// Control nodes are unrolled in place, and their children are treated as if they stood directly in
// node. The callback gets the node of the document itself, not a copy: inside a loop the same node
// arrives once a pass and only the constants differ. A callback must therefore read what depends
// on them before it returns.
void ProcessChildNodes(Node* node, SShared& shared, std::string_view elementName, NodeCallback callback,
                       uint32_t flags)
{
    if (!node)
        return;
    if (HasChildNamed(node, "replace") || HasChildNamed(node, "group"))
    {
        if (flags & NoArrays)
            throw CException(std::string(kArraysRefused), __FILE__, __LINE__);
        if (HasChildNamed(node, "for"))
            throw CException("Can't mix <for> and <replace> inside the same node", __FILE__, __LINE__);
        ExpandReplaceNode(node, shared, elementName, callback, (flags & NumericConstants) != 0);
        return;
    }
    for (Node* child = node->first_node(); child; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        if (NameIs(child, "for"))
        {
            const auto timing = StartArrayTiming(node, child, flags);
            auto loops = ParseForNode(child, shared);
            // Null keeps the loop's values out of the numeric table, and the name is then not
            // checked against that table either.
            NumericTable* numbers = (flags & NumericConstants) ? &shared.numericConstants : nullptr;
            for (;;)
            {
                bool more = true;
                // The call stands left of the &&, so every source is advanced even after one has
                // ended. They move in step: src from 1 to 3 and src2 from a to c give the pairs 1
                // a, 2 b and 3 c, and the node is done when any source ends.
                for (auto& loop : loops)
                    more = NextForValue(loop, shared.stringConstants, numbers) && more;
                if (!more)
                {
                    // Sources that have not finished yet leave no constant behind.
                    for (const auto& loop : loops)
                        EraseLoopConstant(loop, shared.stringConstants, numbers);
                    break;
                }
                ProcessChildNodes(child, shared, elementName, callback, flags);
            }
        }
        else if (NameIs(child, "with"))
            ProcessWith(child, shared, elementName, callback, flags);
        else if (NameIs(child, "if"))
            ProcessIf(child, shared, elementName, callback, flags);
        else if (NameIs(child, "array"))
        {
            if (flags & NoArrays)
                throw CException(std::string(kArraysRefused), __FILE__, __LINE__);
            const auto timing = StartArrayTiming(node, child, flags);
            ExpandReplaceNode(child, shared, elementName, callback, (flags & NumericConstants) != 0);
        }
        else if (elementName.empty() || NameIs(child, elementName))
            callback(child);
    }
}

// Reads the sources into loops but defines no constant; NextForValue does that. A returned loop
// has an empty current, which marks it as not started. The ends are evaluated once, here, so
// constants that the body changes do not move them.
std::vector<SForLoop> ParseForNode(Node* forNode, SShared& shared)
{
    std::vector<SForLoop> loops;
    int64_t previousCount = 0;
    const auto* inclusiveAttribute = FindAttribute(forNode, "inclusive");
    // One setting for all sources of the node; when it is absent, the end value belongs to the
    // loop.
    const bool inclusive =
        inclusiveAttribute ? xml_tools::GetBoolAttributeWithConstants(inclusiveAttribute, NodeName(forNode),
                                                                      shared.numericConstants)
                           : true;
    for (int index = 1;; ++index)
    {
        const std::string srcName = IndexedName("src", index);
        const auto* src = FindAttribute(forNode, srcName);
        if (!src)
        {
            if (index == 1)
                throw CException("<for>: requires at least one src.", __FILE__, __LINE__);
            break;
        }
        const std::string fromName = IndexedName("from", index);
        const std::string toName = IndexedName("to", index);
        const auto* from = FindAttribute(forNode, fromName);
        const auto* to = FindAttribute(forNode, toName);
        if (!from || !to)
            throw CException("<for>: " + srcName + " needs " + fromName + " and " + toName + ".", __FILE__,
                             __LINE__);
        const std::string incName = IndexedName("inc", index);
        // The step is a distance without a direction: whether the loop counts up or down follows
        // from the order of its ends.
        const int32_t step = DeclarativeUI::GetBoundedAttribute<int32_t>(
            incName, forNode, nullptr, 1, shared.numericConstants, std::numeric_limits<int32_t>::max());
        // A step below 1 would never reach the end.
        if (step <= 0)
            throw CException("<for>: " + incName + " must be greater than 0 (" + std::to_string(step) + ").",
                             __FILE__, __LINE__);

        SForLoop loop;
        loop.name = AttributeText(src);
        loop.inclusive = inclusive;
        loop.step = step;
        std::string fromText = AttributeText(from);
        std::string toText = AttributeText(to);
        int64_t distance = 0;
        // Both ends must be single letters for a letter loop, so one-letter names at both ends are
        // not looked up as constants. The end takes the case of the start: from A to c runs A, B,
        // C. In other cases both texts are evaluated as expressions.
        if (IsSingleLetter(fromText) && IsSingleLetter(toText))
        {
            const bool upper = std::isupper(static_cast<unsigned char>(fromText[0])) != 0;
            const auto toChar = static_cast<unsigned char>(toText[0]);
            toText[0] = static_cast<char>(upper ? std::toupper(toChar) : std::tolower(toChar));
            loop.from = fromText;
            loop.to = toText;
            loop.descending = static_cast<unsigned char>(toText[0]) < static_cast<unsigned char>(fromText[0]);
            distance = std::abs(static_cast<int64_t>(static_cast<unsigned char>(toText[0])) -
                                static_cast<unsigned char>(fromText[0]));
        }
        else
        {
            const int32_t fromValue =
                TruncateToInt(ExpressionEvaluator::evaluate(fromText, shared.numericConstants), fromName);
            const int32_t toValue =
                TruncateToInt(ExpressionEvaluator::evaluate(toText, shared.numericConstants), toName);
            // The evaluated ends go back to text because a loop keeps letters and numbers in the
            // same string fields.
            loop.from = std::to_string(fromValue);
            loop.to = std::to_string(toValue);
            loop.descending = toValue < fromValue;
            distance = std::abs(static_cast<int64_t>(fromValue) - toValue);
        }
        // distance + 1 reaches 2^32: an int32_t count would wrap.
        const int64_t count = (distance + 1) / step;
        if (previousCount > 0 && count != previousCount)
            throw CException("<for>: All src must have the same number of values (" + std::to_string(count) +
                                 " values for " + loop.name + " conflicts with " + std::to_string(previousCount) +
                                 " for previous srcs.",
                             __FILE__, __LINE__);
        previousCount = count;
        loops.push_back(std::move(loop));
    }
    // Charged once for the node and not once per source, as the sources share their passes. It
    // happens before the first value is handed out.
    shared.budget.Spend(static_cast<uint64_t>(previousCount), "<for> " + TitleOf(forNode));
    return loops;
}

// Moves a loop on by one value and enters it in the tables, or removes the constant and returns
// false at the end. From 1 to 5 with step 2, an inclusive loop gives 1, 3 and 5, an exclusive one
// 1 and 3. The first call, known by the empty current, gives the start value itself.
bool NextForValue(SForLoop& loop, StringTable& stringConstants, NumericTable* numericConstants)
{
    // Tested before stepping: a loop that already stands on its end has handed out its last value.
    if (!loop.current.empty() && ComparePosition(loop, loop.current) >= 0)
    {
        EraseLoopConstant(loop, stringConstants, numericConstants);
        return false;
    }
    if (loop.current.empty())
    {
        loop.current = loop.from;
        // Only the first value is checked. From the second on, the loop's own entry is in the
        // table and the check would refuse it.
        CheckNewConstant(stringConstants, loop.name, "for", " must not exist !!");
        if (numericConstants)
        {
            // A letter loop is checked against the numeric table as well, although it enters
            // nothing there.
            CheckNewConstant(*numericConstants, loop.name, "for", " must not exist !");
            if (IsNumberLoop(loop))
                (*numericConstants)[loop.name] = static_cast<double>(ParseLoopInteger(loop.current));
        }
    }
    else if (!IsNumberLoop(loop))
    {
        // The clamp keeps a large step from wrapping round into the letters: from a (97) with step
        // 200 the code is 297, which becomes 255 and is then seen to lie past the end.
        const int code = static_cast<unsigned char>(loop.current[0]) + (loop.descending ? -loop.step : loop.step);
        // A step that jumps over the end stops the loop instead of leaving the alphabet.
        loop.current = std::string(1, static_cast<char>(std::clamp(code, 0, 255)));
        if (ComparePosition(loop, loop.current) > 0)
        {
            EraseLoopConstant(loop, stringConstants, numericConstants);
            return false;
        }
    }
    else
    {
        // Computed in 64 bits, so a step beyond the top of the 32-bit range gives a larger number
        // that counts as past the end instead of wrapping to a negative one.
        const int64_t value = ParseLoopInteger(loop.current) + (loop.descending ? -loop.step : loop.step);
        loop.current = std::to_string(value);
        if (ComparePosition(loop, loop.current) > 0)
        {
            EraseLoopConstant(loop, stringConstants, numericConstants);
            return false;
        }
        if (numericConstants)
            (*numericConstants)[loop.name] = static_cast<double>(value);
    }
    // For an exclusive loop the end value may already be in the numeric table at this point, so
    // both tables are cleared. If both ends are equal, the start is the end and the loop gives no
    // value at all.
    if (!loop.inclusive && ComparePosition(loop, loop.current) >= 0)
    {
        EraseLoopConstant(loop, stringConstants, numericConstants);
        return false;
    }
    stringConstants[loop.name] = loop.current;
    return true;
}

// Lists the repetitions of a template without copying any XML: each record pairs the aliases of
// one repetition with the node whose children it repeats. The node itself is the first entry and
// its groups follow in document order. ExpandReplaceNode plays the records in that order.
std::vector<SAliasedNode> ReplaceNodeGetListOfAliasMap(Node* node, SShared& shared)
{
    std::vector<Node*> entries{node};
    for (Node* child = node->first_node(); child; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        if (NameIs(child, "group"))
            entries.push_back(child);
        else if (entries.size() > 1)
            throw CException("Group failed in " + NodeName(node) +
                                 ": as soon as there is a group, we cant have different children - move it to a "
                                 "group wihtout replace",
                             "UIBuilderUtils::ReplaceNodeGetListOfAliasMap", __LINE__);
    }

    std::vector<SAliasedNode> records;
    for (Node* entry : entries)
    {
        if (!HasChildNamed(entry, "replace"))
        {
            records.push_back({{}, entry});
            continue;
        }
        for (Node* replace = entry->first_node("replace"); replace; replace = replace->next_sibling("replace"))
        {
            const std::string src = AttributeText(FindAttribute(replace, "src"));
            const auto* fromAttribute = FindAttribute(replace, "from");
            const auto* toAttribute = FindAttribute(replace, "to");
            bool letters = false;
            bool upper = false;
            int32_t from = 0;
            int32_t to = 0;
            if (fromAttribute && toAttribute && IsSingleLetter(AttributeText(fromAttribute)) &&
                IsSingleLetter(AttributeText(toAttribute)))
            {
                const auto f = static_cast<unsigned char>(AttributeText(fromAttribute)[0]);
                const auto t = static_cast<unsigned char>(AttributeText(toAttribute)[0]);
                letters = true;
                upper = std::isupper(f) != 0;
                // Letters are kept as 0 to 25 so that they share the counting with numbers, and
                // only the case of from is remembered: C to e counts from 2 to 4 and gives C, D,
                // E.
                from = std::tolower(f) - 'a';
                to = std::tolower(t) - 'a';
            }
            else
            {
                if (fromAttribute)
                    from = TruncateToInt(EvaluateAttribute(fromAttribute, shared.numericConstants), "from");
                if (toAttribute)
                    to = TruncateToInt(EvaluateAttribute(toAttribute, shared.numericConstants), "to");
            }

            struct FurtherIndex
            {
                std::string src;
                // Added to the counter to give this source's value: with from 1 and from2 10 it is
                // 9, so the counter 3 gives 12.
                int64_t offset;
                bool letter;
                bool upper;
            };
            std::vector<FurtherIndex> further;
            for (int index = 2;; ++index)
            {
                const auto* furtherSrc = FindAttribute(replace, IndexedName("src", index));
                if (!furtherSrc)
                    break;
                const auto* furtherFrom = FindAttribute(replace, IndexedName("from", index));
                FurtherIndex f{AttributeText(furtherSrc), 0, false, false};
                int64_t start = 0;
                if (furtherFrom && IsSingleLetter(AttributeText(furtherFrom)))
                {
                    const auto c = static_cast<unsigned char>(AttributeText(furtherFrom)[0]);
                    f.letter = true;
                    f.upper = std::isupper(c) != 0;
                    start = std::tolower(c) - 'a';
                    // The length of the main range decides how far the letters run: a range of 0
                    // to 4 with from2 at x (23) would reach 4 - 0 + 23 = 27, beyond z at 25.
                    if (static_cast<int64_t>(to) - from + start >= 26)
                        throw CException("Can't use letters in array node because it would go after Z.", __FILE__,
                                         __LINE__);
                }
                else if (furtherFrom)
                    start = TruncateToInt(EvaluateAttribute(furtherFrom, shared.numericConstants),
                                          IndexedName("from", index));
                f.offset = start - from;
                further.push_back(std::move(f));
            }

            const bool hasItems = replace->first_node("item") != nullptr;
            const int64_t low = std::min(from, to);
            const int64_t high = std::max(from, to);
            uint64_t items = 0;
            for (Node* item = replace->first_node("item"); item; item = item->next_sibling("item"))
                ++items;
            // Every record is paid for before the first is made.
            uint64_t newRecords = 0;
            // The cost is values times items, with no items counting as one: 4 values and 3 items
            // cost 12. If the product overflows, the largest number is charged, so the budget
            // never sees a small wrapped one.
            if (__builtin_mul_overflow(static_cast<uint64_t>(high - low + 1), std::max<uint64_t>(items, 1),
                                       &newRecords))
                newRecords = std::numeric_limits<uint64_t>::max();
            shared.budget.Spend(newRecords, "<array> " + TitleOf(node));
            for (int64_t c = low; c <= high; ++c)
            {
                std::map<std::string, std::string> aliases;
                // The counter runs upwards even for a falling range, and the value is mirrored
                // here: from 5 to 2, the counter 2 gives 5 + 2 - 2 = 5 and the counter 3 gives 4.
                // An empty src defines no alias.
                if (!src.empty())
                    aliases[src] = ValueText(from <= to ? c : static_cast<int64_t>(from) + to - c, letters, upper);
                for (const auto& f : further)
                    aliases[f.src] = ValueText(f.offset + c, f.letter, f.upper);
                if (!hasItems)
                {
                    CLog::Log("gui", CLog::kNotice, "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ",
                              src, " Dest = ", c);
                    records.push_back({aliases, entry});
                    continue;
                }
                // All items of one counter value work on the same map, so a source that an item
                // does not set keeps what an earlier item gave it.
                for (Node* item = replace->first_node("item"); item; item = item->next_sibling("item"))
                {
                    std::string firstSrc;
                    std::string firstDest;
                    for (int index = 1;; ++index)
                    {
                        const std::string srcName = IndexedName("src", index);
                        const auto* itemSrc = FindAttribute(item, srcName);
                        // A missing source ends the list from the second on; the first is
                        // mandatory, so for it the check below throws.
                        if (!itemSrc && index > 1)
                            break;
                        ThrowRequiredAttributeMissing(itemSrc, __FILE__, __LINE__, srcName);
                        const std::string destName = IndexedName("dest", index);
                        const auto* itemDest = FindAttribute(item, destName);
                        ThrowRequiredAttributeMissing(itemDest, __FILE__, __LINE__, destName);
                        // The aliases made so far are replaced in dest, which lets it use the
                        // counter's values and the sources set before it in the same item.
                        const std::string value = ReplaceConstants(AttributeText(itemDest), aliases);
                        aliases[AttributeText(itemSrc)] = value;
                        if (index == 1)
                        {
                            firstSrc = AttributeText(itemSrc);
                            firstDest = AttributeText(itemDest);
                        }
                    }
                    CLog::Log("gui", CLog::kNotice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                              firstSrc, " Dest = ", firstDest);
                    // The record takes a copy of the map, because the next item goes on changing
                    // it.
                    records.push_back({aliases, entry});
                }
            }
        }
    }
    CLog::Log("gui", CLog::kNotice, "[XML] Array - Duplicate node ", records.size(), " times.");
    return records;
}

// Gives new values to constants that must already exist, the opposite of <for> and <with>, which
// refuse existing names. Nothing is restored here, so each record overwrites the one before and
// the values of the last one stay in the table.
void ApplyAliasMap(const std::map<std::string, std::string>& aliases, StringTable& stringConstants)
{
    for (const auto& [name, value] : aliases)
    {
        auto it = stringConstants.find(name);
        if (it == stringConstants.end())
            throw CException("Constants " + name + " has not be defined in constants", __FILE__, __LINE__);
        // The aliases are applied in name order against the table as changed so far, so a value
        // can draw on the new text of an alias whose name sorts before its own.
        it->second = ReplaceConstants(value, stringConstants);
    }
}

// All records are made before the first is played, so a bad range or an exhausted budget throws
// before the callback has seen any child. The children go straight to the callback and not through
// ProcessChildNodes, so control nodes among them are not unrolled here.
void ExpandReplaceNode(Node* node, SShared& shared, std::string_view elementName, const NodeCallback& callback,
                       bool numeric)
{
    const auto records = ReplaceNodeGetListOfAliasMap(node, shared);
    for (const auto& record : records)
    {
        ApplyAliasMap(record.aliases, shared.stringConstants);
        if (numeric)
        {
            for (const auto& [name, value] : record.aliases)
            {
                double number = 0;
                const char* end = value.data() + value.size();
                // Only a text that is a number from end to end is entered: 12 and 0.5 are, 12px is
                // not. It is the alias's own text that is parsed, before any constants in it are
                // replaced.
                const auto parsed = std::from_chars(value.data(), end, number);
                if (!value.empty() && parsed.ec == std::errc() && parsed.ptr == end)
                    shared.numericConstants[name] = number;
            }
        }
        for (Node* child = record.node->first_node(); child; child = child->next_sibling())
        {
            if (!IsElement(child) || NameIs(child, "replace"))
                continue;
            if (elementName.empty() || NameIs(child, elementName))
                callback(child);
        }
    }
}

// The element's own attribute wins over the style's, even when its value is empty. The style may
// be null, the node may not. Only an attribute of the element is noted as read; one taken from the
// style is returned without a note.
Attribute* GetAttribute(std::string_view name, const Node* node, const Node* style)
{
    if (!node)
        throw CException("Node null when accessing to attribute " + std::string(name), __FILE__, __LINE__);
    if (auto* attribute = node->first_attribute(name.data(), name.size()))
    {
        NoteAttributeRead(attribute);
        return attribute;
    }
    if (style)
        return style->first_attribute(name.data(), name.size());
    return nullptr;
}

// Null means that no style was asked for; a name that leads nowhere throws, so callers can pass
// the result on without a check.
Node* GetPredefinedStyle(const Node* node, const SShared& shared)
{
    const auto* attribute = node ? FindAttribute(node, "predefined-style") : nullptr;
    if (!attribute)
        return nullptr;
    // As written first, then with the text constants replaced; a style the
    // page does not declare stops the element.
    const std::string name = AttributeText(attribute);
    if (const auto it = shared.predefinedStyles.find(name); it != shared.predefinedStyles.end())
        return it->second;
    if (const auto it = shared.predefinedStyles.find(ReplaceConstants(name, shared.stringConstants));
        it != shared.predefinedStyles.end())
        return it->second;
    throw CException("Style " + name + " not existing", __FILE__, __LINE__);
}

// Unlike AttributeText this needs an attribute that is not null. Text constants are not replaced
// first, as ProcessIf and ProcessWith do for their values.
double EvaluateAttribute(const Attribute* attribute, const NumericTable& constants)
{
    return ExpressionEvaluator::evaluate(std::string_view(attribute->value(), attribute->value_size()), constants);
}

// The default is returned as given; constants are replaced only in text that comes from the XML.
std::string GetAttributeString(std::string_view name, const Node* node, const Node* style,
                               const std::string& defaultValue, const SShared& shared)
{
    const auto* attribute = GetAttribute(name, node, style);
    if (!attribute)
        return defaultValue;
    return ReplaceConstants(AttributeText(attribute), shared.stringConstants);
}

bool GetBoolAttribute(std::string_view name, const Node* node, const Node* style, bool defaultValue,
                      const NumericTable& constants)
{
    const auto* attribute = GetAttribute(name, node, style);
    return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, NodeName(node), constants) : defaultValue;
}

std::string GetMandatoryAttributeString(std::string_view context, std::string_view name, const Node* node,
                                        const Node* style, const SShared& shared)
{
    const auto* attribute = GetAttribute(name, node, style);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, std::string(name), std::string(context));
    return ReplaceConstants(AttributeText(attribute), shared.stringConstants);
}

double GetAttributeDouble(std::string_view name, const Node* node, const Node* style, double defaultValue,
                          const NumericTable& constants, double max)
{
    return DeclarativeUI::GetBoundedAttribute<double>(name, node, style, defaultValue, constants, max);
}

namespace
{
// The common body of the three mandatory number getters. An attribute missing from both element
// and style throws. Only the upper limit is tested, and max itself is allowed, so a caller that
// cannot take negative values must check for them. The context appears in the error texts and
// nowhere else.
template <typename T>
T ReadMandatoryNumber(std::string_view context, std::string_view name, const Node* node, const Node* style,
                      const NumericTable& constants, T max)
{
    const auto* attribute = GetAttribute(name, node, style);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, std::string(name), std::string(context));
    const T value = ConvertEvaluated<T>(EvaluateAttribute(attribute, constants), name);
    if (value > max)
        throw CException(std::string(context) + ": attribute " + std::string(name) + " too big: " + NumberText(value) +
                             " (max " + NumberText(max) + ")",
                         __FILE__, __LINE__);
    return value;
}
}  // namespace

int32_t GetMandatoryAttributeInt(std::string_view context, std::string_view name, const Node* node, const Node* style,
                                 const NumericTable& constants, int32_t max)
{
    return ReadMandatoryNumber<int32_t>(context, name, node, style, constants, max);
}

float GetMandatoryAttributeFloat(std::string_view context, std::string_view name, const Node* node, const Node* style,
                                 const NumericTable& constants, float max)
{
    return ReadMandatoryNumber<float>(context, name, node, style, constants, max);
}

double GetMandatoryAttributeDouble(std::string_view context, std::string_view name, const Node* node,
                                   const Node* style, const NumericTable& constants, double max)
{
    return ReadMandatoryNumber<double>(context, name, node, style, constants, max);
}

// An absent attribute gives no value instead of a default, so the caller can tell it from a
// written 0.
std::optional<double> GetOptionalAttributeDouble(std::string_view name, const Node* node, const Node* style,
                                                 const NumericTable& constants)
{
    const auto* attribute = GetAttribute(name, node, style);
    if (!attribute)
        return std::nullopt;
    return EvaluateAttribute(attribute, constants);
}

std::string GetConstStringAlias(const SShared& shared, const std::string& name)
{
    const auto it = shared.stringConstants.find(name);
    if (it == shared.stringConstants.end())
        throw CException("String constant is missing : " + name, "UIBuilderUtils::GetConstStringAlias", __LINE__);
    return it->second;
}

// Precision -1 chooses the decimals by size, to show about three digits that matter: 0.1234 gives
// 0.123, 1.234 gives 1.23, 12.34 gives 12.3 and 123.4 gives 123. Below 0.0005 even three decimals
// would show only zeros, so two are used.
std::string FloatToString(int precision, float x)
{
    if (precision == -1)
    {
        const double a = std::fabs(static_cast<double>(x));
        // Needs its own test, as every comparison with NaN is false and it would end in the last
        // branch.
        if (std::isnan(a))
            precision = 2;
        else if (a < 0.0005)
            precision = 2;
        else if (a < 1)
            precision = 3;
        else if (a < 10)
            precision = 2;
        else if (a < 100)
            precision = 1;
        else
            precision = 0;
    }
    // Limits what the caller asked for as well: -5 becomes 0 and 40 becomes 30.
    precision = std::clamp(precision, 0, 30);
    // Exact powers of ten: a power of two over log2(10) lands just below them, and
    // halves would then round down.
    const double scale = std::pow(10.0, precision);
    // Rounding by hand takes halves away from zero, where to_chars alone would go to the even
    // digit: 0.125 with two decimals gives 0.13, not 0.12. In double, even the largest float times
    // 10^30 stays finite.
    double value = std::round(static_cast<double>(x) * scale) / scale;
    // This also removes the sign of a negative zero: -0.001 with precision 2 rounds to -0 and
    // would otherwise print as -0.00.
    if (std::fabs(value) < 2.220446049250313e-16)
        value = 0.0;
    // Sized for the largest float at the largest precision; no fixed buffer to overrun.
    std::string text(64 + 40 + precision, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return {};
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// An empty name walks all attributes, any other only those that bear it. The name is kept because
// operator++ has to go on with the same search.
XmlAttributeIterator::XmlAttributeIterator(const Node* node, std::string_view name) : mName(name)
{
    if (node)
        mCurrent = mName.empty() ? node->first_attribute() : node->first_attribute(mName.data(), mName.size());
    // Walking all attributes reads none in particular.
    if (!mName.empty())
        NoteAttributeRead(mCurrent);
}

// At the end this changes nothing: a null position is not advanced, and noting null is ignored.
XmlAttributeIterator& XmlAttributeIterator::operator++()
{
    if (mCurrent)
        mCurrent = mName.empty() ? mCurrent->next_attribute() : mCurrent->next_attribute(mName.data(), mName.size());
    if (!mName.empty())
        NoteAttributeRead(mCurrent);
    return *this;
}

namespace
{
// Null while no build watches. The set belongs to whoever passed it to WatchAttributeReads and
// must live until it is replaced there. There is no lock, hence the rule that only the message
// thread comes here.
AttributeReads* sAttributeReads = nullptr;
}

// The previous set is handed back so that a build started inside another can restore it when it
// ends.
AttributeReads* WatchAttributeReads(AttributeReads* reads)
{
    return std::exchange(sAttributeReads, reads);
}

// Pointers are stored, not names, so an entry identifies one attribute of one element and has a
// meaning only while the parsed document lives. Reading the same attribute again adds nothing.
void NoteAttributeRead(const Attribute* attribute)
{
    if (sAttributeReads != nullptr && attribute != nullptr)
        sAttributeReads->insert(attribute);
}

}  // namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
