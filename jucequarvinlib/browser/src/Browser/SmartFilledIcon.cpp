/*
 * Turns filter items named by image paths into pictures whose width follows the picture's
 * proportions at the item's height. Setup resolves the path, loads the picture and fits the width.
 * Layout runs the base placement first and then fits the width again, reading the picture the item
 * already holds rather than the file.
 */
#include "Browser/SmartFilledIcon.h"

#include "Images/QuarvinImageManager.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

namespace Quarvin::JuceQuarvinLib::Browser
{

int IconWidthForHeight(int imageWidth, int imageHeight, int height)
{
    if (imageWidth <= 0 || imageHeight <= 0 || height <= 0)
        return 0;
    // The product is taken in 64 bits before the division, so large pictures do not overflow: 300
    // by 200 at height 40 gives 12000 / 200 = 60.
    const int64_t width = static_cast<int64_t>(imageWidth) * height / imageHeight;
    return static_cast<int>(std::min<int64_t>(width, std::numeric_limits<int>::max()));
}

DeclarativeUI::SmartComponent* SmartFilledIcon::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto view = std::make_unique<SmartFilledIcon>(name, ReadAttributes(node, shared));
    ReadBinding(*view, node, shared);
    return view.release();
}

void SmartFilledIcon::FitWidth(EditableButton& item)
{
    const juce::Image& image = item.GetBackgroundImage();
    if (!image.isValid())
        return;
    item.setSize(IconWidthForHeight(image.getWidth(), image.getHeight(), item.getHeight()), item.getHeight());
}

void SmartFilledIcon::SetUpItem(EditableButton& item, const std::string& path, bool selected, bool matching)
{
    SmartFilledComponent::SetUpItem(item, path, selected, matching);
    // An item already showing this path is left as it is, which spares a new file read.
    if (path == item.GetBackgroundImagePath())
        return;
    // Only pictures among the interface's resources are read.
    const std::string resolved = path.empty() ? std::string() : QuarvinImageManager::GetInstance()->ResolvePath(path);
    std::error_code error;
    if (!resolved.empty() && std::filesystem::is_regular_file(resolved, error))
    {
        item.SetBackgroundImage(QuarvinImageManager::GetInstance()->LoadImageFromFile(resolved), path);
        // The new picture may have other proportions than the one before, so the width is fitted
        // right after the change.
        FitWidth(item);
    }
    else if (!mAttributes.mElementResize)
        item.SetBackgroundImage({}, {});
    // A resized element keeps the picture the view just gave its name
    // ("image-path", e.g. a bank's picture): the item is named, not a path.
}

void SmartFilledIcon::LayoutItem(size_t index)
{
    SmartFilledComponent::LayoutItem(index);
    if (index < mItems.size())
        FitWidth(*mItems[index]);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
