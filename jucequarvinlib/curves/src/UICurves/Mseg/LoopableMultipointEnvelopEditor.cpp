/*
 * Keeps a sustain point and a loop range in step between the envelope's points, three parameters
 * and two draggable pins. Parameter changes arrive through UpdateViewFromModel, pin drags through
 * DragPin and point edits through AddPoint and RemovePoint, and they meet in the index pair mLoop.
 * Indices that had to be corrected go back to the parameters through WriteIndex. The sustain point
 * and the loop end share one parameter, so mLoopActive decides whether that index shows as a mark
 * on its point or as the end pin. The pins take their place from the point components, so they are
 * set again after a layout or a point move.
 */
#include "UICurves/Mseg/LoopableMultipointEnvelopEditor.h"

#include "UICurves/Mseg/MsegMath.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{
// Stands for "no colour given": points that still have it take the segment colour in
// UpdateAfterChildrenLoading and AddPoint.
constexpr juce::uint32 kTransparentWhite = 0x00FFFFFFu;
}

// ---- LooperPin ----

LoopableMultipointEnvelopEditor::LooperPin::LooperPin(const std::string& name, int kind,
                                                      LoopableMultipointEnvelopEditor* editor)
    : SmartComponent(name), mKind(kind), mEditor(editor)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    mXAtMouseDown = getX();
    // The first pin pressed owns the drag until its own release; a second pin pressed meanwhile
    // fails the kind test in mouseDrag and stays put.
    if (mEditor->mDraggedPin == -1)
        mEditor->mDraggedPin = mKind;
    mEditor->BeginModelEdit();
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (mEditor->mDraggedPin != mKind)
        return;
    const float travel = e.position.x - e.mouseDownPosition.x;
    // The travel counts from the press, so it is added to the x stored then and not to the current
    // one, which changes whenever the pin jumps. A pin pressed at 100 and dragged by 37.4 asks for
    // 137.
    const float x = static_cast<float>(mXAtMouseDown) + std::round(travel);
    // Converting a NaN or a float outside the int range is undefined, so the value is tested and
    // clamped before the cast.
    if (std::isfinite(x))
        mEditor->DragPin(mKind, static_cast<int>(std::clamp(x, -1.0e6f, 1.0e6f)));
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    if (mEditor->mDraggedPin == mKind)
        mEditor->mDraggedPin = -1;
    mEditor->EndModelEdit();
}

// ---- Editor ----

LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(const std::string& name,
                                                                 IParameterControllerGenerator* generator,
                                                                 const std::vector<uint32_t>& ids)
    : BasicMultiPointEnvelopEditor(name, generator, ids)
{
    mStartPin = std::make_unique<LooperPin>(name + "StartPin", LooperPin::kStart, this);
    mEndPin = std::make_unique<LooperPin>(name + "EndPin", LooperPin::kEnd, this);
}

LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    // The pins are members that this destructor is about to free, so they are detached while the
    // editor is still whole.
    removeChildComponent(mStartPin.get());
    removeChildComponent(mEndPin.get());
}

// The caller owns the returned editor. Until release() the unique_ptr holds it, so an exception
// from a bad attribute does not leak it.
LoopableMultipointEnvelopEditor* LoopableMultipointEnvelopEditor::Create(xml_tools::Node* node,
                                                                         const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    auto editor = std::make_unique<LoopableMultipointEnvelopEditor>(name, shared.generator, record.paramIds);
    editor->SetSpecificAttributes(record.paramNames, node, shared);
    return editor.release();
}

void LoopableMultipointEnvelopEditor::SetSpecificAttributes(const std::vector<std::string>& givenNames,
                                                            xml_tools::Node* node, SShared& shared)
{
    BasicMultiPointEnvelopEditor::SetSpecificAttributes(givenNames, node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto find = [&](const char* name) { return Utils::GetAttribute(name, node, style); };
    const auto colourContext = StyleAttributes::StyleContextOf(shared);
    if (const auto* found = find("pin-color"))
        mPinColour = AColour::GetColourFromAttribute(found, colourContext);
    // The size is a fraction of the editor's height, turned into pixels by PinSide: 0.07 of a 400
    // pixel editor gives 28.
    if (const auto* found = find("pin-size"))
    {
        const double size = Utils::EvaluateAttribute(found, shared.numericConstants);
        if (!std::isfinite(size) || size < 0.0 || size > 1.0)
            throw CException("Attribute (pin-size) must lie between 0 and 1", "widgets/LoopableMultipointEnvelopEditor",
                             __LINE__);
        mPinSize = static_cast<float>(size);
    }
    if (const auto* found = find("loop-color"))
        mLoopColour = AColour::GetColourFromAttribute(found, colourContext);
    if (const auto* found = find("support-empty-loop"))
        mSupportEmptyLoop =
            xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);

    // names[p] describes mBindings[p], so both lists must keep the same order. A role without a
    // matching name keeps kNoParam, which UpdateViewFromModel ignores. The "Display Sust Point"
    // parameter is the one that switches the loop.
    const auto names = ResolveNames(givenNames);
    for (std::size_t p = 0; p < names.size(); ++p)
    {
        const uint32_t id = mBindings[p].paramId;
        if (names[p].find("Sustain Point") != std::string::npos)
            mSustainPointParamId = id;
        else if (names[p].find("Loop Start") != std::string::npos)
            mLoopStartParamId = id;
        else if (names[p].find("Display Sust Point") != std::string::npos)
            mLoopActiveParamId = id;
    }
}

