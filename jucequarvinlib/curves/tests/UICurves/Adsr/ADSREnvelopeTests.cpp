// The ADSR editor built from a gui file over fake parameters: its geometry,
// the values and edit gestures of a drag, its status and its painting.
#include "UICurves/Adsr/ADSREnvelope.h"

#include "CurvesTestSupport.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

enum : uint32_t
{
    kAttack = 1,
    kDecay,
    kSustain,
    kRelease,
    kDelay,
    kEdited
};

class Adsr : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const uint32_t id : std::initializer_list<uint32_t>{kAttack, kDecay, kRelease, kDelay, 11u, 12u, 14u})
            ui.builder.generator.params[id].value = 1.0f;
        ui.builder.generator.params[kSustain].value = 0.5f;
        ui.builder.generator.params[13].value = 0.5f;
        ASSERT_TRUE(ui.Build("adsr_gui.xml")) << ui.builder.GetLastError();
        env = ui.Find<ADSREnvelope>("Env");
        plain = ui.Find<ADSREnvelope>("Plain");
        ASSERT_NE(env, nullptr);
        ASSERT_NE(plain, nullptr);
        for (auto& [id, param] : ui.builder.generator.params)
            param.log.clear();
    }
    juce::Point<int> Centre(ADSREnvelope* e, int i) { return e->GetPoint(i)->GetCentre(); }
    // A time at its top on the 400-pixel editor with a delay: a quarter of
    // the width inside the insets.
    int Segment() const { return (400 - 2 * env->EdgeInset()) / 4; }
    // Press, drag by (dx, dy) and release point i as the mouse would.
    void Drag(ADSREnvelope* e, int i, int dx, int dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Press(e, i);
        MoveBy(e, i, dx, dy, mods);
        e->GetPoint(i)->mouseUp(Moved(e, i, dx, dy, mods));
    }
    void Press(ADSREnvelope* e, int i)
    {
        auto* point = e->GetPoint(i);
        point->mouseDown(WidgetTests::MouseAt(*point, Grip(point)));
    }
    void MoveBy(ADSREnvelope* e, int i, int dx, int dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        e->GetPoint(i)->mouseDrag(Moved(e, i, dx, dy, mods));
    }
    static juce::Point<float> Grip(juce::Component* point)
    {
        return {point->getWidth() / 2.0f, point->getHeight() / 2.0f};
    }
    // A drag event (dx, dy) away from where the press on point i was.
    static juce::MouseEvent Moved(ADSREnvelope* e, int i, int dx, int dy, juce::ModifierKeys mods)
    {
        auto* point = e->GetPoint(i);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down = Grip(point);
        const juce::Point<float> to = down + juce::Point<float>(float(dx), float(dy));
        return juce::MouseEvent(source, to, mods, 1.0f, 0, 0, 0, 0, point, point, now, down, now, 1, false);
    }
    std::vector<std::string>& Log(uint32_t id) { return ui.builder.generator.params[id].log; }
    float Value(uint32_t id) { return ui.builder.generator.params[id].value; }

    CurvesTests::BuiltInterface ui;
    ADSREnvelope* env = nullptr;
    ADSREnvelope* plain = nullptr;
};

TEST_F(Adsr, TimesAtTheirTopFillTheWidthSegmentBySegment)
{
    // 400 wide with a delay: four equal segments between the insets, which
    // keep a point's hover circle inside the editor.
    EXPECT_EQ(env->GetSegmentCount(), 4);
    const int inset = env->EdgeInset();
    EXPECT_EQ(inset, DraggablePoint::Reach(64, false));
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(Centre(env, k).x, inset + k * Segment()) << k;
    // Sustain 0.5 of the levels between the insets.
    EXPECT_EQ(Centre(env, 3).y, 200 - (inset + (200 - 2 * inset) / 2));
    EXPECT_EQ(env->GetPoint(3)->getWidth(), 64);
}

