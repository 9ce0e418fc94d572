#pragma once
// The base of the editors of a chain of points joined by bendable
// exponential segments. It owns the points, the segment handles, the
// randomness markers and the drawing; every read and write of the model
// goes through the virtual hooks that the subclasses implement.

#include "UICurves/Points/DraggablePoint.h"

#include "UIActions/Panels/EnvelopeEditorInterfaces.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    // Told of point additions, placements and removals.
    class EnvelopeListener
    {
    public:
        virtual ~EnvelopeListener() = default;
        virtual void OnEnvelopePointAdded(int index) = 0;
        // Every listener must agree before a point goes.
        virtual bool CanRemoveEnvelopePoint(int index) = 0;
        virtual void OnEnvelopePointMoved(DraggablePoint* point, int index) = 0;
    };

    // The handle in the middle of a segment: a vertical drag bends it.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        static constexpr int kWidth = 26;
        static constexpr int kHeight = 38;
        static constexpr float kDragDivisor = 50.0f;
        static constexpr float kFineDragDivisor = 500.0f;

        BendableSegment(const std::string& name, IMultiPointEnvelopeEditor* editor, int index);

        void PaintSmartComponent(juce::Graphics& g) override;
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;

        void SetIndex(int index) { mIndex = index; }
        int GetIndex() const { return mIndex; }

        IMultiPointEnvelopeEditor* mEditor;
        int mIndex;
        float mBend = 0.0f;
        float mLastDragY = 0.0f;
    };

    static constexpr int kBasePointSize = 64;
    static constexpr int kPathMargin = 5;

    explicit IMultiPointEnvelopeEditor(const std::string& name);
    ~IMultiPointEnvelopeEditor() override;

    // ---- Model hooks ----
    virtual int GetModelPointCount() = 0;
    virtual float GetModelPointX(int i) = 0;
    virtual float GetModelPointY(int i) = 0;
    virtual float GetModelSegmentCurve(int i) = 0;
    virtual float GetModelPointRandX(int) { return 0.0f; }
    virtual float GetModelPointRandY(int) { return 0.0f; }
    virtual float PixelToModelX(int x, int previousIndex) = 0;
    virtual float PixelToModelY(int y) = 0;
    virtual int ModelToPixelX(int i) = 0;
    virtual int ModelToPixelY(int i) = 0;
    virtual void SendPointToModel(int i) = 0;
    virtual void SendPointCountToModel() = 0;
    virtual void SendSegmentCurveToModel(int i) = 0;
    virtual void SendPointRandomToModel(int) {}
    virtual void SendPointAddedToModel(int) {}
    virtual void SendPointRemovedToModel(int) {}
    virtual void OnPointAdded(int i);
    virtual void OnPointRemoved(int i);
    virtual bool CanRemoveLastPoint(int) { return false; }

    // ---- Points ----
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointReleased(DraggablePoint* point, int index, juce::Point<int> position,
                         const juce::MouseEvent& event) override;
    void OnPointMouseEnter(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void OnPointMouseExit(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    juce::Component* GetScrollComponent(int i);
    IDraggablePoint* GetDraggablePoint(int32_t index) override;

    virtual int AddPoint(int x, int y, bool notify, float curveBefore, float curveAfter);
    virtual void RemovePoint(int i, bool notify);
    virtual void MovePoint(int x, int y, int i, bool notify, bool shift);
    virtual void RebuildPoints(bool sendLastPoint);
    virtual void SetBipolar(bool bipolar);
    // Reads the attributes of the element; throws CException for a missing
    // "segment-color" or "max-points", or counts that cannot make a chain.
    virtual void SetSpecificAttributes(xml_tools::Node* node, SShared& shared);
    virtual void SyncPointsFromModel(int count);
    virtual void SelectPoint(int i, bool syncParam = false);
    virtual BendableSegment* CreateSegment(const std::string& name, int i);
    virtual int ClampPointX(int i, int x, bool moveFollowing);
    virtual int ClampPointY(int, int y) { return y; }
    virtual void UpdateSegmentCurveFromBend(int i);
    virtual void UpdatePointPosition(int i);
    virtual void UpdateCurvePath();
    virtual void EmitPointMoved(int i);
    virtual void SendAllPointsToModel(int first);

    void PositionSegmentHandle(int i);
    void UpdatePointPositionsFrom(int i);
    // Moving many handles at once redraws the curve once, when the last
    // batch ends, instead of after every handle.
    class CurveBatch
    {
    public:
        explicit CurveBatch(IMultiPointEnvelopeEditor& editor);
        ~CurveBatch();
        CurveBatch(const CurveBatch&) = delete;
        CurveBatch& operator=(const CurveBatch&) = delete;

    private:
        IMultiPointEnvelopeEditor& mEditor;
    };
    void CurveMoved();
    // (-1, -1) outside the points in use.
    juce::Point<int> GetPointCentre(int i) const;
    // 0 outside the handles.
    float GetSegmentBend(int i) const;
    void AddEnvelopeListener(EnvelopeListener* listener);
    void SetEditable(bool editable);

    // ---- Component ----
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;

    // ---- Read access for views and tests ----
    int GetNumPoints() const { return mNumPoints; }
    int GetMaxPoints() const { return mMaxPoints; }
    int GetMinPoints() const { return mMinPoints; }
    int GetSelectedPoint() const { return mSelectedPoint; }
    float GetPointX(int i) const { return mPointX[static_cast<std::size_t>(i)]; }
    float GetPointY(int i) const { return mPointY[static_cast<std::size_t>(i)]; }
    float GetSegmentCurve(int i) const { return mSegmentCurve[static_cast<std::size_t>(i)]; }
    DraggablePoint* GetPoint(int i) const;
    BendableSegment* GetSegment(int i) const;
    RandomnessMarker* GetMarker(int i) const;
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    bool IsEditable() const { return mEditable; }
    bool IsBipolar() const { return mBipolar; }
    float GetMaxTension() const { return mMaxTension; }
    bool GetSetValueOnMouseUp() const { return mSetValueOnMouseUp; }
    // Side of a point component in pixels.
    int PointSize();
    // Pixels between each side edge and the centre of a point at its end of
    // the time line.
    virtual int EdgeInsetX() { return 0; }
    // A point's pixel y as drawn, through the level scale.
    float DisplayY(float y) const;

    // A mouse edit begins and ends: the subclasses group their writes into
    // one edit gesture per parameter in between. Beginning twice is harmless.
    virtual void BeginModelEdit() {}
    virtual void EndModelEdit() {}

protected:
    // A double click's reset of a point to its rest level, in one edit;
    // placeFirst moves the point before its value is sent.
    void ResetPointToRest(int index, bool placeFirst);

    void ResizeModelArrays();
    juce::Point<int> HandleSize();
    void PlaceMarker(int i, juce::Point<int> centre);
    void NotifyDrag(const juce::MouseEvent& e);

    float mMaxTension = 10.0f;
    int mReferenceHeight = 0;
    int mMinPoints = 2;
    int mMaxPoints = 2;
    float mSegmentThickness = 3.0f;
    float mWidgetsScale = 1.0f;
    bool mFillBottom = true;
    bool mShowRandomMarkers = false;
    bool mRemoveOnRelease = false;
    std::vector<float> mPointX;
    std::vector<float> mPointY;
    std::vector<float> mPointRandX;
    std::vector<float> mPointRandY;
    std::vector<float> mSegmentCurve;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mRandomMarkers;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    int mNumPoints = 0;
    int mAddedPointIndex = -1;
    int mSelectedPoint = 0;
    int mRestoreSelection = 0;
    bool mConstrainedLastPoint = true;
    float mLevelScale = 1.0f;
    juce::Colour mSegmentColour{0xFFFFFFFFu};
    juce::Colour mBipolarLineColour{0xFFFFFFFFu};
    float mFillAlpha = 0.3f;
    bool mDrawGlow = true;
    bool mDrawAlpha = true;
    bool mPrettyAlpha = false;
    bool mEditable = true;
    bool mBipolar = false;
    bool mSetValueOnMouseUp = false;
    bool mBendable = true;
    juce::Path mCurvePath;
    int mCurveBatches = 0;
    bool mCurveStale = false;
    std::vector<EnvelopeListener*> mListeners;
    boost::signals2::signal<void(int)> mPointMovedSignal;
};

}  // namespace Quarvin::JuceQuarvinLib
