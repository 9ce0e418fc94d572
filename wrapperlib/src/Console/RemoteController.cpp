/*
 * Answers text commands that arrive at a message server by running them against the plugin
 * controller and sending back the text they produce. Each message enters HandleMessage, which
 * moves the work to JUCE's message thread when it is not already there and waits for the result
 * unless the command puts its answer off. ExecuteCommand splits the line into words, tells
 * completion requests from commands to run and turns exceptions into error replies; Dispatch then
 * picks the handler. The help table doubles as the list of command names for completion. A shared
 * Link can outlive the console, so calls still queued at its destruction find nothing to run.
 */
#include "Console/RemoteController.h"

#include "VST3/BaseController.h"

#include "CLog.h"
#include "NumberText.h"

#include <boost/tokenizer.hpp>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace Quarvin::WrapperLib
{

// Shared with the commands posted to the message thread, so that a console
// being destroyed can abandon them and a late one finds no console.
struct RemoteController::Link
{
    // Guards console and stopping, and also the Pending record of each posted command. It is held
    // for the whole run of a command, so the destructor cannot clear console in the middle of one.
    std::mutex mutex;
    // One condition serves the waiting threads of several sessions, so it is signalled with
    // notify_all and each waiter checks its own Pending.
    std::condition_variable done;
    RemoteController* console = nullptr;
    bool stopping = false;
    // Replies that come after their command returned go through here; a
    // mutex of its own, so that no reply waits for a command to end.
    std::mutex replyMutex;
    // Guarded by replyMutex; null once the console is going, which silently drops late replies.
    IPC::IMessageServer* server = nullptr;
};

// Orders names without regard to case: "cutoff" and "Cutoff" are neither less than the other and
// so count as the same key. The cast to unsigned char is needed because std::tolower is undefined
// for negative char values.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

RemoteController::RemoteController(BaseController* controller) : RemoteController(controller, kDefaultName) {}

RemoteController::RemoteController(BaseController* controller, std::string_view name)
    : mController(controller), mLink(std::make_shared<Link>()), mServer(std::string(name), IPC::kTransportSocket)
{
    // The link is filled before the server runs, because a message may come in as soon as it does
    // and its handler relies on both pointers.
    mLink->console = this;
    mLink->server = &mServer;
    mServer.RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text,
                             bool replyWanted) { HandleMessage(session, text, replyWanted); });
}

// The order matters: first the link is cut under both mutexes, then the waiting threads are woken,
// and only then is the server stopped. A session thread still waiting for a command could
// otherwise wait on a message thread that is busy in this destructor.
RemoteController::~RemoteController()
{
    {
        // Blocks until a posted command that is already running has ended. Those that start later
        // see a null console and do nothing.
        std::lock_guard<std::mutex> lock(mLink->mutex);
        mLink->stopping = true;
        mLink->console = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mLink->replyMutex);
        mLink->server = nullptr;
    }
    mLink->done.notify_all();
    mServer.StopServer();
}

