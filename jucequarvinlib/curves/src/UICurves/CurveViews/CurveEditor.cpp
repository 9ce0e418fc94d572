/*
 * Turns mouse drags into edits of a curve held in a parameter. Each drag event reads the curve
 * afresh and passes it to Draw: freehand and eraser change it and send it at once, while the shape
 * tools write to mWorkValues, which is shown as a preview and merged into the curve on release.
 * UpdateViewFromModel then rebuilds the paths, repaints and records history, with
 * mSentWhileDragging and mRestoring deciding whether a step is recorded. A press opens an edit on
 * the parameter's controller, and EndGesture closes it.
 */
#include "UICurves/CurveViews/CurveEditor.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{
template <typename F>
void GuardedCurveEditor(const juce::Component& component, const char* what, F&& body)
{
    // Mouse and slot callbacks run through here so that a std::exception is logged and goes no
    // further. Changes the body made before the throw stay in place.
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "CurveEditor ", component.getName().toStdString(), " ", what, ": ", e.what());
    }
}
}  // namespace

CurveEditor::CurveEditor(const std::string& name, const std::vector<uint32_t>& ids,
                         const std::vector<std::string>& titles, const SCurveEditorAttribute& attributes,
                         IParameterControllerGenerator* generator)
    : CurveSmallView(name, ids, titles, attributes.colour, generator),
      mGlowSize(attributes.glowSize),
      mAlphaValue(attributes.alphaValue)
{
    // The tool number is stored without a range check; a number outside Tool reaches Draw's
    // default case and draws nothing.
    RegisterSlot<void(int)>("SetActive", e_void_int, [this](int tool) { mTool = tool; });
    RegisterSlot<void()>("Undo", e_void_void, [this] { GuardedCurveEditor(*this, "Undo", [&] { Undo(); }); });
    RegisterSlot<void()>("Redo", e_void_void, [this] { GuardedCurveEditor(*this, "Redo", [&] { Redo(); }); });
}

// Closes an edit still open when the component is destroyed in the middle of a drag, so BeginEdit
// is not left without its EndEdit.
CurveEditor::~CurveEditor() { EndGesture(); }

SmartComponent* CurveEditor::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    SCurveEditorAttribute attributes;
    if (const auto* found = Utils::GetAttribute("color", node, style))
    {
        attributes.colourText = Utils::AttributeText(found);
        attributes.colour = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    }
    const auto number = [&](const char* attribute, float fallback) {
        const double v = Utils::GetAttributeDouble(attribute, node, style, fallback, shared.numericConstants, 1000.0);
        // A NaN or infinite attribute gives the fallback, and finite ones are held to 0 to 1000
        // before narrowing to float.
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1000.0)) : fallback;
    };
    attributes.glowSize = number("glow-size", 1.0f);
    attributes.alphaValue = number("alpha-value", 1.0f);
    return new CurveEditor(name, record.paramIds, record.paramNames, attributes, shared.generator);
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
    // Set only after the base class has finished, because UpdateLayout builds no paths until this
    // flag is true.
    mLayoutReady = true;
}

juce::Point<float> CurveEditor::Normalised(juce::Point<float> position) const
{
    // At least 1, so that a component without a size yet does not divide by zero.
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    // Pixels become -1 to 1 with y pointing up. At 200 by 100 pixels, the point (150, 25) becomes
    // (0.5, 0.5).
    return {CurveMath::SanitizeValue(2.0f * position.x / w - 1.0f), CurveMath::SanitizeValue(1.0f - 2.0f * position.y / h)};
}

void CurveEditor::SendCurve(const std::vector<float>& values)
{
    if (mCurveParamId == kNoParam || values.empty())
        return;
    // The floats are sent as their raw memory, four bytes each, so a reader must expect the same
    // layout and byte order.
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    // Every bound parameter takes the block.
    SetValueDataOnAll(bytes.data(), bytes.size(), false);
}

void CurveEditor::EndGesture()
{
    if (!mGestureOpen)
        return;
    // Cleared before EndEdit, so repeated calls from the release, the next press and the
    // destructor end an edit only once.
    mGestureOpen = false;
    if (auto* controller = mCurveParamId != kNoParam ? GetParameterController(mCurveParamId) : nullptr)
        controller->EndEdit();
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    const auto p = Normalised(event.position);
    mLastDragPoint = p;
    mShapeStart = p;
    // A press returns to the exponential tool, so a new press starts a new shape instead of
    // bending the last one.
    if (mTool == kCurvature)
        mTool = kExponential;
    // An edit left open by an earlier press is closed before another one begins.
    EndGesture();
    if (auto* controller = mCurveParamId != kNoParam ? GetParameterController(mCurveParamId) : nullptr)
    {
        controller->BeginEdit();
        mGestureOpen = true;
    }
}

