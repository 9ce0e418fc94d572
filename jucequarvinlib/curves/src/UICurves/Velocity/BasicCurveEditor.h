#pragma once
// A polyline through draggable points from the left edge to the right edge,
// with a glowing line and a fill below it. Points are kept by their centres;
// a click on free space adds a point and drags it in the same gesture, a right
// or control click on a point removes it (never the first or the last).

#include "UICurves/Points/DraggablePoint.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <deque>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    static constexpr int kDefaultMaxPoints = 32;
    static constexpr int kDefaultPointImageSize = 50;

    explicit BasicCurveEditor(const std::string& name);
    ~BasicCurveEditor() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    // Pixel position; returns the new point's index.
    virtual int AddPoint(float x, float y);
    virtual void RemovePoint(int index);
    virtual void UpdateCurve();
    virtual void ResetPoints();
    void ConstrainPoint(int index, int x, int y);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // Reads "firstxaxisfixed", "lastxaxisfixed" and "gap-size".
    void ReadCurveAttributes(xml_tools::Node* node, SShared& shared);

    // Side of a point at the current height.
    int PointSide() const;
    std::size_t GetPointCount() const { return mPoints.size(); }
    DraggablePoint* GetPoint(std::size_t index) const { return mPoints[index].get(); }
    juce::Point<int> Centre(std::size_t index) const { return mPoints[index]->GetCentre(); }
    // Where point centres may go: inset from the edges by how far a point
    // draws, so the corner points draw whole.
    juce::Rectangle<int> PlotArea() const;
    // The same for an editor of that size with points of that side.
    juce::Rectangle<int> InsetArea(int width, int height, int side) const;
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    int GetMaxPoints() const { return mMaxPoints; }
    int GetAddedPointIndex() const { return mAddedPointIndex; }

    bool mFirstXFixed = false;
    bool mLastXFixed = false;
    int mGapSize = 0;

protected:
    void DeleteAllPoints();
    void ConstrainAll();
    juce::Colour CurveColour() const;

    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mPointImageSize = kDefaultPointImageSize;
    juce::Rectangle<int> mLastBounds;
    int mAddedPointIndex = -1;
    // In x order; a point's index is its position here.
    std::deque<std::unique_ptr<DraggablePoint>> mPoints;
    int mMaxPoints = kDefaultMaxPoints;
};

}  // namespace Quarvin::JuceQuarvinLib
