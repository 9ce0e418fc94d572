#pragma once
// A filter view whose items show a picture above their name (bank tiles):
// the picture comes from the filter controller's image of the name and is
// laid over the item, inset by a padding, square, its top corners rounded.

#include "Browser/SmartFilledComponent.h"

#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Browser
{

struct ItemImageAttributes
{
    int mHorizontalPadding = 15;
    int mTopPadding = 15;
    int mCorner = 0;
};

// Where the picture sits in an item of that width: inset by the padding, square.
juce::Rectangle<int> ItemImageBounds(int itemWidth, const ItemImageAttributes& attributes, float scale);

class SmartFilledWithImage : public SmartFilledComponent
{
public:
    SmartFilledWithImage(const std::string& name, const SmartFilledAttributes& attributes,
                         const ItemImageAttributes& imageAttributes);
    ~SmartFilledWithImage() override;

    // "smartfilledwithimage": "image-horizontal-padding", "image-top-padding"
    // and "image-corner" from the element or its predefined style.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static ItemImageAttributes ReadImageAttributes(xml_tools::Node* node, SShared& shared);

    void SetUpItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    void LayoutItem(size_t index) override;

    // The picture of the item at index; null when it has none.
    juce::Component* GetItemImage(size_t index) const;
    const ItemImageAttributes& GetImageAttributes() const { return mImageAttributes; }

protected:
    // Image paths of an unbound view (tests, views filled in code).
    virtual std::string ImagePathOf(const std::string& name);

private:
    class ItemImage;
    int IndexOfItem(const EditableButton& item) const;

    ItemImageAttributes mImageAttributes;
    std::vector<std::unique_ptr<ItemImage>> mImages;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