void CurveEditor::Draw(juce::Point<float> p, std::vector<float>& curve)
{
    const int n = static_cast<int>(curve.size());
    // The ends are ordered by x, so dragging leftwards gives the same span as dragging rightwards.
    mShapeRange = {true, mShapeStart.x <= p.x ? mShapeStart : p, mShapeStart.x <= p.x ? p : mShapeStart, {}};
    const int i0 = CurveMath::IndexOf(mShapeRange.start.x, mHalfRange);
    const int i1 = std::min(CurveMath::IndexOf(mShapeRange.end.x, mHalfRange), n - 1);
    switch (mTool)
    {
    case kFreehand:
        // With no range set, BuildCurvePaths paints the whole curve as committed and mouseUp
        // merges nothing from mWorkValues.
        mShapeRange.set = false;
        // Moves within one index draw nothing. Once the index changes, a line from the last point
        // fills the indices a fast drag skipped.
        if (CurveMath::IndexOf(mLastDragPoint.x, mHalfRange) != CurveMath::IndexOf(p.x, mHalfRange))
            CurveMath::DrawLine(curve, mLastDragPoint.x, mLastDragPoint.y, p.x, p.y, mHalfRange);
        mLastDragPoint = p;
        SendCurve(curve);
        // Keeps UpdateViewFromModel from recording every mouse move as its own undo step.
        mSentWhileDragging = true;
        break;
    case kLine:
        // Shape tools leave the curve alone and send nothing here, so the shape can be redrawn
        // from the unchanged curve on every move.
        mPreviewActive = true;
        if (mShapeRange.start.x != mShapeRange.end.x)
            CurveMath::DrawLine(mWorkValues, mShapeRange.start.x, mShapeRange.start.y, mShapeRange.end.x,
                                mShapeRange.end.y, mHalfRange);
        break;
    case kExponential:
        mPreviewActive = true;
        CurveMath::DrawExponential(mWorkValues, i0, i1, p.y, mCurvature);
        break;
    case kSine:
        mPreviewActive = true;
        CurveMath::DrawSine(mWorkValues, i0, i1, p.y);
        break;
    case kRandom:
        mPreviewActive = true;
        CurveMath::DrawRandom(mWorkValues, curve, i0, i1, p.y, mRandomState);
        break;
    case kSquare:
        mPreviewActive = true;
        CurveMath::DrawSquare(mWorkValues, i0, i1, p.y);
        break;
    case kEraser:
    {
        mShapeRange.set = false;
        const int from = CurveMath::IndexOf(mLastDragPoint.x, mHalfRange);
        const int to = CurveMath::IndexOf(p.x, mHalfRange);
        if (from != to)
        {
            // Both ends are included and either direction works: moving from index 14 to 10 clears
            // 10 to 14. A click that stays on one index erases nothing.
            for (int i = std::max(0, std::min(from, to)); i <= std::min(n - 1, std::max(from, to)); ++i)
                curve[static_cast<std::size_t>(i)] = 0.0f;
            SendCurve(curve);
            mSentWhileDragging = true;
        }
        mLastDragPoint = p;
        break;
    }
    case kCurvature:
    {
        // The span in x comes from the last shape, so only the curvature changes and not the
        // stretch of curve it covers.
        mShapeRange.start.x = mLastShape.start.x;
        mShapeRange.end.x = mLastShape.end.x;
        // Maps y from -1 to 1 onto 0 to 25, so mid-height gives 12.5. The next line replaces 0 at
        // the bottom by 0.001 to keep the curvature positive.
        const float k = p.y * 12.5f + 12.5f;
        mCurvature = k > 0.0f ? k : 0.001f;
        CurveMath::DrawExponential(mWorkValues, CurveMath::IndexOf(mLastShape.start.x, mHalfRange),
                                   std::min(CurveMath::IndexOf(mLastShape.end.x, mHalfRange), n - 1),
                                   mLastShape.release.y, mCurvature);
        break;
    }
    default:
        break;
    }
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    GuardedCurveEditor(*this, "mouseDrag", [&] {
        std::vector<float> curve;
        if (!IsDrawingAllowed() || !ReadCurve(curve))
            return;
        // Must come before Draw, whose shape tools write into mWorkValues at indices taken from
        // the curve's size.
        mWorkValues.resize(curve.size(), 0.0f);
        Draw(Normalised(event.position), curve);
        UpdateViewFromModel(mCurveParamId);
    });
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    GuardedCurveEditor(*this, "mouseUp", [&] {
        std::vector<float> curve;
        if (IsDrawingAllowed() && ReadCurve(curve))
        {
            const auto release = Normalised(event.position);
            // The release point's y is the curvature drag's amplitude.
            mLastShape = {mShapeRange.set, mShapeRange.start, mShapeRange.end, release};
            // Freehand and eraser drags leave the range unset and skip this merge, as does a click
            // without a drag.
            if (mShapeRange.set && (mPreviewActive || mTool == kCurvature))
            {
                const int n = static_cast<int>(curve.size());
                const int i0 = CurveMath::IndexOf(mShapeRange.start.x, mHalfRange);
                const int i1 = std::min(CurveMath::IndexOf(mShapeRange.end.x, mHalfRange), n - 1);
                // Starts one past i0, just as the preview does: with i0 = 10 and i1 = 14, indices
                // 11 to 14 are replaced and 10 keeps its value.
                for (int i = i0 + 1; i <= i1 && i < static_cast<int>(mWorkValues.size()); ++i)
                    curve[static_cast<std::size_t>(i)] = mWorkValues[static_cast<std::size_t>(i)];
            }
            if (mTool == kExponential)
                mTool = kCurvature;
            // The shape is cleared before the view is rebuilt, so the merged curve is painted as
            // committed and not as a preview. mLastShape already holds its copy.
            mShapeRange = {};
            mShapeStart = {};
            mPreviewActive = false;
            SendCurve(curve);
            mSentWhileDragging = false;
            UpdateViewFromModel(mCurveParamId);
            RecordCurve();
        }
        // Whatever happened, the press's edit ends here.
        EndGesture();
    });
}

