// The velocity curve editor and its profile browser, built from a gui file
// over fake parameters: adding, removing and dragging points with the values
// and edit gestures they send, parameters moving the curve, the indicator
// bars, and loading, saving and deleting profiles through the menu's answers.
#include "UICurves/Velocity/BrowsableVelocityEditor.h"
#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"

#include "CurvesTestSupport.h"

#include "basictools/tests/KilledSaves.h"

#include "Widgets/Button.h"
#include "Widgets/OkCancelDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

// The file's own names: its unity batch holds other test files.
namespace VelocityCurveEditorTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;
namespace VP = Quarvin::JuceQuarvinLib::VelocityProfiles;

// The tests reach the fake parameters by these ids. The x and y of a pair alternate, so pair n
// starts at kX1 + 2 * (n - 1): pair 3 is 206 and 207. An id put in between moves those after it.
enum : uint32_t
{
    kPlayed = 200,
    kCount = 201,
    kX1 = 202,
    kY1,
    kX2,
    kY2,
    kX3,
    kY3,
    kX4,
    kY4,
    kGapCount = 301,
    kGapX1,
    kGapY1,
    kGapX2,
    kGapY2
};

// The editor is 240 x 220 with 40-pixel points: top-left corners run over 200 x 180.
constexpr int kFreeWidth = 200;
// The height left once a point's own 40 pixels are taken off 220. Screen y grows downwards while a
// parameter's y grows upwards, so a top edge is 180 * (1 - y): y = 0.5 gives 90 and y = 1 gives 0.
constexpr int kFreeHeight = 180;

// Gives each test a freshly built interface and a profile folder of its own. The editors are plain
// pointers looked up in ui, so they must not be used once ui is gone.
class VelocityEditor : public ::testing::Test
{
protected:
    // Parameter values go in before Build, because the editors take their starting curves from
    // them. A failed ASSERT here keeps the test body from running, so the tests can use the
    // pointers unchecked.
    void SetUp() override
    {
        // A random suffix keeps test processes running at the same time out of each other's
        // profiles.
        std::random_device seed;
        folder = fs::temp_directory_path() / ("velocityeditor-" + std::to_string(seed()));
        // The User folder is deliberately not made: the saving test checks that refused names
        // leave it missing and that a good one brings it into being.
        fs::create_directories(folder / "Factory");
        auto& params = ui.builder.generator.params;
        // Nine steps make the normalised value count / 8, so 2/8 below stands for two points.
        params[kCount].discreteCount = 9;
        params[kCount].value = 2.0f / 8.0f;
        for (const uint32_t id : {kX2, kY2, kX3, kY3, kX4, kY4})
            params[id].value = 1.0f;
        // 0.15 of the 200 free pixels puts the second point 30 pixels from the first. Equal y
        // values make the line horizontal, so the width of the drawn path is the length of its
        // piece.
        params[kGapX2].value = 0.15f;
        params[kGapY1].value = 0.5f;
        params[kGapY2].value = 0.5f;
        ASSERT_TRUE(ui.Build("velocity_gui.xml")) << ui.builder.GetLastError();
        browser = ui.Find<BrowsableVelocityEditor>("Vel");
        editor = ui.Find<DeprecatedVelocityCurveEditor>("Vel Editor");
        gapped = ui.Find<DeprecatedVelocityCurveEditor>("Gapped");
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(gapped, nullptr);
        // The tests edit through one pointer and load through the other, so both must lead to the
        // same editor.
        ASSERT_EQ(browser->GetCurveEditor(), editor);
        ASSERT_NE(browser->GetListButton(), nullptr);
        browser->SetFolders((folder / "Factory").string(), (folder / "User").string());
        // Drops whatever was logged during the build, so that a log compared in a test holds just
        // the edits made there.
        ClearLogs();
    }
    // An answered menu may show itself again, so open menus are closed while the browser still
    // exists. The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    // Empties the logs but leaves the values, so the curve and its parameters still agree
    // afterwards.
    void ClearLogs()
    {
        for (auto& [id, param] : ui.builder.generator.params)
            param.log.clear();
    }
    // The path is relative to the test's folder, and its parent is made when missing, so writing
    // "User/Mine.vel" also creates User. The temporary stream closes at the end of its statement,
    // so the file is complete on return.
    void WriteProfile(const std::string& relative, const std::string& points)
    {
        const fs::path file = folder / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" << points << "</rootnode>\n";
    }
    // Reads top-left positions in point order, not centres: a point at {100, 90} has its centre at
    // {120, 110}.
    std::vector<juce::Point<int>> Corners(DeprecatedVelocityCurveEditor* e)
    {
        std::vector<juce::Point<int>> corners;
        for (std::size_t i = 0; i < e->GetPointCount(); ++i)
            corners.push_back(e->GetPoint(i)->getPosition());
        return corners;
    }
    // The position is relative to the clicked component, which may be the editor or one of its
    // points.
    void Click(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // A removed point is gone before its release, as with a real mouse.
        juce::Component::SafePointer<juce::Component> alive(&c);
        c.mouseDown(WidgetTests::MouseAt(c, at, mods));
        if (alive != nullptr)
            c.mouseUp(WidgetTests::MouseAt(c, at, mods));
    }
    // Sends one press, one drag step and one release. The offsets count from a press at (10, 10)
    // inside the point, and the events carry that press position so that the distance moved can be
    // worked out.
    void Drag(juce::Component& point, int dx, int dy)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down(10.0f, 10.0f);
        const juce::Point<float> to = down + juce::Point<float>(float(dx), float(dy));
        const auto mods = juce::ModifierKeys::leftButtonModifier;
        point.mouseDown(WidgetTests::MouseAt(point, down));
        point.mouseDrag(juce::MouseEvent(source, to, mods, 1.0f, 0, 0, 0, 0, &point, &point, now, down, now, 1, false));
        point.mouseUp(juce::MouseEvent(source, to, mods, 1.0f, 0, 0, 0, 0, &point, &point, now, down, now, 1, false));
    }
    WidgetTests::FakeParam& Param(uint32_t id) { return ui.builder.generator.params[id]; }

    fs::path folder;
    CurvesTests::BuiltInterface ui;
    BrowsableVelocityEditor* browser = nullptr;
    DeprecatedVelocityCurveEditor* editor = nullptr;
    DeprecatedVelocityCurveEditor* gapped = nullptr;
};