// Yields -1 for an index outside the points in use, so callers need no check of their own.
int LoopableMultipointEnvelopEditor::CentreX(int i) const
{
    const auto* point = i >= 0 && i < mNumPoints ? GetPoint(i) : nullptr;
    return point ? point->getX() + point->getWidth() / 2 : -1;
}

int LoopableMultipointEnvelopEditor::PinSide() const
{
    const float side = mPinSize * static_cast<float>(getHeight());
    return std::isfinite(side) ? static_cast<int>(std::clamp(side, 0.0f, 1.0e6f)) : 0;
}

int LoopableMultipointEnvelopEditor::DiscreteOf(uint32_t id)
{
    auto* controller = ControllerOf(id);
    return controller ? controller->GetDiscreteIndex() : 0;
}

// The index is scaled by mMaxPoints and not by the points in use, so an index keeps the same
// parameter value as points come and go.
void LoopableMultipointEnvelopEditor::WriteIndex(uint32_t id, int index)
{
    WriteId(id, MsegMath::IndexToValue(index, mMaxPoints));
}

// The start pin has its left edge on its point's centre and the end pin its right edge, so both
// lie inside the loop. With points at 100 and 300 and pins 28 wide, they cover 100 to 128 and 272
// to 300.
void LoopableMultipointEnvelopEditor::PlaceStartPin()
{
    if (mStartPin)
        mStartPin->setTopLeftPosition(CentreX(mLoop[0]), 0);
    repaint();
}

void LoopableMultipointEnvelopEditor::PlaceEndPin()
{
    if (mEndPin)
        mEndPin->setTopLeftPosition(CentreX(mLoop[1]) - mEndPin->getWidth(), 0);
    repaint();
}

void LoopableMultipointEnvelopEditor::SetMark(int i, bool marked)
{
    if (auto* point = i >= 0 && i < mNumPoints ? GetPoint(i) : nullptr)
        point->SetClipImageToCircle(marked);
}

void LoopableMultipointEnvelopEditor::UpdateAfterChildrenLoading()
{
    IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading();
    // Points without a colour of their own take the segment colour, unless that one is unset too.
    for (auto& point : mPoints)
        if (point->GetStyle().mColour.getARGB() == kTransparentWhite && mBaseSegmentColour.getARGB() != kTransparentWhite)
            point->SetColour(mBaseSegmentColour);
    const int side = PinSide();
    for (auto* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setSize(side, side);
        addAndMakeVisible(pin);
    }
    // The loop switch is read first because the sustain point is handled differently with the loop
    // on and off: as the end pin or as a mark.
    UpdateViewFromModel(mLoopActiveParamId);
    UpdateViewFromModel(mSustainPointParamId);
    UpdateViewFromModel(mLoopStartParamId);
}

void LoopableMultipointEnvelopEditor::UpdateLayout()
{
    BasicMultiPointEnvelopEditor::UpdateLayout();
    if (!mStartPin)
        return;
    const int side = PinSide();
    // Sizes come before positions, since PlaceEndPin subtracts the pin's width.
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
    PlaceStartPin();
    PlaceEndPin();
}

