/*
 * Feeds small XML texts to ActionsNodeBuilder and checks which actions come out, in what order and
 * for which slot. The fixture parses a text and passes its rootnode to Target, which runs a
 * builder with the fixture's fake creators; the finished actions come back through Target's own
 * setters and are kept there for the checks. A counter shared with some of the fake actions shows
 * when one is replaced or dropped. Target holds only a pointer to the creators, so they must be
 * connected before anything is built.
 */
#include "VST3/ActionsNodeBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace Quarvin::WrapperLib;

namespace
{

struct FakeAction : IParamAction
{
    // The counter is optional: with a null pointer the destruction goes uncounted.
    explicit FakeAction(std::string name, int* destroyed = nullptr) : mName(std::move(name)), mDestroyed(destroyed) {}
    ~FakeAction() override
    {
        if (mDestroyed)
            ++*mDestroyed;
    }
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override {}
    std::string mName;
    int* mDestroyed;
};

class Target : public IActionsTarget
{
public:
    NameToIdFunction GetFunParamNameToId(uint32_t slot) override
    {
        // The slot is worked into the id so that a test can see which slot a name was resolved
        // for: "Known" gives 3 in slot 0 and 1000003 in slot 1. Other names give 0xFFFFFFFF.
        return [slot](const std::string& name) { return name == "Known" ? slot * 1000000u + 3u : 0xFFFFFFFFu; };
    }
    void AppendParamAction(uint32_t slot, std::unique_ptr<IParamAction> action) override
    {
        // The name has to be copied before the next line moves the action away. The cast holds
        // because the creators in this fixture make nothing but FakeAction objects.
        mActions[slot].push_back(static_cast<FakeAction&>(*action).mName);
        mOwned.push_back(std::move(action));
    }
    void SetSamplesManager(uint32_t slot, std::unique_ptr<IParamAction> manager) override
    {
        // Assigning destroys the manager the slot held before, which is how a replacement reaches
        // the destroyed counter.
        mSamplesManager[slot] = std::move(manager);
    }
    bool HasPolyLimiter(uint32_t slot) override { return mPolyLimiter.count(slot) != 0; }
    void SetPolyLimiter(uint32_t slot, std::unique_ptr<IParamAction> limiter) override
    {
        mPolyLimiter[slot] = std::move(limiter);
    }
    void SetEngineCache(uint32_t slot, std::unique_ptr<IParamAction> cache) override { mEngineCache[slot] = std::move(cache); }
    // The samples manager creator expects 6, so texts with a samplesmanager element have to be
    // built in slot 0.
    int32_t GetSlotInstrumentId(uint32_t slot) override { return slot == 0 ? 6 : 0; }
    void BuildActionsNode(uint32_t slot, xml_tools::Node* node, Quarvin::JuceQuarvinLib::SShared* shared) override
    {
        ActionsNodeBuilder(*this, slot, shared, *mCreators).Build(node);
    }

