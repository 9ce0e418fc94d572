#pragma once
// The classic five-point envelope over eleven parameters: a start level,
// three timed stages, a sustain room and a release to an end level. The
// widget draws its points itself; dragging one writes its stage time and
// level.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Index : int
    {
        kStartLevel = 0,
        kTime1,
        kLevel1,
        kTime2,
        kLevel2,
        kTime3,
        kLevel3,
        kReleaseTime,
        kEndLevel,
        kAltReleaseTime,
        kReleaseMode,
        kIndexCount
    };
    // Squared model distance within which a press takes a point.
    static constexpr float kReach = 0.01f;
    static constexpr float kSustainWidth = 0.2f;

    EnvelopeEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids);
    ~EnvelopeEditor() override;

    // Throws CException for fewer than eleven parameters or a precision of 0.
    static EnvelopeEditor* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void DrawPoint(juce::Graphics& g, float x, float level);
    void UpdatePointFromModel(int point);

    juce::Point<int> ToPixels(float x, float level) const;
    juce::Point<float> ToModel(juce::Point<int> mouse) const;
    // Model position (time, level) of point 1..5.
    juce::Point<float> PointPosition(int point) const;
    // The point a press at a model position takes, -1 for none.
    int PointAt(juce::Point<float> model) const;
    int GetSelectedPoint() const { return mSelectedPoint; }

    juce::Colour mLineColour;
    int mMousePrecision = -1;
    int mFineTunePrecision = -5;
    bool mY5Locked = false;

private:
    std::vector<int> IndicesOf(int point) const;
    float ValueAt(int index);
    void Write(int index, float value);
    void UpdatePositions();

    int mCurrentPrecision = -1;
    float mDragStartX = 0.0f;
    float mDragStartY = 0.0f;
    float mDragStartTime = 0.0f;
    float mDragStartLevel = 0.0f;
    std::array<float, 4> mTimes{};
    int mReleaseMode = 0;
    std::array<float, 5> mPointX{};
    std::array<float, 5> mPointLevel{};
    float mSustainEndX = 0.0f;
    int mSelectedPoint = -1;
    int mPointDiameter = 0;
    float mMinX = -0.05f;
    float mMaxX = 4.24f;
    float mMinY = -0.03f;
    float mMaxY = 1.03f;
    float mRangeX = mMaxX - mMinX;
    float mRangeY = mMaxY - mMinY;
};

}  // namespace Quarvin::JuceQuarvinLib