void RemoteController::HandleMessage(const std::shared_ptr<IPC::IMessageServer::Session>& session,
                                     const std::string& text, bool replyWanted)
{
    if (mController == nullptr)
    {
        // Its peer waits for an answer: it gets one at once.
        if (replyWanted)
            session->Reply("Error: Can't execute command: no instrument to run it.");
        return;
    }
    // Checked without creating one, since JUCE's getInstance would make a manager here and take
    // the calling thread for the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        if (replyWanted)
            session->Reply("Error: Can't execute command: message manager not created.");
        return;
    }
    std::string reply;
    // On the message thread the command runs directly: posting it and waiting would block the very
    // thread that has to run it.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        reply = ExecuteCommand(text);
    }
    else
    {
        // The result of one posted command, read and written under the link's mutex.
        struct Pending
        {
            bool finished = false;
            bool later = false;
            std::string reply;
        };
        // Shared, because the waiter may give up and return before the posted call has run; the
        // call then still has a record to write to.
        auto pending = std::make_shared<Pending>();
        std::shared_ptr<Link> link = mLink;
        // A command that answers later leaves this thread free for the other sessions.
        std::function<void(std::string)> later;
        // Holds the session weakly, so a command that takes long does not keep a closed session
        // alive. Without a wanted reply an empty-bodied function stands in, which a command can
        // call like the real one.
        if (replyWanted)
            later = [link, weak = std::weak_ptr<IPC::IMessageServer::Session>(session)](std::string answer) {
                // Takes replyMutex and not the command mutex: a command may call this while it
                // runs, when its own thread already holds the command mutex.
                std::lock_guard<std::mutex> lock(link->replyMutex);
                if (link->server != nullptr)
                    link->server->ReplyLater(weak, answer);
            };
        else
            later = [](std::string) {};
        // Captures the link, the record and the text by value and never this, since the console
        // may be gone when the message thread gets to it.
        const bool posted = juce::MessageManager::callAsync([link, pending, text, later] {
            std::lock_guard<std::mutex> lock(link->mutex);
            if (link->console != nullptr)
            {
                std::optional<std::string> now = link->console->ExecuteCommand(text, later);
                // No value means that the command kept the later function and will answer through
                // it.
                pending->later = !now.has_value();
                pending->reply = now.value_or(std::string());
            }
            pending->finished = true;
            link->done.notify_all();
        });
        if (posted)
        {
            std::unique_lock<std::mutex> lock(link->mutex);
            // The predicate covers wake-ups meant for other sessions and a notice given before the
            // wait began. A command that finished just before the stop still counts as finished.
            link->done.wait(lock, [&] { return pending->finished || link->stopping; });
            if (!pending->finished || pending->later)
                return; // abandoned (the console is going), or answered later
            reply = pending->reply;
        }
    }
    if (replyWanted)
        session->Reply(reply);
}

// ---- Help

namespace
{
std::string SetDetails(const std::string& command)
{
    return "    By default, sets the mapped value.\n"
           "    If the values ends with a 'n', set the normalized value instead.\n"
           "    This command accepts as many pairs name/value as you want.\n"
           "    Ex: " + command + " Cutoff 1234.5\n"
           "    Ex: " + command + " Cutoff 0.5n\n"
           "    Ex: " + command + " Cutoff 0.5n \"Master Volume\" -6\n";
}

std::string GetDetails(const std::string& command)
{
    return "    This command accepts as many parameter names as you want.\n"
           "    Returns for each parameter on a separated line:\n"
           "    name: mapped_value (normalized_value)\n"
           "    Ex: " + command + " Cutoff \n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    Ex: " + command + " Cutoff \"Master Volume\"\n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    > Master Volume: -6 (0.0000)\n";
}

std::string LoadDetails(const std::string& command)
{
    return "    Usually you can give only the preset name,\n"
           "    but for presets that have the same name,\n"
           "    you will need to specify the instrument and/or bank.\n"
           "    Ex: " + command + " \"Mystic Pluck\" // instrument and bank are deduced\n"
           "    Ex: " + command + " Saw Factory Brisa // Saw exists also in Quenda and RV-12\n"
           "    Ex: " + command + " Saw \"\" Brisa // the bank is deduced\n";
}
} // namespace

