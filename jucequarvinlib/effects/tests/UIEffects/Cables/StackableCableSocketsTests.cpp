// Sockets that count their cables, read from a gui file: how many each
// takes, the ring they paint when shown, and the second parameter an input
// needs.
#include "UIEffects/Cables/StackableCableSockets.h"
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
using Effects::StackableCableInput;
using Effects::StackableCableOutput;

// Builds sockets from a small gui file written for the test, then drives the widgets directly.
// Build writes the file, lets FakeBuilder read it and returns the widget with the given title;
// further widgets of the same file are fetched from the builder by title. The connection tests
// count cables through Connect and Disconnect, and the paint test compares single pixels of
// snapshots. SetUp has to run first, since it registers the effects before a gui file is read.
class StackableSockets : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
    }
    void TearDown() override { std::remove(path.c_str()); }
    // Returns null when no widget has the title, which is also how a refused element shows; the
    // reason is then in the builder's last error. The process id in the file name keeps test
    // processes that run side by side from overwriting each other's file.
    SmartComponent* Build(const std::string& element, const std::string& title)
    {
        path = ::testing::TempDir() + "/stackable-" + std::to_string(::getpid()) + "_gui.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before BuildUI opens it.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"200\" h=\"100\">"
                            << element << "</components></rootnode>\n";
        builder.BuildUI(path, "", false);
        return builder.FindWidget(title);
    }

    // Declared before the builder, which keeps its address; members are destroyed in reverse
    // order, so the root outlives the builder.
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::string path;
};

TEST_F(StackableSockets, OutputsStackUpToTheirMaximumAndInputsTakeOne)
{
    // The maximum is written as a sum to show that the attribute is evaluated: 1+2 allows three
    // cables.
    auto* out = dynamic_cast<StackableCableOutput*>(
        Build("<stackable_cableoutput title=\"Out\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" out-target=\"LFO\" "
              "stack-max=\"1+2\" cable-color=\"FF2E9BFF\"/>"
              "<stackable_cableoutput title=\"One\" x=\"0\" y=\"30\" w=\"40\" h=\"20\" out-target=\"Env\"/>"
              "<stackable_cableinput title=\"In\" x=\"50\" y=\"0\" w=\"40\" h=\"20\" none-index=\"0\">"
              "<multiple_params param=\"4\"/><multiple_params param=\"9\"/></stackable_cableinput>",
              "Out"));
    ASSERT_NE(out, nullptr) << builder.GetLastError();
    EXPECT_EQ(out->target, "LFO");
    EXPECT_EQ(out->cableColour, 0xFF2E9BFFu);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(out->CanConnect());
        // Connect returns the place of the new cable in the stack, counted from 0: here 0, 1 and
        // 2.
        EXPECT_EQ(out->Connect(), k);
    }
    EXPECT_FALSE(out->CanConnect());
    out->Disconnect();
    EXPECT_EQ(out->GetNbConnections(), 2);

    auto* one = dynamic_cast<StackableCableOutput*>(builder.FindWidget("One"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Connect(), 0);
    EXPECT_FALSE(one->CanConnect()) << "one cable without stack-max";

    auto* in = dynamic_cast<StackableCableInput*>(builder.FindWidget("In"));
    ASSERT_NE(in, nullptr);
    // The order of the multiple_params elements decides: the first becomes parameterId, the second
    // secondParameterId.
    EXPECT_EQ(in->parameterId, 4);
    EXPECT_EQ(in->secondParameterId, 9u);
    EXPECT_EQ(in->Connect(), 0);
    // Connecting an input that is already taken neither stacks nor fails: it gives place 0 again
    // and the count stays at 1.
    EXPECT_EQ(in->Connect(), 0);
    EXPECT_EQ(in->GetNbConnections(), 1);
    EXPECT_FALSE(in->CanConnect());
    in->Disconnect();
    EXPECT_TRUE(in->CanConnect());
}

TEST_F(StackableSockets, AShownSocketPaintsARingAndNothingElse)
{
    auto* in = dynamic_cast<StackableCableInput*>(
        Build("<stackable_cableinput title=\"In\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" bg-color=\"FFFFFFFF\">"
              "<multiple_params param=\"4\"/><multiple_params param=\"9\"/></stackable_cableinput>",
              "In"));
    ASSERT_NE(in, nullptr) << builder.GetLastError();
    // Each call paints the socket afresh, so a changed flag shows in the next shot.
    const auto shot = [&] { return in->createComponentSnapshot(in->getLocalBounds(), false, 1.0f); };
    EXPECT_EQ(shot().getPixelAt(20, 3).getAlpha(), 0) << "hidden ring, and no background";
    in->shown = true;
    // The square from (20 - 6.67, 10 - 6.67), side 13.33, stroked 1.6 wide.
    const juce::Colour ring = shot().getPixelAt(20, 3);
    // The top edge of the square is at 3.33 and its stroke covers 2.53 to 4.13, so pixel row 3
    // lies wholly inside it.
    EXPECT_GT(ring.getAlpha(), 60);
    EXPECT_GT(ring.getRed(), 200);
    EXPECT_EQ(shot().getPixelAt(20, 10).getAlpha(), 0) << "hollow";
    EXPECT_EQ(shot().getPixelAt(2, 10).getAlpha(), 0);
    in->highlighted = true;
    EXPECT_GT(shot().getPixelAt(20, 3).getGreen(), ring.getGreen() + 40) << "lighter when highlighted";
}

TEST_F(StackableSockets, AnInputNeedsTwoParameters)
{
    // A plain param attribute binds one parameter only, which is one short for an input.
    EXPECT_EQ(Build("<stackable_cableinput title=\"In\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" param=\"4\"/>", "In"), nullptr);
    EXPECT_NE(builder.GetLastError().find("needs two parameters"), std::string::npos) << builder.GetLastError();
}

}  // namespace
