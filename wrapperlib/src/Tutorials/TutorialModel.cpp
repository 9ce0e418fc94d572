/*
 * Turns a folder of tutorial XML files into the tutorials that the action plays, and shapes their
 * names for display. ListTutorialFiles gathers name and path pairs; ReadTutorials sorts them and
 * walks each file's elements, handing "set" and "screen" to their readers, which fill the same
 * step. Faults take two ways: a logged one sets an error flag and drops the tutorial once its file
 * is read through, while an exception ends that file at once and its message is also returned to
 * the caller. Parameter ids from all files collect in one list.
 */
#include "Tutorials/TutorialModel.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "actions/ActionXml.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::Tutorials
{
namespace
{

// A style's number is its position here, in both directions of the lookup, so the order must
// follow the style constants. Leaving out an entry would leave a null pointer at the end, which
// TextStyleFromName would then compare against.
constexpr std::array<const char*, kTextStyleCount> kStyleNames = {
    "title", "header", "body", "header2", "body2", "header3", "body3", "tips", "image", "maintitle"};

// The line comes from the caller because __LINE__ in here would name this helper each time.
template <typename... Parts>
void LogReader(int level, int line, const Parts&... parts)
{
    CLog::Log("gui", level, "TutorialModel.cpp:", line, " [ GetTutosAndParams ] ", parts...);
}

// Keeps a missing attribute (nullopt) apart from an empty one (""), which ReadScreen needs for
// "cond". The text comes back without constant replacement.
std::optional<std::string> Raw(const xml_tools::Node* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    if (!attribute)
        return std::nullopt;
    return UIBuilderUtils::AttributeText(attribute);
}

std::string Replaced(const std::string& text, const SShared& shared)
{
    return ReplaceConstants(text, shared.stringConstants);
}

// A required attribute after constant replacement; throws when missing.
std::string Required(const xml_tools::Node* node, const char* name, const SShared& shared,
                     const std::string& context = {})
{
    const auto* attribute = node->first_attribute(name);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, name, context);
    return Replaced(UIBuilderUtils::AttributeText(attribute), shared);
}

int32_t IntAttribute(const char* name, const xml_tools::Node* node, const SShared& shared)
{
    return WrapperLib::ActionXml::GetIntAttributeWithMax<int>(name, node, nullptr, 0, shared,
                                                              std::numeric_limits<int>::max());
}

int32_t LeadingInt32(const std::string& text)
{
    const long long value = WrapperLib::ActionXml::LeadingInteger(text);
    // Clamped before the cast so that a large number cannot wrap: 3000000000 becomes 2147483647,
    // not a negative value.
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// The leading decimal number of a text, locale-free; 0 without one.
float LeadingFloat(const std::string& text)
{
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are stepped over by
    // hand: " +0.5 dB" gives 0.5.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Text without a number, a number beyond double's range and the words "inf" and "nan" all end
    // up as 0.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    // A value such as 1e300 fits a double but not a float, so it is held at the largest float
    // before the cast.
    return static_cast<float>(std::clamp(value, -static_cast<double>(std::numeric_limits<float>::max()),
                                         static_cast<double>(std::numeric_limits<float>::max())));
}

// The element being read, for the message when a file is refused.
struct ReadPlace
{
    // Not owned. The readers set it before they touch an element, so that the catch in
    // ReadTutorials can turn it into a line number; a new reader that skips this would have its
    // faults reported at the parent or an earlier element.
    const xml_tools::Node* node = nullptr;
};

SignalSend ReadSignal(const xml_tools::Node* node, const SShared& shared)
{
    SignalSend signal;
    signal.mDest = Required(node, "dest", shared, "set");
    signal.mSlot = Required(node, "slot", shared, "set");
    if (auto value = Raw(node, "value"))
        signal.mValue = Replaced(*value, shared);
    return signal;
}

// The value texts of a "set" element's parameter entries, in binding order
// (nothing for an entry without "title").
void CollectEntryTitles(xml_tools::Node* node, SShared& shared, std::vector<std::optional<std::string>>& titles)
{
    // Recurses into nested "params" groups at the spot where they occur, so the titles come out in
    // document order. An entry without a title still takes a slot, because ReadSet pairs titles
    // and ids by position.
    UIBuilderUtils::ForEachChildNode(node, shared, [&](xml_tools::Node* child) {
        const std::string name = UIBuilderUtils::NodeName(child);
        if (name == "multiple_params")
        {
            auto title = Raw(child, "title");
            titles.push_back(title ? std::optional<std::string>(Replaced(*title, shared)) : std::nullopt);
        }
        else if (name == "params")
            CollectEntryTitles(child, shared, titles);
    });
}

// Resolves the element's parameter binding, then pairs each id with its "kind:number" title to
// give the step its values, and last reads the signals. Faults in required attributes are thrown
// to ReadTutorials.
void ReadSet(xml_tools::Node* node, SShared& shared, const std::string& context, Step& step,
             std::vector<uint32_t>& paramIds, ReadPlace& place)
{
    const auto binding = ParametersAttributes::GetParameterAttribute(node, context, shared, "param");
    std::vector<std::optional<std::string>> titles;
    CollectEntryTitles(node, shared, titles);
    // Range entries ("multi-param") come first and carry no value text.
    const std::size_t untitled = binding.paramIds.size() > titles.size() ? binding.paramIds.size() - titles.size() : 0;
    // Titles are aligned to the end of the id list. With three ids and one title, untitled is 2,
    // so ids 0 and 1 get no value and id 2 takes titles[0].
    for (std::size_t i = 0; i < binding.paramIds.size(); ++i)
    {
        const uint32_t id = binding.paramIds[i];
        // Recorded before the title is looked at, so an id without a usable value still reaches
        // the caller's list.
        paramIds.push_back(id);
        if (i < untitled || !titles[i - untitled])
            continue;
        const std::string& text = *titles[i - untitled];
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            continue;
        ParamSet set;
        set.mParamId = static_cast<int32_t>(id);
        set.mValue = LeadingFloat(text.substr(colon + 1));
        // "SetToMapped:0.5" gives 0.5 with the mapped flag set; other text before the colon gives
        // the same number with the flag off.
        set.mIsMapped = text.substr(0, colon) == "SetToMapped";
        step.mParamSets.push_back(set);
    }
    for (auto* child : XmlChildIterator(node, "signal"))
    {
        place.node = child;
        step.mSignals.push_back(ReadSignal(child, shared));
    }
}

// Tries the text below the presets folder first, then as a path of its own. The error_code
// overloads make an unreadable path count as missing instead of throwing, and symlink_status looks
// at a link itself, not at its target.
bool PresetExists(const std::string& presetsFolder, const std::string& text)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(presetsFolder + text, error)) || fs::exists(fs::symlink_status(text, error));
}

// Reads one "screen" into the step; false when the screen is abandoned.
bool ReadScreen(xml_tools::Node* node, SShared& shared, Tutorial& tutorial, Step& step, bool& error,
                bool& hasPreset, const std::string& presetsFolder, ReadPlace& place)
{
    StepContent content;
    if (auto cond = Raw(node, "cond"))
    {
        if (*cond == "next")
            content.mCondition = kNextButton;
        else if (cond->empty())
            content.mCondition = kNoCondition;
        else
        {
            LogReader(CLog::kError, __LINE__, "Tutorials - The specified condition is unknown", *cond, " ",
                      tutorial.mName);
            error = true;
            return false;
        }
    }
    // The tutorial's name stands in for a missing title, also in the log messages below, but a
    // title substep is added just for a title that is written in the file.
    content.mTitle = tutorial.mName;
    if (auto title = Raw(node, "title"))
    {
        content.mTitle = Replaced(*title, shared);
        content.mSubsteps.push_back({kStyleTitle, content.mTitle});
    }
    if (auto preset = Raw(node, "preset"))
    {
        const std::string text = Replaced(*preset, shared);
        if (!PresetExists(presetsFolder, text))
        {
            LogReader(CLog::kError, __LINE__, "Tutorials - Preset not found  : ", text, " ", tutorial.mName);
            error = true;
            return false;
        }
        // Keeps the text as checked, not the path it was found under, so whoever loads it has to
        // resolve it against the presets folder again.
        step.mPreset = text;
        hasPreset = true;
    }
    if (auto text = Raw(node, "text"))
        content.mSubsteps.push_back({kStyleBody, *text});
    if (auto components = Raw(node, "components"))
        content.mComponents = *components;
    // Substeps keep their order: title, then the "text" attribute, then the "body" children as
    // they stand in the file. Zones are read in a second pass.
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name = UIBuilderUtils::NodeName(child);
        if (name != "body" && name != "signal")
            continue;
        place.node = child;
        // Hidden children are passed over before their other attributes are read, so an incomplete
        // hidden "body" does no harm.
        if (IntAttribute("hide", child, shared) > 0)
            continue;
        if (name == "signal")
        {
            step.mSignals.push_back(ReadSignal(child, shared));
            continue;
        }
        const auto styleAttribute = Raw(child, "style");
        // A missing style throws and ends the file here, while an unknown one below sets the error
        // flag and reading goes on, so later faults are logged in the same run.
        if (!styleAttribute)
            ThrowAttributeMissing(__FILE__, __LINE__, "style");
        const auto style = TextStyleFromName(*styleAttribute);
        if (!style)
        {
            LogReader(CLog::kError, __LINE__, "Tutorials - Style doesn't exists  : ", *styleAttribute, " ",
                      tutorial.mName);
            error = true;
            continue;
        }
        if (*style == kStyleImage)
            content.mSubsteps.push_back({kStyleImage, Required(child, "path", shared)});
        else
            content.mSubsteps.push_back({*style, Required(child, "text", shared)});
    }
    for (auto* child : XmlChildIterator(node, "zone"))
    {
        place.node = child;
        const auto x = Raw(child, "x");
        const auto y = Raw(child, "y");
        const auto w = Raw(child, "w");
        const auto h = Raw(child, "h");
        // Checked ahead of "hide", so even a hidden zone needs all four values.
        if (!x || !y || !w || !h)
        {
            LogReader(CLog::kError, __LINE__, "Tutorials - A zone is missing a mandatory argument for step ",
                      content.mTitle, " ", tutorial.mName);
            error = true;
            continue;
        }
        if (IntAttribute("hide", child, shared) == 0)
            content.mZones.push_back({LeadingInt32(*x), LeadingInt32(*y), LeadingInt32(*w), LeadingInt32(*h)});
    }
    // An empty "cond" gets through the parsing above but is refused here: a step has to wait for
    // the next button.
    if (content.mCondition != kNextButton)
    {
        LogReader(CLog::kError, __LINE__, "Tutorials - No condition has been specified to go to the next step : ",
                  content.mTitle, " ", tutorial.mName);
        error = true;
    }
    step.mContent = std::move(content);
    return true;
}

}  // namespace

