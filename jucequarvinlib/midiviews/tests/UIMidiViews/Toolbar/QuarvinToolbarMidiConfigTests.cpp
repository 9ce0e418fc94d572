// The toolbar's MIDI configuration menu: which entries it offers, saving
// under a name (refused, overwritten, or before a switch), deleting,
// switching with the overlays republished, and files.
#include "UIMidiViews/Toolbar/QuarvinToolbarMidiConfig.h"

#include "DeclarativeXml/SShared.h"

#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include "../Assignments/AssignmentTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::MidiViews;
using namespace MidiViewTests;

namespace
{

MidiAssignmentConfig Named(const std::string& name)
{
    MidiAssignmentConfig config;
    config.SetName(name);
    return config;
}

// The manager's first edit names a built-in working copy; this one can keep
// "Default" edited, as an unnamed working configuration.
class UnnamedWorkingCopy : public LearnManager
{
public:
    const std::string& GetCurrentMIDIConfigName() const override
    {
        return keepDefault ? mDefault : LearnManager::GetCurrentMIDIConfigName();
    }
    void SetCurrentMIDIConfig(const std::string& name) override
    {
        // Cleared before the base class switches, so a name asked for during the switch already
        // comes from the base class.
        keepDefault = false;
        LearnManager::SetCurrentMIDIConfig(name);
    }
    bool keepDefault = false;

private:
    // The getter returns a reference, so the name needs storage that lives as long as the manager.
    std::string mDefault = "Default";
};

struct MenuItem
{
    int id;
    std::string text;
    bool enabled;
    bool ticked;
    bool operator==(const MenuItem& o) const
    {
        return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked;
    }
};

std::ostream& operator<<(std::ostream& out, const MenuItem& item)
{
    return out << item.id << " " << item.text << " " << item.enabled << item.ticked;
}

// Records what the toolbar writes to the assignment parameter.
struct Records
{
    std::vector<std::array<int32_t, 3>> written;
};

class RecordController : public NamedController
{
public:
    RecordController(uint32_t id, Param& param, Records& records) : NamedController(id, param), mRecords(records) {}
    void SetValueData(const uint8_t* bytes, std::size_t length, bool) override
    {
        std::array<int32_t, 3> ids{};
        // Three int32 values take 12 bytes. A shorter write is still recorded, as three zeros, so
        // it shows up in the sequence instead of vanishing.
        if (length >= 12)
            std::memcpy(ids.data(), bytes, 12);
        mRecords.written.push_back(ids);
    }

private:
    Records& mRecords;
};

class RecordGenerator : public NamedGenerator
{
public:
    IParameterController* CreateParameterController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        // Every controller made here appends to the same list, so writes to different parameters
        // keep their order relative to each other.
        return new RecordController(id, params[id], records);
    }
    Records records;
};

class Toolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree is built completely before any loading call, since the components look for
        // their children by name. The popups sit beside the toolbar under root, not inside it, and
        // InitAfterAllGUILoaded passes root in last, when everything is in place.
        root.setBounds(0, 0, 600, 400);
        toolbar = Add(root, new QuarvinToolbarMidiConfig("Toolbar MIDI", manager, &generator, "midiconf"));
        menuButton = Add(*toolbar, new Button("Toolbar_MidiConfig_MidiMenu", false));
        label = Add(*toolbar, new SmartComponent("Toolbar_MidiConfig_ConfigName"));
        savePopup = Add(root, new SmartComponent("MidiSavePopup"));
        title = Add(*savePopup, new SmartComponent("MidiConfig_Save_Title"));
        title->SetText("Save MIDI config");
        prompt = Add(*savePopup, new SmartComponent("Save MidiConfig Name Label"));
        prompt->SetText("Name");
        editor = Add(*savePopup, new TextBox("Save MidiConfig Name Editor", editorAttributes()));
        ok = Add(*savePopup, new Button("MidiConfig Save Buttons Ok", false));
        cancel = Add(*savePopup, new Button("MidiConfig Save Buttons Cancel", false));
        discard = Add(*savePopup, new Button("MidiConfig Save Buttons Discard", false));
        popup = Add(root, new MessagePopup("MessagePopup"));
        Add(*popup, new Button("MessagePopup Title", true));
        Add(*popup, new SmartComponent("MessagePopup Message"));
        popupButtons[0] = Add(*popup, new Button("MessagePopup Buttons 1", true));
        popupButtons[1] = Add(*popup, new Button("MessagePopup Buttons 2", true));
        popup->UpdateAfterChildrenLoading();
        toolbar->UpdateAfterChildrenLoading();
        toolbar->InitAfterAllGUILoaded(&root);
    }
    static TextBox::STextBoxAttribute editorAttributes()
    {
        TextBox::STextBoxAttribute attributes;
        attributes.editable = true;
        return attributes;
    }
    template <typename T>
    T* Add(SmartComponent& parent, T* child)
    {
        // addChildComponent does not itself show the child, unlike JUCE's addAndMakeVisible. The
        // pointers kept in the fixture are plain observers used to click and read.
        parent.addChildComponent(child);
        child->setBounds(0, 0, 80, 20);
        parent.AddRelativeChild(child);
        return child;
    }
    std::vector<MenuItem> Menu() const
    {
        std::vector<MenuItem> items;
        const juce::PopupMenu menu = toolbar->BuildMenu();
        juce::PopupMenu::MenuItemIterator it(menu);
        // Separators carry id 0 and are left out, so positions in the result count selectable
        // entries only. The iterator does not descend into submenus by default.
        while (it.next())
            if (it.getItem().itemID != 0)
                items.push_back({it.getItem().itemID, it.getItem().text.toStdString(), it.getItem().isEnabled,
                                 it.getItem().isTicked});
        return items;
    }
    // Calls the toolbar's click handler directly, so no window, mouse movement or message loop is
    // needed.
    void Click(SmartComponent* component) { toolbar->onSmartComponentClicked(component, MouseAtRoot()); }
    juce::MouseEvent MouseAtRoot()
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, {}, {}, 1.0f, 0, 0, 0, 0, &root, &root, now, {}, now, 1, false);
    }
    void TypeName(const std::string& name) { editor->GetEditor().setText(name); }
    // The message popup's button index as the toolbar filled it.
    void Answer(int index)
    {
        // Goes through the popup's own click handler, so the callback that the toolbar left with
        // the popup runs as it would for a real click.
        Button* b = popupButtons[index];
        popup->onSmartComponentClicked(b, MouseAtRoot());
    }
    std::string PopupText(int index) const { return popupButtons[index]->GetText(); }

    // Declared before root, as is the generator, so both are destroyed after it. The controllers
    // hold a reference into the generator's records.
    UnnamedWorkingCopy manager;
    RecordGenerator generator;
    SmartComponent root{"root"};
    QuarvinToolbarMidiConfig* toolbar = nullptr;
    Button* menuButton = nullptr;
    SmartComponent* label = nullptr;
    SmartComponent* savePopup = nullptr;
    SmartComponent* title = nullptr;
    SmartComponent* prompt = nullptr;
    TextBox* editor = nullptr;
    Button* ok = nullptr;
    Button* cancel = nullptr;
    Button* discard = nullptr;
    MessagePopup* popup = nullptr;
    std::array<Button*, 2> popupButtons{};
};

TEST_F(Toolbar, WithoutStoredConfigsDeleteAndExportAreOff)
{
    // Without stored configurations the menu ends after the five commands. Save is off too, as
    // nothing has been edited yet.
    EXPECT_EQ(Menu(), (std::vector<MenuItem>{{1, "Save Current Config As... ", true, false},
                                             {2, "Save Current Config", false, false},
                                             {3, "Delete Current Config", false, false},
                                             {4, "Import Config", true, false},
                                             {5, "Export Current Config", false, false}}));
    EXPECT_EQ(label->GetText(), manager.GetCurrentMIDIConfigName());
}

TEST_F(Toolbar, CurrentConfigIsTickedOnlyWithoutUnsavedChanges)
{
    manager.AddMIDIConfig("Pads", Named("Pads"), false);
    manager.AddMIDIConfig("Keys", Named("Keys"), false);
    toolbar->LoadConfig("Pads");
    auto menu = Menu();
    // Five commands plus the two stored configurations make seven entries.
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_TRUE(menu[2].enabled);   // delete
    EXPECT_FALSE(menu[1].enabled);  // nothing to save
    // The order of the two configurations is left open: Pads is at 5 or 6, and 11 minus its
    // position gives the other one, so 11 - 5 = 6.
    const int pads = menu[5].text == "Pads" ? 5 : 6;
    EXPECT_TRUE(menu[static_cast<std::size_t>(pads)].ticked);
    EXPECT_FALSE(menu[static_cast<std::size_t>(11 - pads)].ticked);
    EXPECT_EQ(label->GetText(), "Pads");

    // One edit has three visible effects: a star on the label, Save enabled and the tick removed.
    // Saving then takes the star away again.
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    EXPECT_EQ(label->GetText(), "Pads*");
    menu = Menu();
    EXPECT_TRUE(menu[1].enabled);
    EXPECT_FALSE(menu[static_cast<std::size_t>(pads)].ticked);
    toolbar->ApplyMenuResult(QuarvinToolbarMidiConfig::kSave);
    EXPECT_EQ(label->GetText(), "Pads");
}

