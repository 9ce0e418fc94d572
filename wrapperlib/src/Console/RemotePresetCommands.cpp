// The console's load, load1, load2 and import commands.

#include "Console/ConsolePresetAccess.h"
#include "Console/RemoteController.h"

#include "VST3/BaseController.h"

#include <boost/algorithm/string/predicate.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quarvin::WrapperLib
{

namespace
{
// An instrument's key is compared with this in Load, which keeps such presets out of a single
// part.
constexpr int32_t kMultiPartInstrumentKey = 60;
constexpr int32_t kLoadFlags = 3;
const char* const kNoBrowser = "Error: The preset Browser Controller hasn't been created yet";

std::string JoinLines(const std::vector<std::string>& lines)
{
    // The separator goes in front of each line but the first, so an empty list gives an empty
    // reply and no reply ends in a line break.
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}

// A lookup that failed in a list that cannot be whole says why, or the
// user would search on.
std::string WithBrowserNotice(IConsolePresetAccess& access, const std::string& error)
{
    const std::string notice = access.GetBrowserNotice();
    return notice.empty() ? error : error + "\n" + notice;
}

// Zero means both that no instrument was asked for and that none was found, so a caller who must
// tell these apart has to test the word too, as Load does. The display name is tried only when the
// first lookup gives 0.
int32_t InstrumentIndex(IConsolePresetAccess& access, const std::string& instrument)
{
    if (instrument.empty())
        return 0;
    const int32_t byName = access.GetInstrumentIndexFromName(instrument);
    return byName != 0 ? byName : access.GetInstrumentIndexFromDisplayName(instrument);
}
} // namespace

// Serves two kinds of call. With completion set, index is the position of the word being typed (1
// preset, 2 bank, 3 instrument) and the reply lists the candidates, one a line. Otherwise words is
// a whole command, and the reply is empty on success or an error text. The command word itself
// must be present in words.
std::string RemoteController::Load(uint32_t part, const std::vector<std::string>& words, bool completion,
                                   size_t index)
{
    IConsolePresetAccess* access = mController->GetConsolePresetAccess();
    if (completion)
    {
        if (access == nullptr || index > 3)
            return {};
        auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
        // The other words narrow the candidates only if they name something that exists; an
        // unknown one becomes an empty filter instead of emptying the list. The word being
        // completed is never its own filter, since it is still unfinished.
        const std::string preset = index != 1 && access->PresetNameExists(word(1)) ? word(1) : std::string();
        const std::string bank = index != 2 && access->BankExists(word(2)) ? word(2) : std::string();
        const int32_t instrument = index != 3 ? InstrumentIndex(*access, word(3)) : 0;
        if (index == 1)
            return JoinLines(access->ListPresetNames(word(1), bank, instrument));
        if (index == 2)
            return JoinLines(access->ListBankNames(word(2), preset, instrument));
        return JoinLines(access->ListInstrumentNames(word(3), preset, bank));
    }
    if (words.size() < 2 || words.size() > 4)
        return "Error: incorrect number of arguments in command '" + words[0] + "'.\nusage: " + words[0] +
               " preset [bank] [instrument]";
    if (access == nullptr)
        return kNoBrowser;
    const std::string& preset = words[1];
    const std::string bank = words.size() > 2 ? words[2] : std::string();
    const std::string instrumentWord = words.size() > 3 ? words[3] : std::string();
    const int32_t instrument = InstrumentIndex(*access, instrumentWord);
    // Without this test an unknown instrument would be searched as index 0, the same as when none
    // was given.
    if (!instrumentWord.empty() && instrument == 0)
        return "Error: unknown instrument " + instrumentWord;
    // Checked ahead of the search, so that a wrong bank is named instead of ending as a preset
    // that was not found.
    if (!bank.empty() && !access->BankExists(bank))
        return WithBrowserNotice(*access, "Error: unknown bank " + bank);
    if (part != 0 && preset.empty() && bank.empty() && instrumentWord.empty())
    {
        access->LoadPresetFromPath(part, {}, kLoadFlags);
        return {};
    }
    const auto found = access->FindPresetFiles(preset, bank, instrument);
    if (found.empty())
        return WithBrowserNotice(*access, "Error: preset not found.");
    // Several matches load nothing; their paths are listed so that the user can repeat the command
    // with a bank or an instrument.
    if (found.size() > 1)
    {
        std::string reply = "Error: ambiguous preset. Could be:";
        for (const auto& [path, key] : found)
            reply += "\n" + path;
        return reply;
    }
    // The key that came with the file is tested, not the instrument word, so a preset found by its
    // name alone is caught as well. Part 0 is let through.
    if (part != 0 && found[0].second == kMultiPartInstrumentKey)
        return "Error: can't load an Tonehall preset in a part.";
    return access->LoadPresetFromPath(part, found[0].first, kLoadFlags) ? std::string()
                                                                         : "Error: failed to load preset";
}

// Picks the importer by the file's extension, whatever its case; an extension with no branch of
// its own goes to ImportPresets. An empty reply means success, unless mReplyDeferred was set: then
// the text follows through the callback.
std::string RemoteController::Import(const std::vector<std::string>& words, bool completion)
{
    if (completion)
        return {};
    if (words.size() != 2)
        return "Error: incorrect number of arguments in command 'import'.\nusage:\n" +
               GetHelpTable().at("import").usage;
    const std::string& path = words[1];
    const std::string failure = "Error: An error occured while importing " + path;
    // The path is data: only an absolute path naming a file is handed on.
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty() || !fs::path(path).is_absolute())
        return "Error: path_to_file must be an absolute path: " + path;
    // The last dot must belong to the file name: in /a.b/file a slash follows it, so there is no
    // extension to choose an importer by.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return failure;
    const std::string extension = path.substr(dot);
    IConsolePresetAccess* access = mController->GetConsolePresetAccess();
    if (access == nullptr)
        return kNoBrowser;
    if (boost::iequals(extension, ".syx"))
    {
        const bool exists = fs::status(path, error).type() != fs::file_type::not_found && !error;
        if (!exists || access->ConvertSysExFile(path, "User") == 0)
            return "Error: The Sysex file could not be converted.";
        return {};
    }
    if (!fs::is_regular_file(path, error))
        return failure;
    // A failure says what stopped it, one reason a line.
    auto answer = [failure](bool imported, const std::vector<std::string>& refusals) {
        // The failure text is held by value, because a deferred import can call this after Import
        // has returned and its locals are gone.
        if (imported)
            return std::string();
        std::string text = failure;
        for (const std::string& refusal : refusals)
            text += "\n    " + refusal;
        return text;
    };
    if (mReplyLater && boost::iequals(extension, ".tqplaylist"))
    {
        // The import runs in steps between the message thread's other work;
        // the reply goes when its last step ends.
        struct Later
        {
            // True while StartPlaylistImport has not returned. An end reported in that time is
            // kept in early and becomes the ordinary reply; a later one goes through send.
            bool inside = true;
            std::optional<std::string> early;
            std::function<void(std::string)> send;
        };
        auto state = std::make_shared<Later>();
        state->send = std::move(mReplyLater);
        access->StartPlaylistImport(path, [state, answer](bool imported, const std::vector<std::string>& refusals) {
            std::string text = answer(imported, refusals);
            // Send is emptied as it is used, so a further report after that sends nothing.
            if (state->inside)
                state->early = std::move(text);
            else if (state->send)
                std::exchange(state->send, nullptr)(std::move(text));
        });
        state->inside = false;
        if (state->early)
            return *state->early;
        // Set only when the end has not come yet: the empty text returned here is not the answer.
        mReplyDeferred = true;
        return {};
    }
    std::vector<std::string> refusals;
    try
    {
        // The refusals are passed on by reference, so answer reads what the importer put there,
        // whichever argument is evaluated first.
        if (boost::iequals(extension, ".qplst") || boost::iequals(extension, ".tqconcert"))
            return answer(access->ImportProject(path, &refusals), refusals);
        // Reached for a playlist only when no callback for a later reply was given.
        if (boost::iequals(extension, ".tqplaylist"))
            return answer(access->ImportPlaylist(path, &refusals), refusals);
        return answer(access->ImportPresets(path, &refusals), refusals);
    }
    catch (const std::exception&)
    {
        // Refusals gathered before the exception are dropped; the plain failure text is all that
        // is sent.
        return failure;
    }
}

} // namespace Quarvin::WrapperLib
