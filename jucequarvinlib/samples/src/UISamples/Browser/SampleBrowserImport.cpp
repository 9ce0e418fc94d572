// The sample browser's imports into the user banks and its removals of user
// banks and samples. Names that come from the user or from folders become
// path components only when they are plain names, and every path written or
// deleted stays inside the user banks folder (or the factory banks folder
// while factory editing is on).
#include "UISamples/Browser/SampleBrowser.h"

#include "CLog.h"
#include "SafePath.h"
#include "StringUtils.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::Samples
{

namespace
{
void LogSample(const std::string& text)
{
    CLog::Log("sample", CLog::kError, text);
}

// A path that ends in a separator has an empty filename(), so "/music/kit/" must become
// "/music/kit" before ImportFolder can take "kit" as the bank name. The size check leaves a lone
// "/" as it is.
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The accepted extensions of the sample list, or the default pattern's.
std::vector<std::string> AcceptedExtensions(const SampleList* list)
{
    // Without a sample list the default pattern decides, so an import can filter files before the
    // list exists.
    return list ? list->GetExtensions() : BrowserFiles::ParseWildcard(BrowserFiles::kDefaultWildcard);
}

// The path of name inside folder when it is a plain name that stays there.
std::optional<fs::path> PlainChild(const std::string& folder, const std::string& name)
{
    // The name is checked first, then resolved under the folder. Callers must test the result
    // before using it, because a rejected name yields nullopt rather than a path.
    if (!IsSafePathComponent(name))
        return std::nullopt;
    return ResolveUnder(folder, name);
}
}  // namespace

// Copies the accepted regular files that lie directly in the source folder; subfolders are
// skipped. A file that fails to copy is logged and the rest still go in, so the new bank may be
// incomplete or empty. With refresh false the caller has to refresh the lists, as
// AddMultipleSamples does once after its loop.
void SampleBrowser::ImportFolder(const std::string& source, bool refresh)
{
    const fs::path from = WithoutTrailingSeparators(source);
    std::error_code error;
    if (source.empty() || !fs::is_directory(from, error))
    {
        LogSample(source + " is not a valid folder path.");
        return;
    }
    const std::string userBanks = UserBanksFolder();
    const std::optional<fs::path> wanted = PlainChild(userBanks, from.filename().string());
    if (!wanted)
    {
        LogSample("Cannot import " + BrowserFiles::Quoted(source) + ": its name cannot name a bank.");
        return;
    }
    // The bank name is read back from the chosen target, not from the source, so SwitchBankList
    // below gets the folder that is really created even if the two names differ.
    const fs::path target = BrowserFiles::FreeFolder(*wanted);
    const std::string bankName = target.filename().string();
    fs::create_directories(target, error);
    if (error)
    {
        LogSample("Cannot create directory " + BrowserFiles::Quoted(target.string()) + ": " + error.message());
        return;
    }
    const std::vector<std::string> extensions = AcceptedExtensions(mSampleList);
    fs::directory_iterator it(from, error);
    // The increment that takes an error code does not throw; a failure while opening or advancing
    // ends the loop and is logged after it.
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        // Status and copy errors have their own variables because the loop condition tests error:
        // one bad entry must not end the whole import.
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || !BrowserFiles::IsAccepted(it->path(), extensions))
            continue;
        const fs::path destination = target / it->path().filename();
        std::error_code copyError;
        // With copy_options::none an existing destination is reported as an error and is not
        // overwritten.
        fs::copy_file(it->path(), destination, fs::copy_options::none, copyError);
        if (copyError)
            LogSample("Cannot copy " + BrowserFiles::Quoted(it->path().string()) + " to " +
                      BrowserFiles::Quoted(destination.string()) + ": " + copyError.message());
    }
    if (error)
        LogSample("Cannot read folder " + BrowserFiles::Quoted(from.string()) + ": " + error.message());
    SwitchBankList(false, bankName);
    if (refresh)
        RefreshLists(true, true);
}

// Copies one file into the shown bank and, if asked, selects the copy. The extension is not
// checked here; AddMultipleSamples does that before it calls.
void SampleBrowser::ImportSample(const std::string& source, bool refresh, bool select)
{
    const fs::path from = source;
    const std::string fileName = from.filename().string();
    const std::string stem = BrowserFiles::DisplayName(fileName, false);
    // The extension is whatever DisplayName left off, so the stem must be a leading part of the
    // file name. With the stem "kick", "kick.wav" gives ".wav", and FreeFile receives both pieces.
    const std::string extension = fileName.substr(stem.size());
    // Imports go to a user bank unless factory banks may be edited.
    if (mShownBankRoot == FactoryRootName() && !FactoryEditing())
        SwitchBankList(false, mSettings.defaultUserBank);
    // The shown root is read again here because the switch above may have changed it; the shown
    // bank name below is read after the switch for the same reason.
    const std::string banks = mShownBankRoot == FactoryRootName() ? FactoryBanksFolder() : UserBanksFolder();
    const std::optional<fs::path> folder = PlainChild(banks, mShownBankName);
    if (!folder || !IsSafePathComponent(fileName))
    {
        LogSample("Cannot copy file " + BrowserFiles::Quoted(source) + " to bank " +
                  BrowserFiles::Quoted(mShownBankName) + ": not a plain name.");
        return;
    }
    std::error_code error;
    // A missing bank folder is created on demand. If that fails, the code still goes on to the
    // copy, which then reports its own error.
    if (!fs::exists(*folder, error))
    {
        fs::create_directories(*folder, error);
        if (error)
            LogSample("Cannot create directory " + BrowserFiles::Quoted(folder->string()) + ": " + error.message());
    }
    // The copy's path comes from FreeFile, so selection below uses target and not the source name.
    // A failed copy selects nothing.
    const fs::path target = BrowserFiles::FreeFile(*folder, stem, extension);
    error.clear();
    fs::copy_file(from, target, fs::copy_options::none, error);
    if (error)
        LogSample("Cannot copy file " + BrowserFiles::Quoted(source) + " to " + target.string() + ": " +
                  error.message());
    else if (select)
        OnSampleSelected(target.string(), false);
    if (refresh)
        RefreshLists(false, true);
}

