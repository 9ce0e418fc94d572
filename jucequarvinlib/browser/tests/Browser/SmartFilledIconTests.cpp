// Icon items: a picture's width at the item's height, and items named with
// a path that is no file showing no picture.

#include "Browser/SmartFilledIcon.h"

#include "TestSupport.h"

#include "PresetDbFixture.h"
#include "Resources.h"

#include <filesystem>

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace SmartFilledIconTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// A picture's size, the height it is shown at, and the width expected from them.
struct WidthCase
{
    int mImageWidth;
    int mImageHeight;
    int mHeight;
    int mWidth;
};

class IconWidthTests : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(IconWidthTests, KeepsTheProportions)
{
    const WidthCase& c = GetParam();
    EXPECT_EQ(IconWidthForHeight(c.mImageWidth, c.mImageHeight, c.mHeight), c.mWidth);
}

// 64 x 32 at height 20 gives 64 * 20 / 32 = 40. A picture with no width or no height gives 0, so
// nothing is divided by zero. The last case would be 3000000000, more than an int holds, and is
// cut to 2147483647.
INSTANTIATE_TEST_SUITE_P(Pictures, IconWidthTests,
                         ::testing::Values(WidthCase{64, 32, 20, 40}, WidthCase{30, 60, 20, 10},
                                           WidthCase{0, 10, 20, 0}, WidthCase{10, 0, 20, 0},
                                           WidthCase{100000, 1, 30000, 2147483647}));

} // namespace

TEST(SmartFilledIconTests, ItemsTakeThePictureOfTheirPath)
{
    TestSupport::ScopedFolder folder("icons");
    const std::string wide = (folder.Path() / "wide.png").string();
    {
        // The inner block closes the stream, so the picture is completely written before the view
        // looks for it.
        juce::Image image(juce::Image::ARGB, 60, 20, true);
        juce::FileOutputStream out{juce::File(wide)};
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    SmartFilledAttributes a;
    a.mItemHeight = 24;
    a.mPadding = 2;
    SmartFilledIcon view("Icons", a);
    view.setBounds(0, 0, 300, 24);
    view.EnableLayout();
    // Must come before Fill, which finds "wide.png" by looking in the resource folders.
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path().string());
    view.Fill({"wide.png", "missing.png", "/etc/passwd"}, false, true);
    EXPECT_EQ(view.GetItem(0).GetBackgroundImagePath(), "wide.png");
    // The width follows from the picture: 60 * 24 / 20 = 72.
    EXPECT_EQ(view.GetItem(0).getWidth(), 72) << "60 x 20 shown 24 high";
    EXPECT_FALSE(view.GetItem(1).GetBackgroundImage().isValid());
    EXPECT_FALSE(view.GetItem(2).GetBackgroundImage().isValid()) << "outside the resources";
}

// Items named like banks (no paths) show the picture the view's "image-path"
// gives each name, at the picture's proportions, and keep it.
TEST(SmartFilledIconTests, NamedItemsOfAResizedViewShowTheirNamesPicture)
{
    TestSupport::ScopedFolder folder("named-icons");
    std::filesystem::create_directories(folder.Path() / "bankpics");
    {
        juce::Image image(juce::Image::ARGB, 60, 20, true);
        juce::FileOutputStream out{juce::File((folder.Path() / "bankpics" / "Alpha.png").string())};
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    SmartFilledAttributes a;
    a.mItemHeight = 24;
    a.mPadding = 2;
    // The view resizes its elements and has 24 x 24 bounds for them, yet a picture's item must
    // still take the width 72 from its proportions.
    a.mElementResize = true;
    a.mElementBounds = {0, 0, 24, 24};
    // Put before the item's name: "Alpha" leads to Alpha.png in the bankpics folder created above.
    a.mImagePath = "bankpics/";
    SmartFilledIcon view("Bank Icons", a);
    view.setBounds(0, 0, 300, 24);
    view.EnableLayout();
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path().string());
    // The second pass fills the view with the same names again, so a picture that only survives
    // the first fill is caught.
    for (int pass = 0; pass < 2; ++pass)
    {
        view.Fill({"Alpha", "Nowhere"}, false, true);
        ASSERT_TRUE(view.GetItem(0).GetBackgroundImage().isValid()) << "pass " << pass;
        // Only the ending is compared, because the item's path also holds the folder in front of
        // the file name.
        EXPECT_TRUE(juce::String(view.GetItem(0).GetBackgroundImagePath()).endsWith("Alpha.png"));
        EXPECT_EQ(view.GetItem(0).getWidth(), 72) << "60 x 20 shown 24 high";
        EXPECT_FALSE(view.GetItem(1).GetBackgroundImage().isValid()) << "no picture and no default";
    }
}

} // namespace SmartFilledIconTestsLocal
