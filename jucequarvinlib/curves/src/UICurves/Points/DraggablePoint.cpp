/*
 * Draws one handle of a curve editor and turns mouse events on it into calls to its Owner, which
 * decides where the point goes. A press stores the centre in mDragOrigin, and every drag is worked
 * out from that origin, so the press has to come first. Entering and leaving set a flag and start
 * a timer, which changes mDiameter a pixel at a time for the painter. The Owner reads the look
 * from XML into mPointStyle, and each point copies it when it is made. A second component draws
 * wedges around a point that show the size of its random ranges.
 */
#include "UICurves/Points/DraggablePoint.h"

#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

namespace Utils = UIBuilderUtils;

namespace
{

// Ties go to the even neighbour, so half-pixel drags do not all drift one way.
int RoundHalfEven(float value)
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(value));
}

// The hover circle (15.6 of 26) with half its outline (2 of 26), or the
// selection ring (23.4 of 26) with half its line (4/3 of 26).
float ReachOf(float side, bool ring)
{
    const float unit = std::max(side, 0.0f) / static_cast<float>(DraggablePoint::kBaseSize);
    return ring ? unit * (23.4f / 2.0f + 2.0f / 3.0f) : unit * (15.6f / 2.0f + 1.0f);
}

}  // namespace

// Each attribute is looked up on the node together with its predefined style. What a missing one
// does depends on its kind: flags become false and the image name empty, whereas colours keep the
// value they had.
void DraggablePoint::Owner::ReadPointStyle(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto name = Utils::NodeName(node);
    const auto truth = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        if (!found)
            return false;
        // A flag that is present but empty is refused, so it cannot pass for one that was left
        // out.
        if (found->value_size() == 0)
            throw CException("Attribute empty for node " + name, "ReadPointStyle", __LINE__);
        return xml_tools::GetBoolAttributeWithConstants(found, name, shared.numericConstants);
    };
    const auto text = [&](const char* attribute) -> std::string {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? ReplaceConstants(Utils::AttributeText(found), shared.stringConstants) : std::string();
    };
    const auto colour = [&](const char* attribute, juce::Colour& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    };

    // A missing shape means a circle; an unknown word leaves the shape as it was.
    const std::string shape = Utils::GetAttribute("pt-shape", node, style) ? text("pt-shape") : "circle";
    if (shape == "circle")
        mPointStyle.mShape = 0;
    else if (shape == "square")
        mPointStyle.mShape = 1;
    colour("pt-color", mPointStyle.mColour);
    colour("pt-fill-color", mPointStyle.mFillColour);
    mPointStyle.mFullDiscFill = truth("flat-design");
    mPointStyle.mImage = text("pt-img");
    mPointStyle.mKeepFillAlpha = truth("pt-fill");
    mPointStyle.mShowRing = truth("circled-pt");
    mPointStyle.mClipImageToCircle = truth("diplay-pt-img");
    mPointStyle.mOnlyWhenHovered = truth("display-pt-on-hover");
    mPointStyle.mShadow = truth("display-pt-shadow");
}

DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> centre)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    // Until the owner's style arrives nothing is drawn.
    mStyle.mColour = juce::Colour(0x00000000u);
    mStyle.mFillColour = juce::Colour(0x00000000u);
    mStyle.mShadow = false;
    // The size has to be set before SetCentre, which works out the corner from the width.
    setBounds(getX(), getY(), kBaseSize, kBaseSize);
    SetCentre(centre);
    setRepaintsOnMouseActivity(true);
    mTextDisplay = false;
    // The owner may be null; the point then stays transparent, and the mouse handlers skip their
    // calls to it.
    if (mOwner)
        SetStyle(mOwner->mPointStyle);
}

DraggablePoint::~DraggablePoint()
{
    stopTimer();
}

// Takes over a style field by field. The shape is copied without a test of its own, and the
// repaint at the end covers it.
void DraggablePoint::SetStyle(const Style& style)
{
    mStyle.mShape = style.mShape;
    const auto copy = [this](auto& field, const auto& value) {
        if (field != value)
        {
            field = value;
            repaint();
        }
    };
    copy(mStyle.mKeepFillAlpha, style.mKeepFillAlpha);
    copy(mStyle.mColour, style.mColour);
    copy(mStyle.mFillColour, style.mFillColour);
    copy(mStyle.mShowRing, style.mShowRing);
    copy(mStyle.mClipImageToCircle, style.mClipImageToCircle);
    copy(mStyle.mShadow, style.mShadow);
    copy(mStyle.mFullDiscFill, style.mFullDiscFill);
    // An empty image name does not remove an image loaded earlier; it only leaves it in place.
    if (!style.mImage.empty())
    {
        mStyle.mImage = style.mImage;
        LoadImage("bg-image", style.mImage, true);
    }
    mStyle.mOnlyWhenHovered = style.mOnlyWhenHovered;
    repaint();
}

