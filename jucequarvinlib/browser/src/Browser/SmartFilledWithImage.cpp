/*
 * Lays a square picture over each filter item that has an image path, leaving the name to be drawn
 * further down. SetUpItem asks ImagePathOf for the path, then creates, reuses or removes the child
 * picture and places it; LayoutItem places it again when the item's size changes. The file is read
 * late, at the first paint or the first HasImage call, and the result is kept until the path
 * changes. mImages runs parallel to mItems and owns the pictures, although they are children of
 * the items.
 */
#include "Browser/SmartFilledWithImage.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Browser
{

// A picture that lets clicks through to the item under it.
class SmartFilledWithImage::ItemImage : public juce::Component
{
public:
    ItemImage(const std::string& name, float corner) : juce::Component(juce::String::fromUTF8(name.c_str())),
                                                        mCorner(corner)
    {
        setInterceptsMouseClicks(false, false);
    }

    void SetPath(const std::string& path)
    {
        // The same path keeps the earlier result, even a failed read, so setting up an item again
        // does not touch the disk.
        if (path == mPath)
            return;
        mPath = path;
        // Read at its first paint: most items wait on a page not yet shown.
        mImage = {};
        mRead = false;
        repaint();
    }
    const std::string& GetPath() const { return mPath; }
    // Asking this reads the file if that has not happened yet, although the method is const.
    bool HasImage() const { return Image().isValid(); }
    void SetCorner(float corner) { mCorner = corner; }

    void paint(juce::Graphics& g) override
    {
        if (!Image().isValid())
            return;
        const auto area = getLocalBounds().toFloat();
        juce::Path clip;
        // The four flags stand for top left, top right, bottom left and bottom right, so the lower
        // edge stays square.
        clip.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), mCorner, mCorner,
                                 true, true, false, false);
        g.saveState();
        g.reduceClipRegion(clip);
        // The picture keeps its proportions and covers the whole area. One of 400 by 200 in a
        // square of 100 is drawn 200 by 100, and the clip cuts off what overflows.
        g.drawImage(mImage, area, juce::RectanglePlacement::fillDestination);
        g.restoreState();
    }

private:
    const juce::Image& Image() const
    {
        if (!mRead)
        {
            // Set before the load, so that a picture that fails to load is not tried and logged
            // again at each repaint.
            mRead = true;
            // Read inside a paint: a failure is logged and the item stays blank.
            try
            {
                mImage = QuarvinImageManager::GetInstance()->LoadImageFromFile(mPath);
                if (!mImage.isValid() && !mPath.empty())
                    CLog::Log("gui", CLog::kWarning, "Picture not read for an image tile: ", mPath);
            }
            catch (const std::exception& e)
            {
                mImage = {};
                CLog::Log("gui", CLog::kError, "Picture not read for an image tile: ", mPath, ": ", e.what());
            }
            catch (...)
            {
                mImage = {};
                CLog::Log("gui", CLog::kError, "Picture not read for an image tile: ", mPath);
            }
        }
        return mImage;
    }

    std::string mPath;
    mutable juce::Image mImage;
    mutable bool mRead = false;
    float mCorner;
};

// The side comes from the item's width alone; its height plays no part. Width 200, padding 15 and
// scale 1.5 give a padding of 22.5, a side of 200 - 45 = 155 and a left edge cut to 22. An item
// narrower than its two paddings gets an empty square.
juce::Rectangle<int> ItemImageBounds(int itemWidth, const ItemImageAttributes& attributes, float scale)
{
    const float padding = static_cast<float>(attributes.mHorizontalPadding) * scale;
    const int side = std::max(0, itemWidth - static_cast<int>(2.f * padding));
    return {static_cast<int>(padding), static_cast<int>(static_cast<float>(attributes.mTopPadding) * scale), side,
            side};
}

