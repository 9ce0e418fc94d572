/*
 * Checks how the voice manager assigns voices to groups and decides which group is being edited.
 * The fixture owns four comboboxes and four edit buttons, publishes them by name in the shared
 * state, and creates the manager from an XML fragment that names them. Tests set the groups, build
 * the manager, call onAllGUILoaded where an edited group must be selected, and then act through a
 * menu result, a click or parameter 20. Outcomes are read from parameter values, button states,
 * recorded signals and the log of group copies.
 */
#include "UIActions/GroupVoiceManager.h"

#include "ActionTestSupport.h"
#include "Widgets/Button.h"
#include "Widgets/Combobox.h"

#include "Preset/IPresetManager.h"
#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace GroupVoiceManagerTestsLocal
{

using namespace ActionTests;
using Quarvin::WrapperLib::Testing::ErrorLogCapture;

namespace
{

// A wrapper that records the group copies it is asked for.
class GroupCopyWrapper : public Quarvin::JuceQuarvinLib::IPresetParamWrapper
{
public:
    // The log belongs to the caller and is held by reference, so it must outlive the wrapper.
    explicit GroupCopyWrapper(std::vector<std::string>& log) : mLog(log) {}
    void ClearFilter() override {}
    void SelectStateFilter() override {}
    void SelectPresetLoadFilter() override {}
    void SelectPresetSaveFilter() override {}
    void SelectPresetTransferFilter() override {}
    void SelectFilterBit16() override {}
    std::vector<uint32_t> GetParameterIds(uint32_t) override { return {}; }
    bool ApplyPresetData(Quarvin::JuceQuarvinLib::PresetData&, uint32_t) override { return true; }
    Quarvin::JuceQuarvinLib::PresetData GetPresetData(uint32_t) override { return {}; }
    void PrepareGroupCopy() override { mLog.push_back("prepare"); }
    bool GetPresetDataForSlot(int32_t source, int32_t destination, uint32_t part) override
    {
        mLog.push_back("copy " + std::to_string(source) + "->" + std::to_string(destination) + " part " +
                       std::to_string(part));
        return true;
    }

private:
    std::vector<std::string>& mLog;
};

// Four voices: group comboboxes on parameters 11 to 14 (four groups each),
// edit buttons "Edit 1" to "Edit 4"; the edited group on parameter 20.
class GroupVoiceTest : public ::testing::Test
{
protected:
    GroupVoiceTest()
    {
        presets.SetPresetParamWrapper(std::make_unique<GroupCopyWrapper>(copies));
        shared.generator = &generator;
        // Whatever name is asked for gives 0xFFFFFFFF, so the XML in these tests gives its
        // parameter by number.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        for (uint32_t id : {11u, 12u, 13u, 14u, 20u})
        {
            generator.params[id].discreteCount = 4;
            generator.params[id].items = {"1", "2", "3", "4"};
        }
        for (int i = 1; i <= 4; ++i)
        {
            // Voice i, counted from 1, has its group on parameter 10 + i. The names end in the
            // same number so that the XML can reach them as "Group N" and "Edit N".
            combos.push_back(std::make_unique<Combobox>("Group " + std::to_string(i), &generator, 10 + i));
            buttons.push_back(std::make_unique<Button>("Edit " + std::to_string(i), true));
            shared.namedComponents[combos.back()->getName().toStdString()] = combos.back().get();
            shared.namedComponents[buttons.back()->getName().toStdString()] = buttons.back().get();
        }
    }

    // Groups count from 0 here, and group 2 is sent as 2 / 3. A list shorter than four leaves the
    // remaining voices' parameters as they are.
    void SetGroups(const std::vector<int>& groups)
    {
        for (std::size_t i = 0; i < groups.size(); ++i)
            generator.Change(static_cast<uint32_t>(11 + i), static_cast<float>(groups[i]) / 3.0f);
    }

    std::unique_ptr<GroupVoiceManager> Build(const std::string& xml)
    {
        JuceTestSupport::XmlFragment fragment(xml);
        std::unique_ptr<GroupVoiceManager> manager(GroupVoiceManager::Create(fragment.Root(), "V", presetManager, shared));
        // The recorder is connected after Create, so signals sent during creation are not in
        // calls.
        SignalConnector(manager.get(), &recorder).Connect("CurrentEditedGroupChanged", "int");
        return manager;
    }

    // The for element repeats its child with N replaced by 1 to 4, giving one combobox and button
    // pair for each voice.
    std::unique_ptr<GroupVoiceManager> BuildFour()
    {
        return Build("<groupvoicemanager nb-voices=\"4\" param=\"20\"><for src=\"N\" from=\"1\" to=\"4\">"
                     "<children group_component=\"Group N\" edit_component=\"Edit N\"/></for></groupvoicemanager>");
    }

    std::vector<bool> ButtonStates() const
    {
        std::vector<bool> states;
        for (const auto& button : buttons)
            states.push_back(button->GetToggleState());
        return states;
    }

    // The menu as "header:text", "id:text" and "-" lines.
    static std::vector<std::string> MenuLines(const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                lines.push_back("-");
            else if (item.isSectionHeader)
                lines.push_back("header:" + item.text.toStdString());
            else
                lines.push_back(std::to_string(item.itemID) + ":" + item.text.toStdString());
        }
        return lines;
    }

    // The order matters, as members are destroyed in reverse: the generator outlives the
    // comboboxes that were given its address, copies outlives the wrapper owned by presets, and
    // calls exists before the recorder that is built on it.
    IndexedGenerator generator;
    std::vector<std::string> copies;
    Quarvin::JuceQuarvinLib::IPresetManager presets;
    Quarvin::JuceQuarvinLib::IPresetManager* presetManager = &presets;
    SShared shared;
    std::vector<std::unique_ptr<Combobox>> combos;
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::string> calls;
    SlotRecorder recorder{calls};
};

// Item ids are the group number plus one, so groups 0 and 2 appear as 1:G1 and 3:G3. Id 5, one
// past the four groups, stands for a new one. With groups 0 to 3 all in use none is free, so the
// separator and that entry are left out.
TEST_F(GroupVoiceTest, TheMenuListsGroupsInUseAndANewOne)
{
    SetGroups({0, 0, 2, 2});
    auto manager = BuildFour();
    EXPECT_EQ(MenuLines(manager->BuildGroupMenu()),
              (std::vector<std::string>{"header:Assign To", "1:G1", "3:G3", "-", "5:Create New group"}));
    SetGroups({0, 1, 2, 3});
    EXPECT_EQ(MenuLines(manager->BuildGroupMenu()),
              (std::vector<std::string>{"header:Assign To", "1:G1", "2:G2", "3:G3", "4:G4"}));
}

// Groups 0 and 2 are taken, so voice 3 gets group 1, sent to parameter 14 as 1/3. That group also
// becomes the edited one, which lights only the button of its single voice.
TEST_F(GroupVoiceTest, ANewGroupIsTheLowestFreeNumber)
{
    SetGroups({0, 0, 2, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    // Loading has already announced group 0; clearing leaves only what the menu result causes.
    calls.clear();
    manager->OnGroupMenuResult(3, 5);
    EXPECT_FLOAT_EQ(generator.params[14].value, 1.0f / 3.0f);
    EXPECT_EQ(manager->GetCurrentGroup(), 1);
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(calls, std::vector<std::string>{"int(1)"});
}

// The source is the edited group, not the group the voice leaves: a click on Edit 3 selects group
// 2, and voice 0, itself in group 0, then gets a copy of 2 in the free group 1.
TEST_F(GroupVoiceTest, ANewGroupStartsAsACopyOfTheEditedGroup)
{
    std::vector<std::string>& log = copies;
    SetGroups({0, 0, 2, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    manager->onSmartComponentClicked(buttons[2].get(), WidgetTests::MouseAt(*buttons[2], {1, 1}));
    ASSERT_EQ(manager->GetCurrentGroup(), 2);
    manager->OnGroupMenuResult(0, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"prepare", "copy 2->1 part 0"}));
    EXPECT_FALSE(presets.IsPresetLoading()) << "the copy ends the loading state it began";
    EXPECT_EQ(manager->GetCurrentGroup(), 1);
    // An existing group is joined, not copied into.
    log.clear();
    // Id 3 is group 2, which voices 2 and 3 already use.
    manager->OnGroupMenuResult(1, 3);
    EXPECT_TRUE(log.empty());
}

// Without a wrapper (or any preset manager) the settings cannot be copied:
// the step is logged as failed and the voice keeps its group.
class NewGroupWithoutCopy : public GroupVoiceTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(NewGroupWithoutCopy, LeavesTheVoiceWhereItIs)
{
    Quarvin::JuceQuarvinLib::IPresetManager bare;
    // Set before BuildFour, which passes this pointer on to Create.
    presetManager = GetParam() ? &bare : nullptr;
    SetGroups({0, 0, 2, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    calls.clear();
    ErrorLogCapture log({"gui"});
    manager->OnGroupMenuResult(3, 5);
    EXPECT_FLOAT_EQ(generator.params[14].value, 2.0f / 3.0f);
    EXPECT_EQ(manager->GetCurrentGroup(), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Logged("[ OnGroupMenuResult ] ")) << log.Text();
    EXPECT_FALSE(bare.IsPresetLoading());
}

INSTANTIATE_TEST_SUITE_P(GroupVoice, NewGroupWithoutCopy, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NoWrapper" : "NoPresetManager"; });

TEST_F(GroupVoiceTest, ADismissedMenuChangesNothing)
{
    SetGroups({0, 0, 2, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    calls.clear();
    // JUCE gives 0 as the result of a menu closed without a choice.
    manager->OnGroupMenuResult(3, 0);
    EXPECT_FLOAT_EQ(generator.params[14].value, 2.0f / 3.0f);
    EXPECT_EQ(manager->GetCurrentGroup(), 0);
    EXPECT_TRUE(calls.empty());
}

// Voices 1 and 3 share group 2, so a click on one voice's button lights both. The calls are not
// cleared, so the group 0 chosen at loading comes first.
TEST_F(GroupVoiceTest, AnEditButtonEditsItsVoicesGroup)
{
    SetGroups({0, 2, 1, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, false, false, false}));
    manager->onSmartComponentClicked(buttons[1].get(), WidgetTests::MouseAt(*buttons[1], {1, 1}));
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(calls, (std::vector<std::string>{"int(0)", "int(2)"}));
}

// Group 0 is already the edited one, so the change to 0.0 sends no signal. The value 0.3 is not an
// exact step: 0.3 x 3 = 0.9 goes to the nearest group, 1, which only voice 2 holds.
TEST_F(GroupVoiceTest, TheBoundParameterChoosesTheGroupOnlyWhenItChanges)
{
    SetGroups({0, 2, 1, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    calls.clear();
    generator.Change(20, 0.0f);
    EXPECT_TRUE(calls.empty());
    generator.Change(20, 0.3f);
    EXPECT_EQ(calls, std::vector<std::string>{"int(1)"});
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{false, false, true, false}));
}

// With two voices only groups 0 and 1 count, so the 3 held by voice 0 reads as 0. A voice index
// past the end, 5 here, also gives 0.
TEST_F(GroupVoiceTest, AGroupBeyondTheVoicesReadsAsTheFirst)
{
    SetGroups({3, 0});
    auto manager = Build("<groupvoicemanager nb-voices=\"2\"><children group_component=\"Group 1\" "
                         "edit_component=\"Edit 1\"/><children group_component=\"Group 2\" edit_component=\"Edit 2\"/>"
                         "</groupvoicemanager>");
    EXPECT_EQ(manager->GetVoiceGroupIdx(0), 0);
    EXPECT_EQ(manager->GetVoiceGroupIdx(5), 0);
}

// The click must return while the menu is still open, or the dismissal below would not be reached.
TEST_F(GroupVoiceTest, AComboboxClickOpensTheMenuWithoutWaiting)
{
    SetGroups({0, 0, 2, 2});
    auto manager = BuildFour();
    manager->onAllGUILoaded();
    combos[0]->setBounds(0, 0, 80, 20);
    juce::Component window;
    window.setBounds(100, 100, 200, 100);
    window.addAndMakeVisible(*combos[0]);
    window.addToDesktop(0);
    window.setVisible(true);
    manager->onSmartComponentClicked(combos[0].get(), WidgetTests::MouseAt(*combos[0], {5, 5}));
    // dismissAllActiveMenus returns true once there was a menu to close, so this both waits for
    // the menu and closes it. The second pump never meets its condition and just keeps the message
    // loop running, so that the menu's result can arrive before the checks.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000));
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(manager->GetCurrentGroup(), 0);
    EXPECT_FLOAT_EQ(generator.params[11].value, 0.0f);
    window.removeFromDesktop();
}

struct RefusalCase
{
    const char* name;
    const char* xml;
    const char* message;
};

class GroupVoiceRefusals : public GroupVoiceTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(GroupVoiceRefusals, AreCExceptionsAtBuild)
{
    const std::string text = ThrownText([&] { Build(GetParam().xml); });
    // Searching backwards from position 0 matches the message only at the very start, so text that
    // follows it is ignored.
    EXPECT_EQ(text.rfind(GetParam().message, 0), 0u) << text;
}

// V is the name Build passes to Create. In the second case the loop makes three children for two
// voices. The wrong-type cases give one attribute the other kind of widget and keep the other
// attribute valid.
INSTANTIATE_TEST_SUITE_P(
    GroupVoiceManager, GroupVoiceRefusals,
    ::testing::Values(
        RefusalCase{"NoVoiceCount", "<groupvoicemanager/>", "Attribute (nb-voices) required not defined"},
        RefusalCase{"TooManyChildren",
                    "<groupvoicemanager nb-voices=\"2\"><for src=\"N\" from=\"1\" to=\"3\"><children "
                    "group_component=\"Group N\" edit_component=\"Edit N\"/></for></groupvoicemanager>",
                    "Too many children [3] for component V_Listener[Max=2]"},
        RefusalCase{"EditIsNotAButton",
                    "<groupvoicemanager nb-voices=\"2\"><children group_component=\"Group 1\" "
                    "edit_component=\"Group 2\"/></groupvoicemanager>",
                    "Child component Group 2 should be a button for GroupVoiceManager V"},
        RefusalCase{"GroupIsNotACombobox",
                    "<groupvoicemanager nb-voices=\"2\"><children group_component=\"Edit 1\" "
                    "edit_component=\"Edit 2\"/></groupvoicemanager>",
                    "Child component Edit 1 should be a combobox for GroupVoiceManager V"},
        RefusalCase{"NotFound",
                    "<groupvoicemanager nb-voices=\"2\"><children group_component=\"Zz\" edit_component=\"Edit 2\"/>"
                    "</groupvoicemanager>",
                    "Child component Zz not found for GroupVoiceManager V"},
        RefusalCase{"NoEditComponent",
                    "<groupvoicemanager nb-voices=\"2\"><children group_component=\"Group 1\"/></groupvoicemanager>",
                    "Attribute (edit_component) required not defined"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace GroupVoiceManagerTestsLocal
