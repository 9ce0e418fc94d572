// Pixel probes of drawables read from XML.
#include "Drawables/ADrawable.h"

#include "CException.h"
#include "Drawables/DrawableImage.h"
#include "Drawables/DrawableXml.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;
using JuceTestSupport::XmlFragment;

namespace
{

class DrawablePainting : public ::testing::Test
{
protected:
    void SetUp() override { JuceTestSupport::UseRepoResources(); }

    template <typename Paint>
    static juce::Image Render(int w, int h, Paint paint, float scale = 1.0f)
    {
        // The image is sized in physical pixels and the transform scales the drawing, so paint
        // works in owner coordinates at each scale. The image starts cleared, hence a pixel nobody
        // painted reads as 0.
        juce::Image image(juce::Image::ARGB, int(float(w) * scale), int(float(h) * scale), true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        paint(g);
        return image;
    }

    // No test here puts a constant, style or skin into it, so the XML is read with its literal
    // values alone.
    SStyleContext mContext;
};

TEST_F(DrawablePainting, BackgroundAndBorderLandInTheirArea)
{
    ADrawable drawable("panel");
    drawable.SetSize(100, 50);
    // The area covers x 10 to 49 and y 10 to 29. With a 2 pixel border, x 10 and y 29 are its
    // outermost column and row, which shows that the border lies inside the area and does not
    // straddle its edge.
    XmlFragment xml(R"(<d x="10" y="10" w="40" h="20" bg-color="FF0000" border-color="00FF00" border-thickness="2"/>)");
    GetDrawableAttribute(xml.Root(), drawable, mContext, false);
    const auto image = Render(100, 50, [&](juce::Graphics& g) { drawable.Draw(g); });
    EXPECT_EQ(Pixel(image, 30, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 10, 20), 0xFF00FF00u) << "left border";
    EXPECT_EQ(Pixel(image, 30, 29), 0xFF00FF00u) << "bottom border";
    EXPECT_EQ(Pixel(image, 5, 5), 0u);
    EXPECT_EQ(Pixel(image, 60, 20), 0u);
}

TEST_F(DrawablePainting, TransparentColoursPaintNothing)
{
    ADrawable drawable("d");
    drawable.SetSize(20, 20);
    // The outline colour is opaque so that the test would notice an outline being drawn; filling
    // with the unset colour must leave every pixel transparent.
    drawable.mOutlineColour = juce::Colours::white;
    const auto image = Render(20, 20, [&](juce::Graphics& g) { drawable.FillBackground(g, false, false, kUnsetColour, false); });
    EXPECT_TRUE(QuarvinImageManager::IsFullyTransparent(image));
}

TEST_F(DrawablePainting, BackgroundSnapsToPhysicalPixels)
{
    // An area starting at 10.3 owner pixels, at display scale 2.
    ADrawable drawable("d");
    // The bounds go in as whole pixels, so a fractional start takes two sizes: 103 of 1000 is
    // stored as 0.103, which at a width of 100 lies at 10.3. The width of 500 becomes 50 in the
    // same way, putting the right edge at 60.3.
    drawable.SetSize(1000, 20);
    drawable.SetRelBounds(103, 0, 500, 20);
    drawable.SetSize(100, 20);
    // The left edge moves outwards to a physical pixel: 10.3 * 2 is 20.6, cut to 20, which is 10
    // owner pixels. The right edge may grow by less than 0.5, one physical pixel, so no gap and no
    // extra column appears.
    const auto snapped = drawable.SnappedArea(2.0f);
    EXPECT_FLOAT_EQ(snapped.getX(), 10.0f) << "trunc(20.6) / 2";
    EXPECT_GE(snapped.getRight(), 10.3f + 50.0f) << "the right edge is covered";
    EXPECT_LT(snapped.getRight(), 10.3f + 50.0f + 0.5f);
}

TEST_F(DrawablePainting, RoundedCornersLeaveTheCornersEmpty)
{
    ADrawable drawable("d");
    drawable.SetSize(40, 40);
    // "t" alone rounds both top corners, as no left or right is named. Geometry is skipped, so the
    // fill covers the whole 40 x 40 owner and its corner pixels can be probed.
    XmlFragment xml(R"(<d bg-color="0000FF" rounded-corners="t" rounded-corners-size="10"/>)");
    GetDrawableAttribute(xml.Root(), drawable, mContext, true);
    const auto image = Render(40, 40, [&](juce::Graphics& g) { drawable.Draw(g); });
    EXPECT_EQ(Pixel(image, 0, 0), 0u) << "top-left rounded";
    EXPECT_EQ(Pixel(image, 39, 0), 0u) << "top-right rounded";
    EXPECT_EQ(Pixel(image, 0, 39), 0xFF0000FFu) << "bottom corners square";
    EXPECT_EQ(Pixel(image, 20, 20), 0xFF0000FFu);
}

TEST_F(DrawablePainting, OutlineSidesAreOpenPaths)
{
    ADrawable drawable("d");
    drawable.SetSize(100, 50);
    drawable.mRoundedCorners = ADrawable::kAllSides;
    drawable.mCornerSize = 0.1f;  // 10 pixels
    drawable.mBorderSides = ADrawable::kBottom;
    // The line runs in the middle of its thickness of 2, so it is inset by 1: y 49, from x 1 to
    // 99. The corners are rounded by 10 pixels, but a side drawn without its neighbours is not
    // shortened for them.
    const juce::Path bottom = drawable.OutlinePath(0, 0, 100, 50, 2);
    EXPECT_EQ(bottom.getBounds(), juce::Rectangle<float>(1, 49, 98, 0)) << "straight, end to end";
    drawable.mBorderSides = ADrawable::kRight | ADrawable::kBottom;
    const juce::Path corner = drawable.OutlinePath(0, 0, 100, 50, 2);
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<float>(1, 1, 98, 48));
    // If the path were closed, a diagonal from its end back to its start would put this point
    // inside.
    EXPECT_FALSE(corner.contains(90, 40)) << "open path: nothing inside";
}

TEST_F(DrawablePainting, TextIsDrawnInItsColourInsideItsArea)
{
    ADrawable drawable("label");
    drawable.SetSize(120, 40);
    XmlFragment xml(R"(<d text="MMMM" text-color="FFFFFF" font="Inter-SemiBold.otf" fontsize="20" text-x="60"/>)");
    GetDrawableAttribute(xml.Root(), drawable, mContext, true);
    const auto image = Render(120, 40, [&](juce::Graphics& g) { drawable.Draw(g); });
    int left = 0, right = 0;
    // Counts nearly opaque pixels on each side of x 60, where text-x places the text. The alpha
    // limit leaves out the faint edges of antialiased glyphs, and 30 is a loose minimum that does
    // not depend on exact glyph shapes.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (juce::Colour(Pixel(image, x, y)).getAlpha() > 200)
                ++(x < 60 ? left : right);
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 30);