// A single file is imported and selected. With several, each is copied without selection or
// refresh, and the sample list is refreshed after the loop.
void SampleBrowser::AddSamples(const std::string& list)
{
    std::vector<std::string> parts;
    SplitString(list, parts, ";");
    const bool one = parts.size() == 1;
    for (const std::string& part : parts)
        ImportSample(part, one, one);
    RefreshLists(false, true);
}

// Takes a mixed list of folders and files separated by semicolons: folders become banks, and files
// with an accepted extension go into the shown bank. Entries that are neither, including paths
// that do not exist, are skipped without a log entry.
void SampleBrowser::AddMultipleSamples(const std::string& list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        // For "a.wav;b.wav" the first pass finds 5, takes characters 0 to 4 and restarts at 6; the
        // second finds npos and takes the rest. An empty list gives one empty part, which the loop
        // below skips.
        const std::size_t at = list.find(';', start);
        parts.push_back(list.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    const std::vector<std::string> extensions = AcceptedExtensions(mSampleList);
    // A file is selected just when it is the last entry, so a long import does not load each
    // sample in turn.
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (parts[i].empty())
            continue;
        std::error_code error;
        const fs::file_status status = fs::status(parts[i], error);
        if (fs::is_directory(status))
            ImportFolder(parts[i], false);
        else if (fs::is_regular_file(status) && BrowserFiles::IsAccepted(parts[i], extensions))
            ImportSample(parts[i], false, i + 1 == parts.size());
    }
    RefreshLists(true, true);
}

// Acts while the user list is the current one; a request under the factory list is ignored. State
// and notifications change after the folder has been deleted, so a failed deletion leaves the
// browser's choice as it was.
void SampleBrowser::OnBankRemoved(const std::string& name)
{
    if (mCurrentBankList != mUserList || mUserList == nullptr)
        return;
    const std::string userBanks = UserBanksFolder();
    const std::optional<fs::path> folder = PlainChild(userBanks, name);
    if (!folder)
    {
        LogSample("Cannot remove bank " + BrowserFiles::Quoted(name) + ": not a bank of " + BrowserFiles::Quoted(userBanks));
        return;
    }
    const juce::File bank(juce::String::fromUTF8(folder->c_str()));
    // The false argument tells JUCE not to follow symbolic links, so deletion does not reach into
    // folders that a link in the bank points to.
    if (!bank.exists() || !bank.deleteRecursively(false))
        return;
    // If the removed bank was on show, the view falls back to the default factory bank. The loaded
    // sample is tested separately, since the bank on show need not be the one it came from.
    if (name == mShownBankName)
        SwitchBankList(true, mSettings.defaultBank);
    if (name == mLoaded.bankName)
        mLoaded = {FactoryRootName(), mSettings.defaultBank, {}};
    // The posted message is handled later from the message queue, whereas the signal below runs
    // its slots at once. JUCE takes ownership of the message object.
    postMessage(new SampleBrowserMessage(SampleBrowserMessage::kBankRemoved));
    (*mRemovedFolder)(userBanks + "/" + name);
}

void SampleBrowser::OnSampleRemoved(const std::string& path)
{
    if (path.empty())
        return;
    // Only a file of a user bank is deleted, whatever the row's name says;
    // with factory editing on, a file of a factory bank too.
    const auto isSampleOf = [&path](const std::string& banks) {
        // The path must lie exactly two components below the banks folder, a bank and a file.
        // Under "/u", "/u/Kit/a.wav" gives "Kit/a.wav" and passes; "/u/a.wav" has one component
        // and "/u/Kit/x/a.wav" three, so both fail. An empty result means no relative path could
        // be formed, and a leading ".." means the path lies outside.
        const fs::path relative = fs::path(path).lexically_relative(banks);
        return !relative.empty() && *relative.begin() != ".." && ResolveUnder(banks, relative) &&
               std::distance(relative.begin(), relative.end()) == 2;
    };
    const std::string userBanks = UserBanksFolder();
    if (!isSampleOf(userBanks) && !(FactoryEditing() && isSampleOf(FactoryBanksFolder())))
    {
        LogSample("Cannot remove " + BrowserFiles::Quoted(path) + ": not a sample of " + BrowserFiles::Quoted(userBanks));
        return;
    }
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    // A missing file or a failed deletion returns here, so neither the message nor the signal
    // reports a removal that did not happen.
    if (!file.exists() || !file.deleteRecursively(false))
        return;
    postMessage(new SampleBrowserMessage(SampleBrowserMessage::kSampleRemoved));
    (*mRemovedSample)(path);
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
