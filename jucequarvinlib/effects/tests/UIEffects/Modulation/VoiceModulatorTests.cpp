// The activity display over fake parameters: which indicator a value
// lights, list mode's own indicators, the colours put back when they go
// dark, and nothing while hidden.
#include "UIEffects/Modulation/VoiceModulator.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::VoiceModulator;

// These repeat the active-color and fg-color written into the XML in Build, so both places must
// change together.
constexpr uint32_t kActive = 0xFF2E9BFFu, kDark = 0xFF3A3D46u;

class VoiceModulatorWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // The root goes on the desktop and is made visible because the display ignores reports
        // while it is hidden.
        root.setBounds(0, 0, 300, 100);
        root.addToDesktop(0);
        root.setVisible(true);
    }
    void TearDown() override
    {
        root.removeFromDesktop();
        std::remove(path.c_str());
    }
    // The binding must close the start tag: either param="7" and ">" for one parameter that picks
    // among all indicators, or ">" followed by a list giving each parameter its own indicator.
    VoiceModulator* Build(const std::string& binding, int indicators = 5)
    {
        path = ::testing::TempDir() + "/voicemod-" + std::to_string(::getpid()) + "_gui.xml";
        std::string children;
        for (int i = 0; i < indicators; ++i)
            children += "<smartcomponent title=\"Lamp " + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                        "\" y=\"0\" w=\"16\" h=\"16\" fg-color=\"FF3A3D46\"/>";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"300\" h=\"100\"><voicemodulator title=\"Activity\" x=\"0\" y=\"0\" w=\"300\" "
                               "h=\"20\" active-color=\"FF2E9BFF\" "
                            << binding << children << "</voicemodulator></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        return dynamic_cast<VoiceModulator*>(builder.FindWidget("Activity"));
    }
    void Report(VoiceModulator& view, uint32_t id, float value)
    {
        // The value is stored first, since the update receives only the id.
        builder.generator.params[id].value = value;
        view.UpdateViewFromModel(id);
    }
    uint32_t Colour(int i) { return builder.FindWidget("Lamp " + std::to_string(i))->GetForegroundColour(); }

    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::string path;
};

// A parameter value and the index of the one indicator, out of five, that it must light.
struct Pick
{
    float value;
    int lit;
};

class VoiceModulatorPick : public VoiceModulatorWidget, public ::testing::WithParamInterface<Pick>
{
};

TEST_P(VoiceModulatorPick, OneParameterPicksTheIndicator)
{
    auto* view = Build("param=\"7\">");
    ASSERT_NE(view, nullptr) << builder.GetLastError();
    // Lights indicator 0 first, so that the next report has an earlier one to put back.
    Report(*view, 7, 0.0f);
    Report(*view, 7, GetParam().value);
    // The value is scaled by the last index, 4, and rounded: 0.3 x 4 = 1.2 lights 1, and 1.0
    // lights 4. The other four must be dark.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(view->IsLit(std::size_t(i)), i == GetParam().lit) << i;
    EXPECT_EQ(Colour(GetParam().lit), kActive);
    // No row lights indicator 0, so this looks at the one lit by the first report.
    EXPECT_EQ(Colour(GetParam().lit == 0 ? 1 : 0), kDark) << "the one before put back";
    EXPECT_TRUE(view->isTimerRunning());
    // Called directly, so the test need not wait for the timer that was just found running.
    view->timerCallback();
    EXPECT_FALSE(view->IsLit(std::size_t(GetParam().lit)));
    EXPECT_EQ(Colour(GetParam().lit), kDark);
}

// Halves go away from zero: 0.375 x 4 = 1.5 lights 2.
INSTANTIATE_TEST_SUITE_P(Values, VoiceModulatorPick,
                         ::testing::Values(Pick{0.5f, 2}, Pick{0.375f, 2}, Pick{0.3f, 1}, Pick{1.0f, 4}));

TEST_F(VoiceModulatorWidget, ListModeLightsEachParametersOwnIndicator)
{
    // The order of the list decides the pairing: 10 to 13 belong to indicators 0 to 3, and the
    // fifth lamp has no parameter.
    auto* view = Build("><multiple_params param=\"10\"/><multiple_params param=\"11\"/>"
                       "<multiple_params param=\"12\"/><multiple_params param=\"13\"/>");
    ASSERT_NE(view, nullptr) << builder.GetLastError();
    Report(*view, 13, 1.0f);
    EXPECT_TRUE(view->IsLit(3));
    // Unlike with a single parameter, lighting 1 leaves 3 lit; only the record of the last one
    // moves on.
    Report(*view, 11, 1.0f);
    EXPECT_TRUE(view->IsLit(1));
    EXPECT_EQ(view->LastLit(), 1);
    // 13 is lit but no longer the last: any report puts it out at once, 1 included.
    Report(*view, 13, 1.0f);
    EXPECT_FALSE(view->IsLit(3));
    // The last one stays lit until the timer fires.
    Report(*view, 11, 0.2f);
    // Even a low value of 0.2 does not put it out, which leaves that to the timer.
    EXPECT_TRUE(view->IsLit(1));
    view->timerCallback();
    EXPECT_FALSE(view->IsLit(1));
}

TEST_F(VoiceModulatorWidget, HiddenItChangesNothing)
{
    auto* view = Build("param=\"7\">");
    ASSERT_NE(view, nullptr);
    // The parameter still takes the value 0.5, which would light indicator 2 if the display were
    // visible.
    view->setVisible(false);
    Report(*view, 7, 0.5f);
    EXPECT_FALSE(view->IsLit(2));
}

TEST_F(VoiceModulatorWidget, WithoutIndicatorsItIsRefused)
{
    // The parameter is valid, so the missing child elements are the only reason for the refusal.
    EXPECT_EQ(Build("param=\"7\">", 0), nullptr);
    EXPECT_NE(builder.GetLastError().find("needs at least one indicator"), std::string::npos) << builder.GetLastError();
}

}  // namespace