// Half the width serves for both directions, as points are square. With a width of 26, centre
// (100, 50) puts the corner at (87, 37).
void DraggablePoint::SetCentre(juce::Point<int> c)
{
    const int w = getWidth();
    setBounds(c.x - w / 2, c.y - w / 2, w, getHeight());
}

void DraggablePoint::SetColour(juce::Colour colour)
{
    if (mStyle.mColour == colour)
        return;
    mStyle.mColour = colour;
    repaint();
}

void DraggablePoint::SetShowRing(bool show)
{
    if (mStyle.mShowRing == show)
        return;
    mStyle.mShowRing = show;
    repaint();
}

void DraggablePoint::SetClipImageToCircle(bool clip)
{
    if (mStyle.mClipImageToCircle == clip)
        return;
    mStyle.mClipImageToCircle = clip;
    repaint();
}

// How many pixels the drawing extends from the centre, rounded up so that nothing is cut. At the
// base size of 26 that is 12.37, so 13, with the ring and 8.8, so 9, without it. The upper limit
// keeps the conversion to int in range for huge sizes.
int DraggablePoint::Reach(int side, bool ring)
{
    return static_cast<int>(std::ceil(std::min(ReachOf(static_cast<float>(side), ring), 1.0e6f)));
}

juce::Colour DraggablePoint::FillColour(bool hovered) const
{
    // The exact value 0x00FFFFFF gives way to the line colour; any other fill is used as it
    // stands, even a different transparent one. Unless the style keeps the fill's own alpha, the
    // hover state then decides it.
    juce::Colour fill = mStyle.mFillColour.getARGB() == 0x00FFFFFFu ? mStyle.mColour : mStyle.mFillColour;
    if (!mStyle.mKeepFillAlpha)
        fill = fill.withAlpha(hovered ? kFillAlphaHover : kFillAlpha);
    return fill;
}

float DraggablePoint::LabelFontHeight() const
{
    return std::clamp(0.8f * mDiameter, 0.1f, 10000.0f);
}

void DraggablePoint::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Each layout puts the disc back to its idle size, in proportion to the new height; the hover
    // animation goes on from there.
    mDiameter = static_cast<float>(getHeight()) * kIdleRatio;
}

