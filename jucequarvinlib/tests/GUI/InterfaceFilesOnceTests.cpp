// The demo's interface files are read and parsed once per process: the
// editor of another instance parses none of them, and a file changed on disk
// is read again at the next build.

#include "DemoEditorSupport.h"

#include "SharedXmlFile.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

namespace InterfaceFilesOnceTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace fs = std::filesystem;

namespace
{

// Opens the host's editor of a new instance and waits for part 1's page;
// the parses it took.
std::size_t ParsesOfAnOpen()
{
    ControllerPtr instance = MakeStoreController();
    BaseController& c = *instance;
    const std::size_t before = xml_tools::SharedXmlFileParses();
    const EditorViewOf opened(c);
    EXPECT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c.GetEditor());
    EXPECT_NE(editor, nullptr);
    if (editor != nullptr)
    {
        EXPECT_NE(editor->GetBuilder(), nullptr);
        if (!c.GetSlot(1).mInstrumentName.empty())
            EXPECT_TRUE(
                JuceTestSupport::PumpMessagesUntil([&] { return editor->GetSlotBuilder(1) != nullptr; }, 4000));
    }
    return xml_tools::SharedXmlFileParses() - before;
}

} // namespace

TEST(InterfaceFilesOnce, AnotherInstancesEditorParsesNoFileAndAChangedFileIsReadAgain)
{
    CopyResourceFolders();
    ScopedMessageThreadAccess access;
    // Whatever earlier tests of the process read, this open reads its files.
    ParsesOfAnOpen();

    EXPECT_EQ(ParsesOfAnOpen(), 0u);

    // One included file grows by a comment: that file alone is read again,
    // and the interface is still whole.
    const fs::path keyboard = TestRoot() / "resources" / "SolvaneX3_keyboard_gui.xml";
    ASSERT_TRUE(fs::exists(keyboard)) << keyboard;
    {
        std::ofstream out(keyboard, std::ios::app);
        out << "<!-- read again -->\n";
    }
    EXPECT_EQ(ParsesOfAnOpen(), 1u);
    ControllerPtr c = MakeStoreController();
    const EditorViewOf opened(*c);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetBuilder(), nullptr);
    EXPECT_NE(editor->GetBuilder()->FindWidget("Demo Keyboard"), nullptr);
}

} // namespace InterfaceFilesOnceTestsLocal
