#include "UIControls/Messages/LoggerOutputView.h"

#include "TestSupport.h"
#include "DeclarativeXml/SShared.h"

#include <cmath>

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::PumpMessagesUntil;

// The token type of each line of the view's document, in order.
std::vector<int> LineTypes(LoggerOutputView& view)
{
    LoggerOutputView::CodeTok tokeniser;
    juce::CodeDocument::Iterator source(view.GetDocument());
    std::vector<int> types;
    while (!source.isEOF())
        types.push_back(tokeniser.readNextToken(source));
    return types;
}

int LineCount(LoggerOutputView& view)
{
    return view.GetDocument().getAllContent().retainCharacters("\n").length();
}

TEST(LoggerOutputView, MessageThreadLinesGoInAtOnceColouredByLevel)
{
    LoggerOutputView view("Log");
    view.WriteLine("[LOG] 1 | t | gui | warning | slow\n");
    view.WriteLine("    continued\n");
    view.WriteLine("[LOG] 2 | t | gui | info | an error word\n");
    // The empty line after the last newline keeps the last colour.
    EXPECT_EQ(LineTypes(view), (std::vector<int>{3, 3, 4, 4}));
    auto scheme = view.GetEditor().getColourScheme();
    EXPECT_EQ(scheme.types[3].colour, juce::Colour(0xFFFFA500u));
}

TEST(LoggerOutputView, OtherThreadsQueueAndTheTimerDrains)
{
    LoggerOutputView view("Log");
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            view.WriteLine("[LOG] " + std::to_string(i) + " | w | gui | notice | from a worker\n");
    });
    worker.join();
    EXPECT_EQ(view.GetPendingCount(), 5u);
    EXPECT_TRUE(view.GetDocument().getAllContent().isEmpty());
    ASSERT_TRUE(PumpMessagesUntil([&] { return LineCount(view) == 5; }, 3000)) << view.GetPendingCount() << " pending";
    EXPECT_EQ(view.GetPendingCount(), 0u);
}

TEST(LoggerOutputView, FullQueueDropsAndReports)
{
    LoggerOutputView view("Log");
    std::thread worker([&] {
        for (std::size_t i = 0; i < LoggerOutputView::kMaxPendingLines + 3; ++i)
            view.WriteLine("x\n");
    });
    worker.join();
    EXPECT_EQ(view.GetDroppedCount(), 3u);
    ASSERT_TRUE(PumpMessagesUntil([&] { return view.GetPendingCount() == 0; }, 3000));
    EXPECT_TRUE(view.GetDocument().getAllContent().contains("3 lines dropped"));
}

// The logger hands an audio thread's lines over without a lock and prints
// them from its writer thread; a line that reaches the view on an audio
// thread itself takes no lock and allocates nothing there: it is dropped.
TEST(LoggerOutputView, ALineOnAnAudioThreadIsNotQueuedThere)
{
    auto view = std::make_unique<LoggerOutputView>("Log");
    view->Install();
    CLog::Output* output = CLog::GetInstance()->mOutput.load();
    ASSERT_NE(output, nullptr);
    std::thread audio([&] {
        CLog::ScopedAudioThread audioThread;
        output->Print("[LOG] 1 | a | process | error | from the audio thread\n");
        view->WriteLine("[LOG] 2 | a | process | error | from the audio thread\n");
    });
    audio.join();
    EXPECT_EQ(view->GetPendingCount(), 0u);
    view->WriteLine("[LOG] 3 | t | gui | notice | on the message thread\n");
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("2 lines dropped"));
    EXPECT_FALSE(view->GetDocument().getAllContent().contains("from the audio thread"));
}

TEST(LoggerOutputView, IsTheLoggersOutputUntilDestroyed)
{
    auto view = std::make_unique<LoggerOutputView>("Log");
    view->Install();
    CLog::Output* output = CLog::GetInstance()->mOutput.load();
    ASSERT_NE(output, nullptr);
    output->Print("[LOG] 1 | t | gui | error | through the logger\n");
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("through the logger"));
    view.reset();
    EXPECT_EQ(CLog::GetInstance()->mOutput.load(), nullptr);
    // A writer that still holds the old output reaches no view.
    output->Print("late line\n");
}

// On a dark page the plain levels take the page's text colour and the
// others stay apart from the background.
TEST(LoggerOutputView, TakesThePagesColours)
{
    JuceTestSupport::XmlFragment xml(R"(<logger_output x="0" y="0" w="300" h="100" bg-color="FF111216" text-color="FFD1D1D1"/>)");
    SShared shared;
    LoggerOutputView view("Log");
    DeclarativeUI::SmartComponent::GetSmartComponentAttribute(xml.Root(), &view, shared);
    view.UpdateAfterChildrenLoading();
    auto& editor = view.GetEditor();
    EXPECT_EQ(editor.findColour(juce::CodeEditorComponent::backgroundColourId), juce::Colour(0xFF111216u));
    const auto scheme = editor.getColourScheme();
    const juce::Colour background(0xFF111216u);
    for (const auto& type : scheme.types)
        EXPECT_GT(std::abs(type.colour.getPerceivedBrightness() - background.getPerceivedBrightness()), 0.3f)
            << type.name;
    EXPECT_EQ(scheme.types[2].colour, juce::Colour(0xFFD1D1D1u)) << "notice";
}

}  // namespace