void DraggablePoint::PaintSmartComponent(juce::Graphics& g)
{
    const bool hovered = Hovered();
    if (mStyle.mOnlyWhenHovered && !hovered)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The outline, the ring and the hover sizes are given for a point of 26 pixels and scaled by
    // the height: at 52 everything is twice as large.
    const float s = h / static_cast<float>(kBaseSize);
    const float t = mOutlineThickness * s;
    const float i = (w - mDiameter) / 2.0f;
    const juce::Colour line = mStyle.mColour;

    if (mStyle.mShadow && line.getAlpha() != 0)
    {
        // The shadow fades out at the point's reach, which the editors keep
        // inside their edges: it is never cut off there.
        const float r = std::min(w / 2.0f, ReachOf(h, mStyle.mShowRing));
        g.setGradientFill(juce::ColourGradient(juce::Colours::black, w / 2.0f, h / 2.0f,
                                               juce::Colours::transparentBlack, w / 2.0f + r, h / 2.0f, true));
        g.fillEllipse(w / 2.0f - r, h / 2.0f - r, 2.0f * r, 2.0f * r);
    }
    g.setColour(line);
    const bool hasImage = HasImage("bg-image") && GetImage("bg-image").isValid();
    if (mStyle.mShape == 0)
    {
        if (hasImage && mStyle.mClipImageToCircle)
        {
            // The clip circle is wider than the disc by the line thickness on each side, because
            // the image stands in for the outline as well as the fill.
            const float d = mDiameter + 2.0f * t;
            const float o = (w - d) / 2.0f;
            // The saved state ends with this block and takes the clip away again; otherwise the
            // ring and the text drawn later would be cut to the circle.
            juce::Graphics::ScopedSaveState state(g);
            juce::Path clip;
            clip.addEllipse(o, o, d, d);
            g.reduceClipRegion(clip);
            g.drawImage(GetImage("bg-image"),
                        juce::Rectangle<float>(std::floor(o), std::floor(o), std::ceil(d), std::ceil(d)));
        }
        else
        {
            g.drawEllipse(i, i, mDiameter, mDiameter, t);
            g.setColour(FillColour(hovered));
            if (mStyle.mFullDiscFill)
                g.fillEllipse(i, i, mDiameter, mDiameter);
            else
                g.fillEllipse(i + t / 2.0f, i + t / 2.0f, mDiameter - t, mDiameter - t);
        }
        // The ring belongs to the round shape only and is drawn around an image too. Its line is
        // two thirds of the outline's thickness.
        if (mStyle.mShowRing)
        {
            const float r = 23.4f * s;
            g.setColour(line.withAlpha(kFillAlphaHover));
            g.drawEllipse((w - r) / 2.0f, (w - r) / 2.0f, r, r, t * 2.0f / 3.0f);
        }
    }
    else if (mStyle.mShape == 1)
    {
        // For a square an image replaces outline and fill whether or not clipping to a circle is
        // asked for; a circle shows its image only with that flag.
        if (hasImage)
            g.drawImage(GetImage("bg-image"), juce::Rectangle<float>(static_cast<float>(static_cast<int>(i)),
                                                                     static_cast<float>(static_cast<int>(i)),
                                                                     static_cast<float>(static_cast<int>(mDiameter)),
                                                                     static_cast<float>(static_cast<int>(mDiameter))));
        else
        {
            g.drawRect(i, i, mDiameter, mDiameter, t);
            g.setColour(FillColour(hovered));
            g.fillRect(i + t / 2.0f, i + t / 2.0f, mDiameter - t, mDiameter - t);
        }
    }
    if (mTextDisplay)
    {
        g.setFont(g.getCurrentFont().withHeight(LabelFontHeight()));
        g.setColour(mStyle.mColour);
        g.drawFittedText(juce::String::fromUTF8(GetText().c_str()), 0, 0, getWidth(), getHeight(),
                         juce::Justification::centred, 1, 0.0f);
    }
}

// Keeps a position within the owner's area, both edges included: in an owner 300 wide, x = 320
// becomes 300. Owner is not itself a component type, hence the cast; when the object behind it is
// none, the position passes through unchanged.
juce::Point<int> DraggablePoint::Clamped(juce::Point<int> position) const
{
    const auto* owner = dynamic_cast<const juce::Component*>(mOwner);
    if (!owner)
        return position;
    return {std::clamp(position.x, 0, std::max(0, owner->getWidth())),
            std::clamp(position.y, 0, std::max(0, owner->getHeight()))};
}

void DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!mOwner)
        return;
    // The origin is the point's centre, not the place of the click, so a point grabbed near its
    // rim does not jump to the cursor.
    mDragOrigin = GetCentre();
    mOwner->OnPointPressed(this, mIndex, Clamped(mDragOrigin), event);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (!mOwner)
        return;
    // The offset is taken from the press each time and not added up from step to step, so rounding
    // errors do not pile up. From an origin of (100, 50), an offset of (7.4, -3.6) asks for (107,
    // 46). The point does not move itself here; that is left to the owner.
    const auto offset = event.position - event.mouseDownPosition;
    const juce::Point<int> position = mDragOrigin + juce::Point<int>(RoundHalfEven(offset.x), RoundHalfEven(offset.y));
    mOwner->OnPointDragged(this, mIndex, Clamped(position), event);
}

void DraggablePoint::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // Reports where the point now sits, not where the mouse is, so a position the owner has
    // limited or snapped is kept on release.
    if (mOwner)
        mOwner->OnPointReleased(this, mIndex, Clamped(GetCentre()), event);
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mOwner)
        mOwner->OnPointDoubleClicked(this, mIndex, event);
}

// The owner hears of the mouse before the animation starts. A timer that is already running is
// left alone, so its rhythm is not restarted.
void DraggablePoint::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    if (mOwner)
        mOwner->OnPointMouseEnter(this, mIndex, event);
    mGrowing = true;
    if (!isTimerRunning())
        startTimer(kHoverTickMs);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mOwner)
        mOwner->OnPointMouseExit(this, mIndex, event);
    mShrinking = true;
    if (!isTimerRunning())
        startTimer(kHoverTickMs);
}

