// An actions file that includes itself, directly or through another file,
// is refused before anything is built twice.

#include "VST3/ActionsNodeBuilder.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace ActionsIncludeCycleTestsLocal
{

using namespace ActionTests;

namespace
{

// Does nothing when told of a change; it exists to be counted in CountingTarget's list.
struct Counted : IParamAction
{
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override {}
};

// Receives what the builder makes and keeps only the appended actions, so their number shows how
// many times files were built. Anything handed to the other setters is destroyed when the call
// returns and is not counted.
class CountingTarget : public IActionsTarget
{
public:
    NameToIdFunction GetFunParamNameToId(uint32_t) override
    {
        return [](const std::string&) { return kInvalidParamId; };
    }
    void AppendParamAction(uint32_t, std::unique_ptr<IParamAction> action) override
    {
        actions.push_back(std::move(action));
    }
    void SetSamplesManager(uint32_t, std::unique_ptr<IParamAction>) override {}
    bool HasPolyLimiter(uint32_t) override { return false; }
    void SetPolyLimiter(uint32_t, std::unique_ptr<IParamAction>) override {}
    void SetEngineCache(uint32_t, std::unique_ptr<IParamAction>) override {}
    int32_t GetSlotInstrumentId(uint32_t) override { return 0; }
    void BuildActionsNode(uint32_t slot, xml_tools::Node* node, Quarvin::JuceQuarvinLib::SShared* shared) override
    {
        // Each call gets a new builder but the same target and creators, so the actions of one
        // load add up in one list.
        ActionsNodeBuilder(*this, slot, shared, creators).Build(node);
    }

    ParamActionCreators creators;
    std::vector<std::unique_ptr<IParamAction>> actions;
};

class IncludeCycle : public ::testing::Test
{
protected:
    IncludeCycle()
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        // gtest makes a new fixture for each test, so every test starts with an empty target.
        folder = std::filesystem::temp_directory_path() / ("actions_cycle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        target.creators.mParamReseter = [](const ParamActionCreators::Args&) { return std::make_unique<Counted>(); };
    }
    ~IncludeCycle() override { std::filesystem::remove_all(folder); }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    void Write(const std::string& name, const std::string& includes)
    {
        // Every file written here holds one param_reseter ahead of its includes, so the action
        // count equals the number of times a file was entered. The temporary stream closes at the
        // end of the statement, so the text is on disk before it is read.
        std::ofstream(folder / name) << "<rootnode><param_reseter/>" << includes << "</rootnode>";
    }
    // Builds a file as the controller builds a slot's actions file.
    std::string BuildFile(const std::string& name)
    {
        return ErrorOf([&] {
            std::unique_ptr<xml_tools::XmlFileDocument> document;
            // ASSERT_TRUE leaves only the lambda, so a file that cannot be loaded fails the test
            // yet returns "no error".
            ASSERT_TRUE(xml_tools::LoadXmlFile(Path(name), document));
            // Names the top file, which is not reached through an include, and must live until the
            // build below has ended.
            const ActionsFileScope scope(Path(name));
            target.BuildActionsNode(0, document->document.first_node("rootnode"), &shared);
        });
    }

    std::filesystem::path folder;
    CountingTarget target;
    Quarvin::JuceQuarvinLib::SShared shared;
};

TEST_F(IncludeCycle, FileIncludingItselfIsRefusedAtOnce)
{
    Write("self.xml", "<xmlfile_actions filename=\"" + Path("self.xml") + "\"/>");
    EXPECT_NE(BuildFile("self.xml").find("includes itself"), std::string::npos);
    EXPECT_EQ(target.actions.size(), 1u) << "the file's own actions are not built again";
}

TEST_F(IncludeCycle, CycleThroughAnotherFileIsRefused)
{
    Write("a.xml", "<xmlfile_actions filename=\"" + Path("b.xml") + "\"/>");
    // The extra "/./" spells the path of a.xml differently, so comparing the raw texts would miss
    // the cycle.
    Write("b.xml", "<xmlfile_actions filename=\"" + folder.string() + "/./a.xml\"/>");
    EXPECT_NE(BuildFile("a.xml").find("includes itself"), std::string::npos);
    // One action from a.xml and one from b.xml; the refusal comes before a.xml is entered again.
    EXPECT_EQ(target.actions.size(), 2u);
}

TEST_F(IncludeCycle, SameFileIncludedTwiceSideBySideIsNoCycle)
{
    Write("leaf.xml", "");
    Write("top.xml", "<xmlfile_actions filename=\"" + Path("leaf.xml") + "\"/><xmlfile_actions filename=\"" +
                         Path("leaf.xml") + "\"/>");
    EXPECT_EQ(BuildFile("top.xml"), "no error");
    // One action from top.xml and one for each of the two passes through leaf.xml, which is
    // finished before it is included again.
    EXPECT_EQ(target.actions.size(), 3u);
}

// Hostile actions files: work without a cycle is bounded by the load's budget.
TEST_F(IncludeCycle, FanOutWithoutACycleIsBounded)
{
    // Twenty files, each including the next twice: 2^20 includes.
    for (int i = 0; i < 20; ++i)
    {
        const std::string next = Path("fan" + std::to_string(i + 1) + ".xml");
        Write("fan" + std::to_string(i) + ".xml",
              "<xmlfile_actions filename=\"" + next + "\"/><xmlfile_actions filename=\"" + next + "\"/>");
    }
    Write("fan20.xml", "");
    // No file is ever inside itself here, so the cycle check has nothing to refuse and the count
    // of includes has to end the load.
    EXPECT_NE(BuildFile("fan0.xml").find("More than 512 includes in one load"), std::string::npos);
}

TEST_F(IncludeCycle, HugeLoopsAreRefusedBeforeTheyRun)
{
    // Written without Write, whose own param_reseter would add an action and spoil the check for
    // an empty list. Both bounds count, so 0 to 2147483647 makes 2147483648 passes, one more than
    // a signed 32-bit integer can hold.
    std::ofstream(folder / "loop.xml") << "<rootnode><for src=\"I\" from=\"0\" to=\"2147483647\"><param_reseter/></for>"
                                          "</rootnode>";
    EXPECT_NE(BuildFile("loop.xml").find("<for> : too much to read (2147483648 more"), std::string::npos);
    EXPECT_TRUE(target.actions.empty());
}

} // namespace

} // namespace ActionsIncludeCycleTestsLocal
