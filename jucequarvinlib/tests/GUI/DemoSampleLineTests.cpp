// The line under SAMPLE: why a chosen file was refused stands until the next
// sound or sample loads, and then the line says again what it said before.

#include "DemoEditorSupport.h"

#include "Samples/ControllerSamples.h"
#include "Widgets/FileNavigator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoSampleLineTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

struct SampleLineCase
{
    const char* name;
    // A sample accepted before the refusal.
    bool acceptedFirst;
    // The refusal: a file outside the samples folders, or no part on show.
    bool noPartShown;
    // What ends it: a sound, else an accepted sample.
    bool soundEndsIt;
};

class DemoSampleLine : public DemoMainEditorFixture, public ::testing::WithParamInterface<SampleLineCase>
{
protected:
    void Choose(const std::filesystem::path& file)
    {
        auto* navigator = dynamic_cast<J::FileNavigator*>(editor->GetBuilder()->FindWidget("Sample Navigator"));
        ASSERT_NE(navigator, nullptr);
        juce::Array<juce::File> chosen;
        chosen.add(juce::File(file.string()));
        navigator->ApplyChoice(J::FileNavigator::Mode::kFile, chosen, true);
    }
    void ShowParts(bool shown)
    {
        for (const char* page : {"Slot 1 View", "Slot 2 View"})
            if (auto* view = editor->GetRootView()->FindChild(page, true))
                view->setVisible(shown && std::string(page) == "Slot 1 View");
    }
};

TEST_P(DemoSampleLine, ARefusalGoesWithTheNextLoad)
{
    const SampleLineCase& each = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    if (FindSlotSamplesManager(*c, 1) == nullptr)
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    SmartComponent& line = Widget("Sample File");
    const std::string untouched = line.GetText();
    EXPECT_EQ(untouched, "No sample chosen");
    const std::filesystem::path sample = TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / "saw_c4.wav";
    ASSERT_TRUE(std::filesystem::exists(sample));

    ShowParts(true);
    if (each.acceptedFirst)
    {
        ASSERT_NO_FATAL_FAILURE(Choose(sample));
        ASSERT_EQ(line.GetText(), "saw_c4.wav");
    }
    const std::string before = line.GetText();
    std::filesystem::path refused = sample;
    if (each.noPartShown)
        ShowParts(false);
    else
    {
        refused = TestRoot() / "outside.wav";
        std::filesystem::copy_file(sample, refused, std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_NO_FATAL_FAILURE(Choose(refused));
    ASSERT_EQ(line.GetText().rfind(each.noPartShown ? "No part to play " : "Not in the samples folders: ", 0), 0u)
        << line.GetText();
    const std::string refusal = line.GetText();

    ShowParts(true);
    if (each.soundEndsIt)
    {
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kOwnInstrumentId, "Line Test"), 0));
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return line.GetText() != refusal; }, 4000));
        EXPECT_EQ(line.GetText(), before) << "the line as it was before the refusal";
    }
    else
    {
        ASSERT_NO_FATAL_FAILURE(Choose(sample));
        EXPECT_EQ(line.GetText(), "saw_c4.wav");
    }
    // Once gone, a later sound leaves the line alone.
    const std::string after = line.GetText();
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kOwnInstrumentId, "Line Test Again"), 0));
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(line.GetText(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, DemoSampleLine,
    ::testing::Values(SampleLineCase{"OutsideThenSound", false, false, true},
                      SampleLineCase{"NamedOutsideThenSound", true, false, true},
                      SampleLineCase{"NoPartThenSound", true, true, true},
                      SampleLineCase{"OutsideThenSample", false, false, false},
                      SampleLineCase{"NoPartThenSample", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoSampleLineTestsLocal
