// The live buttons' looks: what the reader keeps and refuses, and how a
// button paints with them.

#include "Playlists/PlaylistLiveItemAttributes.h"
#include "Playlists/PlaylistLiveItem.h"

#include "CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

// Follows the look attributes along both halves of their way: ReadAttributes fills them from an
// XML element, and ApplyToButton hands them, scaled, to a button. Each XML case reads into a new
// object, so no value is left over from the one before. The button then picks its colours by its
// toggle state.
TEST(PlaylistLiveItemAttributesTests, AbsentAttributesKeepTheDefaultsAndGivenOnesAreRead)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    {
        JuceTestSupport::XmlFragment xml(R"(<playlistlivepanel/>)");
        PlaylistLiveItemAttributes a;
        a.ReadAttributes(xml.Root(), shared);
        // An ARGB value of 0 is fully transparent, which is how a colour that was not given reads
        // here.
        EXPECT_EQ(a.mActiveTextColour.getARGB(), 0u);
        EXPECT_EQ(a.mHoverColour.getARGB(), 0u);
        EXPECT_EQ(a.mItemHeight, 60);
        EXPECT_EQ(a.mTextX, 0);
    }
    {
        JuceTestSupport::XmlFragment xml(
            R"(<playlistlivepanel item-text-color-active="FF00FF00" item-bg-color-active="FF102030" item-height="72" item-text-x-pos="10*2"/>)");
        PlaylistLiveItemAttributes a;
        a.ReadAttributes(xml.Root(), shared);
        EXPECT_EQ(a.mActiveTextColour.getARGB(), 0xFF00FF00u);
        EXPECT_EQ(a.mActiveBackgroundColour.getARGB(), 0xFF102030u);
        EXPECT_EQ(a.mItemHeight, 72);
        // The position is worked out as an expression: 10*2 gives 20.
        EXPECT_EQ(a.mTextX, 20);
    }
    {
        // One more than the largest signed 32-bit number, so the reader has to throw instead of
        // letting the height wrap round.
        JuceTestSupport::XmlFragment xml(R"(<playlistlivepanel item-height="2147483648"/>)");
        PlaylistLiveItemAttributes a;
        EXPECT_THROW(a.ReadAttributes(xml.Root(), shared), ::Quarvin::CException);
    }
}

TEST(PlaylistLiveItemAttributesTests, AButtonTakesTheColoursOnlyWhereTheyAreVisible)
{
    PlaylistLiveItem item("Song");
    item.SetOffBackground(juce::Colour(0xFF22252Cu));
    PlaylistLiveItemAttributes a;
    a.mActiveTextColour = juce::Colour(0xFF00FF00u);
    a.mInactiveTextColour = juce::Colour(0xFF808080u);
    a.mActiveBackgroundColour = juce::Colour(0xFF102030u);
    a.mTextX = 15;
    a.ApplyToButton(item, 2.f);
    // The text position is multiplied by the scale passed in: 15 * 2 = 30.
    EXPECT_EQ(item.GetLook().mTextX, 30) << "at the owner's scale";
    EXPECT_FALSE(item.RepaintsOnMouseActivity()) << "a transparent hover colour";
    EXPECT_EQ(item.GetShownTextColour().getARGB(), 0xFF808080u);
    EXPECT_EQ(item.GetShownBackground().getARGB(), 0xFF22252Cu) << "off: the container's background";
    item.SetToggleState(true);
    EXPECT_EQ(item.GetShownTextColour().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(item.GetShownBackground().getARGB(), 0xFF102030u);
    // Half-transparent is enough to count as visible. The button learns of the new colour only
    // through the second ApplyToButton.
    a.mHoverColour = juce::Colour(0x80FFFFFFu);
    a.ApplyToButton(item, 1.f);
    EXPECT_TRUE(item.RepaintsOnMouseActivity());
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
