// The host's editor over an interface file with a fault: a faulty element
// is left out and the rest of the page stands; a fault of the whole file
// leaves no half-built page. Either way the view shows the error.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "basictools/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace EditorBuildFaultTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

struct BuildFault
{
    const char* name;
    const char* components;  // inside the file's "components"
    const char* actions;     // the file's "actions", or empty
    bool pageStands;         // the good elements are built
    const char* error;       // what the error names
};

class EditorBuildFault : public ::testing::TestWithParam<BuildFault>
{
};

TEST_P(EditorBuildFault, TheViewShowsTheErrorOverWhatStands)
{
    const BuildFault& fault = GetParam();
    CopyResourceFolders();
    std::string xml = std::string("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">") + fault.components +
                      "</components>" + fault.actions + "</rootnode>";
    const JuceTestSupport::TempFolder folder;
    ScopedEnv authorFile("SOLVANE_GUI_FILE", folder.Write("fault_gui.xml", xml).c_str());
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    {
        EditorViewOf opened(*c);
        ASSERT_NE(opened.view, nullptr) << "the host gets a view all the same";
        auto* view = dynamic_cast<JucedBaseView*>(opened.view);
        ASSERT_NE(view, nullptr);
        JucedUIBuilder* builder = static_cast<IBaseController&>(*c).GetMainUIBuilder();
        ASSERT_NE(builder, nullptr);
        const std::string& error = builder->GetLastError();
        EXPECT_EQ(error.rfind("[XML] Error on parse file ", 0), 0u) << error;
        EXPECT_NE(error.find(fault.error), std::string::npos) << error;
        EXPECT_FALSE(view->IsGuiValid()) << "the view draws the error over the page";
        for (const char* good : {"Good Before", "Good After"})
            EXPECT_EQ(builder->FindWidget(good) != nullptr, fault.pageStands) << good;
        EXPECT_EQ(builder->FindWidget("Faulty"), nullptr);
    }
    c->terminate();
}

INSTANTIATE_TEST_SUITE_P(
    Editor, EditorBuildFault,
    ::testing::Values(
        BuildFault{"AnUnknownElementIsLeftOut",
                   R"(<label title="Good Before" x="0" y="0" w="100" h="20" text="A"/>)"
                   R"(<no_such_widget title="Faulty" x="0" y="20" w="100" h="20"/>)"
                   R"(<label title="Good After" x="0" y="40" w="100" h="20" text="B"/>)",
                   "", true, "Node not existing no_such_widget"},
        BuildFault{"AFaultyChildIsLeftOutAloneUnderItsParent",
                   R"(<label title="Good Before" x="0" y="0" w="100" h="20" text="A"/>)"
                   R"(<smartcomponent title="Good After" x="0" y="20" w="100" h="40">)"
                   R"(<label x="0" y="0" w="10" h="10" text="no title"/></smartcomponent>)",
                   "", true, "label: Attribute (title) required not defined"},
        BuildFault{"AnUnknownActionUndoesThePage",
                   R"(<label title="Good Before" x="0" y="0" w="100" h="20" text="A"/>)"
                   R"(<label title="Good After" x="0" y="40" w="100" h="20" text="B"/>)",
                   R"(<actions><no_such_action title="Broken"/></actions>)", false,
                   "Actions - Node not existing no_such_action"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace EditorBuildFaultTestsLocal
