/*
 * Works out which host application runs the plug-in by reading the path of the current process,
 * taking its last component and testing both against an ordered table of substrings. The first
 * rule that matches yields a number, and that number is the shared key: it indexes the display
 * names and selects the host group. Failure to read the path gives an empty string, which matches
 * no rule and so ends as 0. The only state that changes is the path override for tests; the tables
 * are constant.
 */
#include "VST3/HostDetection.h"

#include "CLog.h"
#include "SoundDesign/NameText.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace Quarvin::WrapperLib
{
namespace
{
std::atomic<const char*> sExecutablePathForTests{nullptr};

std::string ReadHostExecutablePath()
{
    // Any non-null override wins before the system is asked, even an empty text, which then
    // matches no rule and gives 0.
    if (const char* path = sExecutablePathForTests.load())
        return path;
    char buffer[8192];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink cuts a long target without reporting an error, so a result that fills the whole
    // buffer may be incomplete and is treated as a failure.
    if (length < 0 || length >= static_cast<ssize_t>(sizeof(buffer)))
    {
        CLog::Log("host", CLog::kError, "GetHostFullPath failed");
        return {};
    }
    // readlink writes no terminating null, so the length must be passed along.
    return std::string(buffer, static_cast<std::size_t>(length));
}

// A Linux process has no main bundle.
std::string ReadMainBundleName()
{
    return {};
}

enum class HostRuleTarget
{
    // Directories count as well, so a version found only in a folder name is seen: "/opt/Live
    // 8.1/bin/host" gives 3.
    kFullPath,
    kName
};

struct HostRule
{
    HostRuleTarget searched;
    const char* text;
    int result;
};

// Order matters: versioned tests precede the general test of their family,
// and the first match wins.
constexpr HostRule kHostRules[] = {
    {HostRuleTarget::kFullPath, "Live 6.", 1},
    {HostRuleTarget::kFullPath, "Live 7.", 2},
    {HostRuleTarget::kFullPath, "Live 8.", 3},
    {HostRuleTarget::kName, "Live", 4},
    {HostRuleTarget::kName, "Adobe Premiere", 6},
    {HostRuleTarget::kName, "Logic", 7},
    {HostRuleTarget::kName, "Pro Tools", 13},
    {HostRuleTarget::kName, "Nuendo 3", 28},
    {HostRuleTarget::kName, "Nuendo 4", 29},
    {HostRuleTarget::kName, "Nuendo 5", 30},
    {HostRuleTarget::kName, "Nuendo", 31},
    {HostRuleTarget::kName, "Cubase 4", 22},
    {HostRuleTarget::kName, "Cubase 5", 23},
    {HostRuleTarget::kName, "Cubase 6", 25},
    {HostRuleTarget::kName, "Cubase 7", 26},
    {HostRuleTarget::kName, "Cubase", 27},
    {HostRuleTarget::kFullPath, "Wavelab 7", 34},
    {HostRuleTarget::kFullPath, "Wavelab 8", 35},
    {HostRuleTarget::kName, "Wavelab", 36},
    {HostRuleTarget::kName, "WaveBurner", 41},
    {HostRuleTarget::kName, "Digital Performer", 14},
    {HostRuleTarget::kName, "reaper", 21},
    {HostRuleTarget::kFullPath, "Studio One", 38},
    {HostRuleTarget::kFullPath, "Tracktion 3", 39},
    {HostRuleTarget::kName, "Tracktion", 40},
    {HostRuleTarget::kName, "FL", 15},
    {HostRuleTarget::kName, "Bitwig", 10},
    {HostRuleTarget::kName, "GarageBand", 16},
    {HostRuleTarget::kName, "MainStage", 18},
    {HostRuleTarget::kName, "Mixbus", 43},
    {HostRuleTarget::kName, "Reason", 44},
    {HostRuleTarget::kName, "Komplete Kontrol", 45},
    {HostRuleTarget::kName, "Maschine", 46},
    {HostRuleTarget::kName, "Waveform", 47},
    {HostRuleTarget::kName, "Solvane X3", 9},
};
} // namespace

// The position of each name is its host number. The results in kHostRules and the ranges in
// GetHostGroup depend on this order, so inserting a name in the middle would shift them all, and
// leaving one out would put a null pointer at the end.
const char* const kHostTypeNames[kHostTypeCount] = {
    "Unknown Host",
    "Ableton Live 6",
    "Ableton Live 7",
    "Ableton Live 8",
    "Ableton Live",
    "Adobe Audition",
    "Adobe Premiere",
    "Apple Logic",
    "Ardour",
    "Standalone Quarvin",
    "Bitwig Studio",
    "Cakewalk Sonar 8",
    "Cakewalk Sonar",
    "ProTools",
    "DigitalPerformer",
    "FruityLoops",
    "Garage Band",
    "Magix Samplitude",
    "Main Stage",
    "Pyramix",
    "Muse Receptor",
    "Reaper",
    "Steinberg Cubase 4",
    "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged",
    "Steinberg Cubase 6",
    "Steinberg Cubase 7",
    "Steinberg Cubase",
    "Steinberg Nuendo 3",
    "Steinberg Nuendo 4",
    "Steinberg Nuendo 5",
    "Steinberg Nuendo",
    "Steinberg Wavelab 5",
    "Steinberg Wavelab 6",
    "Steinberg Wavelab 7",
    "Steinberg Wavelab 8",
    "Steinberg Wavelab",
    "Steinberg TestHost",
    "Studio One",
    "Tracktion 3",
    "Tracktion",
    "WaveBurner",
    "VBVSTScanner",
    "Mixbus",
    "Reason",
    "Komplete Kontrol",
    "Maschine",
    "Waveform",
};

bool ContainsNoCase(std::string_view text, std::string_view searched)
{
    // Keeps the unsigned subtraction below from wrapping round when the searched text is the
    // longer one.
    if (text.size() < searched.size())
        return false;
    using JuceQuarvinLib::SoundDesignManager::NameText::ToUpper;
    // The last start that still leaves room for the whole searched text: 6 characters searched for
    // 4 give starts 0, 1 and 2.
    const std::size_t lastStart = text.size() - searched.size();
    for (std::size_t start = 0; start <= lastStart; ++start)
    {
        std::size_t i = 0;
        while (i < searched.size() && ToUpper(text[start + i]) == ToUpper(searched[i]))
            ++i;
        if (i == searched.size())
            return true;
    }
    return false;
}

int GetHostApplicationTypeFromPath(const std::string& fullPath, const std::string& mainBundleName)
{
    std::string path = fullPath;
    std::string name;
    const std::size_t slash = path.rfind('/');
    // Without a slash the whole path is the name. "/usr/bin/bitwig-studio" becomes
    // "bitwig-studio", which matches "Bitwig" and gives 10.
    name = slash == std::string::npos ? path : path.substr(slash + 1);

    // Inside the system's audio-unit hosting service the executable says
    // nothing about the host; its bundle name does.
    if (path.find("AUHostingServiceXPC") != std::string::npos)
    {
        // Both are replaced, so full-path rules search the bundle name too; an empty one gives 0.
        path = mainBundleName;
        name = mainBundleName;
    }

    // A name "Cubase 5" stops at its versioned rule with 23, while "Cubase 9" passes all of those
    // and reaches the general "Cubase" with 27.
    for (const HostRule& rule : kHostRules)
    {
        const std::string& searched = rule.searched == HostRuleTarget::kFullPath ? path : name;
        if (ContainsNoCase(searched, rule.text))
            return rule.result;
    }
    return 0;
}

int GetHostApplicationType()
{
    const std::string path = ReadHostExecutablePath();
    std::string bundleName;
    if (path.find("AUHostingServiceXPC") != std::string::npos)
        bundleName = ReadMainBundleName();
    return GetHostApplicationTypeFromPath(path, bundleName);
}

void SetHostExecutablePathForTests(const char* path)
{
    sExecutablePathForTests.store(path);
}

const char* GetHostTypeName(int hostType)
{
    if (hostType < 0 || hostType >= kHostTypeCount)
        return kHostTypeNames[0];
    return kHostTypeNames[hostType];
}

// Relies on the versions of a family having neighbouring numbers: 25 (Cubase 6) lies in 22..27 and
// gives 4, while 28 (Nuendo 3) lies in no range and gives 0, as does any unknown or out-of-range
// number.
int GetHostGroup(int hostType)
{
    if (hostType >= 1 && hostType <= 4)
        return 1;
    if (hostType == 7)
        return 2;
    if (hostType == 15)
        return 3;
    if (hostType >= 22 && hostType <= 27)
        return 4;
    if (hostType == 11 || hostType == 12)
        return 5;
    if (hostType == 38)
        return 6;
    if (hostType == 13)
        return 7;
    return 0;
}
} // namespace Quarvin::WrapperLib