ItemImageAttributes SmartFilledWithImage::ReadImageAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const auto integer = [&](std::string_view name, int fallback) {
        const double value = UIBuilderUtils::GetAttributeDouble(name, node, style, fallback, shared.numericConstants);
        // Infinite, undefined and huge values are refused before the cast, because converting a
        // double that does not fit an int is undefined. Accepted values lose their fraction, so
        // 15.9 becomes 15.
        if (!std::isfinite(value) || std::fabs(value) > 1e6)
            throw CException("Attribute " + std::string(name) + " out of range", __FILE__, __LINE__);
        return static_cast<int>(value);
    };
    ItemImageAttributes a;
    a.mHorizontalPadding = integer("image-horizontal-padding", 15);
    a.mTopPadding = integer("image-top-padding", 15);
    a.mCorner = integer("image-corner", 0);
    return a;
}

DeclarativeUI::SmartComponent* SmartFilledWithImage::Create(xml_tools::Node* node, const std::string& name,
                                                            SShared& shared)
{
    auto view = std::make_unique<SmartFilledWithImage>(name, ReadAttributes(node, shared),
                                                       ReadImageAttributes(node, shared));
    ReadBinding(*view, node, shared);
    return view.release();
}

SmartFilledWithImage::SmartFilledWithImage(const std::string& name, const SmartFilledAttributes& attributes,
                                           const ItemImageAttributes& imageAttributes)
    : SmartFilledComponent(name, attributes), mImageAttributes(imageAttributes)
{
}

// Defined here because destroying mImages needs the full ItemImage class, which the header only
// declares.
SmartFilledWithImage::~SmartFilledWithImage() = default;

int SmartFilledWithImage::IndexOfItem(const EditableButton& item) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == &item)
            return static_cast<int>(i);
    return -1;
}

juce::Component* SmartFilledWithImage::GetItemImage(size_t index) const
{
    return index < mImages.size() ? mImages[index].get() : nullptr;
}

// An unbound view has no controller to ask and returns an empty path, which means no picture.
// Subclasses can supply their own paths by overriding this.
std::string SmartFilledWithImage::ImagePathOf(const std::string& name)
{
    if (GetController() != nullptr)
        return GetController()->GetImagePath(name);
    return {};
}

void SmartFilledWithImage::SetUpItem(EditableButton& item, const std::string& name, bool selected, bool matching)
{
    SmartFilledComponent::SetUpItem(item, name, selected, matching);
    auto look = item.GetLook();
    // The text starts at three eighths of the height, for example at 60 in an item 160 high.
    look.mTextTop = static_cast<int>(static_cast<float>(item.getHeight()) * 0.375f);
    item.SetLook(look);

    const int index = IndexOfItem(item);
    if (index < 0)
        return;
    if (mImages.size() < mItems.size())
        mImages.resize(mItems.size());
    auto& image = mImages[static_cast<size_t>(index)];
    const std::string childName = getName().toStdString() + " image " + name;
    // An item reused for another name drops the old name's picture.
    if (image && image->getName().toStdString() != childName)
        image.reset();
    const std::string path = ImagePathOf(name);
    if (path.empty())
    {
        // A name without a picture also clears one left from an earlier setup of the same name.
        image.reset();
        return;
    }
    if (!image)
    {
        image = std::make_unique<ItemImage>(childName, static_cast<float>(mImageAttributes.mCorner) * mScale);
        // A child of the item: it follows the item's place, page and visibility.
        item.addChildComponent(*image);
    }
    // Set again for a reused picture too, since the scale may have changed since it was created.
    image->SetCorner(static_cast<float>(mImageAttributes.mCorner) * mScale);
    image->SetPath(path);
    image->setBounds(ItemImageBounds(item.getWidth(), mImageAttributes, mScale));
    // An item that does not match hides its picture. A hidden component is not painted, so its
    // file is not read for painting either.
    image->setVisible(matching);
}

void SmartFilledWithImage::LayoutItem(size_t index)
{
    SmartFilledComponent::LayoutItem(index);
    if (index >= mImages.size() || !mImages[index])
        return;
    mImages[index]->setBounds(ItemImageBounds(mItems[index]->getWidth(), mImageAttributes, mScale));
}

} // namespace Quarvin::JuceQuarvinLib::Browser
