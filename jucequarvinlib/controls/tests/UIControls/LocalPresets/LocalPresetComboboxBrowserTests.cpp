/*
 * Drives the preset combo box against a fake manager that logs refreshes, loads, saves and
 * removals as text, so the tests can compare what was asked. BuildMenu refreshes the lists and
 * numbers the entries; HandleChoice takes that menu with a chosen id and turns it into a load, a
 * pending delete or the save popup. Menu ids count presets from 1, while the manager's indexes
 * count from 0, factory presets first. A second browser takes its target from a discrete
 * parameter, served by a small controller and generator. A bound browser calls its manager when
 * destroyed, so the manager must outlive it or be unset first.
 */
#include "UIControls/LocalPresets/LocalPresetComboboxBrowser.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;

namespace
{

// The manager side as the browser sees it: two lists, a name per target and
// a log of what was asked.
class FakeManager : public ILocalPresetManager
{
public:
    void RefreshPresetLists() override { calls.push_back("refresh"); }
    const std::vector<std::string>& GetFactoryPresets() const override { return factory; }
    const std::vector<std::string>& GetUserPresets() const override { return user; }
    // One index runs through both lists: 0 and 1 are the factory presets, 2 is "Mine", and 3 gives
    // an empty name. The factory check comes first, so the unsigned subtraction can't wrap.
    std::string GetPresetNameFromIdx(std::size_t index) override
    {
        if (index < factory.size())
            return factory[index];
        return index - factory.size() < user.size() ? user[index - factory.size()] : std::string();
    }
    // Logs the index and then the target before it decides, so a refused load is still visible in
    // calls. A refusal leaves the target's name as it was.
    bool LoadPreset(std::size_t index, std::size_t target) override
    {
        calls.push_back("load " + std::to_string(index) + " " + std::to_string(target));
        if (!succeed)
            return false;
        names[target] = GetPresetNameFromIdx(index);
        return true;
    }
    // A saved preset goes to the end of the user list and so gets the highest index. The log line
    // ends in "new" only if the name had to be unused.
    bool SavePreset(const std::string& name, std::size_t target, bool mustBeNew) override
    {
        calls.push_back("save " + name + " " + std::to_string(target) + (mustBeNew ? " new" : ""));
        if (!succeed)
            return false;
        user.push_back(name);
        names[target] = name;
        return true;
    }
    // Only logs the request and leaves the lists alone, so indexes in a test stay the same after a
    // removal.
    bool RemovePreset(std::size_t index) override
    {
        calls.push_back("remove " + std::to_string(index));
        return succeed;
    }
    std::string GetErrorMessage() const override { return "Could not open file."; }
    // Looking up an unknown target creates an empty entry, so a target without a preset answers
    // with an empty name.
    std::string GetPresetNameOfTarget(std::size_t target) override { return names[target]; }
    void SetPresetNameOfTarget(std::size_t target, const std::string& name) override { names[target] = name; }
    void RemoveHandler(LocalPresetGuiHandler*) override { calls.push_back("unbound"); }

    std::vector<std::string> factory = {"Default", "Pluck"};
    std::vector<std::string> user = {"Mine"};
    std::map<std::size_t, std::string> names;
    std::vector<std::string> calls;
    // Set to false, it makes loading, saving and removing report failure.
    bool succeed = true;
};

class Browser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser = std::make_unique<LocalPresetComboboxBrowser>("Env Presets");
        browser->setBounds(0, 0, 400, 20);
        browser->mLocalPresetManager = &manager;
    }
    // Destroys the browser while the manager still exists, because its destructor calls
    // RemoveHandler. After a test that has already reset it, this does nothing.
    void TearDown() override { browser.reset(); }

    FakeManager manager;
    std::unique_ptr<LocalPresetComboboxBrowser> browser;
};

// The name stops before the half of the drop-down glyph (as high as the widget here).
TEST_F(Browser, TextLeavesRoomForTheDropDownGlyph)
{
    JuceTestSupport::XmlFragment element("<localpresetcombobrowser display-drop-down='1'/>");
    SShared shared;
    browser->ReadAttributes(element.Root(), shared);
    browser->UpdateAfterChildrenLoading();
    // The 10 is half of the height of 20 given in SetUp.
    EXPECT_EQ(browser->GetTextWPixels(), 400 - 10 - browser->GetTextXPixels());
}

TEST_F(Browser, ChoosingAPresetLoadsItIntoTheTarget)
{
    const auto menu = browser->BuildMenu();
    // Id 2 is the second preset, index 1, and goes to target 0, which the browser has without any
    // setting.
    browser->HandleChoice(menu, 2, false);
    EXPECT_EQ(manager.calls.back(), "load 1 0");
    EXPECT_EQ(browser->GetCurrentIndex(), 1);
    EXPECT_EQ(browser->GetPresetText(), "Pluck");
    browser->HandleChoice(menu, 0, false);  // dismissed
    EXPECT_EQ(manager.calls.back(), "load 1 0");
    manager.succeed = false;
    // Id 3 asks for "Mine" at index 2. The manager refuses, so index 1 must stay current.
    browser->HandleChoice(menu, 3, false);
    EXPECT_EQ(browser->GetCurrentIndex(), 1) << "a failed load keeps the current preset";
}

