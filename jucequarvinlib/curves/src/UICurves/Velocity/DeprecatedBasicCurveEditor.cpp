/*
 * Keeps a row of draggable point components and builds from them a line and the filled area below
 * it. A point passes its mouse events to the editor by index; a drag goes through ConstrainPoint,
 * which holds the point between its neighbours, then UpdateCurve rebuilds the two paths that
 * PaintSmartComponent draws. The list owns the points through raw pointers and is kept in x order,
 * with each point's index equal to its position. UpdateAfterChildrenLoading must run before
 * layout, since it records the reference height that sizes are scaled by.
 */
#include "UICurves/Velocity/DeprecatedBasicCurveEditor.h"

#include "LookAndFeel/ALookAndFeel.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

namespace Utils = UIBuilderUtils;

DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DeprecatedBasicPoint(const std::string& name,
                                                                     DeprecatedBasicCurveEditor* editor, int index)
    : SmartComponent(name), mEditor(editor), mIndex(index)
{
}

// The ring drawn without images is stronger under the mouse, so entering and leaving need a
// repaint.
void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseEnter(const juce::MouseEvent&) { repaint(); }

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseExit(const juce::MouseEvent&) { repaint(); }

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDown(const juce::MouseEvent& event)
{
    if (!mEditor)
        return;
    // Taken before the editor is told, as the start for mouseDrag, which adds the whole distance
    // since the press to it. Rounding errors therefore do not add up over a long drag.
    mDragOrigin = getPosition();
    // A right click may remove, and so delete, this point.
    juce::Component::SafePointer<DeprecatedBasicPoint> self(this);
    mEditor->OnPointPressed(mIndex, event);
    if (self != nullptr)
        mPressed = true;
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDrag(const juce::MouseEvent& event)
{
    if (!mEditor)
        return;
    SmartComponent::mouseDrag(event);
    const juce::Point<float> delta = event.position - event.mouseDownPosition;
    // A distance that is not finite counts as no movement, and the clamp keeps the value within
    // what an int can hold. Halves round to the even number: 2.5 gives 2 and 3.5 gives 4.
    const auto offset = [](float d) {
        return std::isfinite(d) ? static_cast<int>(std::nearbyint(std::clamp(d, -1.0e6f, 1.0e6f))) : 0;
    };
    // This is a rough limit to the editor's area; ConstrainPoint later applies the tighter one
    // that allows for the point's size and its neighbours.
    const int x = std::clamp(mDragOrigin.x + offset(delta.x), 0, std::max(0, mEditor->getWidth()));
    const int y = std::clamp(mDragOrigin.y + offset(delta.y), 0, std::max(0, mEditor->getHeight()));
    mEditor->OnPointDragged(mIndex, {x, y});
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseUp(const juce::MouseEvent&)
{
    mPressed = false;
    if (mEditor)
        mEditor->OnPointReleased(mIndex);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::PaintSmartComponent(juce::Graphics& g)
{
    // The held image takes precedence; if it is missing or invalid, a held point falls through to
    // the normal image and then to the ring.
    if (mPressed && HasImage("bg-image-hover") && GetImage("bg-image-hover").isValid())
    {
        g.drawImage(GetImage("bg-image-hover"), getLocalBounds().toFloat());
        return;
    }
    if (HasImage("bg-image") && GetImage("bg-image").isValid())
    {
        SmartComponent::PaintSmartComponent(g);
        return;
    }
    // Without images a point is a ring in the curve's colour, filled while held.
    const juce::Colour colour = mEditor ? mEditor->CurveColour().withAlpha(1.0f) : juce::Colours::white;
    const auto area = getLocalBounds().toFloat().reduced(static_cast<float>(getWidth()) * 0.25f);
    g.setColour(colour.withAlpha(mPressed || isMouseOver() ? 0.6f : 0.25f));
    g.fillEllipse(area);
    g.setColour(colour);
    g.drawEllipse(area, std::max(1.0f, static_cast<float>(getWidth()) * 0.06f));
}

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& name) : SmartComponent(name) {}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor() { DeleteAllPoints(); }

void DeprecatedBasicCurveEditor::DeleteAllPoints()
{
    // The list holds raw pointers, so this is where the points are freed. Each is detached from
    // the editor before it is deleted, and the list is cleared at the end so that no dangling
    // pointer stays behind.
    for (auto it = mPoints.rbegin(); it != mPoints.rend(); ++it)
    {
        removeChildComponent(*it);
        delete *it;
    }
    mPoints.clear();
}

void DeprecatedBasicCurveEditor::ReadCurveAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // An absent attribute gives the fallback, while text that does not start with a number gives
    // 0. "12px" is read as 12.
    const auto readInteger = [&](const char* name, long fallback) {
        const auto* found = Utils::GetAttribute(name, node, style);
        if (!found)
            return fallback;
        const std::string text = Utils::AttributeText(found);
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        return end == text.c_str() ? 0L : value;
    };
    // Only the value 1 fixes an end point; a word such as "true" reads as 0 and leaves it free.
    mFirstXFixed = readInteger("firstxaxisfixed", 0) == 1;
    mLastXFixed = readInteger("lastxaxisfixed", 0) == 1;
    mGapSize = static_cast<int>(std::clamp(readInteger("gap-size", 0), -100000L, 100000L));
}

int DeprecatedBasicCurveEditor::PointSide() const
{
    // Before a reference height is known, the image size is used unscaled, which also avoids
    // dividing by zero.
    if (mReferenceHeight <= 0)
        return mPointImageSize;
    // Multiplies before dividing, in long long so that the product cannot overflow. An image size
    // of 50 at a reference height of 200 gives 37 at a height of 150, as the fraction is cut.
    return static_cast<int>(static_cast<long long>(getHeight()) * mPointImageSize / mReferenceHeight);
}

juce::Point<int> DeprecatedBasicCurveEditor::Centre(std::size_t index) const
{
    const auto* point = mPoints[index];
    return {point->getX() + point->getWidth() / 2, point->getY() + point->getHeight() / 2};
}

juce::Colour DeprecatedBasicCurveEditor::CurveColour() const { return juce::Colour(GetForegroundColour()); }

std::vector<std::pair<float, float>> DeprecatedBasicCurveEditor::GetPointFractions() const
{
    // A top left corner can travel over the size minus the point's side, so that distance counts
    // as 1. In an editor of 450 by 250 with points of 50, a corner at (200, 50) gives 0.5 and
    // 0.75. The second value grows upwards, unlike the one AddPoint takes, and an editor with no
    // room gives zeros.
    const int a = PointSide();
    const float w = static_cast<float>(getWidth() - a);
    const float h = static_cast<float>(getHeight() - a);
    std::vector<std::pair<float, float>> fractions;
    for (const auto* point : mPoints)
        fractions.emplace_back(w > 0.0f ? static_cast<float>(point->getX()) / w : 0.0f,
                               h > 0.0f ? 1.0f - static_cast<float>(point->getY()) / h : 0.0f);
    return fractions;
}

void DeprecatedBasicCurveEditor::OnPointDragged(int index, juce::Point<int> topLeft)
{
    if (index < 0 || index > static_cast<int>(mPoints.size()))
        return;
    ConstrainPoint(index, topLeft.x, topLeft.y);
    UpdateCurve();
}

void DeprecatedBasicCurveEditor::OnPointPressed(int index, const juce::MouseEvent& event)
{
    if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && index >= 0 &&
        index < static_cast<int>(mPoints.size()))
    {
        // RemovePoint refuses the first and last points, so a right click on them leaves them in
        // place. Otherwise the point whose mouseDown is still running is deleted here, so that
        // handler must not touch its members afterwards without a check.
        RemovePoint(index);
        UpdateCurve();
    }
}

