#pragma once
// The texts and pictures of the current tutorial step ("tuto_text_display"):
// one child per block, stacked from the top at the display's width; the
// display's height is their sum.

#include "Tutorials/List/TutoTextStyle.h"
#include "Tutorials/TutorialViews.h"

#include "DeclarativeUI/SmartComponent.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::Tutorials
{

class TutoTextDisplay : public DeclarativeUI::SmartComponent, public ITutoTextView
{
public:
    static constexpr const char* kPictureFolder = "bitmap/tutorials/";

    TutoTextDisplay(const std::string& name, const TutoTextStyles& styles);

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void SetContent(const std::vector<Substep>& blocks) override;
    void Refresh() override;
    void UpdateLayout() override { Refresh(); }

    // A picture's height at a width; 0 for a picture without width.
    static int PictureHeight(int imageWidth, int imageHeight, int width);
    const std::vector<Substep>& GetContent() const { return mContent; }

private:
    std::vector<Substep> mContent;
    TutoTextStyles mStyles;
    bool mRefreshing = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