TEST_F(Adsr, WithoutDelayTheFirstPointHidesAndTheSustainLineTakesItsShare)
{
    // 300 wide, three segments and a sustain line of one segment width:
    // 100 for the line, (300 - 100 - both insets) / 3 for each time at its top.
    EXPECT_EQ(plain->GetSegmentCount(), 3);
    EXPECT_FLOAT_EQ(plain->GetSustainLength(), 100.0f);
    EXPECT_FALSE(plain->GetPoint(1)->isVisible());
    EXPECT_FALSE(plain->GetPoint(0)->isVisible());
    EXPECT_TRUE(plain->GetPoint(4)->isVisible());
    const int inset = plain->EdgeInset();
    const int segment = (300 - 100 - 2 * inset) / 3;
    EXPECT_EQ(Centre(plain, 1).x, inset);
    EXPECT_EQ(Centre(plain, 2).x, inset + segment);
    EXPECT_EQ(Centre(plain, 3).x, inset + 2 * segment);
    EXPECT_EQ(Centre(plain, 4).x, inset + 3 * segment + 100);
    EXPECT_EQ(Centre(plain, 4).x, 300 - inset) << "the release end draws whole at the right";
}

TEST_F(Adsr, MissingRequiredParameterRefusesTheEditor)
{
    CurvesTests::BuiltInterface broken;
    EXPECT_FALSE(broken.Build("adsr_missing_gui.xml"));
    EXPECT_NE(broken.builder.GetLastError().find("Missing required parameter"), std::string::npos)
        << broken.builder.GetLastError();
}

TEST_F(Adsr, DragIsOneEditGesturePerParameter)
{
    ui.builder.generator.Change(kRelease, 0.5f);
    const int start = Centre(env, 3).x;
    const int s = Segment();
    ASSERT_EQ(Centre(env, 4).x, start + s / 2);
    Drag(env, 4, -30, 0);
    EXPECT_EQ(Log(kRelease).front(), "begin");
    EXPECT_EQ(Log(kRelease).back(), "end");
    ASSERT_EQ(Log(kRelease).size(), 3u);
    // What is left of the segment's pixels, as a part of the top.
    EXPECT_NEAR(Value(kRelease), static_cast<float>(s / 2 - 30) / static_cast<float>(s), 1e-4f);
    EXPECT_NEAR(Centre(env, 4).x, start + s / 2 - 30, 1);
    // The pressed point is reported first, in a gesture of its own.
    EXPECT_EQ(Log(kEdited), (std::vector<std::string>{"begin", "set 1.000000", "end"}));
}

TEST_F(Adsr, DraggingTheSustainPointWritesDecayAndLevel)
{
    const int s = Segment();
    Drag(env, 3, -s / 2, 40);
    EXPECT_NEAR(Value(kDecay), static_cast<float>(s - s / 2) / static_cast<float>(s), 1e-4f);
    EXPECT_LT(Value(kSustain), 0.5f);
    EXPECT_EQ(Log(kSustain).front(), "begin");
    EXPECT_EQ(Log(kSustain).back(), "end");
    EXPECT_EQ(Log(kAttack).size(), 0u);
    // Without shift the later points follow the shorter decay.
    EXPECT_EQ(Centre(env, 4).x, Centre(env, 3).x + s);
}

