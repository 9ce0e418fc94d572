/*
 * Keeps a chain of draggable points and bendable segments in step with an abstract parameter model
 * and draws the resulting curve. Values live as 0..1 numbers in arrays sized by max-points, while
 * point, segment and marker components are created and dropped only at the tail, so a component's
 * index is also its array index. Gestures change the arrays, move the components through
 * UpdatePointPosition and PositionSegmentHandle, and go out through the Send...ToModel hooks;
 * RebuildPoints and SyncPointsFromModel carry values the other way. Both positioning methods end
 * in CurveMoved, which redraws the path at once or, inside a CurveBatch, when the outermost batch
 * ends. Model writes made by a gesture belong between BeginModelEdit and EndModelEdit.
 */
#include "UICurves/Mseg/IMultiPointEnvelopeEditor.h"

#include "UICurves/Mseg/MsegMath.h"

#include "LookAndFeel/AColour.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr const char* kEditorSource = "widgets/IMultiPointEnvelopeEditor";
// Far more points than any envelope shows; keeps a typo from sizing huge arrays.
constexpr int kMaxPointsLimit = 4096;

// Strips blanks at both ends: "  0.5" followed by a newline gives first 2, last 4 and so the three
// characters "0.5". Text made only of blanks has no first character, and substr would throw on
// npos, so that case returns an empty string.
std::string MsegTrimmed(const xml_tools::Attribute* attribute)
{
    std::string text = Utils::AttributeText(attribute);
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Plain decimal text, read without the locale.
template <typename T>
T ParseMsegNumber(const xml_tools::Attribute* attribute, const char* name)
{
    const std::string text = MsegTrimmed(attribute);
    T value{};
    const char* begin = text.data();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over by
    // hand.
    if (!text.empty() && text.front() == '+')
        ++begin;
    const auto parsed = std::from_chars(begin, text.data() + text.size(), value);
    // The whole text has to be consumed: "12px" stops at the p and throws, and so do empty text
    // and a value too large for T.
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        throw CException(std::string("Attribute (") + name + ") is not a number: " + text, kEditorSource, __LINE__);
    return value;
}

void ForEachMsegListener(SmartComponent* component, const std::function<void(ISmartComponentListener*)>& call)
{
    // Walks a copy of the listener list, so a listener that registers or removes one during its
    // call does not invalidate the loop.
    const auto& listeners = component->GetListeners();
    for (auto* listener : std::vector<ISmartComponentListener*>(listeners.begin(), listeners.end()))
        call(listener);
}

}  // namespace

// ---- BendableSegment ----

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& name, IMultiPointEnvelopeEditor* editor,
                                                            int index)
    : SmartComponent(name), mEditor(editor), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // Unscaled starting size; AddPoint and RebuildPoints replace it with HandleSize(), which
    // applies the scale.
    setBounds(0, 0, kWidth, kHeight);
}

// Draws an up and a down triangle separated by a gap of 4/13 of the width. A handle 13 wide and 20
// high has a gap of 4 and two triangles 8 high.
void IMultiPointEnvelopeEditor::BendableSegment::PaintSmartComponent(juce::Graphics& g)
{
    const juce::Colour c = mEditor->GetSegmentColour();
    // Moves a channel two sevenths of the way to white: 115 becomes 255 - 140 * 5 / 7 = 155, and
    // 255 stays 255.
    const auto lighter = [](juce::uint8 channel) {
        return static_cast<juce::uint8>(255 - (255 - channel) * 5 / 7);
    };
    const bool hovered = isMouseOverOrDragging(false);
    const juce::Colour light(lighter(c.getRed()), lighter(c.getGreen()), lighter(c.getBlue()),
                             hovered ? c.getAlpha() : static_cast<juce::uint8>(0x80));
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float gap = w * 4.0f / 13.0f;
    const float middle = (h - gap) / 2.0f;
    juce::Path up;
    up.addTriangle(0.5f * w, 0.0f, 0.8f * w, middle, 0.2f * w, middle);
    juce::Path down;
    down.addTriangle(0.2f * w, middle + gap, 0.8f * w, middle + gap, 0.5f * w, h);
    g.setColour(light);
    g.fillPath(up);
    g.fillPath(down);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    // The hover state selects the alpha in PaintSmartComponent, so entering and leaving each need
    // a repaint.
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    // Opened before the first value is sent, so the writes of the whole drag fall into one edit;
    // mouseUp closes it.
    mEditor->BeginModelEdit();
    // Lets the drag go on when the cursor would otherwise stop at the edge of the screen.
    e.source.enableUnboundedMouseMovement(true);
    mLastDragY = std::round(e.position.y - e.mouseDownPosition.y);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    // Distance from the press position, not an absolute position. Both coordinates are relative to
    // the handle, so moving the handle during the drag does not disturb the difference.
    const float dy = std::round(e.position.y - e.mouseDownPosition.y);
    const bool fine = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    // Only the movement since the previous event is scaled, so switching fine mode on or off in
    // mid-drag does not make the bend jump. Screen y grows downwards, hence an upward move gives a
    // positive change.
    float change = (mLastDragY - dy) / (fine ? kFineDragDivisor : kDragDivisor);
    mLastDragY = dy;
    // Upwards always bends the curve upwards, whichever way the segment goes.
    if (mEditor->GetPointCentre(mIndex).y < mEditor->GetPointCentre(mIndex + 1).y)
        change = -change;
    mBend = MsegMath::DraggedBend(mBend, change, mEditor->GetMaxTension());
    // The order matters: PositionSegmentHandle derives mBend again from the stored curve value, so
    // the new bend has to be written to that value first or the drag step would be lost.
    mEditor->UpdateSegmentCurveFromBend(mIndex);
    mEditor->PositionSegmentHandle(mIndex);
    // With set-value-on-mouse-up the drag changes only the view, and mouseUp sends the final
    // curve.
    if (!mEditor->GetSetValueOnMouseUp())
        mEditor->SendSegmentCurveToModel(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    e.source.enableUnboundedMouseMovement(false);
    // The hidden cursor travelled with the drag: bring it back onto the handle.
    if (e.source.isMouse() && isShowing())
    {
        // The event is const and setScreenPosition is not, so a copy of the source is used; it
        // still refers to the same mouse.
        juce::MouseInputSource source = e.source;
        source.setScreenPosition(getScreenBounds().getCentre().toFloat());
    }
    // Sent before EndModelEdit so that the delayed write still belongs to the edit opened by
    // mouseDown.
    if (mEditor->GetSetValueOnMouseUp())
        mEditor->SendSegmentCurveToModel(mIndex);
    mEditor->EndModelEdit();
}

// Straightens the segment. Since max-tension is not negative the clamp yields 0, and the value is
// sent at once whatever set-value-on-mouse-up says.
void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    mEditor->BeginModelEdit();
    mBend = std::clamp(0.0f, -mEditor->GetMaxTension(), mEditor->GetMaxTension());
    mEditor->UpdateSegmentCurveFromBend(mIndex);
    mEditor->PositionSegmentHandle(mIndex);
    mEditor->SendSegmentCurveToModel(mIndex);
    mEditor->UpdateCurvePath();
    mEditor->EndModelEdit();
}

// ---- Editor ----

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& name) : SmartComponent(name)
{
    mPointStyle = DraggablePoint::Style();
    mPointStyle.mShape = 0;
    mPointStyle.mColour = juce::Colour(0xFFFFFFFFu);
    mPointStyle.mFillColour = juce::Colour(0x00FFFFFFu);
    mPointStyle.mShadow = true;
    RegisterSignal("PointMoved", e_void_int, &mPointMovedSignal);
    // Gives the arrays a size that matches the default mMaxPoints, so they are usable before any
    // attributes are read.
    ResizeModelArrays();
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    // Runs backwards because removing a child shifts the indices of those after it. The children
    // are detached here and destroyed when the owning vectors are cleared below.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
    mPoints.clear();
    mRandomMarkers.clear();
    mSegments.clear();
    mPointMovedSignal.disconnect_all_slots();
}

// Sets the arrays to the length mMaxPoints allows and zeroes them, so earlier values are lost and
// have to be read from the model again, as RebuildPoints does.
void IMultiPointEnvelopeEditor::ResizeModelArrays()
{
    const auto n = static_cast<std::size_t>(mMaxPoints);
    mPointX.assign(n, 0.0f);
    mPointY.assign(n, 0.0f);
    mPointRandX.assign(n, 0.0f);
    mPointRandY.assign(n, 0.0f);
    // One curve fewer than points. The test keeps the unsigned n - 1 from wrapping round when n is
    // 0.
    mSegmentCurve.assign(n > 0 ? n - 1 : 0, 0.0f);
    mPoints.reserve(n);
}