    // Hiding the text stops the drawing but not the measuring, so a layout based on the text's
    // bounds does not change with it.
    drawable.mTextDisplay = false;
    EXPECT_TRUE(QuarvinImageManager::IsFullyTransparent(Render(120, 40, [&](juce::Graphics& g) { drawable.Draw(g); })));
    EXPECT_GT(drawable.GetOwnTextBounds(false).getWidth(), 10.0f) << "still measured";
}

// The same short text ends at the owner's bottom edge, 100, or starts at 0, depending on the
// vertical flag alone. One pixel of tolerance allows for line height rounding.
TEST_F(DrawablePainting, MultilineBottomJustifiedMovesDown)
{
    ADrawable drawable("d");
    drawable.SetSize(200, 100);
    drawable.mMultiline = true;
    drawable.mResizeFont = false;
    drawable.mJustification = juce::Justification::bottomLeft;
    const auto bounds = drawable.GetTextBounds("One", false);
    EXPECT_NEAR(bounds.getBottom(), 100.0f, 1.0f);
    drawable.mJustification = juce::Justification::topLeft;
    EXPECT_NEAR(drawable.GetTextBounds("One", false).getY(), 0.0f, 0.01f);
}

TEST_F(DrawablePainting, MultilineEllipsisCutsAfterTheLastFittingWord)
{
    ADrawable drawable("d");
    drawable.SetSize(80, 34);
    drawable.mMultiline = true;
    drawable.mResizeFont = false;
    drawable.SetFont(juce::Font(15.0f));
    // Set again after SetFont, so the layout runs with the fixed height of 15 whatever SetFont did
    // to the flag.
    drawable.mResizeFont = false;
    juce::GlyphArrangement glyphs;
    float offset = 0;
    // Two lines of about 15 fit into the height of 34 and a third does not, so the text must be
    // cut and end in dots.
    drawable.LayoutMultilineText(glyphs, "alpha beta gamma delta epsilon zeta eta theta", 0, 0, 80, 34, true, offset);
    juce::String laidOut;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        laidOut << juce::String::charToString(glyphs.getGlyph(i).getCharacter());
    EXPECT_TRUE(laidOut.endsWith("...")) << laidOut;
    // The limit leaves some slack over 34 but stays below the 45 that three lines would need. The
    // count of -1 takes in all the glyphs.
    EXPECT_LT(glyphs.getBoundingBox(0, -1, true).getBottom(), 40.0f);

    juce::GlyphArrangement single;
    // The cut falls between words, so a single word wider than the area has no place for it and
    // gets no dots.
    drawable.LayoutMultilineText(single, "Supercalifragilisticexpialidocious", 0, 0, 80, 34, true, offset);
    juce::String word;
    for (int i = 0; i < single.getNumGlyphs(); ++i)
        word << juce::String::charToString(single.getGlyph(i).getCharacter());
    EXPECT_FALSE(word.contains("...")) << "one long word is not cut";
}

