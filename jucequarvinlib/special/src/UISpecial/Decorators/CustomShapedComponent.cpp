/*
 * Draws a polygon read from "point" children and, when it is closed, clips background, text and
 * tint to it. Create reads the points in pixels, UpdateAfterChildrenLoading divides them by the
 * size at loading, and UpdateLayout multiplies the stored fractions back up to the current size
 * for PaintSmartComponent. Until the fractions are built the scaled path stays empty, so a layout
 * before loading leaves no outline to stroke.
 */
#include "UISpecial/Decorators/CustomShapedComponent.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "xml_tools.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;

CustomShapedComponent::CustomShapedComponent(const std::string& name, std::vector<juce::Point<float>> points,
                                             bool closed)
    : SmartComponent(name), mPoints(std::move(points)), mClosed(closed)
{
    if (mPoints.size() < 2 || (closed && mPoints.size() < 3))
        throw CException("CustomShapedComponent " + name + " needs at least 2 points to be drawn, 3 points if closed",
                         "CustomShapedComponent", __LINE__);
}

CustomShapedComponent::~CustomShapedComponent() = default;

CustomShapedComponent* CustomShapedComponent::Create(xml_tools::Node* node, const std::string& name,
                                                     SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    bool closed = true;
    if (const auto* attribute = Utils::GetAttribute("closed-shape", node, style))
        closed = xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);
    // The points are joined in document order. A failure while reading them throws before the
    // component exists.
    std::vector<juce::Point<float>> points;
    for (auto* child = node->first_node("point"); child != nullptr; child = child->next_sibling("point"))
        points.emplace_back(
            Utils::GetMandatoryAttributeFloat(Utils::NodeName(child), "x", child, nullptr, shared.numericConstants),
            Utils::GetMandatoryAttributeFloat(Utils::NodeName(child), "y", child, nullptr, shared.numericConstants));
    return std::make_unique<CustomShapedComponent>(name, std::move(points), closed).release();
}

juce::Path CustomShapedComponent::NormalizedShape(const std::vector<juce::Point<float>>& points, bool closed,
                                                  float width, float height)
{
    juce::Path shape;
    // The negated tests also refuse NaN, so a bad size gives an empty path rather than a division
    // by zero.
    if (!(width > 0.0f) || !(height > 0.0f) || points.empty())
        return shape;
    // A point at (50, 25) in a component of 200 by 100 becomes (0.25, 0.25).
    shape.startNewSubPath(points[0].x / width, points[0].y / height);
    for (std::size_t i = 1; i < points.size(); ++i)
        shape.lineTo(points[i].x / width, points[i].y / height);
    if (closed)
        shape.closeSubPath();
    return shape;
}

void CustomShapedComponent::UpdateAfterChildrenLoading()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    mNormalized = NormalizedShape(mPoints, mClosed, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    UpdateLayout();
}

void CustomShapedComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mScaled.clear();
    if (getWidth() > 0 && getHeight() > 0)
    {
        // Scaling starts from the fractions at each layout, so repeated resizing adds up no
        // rounding. The point (0.25, 0.25) lands on (100, 50) at 400 by 200.
        mScaled = mNormalized;
        mScaled.applyTransform(
            juce::AffineTransform::scale(static_cast<float>(getWidth()), static_cast<float>(getHeight())));
        // Corners are rounded after scaling, so their size is in pixels and is not stretched when
        // width and height change by different factors.
        if (const float corner = GetRoundedCornersSize(); corner > 0.0f)
            mScaled = mScaled.createPathWithRoundedCorners(corner);
    }
    repaint();
}

void CustomShapedComponent::PaintSmartComponent(juce::Graphics& g)
{
    if (mClosed)
    {
        g.reduceClipRegion(mScaled);
        g.setColour(mBackgroundColour);
        g.fillAll();
    }
    // Half of a closed shape's stroke falls outside the clip.
    const float thickness = GetEffectiveBorderThickness() * (mClosed ? 2.0f : 1.0f);
    if (thickness > 0.0f)
    {
        g.setColour(mBorderColour);
        g.strokePath(mScaled, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered,
                                                   juce::PathStrokeType::butt));
    }
    DrawText(g, false);
    if (mClosed)
    {
        // The tint comes last and covers border and text. The clip set above is still in force, so
        // filling everything colours just the polygon.
        g.setColour(juce::Colour(GetForegroundColour()));
        g.fillAll();
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Special
