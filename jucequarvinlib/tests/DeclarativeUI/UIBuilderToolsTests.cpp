// The builder's operations on a built interface, its debug window and the
// widgets it makes itself.
#include "DeclarativeUI/BuilderWidgets.h"
#include "DeclarativeUI/DebugWindow.h"
#include "DeclarativeUI/UIBuilder.h"
#include "GUI/JucedBaseView.h"
#include "Widgets/TextBox.h"

#include "Resources.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace UIBuilderToolsTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Ends in a slash because file names are appended to it directly.
const std::string kFixtures = std::string(SOLVANE_TEST_DIR) + "/data/gui_xml/";

// A builder with no parameter side: the factory hands back null and the id setter does nothing, so
// the tests exercise the built interface alone.
class ToolsBuilder : public UIBuilder
{
public:
    explicit ToolsBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
};

// Ignores clicks; the tests only read how many components it watches.
class PlainListener : public ISmartComponentListener
{
public:
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

// GoogleTest constructs a new fixture for each test, so each starts with its own root and a
// freshly built interface, while the resources instance is shared by them all.
class BuilderTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the build, so the folder is already known while the XML is being read.
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(kFixtures);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // finished build.
        ASSERT_TRUE(builder.BuildUI(kFixtures + "tools_gui.xml", "", true)) << builder.GetLastError();
    }
    // Walks only the builder's map of named components, so a component added to the tree by hand
    // does not count even if it is inspected.
    std::size_t InspectedCount()
    {
        std::size_t count = 0;
        for (const auto& [name, component] : builder.GetShared().namedComponents)
            count += component->GetDebugInspection() ? 1 : 0;
        return count;
    }

    // Declared before the builder, which keeps its address: members are destroyed in reverse
    // order, so the root outlives the builder.
    SmartComponent root{"View Component"};
    ToolsBuilder builder{&root};
};

TEST_F(BuilderTools, AboutPanelFillsOnlyEmptyTextsAndOpens)
{
    auto* panel = builder.FindWidget("AboutPanel");
    // The cast of a null pointer is null too, so this one check covers both a missing widget and
    // one of the wrong type before the panel is dereferenced.
    ASSERT_NE(dynamic_cast<AboutPanel*>(panel), nullptr);
    EXPECT_EQ(builder.FindWidget("AboutPanel_Version")->GetText(), "3.9.1.1843");
    EXPECT_EQ(builder.FindWidget("AboutPanel_Name")->GetText(), "Kept");
    EXPECT_EQ(builder.FindWidget("AboutPanel_BuildArch")->GetText(), "(x64)");
    EXPECT_FALSE(panel->isVisible());
    builder.OpenAboutBox();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(builder.FindWidget("AboutPanel_Content")->GetListenerCount(), 1u) << "a click on it closes the panel";
}

