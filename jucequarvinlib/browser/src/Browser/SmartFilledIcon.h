#pragma once
// A filter view whose item names are paths of image files: each item shows
// its picture, as wide as the picture's proportions make it at the item's
// height.

#include "Browser/SmartFilledComponent.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

// The width of a picture shown at that height; 0 for an empty picture.
int IconWidthForHeight(int imageWidth, int imageHeight, int height);

class SmartFilledIcon : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;

    // "smartfilledicon"
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void SetUpItem(EditableButton& item, const std::string& path, bool selected, bool matching) override;
    void LayoutItem(size_t index) override;

private:
    static void FitWidth(EditableButton& item);
};

} // namespace Quarvin::JuceQuarvinLib::Browser
