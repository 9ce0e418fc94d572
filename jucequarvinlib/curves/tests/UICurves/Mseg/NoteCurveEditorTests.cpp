// The note curve editor over fake parameters: the stored chain and its
// limits, the table the engine reads, edits as one gesture, the note markers.
#include "UICurves/Mseg/NoteCurveEditor.h"

#include "MsegTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;

// Runs the note curve editor, built from a gui file, against fake parameters. The fixture stores a
// three-point chain in the data parameter before the build, so the editor starts from known
// points, and then empties the logs. From there a test either changes a parameter and asks the
// editor for its state, or drags a point and reads back the logged gestures and stored bytes.
// Notes take one parameter each from 301 on, 128 in all, which ends just below the data parameter
// at 429.
enum : uint32_t
{
    kFirstNote = 301,
    kData = 429,
    kTable = 430
};

// The count is written as given and need not match the points, so a test can store a chain that
// lies about its length.
std::vector<uint8_t> Block(int count, std::initializer_list<std::pair<float, float>> points)
{
    NoteCurveEditor::GuiData block;
    block.count = count;
    std::size_t i = 0;
    for (const auto& [x, y] : points)
    {
        block.x[i] = x;
        block.y[i] = y;
        ++i;
    }
    return block.ToBytes();
}

class NoteCurve : public MsegTests::MsegFixture
{
protected:
    void SetUp() override
    {
        // Top left, bottom middle, top right.
        Fake(kData).isData = true;
        Fake(kData).data = Block(3, {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
        BuildAndShow("notecurve_gui.xml");
        editor = ui.Find<NoteCurveEditor>("Notes");
        ASSERT_NE(editor, nullptr);
        // Whatever was logged while building is dropped, so the logs hold just what the test
        // itself causes.
        ClearLogs();
    }
    void SetBlock(const std::vector<uint8_t>& bytes)
    {
        // The bytes go in first, so that the new chain is already there when the change is
        // announced.
        Fake(kData).data = bytes;
        Change(kData, 0.0f);
    }

    NoteCurveEditor* editor = nullptr;
};

TEST_F(NoteCurve, PointsComeFromTheStoredChainWithLevelsGrowingDownwards)
{
    ASSERT_EQ(editor->GetNumPoints(), 3);
    // Points of 32 pixels (widgets scale 0.5): levels span 264 - 32 below 16.
    // The notes span the width less a point's reach (16) at each edge: 603 pixels.
    EXPECT_EQ(editor->GetPointCentre(0), juce::Point<int>(16, 16));
    // Level 1 gives 16 + 232 = 248, and x = 0.5 gives 16 + 301.5, truncated to 317.
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(317, 248));
    EXPECT_EQ(editor->GetPointCentre(2), juce::Point<int>(619, 16));
}

TEST_F(NoteCurve, TableSamplesTheDrawnCurveAtEachNote)
{
    const auto table = editor->ComputeCurveTable();
    // Note k lies at 16 + 603k/127 pixels (truncated); the levels run over
    // the heights a point's centre takes, 16 (full) to 248 (silence).
    EXPECT_NEAR(table[0], 1.0f, 1e-5f);
    // Note 40 falls on pixel 205, which is 189 into the first segment of 317 - 16 = 301 pixels.
    // Note 64 falls on 319, two pixels into the second segment of 302.
    EXPECT_NEAR(table[40], 1.0f - 189.0f / 301.0f, 1e-5f);
    EXPECT_NEAR(table[64], 2.0f / 302.0f, 1e-5f);
    // The last note sits on the last point.
    EXPECT_NEAR(table[127], 1.0f, 1e-5f);
}

TEST_F(NoteCurve, DragWritesTheWholeChainAndTheTableAsOneGesture)
{
    // Half of the 232 pixel span: the centre rises from 248 to 132, which is stored as (132 - 16)
    // / 232 = 0.5.
    Drag(*editor->GetPoint(1), {0, -116});
    for (const uint32_t id : {static_cast<uint32_t>(kData), static_cast<uint32_t>(kTable)})
    {
        const auto& log = Log(id);
        ASSERT_GE(log.size(), 3u) << id;
        EXPECT_EQ(log.front(), "begin") << id;
        EXPECT_EQ(log.back(), "end") << id;
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1) << id;
    }
    EXPECT_EQ(Log(kData)[1], "data 384");
    EXPECT_EQ(Log(kTable)[1], "data 512");
    NoteCurveEditor::GuiData stored;
    ASSERT_TRUE(stored.FromBytes(Fake(kData).data));
    EXPECT_EQ(stored.count, 3);
    EXPECT_NEAR(stored.y[1], 0.5f, 1e-6f);
    float middle = 0.0f;
    // Entry 63, four bytes a float, is the note just left of the middle point, at pixel 315
    // against 317; the tolerance covers that gap.
    std::memcpy(&middle, Fake(kTable).data.data() + 4 * 63, sizeof(float));
    EXPECT_NEAR(middle, 1.0f - 132.0f / 264.0f, 0.02f);
}