void DeprecatedBasicCurveEditor::OnPointReleased(int) {}

// Takes fractions of the travel of the top left corner, with fy measured downwards from the top.
// It neither limits the position nor rebuilds the curve, so callers run ConstrainPoint over the
// points and then UpdateCurve.
int DeprecatedBasicCurveEditor::AddPoint(float fx, float fy)
{
    const int a = PointSide();
    // Nearest pixel: a fraction read back from six digits lands where it was saved.
    const auto position = [](int span, float fraction) {
        const double p = static_cast<double>(span) * static_cast<double>(fraction);
        return std::isfinite(p) ? static_cast<int>(std::lround(std::clamp(p, -1.0e6, 1.0e6))) : 0;
    };
    // This index is provisional, used for the name and the constructor; the real one is set after
    // the insertion below.
    const int index = static_cast<int>(mPoints.size());
    auto* point = new DeprecatedBasicPoint(getName().toStdString() + std::to_string(index), this, index);
    point->setBounds(position(getWidth() - a, fx), position(getHeight() - a, fy), a, a);
    if (HasImage("bg-image"))
        point->LoadImage("bg-image", GetImageName("bg-image"), true);
    if (HasImage("bg-image-hover"))
        point->LoadImage("bg-image-hover", GetImageName("bg-image-hover"), true);
    point->setVisible(true);
    addAndMakeVisible(point);
    // Inserting before the first point with a greater x keeps the order, and a point at an equal x
    // goes after those already there. With points at 0, 100 and 400, a new one at 100 gets index
    // 2.
    const auto at = std::find_if(mPoints.begin(), mPoints.end(),
                                 [&](const DeprecatedBasicPoint* p) { return p->getX() > point->getX(); });
    const auto inserted = mPoints.insert(at, point);
    // Later points have shifted by one; with a stale index, a drag would move the wrong point.
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
    return static_cast<int>(inserted - mPoints.begin());
}