TEST_F(VelocityEditor, StartsFromItsParameters)
{
    EXPECT_EQ(editor->GetMaxPoints(), 4);
    EXPECT_EQ(editor->PointSide(), 40);
    EXPECT_EQ(Corners(editor), (std::vector<juce::Point<int>>{{0, kFreeHeight}, {kFreeWidth, 0}}));
    // "true" is not "1": the gapped editor's first point is free, and moves to its parameters.
    EXPECT_FALSE(gapped->mFirstXFixed);
    EXPECT_TRUE(editor->mFirstXFixed);
    // From the values in SetUp: 0.15 * 200 = 30 across, and 180 * (1 - 0.5) = 90 down for both
    // points.
    EXPECT_EQ(Corners(gapped), (std::vector<juce::Point<int>>{{0, 90}, {30, 90}}));
}

TEST_F(VelocityEditor, AClickOnFreeSpaceAddsAPointAndSendsTheCurveAsOneEdit)
{
    // The click minus half a point, as fractions of the free area: (0.5, 0.5).
    Click(*editor, {120.0f, 110.0f});
    // The new point goes in by its x, between the two ends: 120 - 20 = 100 and 110 - 20 = 90.
    ASSERT_EQ(Corners(editor), (std::vector<juce::Point<int>>{{0, kFreeHeight}, {100, 90}, {kFreeWidth, 0}}));
    EXPECT_TRUE(editor->IsEditedSinceLoad());
    // Three points out of a maximum of four are sent as 3/4, in a single gesture.
    EXPECT_EQ(Param(kCount).log, (std::vector<std::string>{"begin", "set 0.750000", "end"}));
    EXPECT_FLOAT_EQ(Param(kX2).value, 0.5f);
    EXPECT_FLOAT_EQ(Param(kY2).value, 0.5f);
    // The right-hand end was pair 2 before the click. The insertion moves it to pair 3, so the
    // later pairs have to be sent again too.
    EXPECT_FLOAT_EQ(Param(kX3).value, 1.0f);

    // Full at four points: a fifth click adds nothing.
    Click(*editor, {60.0f, 60.0f});
    ASSERT_EQ(editor->GetPointCount(), 4u);
    // This spot is clear of the existing points, so it is the full curve that stops the addition,
    // not a press landing on a point.
    Click(*editor, {180.0f, 60.0f});
    EXPECT_EQ(editor->GetPointCount(), 4u);
}