// The pins paint nothing themselves; their triangles and lines are drawn here from their bounds.
// Both pins have the same size, so the start pin's width serves for the two, and endX + w is the x
// of the loop's end.
void LoopableMultipointEnvelopEditor::PaintOverlay(juce::Graphics& g)
{
    BasicMultiPointEnvelopEditor::PaintOverlay(g);
    if (!mLoopActive || !mStartPin || !mStartPin->isVisible() || !mEndPin->isVisible())
        return;
    const auto s = mStartPin->getBounds().toFloat();
    const float endX = static_cast<float>(mEndPin->getX());
    const float w = s.getWidth();
    const float h = s.getHeight();
    const float height = static_cast<float>(getHeight());
    g.setColour(mLoopColour);
    g.fillRect(juce::Rectangle<float>(s.getX(), h / 2.0f, endX + w - s.getX(), height));
    g.setColour(mPinColour);
    g.drawLine(s.getX(), 0.0f, s.getX(), height, 1.77f);
    g.drawLine(endX + w, 0.0f, endX + w, height, 1.77f);
    juce::Path start;
    start.addTriangle(s.getX(), 0.0f, s.getX() + w, h / 2.0f, s.getX(), h);
    g.fillPath(start);
    juce::Path end;
    end.addTriangle(endX + w, 0.0f, endX + w, h, endX, h / 2.0f);
    g.fillPath(end);
}

void LoopableMultipointEnvelopEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    // With the loop on, the sustain index is the loop end and is moved by its pin instead.
    if (mLoopActive)
        return;
    BeginModelEdit();
    // A double click on the first or last point changes nothing, as SetSustainPoint refuses both.
    SetSustainPoint(index, true);
    EndModelEdit();
    repaint();
}

int LoopableMultipointEnvelopEditor::AddPoint(int x, int y, bool notify, float curveBefore, float curveAfter)
{
    const int r = IMultiPointEnvelopeEditor::AddPoint(x, y, notify, curveBefore, curveAfter);
    const int last = mNumPoints - 1;
    if (mZeroLastY && isShowing() && notify && last >= 0)
    {
        mPointY[static_cast<std::size_t>(last)] = 0.0f;
        WriteAt(PositionOfPoint(last, true), 0.0f);
        UpdatePointPosition(last);
    }
    if (auto* point = GetPoint(last); point && point->GetStyle().mColour.getARGB() == kTransparentWhite)
        point->SetColour(mBaseSegmentColour);
    SetEditable(mStatus == kActive);
    // Inserting at r moves the old points from r onwards up by one, so loop indices at or above r
    // must follow: with a loop of 2 to 3, a point added at 1 gives 3 to 4. Without notify the
    // count came from the model, and the indices are left to their parameters.
    if (r >= 0 && notify)
    {
        // The end moves before the start; the other way round, a start one point below the end
        // would meet it for a moment.
        if (mLoop[1] >= r)
        {
            WriteIndex(mSustainPointParamId, mLoop[1] + 1);
            if (mLoopActive)
            {
                mLoop[1] += 1;
                PlaceEndPin();
            }
            else
                SetSustainPoint(mLoop[1] + 1, false);
        }
        if (mLoop[0] >= r)
        {
            mLoop[0] += 1;
            WriteIndex(mLoopStartParamId, mLoop[0]);
            PlaceStartPin();
        }
    }
    return r;
}

void LoopableMultipointEnvelopEditor::RemovePoint(int i, bool notify)
{
    const int oldCount = mNumPoints;
    const int oldEnd = mLoop[1];
    IMultiPointEnvelopeEditor::RemovePoint(i, notify);
    // An unchanged count means the base kept the point, and then the indices must stay as they
    // are.
    if (i <= 0 || !notify || mNumPoints == oldCount)
        return;
    if (mLoop[0] >= i)
    {
        mLoop[0] = std::max(mLoop[0] - 1, 0);
        WriteIndex(mLoopStartParamId, mLoop[0]);
        PlaceStartPin();
    }
    if (mLoop[1] < i)
        return;
    const int d = mLoop[1] - 1;
    // Normally the end just steps down with its point. If that would put it on the start, it keeps
    // its index, which now names the following point: with six points and a loop of 2 to 3,
    // removing 3 leaves 2 to 3.
    if (d != mLoop[0])
    {
        WriteIndex(mSustainPointParamId, d);
        if (!mLoopActive)
            SetSustainPoint(d, false);
        else
        {
            mLoop[1] = d;
            PlaceEndPin();
        }
    }
    else if (oldEnd == mNumPoints - 1)
    {
        // The kept index has become the last point, which cannot end a loop, so the whole loop
        // moves down. With five points and a loop of 2 to 3, removing 3 leaves four points and
        // gives 1 to 2.
        if (mLoopActive)
        {
            mLoop[0] = std::max(oldEnd - 2, 0);
            mLoop[1] = d;
            PlaceStartPin();
            PlaceEndPin();
            WriteIndex(mSustainPointParamId, mLoop[1]);
        }
        WriteIndex(mLoopStartParamId, mLoop[0]);
    }
}