struct BlockCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    int points;
};

class NoteCurveBlocks : public NoteCurve, public ::testing::WithParamInterface<BlockCase>
{
};

TEST_P(NoteCurveBlocks, StoredChainsAreClampedToWhatTheEditorHolds)
{
    SetBlock(GetParam().bytes);
    EXPECT_EQ(editor->GetNumPoints(), GetParam().points);
}

// Counts below two come up to two, and 1000 comes down to eight. The ten-byte block is far shorter
// than a stored chain of 384 bytes and gives two points, so the three from the fixture do not
// survive it.
INSTANTIATE_TEST_SUITE_P(Mseg, NoteCurveBlocks,
                         ::testing::Values(BlockCase{"CountOfOne", Block(1, {{0.0f, 0.5f}}), 2},
                                           BlockCase{"CountOfZero", Block(0, {}), 2},
                                           BlockCase{"NegativeCount", Block(-5, {}), 2},
                                           BlockCase{"AboveThirtyTwo", Block(1000, {}), 8},
                                           BlockCase{"ShortBlock", std::vector<uint8_t>(10, 0xFF), 2},
                                           BlockCase{"Four", Block(4, {{0, 0}, {0.2f, 1}, {0.4f, 0}, {1, 1}}), 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteCurve, ActiveNotesLightAMarkerThatFades)
{
    Change(kFirstNote + 60, 1.0f);
    EXPECT_EQ(editor->GetNoteCounter(60), 20);
    EXPECT_EQ(editor->GetNoteMarkerHeight(60), 264);
    EXPECT_TRUE(editor->isTimerRunning());
    Change(kFirstNote + 61, 0.0f);
    EXPECT_EQ(editor->GetNoteCounter(61), 0);
    const juce::Image lit = editor->createComponentSnapshot(editor->getLocalBounds(), false, 1.0f);
    // Note 60 lies at 16 + 603 * 60 / 127, truncated to 300, and its marker is tall enough to
    // cover y = 100.
    EXPECT_GT(lit.getPixelAt(300, 100).getAlpha(), 200);
    // Calling the timer by hand takes the counter from 20 to 0 without waiting for a message loop.
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetNoteCounter(60), 0);
    EXPECT_FALSE(editor->isTimerRunning());
}

TEST_F(NoteCurve, WithoutTheTableOneParameterFewerIsEnough)
{
    auto* local = ui.Find<NoteCurveEditor>("Local");
    ASSERT_NE(local, nullptr);
    Drag(*local->GetPoint(1), {0, 20});
    EXPECT_FALSE(Log(629).empty());
    // Used as a plain object whose SetUp is not run: only its interface and its attribute
    // replacement are needed. With the table switched on, the same parameter list is one too short
    // and the build fails.
    MsegTests::MsegFixture other;
    EXPECT_FALSE(other.ui.Build(other.WithAttributes(
        "notecurve_gui.xml", {{"send-to-processor=\"0\"", "send-to-processor=\"1\""}})));
    EXPECT_NE(other.ui.builder.GetLastError().find("Note curve editor - Wrong number of parameters"),
              std::string::npos)
        << other.ui.builder.GetLastError();
}

}  // namespace
