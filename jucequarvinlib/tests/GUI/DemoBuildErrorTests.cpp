// A demo interface file that does not build, opened as a host opens the
// editor: the editor says why instead of staying blank. An element that does
// not build is left out and the interface's message popup shows the error over
// the rest; a main file that does not build leaves no popup, and the editor
// view draws the error in a box over the darkened window.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "DeclarativeUI/RootViews.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "VST3/MessageThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// The file's own names: its unity batch holds other test files.
namespace DemoBuildErrorTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// One of the demo files the tests read, changed for one test and put back.
class ChangedDemoFile
{
public:
    ChangedDemoFile(const std::string& name, const std::string& from, const std::string& to)
        : mPath(TestRoot() / "resources" / name)
    {
        std::ifstream in(mPath);
        std::stringstream text;
        text << in.rdbuf();
        mOriginal = text.str();
        std::string changed = mOriginal;
        const auto at = changed.find(from);
        if (at == std::string::npos)
        {
            ADD_FAILURE() << name << " no longer holds " << from;
            return;
        }
        changed.replace(at, from.size(), to);
        std::ofstream(mPath, std::ios::trunc) << changed;
    }
    ~ChangedDemoFile() { std::ofstream(mPath, std::ios::trunc) << mOriginal; }
    ChangedDemoFile(const ChangedDemoFile&) = delete;
    ChangedDemoFile& operator=(const ChangedDemoFile&) = delete;

private:
    std::filesystem::path mPath;
    std::string mOriginal;
};

struct BuildErrorCase
{
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    const char* error;
    bool popup;
};

void PrintTo(const BuildErrorCase& c, std::ostream* out) { *out << c.name; }

class DemoBuildError : public ::testing::TestWithParam<BuildErrorCase>
{
};

TEST_P(DemoBuildError, ShowsWhyInTheEditorTheHostOpens)
{
    const BuildErrorCase& k = GetParam();
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    const ChangedDemoFile changed(k.file, k.from, k.to);
    const EditorViewOf opened(*c);
    ASSERT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    auto* base = dynamic_cast<JucedBaseView*>(opened.view);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(base, nullptr);
    UIBuilder& builder = *editor->GetBuilder();
    EXPECT_NE(builder.GetLastError().find(k.error), std::string::npos) << builder.GetLastError();
    ASSERT_GT(base->getWidth(), 0);
    ASSERT_GT(base->getHeight(), 0);
    const juce::Image shot = base->createComponentSnapshot(base->getLocalBounds(), true, 1.0f);
    const int w = base->getWidth();
    const int h = base->getHeight();
    if (k.popup)
    {
        // The rest of the interface stands under the popup.
        EXPECT_NE(builder.FindWidget("Master Volume"), nullptr);
        EXPECT_NE(builder.FindWidget("Panic Button"), nullptr);
        SmartComponent* popup = builder.FindWidget("MessagePopup");
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(builder.FindWidget("MessagePopup Title")->GetText(), "Error on GUI loading");
        EXPECT_NE(builder.FindWidget("MessagePopup Message")->GetText().find(k.error), std::string::npos);
        EXPECT_TRUE(base->IsGuiValid()) << "the popup shows the error: no box over it";
        EXPECT_TRUE(base->ErrorBounds().isEmpty());
    }
    else
    {
        EXPECT_EQ(builder.FindWidget("MessagePopup"), nullptr) << "nothing of the file stands";
        EXPECT_FALSE(base->IsGuiValid());
        // The box: its white outline on the left edge, black inside.
        const juce::Rectangle<int> box(w / 4, h / 4, w / 2, h / 2);
        EXPECT_EQ(base->ErrorBounds(), box);
        EXPECT_EQ(shot.getPixelAt(box.getX(), box.getCentreY()).getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ(shot.getPixelAt(box.getX() + 2, box.getBottom() - 3).getARGB(), 0xFF000000u);
        // The window around it is darkened: no pixel there brighter than half.
        const juce::Colour corner = shot.getPixelAt(w / 8, h / 8);
        EXPECT_LE(corner.getBrightness(), 0.5f) << corner.toDisplayString(true);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoBuildError,
    ::testing::Values(
        BuildErrorCase{"AnElementThatDoesNotBuild", "SolvaneX3_panic_gui.xml", "<confirmationbutton title=\"Panic Button\"",
                       "<smartcomponent title=\"Broken Plate\" x=\"0\" y=\"0\" w=\"-5\" h=\"10\"/>\n"
                       "    <confirmationbutton title=\"Panic Button\"",
                       "Width is negative or null for component Broken Plate", true},
        // A style the file does not declare, neither as written nor through its text constants.
        BuildErrorCase{"AnUndeclaredStyle", "Solvane X3_gui.xml",
                       "param=\"part2_level\" type=\"fader\" predefined-style=\"Level Fader\"",
                       "param=\"part2_level\" type=\"fader\" predefined-style=\"Level Faders\"",
                       "Style Level Faders not existing", true},
        BuildErrorCase{"AMainFileThatDoesNotBuild", "Solvane X3_gui.xml", "<double name=\"KNOB\" value=\"56\"/>",
                       "<double name=\"KNOB\" value=\"56 +\"/>", "[XML] Error on parse file", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoBuildErrorTestsLocal
