#include "actions/OutputHWDisplay.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace ActionTests;

namespace
{

class HardwareDisplayTest : public ::testing::Test
{
protected:
    HardwareDisplayTest()
    {
        mode = host.Add("Mode", 1, {"Low", "Mid", "High"});
        attack = host.Add("Attack", 2);
        host.Descriptor(attack).mUnit = "s-ms";
        host.Descriptor(attack).mMapping.mMin = 0.f;
        host.Descriptor(attack).mMapping.mMax = 2.f;
        host.Descriptor(attack).mMapping.mPrecision = 2;
        longName = host.Add("A Very Long Parameter", 3);
        hidden = host.Add("Hidden", 0x80000000u | 4);
        macro = host.Add("Macro 1", 5);
        OutputHWDisplay::Services services;
        services.isMappedParam = [this](uint32_t id) { return id == macro; };
        services.mappedParamName = [](uint32_t) { return std::string("Macro 1"); };
        services.uniqueDestination = [this](uint32_t, uint32_t& destination) {
            destination = macroTarget;
            return macroTarget != kInvalidParamId;
        };
        services.showOnHardware = [this](const std::string& text) { shownOnHardware.push_back(text); };
        display = std::make_unique<OutputHWDisplay>(host, std::move(services));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TestHost host;
    uint32_t mode, attack, longName, hidden, macro;
    uint32_t macroTarget = kInvalidParamId;
    std::unique_ptr<OutputHWDisplay> display;
    std::vector<std::string> shownOnHardware;
};

TEST_F(HardwareDisplayTest, DiscreteParametersShowTheirItem)
{
    display->ShowParameterValue(mode, 0.5f);
    EXPECT_EQ(display->GetHeaderText(), "Mode:\nMid");
    EXPECT_EQ(display->GetStatusText(), "Mode Mid");
    EXPECT_TRUE(display->HasNameChanged());
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kLastShowTimer));
}

TEST_F(HardwareDisplayTest, ContinuousValuesUseTheMappingAndTheShortUnit)
{
    display->ShowParameterValue(attack, 0.25f);
    EXPECT_EQ(display->GetValueText(), "0.50 s");
    EXPECT_EQ(display->GetStatusText(), "Attack 0.50 s");
}

TEST_F(HardwareDisplayTest, LongNamesFillTheFirstLineWithoutColon)
{
    display->ShowParameterValue(longName, 0.f);
    EXPECT_EQ(display->GetHeaderText().substr(0, 16), "A Very Long Para");
    EXPECT_EQ(display->GetHeaderText().find(":\n"), std::string::npos);
    EXPECT_EQ(display->GetStatusText().rfind("A Very Long Parameter ", 0), 0u);
}

TEST_F(HardwareDisplayTest, HiddenMainParametersShowNothing)
{
    display->ShowParameterValue(hidden, 1.f);
    EXPECT_TRUE(display->GetHeaderText().empty());
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
}

TEST_F(HardwareDisplayTest, MacrosShowTheirDestinationOrUnassigned)
{
    display->ShowParameterValue(macro, 0.5f);
    EXPECT_EQ(display->GetHeaderText(), "Unassigned");
    macroTarget = mode;
    display->ShowParameterValue(macro, 1.f);
    EXPECT_EQ(display->GetHeaderText(), "Macro 1:\nHigh");
}

TEST_F(HardwareDisplayTest, BothTimersSendTheTextToTheHardwareAndStop)
{
    display->ShowParameterValue(mode, 0.5f);
    display->timerCallback(OutputHWDisplay::kFirstShowTimer);
    display->timerCallback(OutputHWDisplay::kLastShowTimer);
    EXPECT_EQ(shownOnHardware, (std::vector<std::string>{"Mode:\nMid", "Mode:\nMid"}));
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kLastShowTimer));
}

} // namespace