std::string TextStyleName(int32_t style)
{
    return style >= 0 && style < kTextStyleCount ? kStyleNames[static_cast<std::size_t>(style)] : std::string();
}

// The match is exact and case-sensitive: "body2" is found, "Body2" gives nullopt.
std::optional<int32_t> TextStyleFromName(const std::string& name)
{
    for (std::size_t i = 0; i < kStyleNames.size(); ++i)
        if (name == kStyleNames[i])
            return static_cast<int32_t>(i);
    return std::nullopt;
}

// Appends to the list, so several folders can be gathered by repeated calls. Subfolders are not
// entered, and an error while listing ends the loop quietly with what was found so far.
void ListTutorialFiles(const std::string& folder, std::vector<TutorialFile>& files)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string path = it->path().string();
        // The size test keeps the subtraction from wrapping below zero. The extension must be in
        // lower case.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".xml") != 0)
            continue;
        // Compares paths as text, so listing a folder twice under the same spelling adds nothing.
        if (std::any_of(files.begin(), files.end(), [&](const TutorialFile& file) { return file.second == path; }))
            continue;
        const std::string name = it->path().filename().string();
        files.emplace_back(name.substr(0, name.size() - 4), path);
    }
}

std::vector<std::string> ReadTutorials(std::vector<TutorialFile>& files, std::vector<Tutorial>& tutorials,
                                       bool& hasCategories, std::vector<uint32_t>& paramIds, SShared& shared,
                                       const std::string& presetsFolder)
{
    LogReader(CLog::kWarning, __LINE__, "Parsing tutorials");
    std::vector<std::string> refused;
    hasCategories = false;
    // Sorts the caller's list by name, then path. The order matters because a category carries
    // over to the files after it; being text order, it puts "10_x" before "2_x".
    std::sort(files.begin(), files.end());
    std::string carriedCategory;
    for (const auto& [name, path] : files)
    {
        Tutorial tutorial;
        tutorial.mName = name;
        tutorial.mPath = path;
        bool error = false;
        bool hasPreset = false;
        std::size_t stepIndex = 0;
        std::string previous;
        // Nodes can point into the document and the text buffer, so both live outside the try
        // blocks: the catch below still needs them to find the line.
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        xml_tools::Node* root = nullptr;
        try
        {
            if (!xml_tools::LoadXmlFile(path, document, buffer))
                continue;
            root = document->first_node("rootnode");
        }
        catch (const std::exception& e)
        {
            LogReader(CLog::kError, __LINE__, "Tutorials - Error parsing the XML document ", name, "\n", e.what());
            continue;
        }
        if (!root)
            continue;
        // A fault in one file (a missing required attribute, a number out of
        // range) leaves that tutorial out; the others and the interface build.
        ReadPlace place;
        try
        {
            for (auto* element = root->first_node(); element; element = element->next_sibling())
            {
                place.node = element;
                if (element->type() != rapidxml::node_element)
                    continue;
                // Comes before the order check and leaves previous alone, so a skipped element
                // between a "set" and its "screen" does not part them.
                if (IntAttribute("skip", element, shared) >= 1)
                    continue;
                const std::string elementName = UIBuilderUtils::NodeName(element);
                if (previous == "set" && elementName != "screen")
                {
                    LogReader(CLog::kError, __LINE__, "Tutorials - The node 'Set' isn't followed by a node 'Screen'",
                              tutorial.mName);
                    error = true;
                    continue;
                }
                // The index moves on after a "screen" alone, so a "set" and the screen behind it
                // share a step: set, screen, screen fills step 0 twice and then step 1. Resizing
                // to the present size changes nothing.
                tutorial.mSteps.resize(stepIndex + 1);
                if (elementName == "set")
                    ReadSet(element, shared, name, tutorial.mSteps[stepIndex], paramIds, place);
                else if (elementName == "category")
                {
                    // The list groups by this text as written: no constants.
                    const auto* title = element->first_attribute("title");
                    ThrowRequiredAttributeMissing(title, __FILE__, __LINE__, "title", std::string());
                    tutorial.mCategory = UIBuilderUtils::AttributeText(title);
                    hasCategories = true;
                }
                else if (elementName == "screen")
                {
                    if (!ReadScreen(element, shared, tutorial, tutorial.mSteps[stepIndex], error, hasPreset, presetsFolder,
                                    place))
                        continue;
                    ++stepIndex;
                }
                previous = elementName;
            }
        }
        catch (const std::exception& e)
        {
            // The line is left out of the message when it is not positive. Ids this file already
            // added to paramIds stay there.
            const int line = xml_tools::LineOfNode(path, buffer, place.node);
            std::string message = "Tutorials - " + path + (line > 0 ? ":" + std::to_string(line) : std::string()) +
                                  ": " + e.what() + " - the tutorial " + name + " is left out";
            LogReader(CLog::kError, __LINE__, message);
            refused.push_back(std::move(message));
            continue;
        }
        // A file without a category takes the one before it: after "Effects" it is "Effects" as
        // well, and "Main Panel" if none came earlier. A file refused by an exception never gets
        // here and passes nothing on.
        if (tutorial.mCategory.empty())
            tutorial.mCategory = carriedCategory.empty() ? std::string("Main Panel") : carriedCategory;
        carriedCategory = tutorial.mCategory;
        if (!hasPreset)
            LogReader(CLog::kWarning, __LINE__, "Tutorials - The tutorial ", tutorial.mName, " has no preset.");
        // Tutorials dropped by the flag show up in the log but not in the returned messages.
        if (!error)
            tutorials.push_back(std::move(tutorial));
    }
    return refused;
}

