#pragma once
// A decorative component whose background, border and tint follow a polygon
// of "point" children instead of its rectangle. The polygon scales with the
// component and takes the drawable's rounded corners.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class CustomShapedComponent : public DeclarativeUI::SmartComponent
{
public:
    // Throws CException for fewer than 2 points (3 when closed).
    CustomShapedComponent(const std::string& name, std::vector<juce::Point<float>> points, bool closed);
    ~CustomShapedComponent() override;

    static CustomShapedComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    const juce::Path& GetScaledShape() const { return mScaled; }
    // The points as fractions of the size they were given for.
    static juce::Path NormalizedShape(const std::vector<juce::Point<float>>& points, bool closed, float width,
                                      float height);

private:
    std::vector<juce::Point<float>> mPoints;
    bool mClosed;
    juce::Path mNormalized;
    juce::Path mScaled;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
