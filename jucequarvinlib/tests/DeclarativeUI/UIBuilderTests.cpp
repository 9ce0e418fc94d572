/*
 * Feeds XML pages to a declarative UI builder and checks the result: the component tree, the
 * tables of constants, styles and names, the signal connections and the error text. A test
 * typically takes a page from the fixtures folder or writes one to a temporary folder, gives the
 * builder a root component, calls BuildUI and then asks the builder and the root what they hold.
 * Slot 0 builds the main interface and a higher slot a part page, which follows other rules.
 * Element and action creators, resource paths, image folders and colours belong to the process and
 * not to one builder, so creators are registered before the build that needs them, and several
 * tests put back what they changed.
 */
#include "DeclarativeUI/UIBuilder.h"

#include "CException.h"
#include "HostileGuiFiles.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "UICurves/RegisterUICurves.h"
#include "UIEffects/RegisterUIEffects.h"
#include "UIMidiViews/RegisterUIMidiViews.h"
#include "UIActions/RegisterUIActions.h"
#include "UIActions/SlidingTabbedGroup.h"
#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"
#include "UICurves/Velocity/VelocityCurveEditor.h"
#include "UIEffects/Eq/DeprecatedParamEQ.h"
#include "UIEffects/Eq/ParamEQ.h"
#include "Browser/PresetSavePopup.h"
#include "Browser/PresetToolbar.h"
#include "Browser/RegisterUIBrowser.h"
#include "Widgets/FakeBuilder.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Resources.h"

#include "../TestSupport.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"
#include "Midi/MidiConfigManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Ends in a slash because tests append a bare file name. The builder repeats the path it was given
// in its errors, so expected messages are put together from this same string.
const std::string kFixtures = std::string(SOLVANE_TEST_DIR) + "/data/gui_xml/";

// The smallest builder that can be instantiated: no preset manager, no MIDI manager and slot 0,
// the main interface. It answers every request for a parameter controller with null, so pages are
// built without parameters behind them. The using line makes the constants reader callable from
// the tests.
class TestBuilder : public UIBuilder
{
public:
    explicit TestBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
    using UIBuilder::BuildConstantsAndMacrosNode;
};

// An action that ignores clicks. The action creators registered below return one, so a test can
// tell from its title in namedActions that the creator ran.
class SmartComponentListenerStub : public ISmartComponentListener
{
public:
    explicit SmartComponentListenerStub(const std::string& name) : ISmartComponentListener(name) {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

class Builder : public ::testing::Test
{
protected:
    // gtest calls SetUp after the members are constructed, so restore already exists when the
    // fixtures' folder is added, and its destructor runs after the test body.
    void SetUp() override { Quarvin::Resources::GetInstance()->AddNewResourcesPath(kFixtures); }

    // The fixtures' folder goes in front of the resources; the later tests of
    // the process find theirs where they were.
    Quarvin::ScopedResourcesFront restore;

    // False does not have to mean that nothing was built: a page with a faulty element also
    // returns false although the rest of it stands. GetLastError and LeftElementsOut tell the
    // cases apart.
    bool Build(const std::string& file) { return builder.BuildUI(kFixtures + file, "", true); }
    // An unknown widget gives a text that no test expects, so the comparison fails readably
    // instead of going through a null pointer.
    std::string TextOf(const std::string& name)
    {
        auto* widget = builder.FindWidget(name);
        return widget ? widget->GetText() : "<missing>";
    }

    // Declared before the builder, which keeps a pointer to it: members are destroyed in reverse,
    // so the builder goes first.
    SmartComponent root{"View Component"};
    TestBuilder builder{&root};
};

TEST_F(Builder, BuildsTheTreeFromConstantsLoopsArraysAndIncludes)
{
    ASSERT_TRUE(Build("main_gui.xml")) << builder.GetLastError();
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    for (const char* name : {"Panel", "knob_1", "knob_2", "knob_3", "Wide", "Rows", "cell_a", "cell_b", "cell_c",
                             "Shown", "Sub", "SubLabel"})
        EXPECT_NE(builder.FindWidget(name), nullptr) << name;
    EXPECT_EQ(builder.FindWidget("Hidden"), nullptr);
    EXPECT_EQ(builder.FindWidget("knob_3")->getBounds(), juce::Rectangle<int>(90, 5, 20, 10));
    EXPECT_EQ(builder.FindWidget("knob_3")->getParentComponent(), builder.FindWidget("Panel"));
    EXPECT_EQ(builder.FindWidget("Styled2")->getHeight(), 10);
    EXPECT_EQ(builder.FindWidget("SubLabel")->getBounds(), juce::Rectangle<int>(1, 2, 40, 8));
    // The included file's styles applied to its own components only.
    EXPECT_EQ(builder.GetShared().predefinedStyles.count("substyle"), 0u);
    // Constants are held to the same rule as styles: K must be absent from the shared table once
    // the build is over.
    EXPECT_EQ(builder.GetShared().stringConstants.count("K"), 0u);
    // Colour constants are held as 32-bit ARGB values, with the alpha in the top byte: FF, then
    // 11, 22 and 33 for red, green and blue.
    EXPECT_EQ(builder.GetShared().colourConstants.at("ACCENT"), 0xFF112233u);
}

TEST_F(Builder, InheritedStyleLeavesItsParentIntact)
{
    ASSERT_TRUE(Build("main_gui.xml")) << builder.GetLastError();
    // Wide comes out 60 wide while the base style, checked below, must still say 20. Whatever
    // inheritance adds may therefore not be written into the parent's node.
    EXPECT_EQ(builder.FindWidget("Wide")->getBounds(), juce::Rectangle<int>(0, 50, 60, 10));
    const auto& styles = builder.GetShared().predefinedStyles;
    // Styles are XML nodes, read here after BuildUI has returned, so the document they belong to
    // has to outlive the build.
    const auto* base = styles.at("base");
    ASSERT_NE(base->first_attribute("w"), nullptr);
    EXPECT_STREQ(base->first_attribute("w")->value(), "20");
    EXPECT_STREQ(base->first_attribute("title")->value(), "base");
    // The title stays with base: inheriting must not copy it into the node of the style that
    // inherits, or later lookups would find it there.
    EXPECT_EQ(styles.at("wide")->first_attribute("title"), nullptr);
}

TEST_F(Builder, ActionsConnectSignalsToSlots)
{
    ASSERT_TRUE(Build("main_gui.xml")) << builder.GetLastError();
    // Only knob_1 is touched. The text reaches knob_2 through the connection declared in the
    // page's actions.
    builder.FindWidget("knob_1")->SetText("hello");
    EXPECT_EQ(TextOf("knob_2"), "hello");

    auto* a = builder.FindWidget("cell_a");
    auto* b = builder.FindWidget("cell_b");
    // The click toggles visibility, so the starting state has to be known: a cell_b hidden from
    // the start would otherwise pass as hidden by the click.
    ASSERT_TRUE(a->isVisible() && b->isVisible());
    // The handler is called directly with a made-up event at position 0, 0, so no window and no
    // message loop are needed.
    a->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, a, a,
                                  juce::Time(), {}, juce::Time(), 1, false));
    // self_connection="0": cell_a does not toggle itself.
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
}

