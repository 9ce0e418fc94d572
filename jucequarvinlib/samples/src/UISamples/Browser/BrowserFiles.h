#pragma once
// The sample browser's file rules, free of any component: folder scans,
// accepted extensions, row texts, free names for imports, where a stored
// sample path lies among the banks, and the questions asked before removal.

#include <filesystem>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples::BrowserFiles
{

inline constexpr const char* kFactoryFolder = "Factory";
inline constexpr const char* kUserFolder = "User";
inline constexpr const char* kDefaultWildcard = "*.wav";

// A to Z become a to z; every other byte stays.
std::string ToLowerCopy(const std::string& text);
// "*.wav;*.AIF" -> ".wav", ".aif"; an empty part (";;" or a final ";") gives
// an empty extension, which accepts files without one.
std::vector<std::string> ParseWildcard(const std::string& wildcard);
// The lower-case extension of the file name (with its dot; empty without one).
std::string LowerExtension(const std::filesystem::path& path);
bool IsAccepted(const std::filesystem::path& path, const std::vector<std::string>& extensions);

// The folder names of a folder (not recursive), without the ignored ones,
// byte-wise ascending. A scan error ends the scan: the names found so far
// are returned and error is set.
std::vector<std::string> ListBankFolders(const std::filesystem::path& folder, const std::vector<std::string>& ignore,
                                         std::error_code& error);
// The full paths of the regular files with an accepted extension, byte-wise ascending.
std::vector<std::string> ListSampleFiles(const std::filesystem::path& folder,
                                         const std::vector<std::string>& extensions);

// A row's text: the last component of its name, without its last extension
// unless showExtension ("." and ".." stay whole).
std::string DisplayName(const std::string& name, bool showExtension);

// target when nothing is there, else the first free target(1), target(2)...
std::filesystem::path FreeFolder(const std::filesystem::path& target);
// folder/stem+extension when free, else the first free stem(n)+extension.
std::filesystem::path FreeFile(const std::filesystem::path& folder, const std::string& stem,
                               const std::string& extension);

// A path between double quotes, "&" put before each '"' and '&' inside.
std::string Quoted(const std::string& path);

// The questions of the removal popups; T is the "sample-type" word.
std::string BankRemovalQuestion(const std::string& bank, const std::string& type);
std::string SampleRemovalQuestion(const std::string& path, const std::string& type);

// Where the sample of a stored path lies.
struct LoadedSample
{
    std::string bankRoot;  // "Factory" or "User", then the sub-folder suffix
    std::string bankName;
    std::string sampleName;
};

struct BankRoots
{
    std::string factoryRoot;   // the sample root: its "Factory" folder holds the factory banks
    std::string userRoot;      // its "User" folder holds the user banks (the sample root when none apart)
    std::string suffix;        // "" or "/" + the bank sub-folder
    std::string defaultBank;
    std::string defaultSample;
};

// The loaded bank and sample for a parameter's text (the default bank when
// the path is not in a bank, the default sample for an empty text).
LoadedSample ParseSamplePath(const std::string& value, const BankRoots& roots);

// The bank folder of a shown bank: its root chosen by the kind of bank.
std::string BankFolder(const BankRoots& roots, const std::string& bankRoot, const std::string& bankName);

// The row bounds of the lists, at the list's width.
struct RowLayout
{
    int height = 0;
    int pitch = 0;
    int width = 0;
    int total = 0;
};
RowLayout BankRows(int listWidth, int count);
RowLayout SampleRows(int listWidth, float itemHeight, float scale, int count);

// Index stepping through a bank list: from none to the first; wraps both ways.
int StepBank(int index, int count, int delta);

}  // namespace Quarvin::JuceQuarvinLib::Samples::BrowserFiles