// Takes the way through the editor view instead of calling the builder; the view is given the
// builder's address and must open that builder's panel.
TEST_F(BuilderTools, EditorViewOpensTheAboutPanel)
{
    auto* panel = builder.FindWidget("AboutPanel");
    ASSERT_NE(panel, nullptr);
    Quarvin::WrapperLib::JucedBaseView view(nullptr, nullptr, &builder, true);
    view.OpenAbout();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(BuilderTools, DataMessageTextBoxIsATextBox)
{
    JuceTestSupport::XmlFragment xml(R"(<data_message_textbox title="m"/>)");
    bool buildChildren = true;
    // The component is never added to a parent, so the test owns it and frees it here.
    std::unique_ptr<SmartComponent> box(builder.CreateComponent(xml.Root(), "data_message_textbox", "m", buildChildren));
    ASSERT_NE(box, nullptr);
    EXPECT_NE(dynamic_cast<TextBox*>(box.get()), nullptr) << typeid(*box).name();
}

TEST_F(BuilderTools, DebugWindowInspectsNamedComponentsWhileOpen)
{
    // Counted before the window opens, as the baseline for the inspected and watched counts below.
    const std::size_t named = builder.GetShared().namedComponents.size();
    builder.OpenDebugWindow();
    auto* window = builder.GetDebugWindow();
    ASSERT_NE(window, nullptr);
    builder.OpenDebugWindow();
    EXPECT_EQ(builder.GetDebugWindow(), window) << "one window";
    EXPECT_EQ(InspectedCount(), named);
    EXPECT_EQ(window->GetController().GetWatchedCount(), named + 1) << "the named ones and its rebuild button";
    EXPECT_EQ(window->GetController().GetOwnerView(), nullptr) << "a plain root cannot rebuild";

    // Added to the tree while the window is open but absent from the builder's map, so neither
    // closing nor reopening the window may touch its inspection flag.
    auto* late = new SmartComponent("late");
    root.AddRelativeChild(late);
    builder.ToggleDebugWindow();
    EXPECT_EQ(builder.GetDebugWindow(), nullptr);
    EXPECT_EQ(InspectedCount(), 0u);
    EXPECT_EQ(builder.FindWidget("searchbar")->GetListenerCount(), 0u);

    // The toggle above closed the window, so this one opens it again.
    builder.ToggleDebugWindow();
    builder.GetDebugWindow()->closeButtonPressed();
    EXPECT_EQ(builder.GetDebugWindow(), nullptr) << "its own close control closes it";
    EXPECT_EQ(InspectedCount(), 0u);
    EXPECT_FALSE(late->GetDebugInspection()) << "components the builder did not name are never inspected";
    // The condition is never true, so this pumps for the whole 50 ms and lets messages left by the
    // closing run while the builder and root still exist.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 50);
}

// Shift+D opens and closes the debug window, only in debug mode.
TEST_F(BuilderTools, ShiftDTogglesTheDebugWindowInDebugMode)
{
    Quarvin::WrapperLib::JucedBaseView view(nullptr, nullptr, &builder, true);
    const juce::KeyPress shiftD('D', juce::ModifierKeys::shiftModifier, 'D');
    const std::string folder = Quarvin::Resources::GetInstance()->GetProgramDataPath() + "/Quarvin/";
    std::filesystem::create_directories(folder);
    const std::string marker = folder + "debugmode.txt";
    // A marker left over from an earlier run would make the first key press open the window.
    std::filesystem::remove(marker);
    EXPECT_FALSE(view.keyPressed(shiftD));
    EXPECT_EQ(builder.GetDebugWindow(), nullptr);

    // The view already exists at this point, so the mode has to be looked up at the key press and
    // not when the view is constructed.
    std::ofstream(marker).close();
    EXPECT_TRUE(view.keyPressed(shiftD));
    ASSERT_NE(builder.GetDebugWindow(), nullptr);
    EXPECT_EQ(builder.GetDebugWindow()->getName(), "Debug Tool Window");
    EXPECT_TRUE(view.keyPressed(shiftD));
    EXPECT_EQ(builder.GetDebugWindow(), nullptr);
    std::filesystem::remove(marker);
}

// The debug window opened or closed by Shift+D leaves the keys with the
// editor, whichever of its widgets had them.
TEST_F(BuilderTools, ShiftDGivesTheKeysBackToTheEditor)
{
    Quarvin::WrapperLib::JucedBaseView view(nullptr, nullptr, &builder, true);
    view.setBounds(0, 0, 200, 100);
    juce::TextEditor typing;
    typing.setBounds(0, 0, 80, 20);
    view.addAndMakeVisible(typing);
    // JUCE gives keyboard focus only to components showing in a native window.
    view.addToDesktop(0);
    view.setVisible(true);
    const std::string folder = Quarvin::Resources::GetInstance()->GetProgramDataPath() + "/Quarvin/";
    std::filesystem::create_directories(folder);
    const std::string marker = folder + "debugmode.txt";
    std::ofstream(marker).close();
    const juce::KeyPress shiftD('D', juce::ModifierKeys::shiftModifier, 'D');
    // The first pass opens the window and the second closes it; each puts the focus back into the
    // text editor first.
    for (const bool opens : {true, false})
    {
        SCOPED_TRACE(opens ? "opening" : "closing");
        typing.grabKeyboardFocus();
        if (!JuceTestSupport::PumpMessagesUntil([&] { return typing.hasKeyboardFocus(false); }, 2000))
        {
            // The skip returns from the test at once, so the marker has to go first.
            std::filesystem::remove(marker);
            GTEST_SKIP() << "the display gives no keyboard focus";
        }
        EXPECT_TRUE(view.keyPressed(shiftD));
        EXPECT_EQ(builder.GetDebugWindow() != nullptr, opens);
        // The false argument leaves child components out: focus still held by the text editor
        // would not satisfy this.
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return view.hasKeyboardFocus(false); }, 2000));
    }
    std::filesystem::remove(marker);
    view.removeFromDesktop();
}