TEST_F(Adsr, ShiftDragKeepsBothNeighbouringSegmentsWithinOneWidth)
{
    ui.builder.generator.Change(kAttack, 0.5f);
    ui.builder.generator.Change(kDecay, 0.5f);
    const int s = Segment();
    const int first = Centre(env, 1).x;
    ASSERT_EQ(Centre(env, 2).x, first + s / 2);
    const int bound = Centre(env, 3).x;
    ASSERT_EQ(bound, first + 2 * (s / 2));
    const int end = Centre(env, 4).x;
    Drag(env, 2, 300, 0, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // Point 3 is the bound: the attack takes the whole of the decay's run.
    EXPECT_NEAR(Value(kAttack), static_cast<float>(bound - first) / static_cast<float>(s), 1e-4f);
    EXPECT_NEAR(Value(kDecay), 0.0f, 1e-4f);
    EXPECT_EQ(Centre(env, 2).x, bound);
    EXPECT_EQ(Centre(env, 4).x, end);  // later points stay
    for (const uint32_t id : std::initializer_list<uint32_t>{kAttack, kDecay})
    {
        EXPECT_EQ(Log(id).front(), "begin") << id;
        EXPECT_EQ(Log(id).back(), "end") << id;
    }
}

TEST_F(Adsr, StatusSlotAnswersOnlyItsOwnNumber)
{
    SSignalSlotEntry slot;
    ASSERT_TRUE(env->GetSlot("adsrenvelope_status", slot));
    auto status = boost::any_cast<std::function<void(int, int)>>(slot.value);
    status(1, 1);  // envelope "index" 1 answers number 0
    EXPECT_EQ(env->GetStatus(), ADSREnvelope::kActive);
    status(0, 1);
    EXPECT_EQ(env->GetStatus(), ADSREnvelope::kDimmed);
    EXPECT_FALSE(env->GetPoint(3)->isVisible());
    const auto c = Centre(env, 3);
    EXPECT_FALSE(env->hitTest(c.x, c.y));
    status(0, 3);
    EXPECT_TRUE(env->hitTest(c.x, c.y));
    EXPECT_FALSE(env->hitTest(c.x, c.y - 40));
    // An editor without "index" answers number -2.
    ASSERT_TRUE(plain->GetSlot("adsrenvelope_status", slot));
    boost::any_cast<std::function<void(int, int)>>(slot.value)(-2, 0);
    EXPECT_EQ(plain->GetStatus(), ADSREnvelope::kBackground);
}

// A block selector tells the editor around a re-targeting: the values that
// arrive meanwhile place the points once, at the end, and a drag that was
// under way ends its gesture on the parameters it began with.
TEST_F(Adsr, BlockChangeEndsTheOpenDragAndPlacesThePointsAtItsEnd)
{
    SSignalSlotEntry slot;
    ASSERT_TRUE(env->GetSlot("UpdatingParamBlock", slot));
    auto updating = boost::any_cast<std::function<void(int)>>(slot.value);
    ui.builder.generator.Change(kRelease, 0.5f);
    const int start = Centre(env, 3).x;
    const int s = Segment();
    ASSERT_EQ(Centre(env, 4).x, start + s / 2);

    Press(env, 4);
    MoveBy(env, 4, -10, 0);
    ASSERT_EQ(Log(kRelease).front(), "begin");
    const float dragged = Value(kRelease);

    updating(1);
    EXPECT_EQ(Log(kRelease).back(), "end") << "the gesture closes before the ids move";
    ui.builder.generator.Change(kRelease, 0.25f);
    EXPECT_EQ(Centre(env, 4).x, start + static_cast<int>(dragged * static_cast<float>(s)))
        << "no point moves during the change";
    updating(0);
    EXPECT_EQ(Centre(env, 4).x, start + static_cast<int>(0.25f * static_cast<float>(s)));

    // The rest of that drag writes nothing, and the release ends no gesture twice.
    Log(kRelease).clear();
    MoveBy(env, 4, -30, 0);
    env->GetPoint(4)->mouseUp(Moved(env, 4, -30, 0, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(Log(kRelease).empty());
    EXPECT_FLOAT_EQ(Value(kRelease), 0.25f);
    // The next press drags again.
    Drag(env, 4, -25, 0);
    EXPECT_NEAR(Value(kRelease), 0.0f, 1e-4f);
}

TEST_F(Adsr, PaintsTheCurveWithItsFillBelow)
{
    plain->SetStatus(ADSREnvelope::kActive);
    const juce::Image image = plain->createComponentSnapshot(plain->getLocalBounds(), false, 1.0f);
    // On the sustain line, half way between the insets: red.
    const int inset = plain->EdgeInset();
    const auto line = image.getPixelAt(200, 100 - (inset + (100 - 2 * inset) / 2));
    EXPECT_GT(line.getRed(), 200);
    EXPECT_LT(line.getGreen(), 60);
    // "fill-below" is off on this one: under the line stays clear.
    EXPECT_EQ(image.getPixelAt(200, 95).getAlpha(), 0);
}

}  // namespace