// A new command needs an entry here to appear in help and completion, and one in the set of known
// names in Dispatch to run.
const std::map<std::string, CommandHelp>& RemoteController::GetHelpTable()
{
    // Built once, on first use; C++ makes the set-up of a local static safe between threads.
    static const std::map<std::string, CommandHelp> table = [] {
        std::map<std::string, CommandHelp> t;
        t["help"] = {"help [command] :", "this help. Type 'help <command>' for more info on a specific commmand.", ""};
        t["cc"] = {"cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel.",
                   "    channel: 0..15, number: 0..127, value: 0..127\n"
                   "    This command accepts as many pairs number/value as you want.\n"
                   "    Ex: cc 0 64 127 // activate Sustain\n"
                   "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
                   "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n"};
        t["note"] = {"note on|off channel note velo [note velo ...] :\nnote off channel all :",
                     "Press or release MIDI notes on a channel.",
                     "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
                     "    Ex: note on 0 C3 100\n"
                     "    Ex: note on 0 60 100 // same as above\n"
                     "    Ex: note on 0 C3 127 E3 127 G3 127\n"
                     "    Ex: note off 0 C3 0 E3 0 G3 0\n"
                     "    Ex: note off 0 all // All Notes Off\n"};
        t["midi"] = {"midi message :", "Send any kind of MIDI message.",
                     "    message : any list of hex digits. spaces are removed.\n"
                     "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
                     "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
                     "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
                     "    Ex: midi f0 ... f7 // sysex \n"};
        t["set"] = {"set param value [param value ...] :", "set a parameter's value in the main slot.", SetDetails("set")};
        t["set1"] = {"set1 param value [param value ...] :", "set a parameter's value in Part 1.", SetDetails("set1")};
        t["set2"] = {"set2 param value [param value ...] :", "set a parameter's value in Part 2.", SetDetails("set2")};
        t["get"] = {"get param [param ...] :", "get a parameter's value in the main slot.", GetDetails("get")};
        t["get1"] = {"get1 param [param ...] :", "get a parameter's value in Part 1.", GetDetails("get1")};
        t["get2"] = {"get2 param [param ...] :", "get a parameter's value in Part 2.", GetDetails("get2")};
        t["load"] = {"load preset [bank] [instrument] :", "load a preset in the main slot.", LoadDetails("load")};
        t["load1"] = {"load1 preset [bank] [instrument] :", "load a preset in Part 1.", LoadDetails("load1")};
        t["load2"] = {"load2 preset [bank] [instrument] :", "load a preset in Part 2.", LoadDetails("load2")};
        t["import"] = {"import path_to_file :", "Import a preset/bank/playlist/concert.",
                       "    path_to_file must be an absolute path to an exported file on the disk.\n"
                       "    Ex: import /root/.config/MyBank.tonx // Import TQV preset or bank\n"
                       "    Ex: import /root/.config/MyConcert.tqconcert // Import concert\n"};
        return t;
    }();
    return table;
}

std::string RemoteController::Help(const std::vector<std::string>& words, bool completion, size_t index)
{
    const auto& table = GetHelpTable();
    if (completion)
    {
        // Only the word after "help" can be completed.
        if (index != 1)
            return {};
        std::vector<std::string> names;
        for (const auto& row : table)
            names.push_back(row.first);
        // With index 1 and the line "help" alone there is no second word yet; the empty prefix
        // then lists every command.
        return FilterCompletions(index < words.size() ? words[1] : std::string(), names, false);
    }
    if (words.size() > 1 && !words[1].empty())
    {
        // The lookup is case-sensitive, unlike completion: "help SET" finds nothing.
        const auto row = table.find(words[1]);
        if (row == table.end())
            return "Error: command '" + words[1] + "' not found. Type 'help' for a list of commands.";
        return row->second.usage + "\n    " + row->second.synopsis + "\n" + row->second.details;
    }
    // The full list leaves out the details and follows the map's sorted order, so "cc" comes
    // first.
    std::string reply = "Available commands: (type 'help <command>' for more info)\n    ";
    bool first = true;
    for (const auto& row : table)
    {
        if (!first)
            reply += "\n    ";
        first = false;
        reply += row.second.usage + "\n        " + row.second.synopsis;
    }
    return reply;
}

// ---- Completion helpers

