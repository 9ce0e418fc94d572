// The distortion and reverb screens built from a gui file over fake
// parameters: their bindings and the values they show.
#include "UIEffects/RegisterUIEffects.h"
#include "UIEffects/Screens/DistortionScreen.h"
#include "UIEffects/Screens/ReverbScreen.h"

#include "EffectsTestSupport.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/RootViews.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// Builds one screen per test from a small gui file. The builder and its fake parameters belong to
// the fixture, so values set before Build are there when the screen is made, and the built widgets
// outlive the test body's locals.
class EffectScreens : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
    }
    void TearDown() override { std::remove(path.c_str()); }
    // Gives the widget with that title, or null when none was made; a test casts it to the screen
    // it expects. A second call in the same test overwrites the same path, so TearDown has one
    // file to remove.
    SmartComponent* Build(const std::string& element, const std::string& title)
    {
        path = ::testing::TempDir() + "/fxscreens-" + std::to_string(::getpid()) + "_gui.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"400\" h=\"200\">"
                            << element << "</components></rootnode>\n";
        builder.BuildUI(path, "", false);
        return builder.FindWidget(title);
    }

    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::string path;
};

TEST_F(EffectScreens, TheReverbNeedsBothParametersAndFollowsThem)
{
    // One id is not enough: the screen is refused with a message instead of being built with half
    // its bindings.
    EXPECT_EQ(Build("<reverb-screen title=\"Room\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" param=\"1\"/>", "Room"), nullptr);
    EXPECT_NE(builder.GetLastError().find("needs a size and a fill parameter"), std::string::npos)
        << builder.GetLastError();
    // Set before the build, so the checks below prove that the screen reads both values when it is
    // made, without an update.
    builder.generator.params[1].value = 0.25f;
    builder.generator.params[2].value = 0.5f;
    auto* room = dynamic_cast<Effects::ReverbScreen*>(
        Build("<reverb-screen title=\"Room2\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" color=\"FF336699\">"
              "<multiple_params param=\"1\"/><multiple_params param=\"2\"/></reverb-screen>",
              "Room2"));
    ASSERT_NE(room, nullptr) << builder.GetLastError();
    EXPECT_FLOAT_EQ(room->SizeValue(), 0.25f);
    EXPECT_EQ(room->FillAlpha(), 64);  // 0.5 x 127.5, ties to even
    builder.generator.params[2].value = 0.0f;
    room->UpdateViewFromModel(1);  // any id re-reads both
    EXPECT_EQ(room->FillAlpha(), 0);
}

TEST_F(EffectScreens, TheReverbTellsOfAClickOnPressAndRegistersForTooltips)
{
    // One object plays both parts: the registrar the screens report to while they are built, and
    // the listener for clicks.
    struct Recorder : IParamTooltipRegistrar, ISmartComponentListener
    {
        void RegisterParamTooltip(SmartComponent* component, IViewControlled*, xml_tools::Node*, SShared&) override
        {
            registered.push_back(component);
        }
        void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++clicks; }
        std::vector<SmartComponent*> registered;
        int clicks = 0;
    } recorder;
    // Registration happens during the build, so the registrar must be in place before it.
    builder.GetShared().paramTooltipRegistrar = &recorder;
    auto* room = Build("<reverb-screen title=\"Room\" x=\"0\" y=\"0\" w=\"100\" h=\"60\">"
                       "<multiple_params param=\"1\"/><multiple_params param=\"2\"/></reverb-screen>"
                       "<reverb-screen title=\"Quiet\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" param-tooltip=\"0\">"
                       "<multiple_params param=\"1\"/><multiple_params param=\"2\"/></reverb-screen>",
                       "Room");
    ASSERT_NE(room, nullptr) << builder.GetLastError();
    // Comparing the whole list also catches a screen that registers twice, not just the quiet one
    // slipping in.
    EXPECT_EQ(recorder.registered, std::vector<SmartComponent*>{room}) << "not the one that asks for no tooltip";
    // The recorder is a local and dies before the builder, whose shared state must not keep its
    // address.
    builder.GetShared().paramTooltipRegistrar = nullptr;

    room->AddListener(&recorder);
    // The count is checked after the press and again after the release: the click is told at the
    // press, and the release adds none.
    room->mouseDown(WidgetTests::MouseAt(*room, {5.0f, 5.0f}));
    EXPECT_EQ(recorder.clicks, 1);
    room->mouseUp(WidgetTests::MouseAt(*room, {5.0f, 5.0f}));
    EXPECT_EQ(recorder.clicks, 1);
    // The room lives on in the fixture after the recorder is gone, so the listener is taken off
    // here.
    room->RemoveListener(&recorder);
}

// The gaps and the stroke follow the root view's scale; a screen moved out
// from under a root view keeps the width it had.
TEST_F(EffectScreens, TheDistortionLineWidthFollowsOnlyARootView)
{
    auto* drive = dynamic_cast<Effects::DistortionScreen*>(
        Build("<distortion-screen title=\"Drive\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" param=\"3\"/>", "Drive"));
    ASSERT_NE(drive, nullptr) << builder.GetLastError();
    ViewComp view{"Root"};
    view.GetRenderContext().sizeFactor = 2.0f;
    SmartComponent plain{"Plain"};
    // The parent is remembered because the screen is about to move under two locals. It has to be
    // handed back before they are destroyed.
    juce::Component* owner = drive->getParentComponent();
    view.addAndMakeVisible(drive);
    drive->UpdateLayout();
    EXPECT_FLOAT_EQ(drive->LineWidth(), 6.0f);
    // In JUCE a component has one parent, so adding the screen here takes it out of the root view.
    // The next layout finds no root view above it and keeps the width of 6.
    plain.addAndMakeVisible(drive);
    drive->UpdateLayout();
    EXPECT_FLOAT_EQ(drive->LineWidth(), 6.0f);
    // Returns the screen to where the builder put it or, if it had no parent, at least takes it
    // out of the local one.
    if (owner != nullptr)
        owner->addAndMakeVisible(drive);
    else
        plain.removeChildComponent(drive);
}

TEST_F(EffectScreens, TheDistortionReadsItsDriveAtOnce)
{
    builder.generator.params[3].value = 0.55f;
    auto* drive = dynamic_cast<Effects::DistortionScreen*>(
        Build("<distortion-screen title=\"Drive\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" param=\"3\"/>", "Drive"));
    ASSERT_NE(drive, nullptr) << builder.GetLastError();
    EXPECT_FLOAT_EQ(drive->Value(), 0.55f);
    builder.generator.params[3].value = 0.9f;
    // The element is bound to parameter 3 alone, so 12345 is a foreign id. The screen re-reads its
    // value all the same, without filtering on the id.
    drive->UpdateViewFromModel(12345);
    EXPECT_FLOAT_EQ(drive->Value(), 0.9f);
}
}  // namespace
