// A local preset manager built by the plug-in's own UI builder over the real
// controller: names that give no parameter do not stop the interface, and
// the manager's loads and saves fail with their codes.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "GUI/JucedUIBuilder.h"
#include "Resources.h"
#include "TestSupport.h"
#include "UIActions/LocalPresets/LocalPresetManager.h"
#include "UIActions/RegisterUIActions.h"
#include "basictools/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace LocalPresetsBuildTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::LocalPresetManager;

TEST(PluginBuilderLocalPresets, AManagerWhoseNamesGiveNoParameterIsBuiltAndFailsWithItsCodes)
{
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    // Terminated however the test ends, a failed assertion included.
    struct Terminate
    {
        TestController& c;
        ~Terminate() { c.terminate(); }
    } terminate{*c};
    JuceTestSupport::TempFolder data;
    JuceTestSupport::TempFolder resources;
    ScopedEnv home("XDG_DATA_HOME", data.Path().c_str());
    const Quarvin::ScopedResourcesFront front;
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(resources.Path());
    Quarvin::JuceQuarvinLib::Actions::RegisterUIActions();
    const std::string file = resources.Write(
        "presets_gui.xml",
        "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"100\"><label title=\"plain\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></components><actions>"
        "<localpresetmanager title=\"bare\" extension=\"e\" path=\"Presets/Bare\"/>"
        "<localpresetmanager title=\"named\" extension=\"e\" path=\"Presets/Named\"><controlled-block>"
        "<controlled name=\"plain\"/><controlled name=\"nothing\"/></controlled-block></localpresetmanager>"
        "</actions></rootnode>");

    SmartComponent root("View Component");
    {
        JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
        ASSERT_TRUE(builder.BuildUI(file, "", true)) << builder.GetLastError();
        const auto& actions = builder.GetShared().namedActions;
        ASSERT_TRUE(actions.count("bare") && actions.count("named"));
        auto* bare = dynamic_cast<LocalPresetManager*>(actions.at("bare"));
        auto* named = dynamic_cast<LocalPresetManager*>(actions.at("named"));
        ASSERT_TRUE(bare && named);

        // No block: the target is out of bounds for both.
        EXPECT_FALSE(bare->SavePreset("One", 0, false));
        EXPECT_EQ(bare->GetLastError(), 7);
        EXPECT_FALSE(bare->LoadPreset(0, 0));
        EXPECT_EQ(bare->GetLastError(), 1);
        EXPECT_EQ(bare->GetErrorMessage(), "Could not load/save parameters.");
        // A block that came out empty saves and loads an empty list.
        ASSERT_TRUE(named->SavePreset("Empty", 0, false)) << named->GetErrorMessage();
        EXPECT_TRUE(named->LoadPreset(0, 0)) << named->GetErrorMessage();
        EXPECT_FALSE(named->LoadPreset(0, 1));
        EXPECT_EQ(named->GetLastError(), 1);
    }
}

} // namespace LocalPresetsBuildTestsLocal
