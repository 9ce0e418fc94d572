// The highlight container's state: when the tip shows, when the container
// reports it, darkens its background and offers its edit button, and how the
// stored region reads back.
#include "UISpecial/Highlight/HighlightModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special::HighlightModel;

// One region with both ends set and one default-constructed, which counts as unset.
const Region kSet{0.2f, 0.6f};
const Region kNone{};

// hoverOnly goes into IsShown alone and mouseInside into ShowsEditButton alone. The last four
// flags are the expected results, in the order the test checks them.
struct StateCase
{
    const char* name;
    Switches switches;
    Region region;
    bool hoverOnly;
    bool mouseInside;
    bool shown, has, darkens, editButton;
};

class HighlightState : public ::testing::TestWithParam<StateCase>
{
};

// The four answers are checked separately because they can disagree. With hover at 0.3 and the
// other switches off, the container reports a highlight and darkens its background, but the tip is
// not shown. While editing with hover at 0, a set region is shown and reported without darkening.
TEST_P(HighlightState, FollowsTheSwitchesAndTheRegion)
{
    const auto& c = GetParam();
    EXPECT_EQ(IsShown(c.switches, c.region, c.hoverOnly), c.shown);
    EXPECT_EQ(HasHighlight(c.switches, c.region), c.has);
    EXPECT_EQ(DarkensBackground(c.switches, c.region), c.darkens);
    EXPECT_EQ(ShowsEditButton(c.switches, c.region, c.mouseInside), c.editButton);
}

// Switches are {on, edit, hover}.
INSTANTIATE_TEST_SUITE_P(
    HighlightModel, HighlightState,
    ::testing::Values(StateCase{"TipsOn", {1, 0, 0}, kSet, false, false, true, false, false, false},
                      StateCase{"TipsButtonHovered", {1, 0, 1}, kSet, false, false, true, true, true, false},
                      StateCase{"NoRegionShowsNothing", {1, 1, 1}, kNone, false, false, false, false, false, false},
                      StateCase{"HoverOnlyWithoutHover", {1, 0, 0}, kSet, true, false, false, false, false, false},
                      StateCase{"HoverOnlyHovered", {1, 0, 1}, kSet, true, false, true, true, true, false},
                      StateCase{"HoverOnlyWhileEditing", {1, 1, 0}, kSet, true, false, true, true, false, true},
                      StateCase{"EditingWithoutRegionMouseOutside", {1, 1, 0}, kNone, false, false, false, false,
                                false, false},
                      StateCase{"EditingWithoutRegionMouseInside", {1, 1, 0}, kNone, false, true, false, false, false,
                                true},
                      StateCase{"EditingWithTipsOff", {0, 1, 0}, kSet, false, true, false, false, false, false},
                      StateCase{"SlightHoverDarkensButDoesNotShow", {0, 0, 0.3f}, kSet, false, false, false, true,
                                true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HighlightRegion, ReadsBackWhatIsStoredAndRefusesOtherSizes)
{
    // The stored form must give back both ends, so that a region survives being saved and loaded.
    const Region back = DecodeRegion(EncodeRegion({0.1f, 0.4f}));
    EXPECT_FLOAT_EQ(back.low, 0.1f);
    EXPECT_FLOAT_EQ(back.high, 0.4f);
    EXPECT_TRUE(back.IsSet());
    EXPECT_FALSE(DecodeRegion(EncodeRegion({})).IsSet());
    // An end of -1 counts as unset, yet the other end is enough to keep the region.
    EXPECT_TRUE(DecodeRegion(EncodeRegion({-1.0f, 0.5f})).IsSet()) << "one end set is a region";
    // 7 and 9 lie on either side of 8, the size of two four-byte floats, so data that is one byte
    // short or long is refused instead of being read in part.
    for (std::size_t size : {0u, 4u, 7u, 9u, 16u})
        EXPECT_FALSE(DecodeRegion(std::vector<uint8_t>(size, 0)).IsSet()) << size << " bytes";
    // A NaN or infinite end discards the whole region, even though the other end is a usable
    // number. This differs from the -1 above, which leaves the region set.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(DecodeRegion(EncodeRegion({nan, 0.5f})).IsSet());
    EXPECT_FALSE(DecodeRegion(EncodeRegion({0.2f, std::numeric_limits<float>::infinity()})).IsSet());
}

}  // namespace