struct ReservedCase
{
    const char* name;
    bool refused;
};

class SaveAsNames : public Toolbar, public ::testing::WithParamInterface<ReservedCase>
{
};

TEST_P(SaveAsNames, ReservedNamesAreRefusedExactly)
{
    // The edit comes first so that the save has a changed working configuration behind it.
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    toolbar->ApplyMenuResult(QuarvinToolbarMidiConfig::kSaveAs);
    EXPECT_TRUE(savePopup->isVisible());
    // Discard belongs to switching away from unsaved changes. A plain save-as has nothing to
    // discard, so the button stays hidden.
    EXPECT_FALSE(discard->isVisible());
    TypeName(GetParam().name);
    Click(ok);
    // One check serves both outcomes: a refused name must not be stored, an accepted one must be.
    EXPECT_EQ(manager.HasMIDIConfig(GetParam().name), !GetParam().refused);
    if (GetParam().refused)
        EXPECT_EQ(popup->FindChild("MessagePopup Message")->GetText(), "This config name is reserved");
    else
        EXPECT_EQ(manager.GetCurrentMIDIConfigName(), GetParam().name);
}

// The lower-case "default" is accepted while "Default" is not, so the comparison is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(Names, SaveAsNames,
                         ::testing::Values(ReservedCase{"Default", true}, ReservedCase{"Empty", true},
                                           ReservedCase{"default", false}, ReservedCase{"Live", false}));

