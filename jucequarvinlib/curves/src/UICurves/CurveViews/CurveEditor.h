/*
 * Keeps the state that carries a drawing from press to release on top of the small view's curve
 * display. The curve itself stays in the bound parameter and is read again for each event, while
 * mWorkValues holds only a shape not yet merged. Positions are kept in the -1 to 1 coordinates of
 * Normalised, so they do not depend on the component's size.
 */
#pragma once
// A curve view the user draws into: freehand, eraser, or a shape tool (line,
// exponential with a curvature drag after it, sine, random, square), with
// undo and redo of whole curves. A press to a release is one edit.

#include "UICurves/CurveViews/CurveSmallView.h"
#include "UICurves/CurveViews/IDrawableComponent.h"

namespace Quarvin::JuceQuarvinLib
{

// Filled by Create from the node or its predefined style; these defaults remain where an attribute
// is missing.
struct SCurveEditorAttribute
{
    juce::Colour colour{0xFFFFFFFFu};
    std::string colourText;
    float glowSize = 1.0f;
    float alphaValue = 1.0f;
};

class CurveEditor : public CurveSmallView, public DeclarativeUI::IDrawableComponent
{
public:
    // The SetActive slot receives these as plain ints, so changing a number changes which tool a
    // sender selects.
    enum Tool : int
    {
        kFreehand = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kRandom = 4,
        kSquare = 5,
        kEraser = 6,
        // Entered by mouseUp after an exponential shape, and left again on the next press.
        kCurvature = 7
    };

    CurveEditor(const std::string& name, const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                const SCurveEditorAttribute& attributes, DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveEditor() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void BuildCurvePaths();
    void RecordCurve();
    void Undo();
    void Redo();
    void SetTool(int tool) { mTool = tool; }

    int GetTool() const { return mTool; }
    float GetCurvature() const { return mCurvature; }
    const std::vector<float>& GetWorkValues() const { return mWorkValues; }
    const juce::Path& GetPreviewPath() const { return mPreviewPath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    const CurveMath::CurveHistory& GetHistory() const { return mHistory; }
    bool IsPreviewActive() const { return mPreviewActive; }
    float GetGlowSize() const { return mGlowSize; }
    float GetAlphaValue() const { return mAlphaValue; }

private:
    // A horizontal span with start at the smaller x. When set is false the points mean nothing and
    // the whole curve counts as committed.
    struct Shape
    {
        bool set = false;
        juce::Point<float> start;
        juce::Point<float> end;
        juce::Point<float> release;
    };
    juce::Point<float> Normalised(juce::Point<float> position) const;
    void SendCurve(const std::vector<float>& values);
    void Draw(juce::Point<float> p, std::vector<float>& curve);
    void EndGesture();

    juce::Path mPreviewPath;
    juce::Path mFillPath;
    int mTool = kFreehand;
    // Kept from one exponential shape to the next and always above 0.
    float mCurvature = 1.0f;
    juce::Colour mPreviewColour{0xFFFF00FFu};
    bool mPreviewActive = false;
    // True from the first value a freehand or eraser drag sends until release, holding back
    // history meanwhile.
    bool mSentWhileDragging = false;
    // Raised by Undo and Redo, and lowered by the view update that follows.
    bool mRestoring = false;
    bool mGestureOpen = false;
    juce::Point<float> mLastDragPoint;
    juce::Point<float> mShapeStart;
    // The shape being dragged; mouseUp copies it to mLastShape and then clears it.
    Shape mShapeRange;
    Shape mLastShape;
    // As long as the curve, but only the indices inside the current shape are painted or merged.
    std::vector<float> mWorkValues;
    CurveMath::CurveHistory mHistory;
    uint32_t mRandomState = 0;
    bool mLayoutReady = false;
    float mGlowSize = 1.0f;
    float mAlphaValue = 1.0f;
};

}  // namespace Quarvin::JuceQuarvinLib