// Names are told apart by their hash only: two names that collide ("ab" and
// "bA" after the same prefix) create the same thing.
TEST_F(Builder, ElementNamesDispatchOnTheirHash)
{
    // The hash starts at 5381 and takes each character as hash * 33 + character. The two names
    // differ in their second and third characters only: 'h', '-' gives 104 * 33 + 45 = 3477 and
    // 'f', 'o' gives 102 * 33 + 111 = 3477, so the results are equal.
    static_assert(UIBuilder::ElementNameHash("lh-screen") == UIBuilder::ElementNameHash("lfoscreen"));
    static_assert(UIBuilder::ElementNameHash("") == 5381);
    // Bytes are signed: 0xFF counts as -1.
    static_assert(UIBuilder::ElementNameHash("\xFF") == 5381 * 33 - 1);
    // CreateComponent takes this flag by reference and a creator may clear it, which tells the
    // caller not to build the element's children.
    bool children = true;
    // The pair 'f', 'K' weighs 102 * 33 + 75 = 3441, as does 'e', 'l' with 101 * 33 + 108. The
    // component has no parent here, so the test takes ownership of the returned pointer.
    std::unique_ptr<SmartComponent> label(builder.CreateComponent(nullptr, "labfK", "Twin", children));
    ASSERT_NE(label, nullptr) << "labfK has the hash of label";
    EXPECT_EQ(label->getName(), "Twin");
    // An empty name keeps the start value 5381, for which there is no creator. The answer is null
    // and not an exception.
    EXPECT_EQ(builder.CreateComponent(nullptr, "", "Empty", children), nullptr);

    // Registration goes through the class, not through one builder, so the creator stays known to
    // later tests in the process. The name is therefore one that real pages do not use.
    UIBuilder::RegisterComponentCreator("hash-probe-xy", [](xml_tools::Node*, const std::string& title, SShared&,
                                                            bool& buildChildren) -> SmartComponent* {
        buildChildren = false;
        return new SmartComponent("probe " + title);
    });
    // Registered as "xy", asked for as "yX": 120 * 33 + 121 and 121 * 33 + 88 both make 4081. The
    // "probe " prefix in the name shows that the registered creator did the work.
    std::unique_ptr<SmartComponent> probe(builder.CreateComponent(nullptr, "hash-probe-yX", "P", children));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->getName(), "probe P");
    EXPECT_FALSE(children);

    // The cast gives the lambda the interface pointer as its deduced return type; without it the
    // type would be a pointer to the stub.
    UIBuilder::RegisterActionCreator("hash-action-xy", [](xml_tools::Node*, const std::string& title, SShared&) {
        return static_cast<ISmartComponentListener*>(new SmartComponentListenerStub(title));
    });
    JuceTestSupport::XmlFragment twin(R"(<hash-action-yX title="Twin action"/>)");
    builder.BuildActionsNode(twin.Root());
    EXPECT_EQ(builder.GetShared().namedActions.count("Twin action"), 1u);
    // "xz" weighs 120 * 33 + 122 = 4082, one more than "xy", so no creator answers to it.
    // BuildActionsNode throws for an unknown action, and the text names both the element and its
    // title.
    JuceTestSupport::XmlFragment other(R"(<hash-action-xz title="Other"/>)");
    try
    {
        builder.BuildActionsNode(other.Root());
        FAIL() << "no exception";
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Actions - Node not existing hash-action-xz title = Other"),
                  std::string::npos)
            << e.what();
    }
}

// The builder keeps which kinds it made: an element left out is not made,
// and another spelling of a name counts as the name.
TEST_F(Builder, RecordsTheKindsItMade)
{
    // Registrations come before the lists of known kinds are taken: the two vectors below are read
    // once, and a name registered afterwards would not be in them.
    Effects::RegisterUIEffects();
    UIBuilder::RegisterActionCreator("kind-probe-action", [](xml_tools::Node*, const std::string& title, SShared&) {
        return static_cast<ISmartComponentListener*>(new SmartComponentListenerStub(title));
    });
    const auto elements = UIBuilder::KnownComponentKinds();
    const auto actions = UIBuilder::KnownActionKinds();
    // The list holds both spellings of the comb filter's element, the alias as well as the name.
    for (const char* name : {"label", "smartcomponentover", "comb-filter-screen", "filterscreen_comb"})
        EXPECT_NE(std::find(elements.begin(), elements.end(), name), elements.end()) << name;
    for (const char* name : {"connect", "kind-probe-action"})
        EXPECT_NE(std::find(actions.begin(), actions.end(), name), actions.end()) << name;
    EXPECT_TRUE(std::is_sorted(elements.begin(), elements.end()));

    // The last element has no height, so it is refused and left out. It is a known kind all the
    // same, which separates "known" from "made" in the checks below.
    JuceTestSupport::XmlFragment xml(R"(<components>
        <label title="Made" x="0" y="0" w="10" h="10"/>
        <comb-filter-screen title="Comb" x="0" y="0" w="100" h="40" param="1"/>
        <smartcomponentover title="Left out" x="0" y="0" w="10"/>
      </components>)");
    // BuildComponentsNode is called directly here, without BuildUI, so the test gives the root its
    // size itself.
    root.setSize(200, 100);
    builder.BuildComponentsNode(xml.Root(), &root, 0);
    ASSERT_EQ(builder.GetSkippedElements().size(), 1u) << ::testing::PrintToString(builder.GetSkippedElements());
    EXPECT_TRUE(builder.MadeComponentKind("label"));
    // The page wrote "comb-filter-screen"; asking with the other spelling has to give the same
    // answer.
    EXPECT_TRUE(builder.MadeComponentKind("filterscreen_comb"));
    EXPECT_FALSE(builder.MadeComponentKind("smartcomponentover"));
    // Knowing an action is not making it: the answer turns true only after BuildActionsNode has
    // read an element of that kind.
    EXPECT_FALSE(builder.MadeActionKind("kind-probe-action"));
    JuceTestSupport::XmlFragment action(R"(<kind-probe-action title="Probe"/>)");
    builder.BuildActionsNode(action.Root());
    EXPECT_TRUE(builder.MadeActionKind("kind-probe-action"));
    EXPECT_FALSE(builder.MadeActionKind("connect"));
}

TEST_F(Builder, MissingMainFile)
{
    // This first build leaves an element out, so the flag is set when the same builder starts
    // again. The second build must clear it even though it gets no further than opening its file.
    EXPECT_FALSE(Build("bad_element_gui.xml"));
    ASSERT_TRUE(builder.LeftElementsOut());
    EXPECT_FALSE(Build("nothing_gui.xml"));
    EXPECT_FALSE(builder.LeftElementsOut()) << "not kept from the build before";
    // A main file that cannot be found has its own message, without the "Error on parse file"
    // prefix that faults inside a file get.
    EXPECT_EQ(builder.GetLastError(), "[XML] File not existing " + kFixtures + "nothing_gui.xml");
}

struct FailureCase
{
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores.
    const char* name;
    // A bare name, to which the test adds kFixtures.
    const char* file;
    const char* message;  // the start of the failure's text
};

// Builder already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BuildFailures : public Builder, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(BuildFailures, FailWithTheirMessageAndLeaveNoTree)
{
    EXPECT_FALSE(Build(GetParam().file));
    const std::string prefix = "[XML] Error on parse file " + kFixtures + GetParam().file + " : ";
    const std::string& error = builder.GetLastError();
    // With start position 0, rfind can match only at the very beginning, so the result 0 means
    // "starts with" and a mismatch gives npos.
    ASSERT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_EQ(error.substr(prefix.size()).rfind(GetParam().message, 0), 0u) << error;
    EXPECT_TRUE(root.GetRelativeChildren().empty());
    EXPECT_EQ(root.getNumChildComponents(), 0);
    // Only the root's own entry may remain. Names left over from the part built before the failure
    // would lead to components that are no longer in the tree.
    EXPECT_EQ(builder.GetShared().namedComponents.size(), 1u);
    EXPECT_EQ(builder.GetShared().namedComponents.count("View Component"), 1u);
    EXPECT_FALSE(builder.LeftElementsOut()) << "a rolled-back build is not a usable page";
}

// A missing include and an include cycle fail the whole build, unlike a faulty element, which
// costs only itself and its children.
INSTANTIATE_TEST_SUITE_P(
    UIBuilder, BuildFailures,
    ::testing::Values(FailureCase{"MissingInclude", "missing_include_gui.xml",
                                  "File \"not_there_gui.xml\" not found. Absolute path : not_there_gui.xml"},
                      FailureCase{"Cycle", "cycle_gui.xml", "Include cycle: "}),
    [](const auto& info) { return std::string(info.param.name); });

