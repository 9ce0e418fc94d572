/*
 * Shows an envelope as five points and lets the user drag them, with the parameters as the single
 * source of the values. UpdatePointFromModel reads a point's time and level, UpdatePositions turns
 * the times into x positions, and painting maps these to pixels. A drag goes the other way:
 * mouseDown picks a point and opens edits on its parameters, mouseDrag writes values and reads
 * them back, and mouseUp closes the edits. IndicesOf decides which parameters belong to a point,
 * so the opening and closing of edits match.
 */
#include "UICurves/Envelope/EnvelopeEditor.h"

#include "UICurves/Points/DraggablePoint.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "xml_tools.h"

#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// atoi-like: leading blanks and a sign, then digits; 0 without any.
int LeadingInt(const std::string& text)
{
    // A number too large for int ends at the nearest limit instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(ReadLeadingInteger(text), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

EnvelopeEditor::EnvelopeEditor(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
}

EnvelopeEditor::~EnvelopeEditor()
{
    // Closes the edits mouseDown opened if the editor is destroyed in the middle of a drag.
    if (mSelectedPoint > 0)
        for (const int index : IndicesOf(mSelectedPoint))
            if (auto* controller = GetParameterController(mBindings[static_cast<std::size_t>(index)].paramId))
                controller->EndEdit();
}

EnvelopeEditor* EnvelopeEditor::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto find = [&](const char* attribute) { return Utils::GetAttribute(attribute, node, style); };
    // Every role has a fixed place in the list: a short list would write through the wrong parameter.
    if (record.paramIds.size() < kIndexCount)
        throw CException(name + ": the envelope editor needs " + std::to_string(kIndexCount) + " parameters",
                         "widgets/EnvelopeEditor", __LINE__);
    // Held by a unique_ptr until the end, so an exception on the way frees the editor.
    auto editor = std::make_unique<EnvelopeEditor>(name, shared.generator, record.paramIds);
    if (const auto* found = find("y5-locked"))
        editor->mY5Locked = xml_tools::GetBoolAttribute(found, Utils::NodeName(node));
    if (const auto* found = find("line-color"))
        editor->mLineColour = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    if (const auto* found = find("mouse-precision"))
        editor->mMousePrecision = LeadingInt(Utils::AttributeText(found));
    if (const auto* found = find("mouse-precision-finetune"))
        editor->mFineTunePrecision = LeadingInt(Utils::AttributeText(found));
    // The precision divides the mouse movement.
    if (editor->mMousePrecision == 0 || editor->mFineTunePrecision == 0)
        throw CException(name + ": a mouse precision of 0", "widgets/EnvelopeEditor", __LINE__);
    // Must follow the attributes, so that it starts from the configured precision rather than the
    // default.
    editor->mCurrentPrecision = editor->mMousePrecision;
    editor->SetClickOnMouseDown(true);
    // Loads the parameter values at once, so the editor has a shape before the first change
    // arrives.
    editor->UpdateViewFromModel(kNoParam);
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
    {
        // A value of 2 leaves the editor's own popup setting alone; 0 passes false and other
        // values true.
        if (record.tooltipPopup != 2)
            editor->SetTooltipPopup(record.tooltipPopup != 0);
        shared.paramTooltipRegistrar->RegisterParamTooltip(editor.get(), editor.get(), node, shared);
    }
    return editor.release();
}

float EnvelopeEditor::ValueAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mBindings.size())
        return 0.0f;
    auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get();
    const float value = controller ? controller->GetValue() : 0.0f;
    // A missing binding, a missing controller or a non-finite value reads as 0, so times and
    // levels taken from here are within 0 to 1.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

void EnvelopeEditor::Write(int index, float value)
{
    // A write to an index without a binding or controller is dropped silently.
    if (index >= 0 && static_cast<std::size_t>(index) < mBindings.size())
        if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
            controller->SetValueFromGui(false, value);
}