void CurveEditor::RecordCurve()
{
    std::vector<float> curve;
    if (ReadCurve(curve))
        mHistory.Record(curve);
}

void CurveEditor::Undo()
{
    std::vector<float> curve;
    if (!mHistory.Undo(curve))
        return;
    // Set before the view update, so that the restored curve is not recorded as a new step.
    mRestoring = true;
    SendCurve(curve);
    UpdateViewFromModel(mCurveParamId);
}

void CurveEditor::Redo()
{
    std::vector<float> curve;
    if (!mHistory.Redo(curve))
        return;
    mRestoring = true;
    SendCurve(curve);
    UpdateViewFromModel(mCurveParamId);
}

void CurveEditor::UpdateViewFromModel(uint32_t)
{
    GuardedCurveEditor(*this, "UpdateViewFromModel", [&] {
        ReadQuantization();
        if (mCurveParamId != kNoParam)
            BuildCurvePaths();
        UpdateRemanence();
        // Curves changed from outside the editor are recorded here too, so undo can also step over
        // them.
        if (!mSentWhileDragging && !mRestoring)
            RecordCurve();
        // The flag covers a single pass; later updates are recorded again.
        mRestoring = false;
        repaint();
    });
}

void CurveEditor::UpdateLayout()
{
    CurveSmallView::UpdateLayout();
    if (!mLayoutReady)
        return;
    GuardedCurveEditor(*this, "UpdateLayout", [&] {
        ReadQuantization();
        UpdateRemanence();
        BuildCurvePaths();
    });
}