std::string RemoteController::FilterCompletions(const std::string& prefix, const std::vector<std::string>& candidates,
                                                bool allWhenNone)
{
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    // Points into candidates, which stays unchanged until the reply is joined.
    std::vector<const std::string*> kept;
    for (const auto& candidate : candidates)
    {
        if (prefix.empty())
        {
            kept.push_back(&candidate);
            continue;
        }
        if (candidate.size() < prefix.size())
            continue;
        bool match = true;
        for (size_t i = 0; i < prefix.size() && match; ++i)
            match = lower(static_cast<unsigned char>(candidate[i])) == lower(static_cast<unsigned char>(prefix[i]));
        if (match)
            kept.push_back(&candidate);
    }
    // On request, a prefix that matches nothing offers all candidates instead of an empty reply.
    if (kept.empty() && allWhenNone)
        for (const auto& candidate : candidates)
            kept.push_back(&candidate);
    std::string reply;
    // One name per line with no line break at the end: "lo" among the commands gives load, load1
    // and load2.
    for (size_t i = 0; i < kept.size(); ++i)
        reply += (i == 0 ? "" : "\n") + *kept[i];
    return reply;
}

// Empties the slot's cached names, so that the next completion reads them afresh from the
// controller. A slot out of range is ignored.
void RemoteController::ForgetParamNames(uint32_t slot)
{
    if (slot < mParamNames.size())
        mParamNames[slot].clear();
}

std::string RemoteController::CompleteParamNames(uint32_t slot, const std::string& prefix)
{
    if (slot >= mParamNames.size() || mController == nullptr)
        return {};
    auto& names = mParamNames[slot];
    // An empty set means "not read yet", so a part that yielded no names is asked again at each
    // completion.
    if (names.empty())
    {
        const InstrumentParamDescProxy* proxy = mController->GetDescriptorProxy();
        try
        {
            // Both ranges are fetched before the first name goes in. If either call throws, the
            // cache stays empty.
            for (const auto& range : {proxy->GetVstParamRange(slot), proxy->GetInternalParamRange(slot)})
                for (const ParamDescriptor& d : range)
                    names.insert(d.mName);
        }
        catch (const std::exception&)
        {
            // A part without an instrument has no names.
        }
    }
    std::string reply;
    for (const auto& name : names)
    {
        if (!prefix.empty())
        {
            // Neither side being less means equal apart from case: for the prefix "cut", the "Cut"
            // of "Cutoff" passes.
            if (name.size() < prefix.size() || CaseInsensitiveLess()(name.substr(0, prefix.size()), prefix) ||
                CaseInsensitiveLess()(prefix, name.substr(0, prefix.size())))
                continue;
        }
        reply += (reply.empty() ? "" : "\n") + name;
    }
    return reply;
}

// ---- Reading a line and dispatching it

std::optional<std::string> RemoteController::ExecuteCommand(std::string_view line,
                                                            std::function<void(std::string)> later)
{
    // Valid for this one command only. The inner call turns exceptions into text, so the function
    // is cleared again afterwards.
    mReplyLater = std::move(later);
    mReplyDeferred = false;
    std::string reply = ExecuteCommand(line);
    mReplyLater = nullptr;
    // Reads the flag and resets it in one step; when it is set, the returned text is dropped and
    // the caller gets no value.
    if (std::exchange(mReplyDeferred, false))
        return std::nullopt;
    return reply;
}