void EnvelopeEditor::UpdatePositions()
{
    // Each time is a length added to the point before, so changing an early time shifts the later
    // points too. Times 0.2, 0.3 and 0.1 put points 2 to 4 at 0.2, 0.5 and 0.6. The sustain has a
    // fixed width, and the release time counts from its end.
    mPointX[0] = 0.0f;
    mPointX[1] = mTimes[0];
    mPointX[2] = mPointX[1] + mTimes[1];
    mPointX[3] = mPointX[2] + mTimes[2];
    mSustainEndX = mPointX[3] + kSustainWidth;
    mPointX[4] = mSustainEndX + mTimes[3];
}

void EnvelopeEditor::UpdatePointFromModel(int point)
{
    switch (point)
    {
    case 1:
        mPointLevel[0] = ValueAt(kStartLevel);
        break;
    case 2:
    case 3:
    case 4:
        // Relies on the time and level indices each being two apart. Point 3 reads kTime1 + 2 into
        // mTimes[1] and kLevel1 + 2 into mPointLevel[2], as point 1 has a level but no time.
        mTimes[static_cast<std::size_t>(point - 2)] = ValueAt(kTime1 + 2 * (point - 2));
        mPointLevel[static_cast<std::size_t>(point - 1)] = ValueAt(kLevel1 + 2 * (point - 2));
        break;
    case 5:
    {
        // Read directly instead of through ValueAt, which would cut a mode above 1 down to 1.
        const float mode = mBindings.size() > kReleaseMode && mBindings[kReleaseMode].controller
                               ? mBindings[kReleaseMode].controller->GetValue()
                               : 0.0f;
        // Limited before the cast, because converting a float that doesn't fit an int is
        // undefined. Fractions are dropped, so 0.4 is mode 0.
        mReleaseMode = std::isfinite(mode) ? static_cast<int>(std::clamp(mode, -1.0e6f, 1.0e6f)) : 0;
        // Any mode other than 0 takes the release time from the alternative parameter.
        mTimes[3] = ValueAt(mReleaseMode != 0 ? kAltReleaseTime : kReleaseTime);
        mPointLevel[4] = ValueAt(kEndLevel);
        break;
    }
    default:
        break;
    }
    // Run after every read, since one changed time moves all points behind it.
    UpdatePositions();
}

void EnvelopeEditor::UpdateViewFromModel(uint32_t)
{
    // The parameter id is ignored and all five points are reread, which also makes this usable for
    // a first load.
    for (int point = 1; point <= 5; ++point)
        UpdatePointFromModel(point);
    repaint();
}

void EnvelopeEditor::UpdateLayout()
{
    // Points are a twentieth of the height: 10 pixels at height 200.
    mPointDiameter = static_cast<int>(0.05f * static_cast<float>(getHeight()));
    UpdateViewFromModel(kNoParam);
}

juce::Point<int> EnvelopeEditor::ToPixels(float x, float level) const
{
    // The 0.5 makes the cast in toInt round to the nearest pixel for positive values. Scaling by
    // width - 1 puts the right end of the range on the last pixel, not one past it.
    const float px = (x - mMinX) * static_cast<float>(getWidth() - 1) * (1.0f / mRangeX) + 0.5f;
    // Measured down from mMaxY because pixel rows grow downwards while levels grow upwards.
    const float py = (mMaxY - level) * static_cast<float>(getHeight() - 1) * (1.0f / mRangeY) + 0.5f;
    const auto toInt = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0; };
    return {toInt(px), toInt(py)};
}

juce::Point<float> EnvelopeEditor::ToModel(juce::Point<int> mouse) const
{
    // At least 1, so a view without a size doesn't divide by zero.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return {mMinX + static_cast<float>(mouse.x) * mRangeX / w, mMaxY - static_cast<float>(mouse.y) * mRangeY / h};
}