void IMultiPointEnvelopeEditor::SetSpecificAttributes(xml_tools::Node* node, SShared& shared)
{
    ReadPointStyle(node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string nodeName = Utils::NodeName(node);
    const auto& constants = shared.numericConstants;
    const auto find = [&](const char* name) { return Utils::GetAttribute(name, node, style); };
    // Leaves the field untouched when the attribute is absent, so the member's present value
    // serves as the default.
    const auto readBool = [&](const char* name, bool& field) {
        if (const auto* found = find(name))
            field = xml_tools::GetBoolAttribute(found, nodeName);
    };
    const auto colourContext = StyleAttributes::StyleContextOf(shared);

    const auto* segmentColour = find("segment-color");
    ThrowRequiredAttributeMissing(segmentColour, kEditorSource, __LINE__, "segment-color");
    mSegmentColour = AColour::GetColourFromAttribute(segmentColour, colourContext);
    // The segment colour stands in for the bipolar line until an own colour is found.
    mBipolarLineColour = mSegmentColour;
    if (const auto* found = find("bipolar-line-color"))
        mBipolarLineColour = AColour::GetColourFromAttribute(found, colourContext);
    if (const auto* found = find("segment-thickness"))
    {
        const double thickness = Utils::EvaluateAttribute(found, constants);
        // The isfinite test is needed because NaN compares false with both limits and would pass
        // them.
        if (!std::isfinite(thickness) || thickness < 0.0 || thickness > 1000.0)
            throw CException("Attribute (segment-thickness) out of range", kEditorSource, __LINE__);
        mSegmentThickness = static_cast<float>(thickness);
    }

    const auto* maxPoints = find("max-points");
    ThrowRequiredAttributeMissing(maxPoints, kEditorSource, __LINE__, "max-points");
    mMaxPoints = Utils::ConvertEvaluated<int>(Utils::EvaluateAttribute(maxPoints, constants), "max-points");
    // Read as a plain integer without named constants, unlike max-points; "2.5" stops at the dot
    // and throws.
    if (const auto* found = find("min-points"))
        mMinPoints = ParseMsegNumber<int>(found, "min-points");
    // A chain needs two points, and the fewest may not exceed the most.
    if (mMaxPoints < 2 || mMaxPoints > kMaxPointsLimit)
        throw CException(getName().toStdString() + ": max-points must be between 2 and " +
                             std::to_string(kMaxPointsLimit),
                         kEditorSource, __LINE__);
    // Besides keeping at least one point, this guarantees mMinPoints <= mMaxPoints, which the
    // std::clamp calls in RebuildPoints and SyncPointsFromModel require.
    if (mMinPoints < 1 || mMinPoints > mMaxPoints)
        throw CException(getName().toStdString() + ": min-points must be between 1 and max-points", kEditorSource,
                         __LINE__);
    if (const auto* found = find("max-tension"))
    {
        const double tension = ParseMsegNumber<double>(found, "max-tension");
        if (!std::isfinite(tension) || tension < 0.0 || tension > 1.0e6)
            throw CException("Attribute (max-tension) out of range", kEditorSource, __LINE__);
        mMaxTension = static_cast<float>(tension);
    }
    readBool("constrained-last-point", mConstrainedLastPoint);
    if (const auto* found = find("draw-alpha"))
    {
        mDrawAlpha = xml_tools::GetBoolAttribute(found, nodeName);
        // Only looked up when draw-alpha is present; on its own, pretty-alpha has no effect.
        readBool("pretty-alpha", mPrettyAlpha);
    }
    readBool("draw-glow", mDrawGlow);
    readBool("fill-bottom", mFillBottom);
    readBool("bipolar", mBipolar);
    if (const auto* found = find("widgets-scale"))
    {
        const double scale = ParseMsegNumber<double>(found, "widgets-scale");
        if (!std::isfinite(scale) || scale <= 0.0 || scale > 16.0)
            throw CException("Attribute (widgets-scale) out of range", kEditorSource, __LINE__);
        mWidgetsScale = static_cast<float>(scale);
    }
    if (const auto* found = find("set-value-on-mouse-up"))
        mSetValueOnMouseUp = xml_tools::GetBoolAttributeWithConstants(found, nodeName, constants);
    // Comes last because the array lengths depend on the max-points value read above.
    ResizeModelArrays();
}

// Side of a point in pixels, cut to a whole number: 10.8 gives 10. The limits keep it at 1 or more
// and keep the cast defined, and a non-finite scale falls back to the base size.
int IMultiPointEnvelopeEditor::PointSize()
{
    const float size = static_cast<float>(kBasePointSize) * GetGlobalScale() * mWidgetsScale;
    return std::isfinite(size) ? static_cast<int>(std::clamp(size, 1.0f, 4096.0f)) : kBasePointSize;
}

// Scales each side of a segment handle separately, under the same limits and fallback as
// PointSize.
juce::Point<int> IMultiPointEnvelopeEditor::HandleSize()
{
    const float scale = GetGlobalScale() * mWidgetsScale;
    const auto side = [scale](int base) {
        const float size = static_cast<float>(base) * scale;
        return std::isfinite(size) ? static_cast<int>(std::clamp(size, 1.0f, 4096.0f)) : base;
    };
    return {side(BendableSegment::kWidth), side(BendableSegment::kHeight)};
}

// Takes a point centre's pixel level through mLevelScale. Both PositionSegmentHandle and
// UpdateCurvePath go through it, which keeps the handles on the drawn curve.
float IMultiPointEnvelopeEditor::DisplayY(float y) const
{
    return MsegMath::DisplayLevel(y, static_cast<float>(getHeight()), mLevelScale);
}

// Returns null outside the range, so callers may pass an index of -1, as mouseDrag does when no
// point was just added.
DraggablePoint* IMultiPointEnvelopeEditor::GetPoint(int i) const
{
    return i >= 0 && i < static_cast<int>(mPoints.size()) ? mPoints[static_cast<std::size_t>(i)].get() : nullptr;
}

IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::GetSegment(int i) const
{
    return i >= 0 && i < static_cast<int>(mSegments.size()) ? mSegments[static_cast<std::size_t>(i)].get() : nullptr;
}

RandomnessMarker* IMultiPointEnvelopeEditor::GetMarker(int i) const
{
    return i >= 0 && i < static_cast<int>(mRandomMarkers.size()) ? mRandomMarkers[static_cast<std::size_t>(i)].get()
                                                                  : nullptr;
}

juce::Point<int> IMultiPointEnvelopeEditor::GetPointCentre(int i) const
{
    // An unknown point yields (-1, -1); UpdateCurvePath takes a negative x as the sign to stop.
    if (i < 0 || i >= mNumPoints || !GetPoint(i))
        return {-1, -1};
    return GetPoint(i)->GetCentre();
}

float IMultiPointEnvelopeEditor::GetSegmentBend(int i) const
{
    const auto* segment = GetSegment(i);
    return segment ? segment->mBend : 0.0f;
}

void IMultiPointEnvelopeEditor::AddEnvelopeListener(EnvelopeListener* listener)
{
    // Null and repeated registrations are ignored, so a listener hears an event once.
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

// Hides and disables the existing child components while the curve itself stays drawn. mouseDown
// tests mEditable as well, so a click on the bare area adds no point.
void IMultiPointEnvelopeEditor::SetEditable(bool editable)
{
    mEditable = editable;
    const auto apply = [editable](juce::Component* c) {
        c->setEnabled(editable);
        c->setVisible(editable);
    };
    for (auto& point : mPoints)
        apply(point.get());
    for (auto& segment : mSegments)
        apply(segment.get());
    if (mShowRandomMarkers)
        for (auto& marker : mRandomMarkers)
            apply(marker.get());
}

void IMultiPointEnvelopeEditor::PlaceMarker(int i, juce::Point<int> centre)
{
    // The marker list stays empty while markers are not shown, so null is an ordinary case here.
    auto* marker = GetMarker(i);
    if (!marker)
        return;
    marker->mIndex = i;
    marker->mColour = mSegmentColour;
    marker->mPointSize = PointSize();
    marker->mRandomX = mPointRandX[static_cast<std::size_t>(i)];
    marker->mRandomY = mPointRandY[static_cast<std::size_t>(i)];
    marker->mHighlighted = i == mSelectedPoint;
    // Size before centre, because setCentrePosition works from the current size. An editor of 400
    // by 200 gives a marker of 100 by 100.
    marker->setSize(getWidth() / 4, getHeight() / 2);
    marker->setCentrePosition(centre);
    marker->repaint();
}

// Reports the insertion, then the new count, then the values from i upwards, because the insertion
// moved each later point one index up.
void IMultiPointEnvelopeEditor::OnPointAdded(int i)
{
    SendPointAddedToModel(i);
    SendPointCountToModel();
    SendAllPointsToModel(i);
}

// Mirrors OnPointAdded: the points after the removed one have moved one index down, so their
// values go out again under their new indices.
void IMultiPointEnvelopeEditor::OnPointRemoved(int i)
{
    SendPointRemovedToModel(i);
    SendPointCountToModel();
    SendAllPointsToModel(i);
}

void IMultiPointEnvelopeEditor::SendAllPointsToModel(int first)
{
    if (mNumPoints <= 0)
        return;
    // The last point has no segment after it, so it is sent outside the loop. With five points and
    // first = 3, this sends point 3 with curve 3 and then point 4. When first lies past the end,
    // as after removing the last point, the last point alone is sent.
    for (int i = std::max(first, 0); i <= mNumPoints - 2; ++i)
    {
        SendPointToModel(i);
        SendSegmentCurveToModel(i);
        SendPointRandomToModel(i);
    }
    SendPointToModel(mNumPoints - 1);
    SendPointRandomToModel(mNumPoints - 1);
}

void IMultiPointEnvelopeEditor::NotifyDrag(const juce::MouseEvent& e)
{
    ForEachMsegListener(this, [&](ISmartComponentListener* l) { l->onSmartComponentMouseDrag(this, e); });
}

void IMultiPointEnvelopeEditor::OnPointDragged(DraggablePoint*, int index, juce::Point<int> position,
                                               const juce::MouseEvent& event)
{
    if (index < 0 || index >= mNumPoints)
        return;
    // During the drag the model hears of each step only if values are not held back until release.
    MovePoint(position.x, position.y, index, !mSetValueOnMouseUp, event.mods.isShiftDown());
    // Uses the position after MovePoint has clamped it, not the raw mouse position.
    SetDragState(ModelToPixelX(index), index, event);
    NotifyDrag(event);
}

void IMultiPointEnvelopeEditor::OnPointPressed(DraggablePoint*, int index, juce::Point<int>,
                                               const juce::MouseEvent& event)
{
    BeginModelEdit();
    // The pressed point becomes the one to return to, so leaving it with the mouse no longer
    // restores the selection from before the hover.
    mRestoreSelection = index;
    // Removal only gets marked here and is carried out on release, when the press and drag
    // handling of this point is over. The first point is exempt.
    if (index > 0 && (event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
        mRemoveOnRelease = true;
}

void IMultiPointEnvelopeEditor::OnPointReleased(DraggablePoint*, int index, juce::Point<int>,
                                                const juce::MouseEvent& event)
{
    if (index >= 0 && index < mNumPoints)
    {
        // Has to come before the removal below, while index still names the dragged point.
        if (mSetValueOnMouseUp)
            SendPointToModel(index);
        if (mRemoveOnRelease)
        {
            mRemoveOnRelease = false;
            RemovePoint(index, true);
        }
    }
    // Cleared for an index out of range as well; a flag left set would remove a point at the end
    // of a later, ordinary click.
    mRemoveOnRelease = false;
    ForEachMsegListener(this, [&](ISmartComponentListener* l) { l->onSmartComponentMouseUp(this, event); });
    // Closes the edit last, so that the delayed send and the removal fall inside it.
    EndModelEdit();
}

void IMultiPointEnvelopeEditor::OnPointMouseEnter(DraggablePoint*, int index, const juce::MouseEvent&)
{
    // Hovering selects for the time being: the present selection is kept here, and
    // OnPointMouseExit puts it back unless a press has replaced it.
    mRestoreSelection = mSelectedPoint;
    SelectPoint(index);
}

void IMultiPointEnvelopeEditor::OnPointMouseExit(DraggablePoint*, int, const juce::MouseEvent&)
{
    SelectPoint(mRestoreSelection);
}

void IMultiPointEnvelopeEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    ResetPointToRest(index, false);
}

// Sets a point's level to rest, 0.5 when bipolar and 0 otherwise, and leaves its x alone.
// placeFirst decides whether the component moves before or after the model is told.
void IMultiPointEnvelopeEditor::ResetPointToRest(int index, bool placeFirst)
{
    if (index < 0 || index >= mNumPoints)
        return;
    BeginModelEdit();
    mPointY[static_cast<std::size_t>(index)] = mBipolar ? 0.5f : 0.0f;
    if (placeFirst)
        UpdatePointPosition(index);
    SendPointToModel(index);
    if (!placeFirst)
        UpdatePointPosition(index);
    EmitPointMoved(index);
    EndModelEdit();
}

juce::Component* IMultiPointEnvelopeEditor::GetScrollComponent(int i)
{
    // The first point never scrolls.
    return i > 0 && i < static_cast<int>(mPoints.size()) ? GetPoint(i) : nullptr;
}

IDraggablePoint* IMultiPointEnvelopeEditor::GetDraggablePoint(int32_t index)
{
    // Index 0 yields null, the same exclusion of the first point as in GetScrollComponent.
    return index > 0 && index < static_cast<int32_t>(mPoints.size()) ? GetPoint(index) : nullptr;
}

// Inserts a point at pixel (x, y) and returns its index, or -1 when the editor is full.
// curveBefore and curveAfter become the curves of the segments on its left and right, where these
// exist.
int IMultiPointEnvelopeEditor::AddPoint(int x, int y, bool notify, float curveBefore, float curveAfter)
{
    if (mNumPoints >= mMaxPoints)
        return -1;
    // The new point goes before the first centre strictly right of x, or to the end if there is
    // none. With centres 0, 50 and 100, x = 50 gives index 2, so an equal position goes after the
    // existing point.
    int d = mNumPoints;
    for (int i = 0; i < mNumPoints; ++i)
        if (GetPoint(i)->GetCentre().x > x)
        {
            d = i;
            break;
        }

    ++mNumPoints;
    const int last = mNumPoints - 1;
    const int p = PointSize();
    // The component joins at the tail even when the point belongs in the middle. Only the values
    // are shifted, and UpdatePointPosition then moves each component to the point it now stands
    // for.
    auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(last), this, last, juce::Point<int>());
    point->setSize(p, p);
    point->SetCentre({x, y});
    addAndMakeVisible(point.get());
    mPoints.push_back(std::move(point));
    if (mShowRandomMarkers)
    {
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(last));
        marker->mColour = mSegmentColour;
        marker->mPointSize = p;
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->setCentrePosition(x, y);
        addAndMakeVisible(marker.get());
        mRandomMarkers.push_back(std::move(marker));
    }
    // The first point has no segment; from the second on, each point brings the segment that ends
    // at the new tail.
    if (mNumPoints >= 2)
    {
        const auto handle = HandleSize();
        std::unique_ptr<BendableSegment> segment(CreateSegment("Segment " + std::to_string(last - 1), last - 1));
        segment->setSize(handle.x, handle.y);
        addAndMakeVisible(segment.get());
        // Handles go behind the points, so a point that overlaps a handle still gets the mouse.
        segment->toBack();
        mSegments.push_back(std::move(segment));
    }

    const auto at = [](std::vector<float>& v, int i) -> float& { return v[static_cast<std::size_t>(i)]; };
    // Runs from the top down so that no value is overwritten before it is copied. Inserting at 1
    // among three points copies point 2 to 3 and 1 to 2, and curve 1 to 2 and 0 to 1; curves 0 and
    // 1 are then set to curveBefore and curveAfter below.
    for (int j = last; j > d; --j)
    {
        at(mPointX, j) = at(mPointX, j - 1);
        at(mPointY, j) = at(mPointY, j - 1);
        at(mPointRandX, j) = at(mPointRandX, j - 1);
        at(mPointRandY, j) = at(mPointRandY, j - 1);
        // Curve j - 1 takes its value from j - 2, which exists only from j = 2 on. Without
        // bendable segments the shifted curves get the middle value 0.5.
        if (j >= 2)
            at(mSegmentCurve, j - 1) = mBendable ? at(mSegmentCurve, j - 2) : 0.5f;
    }
    at(mPointX, d) = MsegMath::Unit(PixelToModelX(x, d - 1));
    at(mPointY, d) = MsegMath::Unit(PixelToModelY(y));
    at(mPointRandX, d) = 0.0f;
    at(mPointRandY, d) = 0.0f;
    const int segments = mNumPoints - 1;
    if (d > 0 && d <= segments)
        at(mSegmentCurve, d - 1) = curveBefore;
    // A point appended at the end has no segment after it, so curveAfter is dropped.
    if (d < segments)
        at(mSegmentCurve, d) = curveAfter;

    // Listeners are told once the arrays hold the new point, but before the components are placed
    // and the model is informed.
    for (auto* listener : std::vector<EnvelopeListener*>(mListeners))
        listener->OnEnvelopePointAdded(d);
    // Starts one point earlier because the segment that ends at the new point begins there, and
    // its handle has to move too.
    const int from = std::max(d - 1, 0);
    {
        // The scope ends before OnPointAdded, so the path is up to date when the model hears of
        // the point. Points are placed before handles because a handle is computed from the
        // centres at both of its ends.
        const CurveBatch batch(*this);
        for (int i = from; i < mNumPoints; ++i)
            UpdatePointPosition(i);
        for (int i = from; i < segments; ++i)
            PositionSegmentHandle(i);
    }
    if (notify)
        OnPointAdded(d);
    return d;
}

void IMultiPointEnvelopeEditor::RemovePoint(int i, bool notify)
{
    // Never goes below mMinPoints; a bad index or a chain already at its minimum makes this a
    // silent no-op.
    if (i < 0 || i >= mNumPoints || mNumPoints <= mMinPoints)
        return;
    if (i == mNumPoints - 1 && (mConstrainedLastPoint || !CanRemoveLastPoint(i)))
        return;
    // Each listener may veto, and all are asked before the first change, so a refusal leaves the
    // editor as it was.
    for (auto* listener : std::vector<EnvelopeListener*>(mListeners))
        if (!listener->CanRemoveEnvelopePoint(i))
            return;

    const auto at = [](std::vector<float>& v, int k) -> float& { return v[static_cast<std::size_t>(k)]; };
    // Closes the gap from the bottom up. Removing point 1 of four moves points 2 and 3 to 1 and 2
    // and curve 2 to 1; curve 0 stays and now spans from point 0 to the former point 2.
    for (int j = i; j < mNumPoints - 1; ++j)
    {
        at(mPointX, j) = at(mPointX, j + 1);
        at(mPointY, j) = at(mPointY, j + 1);
        at(mPointRandX, j) = at(mPointRandX, j + 1);
        at(mPointRandY, j) = at(mPointRandY, j + 1);
    }
    for (int j = i; j < mNumPoints - 2; ++j)
        at(mSegmentCurve, j) = at(mSegmentCurve, j + 1);

    // The tail components go, whichever point was removed, because the remaining ones take over
    // the shifted values.
    removeChildComponent(mPoints.back().get());
    mPoints.pop_back();
    if (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    if (mShowRandomMarkers && !mRandomMarkers.empty())
    {
        removeChildComponent(mRandomMarkers.back().get());
        mRandomMarkers.pop_back();
    }
    --mNumPoints;
    // The selection may have pointed at the point that went.
    mSelectedPoint = std::min(mSelectedPoint, mNumPoints - 1);
    mRestoreSelection = std::min(mRestoreSelection, mNumPoints - 1);
    // Stops mouseDrag and mouseUp from forwarding to a point index that is no longer there.
    if (mAddedPointIndex >= mNumPoints)
        mAddedPointIndex = -1;

    const int from = std::max(i - 1, 0);
    {
        const CurveBatch batch(*this);
        for (int k = from; k < mNumPoints; ++k)
            UpdatePointPosition(k);
        for (int k = from; k < mNumPoints - 1; ++k)
            PositionSegmentHandle(k);
        // A lone point has no segment left to mark the curve moved.
        if (mNumPoints == 1)
            CurveMoved();
    }
    if (notify)
        OnPointRemoved(i);
}

// Limits a pixel x to the space the point may use. The first point is pinned to the left inset and
// a constrained last point to the right edge; others stay between their neighbours. With
// neighbours at 100 and 200, x = 250 gives 200 and x = 50 gives 100.
int IMultiPointEnvelopeEditor::ClampPointX(int i, int x, bool moveFollowing)
{
    const int inset = EdgeInsetX();
    if (i <= 0)
        return inset;
    const int width = getWidth() - inset;
    int upper = width;
    if (i == mNumPoints - 1)
    {
        if (mConstrainedLastPoint)
            return width;
    }
    else
    {
        const int next = GetPointCentre(i + 1).x;
        upper = next;
        // When the later points move along, the next one is no obstacle. The limit opens to the
        // right edge only while the last point has not reached it; after that the next point
        // bounds the move again.
        if (moveFollowing && GetPointCentre(mNumPoints - 1).x < width)
            upper = width;
    }
    return x >= upper ? upper : std::max(x, GetPointCentre(i - 1).x);
}

void IMultiPointEnvelopeEditor::MovePoint(int x, int y, int i, bool notify, bool shift)
{
    if (i < 0 || i >= mNumPoints)
        return;
    // A constrained last point cannot be pushed, so shift has no effect in that mode.
    const bool moveFollowing = shift && !mConstrainedLastPoint;
    const int clampedX = ClampPointX(i, x, moveFollowing);
    const auto index = static_cast<std::size_t>(i);
    const float old = mPointX[index];
    float next = MsegMath::Unit(PixelToModelX(clampedX, i - 1));
    // Points may share a pixel while their stored values differ, so the pixel clamp alone does not
    // keep mPointX in ascending order.
    if (i > 0)
        next = std::max(next, mPointX[index - 1]);
    mPointX[index] = next;
    // Taken from the stored values after clamping, so the following points shift by what this
    // point really moved, not by the mouse distance.
    const float delta = next - old;
    mPointY[index] = MsegMath::Unit(PixelToModelY(ClampPointY(i, y)));
    UpdatePointPosition(i);
    EmitPointMoved(i);

    // Once the point rests on its predecessor's pixel, the following points stay where they are.
    if (moveFollowing && i > 0 && GetPointCentre(i - 1).x < GetPointCentre(i).x)
    {
        for (int j = i + 1; j < mNumPoints; ++j)
        {
            const auto k = static_cast<std::size_t>(j);
            // Each follower is held between its already moved predecessor and 1. With a delta of
            // 0.1, a point at 0.95 stops at 1.0 rather than 1.05. Going upwards through the
            // indices is what makes mPointX[k - 1] the new value.
            mPointX[k] = std::max(mPointX[k - 1], std::min(mPointX[k] + delta, 1.0f));
            SendPointToModel(j);
            EmitPointMoved(j);
        }
        const CurveBatch batch(*this);
        // The centres of the moved points have to be set before the handles below are computed
        // from them.
        UpdatePointPositionsFrom(i);
        for (int j = i; j < mNumPoints - 1; ++j)
            PositionSegmentHandle(j);
    }
    if (notify)
        SendPointToModel(i);
}

// Throws away the components and builds them anew from the model, ending with point 0 selected.
// sendLastPoint writes a constrained last point back to the model.
void IMultiPointEnvelopeEditor::RebuildPoints(bool sendLastPoint)
{
    // The model may hold any count: keep it within what the editor can show.
    mNumPoints = std::clamp(std::max(GetModelPointCount(), mMinPoints), mMinPoints, mMaxPoints);
    // Detached from the editor before the vectors below destroy them.
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    for (auto& marker : mRandomMarkers)
        removeChildComponent(marker.get());
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    mPoints.clear();
    mRandomMarkers.clear();
    mSegments.clear();
    if (mShowRandomMarkers)
        mRandomMarkers.reserve(static_cast<std::size_t>(mMaxPoints));

    const int p = PointSize();
    for (int i = 0; i < mNumPoints; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<int>());
        point->setSize(p, p);
        addAndMakeVisible(point.get());
        mPoints.push_back(std::move(point));
        if (mShowRandomMarkers)
        {
            mPointRandX[k] = MsegMath::Unit(GetModelPointRandX(i));
            mPointRandY[k] = MsegMath::Unit(GetModelPointRandY(i));
            auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(i));
            addAndMakeVisible(marker.get());
            mRandomMarkers.push_back(std::move(marker));
            // Only a provisional place; UpdatePointPosition moves the marker once the values are
            // loaded.
            PlaceMarker(i, {0, 0});
        }
        mPointY[k] = MsegMath::Unit(GetModelPointY(i));
        // A constrained last point sits at 1 whatever the model holds, which is why sendLastPoint
        // exists to bring the model in line.
        mPointX[k] = mConstrainedLastPoint && i == mNumPoints - 1 ? 1.0f : MsegMath::Unit(GetModelPointX(i));
    }
    const auto handle = HandleSize();
    for (int i = 0; i + 1 < mNumPoints; ++i)
    {
        std::unique_ptr<BendableSegment> segment(CreateSegment("Segment " + std::to_string(i), i));
        segment->setSize(handle.x, handle.y);
        addAndMakeVisible(segment.get());
        segment->toBack();
        mSegments.push_back(std::move(segment));
        mSegmentCurve[static_cast<std::size_t>(i)] = MsegMath::Unit(GetModelSegmentCurve(i));
    }
    if (sendLastPoint && mConstrainedLastPoint)
        SendPointToModel(mNumPoints - 1);
    // Set directly first, because the old index may lie past the new count and SelectPoint starts
    // by looking at the previous selection.
    mSelectedPoint = 0;
    mRestoreSelection = std::min(mRestoreSelection, mNumPoints - 1);
    SelectPoint(0);
    {
        const CurveBatch batch(*this);
        for (int i = 0; i < mNumPoints; ++i)
            UpdatePointPosition(i);
        for (int i = 0; i + 1 < mNumPoints; ++i)
            PositionSegmentHandle(i);
        // Drawn once when the batch ends, with no points as well.
        CurveMoved();
    }
}