TEST_F(Toolbar, SwitchingFromACleanConfigLoadsAtOnceAndRepublishes)
{
    MidiAssignmentConfig pads = Named("Pads");
    // The argument order differs from the record checked at the end: AssignController(20, 0, 11)
    // is published as {11, 20, 0}, with the last argument in front.
    pads.AssignController(20, 0, 11);
    manager.AddMIDIConfig("Pads", pads, false);
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    // Committing leaves the configuration unmodified, which is the condition for switching without
    // a question. The assignment itself remains and has to be cleared from the overlays.
    manager.CommitCurrentMIDIConfig();
    ASSERT_FALSE(manager.IsCurrentMIDIConfigModified(false));
    // Drops what the set-up edit wrote, so the sequence below begins with the switch.
    generator.records.written.clear();
    const auto menu = Menu();
    // The entry is found by its text because its id depends on where the manager lists it.
    const auto it = std::find_if(menu.begin(), menu.end(), [](const MenuItem& m) { return m.text == "Pads"; });
    ASSERT_NE(it, menu.end());
    toolbar->ApplyMenuResult(it->id);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Pads");
    // Cleared first (each old assignment, then all), then the new ones.
    const auto& written = generator.records.written;
    ASSERT_GE(written.size(), 3u);
    // Here -1 in the last two places removes the assignment of parameter 10; the next record has
    // -1 in front as well and clears everything. Clearing must come before publishing, or the new
    // records would be wiped out.
    EXPECT_EQ(written[0], (std::array<int32_t, 3>{10, -1, -1}));
    EXPECT_EQ(written[1], (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(written.back(), (std::array<int32_t, 3>{11, 20, 0}));
}

TEST_F(Toolbar, SwitchingFromAModifiedDefaultAsksForANameOrDiscards)
{
    manager.AddMIDIConfig("Pads", Named("Pads"), false);
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    // Set after the edit, so the manager is modified yet still reports "Default". That is the
    // state in which the toolbar has no name to save under and must ask for one.
    manager.keepDefault = true;
    const std::string working = manager.GetCurrentMIDIConfigName();
    const auto menu = Menu();
    const auto it = std::find_if(menu.begin(), menu.end(), [](const MenuItem& m) { return m.text == "Pads"; });
    toolbar->ApplyMenuResult(it->id);
    EXPECT_TRUE(toolbar->IsSavePopupFaceUnsaved());
    EXPECT_TRUE(discard->isVisible());
    EXPECT_EQ(title->GetText(), QuarvinToolbarMidiConfig::kUnsavedTitle);
    // Discard runs the load that was waiting. That load goes through SetCurrentMIDIConfig, which
    // also ends the forced "Default" name.
    Click(discard);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Pads");
}

TEST_F(Toolbar, SwitchingFromAModifiedStoredConfigOffersToSaveIt)
{
    manager.AddMIDIConfig("Pads", Named("Pads"), false);
    manager.AddMIDIConfig("Keys", Named("Keys"), false);
    toolbar->LoadConfig("Pads");
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    // Confirms that the edit counts as a change to the stored configuration; without it the switch
    // would happen at once and no question would appear.
    ASSERT_TRUE(manager.IsCurrentMIDIConfigModified(false));
    const auto menu = Menu();
    const auto it = std::find_if(menu.begin(), menu.end(), [](const MenuItem& m) { return m.text == "Keys"; });
    toolbar->ApplyMenuResult(it->id);
    EXPECT_EQ(popup->FindChild("MessagePopup Message")->GetText(), "Would you like to save your current MIDI config ?");
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Pads");  // waits for the answer
    Answer(1);  // "Save"
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Keys");
    // The edit must be found in Pads, not in Keys: it is saved under the old name before the
    // switch takes place.
    EXPECT_NE(manager.GetMIDIConfig("Pads").FindController(7, 0), nullptr);
}

TEST_F(Toolbar, OverwriteDuringASwitchStoresTheConfigBeingSaved)
{
    manager.AddMIDIConfig("Keys", Named("Keys"), false);
    // Live is stored without any assignment, so finding controller 7 in it later proves that its
    // content was replaced.
    manager.AddMIDIConfig("Live", Named("Live"), false);
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    manager.keepDefault = true;
    const std::string working = manager.GetCurrentMIDIConfigName();
    const auto menu = Menu();
    const auto it = std::find_if(menu.begin(), menu.end(), [](const MenuItem& m) { return m.text == "Keys"; });
    toolbar->ApplyMenuResult(it->id);
    TypeName("Live");
    // Two steps are now waiting in a row: the overwrite of Live, which needs an answer, and the
    // load of Keys, which may run only after it. Loading first would make Keys the current
    // configuration and store its content under Live.
    Click(ok);
    // Nothing loads before the user confirms the overwrite.
    EXPECT_NE(manager.GetCurrentMIDIConfigName(), "Keys");
    Answer(0);  // "Overwrite"
    EXPECT_NE(manager.GetMIDIConfig("Live").FindController(7, 0), nullptr);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Keys");
}

TEST_F(Toolbar, CancelKeepsTheConfigAndDropsThePendingLoad)
{
    manager.AddMIDIConfig("Pads", Named("Pads"), false);
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    manager.keepDefault = true;
    const std::string working = manager.GetCurrentMIDIConfigName();
    const auto menu = Menu();
    const auto it = std::find_if(menu.begin(), menu.end(), [](const MenuItem& m) { return m.text == "Pads"; });
    toolbar->ApplyMenuResult(it->id);
    // Cancel must forget the load of Pads as well as close the question; otherwise the next
    // successful save would carry it out.
    Click(cancel);
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), working);
    // A later plain save-as runs nothing left over.
    toolbar->ApplyMenuResult(QuarvinToolbarMidiConfig::kSaveAs);
    TypeName("Mine");
    Click(ok);
    // Ending on "Mine" and not on "Pads" shows that the cancelled switch left no load behind.
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Mine");
}

TEST_F(Toolbar, DeleteAsksThenFallsBackToDefault)
{
    manager.AddMIDIConfig("Pads", Named("Pads"), false);
    toolbar->LoadConfig("Pads");
    toolbar->ApplyMenuResult(QuarvinToolbarMidiConfig::kDelete);
    // Choosing Delete only asks; the configuration is still stored until the popup is answered.
    EXPECT_TRUE(manager.HasMIDIConfig("Pads"));
    Answer(0);
    EXPECT_FALSE(manager.HasMIDIConfig("Pads"));
    EXPECT_EQ(manager.GetCurrentMIDIConfigName(), "Default");
    // Searching backwards from position 0 tests for a prefix, so a label with something after the
    // name, such as a star, passes too.
    EXPECT_EQ(label->GetText().rfind("Default", 0), 0u);
}