// Runs of separators and those at the ends leave no empty parts: "a__b_" gives "a" and "b". Empty
// text gives an empty list.
std::vector<std::string> SplitNonEmpty(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const auto end = text.find(separator, start);
        const auto stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            parts.push_back(text.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Takes the first part of the name, or the second when the first starts with a digit after
// optional spaces and a sign. "01_Filter_Basics" and "Filter_Basics" both show as "Filter", and a
// bare "01" stays "01".
std::string DisplayName(const std::string& name)
{
    const auto parts = SplitNonEmpty(name, '_');
    if (parts.empty())
        return name;
    const std::string& first = parts.front();
    std::size_t i = 0;
    while (i < first.size() && std::isspace(static_cast<unsigned char>(first[i])))
        ++i;
    if (i < first.size() && (first[i] == '+' || first[i] == '-'))
        ++i;
    const bool numeric = i < first.size() && std::isdigit(static_cast<unsigned char>(first[i]));
    if (!numeric)
        return first;
    return parts.size() > 1 ? parts[1] : name;
}

// Categories come in order of first appearance, and tutorials of one category are joined even when
// others lie between them.
std::vector<std::pair<std::string, std::vector<std::string>>> ByCategory(const std::vector<Tutorial>& tutorials)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> categories;
    for (const auto& tutorial : tutorials)
    {
        auto found = std::find_if(categories.begin(), categories.end(),
                                  [&](const auto& entry) { return entry.first == tutorial.mCategory; });
        // insert returns the new entry's position; the old iterator could not be used after the
        // vector grows.
        if (found == categories.end())
            found = categories.insert(categories.end(), {tutorial.mCategory, {}});
        found->second.push_back(tutorial.mName);
    }
    return categories;
}

// Cuts a longer text, such as a name with a version behind it, down to the first listed host it
// contains. The search is case-sensitive, and a text with no match comes back unchanged.
std::string ReduceHostName(const std::string& text)
{
    for (const char* host : {"Ableton Live", "Cakewalk", "Steinberg Cubase"})
        if (text.find(host) != std::string::npos)
            return host;
    return text;
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