    // Not owned. It is dereferenced on every build, so it must be set first; the fixture's
    // constructor does that.
    const ParamActionCreators* mCreators = nullptr;
    std::map<uint32_t, std::vector<std::string>> mActions;
    std::vector<std::unique_ptr<IParamAction>> mOwned;
    std::map<uint32_t, std::unique_ptr<IParamAction>> mSamplesManager, mPolyLimiter, mEngineCache;
};

class ActionsTest : public ::testing::Test
{
protected:
    ActionsTest()
    {
        // The process id keeps test processes that run at the same time out of each other's files.
        folder = std::filesystem::temp_directory_path() / ("actions_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Builds a name from element, optional label and resolved id. A param_reseter labelled a
        // in slot 1 becomes "param_reseter:a:1000003"; without a label that part and its colon are
        // left out.
        const auto named = [](const ParamActionCreators::Args& args) {
            const auto* label = args.element->first_attribute("label");
            return std::make_unique<FakeAction>(args.elementName + (label ? std::string(":") + label->value() : "") +
                                                ":" + std::to_string(args.nameToId("Known")));
        };
        creators.mParamReseter = named;
        creators.mParamLinked = named;
        creators.mSamplesManager = [this](const ParamActionCreators::Args& args) {
            // The tests write the element as samplesmanager, yet the creator must receive this
            // spelling.
            EXPECT_EQ(args.elementName, "SamplesManager");
            EXPECT_EQ(args.instrumentId, 6);
            return std::make_unique<FakeAction>("samples", &destroyed);
        };
        // The slot is passed by reference and a slot_id attribute overwrites it, so a limiter can
        // land in another slot than the one being built. The target slot is known only after this
        // call, so a limiter for an occupied slot is created first and then dropped.
        creators.mPolyLimiter = [this](const ParamActionCreators::Args& args, uint32_t& slot) {
            if (const auto* id = args.element->first_attribute("slot_id"))
                slot = static_cast<uint32_t>(std::stoul(id->value()));
            return std::make_unique<FakeAction>("limiter", &destroyed);
        };
        target.mCreators = &creators;
    }
    ~ActionsTest() override { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const auto path = folder / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read as soon as the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
    void Build(std::string text, uint32_t slot = 0)
    {
        // The parser works directly on the characters in buffer, so the text is kept in a member
        // and the old document is cleared before its text is replaced.
        document.clear();
        buffer = std::move(text);
        document.parse<0>(buffer.data());
        target.BuildActionsNode(slot, document.first_node("rootnode"), nullptr);
    }
    // Builds in slot 0. Whatever was added before an exception stays in target, so later checks in
    // the same test can still count it.
    std::string ErrorOf(const std::string& text)
    {
        try
        {
            Build(text);
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "no error";
    }

    std::filesystem::path folder;
    ParamActionCreators creators;
    Target target;
    int destroyed = 0;
    xml_tools::Document document;
    std::string buffer;
};

}  // namespace

TEST_F(ActionsTest, DispatchByNameInDocumentOrder)
{
    Build("<rootnode/>");
    EXPECT_TRUE(target.mActions.empty());

    Build("<rootnode><param_reseter label='a'/><param_linked/><param_reseter label='b'/></rootnode>", 1);
    EXPECT_EQ(target.mActions[1],
              (std::vector<std::string>{"param_reseter:a:1000003", "param_linked:1000003", "param_reseter:b:1000003"}));

    // Names are exact: case and blanks count; earlier elements stay built.
    EXPECT_EQ(ErrorOf("<rootnode><param_linked/><Param_reseter/><param_linked/></rootnode>").rfind(
                  "Unknown action: Param_reseter", 0),
              0u);
    // The element before the unknown one was built and the one after it was not reached, which
    // leaves one action.
    EXPECT_EQ(target.mActions[0].size(), 1u);
}

TEST_F(ActionsTest, SlotRecordsReplaceOrKeep)
{
    Build("<rootnode><samplesmanager/><samplesmanager/>"
          "<poly_limiter slot_id='1'/><poly_limiter slot_id='1'/></rootnode>");
    EXPECT_EQ(target.mSamplesManager.size(), 1u);
    // The slot_id attribute sent both limiters to slot 1 although slot 0 was being built.
    EXPECT_EQ(target.mPolyLimiter.count(0), 0u);
    EXPECT_EQ(target.mPolyLimiter.count(1), 1u);
    EXPECT_EQ(destroyed, 2);  // the replaced manager and the second limiter
    EXPECT_NE(ErrorOf("<rootnode><poly_limiter slot_id='7'/></rootnode>").find("out of range"), std::string::npos);
    // A known element whose action class is not there yet is skipped.
    EXPECT_EQ(ErrorOf("<rootnode><engine_cache/><modmatrixmanager/></rootnode>"), "no error");
}

TEST_F(ActionsTest, IncludedFiles)
{
    const std::string included = Write("included.xml", "<rootnode><param_linked/></rootnode>");
    Build("<rootnode><param_reseter/><xmlfile_actions filename='" + included +
          "'/><xmlfile_actions filename='/nowhere/missing.xml'/><param_reseter/></rootnode>");
    // The included action appears exactly where its element stands, between the two reseters, and
    // the file that does not exist is passed over without an error.
    EXPECT_EQ(target.mActions[0],
              (std::vector<std::string>{"param_reseter:3", "param_linked:3", "param_reseter:3"}));

    // Unlike a missing file, a missing filename is an error. Searching backwards from position 0
    // can only match at the start, so this compares the beginning of the message and ignores the
    // rest.
    EXPECT_EQ(ErrorOf("<rootnode><xmlfile_actions/></rootnode>").rfind("Attribute (filename) required not defined", 0),
              0u);
    const std::string noRoot = Write("noroot.xml", "<other/>");
    EXPECT_EQ(ErrorOf("<rootnode><xmlfile_actions filename='" + noRoot + "'/></rootnode>")
                  .rfind("Node (rootnode) required not defined", 0),
              0u);

    // Files that include each other are refused instead of recursing forever.
    const std::string a = (folder / "a.xml").string();
    // Needs only the path of a.xml, which is written afterwards because it in turn needs the path
    // returned here.
    const std::string b = Write("b.xml", "<rootnode><xmlfile_actions filename='" + a + "'/></rootnode>");
    Write("a.xml", "<rootnode><param_linked/><xmlfile_actions filename='" + b + "'/></rootnode>");
    // The chain runs from a to b and back to a, so the check has to remember all files still open,
    // not just the latest one.
    EXPECT_NE(ErrorOf("<rootnode><xmlfile_actions filename='" + a + "'/></rootnode>").find("includes itself"),
              std::string::npos);
    const std::string self = (folder / "self.xml").string();
    // The shortest cycle: the file names itself.
    Write("self.xml", "<rootnode><xmlfile_actions filename='" + self + "'/></rootnode>");
    EXPECT_NE(ErrorOf("<rootnode><xmlfile_actions filename='" + self + "'/></rootnode>").find("includes itself"),
              std::string::npos);
}
