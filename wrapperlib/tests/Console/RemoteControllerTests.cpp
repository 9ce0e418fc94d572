/*
 * Drives the text console with command lines and compares its replies, mostly in full, then checks
 * what each line did to parameters, MIDI output or presets. The fixture builds a controller and a
 * console that holds a raw pointer to it, so the console has to go first. Two fakes record what
 * leaves the console: one stands for the standalone application, the other for the preset browser.
 * Most tests call the console directly while holding message thread access; the socket tests go
 * through an IPC client and must leave that access free for a command to run. The last tests cover
 * the text and number helpers on their own.
 */
#include "../Controller/ControllerFixture.h"

#include "Console/ConsolePresetAccess.h"
#include "Console/RemoteController.h"

#include "IPCServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace std::chrono_literals;

namespace
{

// The process id keeps test programs running side by side apart, and the counter keeps consoles
// within one program apart: console-test.4242.0, then console-test.4242.1. A repeated name would
// matter, because a console whose name is already served does not start.
std::string UniqueServerName()
{
    static std::atomic<int> counter{0};
    return "console-test." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Records the MIDI messages the console sends to the standalone application.
class RecordingHost : public Quarvin::IStandaloneHost
{
public:
    // The out pointer is cleared even though nothing is offered, so a caller never reads a stale
    // address.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The count starts at one for the test's own reference. Reaching zero deletes nothing, as the
    // tests keep this host on the stack; the count exists so that a test can check that every
    // reference taken was given back.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefs; }
    Steinberg::uint32 PLUGIN_API release() override { return --mRefs; }
    void PLUGIN_API onPluginEvent(Steinberg::int32 kind, const void* data) override
    {
        // What data points to depends on the kind. For both console events it is read as a
        // null-terminated string, the server name when ready and an error text when failed, so it
        // must not be null for them.
        if (kind == Quarvin::kStandaloneEventConsoleReady || kind == Quarvin::kStandaloneEventConsoleFailed)
            mConsoleEvents.emplace_back(kind, static_cast<const char*>(data));
        // Data of other kinds is never touched, which lets events with an unrelated payload pass
        // through harmlessly.
        if (kind != Quarvin::kStandaloneEventMidi)
            return;
        const auto* message = static_cast<const Quarvin::StandaloneMidiMessage*>(data);
        // Copies exactly length bytes, so the record stays valid after the sender's message is
        // gone, and a SysEx message is kept whole as one entry.
        mMessages.emplace_back(message->bytes, message->bytes + message->length);
    }
    std::vector<std::vector<uint8_t>> mMessages;
    std::vector<std::pair<Steinberg::int32, std::string>> mConsoleEvents;
    // Atomic because references may be taken and released on different threads.
    std::atomic<Steinberg::uint32> mRefs{1};
};

// A preset library of three presets, two named Saw.
class FakePresets : public IConsolePresetAccess
{
public:
    // Zero means that the name is unknown. The values 7 and 60 returned by these two lookups are
    // the keys carried by the library entries below, so a name given on the command line can
    // select among them.
    int32_t GetInstrumentIndexFromName(const std::string& name) override { return name == "Brisa" ? 7 : 0; }
    int32_t GetInstrumentIndexFromDisplayName(const std::string& name) override { return name == "Tonehall" ? 60 : 0; }
    bool BankExists(const std::string& bank) override { return bank == "Factory" || bank == "User"; }
    bool PresetNameExists(const std::string& name) override { return name == "Saw" || name == "Multi"; }
    // An empty bank and instrument 0 each match everything. "Saw" alone therefore finds two files,
    // which the console must call ambiguous, while "Saw" with "Factory" finds one.
    std::vector<std::pair<std::string, int32_t>> FindPresetFiles(const std::string& name, const std::string& bank,
                                                                 int32_t instrument) override
    {
        std::vector<std::pair<std::string, int32_t>> found;
        for (const auto& p : mLibrary)
            if (p.name == name && (bank.empty() || p.bank == bank) && (instrument == 0 || p.key == instrument))
                found.emplace_back(p.path, p.key);
        return found;
    }
    std::vector<std::string> ListPresetNames(const std::string&, const std::string&, int32_t) override { return {}; }
    // Keeps the banks that start with the prefix and hold the preset; an empty prefix or preset
    // matches all. Repeats are not removed: with both empty the result is Factory, User, Factory.
    std::vector<std::string> ListBankNames(const std::string& prefix, const std::string& preset, int32_t) override
    {
        std::vector<std::string> banks;
        for (const auto& p : mLibrary)
            if ((preset.empty() || p.name == preset) && p.bank.rfind(prefix, 0) == 0)
                banks.push_back(p.bank);
        return banks;
    }
    std::vector<std::string> ListInstrumentNames(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
    // Folds the three arguments into one text that a test can compare, for example
    // "0:/p/Factory/Saw.qpreset:3" for slot 0.
    bool LoadPresetFromPath(uint32_t part, const std::string& path, int32_t flags) override
    {
        mLoads.push_back(std::to_string(part) + ":" + path + ":" + std::to_string(flags));
        return true;
    }
    // The import that fails: it adds one refusal, which the console has to show indented under its
    // own error.
    bool ImportProject(const std::string& path, std::vector<std::string>* refusals) override
    {
        if (refusals != nullptr)
            refusals->push_back("not a ZIP archive");
        // The comma operator records the path first and then yields the result, so a failed import
        // still appears in the list.
        return mImports.emplace_back("project:" + path), false;
    }
    bool ImportPlaylist(const std::string& path, std::vector<std::string>* /*refusals*/) override
    {
        return mImports.emplace_back("playlist:" + path), true;
    }
    // A count of 2 is a success for the console, which then replies with nothing. The destination
    // is recorded too, to show which bank the console chose.
    size_t ConvertSysExFile(const std::string& path, const std::string& destination) override
    {
        mImports.push_back("sysex:" + path + ":" + destination);
        return 2;
    }
    bool ImportPresets(const std::string& path, std::vector<std::string>* /*refusals*/) override { return mImports.emplace_back("presets:" + path), true; }
    // Text the console appends to its "not found" and "unknown bank" errors when it is not empty.
    std::string GetBrowserNotice() override { return mNotice; }

    struct Preset
    {
        std::string name, bank, path;
        int32_t key;
    };
    std::vector<Preset> mLibrary = {{"Saw", "Factory", "/p/Factory/Saw.qpreset", 7},
                                    {"Saw", "User", "/p/User/Saw.qpreset", 7},
                                    {"Multi", "Factory", "/p/Factory/Multi.qpreset", 60}};
    std::vector<std::string> mLoads;
    std::vector<std::string> mImports;
    std::string mNotice;
};

// Lets a test plug in the preset browser. While the pointer is null, load commands are answered
// with the "hasn't been created yet" error. The pointer is not owned, so a test clears it before
// its fake leaves scope.
class ConsoleController : public TestController
{
public:
    IConsolePresetAccess* GetConsolePresetAccess() override { return mPresets; }
    IConsolePresetAccess* mPresets = nullptr;
};

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestRoot();
        mController.reset(new ConsoleController());
        mController->initialize(nullptr);
        mConsole = std::make_unique<RemoteController>(mController.get(), UniqueServerName());
    }
    // The console goes first because it was built with a raw pointer to the controller. Tests that
    // have already dropped the console are fine, since resetting an empty pointer does nothing.
    void TearDown() override
    {
        mConsole.reset();
        mController.reset();
    }
    // Runs the line synchronously on the calling thread, without the socket, and holds message
    // thread access until the reply is complete. A caller gets the full text, including any final
    // line feed that the transport would drop.
    std::string Run(const std::string& line)
    {
        ScopedMessageThreadAccess access;
        return mConsole->ExecuteCommand(line);
    }
    // Reads the normalised value, whatever form the command used: after "set master_volume -6"
    // this returns 0.75. Slot 0 is the main slot, 1 and 2 are the parts. The lookup uses EXPECT
    // because ASSERT needs a function returning void, so an unknown name is reported but does not
    // end the test. Access is released on return, which leaves room for a posted command between
    // two calls.
    float Value(uint32_t slot, const char* name)
    {
        uint32_t id = 0;
        EXPECT_TRUE(mController->GetDescriptorProxy()->FindParamId(slot, name, id)) << name;
        ScopedMessageThreadAccess access;
        return mController->GetParamValue(id);
    }
    // Declared before the console, so that the console is also destroyed first if the members go
    // without TearDown.
    std::unique_ptr<ConsoleController, ControllerDeleter> mController;
    std::unique_ptr<RemoteController> mConsole;
};

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits. The reply is compared whole, including its final line feed or the lack of
// one.
struct LineCase
{
    const char* name;
    const char* line;
    const char* reply;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes when
// a case fails.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every table line gets a controller and console of its own through the fixture, so a line that
// changes a parameter cannot influence the next one.
class ConsoleReplies : public ConsoleTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(ConsoleReplies, AnswerAsDocumented)
{
    EXPECT_EQ(Run(GetParam().line), GetParam().reply);
}

// Two spaces in a row enclose an empty word, so "set  master_volume 1" has three arguments and
// fails the pair check. "nann" is "nan" with the n suffix of a normalised value. In completion,
// the index counts words from the command itself, which is 0: "note on 1 --complete 2" completes
// the channel and offers those starting with 1, namely 1 and 10 to 15. An index past the words,
// absent or not a number gives the internal error, whereas an unknown parameter only gives an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleReplies,
    ::testing::Values(
        LineCase{"Spaces", "    ", "Error: empty command"},
        LineCase{"UnknownCommand", "load3", "Error: command 'load3' not found. Type 'help' for a list of commands."},
        LineCase{"HelpUnknown", "help load3", "Error: command 'load3' not found. Type 'help' for a list of commands."},
        LineCase{"HelpHelp", "help help",
                 "help [command] :\n    this help. Type 'help <command>' for more info on a specific commmand.\n"},
        LineCase{"EmptyWordFromTwoSpaces", "set  master_volume 1",
                 "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] :"},
        LineCase{"SetOddPairs", "set master_volume 0.5n Resonance",
                 "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] :"},
        LineCase{"GetAlone", "get", "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :"},
        LineCase{"UnknownEscape", "set \\q 1", "Error: unknown escape sequence"},
        LineCase{"EndingEscape", "set a\\", "Error: cannot end with escape"},
        LineCase{"BadNormalized", "set master_volume 1.5n", "Error: bad normalized value for param master_volume: 1.5n\n"},
        LineCase{"NaNNormalized", "set master_volume nann", "Error: bad normalized value for param master_volume: nann\n"},
        LineCase{"NoNumber", "set master_volume loud", "Error: incorrect value for param master_volume: loud\n"},
        LineCase{"EmptyArgument", "set master_volume \"\"", "Error: empty argument.\n"},
        LineCase{"UnknownName", "set nosuch 1 nosuch2 2",
                 "Error: invalid parameter name: nosuch\nError: invalid parameter name: nosuch2\n"},
        LineCase{"OutOfRange", "set master_volume 100",
                 "Error: bad mapped value for param master_volume: 100.\nShould be between -60.000000 and 12.000000.\n"},
        LineCase{"DiscreteOutOfRange", "set \"Master Limiter\" 2",
                 "Error: bad discrete value for param Master Limiter: 2.\nParam has 2 values.\n"},
        LineCase{"CompleteCommand", "se --complete 0", "set\nset1\nset2"},
        LineCase{"CompleteHelp", "help s --complete 1", "set\nset1\nset2"},
        LineCase{"CompleteHelpNothing", "help x --complete 1", ""},
        LineCase{"CompleteIndexTooLarge", "get Cut --complete 5", "Error: internal autocompletion error."},
        LineCase{"CompleteWithoutIndex", "get Cut --complete", "Error: internal autocompletion error."},
        LineCase{"CompleteIndexNotNumber", "get Cut --complete x", "Error: internal autocompletion error."},
        LineCase{"CompleteParamName", "get master_vol --complete 1", "master_volume"},
        LineCase{"CompleteRange", "set master_volume --complete 2", "Range:-60.000000...12.000000\nCurrent:0.000000"},
        LineCase{"CompleteDiscreteRange", "set \"Master Limiter\" --complete 2", "Range:0...1\nCurrent:1"},
        LineCase{"CompleteUnknownRange", "set nosuch --complete 2", ""},
        LineCase{"CompleteNoteOnOff", "note o --complete 1", "on\noff"},
        LineCase{"CompleteNoteChannels", "note on 1 --complete 2", "1\n10\n11\n12\n13\n14\n15"},
        LineCase{"CompleteMidi", "midi 90 --complete 1", ""},
        LineCase{"NoteOutsideStandalone", "note on", "Error: midi commands only available in standalone."},
        LineCase{"CcOutsideStandalone", "cc 0 64 127", "Error: midi commands only available in standalone."},
        LineCase{"MidiOutsideStandalone", "midi 90 3c 40", "Error: midi commands only available in standalone."},
        LineCase{"LoadWithoutBrowser", "load Saw", "Error: The preset Browser Controller hasn't been created yet"},
        LineCase{"LoadUsage", "load1 a b c d",
                 "Error: incorrect number of arguments in command 'load1'.\nusage: load1 preset [bank] [instrument]"},
        LineCase{"ImportUsage", "import",
                 "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Each command is searched for with the line feed and indent before it, so a mention inside a
// description does not count. The trailing space in "get ", "load " and "set " selects the plain
// command rather than its numbered forms.
TEST_F(ConsoleTest, HelpListsEveryCommandInTableOrder)
{
    const std::string help = Run("help");
    ASSERT_EQ(help.rfind("Available commands: (type 'help <command>' for more info)\n    cc channel", 0), 0u) << help;
    // Starting from 0 works for the first command as well, because the heading comes before it and
    // its position is greater than 0.
    size_t last = 0;
    for (const char* command : {"cc", "get ", "get1", "get2", "help", "import", "load ", "load1", "load2", "midi",
                                "note", "set ", "set1", "set2"})
    {
        const size_t at = help.find(std::string("\n    ") + command);
        ASSERT_NE(at, std::string::npos) << command;
        EXPECT_GT(at, last) << command;
        last = at;
    }
    EXPECT_NE(help.back(), '\n');
    // Completing word 0 with nothing typed offers every command. The fourteen names are separated
    // by line feeds with none at the end, hence 13.
    const auto all = Run("--complete 0");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 13);
}

TEST_F(ConsoleTest, SetAndGetChangeAndReadParametersOfEachSlot)
{
    // The n suffix gives the value already normalised, so the reply repeats only that form. A
    // plain number is echoed as mapped value and then, in brackets, as normalised value.
    EXPECT_EQ(Run("set master_volume 0.5n \"Master Limiter\" 0"),
              "\"master_volume\" -> 0.500000n\n\"Master Limiter\" -> 0.000000 (0.000000n)\n");
    EXPECT_FLOAT_EQ(Value(0, "master_volume"), 0.5f);
    EXPECT_FLOAT_EQ(Value(0, "Master Limiter"), 0.f);

    // The range runs from -60 to 12, so -6 becomes (-6 + 60) / 72 = 0.75.
    EXPECT_EQ(Run("set master_volume -6"), "\"master_volume\" -> -6.000000 (0.750000n)\n");
    EXPECT_FLOAT_EQ(Value(0, "master_volume"), 0.75f);
    EXPECT_EQ(Run("get master_volume \"Master Limiter\" nosuch"),
              "master_volume: -6.000000(0.750000)\nMaster Limiter: 0.000000(0.000000)\n"
              "Error: invalid parameter name: nosuch\n");

    // A refused pair changes nothing; the others are still applied.
    EXPECT_EQ(Run("set master_volume 1.5n \"Master Limiter\" 1").substr(0, 12), "Error: bad n");
    // Still the value from the -6 set above, while the limiter goes from 0 to 1 although its pair
    // comes after the refused one.
    EXPECT_FLOAT_EQ(Value(0, "master_volume"), 0.75f);
    EXPECT_FLOAT_EQ(Value(0, "Master Limiter"), 1.f);

    // Both parts offer the same parameter name, and the digit in the command chooses the slot. At
    // 0.25 the mapped and normalised values coincide.
    for (uint32_t part : {1u, 2u})
    {
        const std::string n = std::to_string(part);
        EXPECT_EQ(Run("set" + n + " noise_level 0.25"), "\"noise_level\" -> 0.250000 (0.250000n)\n");
        EXPECT_FLOAT_EQ(Value(part, "noise_level"), 0.25f);
        EXPECT_EQ(Run("get" + n + " noise_level"), "noise_level: 0.250000(0.250000)\n");
    }
    // Lookup needs the full name: a longer word that begins with a valid name is not accepted.
    EXPECT_EQ(Run("get master_volume_not"), "Error: invalid parameter name: master_volume_not\n");
}

// A data parameter has no number to show or set, so get and set both refuse it, and completion
// stays silent instead of returning an error.
TEST_F(ConsoleTest, DataParametersAreRefusedByName)
{
    const auto range = mController->GetDescriptorProxy()->GetInternalParamRange(0);
    // Takes the first named parameter whose default is not a float, so the test does not depend on
    // one particular name. The name is quoted below because it may contain spaces.
    const auto data = std::find_if(range.begin(), range.end(),
                                   [](const ParamDescriptor& d) { return !d.mDefaultValue.IsFloat() && !d.mName.empty(); });
    ASSERT_NE(data, range.end());
    const std::string quoted = "\"" + data->mName + "\"";
    EXPECT_EQ(Run("get " + quoted), "Error: " + data->mName + " is a data parameter.\n");
    EXPECT_EQ(Run("set " + quoted + " 1"), "Error: " + data->mName + " is a data parameter.\n");
    EXPECT_EQ(Run("set " + quoted + " --complete 2"), "");
}

TEST_F(ConsoleTest, MidiCommandsSendTheirBytesToTheStandaloneHost)
{
    RecordingHost host;
    mController->SetStandaloneHost(&host);
    using Bytes = std::vector<std::vector<uint8_t>>;
    // Messages are listed separately from the reply because a line can fail after part of it has
    // been sent.
    struct Case
    {
        const char* line;
        const char* reply;
        Bytes sent;
    };
    // Octaves count from -2, so C3 is (3 + 2) * 12 = 60 or 0x3C, and G8 is 10 * 12 + 7 = 127, the
    // highest note. The channel goes into the low half of the status byte: note off on channel 3
    // starts with 0x83. "all" becomes controller 0x7B with value 0. Raw midi bytes may be joined
    // or spaced, and a SysEx message runs up to its F7. In "90 3c 40 80 3c" the first message is
    // complete and has been sent before the short second one is refused.
    const Case cases[] = {
        {"note on 0 C3 100", "", {{0x90, 0x3C, 0x64}}},
        {"note on 0 60 100", "", {{0x90, 0x3C, 0x64}}},
        {"note on 0 \"C#3\" 100 G8 1", "", {{0x90, 61, 100}, {0x90, 127, 1}}},
        {"note off 3 C-2 0", "", {{0x83, 0, 0}}},
        {"note on 0 C3 128", "Error: bad note/velo : must be between 0 and 127.", {}},
        {"note off 0 all", "", {{0xB0, 0x7B, 0x00}}},
        {"note on 0 all", "Error: can't use 'all' for note on. Only note off.", {}},
        {"note off 0 all 5",
         "Error: incorrect number of arguments in command 'note'.\nusage:\nnote on|off channel note velo [note velo ...] "
         ":\nnote off channel all :",
         {}},
        {"note up 0 C3 1", "Error: expected 'on' or 'off' after 'note'", {}},
        {"note on 16 C3 100", "Error: bad channel: must be between 0 and 15.", {}},
        {"note on -1 C3 100", "Error: bad channel: must be between 0 and 15.", {}},
        {"cc 0 64 127", "", {{0xB0, 0x40, 0x7F}}},
        {"cc 1 74 64 71 0", "", {{0xB1, 74, 64}, {0xB1, 71, 0}}},
        {"cc 0 74 64abc", "Error: bad cc/value: '64abc' is not a whole number.", {}},
        {"cc 0x1 74 64", "Error: bad channel: '0x1' is not a whole number.", {}},
        {"cc 0 64",
         "Error: incorrect number of arguments in command 'cc'.\nusage:\ncc channel number value [number value ...] :",
         {}},
        {"midi 90 3C 40", "", {{0x90, 0x3C, 0x40}}},
        {"midi b0007f", "", {{0xB0, 0x00, 0x7F}}},
        {"midi F0 7E 7F 09 01 F7 90 3C 40", "", {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0x90, 0x3C, 0x40}}},
        {"midi 90 3c 40 80 3c", "Error: bad midi message: length does not match status byte.", {{0x90, 0x3C, 0x40}}},
        {"midi 3c", "Error: bad midi message : should start with a status byte", {}},
        {"midi F0 01 02", "Error: Unfinished SysEx: missing F7.", {}},
        {"midi 9", "Error: bad midi message size (should be even): 9", {}},
        {"midi 9g", "Error: bad midi message: 9g", {}},
        {"midi", "Error: empty midi message.", {}},
    };
    for (const Case& c : cases)
    {
        // Without this, messages from an earlier case would be counted for the current one.
        host.mMessages.clear();
        EXPECT_EQ(Run(c.line), c.reply) << c.line;
        EXPECT_EQ(host.mMessages, c.sent) << c.line;
    }
    // Note names keep their letter case; words that hold no number are refused too.
    for (const char* line : {"note on 0 c3 100", "note on 0 C3 loud"})
    {
        // Just the start of the reply is compared, as the rest of the text is left open for these
        // words.
        const std::string reply = Run(line);
        EXPECT_EQ(reply.rfind("Error: bad note/velo : ", 0), 0u) << reply;
    }
    const std::string channelError = Run("note on x C3 1");
    EXPECT_EQ(channelError.rfind("Error: bad channel: ", 0), 0u) << channelError;
    // The last table case sent nothing, so an empty list shows that none of the three refused
    // lines above sent anything.
    EXPECT_TRUE(host.mMessages.empty());
    // The host is a local variable and the controller lives on until TearDown, so it has to be
    // detached first. The count is then back at the test's own single reference.
    mController->SetStandaloneHost(nullptr);
    EXPECT_EQ(host.mRefs.load(), 1u);
}

TEST_F(ConsoleTest, PresetCommandsFindLoadAndImportThroughTheBrowser)
{
    FakePresets presets;
    mController->mPresets = &presets;
    // With neither bank nor instrument given, both Saw files match and the console lists their
    // paths instead of choosing one.
    EXPECT_EQ(Run("load Saw"), "Error: ambiguous preset. Could be:\n/p/Factory/Saw.qpreset\n/p/User/Saw.qpreset");
    EXPECT_EQ(Run("load Saw Factory"), "");
    EXPECT_EQ(Run("load Nosuch"), "Error: preset not found.");
    // A list that cannot be whole says why.
    presets.mNotice = "The preset list was made by a newer version.";
    EXPECT_EQ(Run("load Nosuch"), "Error: preset not found.\nThe preset list was made by a newer version.");
    EXPECT_EQ(Run("load Saw Nobank"), "Error: unknown bank Nobank\nThe preset list was made by a newer version.");
    presets.mNotice.clear();
    EXPECT_EQ(Run("load Saw Nobank"), "Error: unknown bank Nobank");
    // An empty bank stands for any bank, which makes it possible to give an instrument, the third
    // argument, without one.
    EXPECT_EQ(Run("load Saw \"\" Noinstrument"), "Error: unknown instrument Noinstrument");
    // Multi carries key 60, which a part refuses but the main slot accepts, as the plain load
    // below shows.
    EXPECT_EQ(Run("load2 Multi"), "Error: can't load an Tonehall preset in a part.");
    EXPECT_EQ(Run("load Multi"), "");
    // An empty preset name is not searched for: it reaches the browser as an empty path for part
    // 1, recorded as "1::3".
    EXPECT_EQ(Run("load1 \"\""), "");
    // Only the three accepted loads are present, so ambiguous, unknown and refused presets never
    // reached the browser.
    EXPECT_EQ(presets.mLoads,
              (std::vector<std::string>{"0:/p/Factory/Saw.qpreset:3", "0:/p/Factory/Multi.qpreset:3", "1::3"}));
    // Banks are completed for the preset already typed, so those holding Saw are offered, in
    // library order.
    EXPECT_EQ(Run("load Saw --complete 2"), "Factory\nUser");

    // The dot in the folder name "a.b" must not be taken for the file's extension, and the
    // upper-case SYX must work like the lower-case one.
    const std::filesystem::path folder = TestRoot() / "imports";
    std::filesystem::create_directories(folder / "a.b");
    // One byte of content is enough, since the fake records paths and opens nothing.
    for (const char* name : {"a.b/Bank.tonx", "Song.SYX", "Show.tqconcert", "List.tqplaylist"})
        std::ofstream(folder / name) << "x";
    const std::string f = folder.string();
    EXPECT_EQ(Run("import \"" + f + "/a.b/Bank.tonx\""), "");
    EXPECT_EQ(Run("import \"" + f + "/Song.SYX\""), "");
    EXPECT_EQ(Run("import \"" + f + "/Show.tqconcert\""),
              "Error: An error occured while importing " + f + "/Show.tqconcert\n    not a ZIP archive");
    EXPECT_EQ(Run("import \"" + f + "/List.tqplaylist\""), "");
    EXPECT_EQ(Run("import \"" + f + "/missing.syx\""), "Error: The Sysex file could not be converted.");
    EXPECT_EQ(Run("import relative/Bank.tonx"), "Error: path_to_file must be an absolute path: relative/Bank.tonx");
    EXPECT_EQ(Run("import \"" + f + "/a.b\""), "Error: An error occured while importing " + f + "/a.b");
    // The missing file, the relative path and the folder are absent, so the console refused them
    // before calling the browser. The SysEx entry ends in User, the bank chosen by the console.
    EXPECT_EQ(presets.mImports,
              (std::vector<std::string>{"presets:" + f + "/a.b/Bank.tonx", "sysex:" + f + "/Song.SYX:User",
                                        "project:" + f + "/Show.tqconcert", "playlist:" + f + "/List.tqplaylist"}));
    // The fake is about to leave scope while the controller lives on until TearDown.
    mController->mPresets = nullptr;
}

// The test must not hold message thread access while it waits for a reply, or the command could
// not run.
TEST_F(ConsoleTest, CommandsArriveOverTheSocketAndRunOnTheMessageThread)
{
    const std::string name = mConsole->GetServer().name;
    Quarvin::IPC::IPCClient client("tester", name, Quarvin::IPC::kTransportSocket, {}, 5000, false, false);
    // The client's calls return something that is true on failure, so ASSERT_FALSE means that the
    // request was sent.
    ASSERT_FALSE(client.SendRequest("set master_volume 0.25n", true));
    std::string reply;
    ASSERT_FALSE(client.WaitForReply(reply));
    // The transport drops one line feed at the end of a text.
    EXPECT_EQ(reply, "\"master_volume\" -> 0.250000n");
    EXPECT_FLOAT_EQ(Value(0, "master_volume"), 0.25f);

    // One-way: still executed, nothing comes back.
    ASSERT_FALSE(client.SendMessage("set master_volume 0.5n", true));
    // A one-way message gives nothing to wait for, so the value is polled for up to three seconds.
    // Comparing floats exactly works because 0.5 has an exact binary form.
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (Value(0, "master_volume") != 0.5f && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_FLOAT_EQ(Value(0, "master_volume"), 0.5f);

    // The next reply to arrive belongs to this request, which also shows that the one-way message
    // left no reply behind.
    ASSERT_FALSE(client.SendRequest("bogus", true));
    ASSERT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "Error: command 'bogus' not found. Type 'help' for a list of commands.");
}

// Without an instrument to run it, a request is still answered, at once:
// its session does not wait for a reply that never comes.
TEST(ConsoleWithoutInstrument, ARequestIsAnsweredWithAnError)
{
    // With a null controller the console still listens and answers; a valid command such as help
    // gets the error as well.
    RemoteController console(nullptr, UniqueServerName());
    Quarvin::IPC::IPCClient client("tester", console.GetServer().name, Quarvin::IPC::kTransportSocket, {}, 5000,
                                   false, false);
    ASSERT_FALSE(client.SendRequest("help", true));
    std::string reply;
    ASSERT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "Error: Can't execute command: no instrument to run it.");
}

TEST_F(ConsoleTest, DestroyingTheConsoleAbandonsACommandWaitingForTheMessageThread)
{
    const std::string name = mConsole->GetServer().name;
    Quarvin::IPC::IPCClient client("tester", name, Quarvin::IPC::kTransportSocket, {}, 5000, false, false);
    {
        // The message thread is held here, so the command cannot run.
        ScopedMessageThreadAccess access;
        ASSERT_FALSE(client.SendRequest("set master_volume 0.1n", true));
        // Gives the request time to cross the socket and start waiting for the message thread
        // before the console goes.
        std::this_thread::sleep_for(150ms);
        const auto start = std::chrono::steady_clock::now();
        // The destructor runs while access is still held, so it must give up the pending command
        // rather than wait for it; waiting would block for as long as this scope lasts.
        mConsole.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    std::string reply;
    // True means failure: the client has to see its wait end without a reply.
    EXPECT_TRUE(client.WaitForReply(reply)) << "an abandoned command sends no reply";
    std::this_thread::sleep_for(100ms); // the posted command finds no console
    // Access is free again by now, so a command that had survived could have run and left 0.1.
    EXPECT_NE(Value(0, "master_volume"), 0.1f);
}

TEST_F(ConsoleTest, TheStandaloneHostStartsAndReplacesTheConsole)
{
    // The controller creates and keeps a console of its own in this test, so the fixture's is not
    // needed.
    mConsole.reset();
    RecordingHost host;
    mController->SetStandaloneHost(&host);
    // A name of its own: another instance serving the default name changes nothing here.
    const std::string name = UniqueServerName();
    mController->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, name.c_str());
    ASSERT_NE(mController->GetRemoteController(), nullptr);
    // The same name is requested again, so the first console must release it before the second
    // tries to listen; otherwise the start would fail as it does for any name already taken.
    mController->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, name.c_str());
    RemoteController* second = mController->GetRemoteController();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetServer().name, name);
    EXPECT_TRUE(second->GetServer().IsListening()) << "the replacement serves the name at once";
    // Events that do not concern the console, one of them with null data, must leave the running
    // one in place.
    mController->OnStandaloneHostEvent(Quarvin::kStandaloneEventControllerDevice, "Unknown Device");
    mController->OnStandaloneHostEvent(7, nullptr);
    EXPECT_EQ(mController->GetRemoteController(), second);
    using Event = std::pair<Steinberg::int32, std::string>;
    // One ready event for each start and no failure, so the replacement never found its name in
    // use.
    EXPECT_EQ(host.mConsoleEvents, (std::vector<Event>{{Quarvin::kStandaloneEventConsoleReady, name},
                                                       {Quarvin::kStandaloneEventConsoleReady, name}}));
    mController->SetStandaloneHost(nullptr);
}

