#pragma once
// The base of the filter screens: a response curve over 20 Hz .. 20 kHz on
// a dB scale, filled under the curve, with a glow and dark edges, and an
// endless two-axis drag that edits cutoff and resonance (or what a derived
// screen chooses). Derived screens supply the response.

#include "UIEffects/Model/DragLock.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "math/mapping/PotardMapping.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class IFilterScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kPixelsPerRange = 750.0f;

    IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    ~IFilterScreen() override;

    // "draw-shadows", "draw-glow", "dB-scale-min", "dB-scale-max".
    void ReadAttributes(xml_tools::Node* node, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    virtual void ComputeResponseDb(const std::vector<float>& freqs, std::vector<float>& out) = 0;
    virtual void UpdateFilterParam(uint32_t paramId, bool& changed) = 0;
    // kNoParam when the axis has no parameter.
    virtual uint32_t GetHorizontalDragParamId() const { return mCutoffContId; }
    virtual uint32_t GetVerticalDragParamId() const { return mResonanceContId; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // Empty where an OpenGL pass draws the screen (see PaintedOverOpenGL.h).
    void PaintSmartComponent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;
    void OpenGLContextClosing() override;
    void UpdateLayout() override;
    // Shows the bound values from the start.
    void UpdateAfterChildrenLoading() override;

    // The curve in drawing units (2 per pixel across, y up from the bottom),
    // rebuilt when dirty.
    const std::vector<juce::Point<float>>& Curve();
    float Cutoff() const { return mCutoff; }
    float Resonance() const { return mResonance; }
    bool CurveDirty() const { return mCurveDirty; }
    float DbMin() const { return mDbMin; }
    float DbMax() const { return mDbMax; }
    bool DrawsGlow() const { return mDrawGlow; }
    bool DrawsShadows() const { return mDrawShadows; }
    DragLock::Axis LockedAxis() const { return mDrag.Locked(); }
    // Render thread.
    bool HasGlowFrameBuffers() const { return mGlowSharp != nullptr || mGlowBlurred != nullptr; }

protected:
    // A role's value through its mapping (position flipped and clamped first).
    static float MappedValue(const MappingTools::PotardMappingVariant& mapping, float position);
    float NormalizedValue(uint32_t id);
    // The resonance's position on its own mapping (for screens that show Q).
    float ResonancePosition() const;
    void MarkDirty() { mCurveDirty = true; }

    uint32_t mCutoffId = kNoParam, mCutoffContId = kNoParam;
    uint32_t mResonanceId = kNoParam, mResonanceContId = kNoParam;
    MappingTools::PotardMappingVariant mCutoffMapping;
    MappingTools::PotardMappingVariant mResonanceMapping;
    float mCutoff = 1.0f;
    float mResonance = 1.0f;
    std::vector<float> mFrequencies;

private:
    bool EditsDisabled() const;
    void ReleaseFrameBuffers();
    void RenderGlow(DeclarativeUI::RenderContext& context, float w, float h);
    // The stroke as a triangle strip and the outline of the area under the
    // curve, in drawing units; only the OpenGL pass draws them, so it builds them.
    void BuildGeometry();

    bool mCurveDirty = false;
    bool mGeometryStale = true;
    std::atomic<bool> mFrameBuffersStale{false};
    std::vector<float> mStroke;
    std::vector<float> mFillPolygon;
    std::unique_ptr<juce::OpenGLFrameBuffer> mGlowSharp;
    std::unique_ptr<juce::OpenGLFrameBuffer> mGlowBlurred;
    std::vector<float> mDb;
    std::vector<juce::Point<float>> mCurve;
    float mDbMin = -80.0f;
    float mDbMax = 60.0f;
    juce::Point<int> mPress;
    DragLock mDrag{kPixelsPerRange};
    bool mDrawShadows = true;
    bool mDrawGlow = true;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