juce::Point<float> EnvelopeEditor::PointPosition(int point) const
{
    // Points are numbered from 1 and the arrays from 0; numbers outside 1 to 5 are moved to the
    // nearest end.
    const auto k = static_cast<std::size_t>(std::clamp(point, 1, 5) - 1);
    return {mPointX[k], mPointLevel[k]};
}

int EnvelopeEditor::PointAt(juce::Point<float> model) const
{
    int best = -1;
    float nearest = 0.0f;
    for (int point = 1; point <= 5; ++point)
    {
        // Distances are squared and in model units, not pixels, so kReach is a squared distance as
        // well and its size on screen depends on the view's proportions.
        const float d = model.getDistanceSquaredFrom(PointPosition(point));
        // The strict comparison lets the lower number win when points coincide, for example point
        // 1 over point 2 when the first time is 0 and the levels are equal.
        if (best < 0 || d < nearest)
        {
            best = point;
            nearest = d;
        }
    }
    return nearest > kReach ? -1 : best;
}

std::vector<int> EnvelopeEditor::IndicesOf(int point) const
{
    switch (point)
    {
    case 1:
        return {kStartLevel};
    case 2:
        return {kTime1, kLevel1};
    case 3:
        return {kTime2, kLevel2};
    case 4:
        return {kTime3, kLevel3};
    case 5:
        return {kReleaseTime, kEndLevel};
    default:
        return {};
    }
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    const auto model = ToModel(e.getPosition());
    mSelectedPoint = PointAt(model);
    if (mSelectedPoint < 0)
    {
        SmartComponent::mouseDown(e);
        return;
    }
    // mBindings is indexed without a range test, so it needs the full parameter list that Create
    // insists on.
    for (const int index : IndicesOf(mSelectedPoint))
        if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
            controller->BeginEdit();
    const auto k = static_cast<std::size_t>(mSelectedPoint - 1);
    // Point 1 has no time of its own, and k - 1 would wrap below zero for it.
    mDragStartTime = mSelectedPoint == 1 ? 0.0f : mTimes[k - 1];
    mDragStartLevel = mPointLevel[k];
    // Chosen once per drag: pressing or releasing Ctrl later doesn't change the speed of a drag
    // under way.
    mCurrentPrecision = e.mods.isRightButtonDown() || e.mods.isCtrlDown() ? mFineTunePrecision : mMousePrecision;
    mDragStartX = model.x;
    mDragStartY = model.y;
    repaint();
    SmartComponent::mouseDown(e);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    if (mSelectedPoint <= 0)
    {
        SmartComponent::mouseDrag(e);
        return;
    }
    const auto model = ToModel(e.getPosition());
    const float p = 1.0f / static_cast<float>(mCurrentPrecision);
    // Measured from where the drag began, not from the last event, so going past a limit and back
    // loses nothing. The difference is start minus current, so a negative precision makes the
    // point follow the mouse. With precision -2, moving x from 1.0 to 1.2 takes a time of 0.3 to
    // 0.4.
    const float time = std::clamp((mDragStartX - model.x) * p + mDragStartTime, 0.0f, 1.0f);
    float level = std::clamp((mDragStartY - model.y) * p + mDragStartLevel, 0.0f, 1.0f);
    switch (mSelectedPoint)
    {
    case 1:
        Write(kStartLevel, level);
        break;
    case 5:
        // The locked end level is written back as it was at the start of the drag, so just the
        // release time moves.
        if (mY5Locked)
            level = mDragStartLevel;
        Write(kReleaseTime, time);
        Write(kEndLevel, level);
        break;
    default:
        // Points 2 to 4, with the same index arithmetic as UpdatePointFromModel.
        Write(kTime1 + 2 * (mSelectedPoint - 2), time);
        Write(kLevel1 + 2 * (mSelectedPoint - 2), level);
        break;
    }
    // Shows what the parameters now hold rather than what the mouse asked for, and moves the later
    // points along.
    UpdatePointFromModel(mSelectedPoint);
    repaint();
    SmartComponent::mouseDrag(e);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    mDragStartX = 0.0f;
    mDragStartY = 0.0f;
    if (mSelectedPoint > 0)
    {
        for (const int index : IndicesOf(mSelectedPoint))
            if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
                controller->EndEdit();
        // Forgetting the point afterwards stops further drags from writing and keeps the
        // destructor from ending the same edits again.
        mSelectedPoint = -1;
    }
    SmartComponent::mouseUp(e);
}

