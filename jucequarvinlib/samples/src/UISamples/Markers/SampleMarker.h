#pragma once
// Start, end and loop markers drawn over a sample view and bound to their
// parameters; dragging moves them within their order and the shortest loop.
// The overlay draws with OpenGL inside the root's context, and in software
// with the same shapes when there is no context.

#include "UISamples/Markers/MarkerDrawing.h"
#include "UISamples/Markers/MarkerModel.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

struct SSampleMarkerStyle
{
    float minLoopFrames = 0.0f;
    float minLoopMs = 1.0f;
    bool loopInFrames = false;
    float ratio = 0.15f;
    juce::Colour sampleColour{0xFFFFFFFFu};
    juce::Colour loopColour{0xFFFFFFFFu};
    juce::Colour hoverColour{0x00FFFFFFu};
    juce::Colour loopFillColour{0x00FFFFFFu};
    bool fillOutside = true;
    bool hideLoopWhenOff = false;
    bool preserveLoopSize = false;
    bool bottomLine = false;
    bool fullLoopHandles = false;
};

class SampleMarker : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum ERole
    {
        kRoleStart,
        kRoleEnd,
        kRoleLoopStart,
        kRoleLoopEnd,
        kRoleLoopActive,
        kRoleTune,
        kRoleFeedback,
        kRoleCount
    };

    SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, const std::vector<std::string>& names,
                 const SSampleMarkerStyle& style);
    ~SampleMarker() override;

    // Throws CException without parameters or with both shortest-loop attributes.
    static SampleMarker* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    // A value from outside for a bound marker; forced writes it back even
    // when the constraints leave it unchanged.
    void ApplyMarkerChange(uint32_t paramId, bool forced, float value);
    void SetZoom(double width, double start);
    void SetMinLoop(float fraction) { mMinLoop = fraction; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateLayout() override;
    void RenderOpenGLWithinParentContext() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    // Draws into g what the OpenGL path draws, for a software frame.
    void PaintMarkers(juce::Graphics& g);
    // The shapes of the next frame at an OpenGL rendering scale.
    SMarkerScene GetScene(float renderScale);

    // The mouse handlers by position.
    void HoverAt(float x, float y);
    void DragTo(float x);

    float GetPosition(EMarker marker) const { return mPositions[marker]; }
    EMarker GetHover() const { return mHover; }
    float GetMinLoop() const { return mMinLoop; }
    bool IsLoopActive() const { return mLoopActive; }
    uint32_t GetRoleParam(ERole role) const { return mRoleIds[role]; }
    SMarkerView GetView() const;

    const SMarkerShapes& GetShapes() const { return mShapes; }
    float GetTunePosition() const { return mTune; }

    // The horizontal margin in pixels (none here).
    virtual void GetHorizontalMargin(float& margin) { margin = 0.0f; }
    // A position from the mouse, kept within the sample.
    virtual float ClampPosition(float value) { return Samples::ClampPosition(value); }
    // Works the four handles out again from the positions, zoom and size,
    // then repaints.
    virtual void UpdateMarkerShapes();

protected:
    void UpdateMarkerShape(EMarker marker);

    // Hooks for derived overlays: after a zoom change, around each drawing.
    virtual void OnZoomChanged() {}
    virtual void OnBeforeDrawing(float /*width*/, float /*height*/) {}
    virtual void OnAfterDrawing(float /*width*/, float /*height*/) {}

private:
    void RenderGL();
    void WritePosition(EMarker marker, float position);
    void ReadPositions();
    float ParamValue(uint32_t id);

    SSampleMarkerStyle mStyle;
    std::array<uint32_t, kRoleCount> mRoleIds;
    SMarkerPositions mPositions;
    EMarker mHover = EMarker::kNone;
    float mMinLoop = 0.0f;
    float mZoomStart = 0.0f;
    float mZoomWidth = 1.0f;
    float mMargin = 0.0f;
    float mDrawingWidth = 0.0f;
    SMarkerShapes mShapes;
    float mTune = 0.5f;
    float mFeedback = 0.0f;
    bool mLoopActive = false;
    bool mUpdateLock = false;
    bool mLoopPushedWhileOff = false;
    bool mConstraintsOff = false;
    float mSavedLoopLength = 0.0f;
    std::vector<SMarkerPrimitive> mDrawing;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mOptimalZoom;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