std::string RemoteController::ExecuteCommand(std::string_view line)
{
    try
    {
        // Only spaces are trimmed. The separator would turn each one at the ends into an empty
        // word, and the command must be the first word.
        const size_t first = line.find_first_not_of(' ');
        const size_t last = line.find_last_not_of(' ');
        const std::string trimmed = first == std::string_view::npos
                                        ? std::string()
                                        : std::string(line.substr(first, last - first + 1));
        std::vector<std::string> words;
        if (!trimmed.empty())
        {
            // Backslash escapes, space separates and double quotes group: "Master Volume" in
            // quotes is one word, and a pair of quotes gives an empty word. A literal backslash
            // must be doubled; an unknown escape throws and comes back as an error reply.
            boost::escaped_list_separator<char> separator('\\', ' ', '"');
            boost::tokenizer<boost::escaped_list_separator<char>> tokens(trimmed, separator);
            words.assign(tokens.begin(), tokens.end());
        }
        if (words.empty())
            return "Error: empty command";

        // The marker and the index after it may stand anywhere in the line and are both removed.
        // "--complete 1 set Cut" leaves the words set and Cut and asks to complete word 1, "Cut".
        const auto marker = std::find(words.begin(), words.end(), "--complete");
        if (marker == words.end())
            return Dispatch(words, false, 0);
        const auto next = words.erase(marker);
        if (next == words.end())
            return "Error: internal autocompletion error.";
        const std::string indexWord = *next;
        words.erase(next);
        int64_t index = -1;
        const char* begin = indexWord.data();
        const auto [end, error] = std::from_chars(begin, begin + indexWord.size(), index);
        // An index equal to the word count is allowed: it stands for a new word not yet begun.
        // Characters after the digits are ignored.
        if (error != std::errc() || end == begin || index < 0 || static_cast<uint64_t>(index) > words.size())
            return "Error: internal autocompletion error.";
        // Word 0 is the command itself, completed from the help table.
        if (index == 0)
        {
            std::vector<std::string> names;
            for (const auto& row : GetHelpTable())
                names.push_back(row.first);
            return FilterCompletions(words.empty() ? std::string() : words[0], names, false);
        }
        return Dispatch(words, true, static_cast<size_t>(index));
    }
    catch (const std::exception& e)
    {
        return std::string("Error: ") + e.what();
    }
    catch (...)
    {
        return "Error: the command failed.";
    }
}

std::string RemoteController::Dispatch(std::vector<std::string>& words, bool completion, size_t index)
{
    const std::string& command = words[0];
    if (command == "help")
        return Help(words, completion, index);
    // Lets through exact names only, which is why the prefix tests further down are enough to tell
    // the families apart.
    static const std::set<std::string> known = {"set",  "set1",  "set2",  "get",  "get1", "get2", "load",
                                                "load1", "load2", "midi", "note", "cc",   "import"};
    if (known.count(command) == 0)
        return completion ? std::string()
                          : "Error: command '" + command + "' not found. Type 'help' for a list of commands.";
    if (completion && command == "midi")
        return {};
    if (mController == nullptr)
        return "Error: no access to controller.";
    // In completion mode a word past the end is the new, empty word.
    if (completion && index == words.size())
        words.emplace_back();

    const char last = command.back();
    // The last digit picks the part: "load2" gives 2, and "load" gives 0, the main slot.
    const uint32_t slot = last == '1' ? 1u : last == '2' ? 2u : 0u;
    if (command.rfind("set", 0) == 0)
        return Set(slot, words, completion, index);
    if (command.rfind("get", 0) == 0)
        return Get(slot, words, completion, index);
    if (command.rfind("load", 0) == 0)
        return Load(slot, words, completion, index);
    if (command == "import")
        return Import(words, completion);
    if (command == "midi")
        return Midi(words);
    if (command == "note")
        return Note(words, completion, index);
    // Only "cc" is left at this point.
    return ControlChange(words, completion, index);
}

bool RemoteController::HasStandaloneHost() const
{
    return mController != nullptr && mController->GetStandaloneHostNotifier().HasListener();
}

// ---- Numbers

std::string FloatText(float value)
{
    return Quarvin::FormatFixed(value, 6);
}

// Succeeds when at least one character was read and does not ask for the whole word, so a suffix
// such as the n of "0.5n" is left for the caller to check. On failure value is untouched.
bool ReadLeadingFloat(const std::string& word, float& value)
{
    size_t used = 0;
    const float read = Quarvin::ReadFloat(word, &used);
    if (used == 0)
        return false;
    value = read;
    return true;
}

} // namespace Quarvin::WrapperLib