// The names a part offers for completion are those of what it holds now.
TEST_F(ConsoleTest, CompletionsFollowTheInstrumentAPartHolds)
{
    mConsole.reset();
    RecordingHost host;
    mController->SetStandaloneHost(&host);
    // The temporary string lives until the end of the whole call, so the pointer stays valid while
    // the event is handled.
    mController->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, UniqueServerName().c_str());
    RemoteController* console = mController->GetRemoteController();
    ASSERT_NE(console, nullptr);
    {
        // Run would use the fixture's console, which is gone, so access is taken by hand and the
        // controller's console is called directly.
        ScopedMessageThreadAccess access;
        EXPECT_EQ(console->ExecuteCommand("get1 noise_le --complete 1"), "noise_level");
        EXPECT_EQ(console->ExecuteCommand("get2 noise_le --complete 1"), "noise_level");
        // Part 1 emptied: nothing left to complete there; part 2 unchanged.
        mController->LoadPartInstrument(1, 0);
        // The earlier completion for this part must not be reused: the names depend on the
        // instrument held now, and each part is looked up separately.
        EXPECT_EQ(console->ExecuteCommand("get1 noise_le --complete 1"), "");
        EXPECT_EQ(console->ExecuteCommand("get2 noise_le --complete 1"), "noise_level");
    }
    mController->SetStandaloneHost(nullptr);
}