// The points are stored as fractions of the owner, 20 / 200 = 0.1 and 180 / 200 = 0.9, while the
// thickness stays in pixels. At 400 x 200 the line runs from x 40 up to but not including 360,
// centred on y 100, and its 3 pixels cover rows 99 to 101.
TEST_F(DrawablePainting, LineFollowsItsOwner)
{
    DrawableLine line("l");
    line.SetSize(200, 100);
    XmlFragment xml(R"(<line x1="20" x2="180" y1="50" y2="50" line-color="FF0000" line-thickness="3" straight-line="1"/>)");
    GetDrawableLineAttribute(xml.Root(), line, mContext);
    EXPECT_FLOAT_EQ(line.mRelX1, 0.1f);
    EXPECT_FLOAT_EQ(line.mRelX2, 0.9f);
    line.SetSize(400, 200);
    const auto image = Render(400, 200, [&](juce::Graphics& g) { line.Draw(g); });
    EXPECT_EQ(Pixel(image, 100, 99), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 100, 101), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 100, 102), 0u);
    EXPECT_EQ(Pixel(image, 100, 98), 0u);
    EXPECT_EQ(Pixel(image, 39, 100), 0u);
    EXPECT_EQ(Pixel(image, 40, 100), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 360, 100), 0u);
}

TEST_F(DrawablePainting, LineNeedsItsFourPoints)
{
    DrawableLine line("l");
    line.SetSize(200, 100);
    XmlFragment xml(R"(<line x1="20" y1="50" y2="50"/>)");
    try
    {
        GetDrawableLineAttribute(xml.Root(), line, mContext);
        FAIL();
    }
    catch (const CException& error)
    {
        // The whole message is compared here, including the suffix in brackets, so a change to
        // that suffix fails this test too.
        EXPECT_STREQ(error.what(), "Attribute (x2) required not defined(GetDrawableLineAttribute:83)");
    }
    DrawableLine unsized("u");
    // Without an owner size the points cannot be turned into fractions, so the call throws.
    EXPECT_THROW(unsized.SetRelPoints(0, 1, 0, 1), CException);
}