// A faulty element is left out with its children; the rest of the
// interface is built, and the error names the element's file and line.
struct SkippedCase
{
    const char* name;
    const char* file;
    // Naming components on other branches than the faulty one shows that the builder went on with
    // the page after the fault.
    std::vector<std::string> kept;  // components still built
    // The test also looks for a component called "Under " plus this name, so a child in the
    // fixture has to follow that pattern to be checked.
    std::string gone;               // the component left out
    std::string message;            // part of the error
    int line;                       // the faulty element's line
};

class FaultyElements : public Builder, public ::testing::WithParamInterface<SkippedCase>
{
};

TEST_P(FaultyElements, AreLeftOutAndTheRestIsBuilt)
{
    const auto& c = GetParam();
    // The same answer as for a failed build, though the page is usable here. LeftElementsOut, true
    // below and false in BuildFailures, is what separates the two.
    EXPECT_FALSE(Build(c.file));
    for (const auto& name : c.kept)
        EXPECT_NE(builder.FindWidget(name), nullptr) << name;
    EXPECT_EQ(builder.FindWidget(c.gone), nullptr);
    EXPECT_EQ(builder.FindWidget("Under " + c.gone), nullptr);
    // FindWidget asks the builder's table of names and FindChild walks the component tree. A
    // component left out must be gone from both, since one can hold it without the other.
    EXPECT_EQ(root.FindChild(c.gone, true), nullptr);
    ASSERT_EQ(builder.GetSkippedElements().size(), 1u);
    EXPECT_TRUE(builder.LeftElementsOut());
    // The page stands at its own size, not enlarged for an error view.
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 100, 100));
    const std::string& error = builder.GetLastError();
    EXPECT_EQ(error.rfind("[XML] Error on parse file " + kFixtures + c.file + " : ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The location is the fixture's path followed by the line of the faulty element.
    EXPECT_NE(error.find(kFixtures + c.file + ", line " + std::to_string(c.line)), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    UIBuilder, FaultyElements,
    ::testing::Values(SkippedCase{"UnknownElement", "bad_element_gui.xml", {"Outer", "After"}, "k",
                                  "(1) Node not existing knobz title = k", 4},
                      SkippedCase{"BadAttributeValue", "bad_attribute_gui.xml", {"Fine", "Last"}, "Broken",
                                  "Height is negative or null for component Broken (h=0.000000)", 4},
                      SkippedCase{"MissingImage", "missing_image_gui.xml", {"Before", "Panel", "Inside"}, "Pictured",
                                  "Can't find background image images/nothing_there.png", 6},
                      // A style is found as written or through a text constant, else refused.
                      SkippedCase{"UndeclaredStyle", "undeclared_style_gui.xml", {"Named", "Through"}, "Unstyled",
                                  "Style row not existing", 11}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixture misspells two attributes. That does not fail the build; the builder lists what it
// did not read.
TEST_F(Builder, UnreadAttributesAreWarnedOfOnceEach)
{
    ASSERT_TRUE(Build("unknown_attribute_gui.xml")) << builder.GetLastError();
    const std::string file = kFixtures + "unknown_attribute_gui.xml";
    EXPECT_EQ(builder.GetUnreadAttributes(),
              (std::vector<std::string>{"txet-color on label (in " + file + ", line 3)",
                                        "widht on smartcomponent (in " + file + ", line 4)"}));
    // Rebuilt, the same file gives the same warnings, not twice as many.
    SmartComponent other{"View Component"};
    // A second builder with a root of its own reads the same file, so the first builder's widgets
    // and names play no part in its result.
    TestBuilder again{&other};
    ASSERT_TRUE(again.BuildUI(file, "", true));
    EXPECT_EQ(again.GetUnreadAttributes().size(), 2u);
}

// Interface files are outside input: each hostile file fails with a message
// that names what is wrong, quickly, and leaves no tree behind.
using SolvaneTest::HostileCase;

// Does not build on the Builder fixture, because each case brings its own files and needs a fresh
// folder for them.
class HostileFiles : public ::testing::TestWithParam<HostileCase>
{
protected:
    HostileFiles()
    {
        static int counter = 0;
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the cases within one process apart.
        folder = std::filesystem::temp_directory_path() /
                 ("solvane-hostile-gui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "res");
        // The res folder is made a resources path so that the files of a case can include one
        // another by bare name.
        Quarvin::Resources::GetInstance()->AddNewResourcesPath((folder / "res").string());
    }
    ~HostileFiles() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    SmartComponent root{"View Component"};
    TestBuilder builder{&root};
};

TEST_P(HostileFiles, AreRefusedWithAClearMessage)
{
    // All files are written before the build starts, since the first may include the others.
    for (const auto& [name, text] : GetParam().files)
        std::ofstream(folder / "res" / name) << text;
    // The first file of a case is its main page, so a case needs at least one file.
    const std::string main = (folder / "res" / GetParam().files.front().first).string();
    EXPECT_FALSE(builder.BuildUI(main, "", false));
    // The printed text is cut to 400 characters, because a faulty build could put a large part of
    // a hostile file into its message.
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError().substr(0, 400);
    // A limit on the message itself: long names or deep nesting in the input may not make the
    // error grow with them.
    EXPECT_LT(builder.GetLastError().size(), 2000u);
    EXPECT_EQ(root.getNumChildComponents(), 0);
    // Room for the editor to show the error in.
    EXPECT_GE(root.getWidth(), 800);
    // The size of a page that failed altogether. A page that merely lost an element keeps its own
    // size, as FaultyElements checks with 100 by 100.
    EXPECT_GE(root.getHeight(), 450);
}

INSTANTIATE_TEST_SUITE_P(UIBuilder, HostileFiles, ::testing::ValuesIn(SolvaneTest::HostileGuiCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Builder, UsedNamesFileIsWrittenAlsoAfterAFailure)
{
    // The flag has to be set before the build, which is when the names are collected.
    builder.SetBuilderFlags(UIBuilder::kRecordUsedNamesFlag);
    EXPECT_FALSE(Build("bad_element_gui.xml"));
    // The list is written beside the page and named after it: "bad_element_gui.xml" gives
    // "usedcomponents_bad_element_gui.csv".
    const std::string file = kFixtures + "usedcomponents_bad_element_gui.csv";
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    // Removed before the comparison, so the fixtures folder is left as it was even when the check
    // fails.
    std::filesystem::remove(file);
    // The names are in alphabetical order with a comma after each, and they include "knobz", the
    // element that could not be built.
    EXPECT_EQ(content, "knobz,label,smartcomponent,");
}

// ---- Resolutions -------------------------------------------------------------------

TEST_F(Builder, ResolutionsSizeTheRootAndScaleItsChildren)
{
    ASSERT_TRUE(Build("resolutions_gui.xml")) << builder.GetLastError();
    ASSERT_EQ(builder.GetResolutions().size(), 3u);
    builder.SetResolution("75%");
    // 75% of the 400 by 300 reference size. The root gets whole pixels, here without rounding.
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 300, 225));
    EXPECT_FLOAT_EQ(builder.GetShared().globalScale, 0.75f);
    // Half of 225 is 112.5, and the height in whole pixels comes out as 113.
    EXPECT_EQ(builder.FindWidget("Half")->getBounds(), juce::Rectangle<int>(0, 0, 150, 113));
    EXPECT_TRUE(builder.NextResolution());
    EXPECT_EQ(builder.GetCurrentResolution(), "100%");
    // 100% is the last step: the call answers false and leaves the resolution where it is, so the
    // step back below lands on 75%.
    EXPECT_FALSE(builder.NextResolution());
    EXPECT_TRUE(builder.PreviousResolution());
    EXPECT_EQ(builder.GetCurrentResolution(), "75%");
}

TEST_F(Builder, UnknownResolutionTakesTheReferenceSize)
{
    ASSERT_TRUE(Build("resolutions_gui.xml")) << builder.GetLastError();
    // Another size is set first, so that the check below cannot pass merely because the root had
    // stayed at 400 by 300.
    builder.SetResolution("50%");
    builder.SetResolution("120%");
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    // The unknown name is kept as the current one although the size falls back to the reference.
    // Stepping down from it gives 100%.
    EXPECT_EQ(builder.GetCurrentResolution(), "120%");
    EXPECT_TRUE(builder.PreviousResolution());
    EXPECT_EQ(builder.GetCurrentResolution(), "100%");
}

// A component of the tree that follows resolution changes.
class ResizerProbe : public SmartComponent, public IWindowResizer
{
public:
    using SmartComponent::SmartComponent;
    void OnResolutionChanged() override { ++changes; }
    // A count and not a flag, so a probe told twice about one change would show up.
    int changes = 0;
};

// A resolution change sizes the root, tells the resizers built in the tree
// (forgetting those that went), picks the image size folder and scales the
// menus' font.
TEST_F(Builder, ResolutionChangeReachesResizersAndImages)
{
    // The creator leaves the children flag alone. The declared return type makes the lambda give a
    // SmartComponent pointer in place of a ResizerProbe pointer.
    UIBuilder::RegisterComponentCreator("resizer-probe", [](xml_tools::Node*, const std::string& title, SShared&,
                                                            bool&) -> SmartComponent* { return new ResizerProbe(title); });
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Write("resizers_gui.xml", R"(<rootnode>
  <resolutions>
    <resolution name="50%" w="200" h="150"/>
    <resolution name="100%" w="400" h="300"/>
  </resolutions>
  <components x="0" y="0" w="400" h="300">
    <resizer-probe title="Grow" x="0" y="0" w="20" h="20"/>
    <resizer-probe title="Shrink" x="20" y="0" w="20" h="20"/>
  </components>
</rootnode>)");
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    auto* grow = dynamic_cast<ResizerProbe*>(builder.FindWidget("Grow"));
    ASSERT_NE(grow, nullptr);

    builder.SetResolution("50%");
    // One call after one SetResolution, which also shows that the build itself sent the probe no
    // notice.
    EXPECT_EQ(grow->changes, 1);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 200, 150));
    // On a display of scale 1 each resolution takes its own pictures.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The choice of pictures also depends on the display's scale, so the folder is checked only at
    // scale 1 and skipped where there is no display, as on a machine without a screen.
    const bool unitDisplay = display != nullptr && display->scale == 1.0;
    if (unitDisplay)
    {
        EXPECT_EQ(QuarvinImageManager::GetInstance()->GetSizeFolder(), "50%");
    }

    // A listener whose component went is dropped, the others are still told.
    auto* shrink = builder.FindWidget("Shrink");
    // The component is taken out of the name table and out of the tree, but the builder is not
    // told to forget it as a resizer. The next SetResolution has to notice that by itself.
    builder.GetShared().namedComponents.erase("Shrink");
    root.RemoveRelativeChild(shrink);
    builder.SetResolution("100%");
    EXPECT_EQ(grow->changes, 2);
    if (unitDisplay)
    {
        EXPECT_EQ(QuarvinImageManager::GetInstance()->GetSizeFolder(), "100%");
    }
    // The image manager is one object for the whole process, so the size folder is cleared for the
    // tests that follow.
    QuarvinImageManager::GetInstance()->SetSizeFolder("");
}

// "__SKIN__" makes its value the image manager's skin.
TEST_F(Builder, SkinConstantSetsTheImagesSkin)
{
    // The skin is process-wide state. It is kept here and put back at the end of the test.
    const std::string before = QuarvinImageManager::GetInstance()->GetSkin();
    JuceTestSupport::XmlFragment xml(R"(<constants><string name="__SKIN__" value="night"/></constants>)");
    ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(xml.Root(), true));
    EXPECT_EQ(builder.GetShared().skinName, "night");
    EXPECT_EQ(QuarvinImageManager::GetInstance()->GetSkin(), "night");
    // The same token works inside image paths, where it is replaced by the skin: "__SKIN__/a.png"
    // becomes "night/a.png".
    EXPECT_EQ(QuarvinImageManager::GetInstance()->ExpandAliases("__SKIN__/a.png"), "night/a.png");
    // The special name is consumed while the constants are read and does not become an ordinary
    // string constant as well.
    EXPECT_EQ(builder.GetShared().stringConstants.count("__SKIN__"), 0u);
    QuarvinImageManager::GetInstance()->SetSkin(before);
}

// The other spellings of registered element names make the same widget.
struct AliasCase
{
    const char* alias;
    const char* name;
};

class ElementAliases : public Builder, public ::testing::WithParamInterface<AliasCase>
{
};

TEST_P(ElementAliases, MakeTheSameWidget)
{
    // Registration comes first, as the elements in the list are known to the builder only once
    // their groups are registered.
    Effects::RegisterUIEffects();
    Curves::RegisterUICurves();
    MidiViews::RegisterUIMidiViews();
    // Makes one element from a minimal tag. A creator may refuse so few attributes by throwing;
    // that becomes a null result with the text in error, so both spellings can be compared even
    // then.
    const auto make = [this](const char* element, std::string& error) -> std::unique_ptr<SmartComponent> {
        JuceTestSupport::XmlFragment xml(std::string("<") + element + R"( title="w" x="0" y="0" w="100" h="40"/>)");
        bool children = true;
        try
        {
            return std::unique_ptr<SmartComponent>(builder.CreateComponent(xml.Root(), element, "w", children));
        }
        catch (const std::exception& e)
        {
            error = e.what();
            return nullptr;
        }
    };
    std::string aliasError, nameError;
    const auto alias = make(GetParam().alias, aliasError);
    const auto named = make(GetParam().name, nameError);
    // Messages may name the element as written: only the outcome is compared.
    EXPECT_EQ(aliasError.empty(), nameError.empty()) << aliasError << " / " << nameError;
    // An ASSERT, because typeid on a dereferenced null pointer throws: past this line either both
    // widgets exist or neither does.
    ASSERT_EQ(alias == nullptr, named == nullptr);
    if (named)
    {
        EXPECT_EQ(typeid(*alias), typeid(*named));
    }
    // Two unregistered names would fail alike and so pass the comparisons above. This check rules
    // that out.
    EXPECT_EQ(nameError.find("not existing"), std::string::npos) << nameError;
}

INSTANTIATE_TEST_SUITE_P(UIBuilder, ElementAliases,
                         ::testing::Values(AliasCase{"filterscreen_comb", "comb-filter-screen"},
                                           AliasCase{"filterscreen_multimode", "multimode-filter-screen"},
                                           AliasCase{"regen-drawing_multisegment", "drawablemultisegment"},
                                           AliasCase{"regen-drawing_loopablemultisegment",
                                                     "drawableloopablemultisegment"},
                                           AliasCase{"toolbar_midiconfig", "toolbarmidiconfig"}),
                         [](const auto& info) {
                             // gtest allows no '-' in test names, so "comb-filter-screen" becomes
                             // "comb_filter_screen". The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// "smartcomponentover" paints its face over what it holds; a plain
// component paints under it.
TEST(BuilderPainting, OverComponentPaintsAboveItsChildren)
{
    JuceTestSupport::TempFolder folder;
    // Two pairs side by side, each a half-transparent red parent with an opaque blue child of the
    // same size. They differ only in the parent's element, so a difference in the picture comes
    // from the painting order.
    const std::string file = folder.Write("over_gui.xml", R"(<rootnode><components x="0" y="0" w="40" h="20">
  <smartcomponentover title="Over" x="0" y="0" w="20" h="20" bg-color="80FF0000">
    <smartcomponent title="Inside" x="0" y="0" w="20" h="20" bg-color="FF0000FF"/>
  </smartcomponentover>
  <smartcomponent title="Under" x="20" y="0" w="20" h="20" bg-color="80FF0000">
    <smartcomponent title="Below" x="0" y="0" w="20" h="20" bg-color="FF0000FF"/>
  </smartcomponent>
</components></rootnode>)");
    SmartComponent root{"View Component"};
    TestBuilder builder{&root};
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    root.setVisible(true);
    // At scale 1 a pixel of the image is a point of the root, so 10, 10 lies in the middle of the
    // left pair and 30, 10 in the middle of the right one.
    const juce::Image image = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    const juce::Colour over = image.getPixelAt(10, 10);
    // Red at alpha 0x80 over opaque blue leaves about 128 of each, well above 0x60 = 96. With the
    // child on top, red would be 0.
    EXPECT_GT(over.getRed(), 0x60) << "the half red veil lies over the blue child";
    EXPECT_GT(over.getBlue(), 0x60);
    EXPECT_EQ(JuceTestSupport::Pixel(image, 30, 10), 0xFF0000FFu) << "a plain component is hidden by its child";
}

// A processor slot's page leaves out the browser, the project panels and
// the MIDI configuration toolbar, with their children.
TEST(BuilderSlotBuild, LeavesOutTheMainInterfacesPanels)
{
    MidiViews::RegisterUIMidiViews();
    SmartComponent slotRoot{"Slot Root"};
    class SlotBuilder : public UIBuilder
    {
    public:
        // The last argument is the slot. A value of 1 makes this a part page, where TestBuilder's
        // 0 stands for the main interface.
        explicit SlotBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 1) {}
        IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
        {
            return nullptr;
        }
        void SetParameterControllerId(IParameterController*, uint32_t) override {}
    } slot(&slotRoot);
    for (const char* element :
         {"presetbrowser", "preset-viewer", "project-panel", "project-save-popup", "toolbar_midiconfig", "toolbarmidiconfig"})
    {
        // Each element gets a label inside, the kind of child that must not be built.
        JuceTestSupport::XmlFragment xml(std::string("<") + element + R"( title="p"><label title="inner"/></)" + element +
                                         ">");
        bool children = true;
        std::unique_ptr<SmartComponent> made(slot.CreateComponent(xml.Root(), element, "p", children));
        ASSERT_NE(made, nullptr) << element;
        // typeid asks for the exact class: a plain SmartComponent takes the element's place, not a
        // browser or toolbar class derived from it.
        EXPECT_EQ(typeid(*made), typeid(SmartComponent)) << element;
        // The creator has cleared the flag, so the caller does not go on to the inner label.
        EXPECT_FALSE(children) << element;
    }
    // The tutorial view and the macro panel files are not read at all.
    JuceTestSupport::XmlFragment macros(R"(<xmlfile_component title="Macros" filename="gui_xml/gui-macro-generated.xml"/>)");
    slot.BuildXMLFileComponentNode(&slotRoot, 0, macros.Root());
    // The component exists in the tree but not in the table of names, so FindChild sees it and
    // FindWidget does not.
    ASSERT_NE(slotRoot.FindChild("Macros"), nullptr);
    EXPECT_EQ(slot.FindWidget("Macros"), nullptr) << "not registered";
    // Their connections are left out too; other missing sources still fail.
    JuceTestSupport::XmlFragment connect(
        R"(<connect title="c" src="Tutorial" signal="Clicked" dest="View Component" slot="Hide"/>)");
    EXPECT_NO_THROW(slot.BuildActionsNode(connect.Root()));
    // One source belonging to a panel that was left out is enough to drop the whole connection,
    // even with "Nowhere" beside it. In the single connect further down, "Nowhere" on its own
    // makes the build throw.
    JuceTestSupport::XmlFragment multi(R"(<multi_connect title="m" signal="Clicked" slot="Hide">
        <src name="Toolbar_Preset_Lib"/><src name="Nowhere"/><dest name="View Component"/></multi_connect>)");
    EXPECT_NO_THROW(slot.BuildActionsNode(multi.Root()));
    JuceTestSupport::XmlFragment other(
        R"(<connect title="c" src="Nowhere" signal="Clicked" dest="View Component" slot="Hide"/>)");
    EXPECT_THROW(slot.BuildActionsNode(other.Root()), Quarvin::CException);
}

TEST_F(Builder, ZeroPercentResolutionIsRefused)
{
    // 75% gives a scale of 0.75, so 0% would scale everything to nothing. The page is refused
    // while it is read.
    EXPECT_FALSE(Build("zero_resolution_gui.xml"));
    EXPECT_NE(builder.GetLastError().find("Resolution 0% must be above 0%"), std::string::npos) << builder.GetLastError();
}

// ---- Constants ---------------------------------------------------------------------

struct ConstantCase
{
    const char* name;
    const char* xml;
    const char* message;  // empty: read without error
};

class Constants : public Builder, public ::testing::WithParamInterface<ConstantCase>
{
};

TEST_P(Constants, ReadOrRefused)
{
    std::string text = GetParam().xml;
    // The parser is given no length and reads up to a zero. The nodes point into this buffer, so
    // text is declared before the document and has to outlive it.
    text.push_back('\0');
    xml_tools::Document document;
    document.parse<0>(text.data());
    std::string error;
    try
    {
        // Only exceptions are looked at here. The false that BuildConstantsAndMacrosNode may
        // return is the subject of UnknownConstantElementStopsReadingWithoutThrowing.
        builder.BuildConstantsAndMacrosNode(document.first_node(), true);
    }
    catch (const Quarvin::CException& e)
    {
        error = e.what();
        // Cuts the text at its last '(' and drops what follows. Brackets earlier in the message
        // survive, and so does a space before the cut, which is why some expected texts end in
        // one. Without a bracket the text stays whole.
        error = error.substr(0, error.rfind('('));
    }
    EXPECT_EQ(error, GetParam().message);
}

// A constant's name may not be contained in another's: PWIDTH contains the predefined PW, and a
// repeated A contains itself. The attribute ignore-if-exists lets a repeat pass only with the
// value 1; "true" still conflicts. Values may be expressions, such as 2*3.
INSTANTIATE_TEST_SUITE_P(
    UIBuilder, Constants,
    ::testing::Values(
        ConstantCase{"Plain", R"(<constants><double name="A" value="2*3"/><string name="S" value="x"/></constants>)", ""},
        ConstantCase{"ContainsPredefined", R"(<constants><double name="PWIDTH" value="1"/></constants>)",
                     "Conflict in constant names (one is a substring of the other): PWIDTH vs PW "},
        ConstantCase{"IgnoreIfExists",
                     R"(<constants><double name="A" value="1"/><double name="A" value="2" ignore-if-exists="1"/></constants>)",
                     ""},
        ConstantCase{"IgnoreIfExistsOnlyWithOne",
                     R"(<constants><double name="A" value="1"/><double name="A" value="2" ignore-if-exists="true"/></constants>)",
                     "Conflict in constant names (one is a substring of the other): A vs A "},
        ConstantCase{"PartOfBlockIdx", R"(<constants><string name="BLOCK" value="1"/></constants>)",
                     "Constant BLOCK conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
        ConstantCase{"StartsWithDigit", R"(<constants><double name="1A" value="1"/></constants>)",
                     "Constants can't begin with a '-' or a number: 1A"},
        ConstantCase{"MissingValue", R"(<constants><double name="A"/></constants>)",
                     "Attribute (value) required not defined"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Builder, UnknownConstantElementStopsReadingWithoutThrowing)
{
    std::string text = R"(<constants><double name="A" value="1"/><number name="B" value="2"/><double name="C" value="3"/></constants>)";
    text.push_back('\0');
    xml_tools::Document document;
    document.parse<0>(text.data());
    EXPECT_FALSE(builder.BuildConstantsAndMacrosNode(document.first_node(), true));
    // A comes before the unknown element and C after it: what was read earlier is kept, and
    // nothing behind the fault is read.
    EXPECT_EQ(builder.GetShared().numericConstants.count("A"), 1u);
    EXPECT_EQ(builder.GetShared().numericConstants.count("C"), 0u);
}

// A preset browser with nothing to offer but its model; the other answers are empty or false. It
// does not own the model, which has to outlive it.
class ModelBrowser : public Quarvin::JuceQuarvinLib::IPresetBrowser
{
public:
    explicit ModelBrowser(Quarvin::JuceQuarvinLib::PresetBrowserModel* model) : mModel(model) {}
    std::string GetDatabaseFolder() override { return {}; }
    std::string FindPresetFile(const Quarvin::JuceQuarvinLib::PresetDataId&, bool) override { return {}; }
    bool PackExists(const std::string&) override { return false; }
    bool PresetNameExists(const std::string&) override { return false; }
    void RegisterPreset(const Quarvin::JuceQuarvinLib::PresetDataId&, const std::string&) override {}
    void UpdateSmartFilledControllers(bool) override {}
    void RefreshView(int32_t) override {}
    std::string GetCurrentPlaylistPresetPath() override { return {}; }
    Quarvin::JuceQuarvinLib::PresetBrowserModel* GetBrowserModel() override { return mModel; }
    Quarvin::JuceQuarvinLib::PresetBrowserModel* mModel;
};

// Like TestBuilder, but the caller chooses the preset manager and the slot, so the same page or
// constants can be tried as main interface (0) and as part page (1).
class SlotBuilder : public UIBuilder
{
public:
    SlotBuilder(Quarvin::JuceQuarvinLib::IPresetManager* manager, SmartComponent* root, int32_t slot)
        : UIBuilder(manager, nullptr, root, slot)
    {
    }
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
    using UIBuilder::BuildConstantsAndMacrosNode;
};

// The main interface publishes the browser's instrument count (plus one)
// and its count of instruments and variations; part interfaces do not, and
// a constant already there keeps its value.
TEST(BuilderConstants, InstrumentsAndVariationsOfTheBrowser)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("builder-variations-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that the database
    // starts out empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        // The model lives in a block of its own, so it is destroyed before the folder holding its
        // database file is removed.
        Quarvin::JuceQuarvinLib::PresetBrowserModel model((folder / "presets.db").string(), nullptr);
        Quarvin::JuceQuarvinLib::BrowserScope scope;
        // Three instruments, two of them sharing the key 28. INSTRUMENTS_NB is 3 + 1 = 4.
        // VARIATIONS_NB is 1 for no instrument, 2 for key 28 and 1 for key 7, also 4.
        scope.mInstrumentKeys = {"28", "28", "7"};
        model.SetScope(scope);
        ModelBrowser browser(&model);
        Quarvin::JuceQuarvinLib::IPresetManager manager;
        manager.SetPresetBrowser(&browser);
        for (const int slot : {0, 1})
        {
            SmartComponent root("root");
            SlotBuilder builder(&manager, &root, slot);
            // No XML node is given: the builder publishes its own constants even when a page
            // declares none.
            builder.BuildConstantsAndMacrosNode(nullptr, true);
            const auto& numbers = builder.GetShared().numericConstants;
            EXPECT_EQ(numbers.count("VARIATIONS_NB"), slot == 0 ? 1u : 0u);
            if (slot == 0)
            {
                EXPECT_EQ(numbers.at("INSTRUMENTS_NB"), 4.0);
                EXPECT_EQ(numbers.at("VARIATIONS_NB"), 4.0) << "no instrument, two models of 28, one of 7";
                // A value the builder would not work out itself, so that the second reading shows
                // whether it overwrites a constant that is already there.
                builder.GetShared().numericConstants["VARIATIONS_NB"] = 9.0;
                builder.BuildConstantsAndMacrosNode(nullptr, true);
                EXPECT_EQ(builder.GetShared().numericConstants.at("VARIATIONS_NB"), 9.0);
            }
        }
    }
    fs::remove_all(folder);
}

// "SOUND_DESIGN_MODE" is the preset manager's sound-design flag.
TEST(BuilderConstants, SoundDesignModeOfThePresetManager)
{
    class SoundDesignManager : public Quarvin::JuceQuarvinLib::IPresetManager
    {
    public:
        bool IsSoundDesignMode() override { return on; }
        bool on = false;
    } manager;
    for (const bool on : {false, true})
    {
        manager.on = on;
        SmartComponent root("root");
        // Each flag value gets a new builder, so a constant left from the first round cannot pass
        // for the second one's.
        SlotBuilder builder(&manager, &root, 0);
        builder.BuildConstantsAndMacrosNode(nullptr, true);
        EXPECT_EQ(builder.GetShared().numericConstants.at("SOUND_DESIGN_MODE"), on ? 1.0 : 0.0);
    }
}

// The builder is written for the plug-in's MIDI tables of 16 channels of 130
// controllers and refuses a manager of other tables.
TEST(BuilderConstruction, RefusesOtherMidiAssignmentTables)
{
    class Tables : public Quarvin::JuceQuarvinLib::IMidiAssignmentManager
    {
    public:
        bool CheckMidiAssignmentConfig(int32_t channels, int32_t controllers) const override
        {
            // While other is false the base class decides. Once it is set, every table size is
            // refused, whatever the builder asks for.
            return other ? false : IMidiAssignmentManager::CheckMidiAssignmentConfig(channels, controllers);
        }
        bool IsAftertouchController(int32_t) const override { return false; }
        bool IsPitchBendController(int32_t) const override { return false; }
        bool IsProgramChangeController(int32_t, int32_t) const override { return false; }
        bool IsMidiLearnActive() override { return false; }
        void SetMidiLearnActive(bool) override {}
        int32_t GetSelectedParamIdForMidiLearn() override { return -1; }
        void SelectParameterForMidiLearn(int32_t) override {}
        int32_t GetMidiAssignParamId() override { return -1; }
        int32_t GetMidiAssignmentChangedParamId() override { return -1; }
        std::string GetParamName(uint32_t) override { return {}; }
        bool other = false;
    } tables;
    // The base class must accept exactly the sizes the builder expects: 128 controllers without
    // the two extra ones are refused, and so are 15 channels.
    EXPECT_TRUE(tables.CheckMidiAssignmentConfig(16, 130));
    EXPECT_FALSE(tables.CheckMidiAssignmentConfig(16, 128));
    EXPECT_FALSE(tables.CheckMidiAssignmentConfig(15, 130));

    class Made : public UIBuilder
    {
    public:
        Made(Quarvin::JuceQuarvinLib::IMidiAssignmentManager* manager, SmartComponent* root)
            : UIBuilder(nullptr, manager, root, 0)
        {
        }
        IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
        {
            return nullptr;
        }
        void SetParameterControllerId(IParameterController*, uint32_t) override {}
    };
    SmartComponent root("root");
    EXPECT_NO_THROW(Made made(&tables, &root));
    tables.other = true;
    try
    {
        // The check is made in the constructor, so the throw comes before an object exists and the
        // next line is reached only if the tables were accepted.
        Made refused(&tables, &root);
        ADD_FAILURE() << "made over other tables";
    }
    catch (const Quarvin::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find(
                      "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("UIBuilder"), std::string::npos) << error.what();
    }
}

// The look is read from the main interface only: a part's page does not
// even read its "lookandfeel" element, whose answer is the main build's.
TEST(BuilderSlotBuild, ReadsNoLookOfItsOwn)
{
    JuceTestSupport::TempFolder folder;
    // The unknown element inside lookandfeel serves as a tripwire: a build that reads the look
    // must fail on it, so success proves that the look was not read.
    const std::string file = folder.Write("look_gui.xml", R"(<rootnode>
  <lookandfeel><no-such-look-element/></lookandfeel>
  <components x="0" y="0" w="10" h="10"><label title="L" x="0" y="0" w="5" h="5"/></components>
</rootnode>)");
    for (const int slot : {0, 1})
    {
        SmartComponent root("root");
        SlotBuilder builder(nullptr, &root, slot);
        const bool built = builder.BuildUI(file, slot == 0 ? "" : "look", false);
        // Slot 0 has to fail and slot 1 to succeed, with the same file and the same kind of
        // builder.
        EXPECT_EQ(built, slot != 0) << builder.GetLastError();
        if (slot == 0)
            EXPECT_NE(builder.GetLastError().find("[XML] Invalid Node in LookAndFeel: no-such-look-element"),
                      std::string::npos)
                << builder.GetLastError();
    }
}

// The look comes before the constants: a file whose constants fail still
// gives its look, in which the error is then shown.
TEST(BuilderConstruction, ReadsTheLookBeforeTheConstants)
{
    JuceTestSupport::TempFolder folder;
    // The look is valid and the constants are not, since a name may not begin with '-'. The build
    // therefore fails, and the colour shows whether the look was read before that point.
    const std::string file = folder.Write("order_gui.xml", R"(<rootnode>
  <lookandfeel><colour name="popupmenu-bg" value="FF123456"/></lookandfeel>
  <constants><double name="-bad" value="1"/></constants>
  <components x="0" y="0" w="10" h="10"/>
</rootnode>)");
    AColour* colours = AColour::GetInstance();
    // The colour table is shared by the process, so the old value is kept to be put back after the
    // checks.
    const juce::Colour before = colours->GetColour("popupmenu-bg");
    SmartComponent root("root");
    SlotBuilder builder(nullptr, &root, 0);
    EXPECT_FALSE(builder.BuildUI(file, "", false));
    EXPECT_NE(builder.GetLastError().find("Constants can't begin with a '-' or a number: -bad"), std::string::npos)
        << builder.GetLastError();
    EXPECT_EQ(colours->GetColour("popupmenu-bg").getARGB(), 0xFF123456u);
    colours->SetColour("popupmenu-bg", before);
    // The look is set up again without XML once the old colour is back, so that later tests do not
    // work with this page's look.
    ALookAndFeel::GetInstance()->InitFromXML(nullptr, SStyleContext());
}

// A part's build adds the resources folder of its instrument name: beside
// the installation folder, or beside its "data" folder.
struct InstrumentFolderCase
{
    const char* name;
    const char* mainFile;     // under the temporary folder
    const char* resources;    // the instrument's resources, found through the build
};

class InstrumentFolders : public ::testing::TestWithParam<InstrumentFolderCase>
{
};

TEST_P(InstrumentFolders, AreSearchedForTheIncludes)
{
    MidiViews::RegisterUIMidiViews();
    JuceTestSupport::TempFolder folder;
    // The included file exists only in the instrument's own resources, so the include succeeds
    // only if the build added that folder to the search.
    const std::string main = folder.Write(GetParam().mainFile, R"(<rootnode>
  <components x="0" y="0" w="10" h="10"><xmlfile_component title="Own" filename="only_its_own_gui.xml"/></components>
</rootnode>)");
    folder.Write(std::string(GetParam().resources) + "/only_its_own_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="10" h="10"><label title="Its own" x="0" y="0" w="5" h="5"/></components>
</rootnode>)");
    // This test has no Builder fixture, so it guards the resources list itself, before the build
    // adds the instrument's folder to it.
    const Quarvin::ScopedResourcesFront restore;
    // Capturing has to start before the build, which logs the folder it found.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"init"}, "notice");
    SmartComponent root("root");
    SlotBuilder builder(nullptr, &root, 1);
    // A slot of 1 together with the instrument name "Inst" is what makes the builder look for the
    // instrument's folder.
    ASSERT_TRUE(builder.BuildUI(main, "Inst", true)) << builder.GetLastError();
    EXPECT_NE(builder.FindWidget("Its own"), nullptr);
    const std::string expected = folder.Path() + GetParam().resources;
    EXPECT_TRUE(log.Logged("[BuildUI Slot] Tonehall : instrument_resources_path : " + expected)) << log.Text();
}

// In the first case the page lies four folders below install, and Inst stands in install itself,
// beside x. In the second, with a folder called data in the place of x, Inst stands further down
// in T, beside a.
INSTANTIATE_TEST_SUITE_P(
    UIBuilder, InstrumentFolders,
    ::testing::Values(InstrumentFolderCase{"BesideTheInstallation", "install/x/T/a/b/Inst_gui.xml", "install/Inst/resources"},
                      InstrumentFolderCase{"BesideTheDataFolder", "install/data/T/a/b/Inst_gui.xml",
                                           "install/data/T/Inst/resources"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Part pages of the legacy sibling instruments ---------------------------------

constexpr const char* kFirstLegacy = "SolvaX1";
// Rules have to name their instrument through these two constants: the test of the other builds
// compares the pointers, not the text, to pick the opposite instrument.
constexpr const char* kSecondLegacy = "SolX2";

class PartPageBuilder : public WidgetTests::FakeBuilder
{
public:
    explicit PartPageBuilder(SmartComponent* root, Quarvin::JuceQuarvinLib::IPresetManager* manager)
        : FakeBuilder(root)
    {
        // The base class takes only the root, so the preset manager is put in after it has been
        // constructed.
        mPresetManager = manager;
    }
    // Has to be called before BuildUI, since the elements choose their form while they are being
    // built.
    void SetSlot(int32_t slot) { mShared.slotIndex = slot; }
};

// The preset widgets' database, empty.
struct EmptyPresets
{
    // Each member points to the one before it: the browser to the model, the manager to the
    // browser. Their order of declaration matters for that. The file name is appended directly, so
    // the folder should end in a slash.
    explicit EmptyPresets(const std::string& folder) : model(folder + "presets.db", nullptr), browser(&model)
    {
        manager.SetPresetBrowser(&browser);
    }
    Quarvin::JuceQuarvinLib::PresetBrowserModel model;
    ModelBrowser browser;
    Quarvin::JuceQuarvinLib::IPresetManager manager;
};

struct LegacyRule
{
    const char* name;
    const char* instrument;  // the legacy instrument the rule is for
    std::string components;
    std::string actions;
    // Whether the page was built in that instrument's older form.
    std::function<bool(PartPageBuilder&)> older;
    // The element also builds on a main page (the main toolbar needs the whole browser).
    bool mainPage = true;
};

// gtest finds this by argument lookup and uses it in failure messages; otherwise it would print
// the struct's raw bytes.
void PrintTo(const LegacyRule& rule, std::ostream* out)
{
    *out << rule.name;
}

std::string Params(int first, int count)
{
    std::string text;
    // The ids run from first to first + count - 1: Params(201, 9) gives 201 to 209.
    for (int id = first; id < first + count; ++id)
        text += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
    return text;
}

// Whether a child element of the element was built.
bool Built(PartPageBuilder& builder, const std::string& child)
{
    return builder.GetRootComponent()->FindChild(child, true) != nullptr;
}

std::string PageFile(const LegacyRule& rule)
{
    // Wraps a rule's elements and actions into a full page of 600 by 400, room enough for the 500
    // by 301 equaliser.
    return "<rootnode><constants><string name=\"PARAM_IDX\" value=\"\"/></constants>"
           "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">" +
           rule.components + "</components><actions>" + rule.actions + "</actions></rootnode>";
}

class LegacyPartPages : public ::testing::TestWithParam<LegacyRule>
{
protected:
    void SetUp() override
    {
        // The repository's own resources are needed because one rule includes a save popup page
        // that is not written by the test.
        JuceTestSupport::UseRepoResources();
        Actions::RegisterUIActions();
        Curves::RegisterUICurves();
        Effects::RegisterUIEffects();
        Browser::RegisterUIBrowser();
        // Two values for the two tabs: the sliding group's rule names parameter 50 as its default.
        builder.generator.params[50].discreteCount = 2;
        builder.generator.params[50].items = {"0", "1"};
    }
    // Builds the rule's page as a part page of that slot and instrument.
    bool Build(int32_t slot, const std::string& instrument, bool named)
    {
        const std::string file = folder.Write("page_gui.xml", PageFile(GetParam()));
        if (named)
            builder.SetLegacyInstrumentNames(kFirstLegacy, kSecondLegacy);
        // The legacy names and the slot are both set before BuildUI, as the choice between the
        // older and the current form depends on them together with the instrument name.
        builder.SetSlot(slot);
        return builder.BuildUI(file, instrument, false);
    }

    // The folder comes first because the presets put their database in it, and the builder comes
    // last because it uses the root and the manager. Destruction runs the other way.
    JuceTestSupport::TempFolder folder;
    EmptyPresets presets{folder.Path()};
    SmartComponent root{"View Component"};
    PartPageBuilder builder{&root, &presets.manager};
};

TEST_P(LegacyPartPages, OnlyTheLegacyInstrumentsPartPageTakesTheOlderForm)
{
    ASSERT_TRUE(Build(1, GetParam().instrument, true)) << builder.GetLastError();
    // The rule's own predicate inspects the finished page, so the same test serves every rule.
    EXPECT_TRUE(GetParam().older(builder)) << "the legacy instrument's part page";
}

struct OtherBuild
{
    const char* name;
    int32_t slot;
    const char* instrument;
    bool named;  // the plug-in gave the builder the legacy names
};

class LegacyPartPagesOthers : public LegacyPartPages
{
};

TEST_P(LegacyPartPagesOthers, KeepTheCurrentForm)
{
    // Each entry changes one thing that the older form depends on: the slot, the instrument, or
    // whether the names were given. In the last one the instrument name is empty and so are the
    // legacy names, and two empty names must not count as a match.
    for (const OtherBuild& other : {OtherBuild{"main page", 0, GetParam().instrument, true},
                                    OtherBuild{"other instrument", 1, "Solvane FM", true},
                                    OtherBuild{"other legacy instrument", 1,
                                               GetParam().instrument == kFirstLegacy ? kSecondLegacy : kFirstLegacy,
                                               true},
                                    OtherBuild{"names left empty", 1, "", false}})
    {
        SCOPED_TRACE(other.name);
        // A rule whose element cannot be built on a main page skips that one build and is still
        // tried with the other three.
        if (other.slot == 0 && !GetParam().mainPage)
            continue;
        // A new root and builder for each build, so that neither widgets nor legacy names carry
        // over from the one before.
        SmartComponent page{"View Component"};
        PartPageBuilder fresh{&page, &presets.manager};
        // Takes over the two-valued parameter 50 that SetUp gave to the fixture's builder.
        fresh.generator.params = builder.generator.params;
        if (other.named)
            fresh.SetLegacyInstrumentNames(kFirstLegacy, kSecondLegacy);
        fresh.SetSlot(other.slot);
        const std::string file = folder.Write("page_gui.xml", PageFile(GetParam()));
        ASSERT_TRUE(fresh.BuildUI(file, other.instrument, false)) << fresh.GetLastError();
        EXPECT_FALSE(GetParam().older(fresh));
    }
}

// Two toggle buttons and two pages that share one place. It has to stay above kLegacyRules, which
// copies it: such objects are initialised in the order they appear in the file.
const std::string kTabs = "<button title=\"Tab A\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" toggle=\"1\"/>"
                          "<button title=\"Tab B\" x=\"50\" y=\"0\" w=\"40\" h=\"20\" toggle=\"1\"/>"
                          "<smartcomponent title=\"Page A\" x=\"0\" y=\"30\" w=\"100\" h=\"50\"/>"
                          "<smartcomponent title=\"Page B\" x=\"0\" y=\"30\" w=\"100\" h=\"50\"/>";

const std::vector<LegacyRule> kLegacyRules = {
    {"ParamEqIsTheFourBandScreen", kFirstLegacy,
     "<param-eq title=\"EQ\" x=\"0\" y=\"0\" w=\"500\" h=\"301\" color=\"FF2E9BFF\">" + Params(1, 18) + "</param-eq>", "",
     [](PartPageBuilder& b) {
         // Both casts are needed: the second would catch a widget that is also a current ParamEQ.
         return dynamic_cast<Effects::DeprecatedParamEQ*>(b.FindWidget("EQ")) != nullptr &&
                dynamic_cast<Effects::ParamEQ*>(b.FindWidget("EQ")) == nullptr;
     }},
    {"VelocityEditorIsTheOlderEditor", kFirstLegacy,
     "<velocitycurveeditor title=\"Vel\" x=\"0\" y=\"0\" w=\"254\" h=\"254\" multi-param=\"200\" param-idx-min=\"1\" "
     "param-idx-max=\"128\">" +
         Params(201, 9) + "</velocitycurveeditor>",
     "",
     [](PartPageBuilder& b) {
         return dynamic_cast<DeprecatedVelocityCurveEditor*>(b.FindWidget("Vel")) != nullptr;
     }},
    // The demo's save popup, with the message popup it reports through.
    {"PresetSavePopupIsAnEmptyComponent", kFirstLegacy,
     "<xmlfile_component title=\"Save File\" filename=\"SolvaneX3_save_popup_gui.xml\"/>"
     "<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"360\" h=\"140\" hide=\"1\">"
     "<button title=\"MessagePopup Title\" x=\"0\" y=\"0\" w=\"360\" h=\"24\" text=\"Info\"/>"
     "<label title=\"MessagePopup Message\" x=\"16\" y=\"34\" w=\"328\" h=\"50\"/>"
     "<button title=\"MessagePopup Buttons 1\" x=\"70\" y=\"104\" w=\"100\" h=\"24\" text=\"Ok\"/>"
     "<button title=\"MessagePopup Buttons 2\" x=\"190\" y=\"104\" w=\"100\" h=\"24\"/></message-popup>",
     "",
     [](PartPageBuilder& b) {
         // The popup has to be there as a plain component of exactly that class, with its Ok
         // button not built. It is looked up in the tree, so it need not be in the table of names.
         SmartComponent* save = b.GetRootComponent()->FindChild("PresetSavePopup", true);
         return save != nullptr && typeid(*save) == typeid(SmartComponent) && !Built(b, "Save Buttons Ok");
     }},
    {"SlidingTabsAreFixedTabs", kFirstLegacy, kTabs,
     "<sliding_tabbed_group title=\"Tabs\" horizontal-sliding=\"1\" time-ms=\"250\">"
     "<controller control=\"Tab A\" component=\"Page A\"/><controller control=\"Tab B\" component=\"Page B\"/>"
     "<default param=\"50\"/></sliding_tabbed_group>",
     [](PartPageBuilder& b) {
         const auto& actions = b.GetShared().namedActions;
         // A lookup with find, so a missing action makes the rule false instead of throwing as
         // at() would.
         const auto it = actions.find("Tabs");
         return it != actions.end() && dynamic_cast<TabbedGroupControlled*>(it->second) != nullptr &&
                dynamic_cast<SlidingTabbedGroupControlled*>(it->second) == nullptr;
     }},
    {"PresetToolbarBuildsNoChildren", kSecondLegacy,
     "<browser_toolbar_preset title=\"Toolbar\" x=\"0\" y=\"0\" w=\"500\" h=\"30\">"
     "<button title=\"Toolbar_Preset_Preset\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" text=\"Init\"/>"
     "</browser_toolbar_preset>",
     "",
     [](PartPageBuilder& b) {
         // The toolbar itself keeps its class; only its child is missing. The final false keeps
         // this rule from being tried on a main page.
         return dynamic_cast<Browser::PresetToolbar*>(b.FindWidget("Toolbar")) != nullptr &&
                !Built(b, "Toolbar_Preset_Preset");
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(UIBuilder, LegacyPartPages, ::testing::ValuesIn(kLegacyRules),
                         [](const auto& info) { return std::string(info.param.name); });
// Both suites run over the same five rules, so a new entry in kLegacyRules is tested on its own
// instrument and on the builds it must not affect.
INSTANTIATE_TEST_SUITE_P(UIBuilder, LegacyPartPagesOthers, ::testing::ValuesIn(kLegacyRules),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
