/*
 * Stores velocity curves as small XML files and finds them again in two folders. List gives the
 * names to offer, FindProfileFile turns a folder and a name back into a path, and Read and Write
 * convert between that file and a vector of points. Both scans cut names with SplitName, so a
 * listed stem can be looked up as it is. The only shared state is the user folder override,
 * reached under one mutex; the rest works on its arguments. Failed scans give short or empty
 * results, while Read and Write pass a reason back as text.
 */
#include "UICurves/Velocity/VelocityProfiles.h"

#include "PathUtils.h"
#include "Resources.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::VelocityProfiles
{

namespace
{
// A function-local static is built on first use, so the lock is ready even for a caller running
// during static initialisation.
std::mutex& FolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& UserFolderSetting()
{
    static std::string folder;
    return folder;
}

// Name and extension split at the last dot: ".vel" is an empty name.
void SplitName(const std::string& fileName, std::string& stem, std::string& extension)
{
    const auto dot = fileName.rfind('.');
    stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
}

// Appends to out, so entries gathered before a scan error are kept. A link to a regular file
// counts, as is_regular_file follows links.
void ListFolder(const fs::path& folder, bool isUser, std::vector<Entry>& out)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    // SplitName leaves the dot on the extension, so it is added here. The match is exact:
    // "Soft.v2.vel" lists as "Soft.v2", "Soft.VEL" is passed over.
    const std::string wanted = std::string(".") + kExtension;
    for (const fs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            return;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string stem;
        std::string extension;
        SplitName(it->path().filename().string(), stem, extension);
        if (extension == wanted)
            out.push_back({stem, isUser});
    }
}
}  // namespace

std::string FactoryFolder()
{
    std::string resources = Resources::GetInstance()->GetResourcesFolder();
    // "/res//" becomes "/res", so the joined path has a single slash.
    while (!resources.empty() && resources.back() == '/')
        resources.pop_back();
    return resources + "/vel_profiles/Factory";
}

std::string UserFolder()
{
    {
        // The inner scope frees the lock before the default folder is looked up; the returned
        // string is copied while the lock is still held.
        std::lock_guard lock(FolderMutex());
        if (!UserFolderSetting().empty())
            return UserFolderSetting();
    }
    std::string data;
    GetSpecialFolderPath(0u, data);
    return data + "/Quarvin/vel_profiles/User";
}

void SetUserFolder(const std::string& folder)
{
    std::lock_guard lock(FolderMutex());
    // An empty folder brings the default back, since UserFolder tests for empty.
    UserFolderSetting() = folder;
}

std::vector<Entry> List(const std::string& factoryFolder, const std::string& userFolder)
{
    std::vector<Entry> entries;
    std::error_code error;
    if (!fs::is_directory(factoryFolder, error))
        return entries;
    ListFolder(factoryFolder, false, entries);
    if (fs::is_directory(userFolder, error))
        ListFolder(userFolder, true, entries);
    return entries;
}

std::string FindProfileFile(const std::string& folder, const std::string& name)
{
    std::string found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return found;
    for (const fs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            break;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string stem;
        std::string extension;
        SplitName(it->path().filename().string(), stem, extension);
        // No break: a later match replaces an earlier one, whatever its extension.
        if (stem == name)
            found = it->path().string();
    }
    return found;
}

float Clamp01(float value)
{
    // NaN fails both comparisons in std::clamp and would come out unchanged.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

std::string FormatCoordinate(float value)
{
    // The longest finite float in fixed form needs 47 characters: sign, 39 digits, point and six
    // decimals.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(buffer, result.ptr);
}

bool ParseCoordinate(const std::string& text, float& value, std::string& error)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    // from_chars skips neither blanks nor a plus sign, so both are stepped over first: " +0.25x"
    // gives 0.25.
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::invalid_argument)
    {
        error = "\"" + text + "\" is not a number";
        return false;
    }
    if (result.ec == std::errc::result_out_of_range)
    {
        error = "\"" + text + "\" is out of the float range";
        return false;
    }
    return true;
}

LoadResult Read(const std::string& path, std::size_t maxPoints)
{
    LoadResult result;
    auto document = std::make_unique<xml_tools::Document>();
    std::string buffer;
    xml_tools::Node* root = nullptr;
    try
    {
        root = xml_tools::LoadXmlFileRootNode(path, document, buffer);
    }
    catch (const std::exception& e)
    {
        result.error = e.what();
        return result;
    }
    if (!root)
    {
        result.error = "unreadable, empty or without rootnode";
        return result;
    }
    // Collected locally, so a bad third point discards the two before it. Status starts as Failed,
    // hence the error returns below set only the text.
    std::vector<Point> points;
    for (auto* node = root->first_node("velocity-curve-point"); node; node = node->next_sibling("velocity-curve-point"))
    {
        const auto* x = node->first_attribute("x");
        const auto* y = node->first_attribute("y");
        if (!x || !y)
        {
            result.status = LoadStatus::MissingCoordinate;
            return result;
        }
        Point point;
        if (!ParseCoordinate(x->value(), point.x, result.error) || !ParseCoordinate(y->value(), point.y, result.error))
            return result;
        point.x = Clamp01(point.x);
        point.y = Clamp01(point.y);
        points.push_back(point);
    }
    // Checked after the loop, so a bad coordinate is reported before an excess of points. Exactly
    // maxPoints passes, and so does a file with none.
    if (points.size() > maxPoints)
    {
        result.error = "Velocity curve editor - Trying to load too many points";
        return result;
    }
    result.status = LoadStatus::Loaded;
    result.points = std::move(points);
    return result;
}

bool Write(const std::string& path, const std::vector<Point>& points, std::string& error)
{
    std::error_code fsError;
    // The return value is false for a folder that already exists, so only the error code tells
    // failure.
    fs::create_directories(fs::path(path).parent_path(), fsError);
    if (fsError)
    {
        error = "cannot create " + fs::path(path).parent_path().string() + ": " + fsError.message();
        return false;
    }
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateXmlDocument(document);
    if (!root)
    {
        error = "Error on opening XML document.";
        return false;
    }
    for (const Point& point : points)
    {
        auto* node = xml_tools::AppendNode(*document, "velocity-curve-point", root);
        xml_tools::AppendAttribute(*document, node, "x", FormatCoordinate(point.x));
        xml_tools::AppendAttribute(*document, node, "y", FormatCoordinate(point.y));
    }
    std::string reason;
    if (!xml_tools::SaveXmlFileReplacing(path, document.get(), reason))
    {
        error = "Failed to save velocity curve on file " + path + ": " + reason;
        return false;
    }
    return true;
}

bool IsValidName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find_first_not_of(" \t") == std::string::npos)
        return false;
    // Without the cast, a signed char would make UTF-8 bytes such as 0xC3 negative, and accented
    // names would be refused as control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::VelocityProfiles
