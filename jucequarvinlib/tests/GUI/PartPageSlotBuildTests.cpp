// The organ's page as a part of the demo's main interface: what the page
// brings for an interface of its own (browser, preset information, projects,
// MIDI configuration, macros, tours) stays empty, and the links from those
// sources are not made, with nothing reported as a fault.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"

#include "DeclarativeUI/Signals.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Browser/PresetToolbar.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTables.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "UIActions/SlidingTabbedGroup.h"
#include "UIActions/TabbedGroup.h"
#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"
#include "UICurves/Velocity/VelocityCurveEditor.h"
#include "VST3/ControllerTables.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace PartPageSlotBuild
{

// A multi preset putting an instrument into part 1 and X3's own into part 2,
// loaded before the host opens the editor, which then builds both pages
// into the main interface.
class PartPages : public ::testing::Test
{
protected:
    explicit PartPages(int32_t instrument, std::string name) : mInstrument(instrument), mName(std::move(name)) {}
    void SetUp() override
    {
        namespace J = Quarvin::JuceQuarvinLib;
        CopyResourceFolders();
        c = MakeStoreController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        access.emplace();
        J::PresetData preset = TwoPartSound(mInstrument, "Organ Layer");
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
        ASSERT_EQ(c->GetSlot(1).mInstrumentName, mName);

        const ControllerEditorFactory previous = GetControllerEditorFactory();
        InstallControllerEditor();
        view = c->createView(Steinberg::Vst::ViewType::kEditor);
        SetControllerEditorFactory(previous);
        ASSERT_NE(view, nullptr);
        // The part's page is built from here on.
        log.emplace(std::initializer_list<const char*>{"gui"}, "error");
        editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [&] {
                return c->GetSlot(1).mInterfaceName == mName && editor->GetSlotBuilder(1) && editor->GetSlotBuilder(2);
            },
            4000));
        organ = editor->GetSlotBuilder(1);
        own = editor->GetSlotBuilder(2);
        page = editor->GetRootView()->FindChild("Slot 1 View Comp", true);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        if (view != nullptr)
            view->release();
        log.reset();
        access.reset();
        if (c)
            c->terminate();
    }

    ControllerPtr c;
    std::optional<ScopedMessageThreadAccess> access;
    std::optional<ErrorLogCapture> log;
    Steinberg::IPlugView* view = nullptr;
    ControllerEditor* editor = nullptr;
    UIBuilder* organ = nullptr;
    UIBuilder* own = nullptr;
    SmartComponent* page = nullptr;

private:
    int32_t mInstrument;
    std::string mName;
};

class OrganInPart1 : public PartPages
{
protected:
    OrganInPart1() : PartPages(Quarvin::JuceQuarvinLib::kOrganInstrumentId, kPaddedInstrumentName) {}
};

class SecondLegacySiblingInPart1 : public PartPages
{
protected:
    SecondLegacySiblingInPart1()
        : PartPages(Quarvin::JuceQuarvinLib::kSecondLegacyInstrumentId, kSecondLegacyInstrumentName)
    {
    }
};

// The line's older sibling, whose page in a part keeps its older form.
class LegacySiblingInPart1 : public PartPages
{
protected:
    LegacySiblingInPart1()
        : PartPages(Quarvin::JuceQuarvinLib::kFirstLegacyInstrumentId, kFirstLegacyInstrumentName)
    {
    }
};

// Nothing but a place: a plain component, without children.
::testing::AssertionResult IsEmptyPlace(const SmartComponent* component)
{
    if (component == nullptr)
        return ::testing::AssertionFailure() << "not there";
    if (typeid(*component) != typeid(SmartComponent))
        return ::testing::AssertionFailure() << "made as " << typeid(*component).name();
    if (component->getNumChildComponents() != 0)
        return ::testing::AssertionFailure() << component->getNumChildComponents() << " children";
    return ::testing::AssertionSuccess();
}

// The main interface logs faults of its own meanwhile: only those of the
// part page count.
::testing::AssertionResult NoFaultOfThePartsPage(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("| error") == std::string::npos)
            continue;
        for (const char* part : {"Tutorial", "Smart_preset_browser", "Toolbar_MidiConfig", "multi_connect",
                                 "Connector", "Node not existing", "Organ", "Legacy", "Sibling", "Velocity",
                                 "Env Tabs", "-generated.xml"})
            if (line.find(part) != std::string::npos)
                return ::testing::AssertionFailure() << "logged about " << part << ": " << line;
    }
    return ::testing::AssertionSuccess();
}

bool Connected(Signals& source, const std::string& signal, Slots& destination)
{
    for (const auto& [key, connection] : source.GetConnections())
        if (key.signalName == signal && key.destination == &destination && connection.connected())
            return true;
    return false;
}

