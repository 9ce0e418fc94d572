// The host's first open of the editor shows the part page that the main
// page shows where it is built, within the open's own call: the first picture
// is the whole editor. A part page the main page keeps hidden follows a
// moment later, as a part change brings it.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Preset/PresetTables.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace FirstOpenPartPageTestsLocal
{

namespace
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

class FirstOpenPartPage : public DemoMainEditorFixture
{
};

TEST_F(FirstOpenPartPage, TheShownPartsPageIsBuiltWithinTheOpenAndTheHiddenOneFollows)
{
    MakeDemoController();
    HoldMessageThread();
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kFmInstrumentId, "First Open"), 0));
    ASSERT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    opened = std::make_unique<EditorViewOf>(*c);
    ASSERT_NE(opened->view, nullptr);
    hostEditor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(hostEditor, nullptr);
    const std::string second = c->GetSlot(2).mInstrumentName;
    ASSERT_FALSE(second.empty()) << "part 2 holds an instrument";

    // No message handled since the host's call: part 1's page stands in its
    // place and fills it.
    JucedUIBuilder* main = hostEditor->GetBuilder();
    ASSERT_NE(main, nullptr);
    JucedUIBuilder* first = hostEditor->GetSlotBuilder(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c->GetSlot(1).mInterfaceName, "Solvane FM");
    SmartComponent* place = main->FindWidget("Slot 1 View");
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->isVisible());
    SmartComponent* page = place->FindChild("Slot 1 View Comp");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->getBounds(), place->getLocalBounds());
    EXPECT_GT(page->getNumChildComponents(), 0);

    // Part 2's place is hidden: its page comes a moment later.
    SmartComponent* hidden = main->FindWidget("Slot 2 View");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(hostEditor->GetSlotBuilder(2), nullptr);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return hostEditor->GetSlotBuilder(2) != nullptr && c->GetSlot(2).mInterfaceName == second; }, 4000));
    // Part 1's page was not built again meanwhile.
    EXPECT_EQ(hostEditor->GetSlotBuilder(1), first);
}

} // namespace

} // namespace FirstOpenPartPageTestsLocal