// Levels stay as they are; what moves is the base line that the curve is closed and filled
// against.
void IMultiPointEnvelopeEditor::SetBipolar(bool bipolar)
{
    if (bipolar == mBipolar)
        return;
    mBipolar = bipolar;
    UpdateCurvePath();
}

// Adjusts the number of points to the model's count while keeping the components that still fit.
// An equal count returns at once, so changes of value alone are not picked up here.
void IMultiPointEnvelopeEditor::SyncPointsFromModel(int count)
{
    count = std::clamp(count, mMinPoints, mMaxPoints);
    if (count == mNumPoints)
        return;
    // AddPoint and RemovePoint open batches of their own; this outer one holds the path back until
    // all the points are in place.
    const CurveBatch batch(*this);
    const int inset = EdgeInsetX();
    const int w = getWidth() - 2 * inset;
    const int h = getHeight();
    const int half = PointSize() / 2;
    const auto pixelX = [w, inset](float x) {
        return inset + static_cast<int>(static_cast<float>(w) * MsegMath::Unit(x));
    };
    // Leaves half a point free at the top and bottom: with a height of 100 and half = 5, level 1
    // maps to 5, level 0.5 to 50 and level 0 to 95.
    const auto pixelY = [h, half](float y) {
        return static_cast<int>((1.0f - MsegMath::Unit(y)) * static_cast<float>(h - 2 * half)) + half;
    };
    if (count > mNumPoints)
    {
        const int start = mNumPoints;
        float curveBefore = start > 0 ? MsegMath::Unit(GetModelSegmentCurve(start - 1)) : 0.5f;
        for (int d = start; d < count; ++d)
        {
            // The curve array has mMaxPoints - 1 entries, so the last possible point has no curve
            // to ask the model for.
            const float curveAfter = d < mMaxPoints - 1 ? MsegMath::Unit(GetModelSegmentCurve(d)) : 0.5f;
            if (AddPoint(pixelX(GetModelPointX(d)), pixelY(GetModelPointY(d)), false, curveBefore, curveAfter) < 0)
                break;
            curveBefore = curveAfter;
        }
    }
    else
    {
        // Takes away the last but one each time, because RemovePoint can refuse the last point.
        // Which point goes does not matter, since the loop below reloads the values. The count is
        // at least 2 here, so the index is not negative.
        for (int k = mNumPoints - count; k > 0; --k)
            RemovePoint(mNumPoints - 2, false);
    }
    // Reloads each point, not just the added ones, since adding and removing shifted the arrays.
    for (int i = 0; i < mNumPoints; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        mPointX[k] = MsegMath::Unit(GetModelPointX(i));
        mPointY[k] = MsegMath::Unit(GetModelPointY(i));
        mPointRandX[k] = MsegMath::Unit(GetModelPointRandX(i));
        mPointRandY[k] = MsegMath::Unit(GetModelPointRandY(i));
        GetPoint(i)->SetCentre({pixelX(mPointX[k]), pixelY(mPointY[k])});
        if (i + 1 < mNumPoints)
            mSegmentCurve[k] = MsegMath::Unit(GetModelSegmentCurve(i));
    }
    for (int i = 0; i < mNumPoints; ++i)
        UpdatePointPosition(i);
    for (int i = 0; i + 1 < mNumPoints; ++i)
        PositionSegmentHandle(i);
}

