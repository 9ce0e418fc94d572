/*
 * Edits a curve through draggable points and draws it with a gradient below. mPoints is kept in
 * order of x, and each point's index equals its position there, because the points report their
 * presses and drags by index. Changes run through ConstrainPoint, which holds a point between its
 * neighbours and inside PlotArea, and then UpdateCurve, which rebuilds the two paths that painting
 * uses. UpdateAfterChildrenLoading records the reference height and image size before creating the
 * first two points; later sizes are scaled from these.
 */
#include "UICurves/Velocity/BasicCurveEditor.h"

#include "LookAndFeel/ALookAndFeel.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

namespace Utils = UIBuilderUtils;

namespace
{
int ToPixel(float value)
{
    // A value that is not finite becomes 0, and the clamp keeps the cast within int. Fractions are
    // cut off.
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f)) : 0;
}
}  // namespace

BasicCurveEditor::BasicCurveEditor(const std::string& name) : SmartComponent(name)
{
    mPointStyle.mShape = 0;
    mPointStyle.mColour = juce::Colour(0xFFFFFFFFu);
    mPointStyle.mFillColour = juce::Colours::transparentWhite;
    mPointStyle.mShadow = true;
}

BasicCurveEditor::~BasicCurveEditor() { DeleteAllPoints(); }

DeclarativeUI::SmartComponent* BasicCurveEditor::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto editor = std::make_unique<BasicCurveEditor>(name);
    editor->ReadCurveAttributes(node, shared);
    return editor.release();
}

// Each point leaves the component tree while it still exists. The index of the dragged point is
// dropped with them, as it would refer to nothing.
void BasicCurveEditor::DeleteAllPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
    mAddedPointIndex = -1;
}

void BasicCurveEditor::ReadCurveAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // A missing attribute gives the fallback, while text without a leading number gives 0. Only a
    // value of 1 switches the two flags below on.
    const auto readInteger = [&](const char* name, long fallback) {
        const auto* found = Utils::GetAttribute(name, node, style);
        if (!found)
            return fallback;
        const std::string text = Utils::AttributeText(found);
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        return end == text.c_str() ? 0L : value;
    };
    mFirstXFixed = readInteger("firstxaxisfixed", 0) == 1;
    mLastXFixed = readInteger("lastxaxisfixed", 0) == 1;
    mGapSize = static_cast<int>(std::clamp(readInteger("gap-size", 0), -100000L, 100000L));
}

int BasicCurveEditor::PointSide() const
{
    // Scales the image size with the editor's height: 16 at a reference of 200 becomes 24 at 300.
    // Before a reference exists the size is used as it is.
    if (mReferenceHeight <= 0)
        return mPointImageSize;
    return static_cast<int>(static_cast<long long>(getHeight()) * mPointImageSize / mReferenceHeight);
}

juce::Rectangle<int> BasicCurveEditor::InsetArea(int width, int height, int side) const
{
    const int reach = DraggablePoint::Reach(side, mPointStyle.mShowRing);
    // Leaves a margin of a point's reach so that points at the edge stay within the component. It
    // is at most a quarter of the shorter side: 100 by 40 loses no more than 10 per side.
    return juce::Rectangle<int>(width, height).reduced(std::clamp(reach, 0, std::max(0, std::min(width, height) / 4)));
}

juce::Rectangle<int> BasicCurveEditor::PlotArea() const
{
    // Uses a real point's size if there is one, because UpdateLayout rounds sides to even numbers
    // and PointSide does not.
    return InsetArea(getWidth(), getHeight(), mPoints.empty() ? PointSide() : mPoints.front()->getHeight());
}

juce::Colour BasicCurveEditor::CurveColour() const { return juce::Colour(GetForegroundColour()); }

void BasicCurveEditor::ConstrainAll()
{
    // Runs from left to right, so each point is checked against a left neighbour that is already
    // settled.
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        const auto centre = Centre(i);
        ConstrainPoint(static_cast<int>(i), centre.x, centre.y);
    }
}

void BasicCurveEditor::OnPointDragged(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent&)
{
    if (index < 0 || index > static_cast<int>(mPoints.size()))
        return;
    // The dragged position is only a wish; ConstrainPoint limits it before the paths are rebuilt.
    ConstrainPoint(index, position.x, position.y);
    UpdateCurve();
}

void BasicCurveEditor::OnPointPressed(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& event)
{
    // A press with the right button or Ctrl removes the point. RemovePoint keeps the two end
    // points.
    if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && index >= 0 &&
        index < static_cast<int>(mPoints.size()))
    {
        RemovePoint(index);
        UpdateCurve();
    }
}