TEST_F(Browser, DeleteRequestWaitsForConfirmationAndSaveTakesTheNewName)
{
    const auto menu = browser->BuildMenu();
    // The last argument says that the delete part of the entry was hit. The choice only notes
    // index 2; the "refresh" at the end of the log comes from BuildMenu.
    browser->HandleChoice(menu, 3, true);
    EXPECT_EQ(browser->GetPendingDeleteIndex(), 2);
    EXPECT_EQ(manager.calls.back(), "refresh") << "nothing removed before Ok";
    EXPECT_TRUE(browser->DeletePendingPreset());
    EXPECT_EQ(manager.calls.back(), "remove 2");

    browser->SaveUnderName("Fresh", true);
    EXPECT_EQ(manager.calls.back(), "save Fresh 0 new");
    // The fake removed nothing above, so "Fresh" follows "Default", "Pluck" and "Mine" as index 3.
    EXPECT_EQ(browser->GetCurrentIndex(), 3);
}

// A browser in a window, which stays over the page's save popup (the
// envelope window's): Save As shows the popup over the window, not under it.
TEST_F(Browser, SaveAsOpensThePopupOverAWindowAddedAfterIt)
{
    JuceTestSupport::XmlFragment element("<localpresetcombobrowser show-save='1'/>");
    SShared shared;
    browser->ReadAttributes(element.Root(), shared);
    SmartComponent page("Page");
    auto* popup = new SmartComponent("LocalPresetSavePopup");
    auto* window = new SmartComponent("Window");
    page.AddRelativeChild(popup);
    page.AddRelativeChild(window);
    popup->setVisible(false);
    window->setVisible(true);
    // JUCE keeps components that are always on top behind no ordinary sibling, so simply bringing
    // the popup to the front would leave it under this window.
    window->setAlwaysOnTop(true);
    // The browser gets only the page and has to find the popup in it, so this comes before the
    // choice that opens it.
    browser->InitAfterAllGUILoaded(&page);
    const auto menu = browser->BuildMenu();
    browser->HandleChoice(menu, menu.saveAsId, false);
    EXPECT_TRUE(popup->isVisible());
    // Children with a higher index are drawn later and thus in front.
    EXPECT_GT(page.getIndexOfChildComponent(popup), page.getIndexOfChildComponent(window));
}

TEST_F(Browser, NameChangesOfItsOwnTargetSetTheCurrentPreset)
{
    // The browser belongs to target 0, so news about target 1 is ignored even though the name is
    // known.
    browser->OnPresetNameChanged(1, "Mine");
    EXPECT_EQ(browser->GetCurrentIndex(), -1);
    browser->OnPresetNameChanged(0, "Mine");
    EXPECT_EQ(browser->GetCurrentIndex(), 2);
    // A name found in neither list is still shown as text, but no preset counts as current.
    browser->OnPresetNameChanged(0, "Elsewhere");
    EXPECT_EQ(browser->GetCurrentIndex(), -1);
    EXPECT_EQ(browser->GetPresetText(), "Elsewhere");
    // A preset removed meanwhile no longer matches: the menu forgets it.
    browser->OnPresetNameChanged(0, "Mine");
    manager.user.clear();
    browser->BuildMenu();
    EXPECT_EQ(browser->GetCurrentIndex(), -1);
}

// Discrete index as the plug-in's controllers give it.
class IndexController : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    // Maps the value from 0..1 to an index: with four values, 2/3 times 3 is index 2. Rounding
    // matters because a float product may fall just short of the whole number, and truncating
    // would then give the index below.
    int32_t GetDiscreteIndex() const override
    {
        return static_cast<int32_t>(std::lround(GetValue() * static_cast<float>(GetNbDiscreteValues() - 1)));
    }
};

// Hands out the controller above in place of the base fake's, so the browser can read an index
// from the parameter.
class IndexGenerator : public WidgetTests::FakeGenerator
{
public:
    DeclarativeUI::IParameterController* CreateParameterController(uint32_t id, DeclarativeUI::SmartComponent*,
                                                                   DeclarativeUI::IViewControlled* view) override
    {
        return new IndexController(id, params[id], view);
    }
};

TEST(ControlledBrowser, TargetFollowsTheParameterMinusTheOffset)
{
    IndexGenerator generator;
    generator.params[5].discreteCount = 4;
    LocalPresetComboboxBrowserControlled browser("Env Presets", &generator, 5);
    FakeManager manager;
    manager.names[1] = "Pad";
    browser.mLocalPresetManager = &manager;
    browser.mTargetIdOffset = 1;
    // Four values give indexes 0 to 3, from which the offset of 1 is taken: 1.0 gives 3 - 1 = 2,
    // 1/3 gives 0 and 2/3 gives 1. At 0.0 the result would be -1 and is held at 0. The last pair
    // leaves target 1, whose name "Pad" is checked after the loop.
    for (const auto& [value, target] : std::vector<std::pair<float, std::size_t>>{{1.0f, 2}, {0.0f, 0}, {1.0f / 3, 0},
                                                                                    {2.0f / 3, 1}})
    {
        generator.params[5].value = value;
        browser.UpdateViewFromModel(5);
        EXPECT_EQ(browser.GetTargetId(), target) << value;
    }
    EXPECT_EQ(browser.GetPresetText(), "Pad");
    // This manager is declared after the browser and is destroyed before it, so the pointer is
    // cleared to keep the browser's destructor from calling it.
    browser.mLocalPresetManager = nullptr;
}

TEST_F(Browser, GoingAwayUnbindsFromTheManager)
{
    browser.reset();
    // The destructor has to sign off, or the manager would keep a pointer to a browser that no
    // longer exists.
    EXPECT_EQ(manager.calls.back(), "unbound");
}

}  // namespace
