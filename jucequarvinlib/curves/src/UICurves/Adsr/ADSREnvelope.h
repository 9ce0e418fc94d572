#pragma once
// An envelope drawn through five points (start, end of delay, attack peak,
// sustain point, end of release), edited by dragging four of them. Several
// editors may share one place: the one in the active status shows its
// points and takes clicks, the others only draw their curve.

#include "UICurves/Points/DraggablePoint.h"

#include "UIActions/IViewControlledWithParamList.h"
#include "UIActions/Panels/EnvelopeEditorInterfaces.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public IMouseBoundsScrollComp,
                     public IDraggablePointOwner
{
public:
    enum Role : int
    {
        kAttack = 0,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kAttackCurve,
        kDecayCurve,
        kReleaseCurve,
        kPeak,
        kInitialPeak,
        kReleaseLevel,
        kCurrentPhase,
        kPhasePosition,
        kEditedPoint,
        kRoleCount
    };
    enum class SustainStyle : int
    {
        None = 0,
        Image = 1,
        Line = 2
    };
    enum Status : int
    {
        kBackground = 0,
        kDimmed = 1,
        kHighlighted = 2,
        kActive = 3
    };

    struct Settings
    {
        int envelopeIndex = -1;
        SustainStyle sustainStyle = SustainStyle::None;
        float sustainSize = 0.0f;
        bool usingRates = false;
        bool linearTime = true;
        bool shiftDragEnabled = false;
        bool drawGlow = true;
        bool fillBelow = true;
        bool prettyAlpha = false;
        bool bipolar = false;
    };

    static constexpr uint32_t kDefaultColour = 0x4C6551D0u;
    static constexpr uint32_t kHighlightColour = 0x0000A8FFu;

    static const std::vector<std::string>& RoleNames();

    ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, const std::vector<std::string>& names, const Settings& settings);
    ~ADSREnvelope() override;

    // Throws CException for a missing required parameter or an unreadable attribute.
    static ADSREnvelope* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointReleased(DraggablePoint* point, int index, juce::Point<int> position,
                         const juce::MouseEvent& event) override;
    void OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    float GetEndPositionRatio() override;
    float GetLastPointPosition() const override;
    IDraggablePoint* GetDraggablePoint(int32_t index) override;
    juce::Component* GetScrollComponent(int index);

    bool hitTest(int x, int y) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    bool UpdateCachedValue(int index);
    void PositionPoints(int index, bool onlyThis);
    void SetStatus(int status);
    // While a block change re-targets the parameters: an open drag ends on the
    // block it began in, and the points are placed once the change is over.
    void SetBlockUpdating(bool updating);
    bool IsBlockUpdating() const { return mBlockUpdating; }

    int GetStatus() const { return mStatus; }
    int GetEnvelopeIndex() const { return mSettings.envelopeIndex; }
    void SetEnvelopeIndex(int index) { mSettings.envelopeIndex = index; }
    float GetCachedValue(int index) const { return mCachedValues[static_cast<std::size_t>(index)]; }
    float GetSustainLength() const { return mSustainLength; }
    int GetSegmentCount() const { return mHasDelay ? 4 : 3; }
    DraggablePoint* GetPoint(int index) const { return mPoints[static_cast<std::size_t>(index)].get(); }
    // Pixels between the edges and the centres of the points nearest them.
    int EdgeInset() const;
    // The width the time segments share (sustain line and insets removed).
    float TimeWidth(float width) const;
    bool IsBound(int role) const { return GetParamIdByName(static_cast<std::size_t>(role)) != kNoParam; }
    // The curve through the points, as painted.
    juce::Path BuildCurve() const;
    juce::Colour CurveColour() const;
    int GetReferenceHeight() const { return mReferenceHeight; }

    juce::Colour mDefaultColour{kDefaultColour};
    juce::Colour mHighlightColour{kHighlightColour};
    float mFakeCurve = 0.0f;

private:
    uint32_t RoleId(int role) const { return GetParamIdByName(static_cast<std::size_t>(role)); }
    float SegmentCurve(int b) const;
    float LastPointRatio(float fallback) const;
    void WriteValue(int role, bool refresh, float value);
    void EndGesture();

    Settings mSettings;
    int mStatus = kActive;
    int mReferenceHeight = 1;
    float mPressedPrevX = 0.0f;
    float mSustainLength = 0.0f;
    bool mHasDelay = false;
    bool mBlockUpdating = false;
    // A block change ended the drag: later moves of that drag write nothing.
    bool mDragDropped = false;
    std::array<float, kRoleCount> mCachedValues;
    std::array<std::unique_ptr<DraggablePoint>, 5> mPoints;
    // Parameters whose edit gesture is open: a drag is one undo step.
    std::vector<uint32_t> mGesture;
    boost::signals2::signal<void(double)> mSendLastPtPosition;
};

}  // namespace Quarvin::JuceQuarvinLib
