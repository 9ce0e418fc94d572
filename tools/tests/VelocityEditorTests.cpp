// The velocity curve window through the bundle: a factory profile chosen
// from the PROFILES menu changes how loud a soft note plays, and a curve
// saved as a user profile loads back the same.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace VelocityEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

constexpr int kBlock = 256;
// The part page sits at (0, 368); its "EDIT VEL" tab is at (198, 161). The
// window (420 x 328) lies at (330, 6) on the page, right of the tab, its
// browser at (24, 58) inside, under the title bar: the list button at
// (262, 0) and the 200 x 180 editor at (39, 11) of the browser.
const juce::Point<int> kVelTab{198 + 34, 368 + 161 + 7};
const juce::Point<int> kBrowser{330 + 24, 368 + 6 + 58};
const juce::Point<int> kListButton = kBrowser + juce::Point<int>(262 + 52, 12);
const juce::Point<int> kEditor = kBrowser + juce::Point<int>(39, 11);
const char* const kCurveParams[] = {"Part 1 Velocity Curve Points", "Part 1 Velocity Curve X2",
                                    "Part 1 Velocity Curve Y2", "Part 1 Velocity Curve X3",
                                    "Part 1 Velocity Curve Y3"};

double Energy(const juce::AudioBuffer<float>& audio)
{
    double energy = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* samples = audio.getReadPointer(channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            energy += double(samples[i]) * samples[i];
    }
    return energy;
}

class VelocityWindow : public DataHomeEditorTest
{
protected:
    void Open()
    {
        OpenFocused();
        ClickAt(kVelTab, 100, 500);
    }
    juce::AudioBuffer<float> SoftNote()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(20)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.3);
        return Render(*instance, note, 0.5, kBlock);
    }
    // The menu's entries in the order it shows them: the factory folder's.
    std::vector<std::string> FactoryOrder() const
    {
        std::vector<std::string> names;
        const fs::path folder = fs::path(SOLVANE_TEST_BUNDLE) / "Contents" / "Resources" / "vel_profiles" / "Factory";
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".vel")
                names.push_back(entry.path().stem().string());
        return names;
    }
    // Opens the menu and picks its entry by the keyboard (1 = the first curve).
    void Choose(int entry)
    {
        ClickAt(kListButton, 100, 500);
        for (int i = 0; i < entry; ++i)
        {
            ASSERT_TRUE(Xdotool({"key", "Down"}));
            PumpMessages(80);
        }
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpMessages(500);
    }
    std::vector<float> Curve()
    {
        std::vector<float> values;
        for (const char* name : kCurveParams)
            values.push_back(Param(name).getValue());
        return values;
    }
    fs::path UserProfiles() const
    {
        return fs::path(mDataHome.getFullPathName().toStdString()) / "Quarvin" / "Solvane X3" / "vel_profiles" /
               "User";
    }
};

TEST_F(VelocityWindow, TheSoftProfileMakesASoftNoteLouder)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    Param("Part 1 Velocity Sensitivity").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    SoftNote();  // the first note after loading settles the voices
    const double linear = Energy(SoftNote());
    ASSERT_GT(linear, 0.0);

    Open();
    const auto order = FactoryOrder();
    const auto soft = std::find(order.begin(), order.end(), "Soft");
    ASSERT_NE(soft, order.end());
    Choose(static_cast<int>(soft - order.begin()) + 1);
    // Soft holds four points: the count parameter says 4 of 8.
    EXPECT_NEAR(Param("Part 1 Velocity Curve Points").getValue(), 0.5f, 1e-4f);
    EXPECT_NEAR(Param("Part 1 Velocity Curve Y2").getValue(), 0.5f, 0.01f);

    // Drawn: the line from the first point (centre 20, 160) to the second (60, 90).
    juce::Colour line;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kEditor.x + 40, kEditor.y + 125, line));
    EXPECT_GT(line.getRed(), 180) << line.toString();
    EXPECT_GT(line.getRed(), line.getBlue() + 80) << line.toString();
    juce::Colour clear;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kEditor.x + 150, kEditor.y + 150, clear));
    EXPECT_LT(clear.getRed(), 0x40) << clear.toString();

    const double soft_ = Energy(SoftNote());
    // Velocity 20 plays as about twice as loud: four times the energy.
    EXPECT_GT(soft_, linear * 2.5) << linear << " then " << soft_;
}

TEST_F(VelocityWindow, ACurveSavedAsAUserProfileLoadsBackTheSame)
{
    Open();
    const auto order = FactoryOrder();
    const auto hard = std::find(order.begin(), order.end(), "Hard");
    ASSERT_NE(hard, order.end());
    Choose(static_cast<int>(hard - order.begin()) + 1);
    const auto saved = Curve();
    ASSERT_NEAR(saved[0], 0.5f, 1e-4f);

    // "Save As" follows the curves; the dialog takes the name and Return.
    Choose(static_cast<int>(order.size()) + 1);
    PumpMessages(300);
    unsigned long dialog = 0;
    const juce::Rectangle<int> box = WindowOnScreen("Save current velocity curve", dialog);
    ASSERT_FALSE(box.isEmpty()) << "no save dialog";
    // The name field, under the two lines of the question; it holds the loaded name.
    ASSERT_TRUE(Xdotool({"mousemove", juce::String(box.getX() + 300), juce::String(box.getY() + 98)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Mine"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(500);
    ASSERT_TRUE(fs::exists(UserProfiles() / "Mine.vel")) << UserProfiles();

    const auto linear = std::find(order.begin(), order.end(), "Linear");
    ASSERT_NE(linear, order.end());
    Choose(static_cast<int>(linear - order.begin()) + 1);
    ASSERT_NE(Curve(), saved);
    // The user entry follows the factory ones.
    Choose(static_cast<int>(order.size()) + 1);
    const auto loaded = Curve();
    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR(loaded[i], saved[i], 1e-5f) << kCurveParams[i];
}

}  // namespace

} // namespace VelocityEditorTestsLocal
