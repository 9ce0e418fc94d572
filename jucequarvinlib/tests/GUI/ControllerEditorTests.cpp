// A part's page inside the demo's main interface: built into its container
// with its toolbar in the part strip, and taken out again with everything
// that tied it to the main interface.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "DeclarativeUI/Signals.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"
#include "Widgets/SampleMissingPopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// The main interface needs the demo's pictures and fonts beside its files.
void CopyResourceFolders()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"images", "fonts", "gui_xml"})
    {
        const fs::path from = fs::path(SOLVANE_RESOURCES_DIR) / folder;
        const fs::path to = TestRoot() / "resources" / folder;
        if (fs::exists(from) && !fs::exists(to))
            fs::copy(from, to, fs::copy_options::recursive);
    }
    // The icon and text fonts come from Debian packages, as in the bundle.
    fs::copy(fs::path(SOLVANE_PACKAGED_FONTS_DIR) / "fonts", TestRoot() / "resources" / "fonts",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
}

TEST(ControllerEditorParts, PartPageComesAndGoesWithItsTiesToTheMainInterface)
{
    CopyResourceFolders();
    ControllerPtr c = MakeController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    JucedViewComp* root = editor.GetRootView();
    SmartComponent* container = root->FindChild("Slot 1 View", true);
    SmartComponent* strip = editor.GetBuilder()->FindWidget("Slot 1 Toolbar_Specific");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(strip, nullptr);

    ASSERT_TRUE(editor.BuildSlotGui(1, part, false));
    EXPECT_NE(container->FindChild("Slot 1 View Comp"), nullptr);
    EXPECT_NE(strip->FindChild("Toolbar_Specific"), nullptr);
    EXPECT_TRUE(c->IsSlotGuiVisible(1));

    // Building again replaces the part's page.
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false));
    EXPECT_EQ(container->GetRelativeChildren().size(), 1u);
    EXPECT_EQ(strip->GetRelativeChildren().size(), 1u);
    // A root signal that reaches into the part.
    SmartComponent* accent = editor.GetSlotBuilder(1)->FindWidget("Part Accent");
    ASSERT_NE(accent, nullptr);
    ASSERT_TRUE(SignalConnector(root, accent).Connect("SlotLoaded", "SetEnabledVoid"));
    const Slots* accentSlots = accent;

    editor.UnloadSlotGui(1);
    EXPECT_TRUE(container->GetRelativeChildren().empty());
    EXPECT_EQ(strip->FindChild("Toolbar_Specific"), nullptr);
    EXPECT_EQ(editor.GetSlotBuilder(1), nullptr);
    EXPECT_FALSE(c->IsSlotGuiVisible(1));
    for (const auto& [key, connection] : root->GetConnections())
        EXPECT_NE(key.destination, accentSlots) << key.signalName;
    root->mSlotLoaded();
}

TEST(ControllerEditorParts, MissingContainerOrFileBuildsNothing)
{
    CopyResourceFolders();
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    // No main interface yet.
    EXPECT_FALSE(editor.BuildSlotGui(1, "Solvane X3 Part1", false));
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    EXPECT_FALSE(editor.BuildSlotGui(2, "No Such Instrument", false));
    EXPECT_EQ(editor.GetSlotBuilder(2), nullptr);
}

// The missing-sample popup learns from every part's samples manager once the
// interface is built, and lets a manager go before its part is emptied.
TEST(ControllerEditorSamples, ThePopupListsWhatThePartsMissAndForgetsAGoneManager)
{
    namespace fs = std::filesystem;
    CopyResourceFolders();
    ControllerPtr c = MakeController();
    SamplesManager* part1 = FindSlotSamplesManager(*c, 1);
    if (part1 == nullptr || part1->GetSampleParameters().empty())
        GTEST_SKIP() << "the demo's part has no sample parameter";
    ScopedMessageThreadAccess access;
    const fs::path sample = TestRoot() / "soon-gone.wav";
    std::ofstream(sample, std::ios::binary) << "RIFF";
    const uint32_t param = part1->GetSampleParameters().front();
    part1->SetSampleFromPath(sample.string(), param, false);
    fs::remove(sample);

    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    auto* popup = Quarvin::JuceQuarvinLib::SampleMissingPopup::Find(editor.GetBuilder()->GetShared());
    ASSERT_NE(popup, nullptr);
    std::size_t managers = 0;
    for (uint32_t slot = 0; slot < 3; ++slot)
        managers += FindSlotSamplesManager(*c, slot) != nullptr ? 1 : 0;
    EXPECT_EQ(popup->GetManagerCount(), managers);
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0].paramId, param);

    editor.ForgetSamplesManager(1);
    EXPECT_EQ(popup->GetManagerCount(), managers - 1);
    editor.AdoptSamplesManager(1);
    EXPECT_EQ(popup->GetManagerCount(), managers);
}

} // namespace