void CurveEditor::BuildCurvePaths()
{
    mCurvePath.clear();
    mFillPath.clear();
    mPreviewPath.clear();
    std::vector<float> curve;
    if (!ReadCurve(curve))
        return;
    const int n = static_cast<int>(curve.size());
    mWorkValues.resize(curve.size(), 0.0f);
    const int w = getWidth();
    const int h = getHeight();
    // Dividing by n leaves the last point short of the right edge: with w = 256 and n = 128, index
    // 127 is at 254. A successful ReadCurve has to give at least one value.
    const auto x = [&](int i) { return static_cast<float>(i) * static_cast<float>(w) / static_cast<float>(n); };
    const auto y = [&](float v) { return static_cast<float>(CurveMath::ValueY(v, h)); };
    // Splits the indices into three stretches. For a shape from 10 to 14 the curve covers 0 to 10,
    // the preview 11 to 14 and the curve again from 15. Without a shape both ends are -1 and the
    // last loop covers everything.
    const int a = mShapeRange.set ? CurveMath::IndexOf(mShapeRange.start.x, mHalfRange) : -1;
    const int b = mShapeRange.set ? std::min(CurveMath::IndexOf(mShapeRange.end.x, mHalfRange), n - 1) : -1;
    float lastY = y(curve[0]);
    mCurvePath.startNewSubPath(0.0f, lastY);
    mFillPath.startNewSubPath(0.0f, static_cast<float>(h / 2));
    for (int i = 0; i <= a && i < n; ++i)
    {
        // Quantised affects only what is painted; the values mouseUp and Draw send do not pass
        // through it.
        lastY = y(Quantised(curve, i));
        mCurvePath.lineTo(x(i), lastY);
        mFillPath.lineTo(x(i), lastY);
    }
    mPreviewPath.startNewSubPath(x(std::max(a, 0)), lastY);
    if ((mPreviewActive || mTool == kCurvature) && -1 <= a && a < b)
        for (int i = a + 1; i <= b; ++i)
        {
            lastY = y(Quantised(mWorkValues, i));
            mPreviewPath.lineTo(x(i), lastY);
            mFillPath.lineTo(x(i), lastY);
        }
    // Restarts at the height where the previous stretch ended, so the pieces join without a gap.
    mCurvePath.startNewSubPath(x(std::max(b, 0)), lastY);
    for (int i = b + 1; i < n; ++i)
    {
        const float yi = y(Quantised(curve, i));
        mCurvePath.lineTo(x(i), yi);
        mFillPath.lineTo(x(i), yi);
    }
    // The fill runs on to the right edge and back along mid-height, where it began, so it covers
    // the area between the curve and the middle.
    mFillPath.lineTo(static_cast<float>(w), static_cast<float>(h / 2));
    mFillPath.closeSubPath();
}

void CurveEditor::PaintSmartComponent(juce::Graphics& g)
{
    // Stroke widths follow the height: at half the reference height a 3 pixel line becomes 1.5. An
    // unset reference gives a scale of 1.
    const float s = mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    if (!isEnabled())
    {
        // The cast selects the 8-bit overload of withAlpha; a plain int would be ambiguous with
        // the float one.
        g.setColour(mCurveColour.withAlpha(static_cast<juce::uint8>(0x0D)));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * s));
        if (!mFillPath.isEmpty())
            g.fillPath(mFillPath);
        return;
    }
    // Null under any other look and feel, in which case paths get a plain stroke without glow.
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    const auto glowing = [&](const juce::Path& path, juce::Colour colour) {
        if (lookAndFeel)
            lookAndFeel->StrokeGlowingPath(g, path, colour, 3.0f * s, mGlowSize * 50.0f * s);
        else
        {
            g.setColour(colour);
            g.strokePath(path, juce::PathStrokeType(3.0f * s));
        }
    };
    glowing(mCurvePath, mCurveColour);
    if (!mFillPath.isEmpty())
    {
        // An alpha value of 1 gives 77 of 255. The clamp matters because Create accepts values up
        // to 1000, which would overflow the 8-bit cast.
        const long alpha = std::lround(std::clamp(mAlphaValue * 0.3f * 255.0f, 0.0f, 255.0f));
        g.setColour(mCurveColour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.fillPath(mFillPath);
    }
    glowing(mPreviewPath, mPreviewColour);
    if (!mRemanenceDots.isEmpty())
    {
        g.setColour(mLightColour);
        g.fillPath(mRemanenceDots);
        glowing(mRemanenceDots, mLightColour);
    }
    // The first trail is opaque and each later one is drawn at 0.8 of the one before: 255, 204,
    // 163, 130. The order of mRemanenceTrails therefore decides which looks newest.
    float alpha = 255.0f;
    for (const auto& trail : mRemanenceTrails)
    {
        g.setColour(mLightColour.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(alpha)))));
        g.strokePath(trail, juce::PathStrokeType(6.0f * s));
        alpha = std::min(255.0f, std::round(alpha * 0.8f));
    }
}

}  // namespace Quarvin::JuceQuarvinLib