void LoopableMultipointEnvelopEditor::SyncPointsFromModel(int count)
{
    count = std::clamp(count, mMinPoints, mMaxPoints);
    if (count == mNumPoints)
        return;
    // New points start on the last point's centre and are added without notify, so the model is
    // not written while it is being read. The loop ends early if AddPoint refuses a point.
    if (count > mNumPoints)
    {
        const auto centre = GetPointCentre(mNumPoints - 1);
        for (int k = count - mNumPoints; k > 0; --k)
            if (AddPoint(centre.x, centre.y, false, 0.5f, 0.5f) < 0)
                break;
        const int last = mNumPoints - 1;
        mPointX[static_cast<std::size_t>(last)] = MsegMath::Unit(GetModelPointX(last));
        UpdatePointPosition(last);
        return;
    }
    for (int k = mNumPoints - count; k > 0; --k)
    {
        // The last point keeps its component and takes the values of the one before.
        const auto last = static_cast<std::size_t>(mNumPoints - 1);
        // Going from five points to four, point 4 takes the values of point 3 and then point 3 is
        // removed, so the values dropped are those of the old last point.
        mPointX[last] = mPointX[last - 1];
        mPointY[last] = mPointY[last - 1];
        RemovePoint(mNumPoints - 2, false);
    }
}

void LoopableMultipointEnvelopEditor::EmitPointMoved(int i)
{
    if (i < 0 || i > mNumPoints - 1)
        return;
    IMultiPointEnvelopeEditor::EmitPointMoved(i);
    // The pins are separate components and do not move with their points by themselves.
    if (i == mLoop[0])
        PlaceStartPin();
    else if (i == mLoop[1])
        PlaceEndPin();
    repaint();
}

void LoopableMultipointEnvelopEditor::UpdateViewFromModel(uint32_t paramId)
{
    // Roles that were not found hold kNoParam as well, so without this test such an id would match
    // one of them below.
    if (paramId == kNoParam)
        return;
    const int n = mNumPoints;
    // The smallest distance allowed between start and end: one point, or none where empty loops
    // are supported.
    const int e = mSupportEmptyLoop ? 0 : 1;
    if (paramId == mSustainPointParamId)
        OnSustainPointParamChanged();
    else if (paramId == mLoopStartParamId)
    {
        const int d = std::max(DiscreteOf(mLoopStartParamId), 0);
        const int end = DiscreteOf(mSustainPointParamId);
        mLoop[1] = end;
        if (d == mLoop[0])
            return;
        // A start below an end that is not on the last point is taken as it is. A start at or past
        // such an end pushes the end ahead of it: with eight points, an end of 3 and a new start
        // of 4, the loop becomes 4 to 5 and the new end is written back.
        if ((d < end || (d == end && mSupportEmptyLoop)) && end < n - 1)
            mLoop[0] = d;
        else if (end < n - 1)
        {
            mLoop[0] = d;
            mLoop[1] = d + e;
            WriteIndex(mSustainPointParamId, mLoop[1]);
            PlaceEndPin();
        }
        else
        {
            mLoop[0] = std::max(end - e, 0);
            WriteIndex(mLoopStartParamId, mLoop[0]);
        }
        PlaceStartPin();
    }
    else if (paramId == mLoopActiveParamId)
    {
        auto* controller = ControllerOf(paramId);
        SetLoopActive(controller && controller->GetValue() > 0.0f);
    }
    else
        BasicMultiPointEnvelopEditor::UpdateViewFromModel(paramId);
}

void LoopableMultipointEnvelopEditor::OnSustainPointParamChanged()
{
    const int n = mNumPoints;
    const int e = mSupportEmptyLoop ? 0 : 1;
    mLoop[0] = std::max(DiscreteOf(mLoopStartParamId), 0);
    const int c = DiscreteOf(mSustainPointParamId);
    if (!mLoopActive)
    {
        // The last point cannot hold the sustain, so the index falls back to the point before it
        // and is written back: with five points, 4 becomes 3.
        if (c == n - 1)
            SetSustainPoint(n - 2, true);
        else
            SetSustainPoint(c, false);
        return;
    }
    if (c == mLoop[1])
        return;
    const int s = mLoop[0];
    // The new end wins where it can. At or past the last point it is cut to n - 2; at or below a
    // start above 0 it pulls the start down, so a start of 4 and an end of 3 become 2 to 3. With
    // the start at 0 there is no room below, so the end goes to 1 unless empty loops are allowed.
    if (c > s && c < n - 1)
        mLoop[1] = c;
    else if (c > s)
    {
        mLoop[1] = n - 2;
        WriteIndex(mSustainPointParamId, mLoop[1]);
        if (CLog::IsEnabled("gui", CLog::kWarning))
            CLog::Log("gui", CLog::kWarning, "LoopableMultipointEnvelopEditor.cpp:", __LINE__,
                      " [ LoopEndChanged ] [MSEG] Pt ", mLoop[1]);
    }
    else if (s > 0)
    {
        mLoop[1] = c;
        // The first point cannot end a loop that starts before it.
        mLoop[0] = std::max(c - e, 0);
        WriteIndex(mLoopStartParamId, mLoop[0]);
        PlaceStartPin();
    }
    else if (mSupportEmptyLoop)
    {
        mLoop[1] = mLoop[0] = c;
        WriteIndex(mLoopStartParamId, mLoop[0]);
        PlaceStartPin();
    }
    else
    {
        mLoop[1] = 1;
        WriteIndex(mSustainPointParamId, 1);
    }
    PlaceEndPin();
}