TEST_F(Toolbar, ExportReplacesAnExistingFileAndImportReadsItBack)
{
    JuceTestSupport::TempFolder folder;
    const juce::File file(juce::String(folder.Path()) + "Mine.midiconf");
    // The file exists beforehand with other content, so the export has to replace it and not
    // merely create it.
    file.replaceWithText("old");
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    manager.AddMIDIConfig("Mine", manager.GetCurrentMIDIConfig(false), false);
    toolbar->LoadConfig("Mine");
    ASSERT_TRUE(toolbar->ExportFile(file));
    EXPECT_NE(file.loadFileAsString(), "old");
    // No temporary file may remain beside the exported one once the replacement is done.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*.tmp"), 0);
    // The stored copy is removed first, so the configuration found after the import can only have
    // come from the file.
    manager.DeleteMIDIConfig("Mine");
    toolbar->ImportFile(file);
    EXPECT_TRUE(manager.HasMIDIConfig("Mine"));
    EXPECT_EQ(toolbar->FilePattern(), "*.midiconf");

    // A name chosen without the extension is written with it, a dot in the name kept.
    for (const char* typed : {"Live Set", "Set 1.2"})
    {
        SCOPED_TRACE(typed);
        // In "Set 1.2" the part after the dot must not be taken for an extension. The expected
        // file is "Set 1.2.midiconf", and nothing may be written under the bare name.
        const juce::File chosen(juce::String(folder.Path()) + typed);
        ASSERT_TRUE(toolbar->ExportFile(chosen));
        EXPECT_FALSE(chosen.exists());
        EXPECT_TRUE(chosen.getSiblingFile(chosen.getFileName() + ".midiconf").existsAsFile());
    }
}

TEST_F(Toolbar, OffersTheDemoConfigurations)
{
    ASSERT_TRUE(manager.LoadUserMIDIConfigs(std::string(SOLVANE_RESOURCES_DIR) + "/plugin.prefmidi.xml"));
    std::vector<std::string> offered;
    // Ids below kFirstConfig are the fixed commands; from there on each entry is a configuration.
    for (const auto& item : Menu())
        if (item.id >= QuarvinToolbarMidiConfig::kFirstConfig)
            offered.push_back(item.text);
    for (const char* name : {"Default", "Demo Pad 16"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
    toolbar->LoadConfig("Demo Pad 16");
    EXPECT_EQ(label->GetText(), "Demo Pad 16");
    // Parameter id 0 is a real assignment here, so zero must not be read as "none".
    EXPECT_EQ(manager.ParamOf(20, 0), 0);
    EXPECT_EQ(manager.GetCurrentMIDIConfig(false).GetControllerRules().size(), 11u);
}

}  // namespace

namespace
{

// Each row gives the two inputs of the factory and whether the live class is expected. A plain
// component results when the manager is missing or when plain components are asked for, even with
// a manager present.
struct FactoryCase
{
    const char* name;
    bool withManager;
    bool plainComponents;
    bool live;
};

class ToolbarFactory : public ::testing::TestWithParam<FactoryCase>
{
};

// The live menu needs the plug-in's assignments; a build that stands plain
// components in for live ones gets a plain one of the same name.
TEST_P(ToolbarFactory, MakesTheLiveMenuOnlyWhenItCan)
{
    LearnManager manager;
    NamedGenerator generator;
    SShared shared;
    shared.generator = &generator;
    shared.midiAssignmentManager = GetParam().withManager ? &manager : nullptr;
    shared.plainComponents = GetParam().plainComponents;
    // The unique_ptr takes over the raw pointer from Create. A component is expected in every
    // case, with the requested name, so only the dynamic_cast tells the live menu from its plain
    // substitute.
    std::unique_ptr<DeclarativeUI::SmartComponent> made(
        QuarvinToolbarMidiConfig::Create(nullptr, "Toolbar MIDI", shared));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName().toStdString(), "Toolbar MIDI");
    EXPECT_EQ(dynamic_cast<QuarvinToolbarMidiConfig*>(made.get()) != nullptr, GetParam().live);
}

INSTANTIATE_TEST_SUITE_P(Builds, ToolbarFactory,
                         ::testing::Values(FactoryCase{"Live", true, false, true},
                                           FactoryCase{"NoManager", false, false, false},
                                           FactoryCase{"PlainComponents", true, true, false}),
                         [](const ::testing::TestParamInfo<FactoryCase>& info) { return std::string(info.param.name); });

}  // namespace
