/*
 * Provides two knobs on top of SoftKnob: one paints pictures behind the ring and in the centre,
 * the other slides a fixed-size thumb along the arc. Each lets SoftKnob read its attributes before
 * reading its own, and both follow the learn tint of the painted parameter. In the image knob,
 * loading stores pictures under fixed keys, a later step fills in missing centre sizes, and
 * painting picks a key from the hover state. The sliding knob keeps just a thumb angle and a
 * position rule, and works out the thumb's place on each paint.
 */
#include "UISliders/KnobVariants.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "math/SaturatingCast.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

// ---- Image knob ------------------------------------------------------------------------------

const AttributesMap& SoftImageKnob::GetAttributesMap() const
{
    using C = SoftImageKnob;
    // Built on the first call and then shared by all instances. The SoftKnob call is qualified so
    // that it does not dispatch back into this function during initialization.
    static const AttributesMap map = [this] {
        AttributesMap m("softimageknob", SoftKnob::GetAttributesMap());
        for (const char* key : {"center-image", "center-hover-image", "span-hover-image"})
        {
            const std::string name = key;
            // The accessors capture the name by value because the map outlives this loop; a
            // reference would dangle after the iteration.
            m.DefAccessors<C>(
                name, [name](const C& c) { return c.HasImage(name) ? c.GetImageName(name) : std::string(); },
                [name](C& c, const std::string& file) {
                    c.LoadImage(name, file, true);
                    c.repaint();
                },
                AttributeValue(std::string()), Image);
        }
        m.DefReadWrite<C>("bg-image-color", &C::mBgImageColour, AttributeValue(juce::Colour(kColourNotSet)));
        m.DefReadWrite<C>("span-hover-image-color", &C::mSpanHoverImageColour,
                          AttributeValue(juce::Colour(kColourNotSet)));
        m.DefReadWrite<C>("center-image-x", &C::mCenterImageX, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("center-image-y", &C::mCenterImageY, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("center-image-w", &C::mCenterImageW, AttributeValue(int32_t{-1}));
        m.DefReadWrite<C>("center-image-h", &C::mCenterImageH, AttributeValue(int32_t{-1}));
        return m;
    }();
    return map;
}

void SoftImageKnob::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    // The base reads the common knob attributes first; what follows adds to them.
    SoftKnob::SetSpecificAttributes(node, shared);
    // Lets the colour be changed at run time from hex text. The slot captures this, so it must not
    // be called after the knob is gone.
    RegisterSlot<void(const std::string&)>("SetBgImageColor", e_void_string, [this](const std::string& text) {
        mBgImageColour = juce::Colour(ParseHexColour(text));
        repaint();
    });
    RegisterSlot<void(const std::string&)>("SetSpanHoverImageColor", e_void_string, [this](const std::string& text) {
        mSpanHoverImageColour = juce::Colour(ParseHexColour(text));
        // The ring picture is painted only while the pointer is in the ring zone, so elsewhere the
        // new colour can wait for the next paint.
        if (mPointerZone == kRingZone)
            repaint();
    });
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string name = getName().toStdString();
    // An absent attribute yields the fallback, and the callers pass the current member, so a
    // missing colour leaves the existing one untouched.
    const auto colour = [&](const char* attribute, juce::Colour fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared)) : fallback;
    };
    const auto text = [&](const char* attribute) {
        return Utils::GetAttributeString(attribute, node, style, std::string(), shared);
    };
    mBgImageColour = colour("bg-image-color", mBgImageColour);
    const std::string centre = text("center-image");
    if (!centre.empty() && !LoadImage("center-image", centre, true))
        throw CException("Can't find center-image " + centre + " for component " + name, __FILE__, __LINE__);
    const std::string hover = text("center-hover-image");
    // A centre picture without a hover picture of its own is loaded under the hover key too.
    // PaintCenter chooses purely by key, so without this the centre would vanish whenever the
    // pointer is over it.
    if (!hover.empty() || centre.empty())
    {
        if (!LoadImage("center-hover-image", hover, true))
            throw CException("Can't find center-hover-image " + hover + " for component " + name, __FILE__, __LINE__);
    }
    else
        LoadImage("center-hover-image", centre, true);
    const std::string span = text("span-hover-image");
    if (!span.empty() && !LoadImage("span-hover-image", span, true))
        throw CException("Can't find span-hover-image " + span + " for component " + name, __FILE__, __LINE__);
    const auto& constants = shared.numericConstants;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    mCenterImageX = GetBoundedAttribute<int32_t>("center-image-x", node, style, 0, constants, kMax);
    mCenterImageY = GetBoundedAttribute<int32_t>("center-image-y", node, style, 0, constants, kMax);
    // A size of -1 stands for the picture's own size, which UpdateAfterChildrenLoading fills in.
    // An explicit 0 is kept as 0.
    mCenterImageW = GetBoundedAttribute<int32_t>("center-image-w", node, style, -1, constants, kMax);
    mCenterImageH = GetBoundedAttribute<int32_t>("center-image-h", node, style, -1, constants, kMax);
    mSpanHoverImageColour = colour("span-hover-image-color", mSpanHoverImageColour);
}