// Both ways of removing are tried on the two ends first, where the count must stay at three, and
// then a right click takes the middle point out.
TEST_F(VelocityEditor, RightOrControlClickRemovesOnlyMiddlePoints)
{
    Click(*editor, {120.0f, 110.0f});
    ClearLogs();
    for (const auto mods : {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier})
    {
        Click(*editor->GetPoint(0), {5.0f, 5.0f}, mods);
        Click(*editor->GetPoint(editor->GetPointCount() - 1), {5.0f, 5.0f}, mods);
        EXPECT_EQ(editor->GetPointCount(), 3u);
    }
    Click(*editor->GetPoint(1), {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(Corners(editor), (std::vector<juce::Point<int>>{{0, kFreeHeight}, {kFreeWidth, 0}}));
    // Two points of four are left, sent as 2/4.
    EXPECT_FLOAT_EQ(Param(kCount).value, 0.5f);
    // Every press ended its gesture, the removing one included.
    const auto& log = Param(kCount).log;
    // The pressed point is destroyed during its own press and gets no release, so the gesture has
    // to be closed without relying on one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), std::count(log.begin(), log.end(), "end"));
    EXPECT_EQ(log.back(), "end");
}

TEST_F(VelocityEditor, ADragStaysBetweenTheNeighboursAndIsOneGesture)
{
    Click(*editor, {120.0f, 110.0f});
    ClearLogs();
    Drag(*editor->GetPoint(1), 500, -37);
    // The point starts at {100, 90}. Moving 500 to the right stops at the neighbour's x of 200,
    // while the 37 pixels upwards are free: 90 - 37 = 53.
    EXPECT_EQ(editor->GetPoint(1)->getPosition(), juce::Point<int>(kFreeWidth, 53));
    const auto& log = Param(kY2).log;
    // At least a begin, one set and an end, with the begin first and the end last.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
    // Unquantised: 1 - 53 / 180.
    EXPECT_FLOAT_EQ(Param(kY2).value, 1.0f - 53.0f / 180.0f);
    // Pinned ends: dragging the first point sideways moves it only up or down.
    Drag(*editor->GetPoint(0), 80, -30);
    EXPECT_EQ(editor->GetPoint(0)->getPosition(), juce::Point<int>(0, kFreeHeight - 30));
}

// The order of the cases matters. The ignored 1/8 follows a four-point curve, so four points must
// remain, and 3/8 comes before 1.0 so that the last case has to grow the curve again, cut from
// eight to four.
TEST_F(VelocityEditor, PointCountFromTheHostResetsTheCurveWithinThePairs)
{
    struct Case
    {
        float value;
        std::size_t points;
    };
    // 1/8 is below two points (ignored); 8 points are more than the four pairs.
    for (const Case c : {Case{4.0f / 8.0f, 4}, Case{1.0f / 8.0f, 4}, Case{3.0f / 8.0f, 3}, Case{1.0f, 4}})
    {
        ui.builder.generator.Change(kCount, c.value);
        EXPECT_EQ(editor->GetPointCount(), c.points) << c.value;
    }
    // New points wait in the bottom-right corner for their own parameters.
    EXPECT_EQ(editor->GetPoint(2)->getPosition(), juce::Point<int>(kFreeWidth, kFreeHeight));
}

TEST_F(VelocityEditor, PairParametersMoveTheirPoint)
{
    ui.builder.generator.Change(kGapX2, 0.5f);
    // Just x changes: 0.5 * 200 = 100, with the top still at 90.
    EXPECT_EQ(gapped->GetPoint(1)->getPosition(), juce::Point<int>(100, 90));
    ui.builder.generator.Change(kGapY1, 1.0f);
    EXPECT_EQ(gapped->GetPoint(0)->getPosition(), juce::Point<int>(0, 0));
    // Out of range from the host is clamped, not drawn outside.
    ui.builder.generator.Change(kGapY2, -3.0f);
    // -3 is taken as 0, which is the bottom of the free area.
    EXPECT_EQ(gapped->GetPoint(1)->getPosition(), juce::Point<int>(100, kFreeHeight));
}

TEST_F(VelocityEditor, GapsOpenAroundEveryPoint)
{
    // Centres 30 apart on one line, gap 5 each side: a piece of 20.
    const auto bounds = gapped->GetCurvePath().getBounds();
    // The tops at x = 0 and 30 have centres at 20 and 50. Taking 5 off at both ends leaves the
    // line from 25 to 45.
    EXPECT_FLOAT_EQ(bounds.getWidth(), 20.0f);
    EXPECT_FLOAT_EQ(bounds.getX(), 25.0f);
    // 10 apart: the piece shrinks to nothing.
    ui.builder.generator.Change(kGapX2, 0.05f);
    // 0.05 * 200 puts the centres 10 apart, and the two gaps of 5 use all of it up.
    EXPECT_FLOAT_EQ(gapped->GetCurvePath().getBounds().getWidth(), 0.0f);
}

TEST_F(VelocityEditor, PlayedVelocitiesLightBarsThatFade)
{
    ui.builder.generator.Change(kPlayed, 0.0f);
    ui.builder.generator.Change(kPlayed, 1.5f);
    // Neither 0 nor 1.5 counts as a played velocity, so the first bar stays dark.
    EXPECT_EQ(editor->GetIndicatorAge(0), 0);
    ui.builder.generator.Change(kPlayed, 0.5f);
    // The age counts down: 20 is a bar just lit and 0 is a dark one.
    EXPECT_EQ(editor->GetIndicatorAge(0), 20);
    EXPECT_TRUE(editor->isTimerRunning());
    // Halfway along the diagonal: x = 200 * 0.5 + 20, meeting the line at the same height from the bottom.
    const auto bar = editor->IndicatorBar(0.5f);
    EXPECT_FLOAT_EQ(bar.x, 120.0f);
    // The line joins the end centres (20, 200) and (220, 20), so at x = 120 it passes through y =
    // 110.
    EXPECT_NEAR(bar.y, 20.0f + 90.0f, 1.0f);
    // The ticks are called by hand, so the test does not wait for the real timer. The twentieth
    // darkens the last lit bar, and the timer must then stop itself.
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetIndicatorAge(0), 0);
    EXPECT_FALSE(editor->isTimerRunning());
}

// A gui file with too few parameters must make Build return false with a readable error. It uses
// an interface of its own and leaves the fixture's untouched.
TEST_F(VelocityEditor, ATooShortParameterListIsRefusedAtBuild)
{
    CurvesTests::BuiltInterface other;
    EXPECT_FALSE(other.Build("velocity_short_gui.xml"));
    EXPECT_NE(other.builder.GetLastError().find("Velocity curve editor - Wrong number of parameters"),
              std::string::npos)
        << other.builder.GetLastError();
}

// Takes the coordinates as text, so a test can also write values that are not numbers.
std::string Point(const char* x, const char* y)
{
    return std::string("<velocity-curve-point x=\"") + x + "\" y=\"" + y + "\"/>";
}

TEST_F(VelocityEditor, LoadingAProfileReplacesTheCurveAndSendsIt)
{
    WriteProfile("Factory/Soft.vel", Point("0", "0") + Point("0.25", "0.5") + Point("0.6", "0.85") + Point("1", "1"));
    browser->ListVelocityCurveFiles();
    ASSERT_EQ(browser->GetCurveNames(), std::vector<std::string>{"Soft"});
    ASSERT_TRUE(browser->LoadProfile(0));
    // Fractions of the free area: 0.25 * 200 = 50 and 180 * 0.5 = 90, then 0.6 * 200 = 120 and 180
    // * 0.15 = 27.
    EXPECT_EQ(Corners(editor), (std::vector<juce::Point<int>>{{0, kFreeHeight}, {50, 90}, {120, 27}, {kFreeWidth, 0}}));
    EXPECT_EQ(Param(kCount).log, (std::vector<std::string>{"begin", "set 1.000000", "end"}));
    EXPECT_FLOAT_EQ(Param(kX2).value, 0.25f);
    EXPECT_FLOAT_EQ(Param(kY2).value, 0.5f);
    EXPECT_EQ(browser->GetCurrentCurveIndex(), 0);
    EXPECT_EQ(browser->GetCurrentCurveName(), "Soft");
    EXPECT_TRUE(browser->BuildMenu()->items[0]->IsCurrent());
    // Removing a point keeps the mark; a point added by hand takes it away.
    Click(*editor->GetPoint(1), {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier);
    // This removal also makes room: the loaded curve was full at four points, and the click below
    // would otherwise add nothing and leave the mark in place.
    EXPECT_TRUE(browser->BuildMenu()->items[0]->IsCurrent());
    Click(*editor, {100.0f, 200.0f});
    EXPECT_FALSE(browser->BuildMenu()->items[0]->IsCurrent());
}

TEST_F(VelocityEditor, ABadProfileLeavesTheCurveAsItWas)
{
    WriteProfile("Factory/A.vel", Point("0", "0") + Point("0.5", "0.5") + Point("1", "1"));
    // The first point is valid but differs from profile A's, so a loader that applied points while
    // still reading would show up as a moved corner.
    WriteProfile("Factory/NoY.vel", Point("0", "1") + "<velocity-curve-point x=\"1\"/>");
    WriteProfile("Factory/TooMany.vel", Point("0", "0") + Point("0.2", "0.2") + Point("0.4", "0.4") +
                                            Point("0.6", "0.6") + Point("1", "1"));
    WriteProfile("Factory/NaN.vel", Point("zero", "0"));
    browser->ListVelocityCurveFiles();
    const auto& names = browser->GetCurveNames();
    // Looks profiles up by name, so the test does not depend on the order of the listing. A
    // missing name gives names.size(), one past the last profile.
    const auto index = [&](const std::string& name) {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    ASSERT_TRUE(browser->LoadProfile(index("A")));
    const auto before = Corners(editor);
    ClearLogs();
    for (const char* bad : {"NoY", "TooMany", "NaN"})
    {
        EXPECT_FALSE(browser->LoadProfile(index(bad))) << bad;
        EXPECT_EQ(Corners(editor), before) << bad;
        EXPECT_EQ(browser->GetCurrentCurveIndex(), index("A")) << bad;
    }
    // A refused profile must be turned down before any edit starts, so not even an empty gesture
    // reaches the count parameter.
    EXPECT_TRUE(Param(kCount).log.empty());
}

TEST_F(VelocityEditor, ASavedProfileLoadsBackAsTheSameCurve)
{
    WriteProfile("Factory/Linear.vel", Point("0", "0") + Point("1", "1"));
    Click(*editor, {120.0f, 110.0f});
    // Moves the point to {67, 107}, whose fractions 67/200 and 1 - 107/180 are not round. The file
    // must keep enough digits to come back to the same pixels.
    Drag(*editor->GetPoint(1), -33, 17);
    const auto drawn = Corners(editor);

    browser->OpenSaveDialog();
    auto* dialog = browser->GetSaveDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetTextEditorCount(), 1u);
    EXPECT_TRUE(dialog->GetTextEditor(0)->getText().isEmpty()) << "nothing loaded yet";
    // Names that would lead out of the user folder. The dialog has to survive both refusals, since
    // the same pointer is used for the good name afterwards.
    for (const char* refused : {"../Escape", ".."})
    {
        dialog->GetTextEditor(0)->setText(refused, true);
        dialog->buttonClicked(dialog->GetButton(OkCancelDialog::kOkButton));
    }
    EXPECT_FALSE(fs::exists(folder / "Escape.vel"));
    EXPECT_FALSE(fs::exists(folder / "User"));
    dialog->GetTextEditor(0)->setText("Mine", true);
    dialog->buttonClicked(dialog->GetButton(OkCancelDialog::kOkButton));
    ASSERT_TRUE(fs::exists(folder / "User" / "Mine.vel"));

    browser->ListVelocityCurveFiles();
    ASSERT_EQ(browser->GetCurveNames(), (std::vector<std::string>{"Linear", "Mine"}));
    // Loading the other profile first changes the curve, so the next load really has to restore
    // the drawn one.
    ASSERT_TRUE(browser->LoadProfile(0));
    ASSERT_NE(Corners(editor), drawn);
    ASSERT_TRUE(browser->LoadProfile(1));
    EXPECT_EQ(Corners(editor), drawn);
    EXPECT_TRUE(browser->GetUserFlags()[1]);

    // The next save proposes the loaded name.
    browser->OpenSaveDialog();
    EXPECT_EQ(browser->GetSaveDialog()->GetTextEditor(0)->getText(), "Mine");
}

TEST_F(VelocityEditor, ASaveKilledMidwayLeavesTheOldOrTheNewProfile)
{
    // The two profiles differ in their number of points, so an old and a new file cannot be
    // mistaken for each other.
    WriteProfile("Factory/Flat.vel", Point("0", "0.5") + Point("1", "0.5"));
    WriteProfile("Factory/Steep.vel", Point("0", "0") + Point("0.25", "1") + Point("1", "1"));
    browser->ListVelocityCurveFiles();
    ASSERT_EQ(browser->GetCurveNames(), (std::vector<std::string>{"Flat", "Steep"}));
    browser->OpenSaveDialog();
    auto* dialog = browser->GetSaveDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->GetTextEditor(0)->setText("Mine", true);
    dialog->buttonClicked(dialog->GetButton(OkCancelDialog::kOkButton));
    // The dialog must outlive a successful save, because the rounds below go on saving through
    // this pointer.
    ASSERT_EQ(browser->GetSaveDialog(), dialog);
    KilledSaves::ExpectWholeFileAfterKills((folder / "User" / "Mine.vel").string(), [&](int round) {
        // Odd and even rounds load different profiles, so consecutive saves write different
        // contents. An ASSERT that fails here leaves just the lambda, not the test.
        ASSERT_TRUE(browser->LoadProfile(round % 2));
        ASSERT_TRUE(browser->SaveVelocityCurveFile(*dialog));
    });
}

// A link in the user folder is not followed: the file it names stays as it was.
TEST_F(VelocityEditor, ASaveOverALinkIsRefusedAndShown)
{
    fs::create_directories(folder / "User");
    std::ofstream(folder / "elsewhere.txt") << "keep";
    fs::create_symlink(folder / "elsewhere.txt", folder / "User" / "Mine.vel");
    browser->OpenSaveDialog();
    auto* dialog = browser->GetSaveDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->GetTextEditor(0)->setText("Mine", true);
    dialog->buttonClicked(dialog->GetButton(OkCancelDialog::kOkButton));
    // After the refusal the same dialog stays, carrying the message.
    ASSERT_EQ(browser->GetSaveDialog(), dialog);
    EXPECT_EQ(dialog->GetDescriptionLabel().getText(), "Cannot save Mine");
    EXPECT_EQ(KilledSaves::FileText((folder / "elsewhere.txt").string()), "keep");
    // The link itself must also remain, so the save may not replace it with a regular file.
    EXPECT_TRUE(fs::is_symlink(folder / "User" / "Mine.vel"));
}

TEST_F(VelocityEditor, MenuAnswersLoadSaveOrDeleteAndReshow)
{
    WriteProfile("Factory/Linear.vel", Point("0", "0") + Point("1", "1"));
    WriteProfile("User/Mine.vel", Point("0", "1") + Point("1", "0"));
    WriteProfile("User/Other.vel", Point("0", "0.5") + Point("1", "0.5"));
    // No listing was asked for beforehand: building the menu reads both folders itself.
    auto state = browser->BuildMenu();
    ASSERT_EQ(state->items.size(), 3u);
    EXPECT_EQ(state->itemHeight, 52);
    // Menu answers start at 1, because 0 means a dismissed menu, hence the index plus one. The
    // items are read at the time of the call, so the numbers stay right after a deletion.
    const auto userIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < state->items.size(); ++i)
            if (state->items[i]->getName() == juce::String(name))
                return static_cast<int>(i) + 1;
        return -1;
    };

    // A dismissed menu after a press on a cross deletes nothing and comes back.
    state->deleteRequested = true;
    browser->OnMenuResult(state, 0);
    EXPECT_TRUE(fs::exists(folder / "User" / "Mine.vel"));
    EXPECT_FALSE(state->deleteRequested);
    juce::PopupMenu::dismissAllActiveMenus();

    // A factory entry has no cross: nothing is deleted.
    state->deleteRequested = true;
    browser->OnMenuResult(state, userIndex("Linear"));
    EXPECT_TRUE(fs::exists(folder / "Factory" / "Linear.vel"));
    juce::PopupMenu::dismissAllActiveMenus();

    state->deleteRequested = true;
    browser->OnMenuResult(state, userIndex("Mine"));
    EXPECT_FALSE(fs::exists(folder / "User" / "Mine.vel"));
    // The deletion refreshes this same state object, so the answers below are numbered from the
    // two entries left.
    ASSERT_EQ(state->items.size(), 2u);
    juce::PopupMenu::dismissAllActiveMenus();

    // Renumbered: the entries then "Save As" right after them.
    browser->OnMenuResult(state, userIndex("Other"));
    EXPECT_EQ(browser->GetCurrentCurveName(), "Other");
    EXPECT_EQ(browser->GetSaveDialog(), nullptr);
    // With two entries left, 1 and 2 are profiles and 3 is "Save As".
    browser->OnMenuResult(state, 3);
    EXPECT_NE(browser->GetSaveDialog(), nullptr);
}