void DeprecatedBasicCurveEditor::RemovePoint(int index)
{
    // The end points stay, because the curve needs both of them. With two points or fewer nothing
    // can be removed.
    if (index <= 0 || index >= static_cast<int>(mPoints.size()) - 1)
        return;
    auto* point = mPoints[static_cast<std::size_t>(index)];
    // Taken out of the list before it is deleted, so the renumbering and UpdateCurve below meet
    // live points only.
    mPoints.erase(mPoints.begin() + index);
    removeChildComponent(point);
    delete point;
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
    UpdateCurve();
}

// Limits a point's top left corner so that x order survives a drag: between neighbours at 100 and
// 300, a wish for 350 becomes 300. Neighbours may share the same x. An end point is limited by the
// editor's edge on its outer side, and a fixed one is held at that edge.
void DeprecatedBasicCurveEditor::ConstrainPoint(int index, int x, int y)
{
    if (index < 0 || index >= static_cast<int>(mPoints.size()))
        return;
    const auto i = static_cast<std::size_t>(index);
    const int a = PointSide();
    const std::size_t last = mPoints.size() - 1;
    int low = 0;
    int high = getWidth() - a;
    if (i == 0)
        high = mFirstXFixed ? 0 : (last > 0 ? mPoints[1]->getX() : high);
    else if (i == last)
    {
        low = mLastXFixed ? getWidth() - a : mPoints[i - 1]->getX();
    }
    else
    {
        low = mPoints[i - 1]->getX();
        high = mPoints[i + 1]->getX();
    }
    // Written with min and max because low can exceed high, for instance in an editor narrower
    // than a point; std::clamp is undefined then. Here high wins.
    x = std::min(std::max(x, low), high);
    y = std::clamp(y, 0, std::max(0, getHeight() - a));
    mPoints[i]->setTopLeftPosition(x, y);
}

void DeprecatedBasicCurveEditor::UpdateCurve()
{
    const int n = static_cast<int>(mPoints.size());
    if (n == 0)
        return;
    const float height = static_cast<float>(getHeight());
    // Without a gap the line runs unbroken through the centres; otherwise the segments are drawn
    // apart, leaving space around the points.
    if (mGapSize < 1)
    {
        mCurvePath.clear();
        mCurvePath.startNewSubPath(Centre(0).toFloat());
        for (int k = 1; k < n; ++k)
            mCurvePath.lineTo(Centre(static_cast<std::size_t>(k)).toFloat());
    }
    else if (n >= 2)
    {
        // The gap follows the height and is cut to whole pixels: 10 at a reference height of 200
        // becomes 7 at a height of 150. A level segment from x = 0 to 100 is then drawn from 7 to
        // 93.
        const float g = mReferenceHeight > 0
                            ? static_cast<float>(static_cast<int>(static_cast<float>(mGapSize) * height /
                                                                  static_cast<float>(mReferenceHeight)))
                            : static_cast<float>(mGapSize);
        juce::Path pieces;
        bool any = false;
        for (int k = 0; k + 1 < n; ++k)
        {
            const auto p = Centre(static_cast<std::size_t>(k)).toFloat();
            const auto q = Centre(static_cast<std::size_t>(k + 1)).toFloat();
            const float length = p.getDistanceFrom(q);
            // Two points on the same spot have no direction, and dividing by their distance would
            // give NaN coordinates.
            if (!(length > 0.0f))
                continue;
            const auto u = (q - p) / length;
            const auto from = p + u * g;
            const auto to = q - u * g;
            pieces.startNewSubPath(std::trunc(from.x), std::trunc(from.y));
            pieces.lineTo(std::trunc(to.x), std::trunc(to.y));
            any = true;
        }
        if (!any)
            return;
        mCurvePath = pieces;
    }
    mFillPath.clear();
    // The centres lie inside the editor by half a point, so the outline runs level from the left
    // edge to the first centre and from the last centre to the right edge. Without these pieces
    // the fill would stop short at both sides.
    mFillPath.startNewSubPath(0.0f, height);
    mFillPath.lineTo(0.0f, static_cast<float>(Centre(0).y));
    for (int k = 0; k < n; ++k)
        mFillPath.lineTo(Centre(static_cast<std::size_t>(k)).toFloat());
    mFillPath.lineTo(static_cast<float>(getWidth()), static_cast<float>(Centre(static_cast<std::size_t>(n - 1)).y));
    mFillPath.lineTo(static_cast<float>(getWidth()), height);
    mFillPath.closeSubPath();
    repaint();
}

void DeprecatedBasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    // With fy counted downwards, the two points are the bottom left and top right corners: a
    // straight rising line.
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), mPoints[i]->getX(), mPoints[i]->getY());
    UpdateCurve();
}

void DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading()
{
    // The current size becomes the measure for later scaling. This and the image size must be set
    // before ResetPoints, whose new points take their side from them.
    mReferenceHeight = getHeight();
    mLastBounds = getBounds();
    int width = 0;
    int height = 0;
    mPointImageSize =
        HasImage("bg-image") && GetImageSize("bg-image", width, height) && width > 0 ? width : kDefaultPointImageSize;
    ResetPoints();
}

void DeprecatedBasicCurveEditor::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Layout may come before loading has finished; without points or a reference height there is
    // nothing to scale.
    if (mPoints.empty() || mReferenceHeight <= 0)
        return;
    int side = static_cast<int>(static_cast<long long>(mPointImageSize) * getHeight() / mReferenceHeight);
    // Rounded up to an even number, so half a side is a whole pixel and the centre is exact: 37
    // becomes 38.
    side += side % 2;
    const int oldWidth = std::max(1, mLastBounds.getWidth());
    const int oldHeight = std::max(1, mLastBounds.getHeight());
    // Positions scale from the previous bounds to the present ones: when the width goes from 400
    // to 600, x = 100 becomes 150. mLastBounds may change only after this loop, and must change
    // then, or the next layout would apply the same growth again.
    for (auto* point : mPoints)
        point->setBounds(static_cast<int>(static_cast<long long>(getWidth()) * point->getX() / oldWidth),
                         static_cast<int>(static_cast<long long>(getHeight()) * point->getY() / oldHeight), side,
                         side);
    mLastBounds = getBounds();
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), mPoints[i]->getX(), mPoints[i]->getY());
    UpdateCurve();
}

void DeprecatedBasicCurveEditor::PaintSmartComponent(juce::Graphics& g)
{
    const juce::Colour colour = CurveColour();
    // Line and glow widths grow with the editor: at 1.5 times the reference height the line is 4.5
    // thick.
    const float s = mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    if (auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel()))
        lookAndFeel->StrokeGlowingPath(g, mCurvePath, colour, 3.0f * s, 30.0f * s);
    else
    {
        g.setColour(colour);
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * s));
    }
    // The fill fades from half the curve's alpha at the top to nothing at the bottom; an opaque
    // colour starts at 128.
    const int top = std::min(255, static_cast<int>(std::nearbyint(colour.getAlpha() / 2.0)));
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f,
                                           static_cast<float>(getHeight()),
                                           colour.withAlpha(static_cast<juce::uint8>(top)), 0.0f, 0.0f, false));
    g.fillPath(mFillPath);
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // Points are child components with their own mouseDown, so a press arriving here is on free
    // space. The list must not be empty, as the side is read from its first point below.
    if (!event.mods.isLeftButtonDown() || static_cast<int>(mPoints.size()) >= mMaxPoints || mPoints.empty())
        return;
    const int a = mPoints[0]->getWidth();
    const int b = a / 2;
    const float w = static_cast<float>(getWidth() - a);
    const float h = static_cast<float>(getHeight() - a);
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    // Subtracting half a side puts the new point's centre under the mouse. In an editor 450 wide
    // with points of 50, a click at x = 225 gives 200 / 400 = 0.5; AddPoint places the corner at
    // 200, and so the centre at 225.
    AddPoint((event.position.x - static_cast<float>(b)) / w, (event.position.y - static_cast<float>(b)) / h);
    mEditedSinceLoad = true;
    // A click near the border gives a fraction below 0 or above 1; this pass brings such a point
    // back inside.
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), mPoints[i]->getX(), mPoints[i]->getY());
    UpdateCurve();
}

}  // namespace Quarvin::JuceQuarvinLib