// Creates a point and returns its position in mPoints. It does not limit the position, so callers
// run ConstrainAll afterwards.
int BasicCurveEditor::AddPoint(float x, float y)
{
    const int side = PointSide();
    const int index = static_cast<int>(mPoints.size());
    const juce::Point<int> centre(ToPixel(x), ToPixel(y));
    auto point = std::make_unique<DraggablePoint>(getName().toStdString() + std::to_string(index), this, index,
                                                  centre);
    point->setSize(side, side);
    point->SetCentre(centre);
    if (HasImage("bg-image"))
    {
        point->LoadImage("bg-image", GetImageName("bg-image"), true);
        if (HasImage("bg-image-hover"))
            point->LoadImage("bg-image-hover", GetImageName("bg-image-hover"), true);
    }
    point->setVisible(true);
    addAndMakeVisible(point.get());
    // Inserts before the first point further right, so equal x goes after the existing one: 50
    // added to 0, 50, 100 lands at position 2.
    const auto at = std::find_if(mPoints.begin(), mPoints.end(),
                                 [&](const auto& p) { return p->GetCentre().x > centre.x; });
    const auto inserted = mPoints.insert(at, std::move(point));
    const int position = static_cast<int>(inserted - mPoints.begin());
    // The insertion shifts the points behind it, so all indices are written again.
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
    return position;
}

void BasicCurveEditor::RemovePoint(int index)
{
    // The first and last points stay, so the curve keeps its ends.
    if (index <= 0 || index >= static_cast<int>(mPoints.size()) - 1)
        return;
    // A point touches nothing of its own after reporting its press, so it may go now.
    removeChildComponent(mPoints[static_cast<std::size_t>(index)].get());
    mPoints.erase(mPoints.begin() + index);
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
    if (mAddedPointIndex >= static_cast<int>(mPoints.size()))
        mAddedPointIndex = -1;
    UpdateCurve();
}

void BasicCurveEditor::ConstrainPoint(int index, int x, int y)
{
    if (index < 0 || index >= static_cast<int>(mPoints.size()))
        return;
    const auto i = static_cast<std::size_t>(index);
    const std::size_t last = mPoints.size() - 1;
    const juce::Rectangle<int> area = PlotArea();
    // An inner point may move between its neighbours' centres, so the order of mPoints survives a
    // drag. A fixed first or last point gets a range of one value, the area's left or right edge.
    int low = area.getX();
    int high = area.getRight();
    if (i == 0)
        high = mFirstXFixed ? area.getX() : (last > 0 ? Centre(1).x : high);
    else if (i == last)
        low = mLastXFixed ? area.getRight() : Centre(i - 1).x;
    else
    {
        low = Centre(i - 1).x;
        high = Centre(i + 1).x;
    }
    // With neighbours at 30 and 80, a drag to 95 stops at 80. min and max are used because low may
    // exceed high, which std::clamp does not allow; high wins then.
    x = std::clamp(std::min(std::max(x, low), high), area.getX(), std::max(area.getX(), area.getRight()));
    y = std::clamp(y, area.getY(), std::max(area.getY(), area.getBottom()));
    mPoints[i]->SetCentre({x, y});
}

// Rebuilds the curve and the area below it from the current centres and asks for a repaint. It has
// to run after points move, since painting uses only the stored paths.
void BasicCurveEditor::UpdateCurve()
{
    const int n = static_cast<int>(mPoints.size());
    if (n == 0)
        return;
    const float height = static_cast<float>(getHeight());
    if (mGapSize < 1)
    {
        mCurvePath.clear();
        mCurvePath.startNewSubPath(Centre(0).toFloat());
        for (int k = 1; k < n; ++k)
            mCurvePath.lineTo(Centre(static_cast<std::size_t>(k)).toFloat());
    }
    else if (n >= 2)
    {
        // The gap scales with the height: 10 at a reference of 200 becomes 15 at 300.
        const float g =
            mReferenceHeight > 0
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
            // Points on the same spot have no direction, and dividing by the length would fail, so
            // the segment is left out.
            if (!(length > 0.0f))
                continue;
            const auto u = (q - p) / length;
            // Shortens the segment at both ends: from 0 to 100 with a gap of 15 the line runs from
            // 15 to 85.
            const auto from = p + u * g;
            const auto to = q - u * g;
            pieces.startNewSubPath(std::trunc(from.x), std::trunc(from.y));
            pieces.lineTo(std::trunc(to.x), std::trunc(to.y));
            any = true;
        }
        // With nothing to draw, the previous paths are kept.
        if (!any)
            return;
        mCurvePath = pieces;
    }
    // The filled shape starts at the bottom left, runs level to the first point, follows the
    // points even where the curve has gaps, and runs level again to the right edge.
    mFillPath.clear();
    mFillPath.startNewSubPath(0.0f, height);
    mFillPath.lineTo(0.0f, static_cast<float>(Centre(0).y));
    for (int k = 0; k < n; ++k)
        mFillPath.lineTo(Centre(static_cast<std::size_t>(k)).toFloat());
    mFillPath.lineTo(static_cast<float>(getWidth()), static_cast<float>(Centre(static_cast<std::size_t>(n - 1)).y));
    mFillPath.lineTo(static_cast<float>(getWidth()), height);
    mFillPath.closeSubPath();
    repaint();
}

void BasicCurveEditor::ResetPoints()
{
    // Once the old points are gone, PlotArea uses PointSide, the size AddPoint gives the new ones.
    // They form a rising diagonal from bottom left to top right.
    DeleteAllPoints();
    const juce::Rectangle<int> area = PlotArea();
    AddPoint(static_cast<float>(area.getX()), static_cast<float>(area.getBottom()));
    AddPoint(static_cast<float>(area.getRight()), static_cast<float>(area.getY()));
    ConstrainAll();
    UpdateCurve();
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    // The height at loading is the reference for all later scaling, so it and the image size are
    // set before ResetPoints creates points.
    mReferenceHeight = getHeight();
    mLastBounds = getBounds();
    int width = 0;
    int height = 0;
    mPointImageSize =
        HasImage("bg-image") && GetImageSize("bg-image", width, height) && width > 0 ? width : kDefaultPointImageSize;
    ResetPoints();
}

void BasicCurveEditor::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mPoints.empty() || mReferenceHeight <= 0)
        return;
    int side = static_cast<int>(static_cast<long long>(mPointImageSize) * getHeight() / mReferenceHeight);
    // Makes the side even, so that half of it is a whole number of pixels: 25 becomes 26.
    side += side % 2;
    // Each centre keeps its place in the inset area, which the new side changes too.
    const juce::Rectangle<int> oldArea =
        InsetArea(mLastBounds.getWidth(), mLastBounds.getHeight(), mPoints.front()->getHeight());
    for (auto& point : mPoints)
        point->setSize(side, side);
    const juce::Rectangle<int> area = PlotArea();
    for (auto& point : mPoints)
    {
        const auto centre = point->GetCentre();
        // With an old area 100 wide at 10 and a new one 200 wide at 20, a centre at 60 moves to 20
        // + 200 * 50 / 100 = 120. The minimum of 1 avoids dividing by an empty area.
        const long long ox = std::max(1, oldArea.getWidth());
        const long long oy = std::max(1, oldArea.getHeight());
        point->SetCentre({area.getX() + static_cast<int>(area.getWidth() * (centre.x - oldArea.getX()) / ox),
                          area.getY() + static_cast<int>(area.getHeight() * (centre.y - oldArea.getY()) / oy)});
    }
    mLastBounds = getBounds();
    // Whole-number division can shift centres slightly, so the limits are applied again before the
    // paths are rebuilt.
    ConstrainAll();
    UpdateCurve();
}

void BasicCurveEditor::PaintSmartComponent(juce::Graphics& g)
{
    const juce::Colour colour = CurveColour();
    // Line widths follow the height, so at twice the reference height the 3 pixel line is 6 wide.
    const float s =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    if (auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel()))
        lookAndFeel->StrokeGlowingPath(g, mCurvePath, colour, 3.0f * s, 30.0f * s);
    else
    {
        g.setColour(colour);
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * s));
    }
    // The fill fades from half the curve's alpha at the top, 128 for an opaque colour, to none at
    // the bottom.
    const int top = std::min(255, static_cast<int>(std::nearbyint(colour.getAlpha() / 2.0)));
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f,
                                           static_cast<float>(getHeight()),
                                           colour.withAlpha(static_cast<juce::uint8>(top)), 0.0f, 0.0f, false));
    g.fillPath(mFillPath);
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // Only the left button adds a point, and none is added once mMaxPoints is reached.
    if (!event.mods.isLeftButtonDown() || static_cast<int>(mPoints.size()) >= mMaxPoints)
        return;
    mAddedPointIndex = AddPoint(event.position.x, event.position.y);
    // The new point takes the press, so the same gesture drags it.
    mPoints[static_cast<std::size_t>(mAddedPointIndex)]->mouseDown(event);
    // Limiting the points does not reorder them, so mAddedPointIndex still names the new one.
    ConstrainAll();
    UpdateCurve();
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // The press began on the editor, so JUCE sends the drag here rather than to the new point; it
    // is passed on by index.
    if (mAddedPointIndex >= 0 && mAddedPointIndex < static_cast<int>(mPoints.size()))
        mPoints[static_cast<std::size_t>(mAddedPointIndex)]->mouseDrag(event);
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // Ends the forwarding, so later drags do not move this point.
    mAddedPointIndex = -1;
}

}  // namespace Quarvin::JuceQuarvinLib