TEST_F(OrganInPart1, ThePanelsOfItsOwnInterfaceAreEmptyPlaces)
{
    EXPECT_EQ(organ->GetLastError(), "");
    EXPECT_FALSE(organ->LeftElementsOut());
    EXPECT_TRUE(NoFaultOfThePartsPage(log->Text()));
    for (const char* title :
         {"Smart_preset_browser", "Organ Preset Info", "Organ Projects", "Organ Project Save", "Organ MIDI Config"})
        EXPECT_TRUE(IsEmptyPlace(organ->FindWidget(title))) << title;
    EXPECT_EQ(organ->FindWidget("Toolbar_MidiConfig_AssignOn"), nullptr) << "the MIDI toolbar's children were built";
    SmartComponent* panels = organ->FindWidget("Organ Own Panels");
    ASSERT_NE(panels, nullptr);
    EXPECT_FALSE(panels->isVisible());

    // The macro file is not read: its place is empty and not named.
    EXPECT_TRUE(IsEmptyPlace(page->FindChild("Organ Macros", false)));
    EXPECT_EQ(organ->FindWidget("Organ Macros"), nullptr);
    EXPECT_EQ(organ->FindWidget("Organ Macro Vibrato"), nullptr);
    // The tours' file adds its place, and its actions are not read.
    EXPECT_TRUE(IsEmptyPlace(page->FindChild("Organ Tours", false)));
    EXPECT_EQ(organ->GetShared().namedActions.count("Tutorial"), 0u);
}

TEST_F(OrganInPart1, TheLinksFromThoseSourcesAreNotMade)
{
    SmartComponent* browser = organ->FindWidget("Smart_preset_browser");
    SmartComponent* hint = organ->FindWidget("Tone Hall Hint");
    SmartComponent* accent = organ->FindWidget("Part Accent");
    SmartComponent* volume = organ->FindWidget("Organ Volume");
    SmartComponent* name = organ->FindWidget("Organ Name");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(accent, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(name, nullptr);
    // The empty browser has the signal, but is no source here.
    EXPECT_TRUE(browser->GetConnections().empty());
    EXPECT_EQ(hint->GetIncomingConnectionCount(), 0u) << "a tour's end or the browser reaches the hint";
    // The multi-connection stops at the learn button: the sources before it
    // are joined, those after it are not.
    EXPECT_TRUE(Connected(*volume, "MouseDownVoid", *accent));
    EXPECT_FALSE(Connected(*name, "MouseDownVoid", *accent));
    EXPECT_TRUE(NoFaultOfThePartsPage(log->Text()));
}

// The same envelope panel and velocity window as X3's own part page: the
// sibling's tabs do not slide, its curve is the older editor and it has no
// save window of its own.
TEST_F(LegacySiblingInPart1, ItsPageTakesTheOlderForms)
{
    namespace J = Quarvin::JuceQuarvinLib;
    EXPECT_EQ(organ->GetLastError(), "");
    EXPECT_FALSE(organ->LeftElementsOut());
    EXPECT_TRUE(NoFaultOfThePartsPage(log->Text()));

    const auto tabs = [](UIBuilder* builder) -> ISmartComponentListener* {
        const auto it = builder->GetShared().namedActions.find("Env Tabs");
        return it == builder->GetShared().namedActions.end() ? nullptr : it->second;
    };
    ASSERT_NE(dynamic_cast<J::TabbedGroupControlled*>(tabs(organ)), nullptr);
    EXPECT_EQ(dynamic_cast<J::SlidingTabbedGroupControlled*>(tabs(organ)), nullptr) << "the sibling's tabs slide";
    EXPECT_NE(dynamic_cast<J::SlidingTabbedGroupControlled*>(tabs(own)), nullptr);

    EXPECT_NE(dynamic_cast<J::DeprecatedVelocityCurveEditor*>(organ->FindWidget("Velocity Steps Editor")), nullptr);
    EXPECT_NE(dynamic_cast<J::VelocityCurveEditor*>(own->FindWidget("Velocity Steps Editor")), nullptr);

    EXPECT_TRUE(IsEmptyPlace(organ->FindWidget("PresetSavePopup")));
}

// The second sibling's part toolbar is made without what it holds: the part
// strip names no preset of its own.
TEST_F(SecondLegacySiblingInPart1, ItsPartToolbarIsMadeWithoutItsPresetName)
{
    EXPECT_EQ(organ->GetLastError(), "");
    EXPECT_FALSE(organ->LeftElementsOut());
    EXPECT_TRUE(NoFaultOfThePartsPage(log->Text()));
    auto* toolbar =
        dynamic_cast<Quarvin::JuceQuarvinLib::Browser::PresetToolbar*>(organ->FindWidget("Sibling Preset Toolbar"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->getNumChildComponents(), 0);
    EXPECT_EQ(organ->FindWidget("Toolbar_Preset_Preset"), nullptr);
    SmartComponent* place = editor->GetBuilder()->FindWidget("Slot 1 Toolbar_Specific");
    ASSERT_NE(place, nullptr);
    EXPECT_NE(place->FindChild("Sibling Preset Toolbar", true), nullptr)
        << "the toolbar is in the part strip";
}

}  // namespace PartPageSlotBuild