bool DraggablePoint::IsDisabledInTree(const juce::Component& component)
{
    for (const auto* c = &component; c; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

// The whole square answers to the mouse, not just the visible disc, which makes a small point
// easier to grab. Under a disabled parent it answers nowhere, and clicks go to whatever lies
// behind.
bool DraggablePoint::hitTest(int, int)
{
    return !IsDisabledInTree(*this);
}

// Steps are one pixel per tick at any size, so larger points take longer. At a height of 26 the
// disc goes from 10.4 to 15.6 in six ticks: five reach 15.4, and the sixth would pass the limit
// and is cut to it. Shrinking takes six ticks back.
void DraggablePoint::timerCallback()
{
    const float s = static_cast<float>(getHeight()) / static_cast<float>(kBaseSize);
    bool finished = true;
    // Growing is handled first. If the mouse leaves early, the disc still reaches its full hover
    // size and shrinks after that.
    if (mGrowing)
    {
        mDiameter += 1.0f;
        if (mDiameter > 15.6f * s)
        {
            mDiameter = 15.6f * s;
            mGrowing = false;
        }
        else
            finished = false;
    }
    else if (mShrinking)
    {
        mDiameter -= 1.0f;
        if (mDiameter < 10.4f * s)
        {
            mDiameter = 10.4f * s;
            mShrinking = false;
        }
    }
    // The shrinking branch never clears finished, so its own flag keeps the timer going. It also
    // does so when growth ends with a shrink waiting.
    if (finished && !mShrinking)
        stopTimer();
    repaint();
}

void DraggablePoint::OffsetAndDrag(int offset, const juce::MouseEvent& event)
{
    // The shift stays in the origin for the rest of the drag, so later mouse moves keep it. With
    // an origin at x = 100, an offset of 5 and the mouse moved by 10, the owner is asked for 115.
    mDragOrigin.x += offset;
    mouseDrag(event);
}

RandomnessMarker::RandomnessMarker(const std::string& name) : SmartComponent(name)
{
    // The marker lets every click through to the components beneath, for itself and its children.
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::PaintSmartComponent(juce::Graphics& g)
{
    if (mRandomX == 0.0f && mRandomY == 0.0f)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float p = static_cast<float>(mPointSize);
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const auto alpha = static_cast<juce::uint8>(std::lround(255.0 * (mHighlighted ? 0.5 : 0.3)));
    // Builds a wedge from a tip to an arc of the point's circle, fills it, then fills its mirror
    // image on the other side. Angles count clockwise from the top, so -45 to 45 is the upper
    // quarter and -135 to -45 the left one.
    const auto fillPair = [&](juce::Point<float> tip, float fromDeg, float toDeg, const juce::AffineTransform& mirror) {
        juce::Path path;
        path.startNewSubPath(tip);
        path.addCentredArc(centre.x, centre.y, p / 2.0f, p / 2.0f, 0.0f, juce::degreesToRadians(fromDeg),
                           juce::degreesToRadians(toDeg), false);
        path.closeSubPath();
        g.setGradientFill(juce::ColourGradient(mColour.withAlpha(alpha), centre, mColour.withAlpha(juce::uint8(0)),
                                               tip, false));
        g.fillPath(path);
        path.applyTransform(mirror);
        g.fillPath(path);
    };
    // A wedge appears only when its range is larger than the point, so that the tip lies outside
    // the circle. With a height of 100 and a range of 0.6 the tips are at y = 20 and y = 80, which
    // is 60 pixels apart.
    if (mRandomY * h > p)
        fillPair({w / 2.0f, (h - mRandomY * h) / 2.0f}, -45.0f, 45.0f,
                 juce::AffineTransform::verticalFlip(h));
    // The same for the width: the left wedge is turned by half a circle about the centre to give
    // the right one.
    if (mRandomX * w > p)
        fillPair({(w - mRandomX * w) / 2.0f, h / 2.0f}, -135.0f, -45.0f,
                 juce::AffineTransform::rotation(juce::MathConstants<float>::pi, centre.x, centre.y));
}

}  // namespace Quarvin::JuceQuarvinLib
