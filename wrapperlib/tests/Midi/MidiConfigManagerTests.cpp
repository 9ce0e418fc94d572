#include "Midi/MidiConfigManager.h"

#include "xml_tools.h"

#include <rapidxml/rapidxml_print.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{

using Config = MidiAssignmentConfig;

class TempFolder
{
public:
    TempFolder()
        : mPath(fs::temp_directory_path() /
                ("solvane-midi-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter++)))
    {
        fs::create_directories(mPath);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const fs::path file = mPath / name;
        std::ofstream(file) << text;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (mPath / name).string(); }

private:
    static inline int sCounter = 0;
    fs::path mPath;
};

ino_t Inode(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The configurations of one "rootnode" text.
MidiConfigList ReadConfigs(const std::string& body, const ParamNameToId& resolver = {})
{
    TempFolder folder;
    const std::string path = folder.Write("c.xml", "<rootnode>" + body + "</rootnode>");
    auto document = std::make_unique<xml_tools::Document>();
    std::string buffer;
    const auto* root = xml_tools::LoadXmlFileRootNode(path, document, buffer);
    MidiConfigList out;
    MidiConfigManager::GetMidiConfigsFromXmlDocument(out, root->first_node(), resolver);
    return out;
}

// The manager with its protected publication reachable.
class Manager : public MidiConfigManager
{
public:
    using MidiConfigManager::PublishBatch;
};

struct RecordingListener : MidiConfigManager::IListener
{
    void OnMidiConfigChanged() override { ++configChanges; }
    void OnSelectedParamChanged(int32_t) override {}
    void OnAssignmentChanged(int32_t param, int32_t cc, int32_t ch, float min, float max) override
    {
        assignments.push_back({param, cc, ch, min, max});
    }
    void OnMinMaxChanged(int32_t, int32_t, float, float) override {}
    struct Change
    {
        int32_t param, cc, ch;
        float min, max;
    };
    std::vector<Change> assignments;
    int configChanges = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Reading and writing

TEST(MidiConfigXml, AssignmentsBecomeRulesUnderTheirKeys)
{
    const auto configs = ReadConfigs(R"(
        <midiconfig name="A">
          <assignment controller="7" channel="0" paramid="5"/>
          <assignment controller="7" channel="2" paramid="6" min="-0.5" max="1.7" isrelative="1" takeover="hook"/>
          <assignment rpn="5" channel="1" paramid="7" sendrpnbyaction="1" min="0.5"/>
          <assignment nrpn="5" channel="1" paramid="8"/>
          <assignment controller="10" channel="0" paramid="9" min="0.5"/>
        </midiconfig>
        <other/>
        <midiconfig><assignment controller="1" channel="0" paramid="1"/></midiconfig>
        <midiconfig name="Empty one"/>)");
    ASSERT_EQ(configs.size(), 2u); // the nameless one is skipped
    const Config& a = configs[0];
    const ControllerRule* r7 = a.FindController(7, 0);
    ASSERT_NE(r7, nullptr);
    EXPECT_EQ(r7->mParamId, 5);
    EXPECT_EQ(r7->mMin, 0);
    EXPECT_EQ(r7->mMax, 127);
    EXPECT_EQ(r7->mTakeover, 0);
    ASSERT_NE(a.GetControllerRules().find(267), a.GetControllerRules().end());
    const ControllerRule& r267 = a.GetControllerRules().at(267);
    EXPECT_EQ(r267.mMin, 0);
    EXPECT_EQ(r267.mMax, 127);
    EXPECT_EQ(r267.mRelative, 1);
    EXPECT_EQ(r267.mTakeover, 1);
    const RpnRule* rpn = a.FindRpn(16389, false);
    ASSERT_NE(rpn, nullptr);
    EXPECT_TRUE(rpn->mSendByAction);
    EXPECT_EQ(rpn->mMin, 8192); // round(0.5 * 16383)
    EXPECT_EQ(a.FindRpn(16389, true)->mParamId, 8);
    EXPECT_EQ(a.FindController(10, 0)->mMin, 64); // 63.5 rounds up
    EXPECT_NEAR(a.GetMin(10, 0), 0.503937f, 1e-6f);
    int32_t cc = 0, ch = 0;
    EXPECT_FALSE(a.GetControllerForParam(7, cc, ch)); // an RPN rule is no controller
    EXPECT_EQ(configs[1].GetName(), "Empty one");
    EXPECT_TRUE(configs[1].GetControllerRules().empty());
}

struct RejectedAssignment
{
    const char* name;
    const char* attributes;
};

class MidiConfigXmlRejects : public ::testing::TestWithParam<RejectedAssignment>
{
};

TEST_P(MidiConfigXmlRejects, ElementIsSkippedAndEarlierRulesStay)
{
    const ParamNameToId resolver = [](const std::string& name) { return name == "Cutoff" ? 42 : -1; };
    const auto configs = ReadConfigs(std::string(R"(<midiconfig name="A"><assignment controller="1" channel="0" paramid="1"/>)") +
                                         "<assignment " + GetParam().attributes + "/></midiconfig>",
                                     resolver);
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].GetControllerRules().size(), 1u);
    EXPECT_TRUE(configs[0].GetRpnRules(false).empty());
    EXPECT_TRUE(configs[0].GetRpnRules(true).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiConfigXmlRejects,
    ::testing::Values(RejectedAssignment{"ParamAndParamId", R"(controller="2" channel="0" param="Cutoff" paramid="3")"},
                      RejectedAssignment{"UnknownName", R"(controller="2" channel="0" param="Nope")"},
                      RejectedAssignment{"CapitalTakeover", R"(controller="2" channel="0" paramid="3" takeover="Hook")"},
                      RejectedAssignment{"CcAndRpn", R"(controller="2" rpn="3" channel="0" paramid="3")"},
                      RejectedAssignment{"ControllerTooHigh", R"(controller="130" channel="0" paramid="3")"},
                      RejectedAssignment{"ChannelTooHigh", R"(controller="2" channel="16" paramid="3")"},
                      RejectedAssignment{"NoChannel", R"(controller="2" paramid="3")"},
                      RejectedAssignment{"NoController", R"(channel="0" paramid="3")"},
                      RejectedAssignment{"RpnTooHigh", R"(rpn="16384" channel="0" paramid="3")"},
                      RejectedAssignment{"NrpnNegativeChannel", R"(nrpn="1" channel="-1" paramid="3")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiConfigXml, ParamNamesNeedAResolver)
{
    const std::string body = R"(<midiconfig name="A"><assignment controller="2" channel="0" param="Cutoff"/></midiconfig>)";
    EXPECT_TRUE(ReadConfigs(body)[0].GetControllerRules().empty());
    const auto resolved = ReadConfigs(body, [](const std::string&) { return 42; });
    EXPECT_EQ(resolved[0].FindController(2, 0)->mParamId, 42);
}

TEST(MidiConfigXml, AParameterKeepsOnlyItsLaterRuleAndAKeyItsLaterParameter)
{
    const auto configs = ReadConfigs(R"(<midiconfig name="A">
        <assignment controller="1" channel="0" paramid="5"/>
        <assignment rpn="9" channel="0" paramid="5"/>
        <assignment controller="2" channel="0" paramid="6"/>
        <assignment controller="2" channel="0" paramid="7"/></midiconfig>)");
    const Config& a = configs[0];
    EXPECT_EQ(a.FindController(1, 0), nullptr);
    EXPECT_EQ(a.FindRpn(9, false)->mParamId, 5);
    EXPECT_EQ(a.FindController(2, 0)->mParamId, 7);
    EXPECT_EQ(a.FindParam(6), nullptr);
}

TEST(MidiConfigXml, WritingListsControllerRulesThenRpnRulesInKeyOrderWithoutTakeover)
{
    MidiConfigList configs = ReadConfigs(R"(<midiconfig name="A">
        <assignment controller="9" channel="1" paramid="3" isrelative="1" min="0.5" takeover="scale"/>
        <assignment controller="4" channel="0" paramid="2"/>
        <assignment nrpn="300" channel="2" paramid="9" max="0.5" sendrpnbyaction="1"/>
        <assignment rpn="4" channel="1" paramid="7"/>
        <assignment rpn="4" channel="0" paramid="8"/></midiconfig>)");
    auto document = std::make_unique<xml_tools::Document>();
    auto* root = xml_tools::CreateXmlDocument(document);
    MidiConfigManager::WriteMidiConfigToXml(*document, root, configs[0]);
    std::string text;
    rapidxml::print(std::back_inserter(text), *document, rapidxml::print_no_indenting);
    EXPECT_NE(text.find(R"(<midiconfig name="A"><assignment controller="4" channel="0" paramid="2" min="0.000000" max="1.000000" isrelative="0"/><assignment controller="9" channel="1" paramid="3" min="0.503937" max="1.000000" isrelative="1"/>)"
                        R"(<assignment rpn="4" channel="0" paramid="8" min="0.000000" max="1.000000"/>)"
                        R"(<assignment rpn="4" channel="1" paramid="7" min="0.000000" max="1.000000"/>)"
                        R"(<assignment nrpn="300" channel="2" paramid="9" min="0.000000" max="0.500031" sendrpnbyaction="1"/></midiconfig>)"),
              std::string::npos)
        << text;
    // Read back, the learned numbers are there again.
    const auto again = ReadConfigs(text.substr(text.find("<midiconfig"), text.find("</rootnode>") - text.find("<midiconfig")));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].FindRpn(16388, false)->mParamId, 7);
    EXPECT_TRUE(again[0].FindRpn(2 * 16384 + 300, true)->mSendByAction);
    EXPECT_EQ(again[0].FindRpn(2 * 16384 + 300, true)->mMax, 8192);
}

TEST(MidiConfigXml, LongNamesAreCutOnCharacterBoundaries)
{
    Config config;
    config.SetName(std::string(200, 'x'));
    EXPECT_EQ(config.GetName().size(), 127u);
    // 126 ASCII bytes and a two-byte character: the character does not fit whole.
    config.SetName(std::string(126, 'x') + "\xC3\xA9");
    EXPECT_EQ(config.GetName(), std::string(126, 'x'));
}

// ---------------------------------------------------------------------------
// Manager: lists, user copies and files

class MidiConfigManagerTest : public ::testing::Test
{
protected:
    void LoadUser(const std::string& body, const std::string& defaultName = "Default")
    {
        const std::string path = folder.Write("user" + std::to_string(loads++) + ".xml",
                                              "<rootnode><defaultmidiconfig name=\"" + defaultName + "\"/>" + body +
                                                  "</rootnode>");
        ASSERT_TRUE(manager.LoadUserMIDIConfigs(path));
    }
    TempFolder folder;
    Manager manager;
    int loads = 0;
};

TEST_F(MidiConfigManagerTest, EditingABuiltInConfigurationMakesTheFirstFreeUserCopy)
{
    LoadUser(R"(<midiconfig name="Default"/><midiconfig name="User2"/>)");
    ASSERT_EQ(manager.GetCurrentMIDIConfigName(), "Default");
    EXPECT_TRUE(manager.HasMIDIConfig("Empty")); // added by the load
    EXPECT_TRUE(manager.SetMIDICCAssigned(11, 74, 0, false, false));
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "User1");
    EXPECT_EQ(manager.GetCurrentMIDIConfig(false).GetName(), "User1");
    EXPECT_TRUE(manager.IsCurrentMIDIConfigModified(false));
    EXPECT_TRUE(manager.GetMIDIConfig("Default").GetControllerRules().empty());
    manager.SetControllerRelative(true, 74, 0, false);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "User1"); // a second edit keeps the name

    const std::string saved = folder.Path("saved.xml");
    ASSERT_TRUE(manager.SaveMIDIConfigs(saved));
    EXPECT_TRUE(manager.HasMIDIConfig("User1"));
    const std::string text = Read(saved);
    EXPECT_NE(text.find(R"(<defaultmidiconfig name="User1"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(controller="74" channel="0" paramid="11")"), std::string::npos) << text;

    // The saved file in a fresh manager: the state round trip.
    Manager fresh;
    ASSERT_TRUE(fresh.LoadUserMIDIConfigs(saved));
    int32_t param = -1, takeover = -1;
    float min = 0.f, max = 0.f;
    bool relative = false;
    ASSERT_TRUE(fresh.GetAssignedParam(74, 0, param, min, max, relative, takeover));
    EXPECT_EQ(param, 11);
    EXPECT_TRUE(relative);
}

// Every instance saves the list when it closes: a save that changes nothing
// leaves the file as it was (same file, not rewritten), a change replaces it.
TEST_F(MidiConfigManagerTest, SavingAnUnchangedListWritesNoFile)
{
    LoadUser(R"(<midiconfig name="Default"/>)");
    ASSERT_TRUE(manager.SetMIDICCAssigned(11, 74, 0, false, false));
    const std::string saved = folder.Path("saved.xml");
    ASSERT_TRUE(manager.SaveMIDIConfigs(saved));
    const ino_t first = Inode(saved);
    ASSERT_NE(first, 0u);
    const std::string text = Read(saved);

    ASSERT_TRUE(manager.SaveMIDIConfigs(saved));
    EXPECT_EQ(Inode(saved), first);
    EXPECT_EQ(Read(saved), text);
    EXPECT_FALSE(fs::exists(saved + ".tmp"));

    ASSERT_TRUE(manager.SetMIDICCAssigned(12, 75, 0, false, false));
    ASSERT_TRUE(manager.SaveMIDIConfigs(saved));
    EXPECT_NE(Read(saved), text);
    EXPECT_NE(Read(saved).find(R"(controller="75")"), std::string::npos);
}

TEST_F(MidiConfigManagerTest, LoadsKeepShippedBuiltInsAndReplaceOthers)
{
    LoadUser(R"(<midiconfig name="Default"><assignment controller="1" channel="0" paramid="1"/></midiconfig>
                <midiconfig name="Bass"><assignment controller="2" channel="0" paramid="2"/></midiconfig>)");
    LoadUser(R"(<midiconfig name="Default"/><midiconfig name="Bass"><assignment controller="3" channel="0" paramid="3"/></midiconfig>)",
             "Bass");
    EXPECT_EQ(manager.GetMIDIConfig("Default").GetControllerRules().size(), 1u);
    EXPECT_EQ(manager.GetMIDIConfig("Bass").FindController(3, 0)->mParamId, 3);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Bass");

    // Without "defaultmidiconfig" the load fails, but what it read is stored.
    const std::string path = folder.Write("nodefault.xml", R"(<rootnode><midiconfig name="Keys"/></rootnode>)");
    EXPECT_FALSE(manager.LoadUserMIDIConfigs(path));
    EXPECT_TRUE(manager.HasMIDIConfig("Keys"));
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Bass");
    EXPECT_FALSE(manager.LoadUserMIDIConfigs(folder.Path("missing.xml")));
}

TEST_F(MidiConfigManagerTest, AnUnknownNameKeepsTheRulesAndCommitsUnderThatName)
{
    LoadUser(R"(<midiconfig name="Default"/><midiconfig name="Bass"><assignment controller="2" channel="0" paramid="2"/></midiconfig>)",
             "Bass");
    manager.SetCurrentMIDIConfig("Live");
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Live");
    EXPECT_EQ(manager.GetCurrentMIDIConfig(false).FindController(2, 0)->mParamId, 2);
    manager.SetControllerRelative(true, 2, 0, false);
    manager.CommitCurrentMIDIConfig();
    ASSERT_TRUE(manager.HasMIDIConfig("Live"));
    EXPECT_EQ(manager.GetMIDIConfig("Live").FindController(2, 0)->mRelative, 1);
    EXPECT_EQ(manager.GetMIDIConfig("Bass").FindController(2, 0)->mRelative, 0);
}

TEST_F(MidiConfigManagerTest, DeletingTheCurrentConfigurationFallsBackToEmpty)
{
    LoadUser(R"(<midiconfig name="Default"/><midiconfig name="Bass"/><midiconfig name="Lead"/>)", "Bass");
    manager.DeleteMIDIConfig("Lead");
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Bass");
    manager.DeleteMIDIConfig("Nope");
    EXPECT_EQ(manager.GetNbMIDIConfigs(), 3);
    manager.DeleteMIDIConfig("Bass");
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Empty");
}

TEST_F(MidiConfigManagerTest, ImportsNeverReplaceAConfiguration)
{
    const std::string longName(120, 'L');
    LoadUser("<midiconfig name=\"Default\"/><midiconfig name=\"Bass\"/><midiconfig name=\"Bass_1\"/><midiconfig name=\"" +
             longName + "\"/><midiconfig name=\"" + std::string(99, 'L') + "_1\"/>");
    const std::string path = folder.Write(
        "import.xml", "<rootnode><defaultmidiconfig name=\"x\"/><midiconfig name=\"Bass\"><assignment controller=\"5\" "
                      "channel=\"0\" paramid=\"5\"/></midiconfig><midiconfig name=\"Default\"/><midiconfig name=\"" +
                          longName + "\"/></rootnode>");
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(path));
    EXPECT_EQ(manager.GetMIDIConfig("Bass_1_1").FindController(5, 0)->mParamId, 5);
    EXPECT_TRUE(manager.HasMIDIConfig("Default_1"));
    EXPECT_TRUE(manager.HasMIDIConfig(longName));
    EXPECT_TRUE(manager.HasMIDIConfig(std::string(99, 'L') + "_2"));
    EXPECT_EQ(manager.GetNbMIDIConfigs(), 9); // 6 with Empty, 3 imported
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Default");
}

TEST_F(MidiConfigManagerTest, ExportWritesTheWorkingCopyUnderANameAndAFailedWriteKeepsTheOldFile)
{
    LoadUser(R"(<midiconfig name="Default"/>)");
    manager.SetMIDICCAssigned(3, 20, 1, false, false);
    const std::string path = folder.Path("export.xml");
    ASSERT_TRUE(manager.ExportCurrentMIDIConfigOnFile(path, "Shared"));
    const std::string text = Read(path);
    EXPECT_EQ(text.find("defaultmidiconfig"), std::string::npos);
    EXPECT_NE(text.find(R"(<midiconfig name="Shared">)"), std::string::npos);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "User1");