// Moves the ring and the marker highlight from the old selection to point i. An invalid index
// leaves the selection as it was, and the second parameter is not used here.
void IMultiPointEnvelopeEditor::SelectPoint(int i, bool)
{
    if (i < 0 || i >= mNumPoints)
        return;
    if (auto* previous = GetPoint(mSelectedPoint); previous && mSelectedPoint < mNumPoints)
        previous->SetShowRing(false);
    if (auto* marker = GetMarker(mSelectedPoint); marker && mShowRandomMarkers && marker->mHighlighted)
    {
        marker->mHighlighted = false;
        marker->repaint();
    }
    mSelectedPoint = i;
    GetPoint(i)->SetShowRing(true);
    if (auto* marker = GetMarker(i); marker && mShowRandomMarkers && !marker->mHighlighted)
    {
        marker->mHighlighted = true;
        marker->repaint();
    }
}

// The caller owns the returned object: AddPoint and RebuildPoints put it straight into a
// unique_ptr, so an override has to return a newly allocated segment.
IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::CreateSegment(const std::string& name, int i)
{
    return new BendableSegment(name, this, i);
}

// Stores a dragged bend as a 0..1 curve value, the opposite direction to PositionSegmentHandle; a
// missing segment is ignored.
void IMultiPointEnvelopeEditor::UpdateSegmentCurveFromBend(int i)
{
    if (auto* segment = GetSegment(i))
        mSegmentCurve[static_cast<std::size_t>(i)] = MsegMath::CurveFromBend(segment->mBend, mMaxTension);
}

