/*
 * Assembles broken or oversized interface texts from small string builders and pairs each with the
 * error expected for it. Components wraps a body in the outer elements, NestedLabels makes depth,
 * and FanOut makes breadth through includes. HostileGuiCases joins them into a table that is built
 * on the first call and shared by later callers. The error texts depend on details of the
 * builders, such as line breaks and counts, so a change to a builder can break an expected
 * message.
 */
#pragma once
// Hostile interface files: each names what it holds and part of the error the
// builder must give. The builder's tests and the bundle's screenshot runs
// share the table. The first file is the one built; names are relative to a
// resources folder.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace SolvaneTest
{

// A case may need several files, since some limits are only reached through includes. The message
// is only a part of the error because the rest can vary, such as the folder's path.
struct HostileCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // the first is built
    std::string message;                                     // part of the error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. Only the name is printed, as a case can hold hundreds of thousands of characters.
inline void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::string Components(const std::string& inner)
{
    return "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"100\">\n" + inner + "</components></rootnode>\n";
}

// Depth 2 gives n0 around n1 around the inner text, all on one line. The prefix keeps titles
// distinct when two files are nested into each other.
inline std::string NestedLabels(int depth, const std::string& prefix = "n", const std::string& inner = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<smartcomponent title=\"" + prefix + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\">";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</smartcomponent>";
    return text;
}

// Placed at the innermost level of d0_gui.xml, so that the depth of d1_gui.xml adds to that of its
// includer.
inline const std::string kIncludeD1 = "<xmlfile_component title=\"d1\" filename=\"d1_gui.xml\"/>";

// Twenty files, each including the next twice: no cycle, 2^20 includes.
inline std::vector<std::pair<std::string, std::string>> FanOut()
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 20; ++i)
    {
        const std::string next = "fan" + std::to_string(i + 1) + "_gui.xml";
        const std::string include = "<xmlfile_component title=\"f" + std::to_string(i) + "_A\" filename=\"" + next +
                                    "\"/><xmlfile_component title=\"f" + std::to_string(i) + "_B\" filename=\"" +
                                    next + "\"/>";
        // Components without attributes add no container: no names repeat.
        files.emplace_back("fan" + std::to_string(i) + "_gui.xml",
                           i == 0 ? Components(include) : "<rootnode><components>" + include + "</components></rootnode>");
    }
    // The last file includes nothing and ends the chain, so only the number of includes can be at
    // fault.
    files.emplace_back("fan20_gui.xml", "<rootnode><components/></rootnode>");
    return files;
}

// A valid interface, so that ParentInclude can only fail on the path of its include and not on the
// content behind it.
inline const std::string kSecret = "<rootnode><components><label title=\"Secret\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></components></rootnode>";

inline const std::vector<HostileCase>& HostileGuiCases()
{
    // In DeepThroughIncludes each file has 200 levels, below the limit of 256, and only their sum
    // of 400 exceeds it. The loop runs from 4 - 2147483648 = -2147483644 to 2, both included,
    // which is 2147483647 steps, the largest signed 32-bit number. The array runs from 0 to
    // 2147483647, which is one more and no longer fits, so the count in its message needs a wider
    // type.
    static const std::vector<HostileCase> cases = {
        HostileCase{"DeepNesting", {{"deep_gui.xml", Components(NestedLabels(10000))}}, "(line 2)\nwith message: \"elements nested deeper than 256"},
        HostileCase{"DeepThroughIncludes",
                    {{"d0_gui.xml", Components(NestedLabels(200, "a", kIncludeD1))},
                     {"d1_gui.xml", "<rootnode><components>" + NestedLabels(200, "b", "") + "</components></rootnode>"}},
                    "Components nested deeper than 256 at smartcomponent in "},
        HostileCase{"LoopFromIntMin",
                    {{"loop_gui.xml", Components("<for src=\"I\" from=\"4-2147483648\" to=\"2\"><label title=\"l_I\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></for>")}},
                    "<for> : too much to read (2147483647 more"},
        HostileCase{"HugeArray",
                    {{"array_gui.xml", Components("<array><replace src=\"I\" from=\"0\" to=\"2147483647\"/><label title=\"a_I\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></array>")}},
                    "<array> : too much to read (2147483648 more"},
        HostileCase{"IncludeFanOut", FanOut(), "More than 512 includes in one load"},
        HostileCase{"AbsoluteInclude",
                    {{"abs_gui.xml", Components("<xmlfile_component title=\"x\" filename=\"/etc/passwd\"/>")}},
                    "Include \"/etc/passwd\" in "},
        HostileCase{"ParentInclude",
                    {{"up_gui.xml", Components("<xmlfile_component title=\"x\" filename=\"../secret_gui.xml\"/>")},
                     {"../secret_gui.xml", kSecret}},
                    "Include \"../secret_gui.xml\" in "},
        HostileCase{"CycleThroughTheMainFile",
                    {{"m_gui.xml", Components("<xmlfile_component title=\"p\" filename=\"p_gui.xml\"/>")},
                     {"p_gui.xml", Components("<xmlfile_component title=\"m\" filename=\"m_gui.xml\"/>")}},
                    "m_gui.xml is already open (included from "},
        HostileCase{"BadColour",
                    {{"colour_gui.xml", Components("<label title=\"l\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" fg-color=\"zzzzzzzz\"/>")}},
                    "Attribute color malformed zzzzzzzz (a colour name"},
        HostileCase{"LongExpressionIsCut",
                    {{"expr_gui.xml", Components("<label title=\"l\" x=\"0\" y=\"0\" w=\"1\" h=\"" + std::string(200000, '(') + "\"/>")}},
                    "characters)"}};
    return cases;
}

} // namespace SolvaneTest
