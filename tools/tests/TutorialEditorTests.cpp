// A guided tour through the built plug-in: the first-start offer opens the
// tutorials, a tour starts from the list and darkens the page except its
// step's zone, and its Close button gives the page back.
#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace Quarvin::Tools;

// Page coordinates at 100 %: the offer and the warning are centred, the
// tutorials window too; the step box sits at the lower right.
const juce::Point<int> kOfferYes{320, 434};
const juce::Point<int> kOfferInside{205, 425};
const juce::Point<int> kTutorialsWindowInside{232, 536};
const juce::Point<int> kWarningOk{320, 442};
// Inside the warning, beside the tutorials window.
const juce::Point<int> kWarningInside{205, 430};
const juce::Point<int> kStepBoxInside{740, 440};
const juce::Point<int> kStepClose{705, 676};
// Outside every zone of the tour's first step, and inside its master zone.
const juce::Point<int> kDarkened{420, 640};
const juce::Point<int> kInZone{30, 180};
constexpr juce::uint32 kPanel = 0xFF1B1D22u;

class Tutorials : public DataHomeEditorTest
{
protected:
    // The tour is still to be offered.
    void PrepareDataHome() override
    {
        const auto folder = DataHomePath() / "Quarvin" / "Solvane X3" / "tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.pref.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
               "  <gui name=\"StartTutoOnLaunch\" value=\"1.000000\"/>\n</rootnode>\n";
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    bool Shows(juce::Point<int> at) { return Pixel(at) == juce::Colour(kPanel); }
    bool TourShown() { return Shows(kStepBoxInside); }
    // Polls: windows and popups fade in.
    bool WaitUntilShown(juce::Point<int> at, bool shown = true)
    {
        for (int i = 0; i < 40; ++i)
        {
            if (Shows(at) == shown)
                return true;
            PumpMessages(50);
        }
        return false;
    }
};

TEST_F(Tutorials, TheFirstStartOfferOpensTheToursAndATourDarkensThePageAroundItsStep)
{
    OpenWindow(800);
    ASSERT_TRUE(WaitUntilShown(kOfferInside)) << "the first start offers the tour";
    ClickAt(kOfferYes, 200, 600);
    ASSERT_TRUE(WaitUntilShown(kTutorialsWindowInside)) << "the tutorials window opened";
    // The first tour's title, under the list's title and its category; the
    // text's height decides the row, so the nearby rows are tried in turn.
    bool askedToConfirm = false;
    for (const int y : {327, 322, 332, 337})
    {
        ClickAt({300, y}, 100, 600);
        if (WaitUntilShown(kStepBoxInside))
            break;
        // A modified preset is first confirmed.
        if (Shows(kWarningInside))
        {
            askedToConfirm = true;
            ClickAt(kWarningOk, 100, 800);
            if (WaitUntilShown(kStepBoxInside))
                break;
        }
    }
    ASSERT_TRUE(TourShown()) << "the step box shows";
    // Nothing was edited since the start: the preset the instance started with
    // is not modified, so the tour starts without asking.
    EXPECT_FALSE(askedToConfirm);
    const juce::Colour darkened = Pixel(kDarkened);
    const juce::Colour zone = Pixel(kInZone);
    ClickAt(kStepClose, 100, 800);
    ASSERT_TRUE(WaitUntilShown(kStepBoxInside, false)) << "Close ends the tour";
    const juce::Colour page = Pixel(kDarkened);
    // About half as bright outside the zones, unchanged inside them.
    EXPECT_NEAR(darkened.getBrightness(), page.getBrightness() * 0.5f, 0.08f)
        << darkened.toString() << " over " << page.toString();
    EXPECT_EQ(zone, Pixel(kInZone));
}

}  // namespace
