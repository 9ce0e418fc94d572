// The history of a part's sample, through the demo's files: the path the
// engine reports back, and the sample the product resolves from it, are no
// step; the musician's choice of a file in the part's navigator is one.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Samples/ControllerSamples.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"
#include "Widgets/FileNavigator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoSampleHistoryTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;
using Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder;

namespace
{

uint32_t SampleHistoryParamId(BaseController& c, uint32_t slot, const char* name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return id;
}

std::string SampleHistoryBytes(BaseController& c, uint32_t id)
{
    const ParamValue& value = c.GetParameter(id).GetValue();
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
}

} // namespace

// Each part on a controller of its own: the history holds the one part's steps.
class DemoSampleHistory : public ::testing::TestWithParam<uint32_t>
{
};

TEST_P(DemoSampleHistory, AnEnginePathIsNoStepAndAChosenSampleIsOne)
{
    const uint32_t part = GetParam();
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (!EngineBuilt() || FindSlotSamplesManager(*c, 1) == nullptr || FindSlotSamplesManager(*c, 2) == nullptr)
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    UIBuilder& builder = *editor.GetBuilder();
    auto* navigator = dynamic_cast<Quarvin::JuceQuarvinLib::FileNavigator*>(builder.FindWidget("Sample Navigator"));
    ASSERT_NE(navigator, nullptr);
    const std::filesystem::path factory = TestRoot() / "resources" / "Samples" / "Solvane" / "Factory";
    UndoSystem& undo = c->GetUndoSystem();
    ASSERT_TRUE(undo.IsEnabled());

    {
        const uint32_t pathId = SampleHistoryParamId(*c, part, "Layer Sample Path");
        const uint32_t sampleId = SampleHistoryParamId(*c, part, "Layer Sample");

        // The engine reports a path, as a restored engine does: the part takes
        // the sample, and the history does not move.
        const int32_t before = undo.GetCurrentTransactionNumber();
        const std::string sampleBefore = SampleHistoryBytes(*c, sampleId);
        const std::string reported = "saw_c4.wav";
        ASSERT_TRUE(std::filesystem::exists(factory / reported));
        c->PerformEdit(kOriginProcessor, pathId, ParamValue(reported.c_str(), reported.size() + 1));
        EXPECT_NE(SampleHistoryBytes(*c, sampleId), sampleBefore) << "the reported path resolved no sample";
        EXPECT_EQ(undo.GetCurrentTransactionNumber(), before)
            << undo.GetTransactionName(static_cast<uint32_t>(undo.GetCurrentTransactionNumber()));

        // The musician picks another file on the part's page: one step.
        SmartComponent* tab = builder.FindWidget("Part " + std::to_string(part) + " Tab");
        ASSERT_NE(tab, nullptr);
        const auto centre = tab->getLocalBounds().getCentre().toFloat();
        tab->mouseDown(WidgetTests::MouseAt(*tab, centre));
        tab->mouseUp(WidgetTests::MouseAt(*tab, centre));
        std::filesystem::path other;
        for (const auto& entry : std::filesystem::directory_iterator(factory))
            if (entry.path().extension() == ".wav" && entry.path().filename() != reported)
                other = entry.path();
        ASSERT_FALSE(other.empty()) << "the demo has one factory sample only";
        juce::Array<juce::File> chosen;
        chosen.add(juce::File(other.string()));
        const std::string sampleReported = SampleHistoryBytes(*c, sampleId);
        ASSERT_TRUE(navigator->ApplyChoice(Quarvin::JuceQuarvinLib::FileNavigator::Mode::kFile, chosen, true));
        ASSERT_NE(SampleHistoryBytes(*c, sampleId), sampleReported);
        EXPECT_EQ(undo.GetCurrentTransactionNumber(), before + 1);
        EXPECT_NE(undo.GetTransactionName(static_cast<uint32_t>(before + 1)).find("Layer Sample"), std::string::npos)
            << undo.GetTransactionName(static_cast<uint32_t>(before + 1));

        // Undone, the part has the reported sample again.
        undo.Undo();
        EXPECT_EQ(SampleHistoryBytes(*c, sampleId), sampleReported);
        EXPECT_EQ(undo.GetCurrentTransactionNumber(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, DemoSampleHistory, ::testing::Values(1u, 2u));

} // namespace DemoSampleHistoryTestsLocal