void IMultiPointEnvelopeEditor::UpdatePointPosition(int i)
{
    if (i < 0 || i >= mNumPoints)
        return;
    auto* point = GetPoint(i);
    const int y = ModelToPixelY(i);
    int x = 0;
    // The first point stands at the left inset whatever its stored x, and a constrained last point
    // stands at the right edge in the same way.
    if (i == 0)
        x = EdgeInsetX();
    else if (i == mNumPoints - 1 && mConstrainedLastPoint)
        x = getWidth() - EdgeInsetX();
    else
        x = ModelToPixelX(i);
    // The centre is set before anyone is told, because the signal, the listeners and the curve all
    // refer to the new position.
    point->SetCentre({x, y});
    EmitPointMoved(i);
    for (auto* listener : std::vector<EnvelopeListener*>(mListeners))
        listener->OnEnvelopePointMoved(point, i);
    if (mShowRandomMarkers)
        PlaceMarker(i, {x, y});
    CurveMoved();
}

void IMultiPointEnvelopeEditor::UpdatePointPositionsFrom(int i)
{
    for (int k = std::max(i, 0); k < mNumPoints; ++k)
        UpdatePointPosition(k);
}

// Puts the handle on the middle of its segment and refreshes the segment's bend from the stored
// curve. UpdateCurvePath reads that bend, so a changed mSegmentCurve shows in the drawn curve only
// after this call.
void IMultiPointEnvelopeEditor::PositionSegmentHandle(int i)
{
    auto* segment = GetSegment(i);
    if (i < 0 || i + 1 >= mNumPoints || !segment)
    {
        CLog::Log("gui", CLog::kWarning, "IMultiPointEnvelopeEditor [ PositionSegmentHandle ] out of bounds dragging ",
                  i);
        return;
    }
    const auto a = GetPointCentre(i).toFloat();
    const auto b = GetPointCentre(i + 1).toFloat();
    const float y0 = DisplayY(a.y);
    const float y1 = DisplayY(b.y);
    const float w = static_cast<float>(segment->getWidth());
    const float h = static_cast<float>(segment->getHeight());
    const float bend = MsegMath::BendFromCurve(mSegmentCurve[static_cast<std::size_t>(i)], mMaxTension);
    // A straight segment between levels 20 and 60 puts the handle at 40; a bent one uses the
    // curve's own level at the middle x.
    const float middle =
        bend == 0.0f ? (y0 + y1) * 0.5f : MsegMath::SegmentLevel((a.x + b.x) * 0.5f, a.x, y0, b.x, y1, bend);
    // Casting a non-finite or huge float to int is undefined, so such values become 0 or are
    // limited first.
    const auto toInt = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0; };
    segment->setTopLeftPosition(toInt((a.x + b.x) * 0.5f - w * 0.5f), toInt(middle - h * 0.5f));
    segment->mBend = std::clamp(bend, -mMaxTension, mMaxTension);
    CurveMoved();
}

