/*
 * Drives a component's cached image by hand through its cycle: invalidate marks what is stale,
 * Update renders it and returns whether it had anything to render, and GetImage gives the pixels
 * to probe. An owner without a size has nothing to render even when all of it is invalid.
 */
#include "Drawables/ACachedComponentImage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;

namespace
{

class Filled : public juce::Component
{
public:
    juce::Colour colour = juce::Colours::red;
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
};

TEST(CachedComponentImage, EmptyOwnerHasNothingToUpdate)
{
    Filled owner;
    ACachedComponentImage cache(&owner);
    EXPECT_TRUE(cache.invalidateAll());
    EXPECT_FALSE(cache.Update());
}

TEST(CachedComponentImage, RegionsAreRenderedAgainAndResizeTakesAFullSnapshot)
{
    Filled owner;
    owner.setBounds(0, 0, 20, 10);
    ACachedComponentImage cache(&owner);
    ASSERT_TRUE(cache.Update());
    ASSERT_TRUE(cache.GetImage().isValid());
    EXPECT_EQ(Pixel(cache.GetImage(), 5, 5), 0xFFFF0000u);
    EXPECT_FALSE(cache.Update()) << "nothing invalid";

    // The cache is not told of the new colour, so blue appears just inside the region invalidated
    // next.
    owner.colour = juce::Colours::blue;
    cache.invalidate({0, 0, 10, 10});
    EXPECT_TRUE(cache.Update());
    EXPECT_EQ(Pixel(cache.GetImage(), 5, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(cache.GetImage(), 15, 5), 0xFFFF0000u) << "outside the region: kept";

    owner.colour = juce::Colours::lime;
    // Just one pixel is marked, yet x 25 turns lime: the new size forces a full rendering.
    cache.invalidate({0, 0, 1, 1});
    owner.setSize(30, 10);
    EXPECT_TRUE(cache.Update());
    EXPECT_EQ(cache.GetImage().getWidth(), 30);
    EXPECT_EQ(Pixel(cache.GetImage(), 25, 5), 0xFF00FF00u);
}

}  // namespace
