#pragma once
// The multi-segment envelope editor whose whole model lives in parameters:
// N time/level pairs, then (with tension) N - 1 segment curves, then role
// parameters recognised by name (point count, edited point, playback
// position, link, snapping, randomness). Several editors may be stacked; the
// "Status" slot decides which one is in front and editable.

#include "UICurves/Mseg/IMultiPointEnvelopeEditor.h"

#include "DeclarativeUI/IViewControlled.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IUndoSystem;

class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor,
                                     public DeclarativeUI::IViewControlled,
                                     public IDraggablePointOwner
{
public:
    // A segment handle that neither draws nor reacts.
    class NotBendableSegment : public BendableSegment
    {
    public:
        NotBendableSegment(const std::string& name, IMultiPointEnvelopeEditor* editor, int index);
        void PaintSmartComponent(juce::Graphics&) override {}
        void mouseEnter(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
    };

    enum Status : int
    {
        kFaded = 0,
        kDisplayed = 1,
        kHighlighted = 2,
        kActive = 3
    };

    BasicMultiPointEnvelopEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids);
    ~BasicMultiPointEnvelopEditor() override;

    // The binding that holds the point count ("EnvelopLastActivePointIndex"), -1 without one.
    int GetPointCountBinding() const { return mLastActivePointParam; }

    // Throws CException or std::logic_error when the element cannot make an editor.
    static BasicMultiPointEnvelopEditor* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // ---- Overrides ----
    void PaintSmartComponent(juce::Graphics& g) override;
    int GetModelPointCount() override;
    float GetModelPointX(int i) override;
    float GetModelPointY(int i) override;
    float GetModelSegmentCurve(int i) override;
    float GetModelPointRandX(int i) override;
    float GetModelPointRandY(int i) override;
    int EdgeInsetX() override;
    float PixelToModelX(int x, int previousIndex) override;
    float PixelToModelY(int y) override;
    int ModelToPixelX(int i) override;
    int ModelToPixelY(int i) override;
    void SendPointToModel(int i) override;
    void SendPointCountToModel() override;
    void SendSegmentCurveToModel(int i) override;
    void SendPointRandomToModel(int i) override;
    void SendPointAddedToModel(int i) override;
    void SendPointRemovedToModel(int i) override;
    void OnPointAdded(int i) override;
    void OnPointRemoved(int i) override;
    bool CanRemoveLastPoint(int i) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void MovePoint(int x, int y, int i, bool notify, bool shift) override;
    void SetBipolar(bool bipolar) override;
    using IMultiPointEnvelopeEditor::SetSpecificAttributes;
    // Names pair with the bound parameters by position.
    virtual void SetSpecificAttributes(const std::vector<std::string>& names, xml_tools::Node* node, SShared& shared);
    void SelectPoint(int i, bool syncParam = false) override;
    BendableSegment* CreateSegment(const std::string& name, int i) override;
    int ClampPointX(int i, int x, bool moveFollowing) override;
    int ClampPointY(int i, int y) override;
    void UpdateSegmentCurveFromBend(int i) override;
    void UpdatePointPosition(int i) override;
    void EmitPointMoved(int i) override;
    void BeginModelEdit() override;
    void EndModelEdit() override;

    // ---- Own operations ----
    void UpdateViewFromModel(uint32_t paramId) override;
    virtual float GetPointXParamValue(uint32_t paramId);
    virtual float GetPointYParamValue(uint32_t paramId);
    virtual void BuildParameterIndexTables();
    virtual void SetStatus(int status);
    virtual void SendLastPointPosition();
    // The right edge of the last point as a fraction of the width; 0 while
    // the editor is hidden or only in the background.
    float GetLastPointPosition() const override;
    juce::Rectangle<float> ComputeFeedbackMarker();
    void SyncEditedPointParam();

    // Where point additions and removals are recorded; by default the
    // build's undo system.
    void SetUndoSystem(IUndoSystem* undo) { mUndoOverride = undo; }

    int GetStatus() const { return mStatus; }
    int GetIndex() const { return mIndex; }
    int GetGridSizeX() const { return mGridSizeX; }
    int GetGridSizeY() const { return mGridSizeY; }
    bool IsSnapping() const { return mSnapToGrid && mGridSizeX > 0; }
    bool IsLinked() const { return mLinkFirstLast; }
    float GetLevelScale() const { return mLevelScale; }
    int GetFeedbackPoint() const { return mFeedbackPoint; }

protected:
    std::vector<std::string> ResolveNames(const std::vector<std::string>& given) const;
    // Parameter access by position in the bound list; nothing for -1.
    uint32_t IdAt(int position) const;
    DeclarativeUI::IParameterController* ControllerAt(int position);
    DeclarativeUI::IParameterController* ControllerOf(uint32_t paramId);
    int PositionOf(uint32_t paramId) const;
    float ValueAt(int position);
    int DiscreteAt(int position);
    // Writes inside the open mouse edit join its gesture; others are one gesture each.
    void WriteAt(int position, float value);
    void WriteId(uint32_t paramId, float value);
    void WriteEditedXY();
    int PositionOfPoint(int i, bool level) const;
    // The value of a discrete parameter for a point index over the editor's points.
    float PointIndexValue(int i) const;
    bool SnapsColumns() const { return mSnapToGrid && mGridSizeX > 0; }
    bool SnapsRows() const { return mSnapToGrid && mGridSizeY > 0; }
    void RunInTransaction(const std::string& suffix, const std::function<void()>& body);
    void RepaintFeedback(const std::function<void()>& change);

    std::vector<int> mPointParamIndices;
    std::vector<int> mSegmentParamIndices;
    std::vector<int> mRandomParamIndices;
    int mLastActivePointParam = -1;
    int mEditedPointParam = -1;
    int mEditedXParam = -1;
    int mEditedYParam = -1;
    int mBipolarParam = -1;
    int mAddedPointParam = -1;
    int mRemovedPointParam = -1;
    int mLinkParam = -1;
    int mSnapParam = -1;
    int mScaleParam = -1;
    int mFeedbackPhaseParam = -1;
    int mPhasePositionParam = -1;
    bool mInvertLink = false;
    float mMagnetism = 0.2f;
    int mFeedbackPoint = 0;
    float mFeedbackPosition = 0.0f;
    bool mLinkFirstLast = false;
    bool mZeroFirstLast = false;
    bool mZeroLastY = false;
    bool mSnapToGrid = false;
    int mGridSizeX = -1;
    int mGridSizeY = -1;
    bool mDisplayGrid = true;
    bool mDisplayFeedbackLine = false;
    bool mUpdatingParamBlock = false;
    int mIndex = 1;
    int mStatus = kActive;
    juce::Colour mBaseSegmentColour;
    juce::Colour mDisplayColour;
    juce::Colour mHighlightColour;
    boost::signals2::signal<void(double)> mSendLastPtPosition;

private:
    bool mEditOpen = false;
    std::vector<uint32_t> mGesture;
    IUndoSystem* mUndoOverride = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
