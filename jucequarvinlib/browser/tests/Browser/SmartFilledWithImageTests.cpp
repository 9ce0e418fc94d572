// Tiles with pictures: the picture's place from the paddings and the scale,
// a picture only for names that have one, and reuse of an item for a name
// without a picture.

#include "Browser/SmartFilledWithImage.h"

#include "TestSupport.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace SmartFilledWithImageTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// One row of the table: item width, paddings and scale in, picture rectangle out.
struct BoundsCase
{
    int mWidth;
    ItemImageAttributes mAttributes;
    float mScale;
    juce::Rectangle<int> mExpected;
};

class ItemImageBoundsTests : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P(ItemImageBoundsTests, InsetSquare)
{
    EXPECT_EQ(ItemImageBounds(GetParam().mWidth, GetParam().mAttributes, GetParam().mScale), GetParam().mExpected);
}

// The side is the item's width less twice the scaled first padding: 120 - 2 * 15 = 90, and at
// scale 2, 120 - 2 * 20 = 80 at (20, 8). In the last row 20 - 30 is negative, so the side stops at
// 0.
INSTANTIATE_TEST_SUITE_P(Paddings, ItemImageBoundsTests,
                         ::testing::Values(BoundsCase{120, {15, 15, 0}, 1.f, {15, 15, 90, 90}},
                                           BoundsCase{120, {10, 4, 6}, 2.f, {20, 8, 80, 80}},
                                           BoundsCase{20, {15, 15, 0}, 1.f, {15, 15, 0, 0}}));

// Pictures from a folder instead of a filter controller.
class PictureView : public SmartFilledWithImage
{
public:
    PictureView(const SmartFilledAttributes& attributes, std::string picture)
        : SmartFilledWithImage("Banks", attributes, {10, 5, 8}), mPicture(std::move(picture))
    {
    }

protected:
    // An empty path is how a name says it has no picture.
    std::string ImagePathOf(const std::string& name) override { return name == "Bank A" ? mPicture : std::string(); }

private:
    std::string mPicture;
};

TEST(SmartFilledWithImageTests, OnlyNamesWithAPictureGetOneAndAReusedItemDropsIt)
{
    TestSupport::ScopedFolder folder("tiles");
    const std::string picture = (folder.Path() / "a.png").string();
    {
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        // The stream lives only in this block, so the PNG is flushed and closed before the view
        // reads it.
        juce::FileOutputStream out{juce::File(picture)};
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    SmartFilledAttributes a;
    a.mItemHeight = 100;
    a.mElemByRow = 2;
    a.mPadding = 0;
    PictureView view(a, picture);
    view.setBounds(0, 0, 200, 100);
    view.EnableLayout();
    view.Fill({"Bank A", "Bank B"}, false, true);

    juce::Component* image = view.GetItemImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName().toStdString(), "Banks image Bank A");
    EXPECT_EQ(image->getParentComponent(), &view.GetItem(0)) << "the picture follows its item";
    // The bounds are relative to the item, the picture's parent: offset by the paddings 10 and 5,
    // with a side of the item's width less 2 * 10.
    EXPECT_EQ(image->getBounds(), juce::Rectangle<int>(10, 5, view.GetItem(0).getWidth() - 20,
                                                       view.GetItem(0).getWidth() - 20));
    EXPECT_TRUE(image->isVisible());
    bool clicks = true, childClicks = true;
    // JUCE returns both flags through references; only the one for the picture itself matters
    // here.
    image->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks) << "clicks reach the item";
    EXPECT_EQ(view.GetItemImage(1), nullptr);
    EXPECT_EQ(view.GetItem(0).GetLook().mTextTop, 37) << "the name sits below the picture";

    // The same names in swapped order make both items change roles: item 0 must lose its picture
    // and item 1 must gain one.
    view.Fill({"Bank B", "Bank A"}, false, true);
    EXPECT_EQ(view.GetItemImage(0), nullptr) << "the item now shows a name without a picture";
    ASSERT_NE(view.GetItemImage(1), nullptr);
    // The picture has to be a child of item 1; one left under item 0 would be drawn on the wrong
    // tile.
    EXPECT_EQ(view.GetItemImage(1)->getParentComponent(), &view.GetItem(1));
}

} // namespace

} // namespace SmartFilledWithImageTestsLocal
