/*
 * Turns folders on disk and stored path texts into the names, row sizes and sentences the sample
 * browser shows. The functions keep no state between calls and return their results by value. A
 * wildcard goes through ParseWildcard, and the extension list it gives then filters
 * ListSampleFiles by way of IsAccepted. ParseSamplePath splits a stored path into bank root, bank
 * and sample, and BankFolder builds a folder path from the first two. FreeFolder and FreeFile only
 * look for an unused name; creating the folder or file is left to the caller.
 */
#include "UISamples/Browser/BrowserFiles.h"


#include <algorithm>
#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::Samples::BrowserFiles
{

std::string ToLowerCopy(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::vector<std::string> ParseWildcard(const std::string& wildcard)
{
    // Stars are dropped wherever they stand, so "*.wav;*.AIF" has become ".wav;.aif" before the
    // split begins.
    std::string cleaned;
    for (char c : wildcard)
        if (c != '*')
            cleaned += c;
    cleaned = ToLowerCopy(cleaned);
    std::vector<std::string> extensions;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t at = cleaned.find(';', start);
        // substr accepts a start equal to the length, so ".wav;" gives ".wav" and then an empty
        // part, and an empty wildcard gives one empty part.
        extensions.push_back(cleaned.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return extensions;
}

std::string LowerExtension(const fs::path& path)
{
    const std::string name = path.filename().string();
    // Unlike path::extension(), this takes a leading dot as the start of an extension: a file
    // named ".wav" yields ".wav", and "a.b.WAV" yields ".wav" too.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : ToLowerCopy(name.substr(dot));
}

bool IsAccepted(const fs::path& path, const std::vector<std::string>& extensions)
{
    const std::string extension = LowerExtension(path);
    // The comparison is exact, so the list must already be in lower case, as ParseWildcard leaves
    // it; an entry ".WAV" would match nothing.
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<std::string> ListBankFolders(const fs::path& folder, const std::vector<std::string>& ignore,
                                         std::error_code& error)
{
    std::vector<std::string> names;
    // When the folder can't be opened, error is set here, the loop body never runs and the result
    // is empty.
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        // A separate error code is used per entry, so one whose status can't be read is skipped
        // without ending the scan.
        std::error_code statusError;
        if (!it->is_directory(statusError))
            continue;
        std::string name = it->path().filename().string();
        if (std::find(ignore.begin(), ignore.end(), name) == ignore.end())
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ListSampleFiles(const fs::path& folder, const std::vector<std::string>& extensions)
{
    std::vector<std::string> paths;
    // The scan error stays local: to the caller, a folder that can't be read looks the same as an
    // empty one.
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        std::error_code statusError;
        if (it->is_regular_file(statusError) && IsAccepted(it->path(), extensions))
            paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string DisplayName(const std::string& name, bool showExtension)
{
    const auto slash = name.find_last_of('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (showExtension || file == "." || file == "..")
        return file;
    // Only the last extension goes: "Kit/kick.01.wav" becomes "kick.01".
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

fs::path FreeFolder(const fs::path& target)
{
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as taken.
    if (!fs::exists(fs::symlink_status(target, error)))
        return target;
    for (int n = 1;; ++n)
    {
        fs::path candidate = target.string() + "(" + std::to_string(n) + ")";
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

// The number goes between stem and extension: "kick" and ".wav" try kick.wav, then kick(1).wav,
// then kick(2).wav. The extension must bring its own dot.
fs::path FreeFile(const fs::path& folder, const std::string& stem, const std::string& extension)
{
    std::error_code error;
    fs::path candidate = folder / (stem + extension);
    for (int n = 1; fs::exists(fs::symlink_status(candidate, error)); ++n)
        candidate = folder / (stem + "(" + std::to_string(n) + ")" + extension);
    return candidate;
}

std::string Quoted(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

std::string BankRemovalQuestion(const std::string& bank, const std::string& type)
{
    return "Are you sure you want to delete bank " + bank + " ? All presets using " + type +
           "s coming from this bank will be affected.\nIf any " + type +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

std::string SampleRemovalQuestion(const std::string& path, const std::string& type)
{
    const std::string name = DisplayName(path, false);
    return "Are you sure you want to delete " + type + " " + name + " ? This will affect all presets using this " +
           type + ".\nIf this " + type + " was used in the current preset, it will be removed as well.";
}

namespace
{
// The rest of value after root, when its first bytes name the same folder.
bool RestAfterRoot(const std::string& value, const std::string& root, std::string& rest)
{
    if (root.empty() || value.size() < root.size())
        return false;
    std::error_code error;
    // The file system compares the folders, not their spelling, so both must exist; an error
    // counts as no match. rest is written only on success, which lets the caller try one root
    // after the other with the same variable.
    if (!fs::equivalent(fs::path(value.substr(0, root.size())), fs::path(root), error) || error)
        return false;
    rest = value.substr(root.size());
    return true;
}

std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}
}  // namespace

// With the suffix "/Drums", a path whose rest is "/Factory/Drums/Kit/k.wav" gives the sample "k",
// the bank "Kit" and the bank root "Factory/Drums".
LoadedSample ParseSamplePath(const std::string& value, const BankRoots& roots)
{
    LoadedSample loaded;
    const std::string factoryRoot = std::string(kFactoryFolder) + roots.suffix;
    const std::string userRoot = std::string(kUserFolder) + roots.suffix;
    if (value.empty())
    {
        // Without a default sample, an empty text returns three empty names, and the caller has to
        // choose the bank.
        if (!roots.defaultSample.empty())
        {
            loaded.bankRoot = factoryRoot;
            loaded.bankName = roots.defaultBank;
        }
        loaded.sampleName = roots.defaultSample;
        return loaded;
    }
    std::string rest;
    const bool inRoot =
        RestAfterRoot(value, roots.factoryRoot, rest) || RestAfterRoot(value, roots.userRoot, rest);
    bool bankPath = false;
    if (inRoot)
    {
        loaded.sampleName = DisplayName(rest, false);
        const fs::path bankFolder = fs::path(rest).parent_path();
        loaded.bankName = bankFolder.filename().string();
        fs::path rootFolder = bankFolder.parent_path();
        // The suffix stands for one folder level, which is stepped over here to reach "Factory" or
        // "User" and then put back as text below.
        if (!roots.suffix.empty())
            rootFolder = rootFolder.parent_path();
        loaded.bankRoot = rootFolder.filename().string() + roots.suffix;
        bankPath = loaded.bankRoot == factoryRoot || loaded.bankRoot == userRoot;
    }
    else
        loaded.sampleName = DisplayName(FileNameOf(value), false);
    // Outside the known banks the sample keeps its own name but is filed under the default factory
    // bank.
    if (!bankPath)
    {
        loaded.bankName = roots.defaultBank;
        loaded.bankRoot = factoryRoot;
    }
    return loaded;
}

std::string BankFolder(const BankRoots& roots, const std::string& bankRoot, const std::string& bankName)
{
    const bool user = bankRoot == std::string(kUserFolder) + roots.suffix;
    return (user ? roots.userRoot : roots.factoryRoot) + "/" + bankRoot + "/" + bankName;
}

// For a width of 200 and 3 banks: height 34, pitch 34 + 6 = 40, row width 183. The total is 4 * 40
// = 160, one pitch more than the rows take.
RowLayout BankRows(int listWidth, int count)
{
    RowLayout rows;
    rows.height = int(0.17 * double(listWidth));
    rows.pitch = rows.height + int(0.2 * double(rows.height));
    rows.width = int(0.916 * double(listWidth));
    rows.total = (count + 1) * rows.pitch;
    return rows;
}

RowLayout SampleRows(int listWidth, float itemHeight, float scale, int count)
{
    RowLayout rows;
    const double height = double(itemHeight) * double(scale);
    // Converting a NaN or an out-of-range double to int is undefined, so such heights, and those
    // not above zero, become 0. An item height of 20.5 at scale 1.5 gives 30.
    rows.height = std::isfinite(height) && height > 0.0 && height < 1.0e6 ? int(height) : 0;
    rows.pitch = rows.height;
    rows.width = int(0.969 * double(listWidth));
    rows.total = (count + 1) * rows.height;
    return rows;
}

// Only the sign of delta counts. With 3 banks, a step forward from 2 gives 0 and a step back from
// 0 gives 2; an empty list gives -1.
int StepBank(int index, int count, int delta)
{
    if (count <= 0)
        return -1;
    if (index < 0 || index >= count)
        return 0;
    if (delta < 0)
        return index == 0 ? count - 1 : index - 1;
    return index == count - 1 ? 0 : index + 1;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples::BrowserFiles
