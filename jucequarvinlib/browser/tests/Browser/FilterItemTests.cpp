// The filter item: its frame geometry, a frame that ignores the pressed
// state, none while disabled, and the editable flag of its element.

#include "Browser/FilterItem.h"

#include "BuildFromText.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace FilterItemTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;
// The widget, not the preset query's filter item of the same name.
using Quarvin::JuceQuarvinLib::Browser::FilterItem;

namespace
{

// The size and wanted corner passed to the frame, and the radius it must end up with. The frame is
// inset by half a pixel on each side, which leaves w - 1 by h - 1. The radius is the smallest of
// corner - 0.5 and half of either inset side: 20 x 10 with corner 8 gives min(7.5, 9.5, 4.5) =
// 4.5.
struct FrameCase
{
    float w, h, corner;
    float radius;
};

class FilterItemFrameTests : public ::testing::TestWithParam<FrameCase>
{
};

// Calls the drawing method directly on a cleared image, so what is painted comes from the frame
// alone and not from the item's background or text.
juce::Image Frame(FilterItem& item, bool pressed)
{
    juce::Image image(juce::Image::ARGB, 40, 24, true);
    juce::Graphics g(image);
    item.DrawRoundedShape(g, juce::Colour(0xFFE0E0E0u), juce::Colour(0xFF404040u), pressed, 0.f, 0.f, 40.f, 24.f, 8.f);
    return image;
}

// Counts the pixels that are not fully transparent, which tells a drawn frame from an untouched
// image.
int Painted(const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

} // namespace

TEST_P(FilterItemFrameTests, TheRadiusIsBoundByTheInsetSize)
{
    const FrameCase& c = GetParam();
    // The offset of 2, 3 is unlike the size, so a mixed-up position shows: the left edge is 2 +
    // 0.5 and the bottom 3 + 0.5 + h - 1. The control distance follows the bound radius, not the
    // wanted corner.
    const FilterItemFrame f = FilterItemFrame::Of(2.f, 3.f, c.w, c.h, c.corner);
    EXPECT_FLOAT_EQ(f.mRadius, c.radius);
    EXPECT_FLOAT_EQ(f.mControl, 0.45f * c.radius);
    EXPECT_FLOAT_EQ(f.mLeft, 2.5f);
    EXPECT_FLOAT_EQ(f.mBottom, 3.5f + c.h - 1.f);
}

// One case for each limit of the radius: the height, the corner itself, and the width.
INSTANTIATE_TEST_SUITE_P(Sizes, FilterItemFrameTests,
                         ::testing::Values(FrameCase{20.f, 10.f, 8.f, 4.5f}, FrameCase{40.f, 30.f, 4.f, 3.5f},
                                           FrameCase{9.f, 30.f, 8.f, 4.f}));

TEST(FilterItemTests, PressedDrawsTheSameFrameAndDisabledDrawsNone)
{
    juce::Component parent;
    FilterItem item("Bass", false);
    parent.addAndMakeVisible(item);
    const juce::Image released = Frame(item, false);
    const juce::Image pressed = Frame(item, true);
    // Guards the comparison below, which two empty images would pass as well.
    ASSERT_GT(Painted(released), 40);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(released.getPixelAt(x, y).getARGB(), pressed.getPixelAt(x, y).getARGB()) << x << "," << y;
    EXPECT_EQ(released.getPixelAt(20, 0).getRed(), 0xE0) << "the top edge is the light colour";
    // A JUCE component counts as disabled when a parent is, so the item itself is never switched
    // off here.
    parent.setEnabled(false);
    EXPECT_EQ(Painted(Frame(item, false)), 0) << "inside a disabled component";
    parent.removeChildComponent(&item);
}

TEST(FilterItemTests, OnlyAnEditableItemEditsItsLabel)
{
    // The two elements differ in the editable attribute; without it an item is not editable.
    BuiltText built("<filteritem title=\"Plain\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" text=\"Bass\"/>"
                    "<filteritem title=\"Named\" x=\"0\" y=\"30\" w=\"80\" h=\"20\" editable=\"1\" text=\"Mine\"/>");
    auto* plain = built.Find<FilterItem>("Plain");
    auto* named = built.Find<FilterItem>("Named");
    ASSERT_TRUE(plain && named) << built.GetError();
    EXPECT_FALSE(plain->IsEditable());
    EXPECT_TRUE(named->IsEditable());
    EXPECT_EQ(plain->GetFullText(), "Bass");
}

// The state is set through SetToggleState, without a mouse event. The second call with true
// changes nothing and must emit neither signal, hence one entry for each direction.
TEST(FilterItemTests, AClickTogglesAndTellsWhichWay)
{
    BuiltText built("<filteritem title=\"Liked\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" text=\"LIKED\"/>");
    auto* item = built.Find<FilterItem>("Liked");
    ASSERT_NE(item, nullptr) << built.GetError();
    std::string heard;
    for (const char* name : {"ToggleOn", "ToggleOff"})
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(item->GetSignal(name, entry)) << name;
        // The cast throws unless the signature is exactly the one the item stored. The name is
        // captured by value because the loop variable changes before the signal fires.
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&heard, name] {
            heard += std::string(name) + " ";
        });
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry changed;
    ASSERT_TRUE(item->GetSignal("ToggleStateChanged", changed));
    std::vector<int> states;
    // This signal carries the new state as an int, 1 for on and 0 for off, where the two above
    // have no argument.
    boost::any_cast<boost::signals2::signal<void(int)>*>(changed.value)->connect([&](int on) { states.push_back(on); });
    item->SetToggleState(true);
    item->SetToggleState(true);
    item->SetToggleState(false);
    EXPECT_EQ(heard, "ToggleOn ToggleOff ");
    EXPECT_EQ(states, (std::vector<int>{1, 0})) << "only changes are told";
}

// Both items have a black background and the same corners; only the outline colour differs. The
// pixel read is the middle of the top edge, away from the rounded corners.
TEST(FilterItemTests, TheFrameIsPaintedOnScreenWhenTheItemHasAnOutlineColour)
{
    BuiltText built("<filteritem title=\"Lit\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" bg-color=\"FF000000\""
                    " grad-outline-color=\"FFE0E0E0\" rounded-corners=\"a\" rounded-corners-size=\"4\"/>"
                    "<filteritem title=\"Flat\" x=\"0\" y=\"30\" w=\"80\" h=\"20\" bg-color=\"FF000000\""
                    " rounded-corners=\"a\" rounded-corners-size=\"4\"/>");
    auto* lit = built.Find<FilterItem>("Lit");
    auto* flat = built.Find<FilterItem>("Flat");
    ASSERT_TRUE(lit && flat) << built.GetError();
    const auto topMiddle = [](FilterItem& item) {
        return item.createComponentSnapshot(item.getLocalBounds(), false, 1.f).getPixelAt(40, 0);
    };
    // The limits leave room for blending of the edge with the black background: the outline's red
    // is 0xE0, the background's 0.
    EXPECT_GT(topMiddle(*lit).getRed(), 0x80) << "the light top edge";
    EXPECT_LT(topMiddle(*flat).getRed(), 0x40) << "no outline colour, no frame";
    lit->SetToggleState(true);
    EXPECT_GT(topMiddle(*lit).getRed(), 0x80) << "pressed: the same frame";
}

} // namespace FilterItemTestsLocal