void EnvelopeEditor::DrawPoint(juce::Graphics& g, float x, float level)
{
    const auto c = ToPixels(x, level);
    const int d = mPointDiameter;
    const float h = static_cast<float>(getHeight());
    g.setColour(mLineColour);
    g.drawEllipse(static_cast<float>(c.x - d / 2), static_cast<float>(c.y - d / 2), static_cast<float>(d),
                  static_cast<float>(d), 0.005f * h);
    g.setColour(mLineColour.withAlpha(static_cast<juce::uint8>(0x80)));
    // The half-opaque disc is inset by one pixel on each side. With diameter 10 around x = 50 the
    // outline starts at 45 and the disc at 46, 8 pixels wide.
    g.fillEllipse(static_cast<float>(c.x - d / 2 + 1), static_cast<float>(c.y - d / 2 + 1), static_cast<float>(d - 2),
                  static_cast<float>(d - 2));
}

void EnvelopeEditor::PaintSmartComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p;
    for (std::size_t k = 0; k < 5; ++k)
        p[k] = ToPixels(mPointX[k], mPointLevel[k]).toFloat();
    // Two paths share the same corners: stroke is the bare line, while fill also runs along the
    // view's edges to enclose the area below it.
    juce::Path stroke;
    stroke.startNewSubPath(p[0]);
    juce::Path fill;
    fill.startNewSubPath(0.0f, h);
    fill.lineTo(0.0f, p[0].y);
    fill.lineTo(p[0]);
    // Stops at point 4, since the last section is a curve and not a straight line.
    for (std::size_t k = 1; k <= 3; ++k)
    {
        stroke.lineTo(p[k]);
        fill.lineTo(p[k]);
    }
    // The release leaves the sustain level steeply and flattens towards the end level.
    const juce::Point<float> control{p[3].x + 0.3f * std::abs(p[4].x - p[3].x), p[3].y + 0.92f * (p[4].y - p[3].y)};
    // The control point lies at 30% of the width and 92% of the height between the two points.
    // From (100, 50) to (200, 150) it is (130, 142). One curve covers both the sustain width and
    // the release.
    stroke.quadraticTo(control, p[4]);
    fill.quadraticTo(control, p[4]);
    // Carries the end level on to the right edge for the filled area; the stroked line ends at
    // point 5.
    fill.lineTo(w, p[4].y);
    // The glow needs ALookAndFeel; with another look and feel the line is stroked plainly at the
    // same width.
    if (auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel()))
        lookAndFeel->StrokeGlowingPath(g, stroke, mLineColour, 0.007f * h, 0.03f * h);
    else
    {
        g.setColour(mLineColour);
        g.strokePath(stroke, juce::PathStrokeType(0.007f * h));
    }
    fill.lineTo(w, h);
    fill.closeSubPath();
    // Fades from a faint tint at the top of the view to nothing at the bottom. The shade depends
    // on the row, not on the height of the line.
    g.setGradientFill(juce::ColourGradient(mLineColour.withAlpha(static_cast<juce::uint8>(0x21)), 0.0f, 0.0f,
                                           mLineColour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, h, false));
    g.fillPath(fill);
    // Points are drawn last, so they lie over both the line and the fill.
    DrawPoint(g, 0.0f, mPointLevel[0]);
    for (std::size_t k = 1; k < 5; ++k)
        DrawPoint(g, mPointX[k], mPointLevel[k]);
}

}  // namespace Quarvin::JuceQuarvinLib