TEST_F(DrawablePainting, ImageDrawableShowsItsPictureUnderTheForeground)
{
    DrawableImage image("picture");
    image.SetSize(64, 32);
    // The picture takes the right half of the owner, x 32 to 63, so x 48 shows it and x 16 stays
    // empty.
    XmlFragment xml(R"(<drawable-image x="32" w="32" bg-image="images/knob3.png"/>)");
    GetDrawableImageAttribute(xml.Root(), image, mContext);
    EXPECT_FALSE(image.GetImagePath().empty());
    const auto plain = Render(64, 32, [&](juce::Graphics& g) { image.Draw(g); });
    EXPECT_EQ(Pixel(plain, 48, 16), juce::Colour(juce::uint8(20 + 28 * 3), 40, 200).getARGB());
    EXPECT_EQ(Pixel(plain, 16, 16), 0u);

    image.mForegroundColour = juce::Colour(0xFF00FF00u);
    // Alpha 1 is the faintest background that is not fully transparent.
    image.mBackgroundColour = juce::Colour(0x01000000u);  // the cover fills the background shape
    const auto covered = Render(64, 32, [&](juce::Graphics& g) { image.Draw(g); });
    EXPECT_EQ(Pixel(covered, 48, 16), 0xFF00FF00u);

    // A failed load returns false and leaves the earlier path in place, so the return value is the
    // sign of failure, not the path.
    EXPECT_FALSE(image.SetImage("images/none.png", false));
    EXPECT_FALSE(image.GetImagePath().empty()) << "a missing name keeps the path";
    EXPECT_TRUE(image.SetImage("", false));
    EXPECT_TRUE(image.GetImagePath().empty());
}

// CopyDrawable takes a base pointer and must find the real type behind it. Copying an image or a
// line as a plain drawable would lose its path or its thickness and arrow, so the dynamic_casts
// check the kind as well as the values.
TEST_F(DrawablePainting, CopiesKeepTheirKindAndLiveApart)
{
    DrawableImage image("picture");
    image.SetSize(64, 32);
    XmlFragment xml(R"(<drawable-image x="32" w="32" bg-image="images/knob3.png"/>)");
    GetDrawableImageAttribute(xml.Root(), image, mContext);
    const auto imageCopy = CopyDrawable(&image);
    const auto* copiedImage = dynamic_cast<const DrawableImage*>(imageCopy.get());
    ASSERT_NE(copiedImage, nullptr);
    EXPECT_EQ(copiedImage->GetImagePath(), image.GetImagePath());
    EXPECT_EQ(copiedImage->GetTitle(), "picture");

    ADrawable plain("plain");
    plain.mBackgroundColour = juce::Colour(0xFF0000FFu);
    const auto plainCopy = CopyDrawable(&plain);
    // The original changes after the copy was made; the copy must keep its blue, as the two share
    // no state.
    plain.mBackgroundColour = juce::Colour(0xFFFF0000u);
    ASSERT_NE(dynamic_cast<const ADrawable*>(plainCopy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const DrawableImage*>(plainCopy.get()), nullptr);
    EXPECT_EQ(static_cast<const ADrawable&>(*plainCopy).mBackgroundColour.getARGB(), 0xFF0000FFu);

    DrawableLine line("rule");
    line.SetSize(40, 20);
    line.mThickness = 3.0f;
    line.mArrow = true;
    const auto lineCopy = CopyDrawable(&line);
    const auto* copiedLine = dynamic_cast<const DrawableLine*>(lineCopy.get());
    ASSERT_NE(copiedLine, nullptr);
    EXPECT_EQ(copiedLine->mThickness, 3.0f);
    EXPECT_TRUE(copiedLine->mArrow);
    EXPECT_EQ(copiedLine->GetBounds(), line.GetBounds());

    EXPECT_EQ(CopyDrawable(nullptr), nullptr);
    // A drawable of a kind CopyDrawable does not know. It is refused with its title in the
    // message, whereas a null pointer simply gives null. A new drawable type therefore has to be
    // added to CopyDrawable before it can be copied.
    struct Other : IDrawable
    {
        Other() : IDrawable("odd") {}
        void Draw(juce::Graphics&) override {}
    } other;
    try
    {
        CopyDrawable(&other);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Can't copy drawable odd: Unknown drawable type.", 0), 0u);
    }
}

}  // namespace