IMultiPointEnvelopeEditor::CurveBatch::CurveBatch(IMultiPointEnvelopeEditor& editor) : mEditor(editor)
{
    // A counter rather than a flag, so batches may nest and only the outermost one redraws.
    ++mEditor.mCurveBatches;
}

IMultiPointEnvelopeEditor::CurveBatch::~CurveBatch()
{
    if (--mEditor.mCurveBatches > 0 || !mEditor.mCurveStale)
        return;
    mEditor.mCurveStale = false;
    // An exception that left a destructor would end the program, so a failed redraw is logged
    // instead.
    try
    {
        mEditor.UpdateCurvePath();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "IMultiPointEnvelopeEditor [ CurveBatch ] ", e.what());
    }
}

// To be called after a change of geometry: inside a batch it only marks the path stale, otherwise
// it rebuilds the path immediately.
void IMultiPointEnvelopeEditor::CurveMoved()
{
    if (mCurveBatches > 0)
        mCurveStale = true;
    else
        UpdateCurvePath();
}

void IMultiPointEnvelopeEditor::UpdateCurvePath()
{
    mCurveStale = false;
    juce::Path path;
    const float width = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Level the area is closed at. With a height of 200 and a point size of 10 this is 100 when
    // bipolar, 200 when filling to the bottom and 195 otherwise.
    const float base = mBipolar ? h / 2.0f : mFillBottom ? h : h - static_cast<float>(PointSize() / 2);
    if (mNumPoints > 0)
    {
        const auto first = GetPointCentre(0).toFloat();
        float lastY = DisplayY(first.y);
        // Starts and ends kPathMargin outside the editor, so the vertical closing edges lie beyond
        // its sides.
        path.startNewSubPath(-static_cast<float>(kPathMargin), base);
        path.lineTo(-static_cast<float>(kPathMargin), lastY);
        path.lineTo(first.x, lastY);
        for (int i = 1; i < mNumPoints; ++i)
        {
            const auto a = GetPointCentre(i - 1).toFloat();
            const auto b = GetPointCentre(i).toFloat();
            if (a.x < 0.0f || b.x < 0.0f)
                break;
            const float y0 = DisplayY(a.y);
            const float y1 = DisplayY(b.y);
            const float bend = std::clamp(GetSegmentBend(i - 1), -mMaxTension, mMaxTension);
            // A bent segment is sampled once per pixel; a vertical or almost flat one needs only
            // the line to its end point below.
            if (b.x != a.x && std::abs(bend) >= MsegMath::kFlatBend)
                for (float x = a.x + 1.0f; x <= b.x; x += 1.0f)
                    path.lineTo(x, MsegMath::SegmentLevel(x, a.x, y0, b.x, y1, bend));
            path.lineTo(b.x, y1);
            lastY = y1;
        }
        path.lineTo(width + static_cast<float>(kPathMargin), lastY);
        path.lineTo(width + static_cast<float>(kPathMargin), base);
    }
    // UpdatePointPosition and PositionSegmentHandle come here often without a visible change; an
    // equal path saves the repaint.
    if (path == mCurvePath)
        return;
    mCurvePath = path;
    repaint();
}