TEST_F(ConsoleTest, AConsoleWhoseNameIsTakenReportsThatItDidNotStart)
{
    RecordingHost host;
    mController->SetStandaloneHost(&host);
    // mConsole, another instance's, serves this name.
    const std::string taken = mConsole->GetServer().name;
    // If the fixture's console were not listening, the name would be free and the start below
    // would prove nothing.
    ASSERT_TRUE(mConsole->GetServer().IsListening());
    mController->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, taken.c_str());
    // After a failed start the controller keeps no console, and the reason reaches the host as a
    // single event whose text contains the name.
    EXPECT_EQ(mController->GetRemoteController(), nullptr);
    ASSERT_EQ(host.mConsoleEvents.size(), 1u);
    EXPECT_EQ(host.mConsoleEvents[0].first, Quarvin::kStandaloneEventConsoleFailed);
    EXPECT_NE(host.mConsoleEvents[0].second.find(taken), std::string::npos) << host.mConsoleEvents[0].second;
    // A name with a folder in it names no socket of ours.
    mController->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, "../elsewhere");
    EXPECT_EQ(mController->GetRemoteController(), nullptr);
    // The refused name adds a failure event of its own, so the application hears about each
    // attempt.
    EXPECT_EQ(host.mConsoleEvents.size(), 2u);
    mController->SetStandaloneHost(nullptr);
}

