#pragma once
// The local command console: serves "Solvane X3.control" on the socket
// transport, runs each command line on the JUCE message thread and sends the
// reply back to the peer. It exists only when a standalone host asks for it.

#include "IPCServer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quarvin::WrapperLib
{

class BaseController;
struct ParamDescriptor;

struct CommandHelp
{
    std::string usage;
    std::string synopsis;
    std::string details;
};

// Orders names letter case aside, a name before the longer names it begins.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

class RemoteController
{
public:
    static constexpr const char* kDefaultName = "Solvane X3.control";

    explicit RemoteController(BaseController* controller);
    RemoteController(BaseController* controller, std::string_view name);
    ~RemoteController();
    RemoteController(const RemoteController&) = delete;
    RemoteController& operator=(const RemoteController&) = delete;

    // The whole interpreter; message thread only. Never throws: failures are "Error: ..." replies.
    std::string ExecuteCommand(std::string_view line);
    // The same, except that a long command (a playlist archive's import)
    // may answer later: it then gives nothing and hands its reply to later,
    // from a later turn of the message thread, which runs other work meanwhile.
    std::optional<std::string> ExecuteCommand(std::string_view line, std::function<void(std::string)> later);

    static const std::map<std::string, CommandHelp>& GetHelpTable();
    static std::string FilterCompletions(const std::string& prefix, const std::vector<std::string>& candidates,
                                         bool allWhenNone);
    std::string CompleteParamNames(uint32_t slot, const std::string& prefix);
    // The slot got other contents: its names are read again on next use.
    void ForgetParamNames(uint32_t slot);
    // Sends each complete message to the standalone host; the empty reply when all were sent.
    std::string SendMidiMessages(const std::vector<uint8_t>& bytes);

    const IPC::IMessageServer& GetServer() const { return mServer; }

private:
    struct Link;
    void HandleMessage(const std::shared_ptr<IPC::IMessageServer::Session>& session, const std::string& text,
                       bool replyWanted);

    std::string Dispatch(std::vector<std::string>& words, bool completion, size_t index);
    std::string Help(const std::vector<std::string>& words, bool completion, size_t index);
    std::string Set(uint32_t slot, const std::vector<std::string>& words, bool completion, size_t index);
    std::string Get(uint32_t slot, const std::vector<std::string>& words, bool completion, size_t index);
    std::string Load(uint32_t part, const std::vector<std::string>& words, bool completion, size_t index);
    std::string Import(const std::vector<std::string>& words, bool completion);
    std::string Note(const std::vector<std::string>& words, bool completion, size_t index);
    std::string ControlChange(const std::vector<std::string>& words, bool completion, size_t index);
    std::string Midi(const std::vector<std::string>& words);

    bool FindParam(uint32_t slot, const std::string& name, uint32_t& id) const;
    float CurrentValue(uint32_t id) const;
    float CurrentDisplay(const ParamDescriptor& d, float v) const;
    int64_t CurrentItem(const ParamDescriptor& d, float v) const;
    std::string SetPair(uint32_t slot, const std::string& name, const std::string& value);
    bool HasStandaloneHost() const;

    BaseController* mController;
    // Set while a command that may answer later runs; taken by the one that does.
    std::function<void(std::string)> mReplyLater;
    bool mReplyDeferred = false;
    std::array<std::multiset<std::string, CaseInsensitiveLess>, 3> mParamNames;
    std::unordered_map<std::string, uint8_t> mNoteNumbers;
    std::shared_ptr<Link> mLink;
    IPC::IPCServer mServer;
};

// The decimal number that is the whole word, 0 to min(largest, 127);
// std::invalid_argument for any other word, std::out_of_range "must be
// between 0 and <largest>." for a number outside.
uint8_t ParseBoundedInt(const std::string& word, int largest);

// Fixed notation with six decimals, whatever the process locale.
std::string FloatText(float value);

// The float at the start of a word as strtof reads it, whatever the process
// locale; false when no number starts the word.
bool ReadLeadingFloat(const std::string& word, float& value);

} // namespace Quarvin::WrapperLib