// Replaces only sizes still at -1, so width and height can be given independently and a second
// call changes nothing. The pixel counts are stored unscaled, and CenterImageArea applies the
// length scale later. With no valid centre picture the -1 values remain.
void SoftImageKnob::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    const juce::Image& centre = GetImage("center-image");
    if (!centre.isValid())
        return;
    if (mCenterImageW == -1)
        mCenterImageW = centre.getWidth();
    if (mCenterImageH == -1)
        mCenterImageH = centre.getHeight();
}

void SoftImageKnob::mouseEnter(const juce::MouseEvent& event)
{
    // The base handles the event first, then the whole knob is repainted because the centre and
    // ring pictures depend on where the pointer is. The exit handler keeps the same order.
    SoftKnob::mouseEnter(event);
    repaint();
}

void SoftImageKnob::mouseExit(const juce::MouseEvent& event)
{
    SoftKnob::mouseExit(event);
    repaint();
}

// Stretches both pictures over the full bounds, background first and ring hover on top. The
// background colour is an extra layer through the picture's alpha shape, so the picture itself
// still shows beneath a translucent colour.
void SoftImageKnob::PaintBackgroundImage(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (HasImage("bg-image"))
    {
        const juce::Image& image = GetImage("bg-image");
        // JUCE draws images with the opacity of the current colour, so an opaque one is set before
        // drawing in original colours.
        g.setColour(juce::Colours::white);
        g.drawImage(image, area);
        if (mBgImageColour.getAlpha() != 0)
        {
            g.setColour(mBgImageColour);
            g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    if (mPointerZone == kRingZone && HasImage("span-hover-image"))
    {
        const juce::Image& image = GetImage("span-hover-image");
        // An unset colour and a transparent one differ here: unset draws the picture in its own
        // colours, a set colour with zero alpha draws nothing, and any other colour fills the
        // picture's shape instead of showing the picture.
        if (!IsColourSet(mSpanHoverImageColour))
        {
            g.setColour(juce::Colours::white);
            g.drawImage(image, area);
        }
        else if (mSpanHoverImageColour.getAlpha() != 0)
        {
            g.setColour(mSpanHoverImageColour);
            g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
        }
    }
}

// Scales the rectangle and rounds outward so that no partly covered pixel is lost. With x 3, width
// 10 and scale 1.5 the edges are 4.5 and 19.5, which become 4 and 20.
juce::Rectangle<int> SoftImageKnob::CenterImageArea() const
{
    const float m = GetLengthScale();
    const float x = mCenterImageX * m;
    const float y = mCenterImageY * m;
    // Sizes come from the file: saturate rather than overflow.
    const auto left = SaturatingCast<int>(std::floor(x));
    const auto top = SaturatingCast<int>(std::floor(y));
    const auto right = SaturatingCast<int>(std::ceil(x + static_cast<float>(mCenterImageW) * m));
    const auto bottom = SaturatingCast<int>(std::ceil(y + static_cast<float>(mCenterImageH) * m));
    // Taking the larger edge turns a negative size into an empty rectangle: at x 0 and scale 1, a
    // width of -1 puts the right edge at -1, which is raised to 0.
    return juce::Rectangle<int>::leftTopRightBottom(left, top, std::max(left, right), std::max(top, bottom));
}

// Draws the picture for the hover state, tints it through its alpha shape, and paints the value
// last so that it stays readable on top. The value is painted even when there is no picture, and
// it receives the same tint.
void SoftImageKnob::PaintCenter(juce::Graphics& g, bool centreHover, bool)
{
    const juce::Colour tint = LearnTint(GetParamIdToPaint());
    const char* key = centreHover ? "center-hover-image" : "center-image";
    if (HasImage(key))
    {
        const juce::Image& image = GetImage(key);
        const auto area = CenterImageArea().toFloat();
        g.setColour(juce::Colours::white);
        g.drawImage(image, area);
        if (tint.getAlpha() != 0)
        {
            g.setColour(tint);
            g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    PaintCenterValue(g, tint);
}

// ---- Sliding knob -------------------------------------------------------------------------------

SlidingKnob::ThumbPosition SlidingKnob::ParseThumbPosition(const std::string& text, const std::string& sliderName)
{
    // Matching is exact and case-sensitive, and unknown text throws with the slider's name. Both
    // the XML loading and the attribute map's parser come through here, so they accept the same
    // words.
    if (text == "standard")
        return kStandard;
    if (text == "centered")
        return kCentered;
    if (text == "left")
        return kLeft;
    if (text == "right")
        return kRight;
    throw CException(sliderName + ": thumb-position unknown: '" + text + "'.", __FILE__, __LINE__);
}

// Returns where the thumb begins, with value and size as fractions of the arc. For value 0.25 and
// size 0.2, centered gives 0.15, left 0.05, right 0.25 and standard 0.20.
float SlidingKnob::ThumbStart(float value, float size, ThumbPosition position)
{
    switch (position)
    {
        case kCentered:
            return value - size / 2.0f;
        case kLeft:
            return value - size;
        case kRight:
            return value;
        default:
            // Scaling the offset by the value keeps the thumb inside the arc: it starts at 0 for
            // value 0 and at 1 - size for value 1. The other rules can pass an end, as with
            // centered at value 0 and size 0.2, which starts at -0.1.
            return value - size * value;
    }
}

const AttributesMap& SlidingKnob::GetAttributesMap() const
{
    using C = SlidingKnob;
    static const AttributesMap map = [this] {
        AttributesMap m("slidingknob", SoftKnob::GetAttributesMap());
        m.DefReadWrite<C>("thumb-angle", &C::mThumbAngle, AttributeValue(0.15707964f));
        m.DefReadWrite<C>("thumb-position", &C::mThumbPosition, AttributeValue(int32_t{kStandard}));
        // The position is stored as an integer but written as a word, so text needs its own
        // parser.
        m.SetParser("thumb-position", [](const std::string& text, const std::string& owner) {
            return AttributeValue(static_cast<int32_t>(ParseThumbPosition(text, owner)));
        });
        return m;
    }();
    return map;
}

void SlidingKnob::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    SoftKnob::SetSpecificAttributes(node, shared);
    const std::string name = getName().toStdString();
    // Tested once the base has read its attributes. The thumb position is measured from one end of
    // the arc, with no centre origin.
    if (mBipolar)
        throw CException(name + ": SlidingKnob can't be bipolar.", __FILE__, __LINE__);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mThumbAngle = static_cast<float>(Utils::GetAttributeDouble("thumb-angle", node, style, mThumbAngle,
                                                               shared.numericConstants));
    // An absent attribute resets the position to standard, whereas an absent thumb-angle keeps the
    // current angle.
    mThumbPosition = ParseThumbPosition(
        Utils::GetAttributeString("thumb-position", node, style, "standard", shared), name);
}

void SlidingKnob::PaintSmartComponent(juce::Graphics& g)
{
    // Paints three layers: the full track, the thumb, and the learn tint over the whole arc,
    // covering the thumb as well.
    const float value = GetNormalizedValue(GetParamIdToPaint());
    const float t = mRingThickness;
    PaintArc(g, juce::Colour(GetBackgroundColour()), true, true, 0.0f, 1.0f, 1.0f, t, 1.0f, 0.0f);
    // A degenerate range has no thumb size to show.
    const float size = mAngle != 0.0f ? mThumbAngle / (2.0f * mAngle) : 0.0f;
    // The size is the thumb's share of the full sweep, which is twice mAngle: a thumb angle of 0.2
    // with mAngle 2 covers 0.05 of the arc. Both angles must therefore use the same unit.
    PaintArc(g, juce::Colour(GetForegroundColour()), true, true,
             ThumbStart(value, size, static_cast<ThumbPosition>(mThumbPosition)), size, 1.0f, t, 1.0f, 0.0f);
    const juce::Colour tint = LearnTint(GetParamIdToPaint());
    if (tint.getAlpha() != 0)
        PaintArc(g, tint, true, true, 0.0f, 1.0f, 1.0f, t, 1.0f, 0.0f);
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