    Manager other;
    ASSERT_TRUE(other.ImportMIDIConfigFromFile(path));
    EXPECT_EQ(other.GetMIDIConfig("Shared").FindController(20, 1)->mParamId, 3);

    // A folder in the way of the temporary file: the write fails, the old file stays whole.
    fs::create_directory(path + ".tmp");
    manager.SetMIDICCAssigned(4, 21, 1, false, false);
    EXPECT_FALSE(manager.ExportCurrentMIDIConfigOnFile(path, "Shared"));
    EXPECT_EQ(Read(path), text);
}

TEST_F(MidiConfigManagerTest, AssignmentsNotifyResetAndRefuseBadControllers)
{
    LoadUser(R"(<midiconfig name="Default"/>)");
    RecordingListener listener;
    manager.AddListener(&listener);
    float value = 0.2f;
    manager.ApplyTakeover(0, 7, 2, 1, value, 0.9f); // leaves a trace in the state
    EXPECT_TRUE(manager.SetMIDICCAssigned(9, 7, 2, false, false));
    EXPECT_TRUE(manager.SetMIDICCAssigned(9, 129, 0, false, false)); // pitch bend; moves the rule
    EXPECT_TRUE(manager.SetMIDICCAssigned(9, 7, 2, false, false));
    EXPECT_TRUE(manager.SetMIDICCAssigned(9, -1, -1, false, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(9, -1, -1, false, false));
    // A bad controller is a failed assertion: refused, or thrown when the log configuration says so.
    auto refused = [&](int32_t cc, int32_t ch) {
        try
        {
            return !manager.SetMIDICCAssigned(9, cc, ch, false, false);
        }
        catch (const std::logic_error&)
        {
            return true;
        }
    };
    EXPECT_TRUE(refused(130, 0));
    EXPECT_TRUE(refused(5, 16));
    ASSERT_EQ(listener.assignments.size(), 4u);
    EXPECT_EQ(listener.assignments[0].param, 9);
    EXPECT_EQ(listener.assignments[0].max, 1.f);
    EXPECT_EQ(listener.assignments[3].param, -1);
    EXPECT_EQ(listener.assignments[3].cc, 7);
    EXPECT_EQ(listener.assignments[3].ch, 2);
    EXPECT_EQ(listener.assignments[3].max, 0.f);
    // The reset entry behaves like a first value: hook leaves, then catches on crossing.
    value = 0.2f;
    EXPECT_FALSE(manager.ApplyTakeover(0, 7, 2, 1, value, 0.9f));
    manager.RemoveListener(&listener);
}

TEST_F(MidiConfigManagerTest, RpnAssignmentsReplaceTheParametersRuleAndRefuseBadNumbers)
{
    LoadUser(R"(<midiconfig name="Default"/>)");
    RecordingListener listener;
    manager.AddListener(&listener);
    ASSERT_TRUE(manager.SetMIDICCAssigned(9, 7, 2, false, false));
    EXPECT_TRUE(manager.SetRPNAssigned(9, 300, 2, true, false));
    const Config& user = manager.GetCurrentMIDIConfig(false);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "User1"); // the built-in one stays as shipped
    EXPECT_EQ(user.FindController(7, 2), nullptr);
    int32_t param = -1;
    float min = 0.f, max = 1.f;
    bool relative = false;
    int32_t takeover = 0;
    manager.GetAssignedParam(7, 2, param, min, max, relative, takeover);
    EXPECT_EQ(param, -1); // the audio side no longer sees the controller
    ASSERT_EQ(listener.assignments.size(), 2u);
    EXPECT_EQ(listener.assignments[1].param, -1);
    EXPECT_EQ(listener.assignments[1].cc, 7);
    EXPECT_TRUE(manager.FindRpnOrNrpnParam(300, 2, true, param));
    EXPECT_EQ(param, 9);
    EXPECT_FALSE(manager.FindRpnOrNrpnParam(300, 2, false, param)); // an NRPN is no RPN
    EXPECT_EQ(user.FindRpn(2 * 16384 + 300, true)->mMax, 16383);

    // A learned number moves to the parameter that learns it last.
    EXPECT_TRUE(manager.SetRPNAssigned(4, 300, 2, true, false));
    EXPECT_EQ(user.FindParam(9), nullptr);
    EXPECT_FALSE(manager.SetRPNAssigned(9, -1, -1, false, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(4, -1, -1, false, false)); // not a controller rule
    EXPECT_TRUE(manager.SetRPNAssigned(4, -1, -1, false, false));
    EXPECT_FALSE(manager.FindRpnOrNrpnParam(300, 2, true, param));

    EXPECT_FALSE(manager.SetRPNAssigned(4, 16384, 0, false, false));
    EXPECT_FALSE(manager.SetRPNAssigned(4, 5, 16, false, false));
    EXPECT_FALSE(manager.SetRPNAssigned(4, -2, 0, false, false));
    EXPECT_TRUE(user.GetRpnRules(false).empty());
    manager.RemoveListener(&listener);
}

// ---------------------------------------------------------------------------
// Which configuration answers

struct AssignedCase
{
    const char* name;
    const char* controllerName;
    const char* userName;
    int32_t expected;
};

class GetAssignedParamTest : public ::testing::TestWithParam<AssignedCase>
{
};

TEST_P(GetAssignedParamTest, ControllerRuleWinsUnlessGeneric)
{
    TempFolder folder;
    Manager manager;
    const std::string controllers = folder.Write(
        "controllers.xml",
        std::string("<rootnode><defaultmidiconfig name=\"") + GetParam().controllerName +
            R"("/><midiconfig name="Generic 9 Knobs + 9 Faders"><assignment controller="1" channel="0" paramid="100" takeover="global"/></midiconfig>
               <midiconfig name="Pad"><assignment controller="1" channel="0" paramid="200" takeover="scale"/></midiconfig></rootnode>)");
    const std::string user = folder.Write(
        "user.xml", std::string("<rootnode><defaultmidiconfig name=\"") + GetParam().userName +
                        R"("/><midiconfig name="User1"><assignment controller="1" channel="0" paramid="300"/></midiconfig></rootnode>)");
    // Without a user file no user configuration is current (its name is empty).
    if (*GetParam().userName != '\0')
        ASSERT_TRUE(manager.LoadUserMIDIConfigs(user));
    ASSERT_TRUE(manager.LoadControllerMIDIConfigs(controllers, {}));
    manager.SetGlobalTakeoverMode(2);
    manager.SetGlobalTakeoverMode(5); // refused
    int32_t param = -1, takeover = -1;
    float min = 0.f, max = 0.f;
    bool relative = false;
    manager.GetAssignedParam(1, 0, param, min, max, relative, takeover);
    EXPECT_EQ(param, GetParam().expected);
    // User rules report the global mode, controller rules their own.
    EXPECT_EQ(takeover, param == 100 ? 5 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetAssignedParamTest,
                         ::testing::Values(AssignedCase{"GenericWithUser", "Generic 9 Knobs + 9 Faders", "User1", 300},
                                           AssignedCase{"GenericWithoutUser", "Generic 9 Knobs + 9 Faders", "", 100},
                                           AssignedCase{"NamedController", "Pad", "User1", 200},
                                           AssignedCase{"NoController", "Unknown", "User1", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Takeover

struct TakeoverStep
{
    float parameter;
    float incoming;
    bool applied;
    float result;
};

struct TakeoverCase
{
    const char* name;
    int32_t mode;
    std::vector<TakeoverStep> steps;
};

class TakeoverTest : public ::testing::TestWithParam<TakeoverCase>
{
};

TEST_P(TakeoverTest, StepsGiveTheirValues)
{
    Manager manager;
    manager.SetGlobalTakeoverMode(1);
    int step = 0;
    for (const TakeoverStep& s : GetParam().steps)
    {
        float value = s.parameter;
        EXPECT_EQ(manager.ApplyTakeover(1, 3, 4, GetParam().mode, value, s.incoming), s.applied) << "step " << step;
        EXPECT_NEAR(value, s.result, 1e-3f) << "step " << step;
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TakeoverTest,
    ::testing::Values(
        TakeoverCase{"None", 0, {{0.8f, 0.2f, true, 0.2f}, {0.2f, 0.3f, true, 0.3f}}},
        TakeoverCase{"Knob", 4, {{0.8f, 0.1f, true, 0.1f}}},
        TakeoverCase{"HookWaitsForTheCrossing",
                     1,
                     {{0.8f, 0.2f, false, 0.8f},
                      {0.8f, 0.5f, false, 0.8f},
                      {0.8f, 0.85f, true, 0.85f},
                      {0.85f, 0.1f, true, 0.1f},
                      // moved elsewhere: the mode applies again
                      {0.6f, 0.12f, false, 0.6f}}},
        TakeoverCase{"HookCatchesWithinOneStep", 1, {{0.5f, 0.505f, true, 0.505f}}},
        TakeoverCase{"GlobalIsHook", 5, {{0.8f, 0.2f, false, 0.8f}}},
        TakeoverCase{"ScaleSlowApproach", 2, {{0.8f, 0.2f, false, 0.8f}, {0.8f, 0.3f, true, 0.8228f}}},
        TakeoverCase{"ScaleFastApproach", 2, {{0.2f, 0.6f, false, 0.2f}, {0.2f, 0.7f, true, 0.4667f}}},
        TakeoverCase{"ScaleAtTheEnd", 2, {{0.2f, 0.9f, false, 0.2f}, {0.2f, 1.0f, true, 0.2f}}},
        TakeoverCase{"ScalePassesTheController", 2, {{0.5f, 0.45f, false, 0.5f}, {0.5f, 0.6f, true, 0.6f}}},
        TakeoverCase{"UnknownModeLeaves", 9, {{0.5f, 0.9f, false, 0.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Takeover, LegacyRelativeIsSignAndMagnitude)
{
    Manager manager;
    const std::pair<int, int> cases[] = {{0, 64}, {1, 65}, {63, 127}, {64, 64}, {65, 63}, {127, 1}};
    for (const auto& [in, out] : cases)
    {
        float value = 0.f;
        ASSERT_TRUE(manager.ApplyTakeover(0, 1, 0, 3, value, static_cast<float>(in) / 127.f));
        EXPECT_NEAR(value, static_cast<float>(out) / 127.f, 1e-6f) << in;
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(manager.ApplyTakeover(0, 1, 0, 3, nan, nan));
    EXPECT_NEAR(nan, 64.f / 127.f, 1e-6f);
}

TEST(Takeover, OutOfRangeKeysNeverTouchTheTables)
{
    Manager manager;
    float value = 0.5f;
    EXPECT_EQ(MidiConfigManager::ControllerIndex(129, 15), 2079);
    EXPECT_FALSE(manager.ApplyTakeover(2, 1, 0, 0, value, 0.1f));
    EXPECT_FALSE(manager.ApplyTakeover(0, 130, 0, 0, value, 0.1f));
    EXPECT_FALSE(manager.ApplyTakeover(0, 1, -1, 0, value, 0.1f));
    EXPECT_EQ(value, 0.5f);
    int32_t param = 0, takeover = 0;
    float min = 0.f, max = 0.f;
    bool relative = false;
    EXPECT_FALSE(manager.GetAssignedParam(-1, 16, param, min, max, relative, takeover));
}


// Loads inside a batch reach the audio thread's rules when it ends; while a
// listener is registered nothing is held back.
TEST(MidiConfigBatch, LoadsInsideABatchAreHeardWhenItEndsUnlessSomeoneListens)
{
    TempFolder folder;
    const std::string user = folder.Write(
        "user.xml",
        R"(<rootnode><defaultmidiconfig name="User1"/><midiconfig name="User1"><assignment controller="1" channel="0" paramid="300"/></midiconfig></rootnode>)");
    for (bool listening : {false, true})
    {
        SCOPED_TRACE(listening);
        Manager manager;
        RecordingListener listener;
        if (listening)
            manager.AddListener(&listener);
        const auto assigned = [&] {
            int32_t param = -1, takeover = -1;
            float min = 0.f, max = 0.f;
            bool relative = false;
            manager.GetAssignedParam(1, 0, param, min, max, relative, takeover);
            return param;
        };
        {
            const Manager::PublishBatch batch(manager);
            ASSERT_TRUE(manager.LoadUserMIDIConfigs(user));
            EXPECT_EQ(assigned(), listening ? 300 : -1);
        }
        EXPECT_EQ(assigned(), 300);
        if (listening)
            manager.RemoveListener(&listener);
    }
}
