/*
 * Supplies fixed lookup tables that translate between text keywords and integer codes. Each table
 * built here is a function-local static, filled on the first call and then handed out by const
 * reference, so callers share one instance and no set-up order is needed. The tutorial kind tables
 * take their text from one name array, which keeps both directions in step.
 */
#include "Names/TextTables.h"

#include "Preset/PresetTables.h"

namespace Quarvin::JuceQuarvinLib
{

namespace FlexKeywords
{
const KeywordTable& MainAxisAlignment()
{
    static const KeywordTable table{{"flex-start", 0},    {"flex-end", 1},     {"center", 2},
                                    {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
    return table;
}

const KeywordTable& CrossAxisAlignment()
{
    // Codes are specific to each table: "flex-start" is 1 here but 0 on the main axis, so a code
    // must be read back with the table that produced it.
    static const KeywordTable table{{"stretch", 0}, {"flex-start", 1},    {"flex-end", 2},
                                    {"center", 3},  {"space-between", 4}, {"space-around", 5}};
    return table;
}

const KeywordTable& ItemAlignment()
{
    static const KeywordTable table{{"stretch", 0}, {"flex-start", 1}, {"flex-end", 2}, {"center", 3}};
    return table;
}

const KeywordTable& Wrapping()
{
    static const KeywordTable table{{"no-wrap", 0}, {"wrap", 1}, {"wrapReverse", 2}};
    return table;
}
}  // namespace FlexKeywords

namespace TutorialTables
{
const std::array<const char*, 10>& Names()
{
    // Position is the kind number, so "tips" is 7; reordering entries renumbers kinds in both
    // derived maps.
    static const std::array<const char*, 10> names{"title", "header", "body",  "header2", "body2",
                                                   "header3", "body3", "tips", "image",   "maintitle"};
    return names;
}

const std::map<int32_t, std::string>& KindToName()
{
    static const std::map<int32_t, std::string> table = [] {
        std::map<int32_t, std::string> t;
        // The bound must match the array size, here and in the loops below.
        for (int32_t kind = 0; kind < 10; ++kind)
            t.emplace(kind, Names()[static_cast<std::size_t>(kind)]);
        return t;
    }();
    return table;
}

const KeywordTable& NameToKind()
{
    static const KeywordTable table = [] {
        KeywordTable t;
        for (int32_t kind = 0; kind < 10; ++kind)
            t.emplace(Names()[static_cast<std::size_t>(kind)], kind);
        return t;
    }();
    return table;
}

const std::map<int32_t, int32_t>& KindToKind()
{
    static const std::map<int32_t, int32_t> table = [] {
        std::map<int32_t, int32_t> t;
        // Identity map: 0 to 9 give themselves, and other keys are absent.
        for (int32_t kind = 0; kind < 10; ++kind)
            t.emplace(kind, kind);
        return t;
    }();
    return table;
}

const std::map<int32_t, std::string>& SwitchKindToName()
{
    static const std::map<int32_t, std::string> table{{1, "SwitchOn"}, {2, "SwitchOff"}};
    return table;
}

const KeywordTable& SwitchNameToKind()
{
    // Hand-written inverse of SwitchKindToName, so edit both together; codes start at 1, leaving 0
    // unmapped.
    static const KeywordTable table{{"SwitchOn", 1}, {"SwitchOff", 2}};
    return table;
}
}  // namespace TutorialTables

const std::map<int32_t, std::string>& ValidationErrorTexts()
{
    return PresetCheckMessages();
}

}  // namespace Quarvin::JuceQuarvinLib
