#pragma once
// A mix envelope of five (X, Y) points shown in the unit square turned into
// a diamond: (0, 0) at the left, (1, 0) at the top, (1, 1) at the right.
// Dragging a point moves it inside the square; the drag may also write the
// point's four corner weights.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

struct SEnvelopeMixerAttribute
{
    std::vector<std::string> mImagePaths;
    int mMousePrecision = -1;
    int mFineTunePrecision = -5;
    bool mComputeCoefficients = false;
    juce::Colour mLineColour;
    juce::Colour mHighlightLineColour;
};

class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kPoints = 5;
    static constexpr int kSegments = 4;
    // Squared distance in (X, Y) units within which a press takes a point.
    static constexpr float kReach = 0.013f;

    // The turn of the unit square about its centre, for drawing and for the mouse.
    struct Rotation
    {
        float angle;
        float scale;
        juce::Point<float> Apply(juce::Point<float> p) const;
    };
    static const Rotation kToDiamond;
    static const Rotation kFromDiamond;

    EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~EnvelopeMixer() override;

    // Throws CException for a missing point parameter, a missing image or a precision of 0.
    static EnvelopeMixer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void DrawPointImage(juce::Graphics& g, int point, bool selected, float x, float y);

    juce::Point<int> ToPixels(float x, float y) const;
    juce::Point<float> ToModel(juce::Point<int> mouse) const;
    int PointAt(juce::Point<float> model) const;
    // The segment drawn in the highlight colour (1..4), 0 for none.
    int HighlightedSegment() const;
    juce::Point<float> GetPoint(int i) const { return {mPointX[static_cast<std::size_t>(i)], mPointY[static_cast<std::size_t>(i)]}; }
    int GetSelectedPoint() const { return mSelectedPoint; }

private:
    float ValueAt(int index);
    void Write(int index, float value);

    std::vector<std::string> mImagePaths;
    int mCurrentPrecision;
    int mMousePrecision;
    int mFineTunePrecision;
    float mDragStartX = 0.0f;
    float mDragStartY = 0.0f;
    float mDragStartValueX = 0.0f;
    float mDragStartValueY = 0.0f;
    std::array<float, kPoints> mPointX{};
    std::array<float, kPoints> mPointY{};
    std::array<bool, kSegments> mSegmentHighlighted{};
    int mSelectedPoint = -1;
    juce::Colour mLineColour;
    juce::Colour mHighlightLineColour;
    float mMinX = -0.08f;
    float mMaxX = 1.08f;
    float mMinY = -0.08f;
    float mMaxY = 1.08f;
    float mRangeX = mMaxX - mMinX;
    float mRangeY = mMaxY - mMinY;
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    bool mComputeCoefficients;
};

}  // namespace Quarvin::JuceQuarvinLib
