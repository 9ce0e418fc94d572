// The history of a part's sample, built from the demo's files with the real
// controller: the samples manager completes a path named against the factory
// folder and writes the full path back as the engine would; the musician's
// step stays in the history and the write-back makes none.

#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"
#include "Widgets/FileNavigator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoSamplePathHistoryTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

std::string PathText(BaseController& c, uint32_t id)
{
    const ParamValue& value = c.GetParameter(id).GetValue();
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    const char* text = reinterpret_cast<const char*>(value.GetData());
    return std::string(text, strnlen(text, value.GetSize()));
}

std::vector<std::string> History(UndoSystem& undo)
{
    std::vector<std::string> names;
    for (uint32_t i = 1; i <= undo.GetTransactionCount(); ++i)
        names.push_back(undo.GetTransactionName(i));
    return names;
}

} // namespace

// Part 1's sample chosen on the main page, then named again by the part's
// sample browser relative to the factory folder: the manager writes the full
// path back with the engine's origin. That write is no step of its own and,
// since it restores what the path held before, would otherwise fold the
// musician's step into nothing.
TEST(DemoSamplePathHistory, TheEnginesWriteBackOfACompletedPathIsNoStep)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (!EngineBuilt() || FindSlotSamplesManager(*c, 1) == nullptr)
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    UndoSystem& undo = c->GetUndoSystem();
    // Steps further apart than the history's merge window.
    const auto now = std::make_shared<UndoSystem::TimePoint>(UndoSystem::Clock::now());
    undo.SetClock([now] { return *now; });
    const auto later = [now] { *now += std::chrono::seconds(4); };

    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    uint32_t pathId = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, "Layer Sample Path", pathId));
    ASSERT_TRUE(c->GetParamDescriptor(pathId).HasFlag(kHistoryIgnoreFromProcessor));

    auto* navigator =
        dynamic_cast<Quarvin::JuceQuarvinLib::FileNavigator*>(editor.GetBuilder()->FindWidget("Sample Navigator"));
    ASSERT_NE(navigator, nullptr);
    const std::filesystem::path sample = TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / "saw_c4.wav";
    ASSERT_TRUE(std::filesystem::exists(sample));
    later();
    juce::Array<juce::File> chosen;
    chosen.add(juce::File(sample.string()));
    ASSERT_TRUE(navigator->ApplyChoice(Quarvin::JuceQuarvinLib::FileNavigator::Mode::kFile, chosen, true));
    const std::string full = PathText(*c, pathId);
    ASSERT_EQ(std::filesystem::path(full).filename(), "saw_c4.wav");
    EXPECT_EQ(History(undo), (std::vector<std::string>{"Layer Sample modified | Layer Sample Path modified"}));

    ASSERT_TRUE(editor.BuildSlotGui(1, c->GetSlot(1).mInstrumentName, true));
    JucedUIBuilder* part = editor.GetSlotBuilder(1);
    ASSERT_NE(part, nullptr);
    auto* browser = dynamic_cast<IViewControlled*>(part->FindWidget("Layer Browser"));
    ASSERT_NE(browser, nullptr);
    SamplesManager* manager = FindSlotSamplesManager(*c, 1);
    const std::string folder = manager->GetFactorySamplesFolder();
    ASSERT_EQ(full.compare(0, folder.size() + 1, folder + "/"), 0) << full << " under " << folder;
    const std::string relative = full.substr(folder.size() + 1) + '\0';
    later();
    browser->SetValueData(pathId, reinterpret_cast<const uint8_t*>(relative.data()), relative.size(), true);

    EXPECT_EQ(PathText(*c, pathId), full) << "the manager completes the path";
    EXPECT_EQ(History(undo), (std::vector<std::string>{"Layer Sample modified | Layer Sample Path modified",
                                                       "Layer Sample Path modified"}));
    // Undone and redone, the step gives back the full path each time.
    undo.Undo();
    EXPECT_EQ(PathText(*c, pathId), full);
    undo.Redo();
    EXPECT_EQ(PathText(*c, pathId), full);
    EXPECT_EQ(undo.GetTransactionCount(), 2u);
}

} // namespace DemoSamplePathHistoryTestsLocal
