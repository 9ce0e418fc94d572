#pragma once
// One period of an LFO's wave: a morph between neighbouring waveforms of a
// list, bent by symmetry, shifted by phase, optionally smoothed, bipolar or
// unipolar, with a translucent fill, the oscillator's position dot and the
// fade ramp. Vertical drags edit the shape, horizontal ones the symmetry.

#include "UIEffects/Model/DragLock.h"
#include "UIEffects/Model/LfoShapeModel.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <array>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class LfoShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Role
    {
        kShape, kSymmetry, kShapeEdit, kSymmetryEdit, kUnipolar, kPhase, kSetting, kSmooth, kKeyTrack, kFade,
        kPhaseFeedback, kValueFeedback, kRoleCount
    };
    static constexpr float kPixelsPerRange = 600.0f;

    static LfoShapeScreen* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    LfoShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    virtual void SetSpecificAttributes(xml_tools::Node* node, SShared& shared);
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    // Empty where an OpenGL pass draws the screen (see PaintedOverOpenGL.h).
    void PaintSmartComponent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;
    bool RegisterSlotImpl(const std::string& name) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The curve, recomputed when dirty.
    const Lfo::ShapeResult& Shape();
    // kNoParam when the role has no parameter.
    uint32_t RoleId(Role role) const { return mRoles[role]; }
    const std::vector<Lfo::Waveform>& Waveforms() const { return mWaveforms; }
    bool Unipolar() const { return mUnipolar; }
    bool FadeShown() const { return mShowFade; }
    float ShownSmooth() const { return mShownSmooth; }
    float ShownFade() const { return mShownFade; }
    bool Dirty() const { return mDirty; }
    float ShapePosition() const { return mShapePosition; }
    // The dot's place in pixels (y up), or none while the phase feedback is 0.
    bool DotPosition(juce::Point<float>& at);
    // The zero line's band in pixels up from the bottom.
    juce::Range<float> ZeroLine();
    // The dot's bounds in component pixels (y down), with room for its
    // anti-aliased edge; empty while there is no dot.
    juce::Rectangle<int> DotArea();

private:
    float Value(Role role);
    float DefaultValue(Role role);
    bool EditsDisabled() const;
    // Repaints the shown and the new dot when the dot moved by a pixel or more.
    void MoveDot();
    // The dot's size follows the screen's height.
    float DotRadius() const;
    juce::Rectangle<int> DotBounds(juce::Point<float> at) const;
    void RepaintAll();
    juce::Colour CurveColour() const;
    juce::Colour ZeroLineColour() const;
    // Only the OpenGL pass draws this geometry, so it is built there when stale.
    void BuildGeometry();
    void DrawFilledPath(float width, juce::Colour colour) const;
    void DrawPath(juce::Colour colour);

    std::array<uint32_t, kRoleCount> mRoles;
    float mShapePosition = 0.0f;
    float mSymmetry = 0.5f;
    bool mUnipolar = false;
    std::vector<Lfo::Waveform> mWaveforms;
    float mPhaseFeedback = 0.0f, mValueFeedback = 0.0f, mPhase = 0.0f;
    int32_t mSetting = 0;
    float mShownSmooth = 0.0f, mShownKeyTrack = 0.0f, mShownFade = 0.0f;
    bool mShowFade = false;
    uint32_t mFadeColour = 0xFFFFFFFFu;
    Lfo::Tables mTables;
    Lfo::ShapeResult mShape;
    bool mDrawAlpha = true;
    bool mDrawGlow = true;
    float mMargin = 0.0f;
    float mAmplitude = 1.0f;
    float mLineThickness = 1.0f;
    bool mDirty = false;
    // Where the dot was last asked to paint; the feedback moves it often,
    // mostly by less than a pixel.
    bool mDotShown = false;
    juce::Point<float> mShownDot;
    bool mGeometryStale = true;
    std::vector<float> mLineStrip;
    // The curve's centre line, for its smooth edge.
    std::vector<juce::Point<float>> mLinePoints;
    std::vector<float> mFillPolygon;
    DragLock mDrag{kPixelsPerRange};
    // A press the screen took: only its release puts the pointer back.
    bool mPressed = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