// The search continues after the inserted text: "aaa" with a replaced by aa gives six letters,
// whereas searching the replacements again would never end. An empty search text changes nothing
// and returns false.
TEST(ReplaceAll, ReplacesWithoutSearchingReplacements)
{
    struct Case
    {
        std::string text, search, replacement, result;
        bool replaced;
    };
    const Case cases[] = {{"aaa", "a", "aa", "aaaaaa", true},
                          {"a-b-c", "-", "--", "a--b--c", true},
                          {"abc", "x", "y", "abc", false},
                          {"abc", "", "y", "abc", false},
                          {"xyxy", "xy", "", "", true}};
    // Each case is copied because ReplaceAll edits its first argument in place and the table is
    // const.
    for (Case c : cases)
    {
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.replaced) << c.result;
        EXPECT_EQ(c.text, c.result);
    }
}

// Reading stops at the first character that does not fit, so "0.5n" gives 0.5 and "1e3x" gives
// 1000. A leading space, a plus sign and hexadecimal are accepted; a word without any digits is
// refused.
TEST(ConsoleNumbers, ReadAndPrintIndependentlyOfTheLocale)
{
    struct Case
    {
        const char* word;
        bool ok;
        float value;
    };
    const Case cases[] = {{"0.5n", true, 0.5f}, {" -6", true, -6.f},  {"+2.5", true, 2.5f}, {"0x10", true, 16.f},
                          {"1e3x", true, 1000.f}, {"abc", false, 0.f}, {"", false, 0.f},    {"-", false, 0.f}};
    for (const Case& c : cases)
    {
        // A start value that no case expects, so an accepted word that wrote nothing would be
        // noticed.
        float value = -99.f;
        EXPECT_EQ(ReadLeadingFloat(c.word, value), c.ok) << c.word;
        if (c.ok)
        {
            EXPECT_FLOAT_EQ(value, c.value) << c.word;
        }
    }
    // 1e60 is beyond the largest float, about 3.4e38, yet reading succeeds and yields infinity. A
    // caller that needs a finite number has to check the range itself.
    float big = 0.f;
    ASSERT_TRUE(ReadLeadingFloat("1e60", big));
    EXPECT_TRUE(std::isinf(big));
    EXPECT_EQ(FloatText(-6.f), "-6.000000");
    EXPECT_EQ(FloatText(0.5f), "0.500000");
    // The bound is inclusive: 15 passes and 16 does not. Eleven nines do not fit a 32-bit integer
    // and are reported as out of range too, while a word without a number throws a different
    // exception.
    EXPECT_EQ(ParseBoundedInt("15", 15), 15);
    EXPECT_THROW(ParseBoundedInt("16", 15), std::out_of_range);
    EXPECT_THROW(ParseBoundedInt("x", 15), std::invalid_argument);
    EXPECT_THROW(ParseBoundedInt("99999999999", 15), std::out_of_range);
}

} // namespace
