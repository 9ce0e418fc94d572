// The organ's page as a part of the demo's main interface: what the page
// brings for an interface of its own (browser, preset information, projects,
// MIDI configuration, macros, tours) stays empty, and the links from those
// sources are not made, with nothing reported as a fault.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"

#include "DeclarativeUI/Signals.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTables.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "VST3/ControllerTables.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <typeinfo>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace PartPageSlotBuild
{

void CopyResourceFolders()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"images", "fonts", "gui_xml", "Samples", "LocalPresets"})
    {
        const fs::path from = fs::path(SOLVANE_RESOURCES_DIR) / folder;
        const fs::path to = TestRoot() / "resources" / folder;
        if (fs::exists(from) && !fs::exists(to))
            fs::copy(from, to, fs::copy_options::recursive);
    }
    const fs::path shared = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "Shared";
    if (fs::exists(shared))
        fs::copy(shared, TestRoot() / "Shared", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(fs::path(SOLVANE_PACKAGED_FONTS_DIR) / "fonts", TestRoot() / "resources" / "fonts",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
}

struct StoreController : TestController
{
    bool IsSoundStoreEnabled() const override { return true; }
};

// A multi preset putting the organ into part 1, loaded before the host opens
// the editor, which then builds the organ's page into the main interface.
class OrganInPart1 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace J = Quarvin::JuceQuarvinLib;
        CopyResourceFolders();
        J::InstallSoundStore();
        TestRoot();
        c.reset(new StoreController());
        c->initialize(nullptr);
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        access.emplace();
        J::PresetData preset;
        preset.mId.mInstrumentId = J::kHostInstrumentId;
        preset.mId.mMode = 1;
        preset.mId.mName = "Organ Layer";
        preset.mId.mPackName = "Tests";
        for (const int32_t instrument : {J::kOrganInstrumentId, J::kOwnInstrumentId})
        {
            J::PresetDataId part;
            part.mInstrumentId = instrument;
            part.mName = "Organ Layer";
            preset.mChildren.push_back(part);
        }
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
        ASSERT_EQ(c->GetSlot(1).mInstrumentName, kPaddedInstrumentName);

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
            [&] { return c->GetSlot(1).mInterfaceName == kPaddedInstrumentName && editor->GetSlotBuilder(1); },
            4000));
        organ = editor->GetSlotBuilder(1);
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
    SmartComponent* page = nullptr;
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
// organ's page count.
::testing::AssertionResult NoFaultOfTheOrgansPage(const std::string& log)
{
    for (const char* part : {"Tutorial", "Smart_preset_browser", "Toolbar_MidiConfig", "multi_connect", "Connector",
                             "Node not existing", "Organ", "xmlfile", "gui_xml/"})
        if (log.find(part) != std::string::npos)
            return ::testing::AssertionFailure() << "logged about " << part << ":\n" << log;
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
    EXPECT_TRUE(NoFaultOfTheOrgansPage(log->Text()));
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
    EXPECT_TRUE(NoFaultOfTheOrgansPage(log->Text()));
}

}  // namespace PartPageSlotBuild