TEST_F(BuilderTools, ComponentsListenerIsReplacedOrDetached)
{
    PlainListener first;
    PlainListener second;
    builder.SetComponentsListener(&first);
    const std::size_t named = builder.GetShared().namedComponents.size();
    EXPECT_EQ(first.GetWatchedCount(), named);
    builder.SetComponentsListener(&first);
    EXPECT_EQ(first.GetWatchedCount(), named) << "the same listener changes nothing";
    builder.SetComponentsListener(&second);
    EXPECT_EQ(first.GetWatchedCount(), 0u);
    EXPECT_EQ(second.GetWatchedCount(), named);
    // The builder belongs to the fixture and outlives both local listeners, so it has to let go of
    // the last one before the test returns.
    builder.SetComponentsListener(nullptr);
    EXPECT_EQ(second.GetWatchedCount(), 0u);
}

TEST(ModeFiles, PresentWhileTheMarkerExists)
{
    const std::string folder = Quarvin::Resources::GetInstance()->GetProgramDataPath() + "/Quarvin/";
    std::filesystem::create_directories(folder);
    const std::string marker = folder + "unittestmode.txt";
    std::filesystem::remove(marker);
    // The mode name is completed with "mode.txt", so "unittest" looks for unittestmode.txt.
    EXPECT_FALSE(UIBuilder::IsModeFilePresent("unittest"));
    std::ofstream(marker).close();
    EXPECT_TRUE(UIBuilder::IsModeFilePresent("unittest")) << "an empty file switches the mode on";
    std::filesystem::remove(marker);
    EXPECT_FALSE(UIBuilder::IsModeFilePresent("unittest")) << "nothing is cached";
}

TEST(ColorSelectorWindow, KeysStepThroughTheEntriesAndEditsAreSaved)
{
    ColorSelector selector;
    // Set as non-owned because the selector provides this component itself; the window must not
    // delete it as its content.
    selector.setContentNonOwned(&selector.GetColourSelector(), false);
    selector.SetEntries({{0xFFFF0000u, "one"}, {0xFF00FF00u, "two"}, {0xFF0000FFu, "three"}}, 0);
    int changes = 0;
    SSignalSlotEntry entry;
    ASSERT_TRUE(selector.GetSignal("ColorChanged", entry));
    // The pointer type must match the stored one exactly, or any_cast throws.
    auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(entry.value);
    signal->connect([&changes] { ++changes; });

    const std::string file = ColorSelector::ColoursFile();
    // Noted before any step or edit, so the cleanup below removes the file only if it was not
    // there beforehand.
    const bool fileExisted = !file.empty() && std::filesystem::exists(file);
    // Stepping wraps at both ends of the three entries: from 0 back to 2 here, then from 2 forward
    // to 0.
    selector.StepEntry(-1);
    EXPECT_EQ(selector.GetSelectedIndex(), 2) << "the first is preceded by the last";
    EXPECT_EQ(selector.getName(), "Color Selector : three");
    selector.StepEntry(1);
    EXPECT_EQ(selector.getName(), "Color Selector : one");
    const int changesBefore = changes;
    // Sent without notification and followed by a direct call of the callback, so the edit is
    // handled at once and counts as exactly one change.
    selector.GetColourSelector().setCurrentColour(juce::Colour(0xFF123456u), juce::dontSendNotification);
    selector.changeListenerCallback(&selector.GetColourSelector());
    EXPECT_EQ(selector.GetEntries()[0].colour, 0xFF123456u);
    EXPECT_EQ(changes, changesBefore + 1);

    if (!file.empty() && std::filesystem::exists(file))
    {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        // Each entry is saved on its own line as its name and its colour in lowercase hex, alpha
        // first; the first line carries the edited colour.
        EXPECT_EQ(line, "one : ff123456");
        std::getline(in, line);
        EXPECT_EQ(line, "two : ff00ff00");
        if (!fileExisted)
            std::filesystem::remove(file);
    }
    // With an empty list, index -1 stands for no selection, and a step must leave it alone.
    selector.SetEntries({}, -1);
    selector.StepEntry(1);
    EXPECT_EQ(selector.GetSelectedIndex(), -1) << "no entries: nothing to step through";
}

}  // namespace

} // namespace UIBuilderToolsTestsLocal