void IMultiPointEnvelopeEditor::EmitPointMoved(int i)
{
    mPointMovedSignal(i);
}

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    SmartComponent::mouseDown(e);
    if (!mEditable || !e.mods.isLeftButtonDown() || mNumPoints >= mMaxPoints)
        return;
    const int x = e.getPosition().x;
    // The new point splits a segment: its left part keeps the old curve and its right part gets
    // the middle value 0.5. A click outside the chain finds no segment to split and uses 0.5 for
    // both.
    float curveBefore = 0.5f;
    for (int k = 0; k < mNumPoints; ++k)
        if (GetPointCentre(k).x > x)
        {
            if (k > 0)
                curveBefore = mSegmentCurve[static_cast<std::size_t>(k - 1)];
            break;
        }
    // Opened before AddPoint, which already sends the new point to the model.
    BeginModelEdit();
    mAddedPointIndex = AddPoint(x, e.getPosition().y, true, curveBefore, 0.5f);
    if (mAddedPointIndex < 0)
    {
        EndModelEdit();
        return;
    }
    SelectPoint(mAddedPointIndex);
    // Hands the press to the new point, so the same gesture can go on to drag it; mouseDrag and
    // mouseUp forward through mAddedPointIndex.
    GetPoint(mAddedPointIndex)->mouseDown(e);
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    SmartComponent::mouseDrag(e);
    if (auto* point = GetPoint(mAddedPointIndex))
        point->mouseDrag(e);
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    SmartComponent::mouseUp(e);
    if (mEditable)
    {
        if (auto* point = GetPoint(mAddedPointIndex))
            point->mouseUp(e);
        // Reset after forwarding, otherwise the next drag on the bare area would still move this
        // point.
        mAddedPointIndex = -1;
    }
    // Also reached after a press that added nothing, so EndModelEdit has to accept a call without
    // an open edit.
    EndModelEdit();
}

void IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading()
{
    // The height at load time is the reference by which PaintSmartComponent scales the line
    // thickness.
    mReferenceHeight = getHeight();
    RebuildPoints(false);
}

void IMultiPointEnvelopeEditor::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mNumPoints <= 0)
        return;
    const int p = PointSize();
    const auto handle = HandleSize();
    // New sizes come first, because PositionSegmentHandle centres a handle by its current width
    // and height. The stored 0..1 values stay, and only the pixel positions are derived again.
    for (auto& point : mPoints)
        point->setSize(p, p);
    for (auto& segment : mSegments)
        segment->setSize(handle.x, handle.y);
    const CurveBatch batch(*this);
    for (int i = 0; i < mNumPoints; ++i)
        UpdatePointPosition(i);
    for (int i = 0; i + 1 < mNumPoints; ++i)
        PositionSegmentHandle(i);
}

namespace
{
// The curve path (lines only, from and back to its base level) cut to the
// band between left and right, closed beyond both edges at its base level.
juce::Path CutCurvePath(const juce::Path& path, float left, float right)
{
    std::vector<MsegMath::CurvePoint> points;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back({it.x1, it.y1});
    juce::Path cut;
    if (points.empty())
        return cut;
    // UpdateCurvePath starts its path at the base level, so the first point's y is that level.
    const float base = points.front().y;
    const std::vector<MsegMath::CurvePoint> kept = MsegMath::CutPolyline(points, left, right);
    if (kept.empty())
        return cut;
    const float margin = static_cast<float>(IMultiPointEnvelopeEditor::kPathMargin);
    // Rebuilds the outline UpdateCurvePath makes, but around the band: up from the base beyond the
    // left edge, along the kept points, and back to the base beyond the right edge.
    cut.startNewSubPath(left - margin, base);
    cut.lineTo(left - margin, kept.front().y);
    for (const MsegMath::CurvePoint& p : kept)
        cut.lineTo(p.x, p.y);
    cut.lineTo(right + margin, kept.back().y);
    cut.lineTo(right + margin, base);
    return cut;
}
}  // namespace

void IMultiPointEnvelopeEditor::PaintSmartComponent(juce::Graphics& g)
{
    if (mNumPoints <= 0)
        return;
    const int width = getWidth();
    const float h = static_cast<float>(getHeight());
    if (mBipolar && width > 0)
    {
        g.setColour(mPrettyAlpha ? juce::Colour(GetBorderColour()).withAlpha(static_cast<juce::uint8>(0x33))
                                 : mBipolarLineColour);
        g.fillRect(0, getHeight() / 2, width, 1);
    }
    // The line grows with the editor: loaded at a height of 200 and now 300 high, a thickness of 2
    // is drawn as 3.
    const float s = mReferenceHeight > 0 ? h / static_cast<float>(mReferenceHeight) : 1.0f;
    const float stroke = mSegmentThickness * s;
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    // Only what can show is drawn: a path wider than the clip is cut to it.
    const bool glow = mDrawGlow && lookAndFeel;
    // Widened by the reach of the stroke or glow, so the edges made by cutting stay outside the
    // visible area.
    const juce::Rectangle<float> clip =
        g.getClipBounds().toFloat().expanded(std::ceil(glow ? 8.0f * stroke : stroke));
    juce::Path visible;
    // Points at the stored path, so the usual case needs no copy; only a path that extends past
    // the clip is replaced by a cut one.
    const juce::Path* drawn = &mCurvePath;
    if (!clip.contains(mCurvePath.getBounds()))
    {
        visible = CutCurvePath(mCurvePath, clip.getX(), clip.getRight());
        drawn = &visible;
    }
    if (glow)
        lookAndFeel->StrokeGlowingPath(g, *drawn, mSegmentColour, stroke, 8.0f * stroke);
    else
    {
        g.setColour(mSegmentColour);
        g.strokePath(*drawn, juce::PathStrokeType(stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    if (!mDrawAlpha)
        return;
    const float a = mFillAlpha;
    // Turns the 0..1 fill alpha into a byte: 0.5 gives 127.5, rounded to 128, and values outside
    // the range end at 0 or 255.
    const auto alpha = static_cast<juce::uint8>(a <= 0.0f ? 0 : a >= 1.0f ? 255 : std::lround(a * 255.0f));
    const juce::Colour rgb = mSegmentColour.withAlpha(static_cast<juce::uint8>(255));
    if (mPrettyAlpha)
    {
        // Fades from the fill alpha at the top to nothing at 90 percent of the height. When
        // bipolar, both ends have the full alpha and the stop added at 0.5 makes the middle line
        // transparent.
        juce::ColourGradient gradient(rgb.withAlpha(alpha), 0.0f, 0.0f,
                                      rgb.withAlpha(mBipolar ? alpha : static_cast<juce::uint8>(0)), 0.0f,
                                      (mBipolar ? 1.0f : 0.9f) * h, false);
        if (mBipolar)
            gradient.addColour(0.5, rgb.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(gradient);
    }
    else
        g.setColour(rgb.withAlpha(alpha));
    // The path begins and ends at the base level, so the filled area is the one between the curve
    // and that level.
    g.fillPath(*drawn);
}

}  // namespace Quarvin::JuceQuarvinLib