TEST_F(VelocityEditor, APressOnTheCrossOfAUserEntryAsksForDeletion)
{
    WriteProfile("Factory/Linear.vel", Point("0", "0") + Point("1", "1"));
    WriteProfile("User/Mine.vel", Point("0", "1") + Point("1", "0"));
    auto state = browser->BuildMenu();
    ASSERT_EQ(state->items.size(), 2u);
    // The entries were never shown in a menu, so they have no size yet, and the cross is found
    // from the entry's width.
    for (auto& item : state->items)
        item->setSize(200, 52);
    // Tells the two apart by their flag rather than by their place in the menu.
    auto& factory = *state->items[state->items[0]->IsUser() ? 1 : 0];
    auto& user = *state->items[state->items[0]->IsUser() ? 0 : 1];
    // The right edge of a factory entry and the middle part of a user entry both ask for nothing.
    // Just the press near the user entry's right edge, at 190 of 200, sets the request.
    factory.mouseDown(WidgetTests::MouseAt(factory, {195.0f, 20.0f}));
    user.mouseDown(WidgetTests::MouseAt(user, {150.0f, 20.0f}));
    EXPECT_FALSE(state->deleteRequested);
    user.mouseDown(WidgetTests::MouseAt(user, {190.0f, 20.0f}));
    EXPECT_TRUE(state->deleteRequested);
}

// The entries write with the list button's font.
TEST_F(VelocityEditor, EntriesTakeTheListButtonsFont)
{
    WriteProfile("User/Mine.vel", Point("0", "1") + Point("1", "0"));
    ASSERT_NE(browser->GetListButton(), nullptr);
    auto state = browser->BuildMenu();
    // Stops here on an empty menu, because the lines below read the first entry.
    ASSERT_FALSE(state->items.empty());
    const juce::Font expected = browser->GetListButton()->GetCurrentFont();
    EXPECT_EQ(state->items[0]->GetCurrentFont().getTypefaceName(), expected.getTypefaceName());
    EXPECT_FLOAT_EQ(state->items[0]->GetCurrentFont().getHeight(), expected.getHeight());
}

}  // namespace

} // namespace VelocityCurveEditorTestsLocal
