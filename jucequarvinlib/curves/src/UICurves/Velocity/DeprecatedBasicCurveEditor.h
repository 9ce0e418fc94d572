#pragma once
// A polyline through draggable points from the left edge to the right edge,
// with a glowing line and a fill below it. Points are kept by their top-left
// corner inside the area where the whole point stays within the editor; a
// click on free space adds a point, a right or control click removes one.

#include "DeclarativeUI/SmartComponent.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& name, DeprecatedBasicCurveEditor* editor, int index);

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void PaintSmartComponent(juce::Graphics& g) override;

        int GetIndex() const { return mIndex; }
        void SetIndex(int index) { mIndex = index; }
        bool IsPressed() const { return mPressed; }

    private:
        juce::Point<int> mDragOrigin;
        bool mPressed = false;
        DeprecatedBasicCurveEditor* mEditor;
        int mIndex;
    };

    static constexpr int kDefaultMaxPoints = 32;
    static constexpr int kDefaultPointImageSize = 40;

    explicit DeprecatedBasicCurveEditor(const std::string& name);
    ~DeprecatedBasicCurveEditor() override;

    virtual void OnPointDragged(int index, juce::Point<int> topLeft);
    virtual void OnPointPressed(int index, const juce::MouseEvent& event);
    // Ends what a press began; the press and its release always pair up.
    virtual void OnPointReleased(int index);
    // Fractions of the free area, y from the top; returns the new index.
    virtual int AddPoint(float fx, float fy);
    virtual void RemovePoint(int index);
    virtual void UpdateCurve();
    virtual void ResetPoints();
    void ConstrainPoint(int index, int x, int y);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    // Reads "firstxaxisfixed", "lastxaxisfixed" and "gap-size".
    void ReadCurveAttributes(xml_tools::Node* node, SShared& shared);

    // Side of a point at the current height.
    int PointSide() const;
    std::size_t GetPointCount() const { return mPoints.size(); }
    DeprecatedBasicPoint* GetPoint(std::size_t index) const { return mPoints[index]; }
    // Fractions of the free area, y from the bottom, as the files keep them.
    std::vector<std::pair<float, float>> GetPointFractions() const;
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    int GetMaxPoints() const { return mMaxPoints; }
    void SetMaxPoints(int count) { mMaxPoints = count; }
    bool IsEditedSinceLoad() const { return mEditedSinceLoad; }
    void SetEditedSinceLoad(bool edited) { mEditedSinceLoad = edited; }
    int GetReferenceHeight() const { return mReferenceHeight; }
    int GetPointImageSize() const { return mPointImageSize; }

    bool mFirstXFixed = false;
    bool mLastXFixed = false;
    int mGapSize = 0;

protected:
    void DeleteAllPoints();
    juce::Point<int> Centre(std::size_t index) const;
    juce::Colour CurveColour() const;

    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mPointImageSize = kDefaultPointImageSize;
    juce::Rectangle<int> mLastBounds;
    bool mEditedSinceLoad = true;
    // In x order; each point is a child of the editor and owned here.
    std::deque<DeprecatedBasicPoint*> mPoints;
    int mMaxPoints = kDefaultMaxPoints;
};

}  // namespace Quarvin::JuceQuarvinLib
