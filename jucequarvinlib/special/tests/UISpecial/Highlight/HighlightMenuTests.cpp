// The tips menu: its items follow the switches, each choice writes them,
// "Remove All" asks first, and hovering the tips button drives the hover switch.
#include "UISpecial/Highlight/HighlightMenu.h"

#include "Widgets/MessagePopup.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace HighlightMenuTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

// These ids match the param attributes in kRoles, so ui.Param(kOn) is the very value the menu
// reads and writes for its highlight-on role. Renumbering one side without the other points the
// tests at the wrong parameter.
constexpr uint32_t kOn = 1, kEdit = 2, kHover = 3;

// Starts hidden through hide="1", so a visible popup later means that the menu opened it. The
// tests find the popup and its title button by these exact titles, and its text "Info" differs
// from the "Remove Tips" expected after opening.
const char* const kPopup =
    "<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"300\" h=\"140\" hide=\"1\">"
    "<button title=\"MessagePopup Title\" x=\"0\" y=\"0\" w=\"300\" h=\"24\" text=\"Info\"/>"
    "<label title=\"MessagePopup Message\" x=\"16\" y=\"34\" w=\"268\" h=\"50\"/>"
    "<button title=\"MessagePopup Buttons 1\" x=\"40\" y=\"104\" w=\"100\" h=\"24\" text=\"Ok\"/>"
    "<button title=\"MessagePopup Buttons 2\" x=\"160\" y=\"104\" w=\"100\" h=\"24\"/>"
    "</message-popup>";

const char* const kRoles = "<multiple_params param=\"1\" title=\"highlight-on\"/>"
                           "<multiple_params param=\"2\" title=\"highlight-edit\"/>"
                           "<multiple_params param=\"3\" title=\"highlight-hover\"/>";

// The defaults give a page that builds. Passing popup = false drops the message popup, and other
// roles can leave out a switch, which is how the refused cases break one thing at a time.
std::string Page(bool popup = true, const std::string& roles = kRoles)
{
    // The std::string around the conditional makes every following + a string concatenation; the
    // bare conditional is a const char*, to which another literal cannot be added.
    return std::string(popup ? kPopup : "") +
           "<button title=\"Tips\" x=\"200\" y=\"200\" w=\"40\" h=\"20\" text=\"TIPS\"/>"
           "<highlightmenu title=\"Tips Menu\" x=\"250\" y=\"200\" w=\"20\" h=\"20\" button=\"Tips\">" +
           roles + "</highlightmenu>";
}

// The interface owns the widgets and the three raw pointers merely refer into it, so they are
// valid only as long as their widget lives. A test that deletes the tips button must not use tips
// afterwards.
class Menu : public ::testing::Test
{
protected:
    // A fatal assertion here makes googletest skip the test body, so the tests can use the
    // pointers without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(ui.Build(Page())) << ui.builder.GetLastError();
        menu = ui.Find<HighlightMenu>("Tips Menu");
        popup = ui.Find<MessagePopup>("MessagePopup");
        tips = ui.builder.FindWidget("Tips");
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(menu->GetWatched(), tips);
    }
    // The ticks of the two switch items.
    std::pair<bool, bool> Ticks()
    {
        // Value-initialised to {false, false}, so an item that is missing from the menu reads as
        // unticked.
        std::pair<bool, bool> ticks;
        // The menu is kept in a named local because the iterator refers to its items; iterating a
        // temporary would leave it dangling.
        const juce::PopupMenu built = menu->BuildMenu();
        // Without the recursive flag the iterator visits the top level alone, so a switch moved
        // into a submenu would read as unticked.
        for (juce::PopupMenu::MenuItemIterator it(built); it.next();)
        {
            if (it.getItem().itemID == HighlightMenu::kShowTips)
                ticks.first = it.getItem().isTicked;
            if (it.getItem().itemID == HighlightMenu::kEditTips)
                ticks.second = it.getItem().isTicked;
        }
        return ticks;
    }

    BuiltInterface ui;
    HighlightMenu* menu = nullptr;
    MessagePopup* popup = nullptr;
    DeclarativeUI::SmartComponent* tips = nullptr;
};

// The first two floats are the switches before the choice, the last two those expected after it. A
// chosen id of 0 is what JUCE reports for a menu closed without a choice.
struct ChoiceCase
{
    const char* name;
    float on, edit;
    int chosen;
    float onAfter, editAfter;
};

class MenuChoice : public Menu, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(MenuChoice, TicksTheSwitchesAndWritesTheChoice)
{
    const ChoiceCase& c = GetParam();
    // The values are assigned directly after the interface is built, so the ticks agree only if
    // BuildMenu reads the parameters at the time it is called.
    ui.Param(kOn).value = c.on;
    ui.Param(kEdit).value = c.edit;
    EXPECT_EQ(Ticks(), std::make_pair(c.on > 0.5f, c.edit > 0.5f));
    menu->OnChosen(c.chosen);
    EXPECT_EQ(ui.Param(kOn).value, c.onAfter);
    EXPECT_EQ(ui.Param(kEdit).value, c.editAfter);
    EXPECT_FALSE(popup->isVisible());
}