void LoopableMultipointEnvelopEditor::SetSustainPoint(int i, bool notify)
{
    // Neither end of the envelope can hold it.
    if (i <= 0 || i >= mNumPoints - 1)
        return;
    // The start is kept below the sustain point even with the loop off: setting 2 with the start
    // at 3 moves the start to 1. The test above makes i at least 1, so the start cannot become
    // negative.
    if (mLoop[0] >= i)
    {
        mLoop[0] = i - 1;
        WriteIndex(mLoopStartParamId, mLoop[0]);
    }
    const int previous = mLoop[1];
    mLoop[1] = i;
    if (!mLoopActive)
    {
        if (previous != i)
            SetMark(previous, false);
        SetMark(i, true);
    }
    // Callers pass false when they have just read the index from the parameter or already written
    // it.
    if (notify)
        WriteIndex(mSustainPointParamId, mLoop[1]);
    repaint();
}

void LoopableMultipointEnvelopEditor::SetLoopActive(bool active)
{
    mLoopActive = active;
    // The mark is only touched while the editor is active. In another status the switch is still
    // remembered, and SetStatus calls this again on activation to bring mark and pins up to date.
    const bool sustainInside = mLoop[1] < mNumPoints - 1 && mStatus == kActive;
    if (active)
    {
        if (sustainInside)
            SetMark(mLoop[1], false);
        PlaceStartPin();
        PlaceEndPin();
        if (mStatus == kActive)
            for (auto* pin : {mStartPin.get(), mEndPin.get()})
            {
                // False keeps the pin from taking the keyboard focus as it comes to the front.
                pin->toFront(false);
                pin->setVisible(true);
                pin->setEnabled(true);
            }
    }
    else
    {
        if (sustainInside)
            SetMark(mLoop[1], true);
        for (auto* pin : {mStartPin.get(), mEndPin.get()})
        {
            pin->toBack();
            pin->setVisible(false);
            pin->setEnabled(false);
        }
    }
    repaint();
}

void LoopableMultipointEnvelopEditor::SetStatus(int status)
{
    // The base goes first because SetLoopActive reads mStatus.
    BasicMultiPointEnvelopEditor::SetStatus(status);
    if (!mStartPin || !mEndPin)
        return;
    if (status == kActive)
    {
        SetLoopActive(mLoopActive);
        SendLastPointPosition();
        return;
    }
    // mLoopActive is left alone, so the pins return when the editor becomes active again.
    for (auto* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setEnabled(false);
        pin->setVisible(false);
    }
}

void LoopableMultipointEnvelopEditor::DragPin(int kind, int x)
{
    if (mNumPoints < 2 || kind < 0 || kind > 1)
        return;
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < mNumPoints; ++i)
    {
        // A strict comparison gives a tie to the earlier point.
        const int distance = std::abs(CentreX(i) - x);
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    // Within one point's reach the drag writes nothing; the parameter changes when the pin jumps.
    if (nearest == mLoop[static_cast<std::size_t>(kind)])
        return;
    const int e = mSupportEmptyLoop ? 0 : 1;
    if (kind == LooperPin::kStart)
    {
        // The start stops short of the end: with the end at 5 and no empty loops, dragging to
        // point 6 gives 4.
        mLoop[0] = std::max(std::min(nearest, mLoop[1] - e), 0);
        WriteIndex(mLoopStartParamId, mLoop[0]);
        PlaceStartPin();
    }
    else
    {
        // The end stays between the start and the point before the last. With six points, a start
        // of 1 and no empty loops, dragging to point 0 gives 2 and dragging to point 5 gives 4.
        mLoop[1] = std::min(mNumPoints - 2, std::max(nearest, mLoop[0] + e));
        WriteIndex(mSustainPointParamId, mLoop[1]);
        PlaceEndPin();
    }
}

}  // namespace Quarvin::JuceQuarvinLib