// The switches are not symmetric. Choosing kEditTips from {0, 0} gives {1, 1}, since editing
// brings the tips on, while choosing it from {1, 1} gives {1, 0} and leaves them on. Choosing
// kShowTips flips the first value and keeps the second, as in {0, 1} to {1, 1}.
INSTANTIATE_TEST_SUITE_P(HighlightMenu, MenuChoice,
                         ::testing::Values(ChoiceCase{"ShowTipsOff", 1, 0, HighlightMenu::kShowTips, 0, 0},
                                           ChoiceCase{"ShowTipsOn", 0, 1, HighlightMenu::kShowTips, 1, 1},
                                           ChoiceCase{"EditingSwitchesTipsOn", 0, 0, HighlightMenu::kEditTips, 1, 1},
                                           ChoiceCase{"EditingOffLeavesTipsOn", 1, 1, HighlightMenu::kEditTips, 1, 0},
                                           ChoiceCase{"Dismissed", 1, 1, 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, RemoveAllAsksFirstAndOnlyOkRemoves)
{
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(menu->GetSignal("RemoveAll", entry));
    int removed = 0;
    // The entry holds a pointer to the signal, as signals2 signals cannot be copied. The cast must
    // name the exact signature, or any_cast throws.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&removed] { ++removed; });
    // Button index 0 is Ok and 1 is Cancel. The ASSERT inside leaves the lambda and not the test,
    // and needs the lambda to return void.
    const auto choose = [this](unsigned index) {
        Button* choice = popup->GetButton(index);
        ASSERT_NE(choice, nullptr);
        popup->onSmartComponentClicked(choice, MouseAt(*choice, {5.0f, 5.0f}));
    };
    menu->OnChosen(HighlightMenu::kRemoveAll);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(ui.builder.FindWidget("MessagePopup Title")->GetText(), "Remove Tips");
    choose(1);
    EXPECT_EQ(removed, 0) << "Cancel";
    // Asking a second time after Cancel checks that the cancelled request leaves nothing behind:
    // one Ok must bring the count to 1, not 2.
    menu->OnChosen(HighlightMenu::kRemoveAll);
    choose(0);
    EXPECT_EQ(removed, 1) << "Ok";
}

TEST_F(Menu, HoveringTheTipsButtonDrivesTheHoverSwitch)
{
    std::vector<int> heard;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(menu->GetSignal("DiscreteParameterValueChanged", entry));
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&heard](int v) {
        heard.push_back(v);
    });
    const auto event = MouseAt(*tips, {5.0f, 5.0f});
    menu->onSmartComponentMouseEnter(tips, event);
    EXPECT_EQ(ui.Param(kHover).value, 1.0f);
    menu->onSmartComponentMouseExit(tips, event);
    EXPECT_EQ(ui.Param(kHover).value, 0.0f);
    // The click is tried with the tips switched on, after the exit has put hover back to 0, so the
    // 1 that follows comes from the click itself.
    ui.Param(kOn).value = 1.0f;
    menu->onSmartComponentClicked(tips, event);
    EXPECT_EQ(ui.Param(kHover).value, 1.0f) << "a click shows the tips while they are on";
    // These events come from the menu widget and not the watched button. Had the exit counted,
    // hover would have dropped from 1 to 0.
    menu->onSmartComponentMouseEnter(menu, MouseAt(*menu, {5.0f, 5.0f}));
    menu->onSmartComponentMouseExit(menu, MouseAt(*menu, {5.0f, 5.0f}));
    EXPECT_EQ(ui.Param(kHover).value, 1.0f) << "only the tips button counts";
    // Just the enter and the exit of the tips button are announced. The click also wrote 1 to the
    // parameter, yet adds no third entry.
    EXPECT_EQ(heard, (std::vector<int>{1, 0}));
}

TEST_F(Menu, ForgetsATipsButtonThatGoes)
{
    // ReleaseRelativeChild hands the button over and the test destroys it, while the menu that
    // watches it lives on. The menu must drop its pointer by then.
    delete ui.root.ReleaseRelativeChild("Tips");
    EXPECT_EQ(menu->GetWatched(), nullptr);
}

TEST(HighlightMenuBuild, WithoutTipsButtonItOnlyLeavesHoverAlone)
{
    BuiltInterface ui;
    std::string page = Page();
    // 13 is the length of button="Tips" including its quotes. The search matches the menu's
    // attribute and not the button element, where title follows the word button.
    page.replace(page.find("button=\"Tips\""), 13, "button=\"Gone\"");
    ASSERT_TRUE(ui.Build(page)) << ui.builder.GetLastError();
    EXPECT_EQ(ui.Find<HighlightMenu>("Tips Menu")->GetWatched(), nullptr);
}

struct RefusedCase
{
    const char* name;
    bool popup;
    const char* roles;
    const char* message;
};

class RefusedMenu : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedMenu, NamesWhatIsWrong)
{
    // Each case builds its own interface, because the Menu fixture insists on a successful build.
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build(Page(GetParam().popup, GetParam().roles)));
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().message), std::string::npos) << ui.builder.GetLastError();
}

// Each case takes one thing from the valid page: the popup in the first, the highlight-hover role
// in the second. The message is matched as a substring of the builder's error.
INSTANTIATE_TEST_SUITE_P(
    HighlightMenu, RefusedMenu,
    ::testing::Values(RefusedCase{"NoMessagePopup", false, kRoles, "Mandatory component MessagePopup not found"},
                      RefusedCase{"NoHoverRole", true,
                                  "<multiple_params param=\"1\" title=\"highlight-on\"/>"
                                  "<multiple_params param=\"2\" title=\"highlight-edit\"/>",
                                  "Tips Menu: Missing required parameter"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace HighlightMenuTestsLocal
