/*
 * Adds optional behaviours to a slider: handle, ghost value, stepping, magnets, switch, extra
 * parameters, live feedback, modulation amount and highlighted range. Each behaviour reaches its
 * host through GetSlider() and keeps its own settings, which SetAttributes reads from the element
 * and its predefined style, throwing CException on a bad set-up. Extra parameters are found by
 * title at that point and held as indices, so SetAttributes has to run before the mouse, paint and
 * change hooks that turn those indices into ids. Mouse hooks may redirect the edited parameter,
 * sensitivity and drag hooks shape the movement, and writes go back through the slider. Change
 * hooks refresh cached state and ask for repaints, and Paint draws from that state.
 */
#include "UISliders/SliderFeatures.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "math/SaturatingCast.h"
#include "math/mapping/PotardMappingUtils.h"
#include "xml_tools.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// The fine-tune modifiers: control key or right button.
constexpr int kFineModifiers = 0x22;

// The fallback is used just for a missing attribute; one that is present is parsed, with the
// numeric constants at hand and the node's name passed along.
bool ReadBool(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, const SShared& shared,
              bool fallback)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants)
                     : fallback;
}

float ReadFloat(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, const SShared& shared,
                float fallback)
{
    // The value is looked up as a double and narrowed here. Float to double to float is exact, so
    // a fallback handed back unchanged still equals a marker such as the -1.0f used for the glow
    // size.
    return static_cast<float>(Utils::GetAttributeDouble(name, node, style, fallback, shared.numericConstants));
}

// Colour constants and skin colours name colours here as on any element; the
// build context is copied only for an attribute that is there.
juce::Colour ReadColour(const xml_tools::Node* node, const xml_tools::Node* style, const char* name,
                        const SShared& shared, juce::Colour fallback)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    return attribute ? AColour::GetColourFromAttribute(attribute, StyleAttributes::StyleContextOf(shared)) : fallback;
}

}  // namespace

// ---- WithFader ------------------------------------------------------------------------------

WithFader::SShape WithFader::ParseShape(const std::string& text, const std::string& sliderName)
{
    // Matching is exact and case-sensitive: "Circle" ends in the throw below. SetAttributes and
    // the attribute map's parser both come through here, so they accept the same three words.
    if (text == "rectangle")
        return kRectangle;
    if (text == "circle")
        return kCircle;
    if (text == "moustache-box")
        return kMoustacheBox;
    throw CException(sliderName + ": Fader shape " + text + " doesn't exists.", __FILE__, __LINE__);
}

// Publishes the handle's settings by name for later reads and writes. The defaults given here are
// separate from the fallbacks in SetAttributes, so a default such as the glow size of 17 has to be
// changed in both places.
void WithFader::AddAttributesToMap(AttributesMap& map)
{
    using C = WithFader;
    // The accessor is declared on ISlider and not on this feature because the slider stores the
    // image. HasImage is asked first, so a slider without a handle image reports an empty name.
    map.DefAccessors<ISlider>(
        kImageKey, [](const ISlider& s) { return s.HasImage(kImageKey) ? s.GetImageName(kImageKey) : std::string(); },
        [](ISlider& s, const std::string& name) {
            s.LoadImage(kImageKey, name, true);
            // Here the slider may already be on screen, so a new picture needs a repaint to show.
            s.repaint();
        },
        AttributeValue(std::string()), Image);
    map.DefReadWrite<C>("fader-size", &C::mSize, AttributeValue(0.0f));
    map.DefReadWrite<C>("fader-moustache-box-external-size", &C::mMoustacheBoxExternalSize, AttributeValue(0.0f));
    // The map holds the shape as an integer. Clamping to 0..2 before the cast keeps the enum
    // within its three shapes: 7 becomes 2, and -1 becomes 0.
    map.DefAccessors<C>(
        "fader-shape", [](const C& c) { return static_cast<int32_t>(c.mShape); },
        [](C& c, int32_t shape) { c.mShape = static_cast<SShape>(std::clamp(shape, 0, 2)); },
        AttributeValue(int32_t{kRectangle}));
    // Lets the shape be given as a word. The result is the same int32_t type that the accessors
    // above exchange.
    map.SetParser("fader-shape", [](const std::string& text, const std::string& owner) {
        return AttributeValue(static_cast<int32_t>(ParseShape(text, owner)));
    });
    map.DefReadWrite<C>("fader-hover-size-ratio", &C::mHoverSizeRatio, AttributeValue(1.0f));
    map.DefReadWrite<C>("fader-color", &C::mColour, AttributeValue(juce::Colour(0x00000000u)));
    map.DefReadWrite<C>("fader-border-color", &C::mBorderColour, AttributeValue(juce::Colour(0x00000000u)));
    map.DefReadWrite<C>("fader-glow", &C::mGlow, AttributeValue(false));
    map.DefReadWrite<C>("fader-glow-size", &C::mGlowSize, AttributeValue(17.0f));
    map.DefReadWrite<C>("fader-inner-shadow-radius", &C::mInnerShadowRadius, AttributeValue(0.0f));
    map.DefReadWrite<C>("fader-border-thickness", &C::mBorderThickness, AttributeValue(0.0f));
    map.DefReadWrite<C>("fader-corners-size", &C::mCornersSize, AttributeValue(0.0f));
    map.DefReadWrite<C>("jump-to-mouse", &C::mJumpToMouse, AttributeValue(true));
    map.DefReadWrite<C>("fader-with-text", &C::mWithText, AttributeValue(false));
    map.DefReadWrite<C>("enable-hit-test", &C::mEnableHitTest, AttributeValue(false));
}

// Reads the handle's set-up in an order that matters: the size first, then the image, then a size
// taken from the image if none was given. The glow and inner shadow are compared at the end, once
// both are final.
void WithFader::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                              SParameterAttribute&)
{
    ISlider& slider = *GetSlider();
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string image = Utils::GetAttributeString(kImageKey, node, style, std::string(), shared);
    mSize = ReadFloat(node, style, "fader-size", shared, mSize);
    mMoustacheBoxExternalSize =
        ReadFloat(node, style, "fader-moustache-box-external-size", shared, mMoustacheBoxExternalSize);
    mShape = ParseShape(Utils::GetAttributeString("fader-shape", node, style, "rectangle", shared), name);
    // A named image has to load, or the set-up fails. Without an image the size cannot be derived,
    // so a zero size is refused.
    if (!image.empty())
    {
        if (!slider.LoadImage(kImageKey, image, true))
            throw CException("Fader image " + image + " doesn't exists.", __FILE__, __LINE__);
    }
    else if (mSize == 0.0f)
        throw CException("Fader " + name + " needs a " + kImageKey + " or a fader-size", __FILE__, __LINE__);
    // A size of 0 means "as long as the image along the travel": its width on a horizontal slider,
    // its height otherwise. A 20 by 40 image gives 20 or 40. The slider's orientation must
    // therefore be settled before this runs.
    if (mSize == 0.0f)
    {
        int width = 0;
        int height = 0;
        if (!slider.GetImageSize(kImageKey, width, height))
            throw CException("Can't get size of image: " + image, __FILE__, __LINE__);
        mSize = static_cast<float>(slider.IsHorizontal() ? width : height);
    }
    mColour = ReadColour(node, style, "fader-color", shared, mColour);
    mJumpToMouse = ReadBool(node, style, "jump-to-mouse", shared, mJumpToMouse);
    // -1 stands for "not given". A glow size on its own turns the glow on, while a missing one
    // restores 17 and leaves the glow flag as it was.
    const float glowSize = ReadFloat(node, style, "fader-glow-size", shared, -1.0f);
    if (glowSize != -1.0f)
    {
        mGlow = true;
        mGlowSize = glowSize;
    }
    else
        mGlowSize = 17.0f;
    // Read after the glow size so that an explicit flag has the last word: a glow size of 10 with
    // fader-glow set to false keeps the size but paints no glow.
    mGlow = ReadBool(node, style, "fader-glow", shared, mGlow);
    mInnerShadowRadius = ReadFloat(node, style, "fader-inner-shadow-radius", shared, mInnerShadowRadius);
    mHoverSizeRatio = ReadFloat(node, style, "fader-hover-size-ratio", shared, mHoverSizeRatio);
    mCornersSize = ReadFloat(node, style, "fader-corners-size", shared, mCornersSize);
    mWithText = ReadBool(node, style, "fader-with-text", shared, mWithText);
    mEnableHitTest = ReadBool(node, style, "enable-hit-test", shared, mEnableHitTest);
    mBorderThickness = ReadFloat(node, style, "fader-border-thickness", shared, mBorderThickness);
    mBorderColour = ReadColour(node, style, "fader-border-color", shared, mBorderColour);
    if (mGlow && mInnerShadowRadius > 0.0f)
        throw CException(name + ": fader-glow and fader-inner-shadow-radius are exclusive.", __FILE__, __LINE__);
    // A styled fader without its own release position puts the pointer on
    // the handle, or in the middle when the value glides back.
    if (style && !Utils::GetAttribute("drag-release-pos", node, style))
        slider.mDragReleasePos = static_cast<int32_t>(slider.mAutomaticResetMs == -1 ? DragReleasePos::kValue
                                                                                     : DragReleasePos::kMiddle);
    // The slot captures this, so the feature must live for as long as the slider can call the
    // slot.
    slider.RegisterSlot<void(const std::string&)>("SetFaderColor", e_void_string, [this](const std::string& text) {
        mColour = juce::Colour(ParseHexColour(text));
        GetSlider()->repaint();
    });
}

float WithFader::PaintedValue() const
{
    // The value getters are called on a non-const slider, hence the cast in a const method. The
    // value is that of the painted parameter, which changes while a secondary parameter is shown
    // in place of the main one.
    auto& slider = const_cast<ISlider&>(*GetSlider());
    return slider.GetNormalizedValue(slider.GetParamIdToPaint());
}

bool WithFader::HasImage() const
{
    return GetSlider()->HasImage(kImageKey);
}

juce::Rectangle<float> WithFader::HandleBounds() const
{
    // Uses the plain size without the hover ratio, so the area that HitTest accepts does not grow
    // or shrink as the pointer arrives and leaves.
    const ISlider& slider = *GetSlider();
    const int size = SaturatingCast<int>(mSize * slider.GetLengthScale());
    return slider.GetThumbBounds(size, PaintedValue());
}

// Builds the outline that Paint fills, glows and shades. The handle passed in gives the position;
// what else is taken from it depends on the shape.
juce::Path WithFader::ShapePath(juce::Rectangle<float> handle, float scale) const
{
    juce::Path path;
    const float corner = mCornersSize * scale;
    // With a corner of 0 or less a plain rectangle is added, so square boxes do not go through the
    // rounded variant.
    const auto addBox = [&path, corner](juce::Rectangle<float> box) {
        if (corner > 0.0f)
            path.addRoundedRectangle(box, corner);
        else
            path.addRectangle(box);
    };
    switch (mShape)
    {
        case kCircle:
        {
            // The circle takes just its centre from the handle. Its diameter is mSize times the
            // scale, so the hover ratio applied to the handle does not reach it.
            const float diameter = mSize * scale;
            path.addEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(handle.getCentre()));
            break;
        }
        case kMoustacheBox:
        {
            // Two boxes share the handle's centre. The outer one has the slider's thumb shape at
            // the external size; the inner one keeps the handle's full height but half its width.
            // A handle at x 10 with width 8 gets an inner box from 12 to 16.
            const ISlider& slider = *GetSlider();
            const int outer = SaturatingCast<int>(mMoustacheBoxExternalSize * scale);
            const auto box = slider.GetThumbBounds(outer, PaintedValue());
            // The outer box is centred again on the handle because its own bounds were computed
            // for another size, and could sit elsewhere near the ends of the travel.
            addBox(juce::Rectangle<float>(box.getWidth(), box.getHeight()).withCentre(handle.getCentre()));
            addBox({handle.getX() + handle.getWidth() / 4.0f, handle.getY(), std::max(0.0f, handle.getWidth() / 2.0f),
                    handle.getHeight()});
            break;
        }
        default:
            addBox(handle);
    }
    return path;
}

// Draws the handle from back to front: glow, fill, inner shadow, border, disabled tint, text. A
// handle image replaces all of these except the disabled tint.
void WithFader::Paint(juce::Graphics& g)
{
    ISlider& slider = *GetSlider();
    // Sized against the reference height: without one there is no handle.
    if (slider.GetReferenceHeight() <= 0)
        return;
    const float scale = slider.GetLengthScale();
    // The handle stays at its hover size during a drag, even once the pointer has left the slider.
    const bool grown = slider.IsHovered() || slider.IsDragging();
    const int size = SaturatingCast<int>(mSize * (grown ? mHoverSizeRatio : 1.0f) * scale);
    const auto handle = slider.GetThumbBounds(size, PaintedValue());
    const auto disabledColour = slider.GetBackgroundDisableColour();
    // The tint needs both a disabled slider and a disabled colour that has been set; with the "not
    // set" value the handle looks the same in both states.
    const bool paintDisabled = !slider.isEnabled() && disabledColour.getARGB() != kColourNotSet;
    const uint32_t painted = slider.GetParamIdToPaint();
    if (HasImage())
    {
        // The image fills whole pixels: the float bounds are widened to the smallest integer
        // rectangle that contains them, and the tint below covers that same rectangle.
        const auto area = handle.getSmallestIntegerContainer();
        const juce::Image& image = slider.GetImage(kImageKey);
        // Images are drawn with the opacity of the current colour, so an opaque one is set first;
        // a translucent colour left by earlier painting would fade the picture.
        g.setColour(juce::Colours::white);
        g.drawImage(image, area.toFloat());
        // When the overlay reports that it has something to show, the image is drawn once more as
        // a mask. The last argument fills its alpha channel with the current brush, so the
        // overlay's colour follows the picture's outline.
        if (auto* overlay = slider.OverlayOf(painted); overlay && overlay->PaintOverlay(g))
            g.drawImage(image, area.toFloat(), juce::RectanglePlacement::stretchToFit, true);
        if (paintDisabled)
        {
            g.setColour(disabledColour);
            g.fillRect(area);
        }
        return;
    }
    // A colour of exactly 0 means there is no painted handle, so border and text are left out too.
    // HitTest applies the same rule.
    if (mColour.getARGB() == 0)
        return;
    const juce::Path path = ShapePath(handle, scale);
    // The glow goes first so that the fill covers the part of it that falls inside the outline.
    if (mGlow)
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, path, mColour, 1.0f, mGlowSize * scale);
    g.setColour(Overlaid(mColour, slider.LearnTint(painted)));
    g.fillPath(path);
    if (mInnerShadowRadius > 0.0f)
    {
        // The shadow of everything outside the path, seen through the path.
        juce::Graphics::ScopedSaveState state(g);
        // The clip confines the shadow to the handle. It lasts until the saved state goes out of
        // scope at the end of this block, so the border and text below are not clipped.
        g.reduceClipRegion(path);
        juce::Path outside;
        // The surrounding rectangle must reach further out than the blur, or its own outer edge
        // would cast a visible shadow. With a radius of 4 at scale 1 the margin is 4 * 2 + 2 = 10
        // pixels.
        outside.addRectangle(path.getBounds().expanded(mInnerShadowRadius * scale * 2.0f + 2.0f));
        outside.addPath(path);
        // Even-odd filling turns the handle's outline into a hole in the rectangle. With non-zero
        // winding the inside could be filled as well, leaving no inner edge to cast the shadow.
        outside.setUsingNonZeroWinding(false);
        juce::DropShadow(juce::Colour(0x4C000000u), SaturatingCast<int>(mInnerShadowRadius * scale), {})
            .drawForPath(g, outside);
    }
    // The border belongs to the rectangle shape; for a circle or a moustache box the thickness has
    // no effect.
    if (mShape == kRectangle && mBorderThickness > 0.0f)
    {
        // The thickness follows the global scale, while corners and size follow the length scale.
        // The floor of 0.1 keeps a thin line from vanishing on a small slider.
        const float thickness = std::max(mBorderThickness * slider.GetGlobalScale(), 0.1f);
        // The inset is half the thickness but at most half of each dimension, so the rectangle
        // cannot turn negative. A thickness of 4 on a width of 10 leaves 6; a thickness of 12
        // would ask for 6 a side, is held to 5, and leaves 0.
        const auto inner = handle.reduced(std::min(thickness / 2.0f, handle.getWidth() / 2.0f),
                                          std::min(thickness / 2.0f, handle.getHeight() / 2.0f));
        g.setColour(mBorderColour);
        if (mCornersSize > 0.0f)
            g.drawRoundedRectangle(inner, mCornersSize * scale, thickness);
        else
            g.drawRect(inner, thickness);
    }
    if (paintDisabled)
    {
        g.setColour(disabledColour);
        // With a glow the tint is widened by the glow's size, or a bright halo would remain around
        // a disabled handle.
        g.fillRect(mGlow ? handle.expanded(mGlowSize * scale) : handle);
    }
    if (mWithText)
    {
        g.setFont(slider.GetCurrentFont());
        g.setColour(juce::Colour(slider.GetTextColour()));
        // The text is the value text of the current binding's controller, shortened with an
        // ellipsis when it does not fit the handle.
        g.drawText(slider.GetParameterController(DeclarativeUI::IViewControlled::kNoParam)->GetValueText(),
                   handle.getSmallestIntegerContainer(), juce::Justification::centred, true);
    }
}

// Moves the value to the pointer when the press falls beside the handle. Other events, a disabled
// jump, and a press already redirected to another parameter leave everything untouched.
void WithFader::HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    if (kind != kFeatureDown || !mJumpToMouse || paramId != slider.GetParamIdToPaint())
        return;
    // The edited parameter's own learn state, not the current binding's.
    if (auto* overlay = slider.OverlayOf(paramId); overlay && overlay->IsAssignModeActive())
        return;
    const float value = slider.GetNormalizedValue(DeclarativeUI::IViewControlled::kNoParam);
    // Without a reference height there is no handle to press: every press jumps.
    const auto handle = slider.GetReferenceHeight() > 0
                            ? slider.GetThumbBounds(SaturatingCast<int>(mSize * slider.GetLengthScale()), value)
                            : juce::Rectangle<float>();
    // The bounds are half-open: the left and top edges belong to the handle, the right and bottom
    // ones do not. A press on the handle returns without a write, so grabbing it does not shift
    // the value. The empty rectangle used without a reference height contains no point.
    const auto x = event.position.x;
    const auto y = event.position.y;
    if (handle.getX() <= x && x < handle.getRight() && handle.getY() <= y && y < handle.getBottom())
        return;
    float target = 0.0f;
    // Vertical positions are turned over because y grows downwards while the value grows upwards:
    // in a height of 200, y = 50 gives 1 - 0.25 = 0.75. A slider without extent yields 0 and
    // avoids a division by zero.
    if (slider.IsHorizontal())
        target = slider.getWidth() > 0 ? x / static_cast<float>(slider.getWidth()) : 0.0f;
    else
        target = slider.getHeight() > 0 ? std::clamp(1.0f - y / static_cast<float>(slider.getHeight()), 0.0f, 1.0f)
                                        : 0.0f;
    // The target is passed as the value with a delta of 0, so what gets written is the position
    // the slider's own drag rules make of it, not the raw pointer position.
    const SDragDelta reached = slider.ApplyDragDelta(paramId, target, 0.0f);
    // The jump opens the press's gesture; the drag that follows continues it.
    slider.BeginPressEdit(paramId);
    slider.SetValueFromGui(paramId, slider.MappingOf(paramId), false, reached.value);
}

// A vertical slider on a discrete parameter gets half its range over its own height: at 100 pixels
// that is 0.005 per pixel, so the full range takes 200 pixels. Holding a fine modifier, a
// horizontal layout, a continuous parameter or a zero height gives kNoSensitivity instead.
float WithFader::GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    if ((event.mods.getRawFlags() & kFineModifiers) == 0 &&
        slider.GetParameterController(paramId)->GetNbDiscreteValues() > 0 && !slider.IsHorizontal() &&
        slider.getHeight() > 0)
        return 0.5f / static_cast<float>(slider.getHeight());
    return kNoSensitivity;
}

// Mirrors the early exits of Paint: where no handle is drawn, nothing can be hit. The bounds are
// half-open, as in the press test, so both agree on which pixels belong to the handle.
bool WithFader::HitTest(int x, int y) const
{
    if (GetSlider()->GetReferenceHeight() <= 0 || (!HasImage() && mColour.getARGB() == 0))
        return false;
    const auto handle = HandleBounds();
    const auto px = static_cast<float>(x);
    const auto py = static_cast<float>(y);
    return handle.getX() <= px && px < handle.getRight() && handle.getY() <= py && py < handle.getBottom();
}

// ---- Ghost -----------------------------------------------------------------------------------

void WithGhost::AddAttributesToMap(AttributesMap& map)
{
    // The default is white at an alpha of 0x3F, about a quarter opaque, so the value beneath stays
    // visible.
    map.DefReadWrite<WithGhost>("ghost-color", &WithGhost::mGhostColour, AttributeValue(juce::Colour(0x3FFFFFFFu)));
}

void WithGhost::SetAttributes(xml_tools::Node* node, const std::string&, SShared& shared,
                              SParameterAttribute&)
{
    mGhostColour = ReadColour(node, Utils::GetPredefinedStyle(node, shared), "ghost-color", shared, mGhostColour);
}

void WithGhost::Paint(juce::Graphics& g)
{
    ISlider& slider = *GetSlider();
    const float ghost = slider.GetGhostValue();
    // A negative ghost value means there is none. Written as a negation so that NaN, for which the
    // comparison is false, is left out too.
    if (!(ghost >= 0.0f))
        return;
    const float value = slider.GetNormalizedValue(DeclarativeUI::IViewControlled::kNoParam);
    const uint32_t id = slider.GetParameterController(DeclarativeUI::IViewControlled::kNoParam)->GetParamId();
    // The last argument is a signed length measured from the current value. With a value of 0.7
    // and a ghost of 0.4 the span is -0.3 and runs backwards from 0.7.
    slider.PaintValueSpan(g, mGhostColour, slider.LearnTint(id), false, value, ghost - value);
}

// ---- Discretisation, mapped sensitivity, custom reset ------------------------------------

SDragDelta DiscretizedDrag(const MappingTools::PotardMappingVariant& mapping, int32_t steps, float value, float delta)
{
    // Without movement the value is returned as it is, even if it lies between two steps; snapping
    // waits for a real drag.
    if (delta == 0.0f)
        return {value, false};
    // Fewer than two steps make no grid. This includes the attribute's default of -1, so a slider
    // without "steps" moves freely. The sum is not clamped here.
    if (steps <= 1)
        return {value + delta, false};
    // The grid is laid out in display units, not in slider positions, so the steps stay even for
    // the reader when the mapping is curved.
    const float range = DisplayValue(mapping, 1.0f) - DisplayValue(mapping, 0.0f);
    // A range of 0 would divide by zero below. NaN passes the first test, since NaN != 0 is true,
    // and is caught by the second together with infinity.
    if (!(range != 0.0f) || !std::isfinite(range))
        return {value + delta, false};
    // Steps per display unit: a range of 10 with 5 steps has 4 intervals, hence 0.4 per unit and a
    // spacing of 2.5.
    const float perUnit = static_cast<float>(steps - 1) / range;
    const float reached = std::clamp(value + delta, 0.0f, 1.0f);
    // With a linear display range from 0 to 10 and 5 steps, a reached position of 0.6 shows 6; 6 *
    // 0.4 = 2.4 rounds to 2, and 2 / 0.4 = 5, which is position 0.5.
    const float display = std::round(DisplayValue(mapping, reached) * perUnit) / perUnit;
    const float stepped = PositionOfDisplay(mapping, display);
    // The flag asks for a new drag anchor and is raised only when the step really changed. In the
    // example above, a drag from 0.5 to 0.55 rounds back to 0.5 and leaves the flag down, so the
    // distance covered so far still counts.
    return {stepped, stepped != value};
}

float MappedDragSensitivity(const MappingTools::PotardMappingVariant& mapping, bool bipolar, bool hasDefault,
                        float defaultValue, float value, bool fine)
{
    if (bipolar && hasDefault)
    {
        // A default at an end leaves no room on that side: no distance, not NaN.
        if (defaultValue <= value)
            value = defaultValue < 1.0f ? (value - defaultValue) / (1.0f - defaultValue) : 0.0f;
        else
            value = defaultValue > 0.0f ? (defaultValue - value) / defaultValue : 0.0f;
    }
    // The flip comes after the bipolar step, so it reverses the distance from the default in that
    // mode and the plain position otherwise.
    if (mapping.mFlipped)
        value = 1.0f - value;
    // The comparison is false for NaN, which therefore becomes 0, as do negative values; the
    // mapping receives a number within 0..1.
    value = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    const float mapped = mapping.mMappingPtr ? mapping.mMappingPtr->Map(value) : value;
    // A non-linear mapping's result is taken as the sensitivity itself. Otherwise, and also
    // without a mapping object, the 0..1 result is spread between the minimum and maximum.
    const float sensitivity = mapping.mMappingPtr && mapping.mMappingPtr->IsNonLinearScale()
                                  ? mapped
                                  : mapping.mMin + (mapping.mMax - mapping.mMin) * mapped;
    // Fine mode divides by 16.
    return fine ? sensitivity * 0.0625f : sensitivity;
}

void WithDiscretization::AddAttributesToMap(AttributesMap& map)
{
    map.DefReadWrite<WithDiscretization>("steps", &WithDiscretization::mNbSteps, AttributeValue(int32_t{-1}));
}

void WithDiscretization::SetAttributes(xml_tools::Node* node, const std::string&, SShared& shared,
                                       SParameterAttribute&)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // -1, the fallback, leaves the slider without steps, because DiscretizedDrag ignores counts of
    // 1 or less.
    mNbSteps = GetBoundedAttribute<int32_t>("steps", node, style, -1, shared.numericConstants,
                                            std::numeric_limits<int32_t>::max());
    // The slot stores whatever count it is given; sending 1, 0 or a negative number turns stepping
    // off while the slider is in use.
    GetSlider()->RegisterSlot<void(int)>("SetNbDiscretizationSteps", e_void_int,
                                         [this](int steps) { mNbSteps = steps; });
}

SDragDelta WithDiscretization::ApplyDragDelta(uint32_t, float value, float delta)
{
    ISlider& slider = *GetSlider();
    // The mapping is that of the painted parameter, whatever id the caller passes, so the grid
    // matches the value on display.
    const auto& mapping = slider.GetParameterController(slider.GetParamIdToPaint())->GetMapping();
    return DiscretizedDrag(mapping, mNbSteps, value, delta);
}

void WithMappedSensitivity::AddAttributesToMap(AttributesMap& map)
{
    map.DefReadWrite<WithMappedSensitivity>("bipolar-sensitivity", &WithMappedSensitivity::mBipolar,
                                            AttributeValue(false));
}

// Builds the mapping that GetDragSensitivity consults. Both limits default to 0.004, so with
// neither given and the linear tag the sensitivity is the same everywhere.
void WithMappedSensitivity::SetAttributes(xml_tools::Node* node, const std::string& name,
                                          SShared& shared, SParameterAttribute&)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const float min = ReadFloat(node, style, "min-sensitivity", shared, 0.004f);
    // The negated comparison refuses NaN as well as zero and negative numbers. The same form
    // guards the maximum.
    if (!(min > 0.0f))
        throw CException("(" + name + ") WithMappedSensitivity: Invalid min sensitivity", __FILE__, __LINE__);
    const float max = ReadFloat(node, style, "max-sensitivity", shared, 0.004f);
    if (!(max > 0.0f))
        throw CException("(" + name + ") WithMappedSensitivity: Invalid max sensitivity", __FILE__, __LINE__);
    const std::string tag = Utils::GetAttributeString("sensitivity-mapping", node, style, "linear", shared);
    mSensitivityMapping = MappingTools::ParseMappingTag(tag, -1, min, max);
    mBipolar = ReadBool(node, style, "bipolar-sensitivity", shared, mBipolar);
}

float WithMappedSensitivity::GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    auto* controller = slider.GetParameterController(paramId);
    // Control or the right button selects fine mode. The bipolar measure also needs a resettable
    // parameter, since the distance is taken from its default.
    const bool fine = (event.mods.getRawFlags() & kFineModifiers) != 0;
    // The value comes in slider orientation: so must the default it is measured from.
    const float defaultValue = slider.mReverse ? 1.0f - controller->GetDefaultValue() : controller->GetDefaultValue();
    return MappedDragSensitivity(mSensitivityMapping, mBipolar, controller->IsResetable(), defaultValue,
                                 slider.GetNormalizedValue(paramId), fine);
}

void WithCustomResetValue::AddAttributesToMap(AttributesMap& map)
{
    map.DefReadWrite<WithCustomResetValue>("custom-reset-value", &WithCustomResetValue::mCustomResetValue,
                                           AttributeValue(0.5f));
}

void WithCustomResetValue::SetAttributes(xml_tools::Node* node, const std::string&, SShared& shared,
                                         SParameterAttribute&)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mCustomResetValue = ReadFloat(node, style, "custom-reset-value", shared, 0.5f);
    // The attribute supplies the value but does not touch the switch for it: this slot sets that
    // flag, on for a positive number and off for zero or less.
    GetSlider()->RegisterSlot<void(int)>("UseCustomReset", e_void_int, [this](int on) { mUseCustomReset = on > 0; });
}

// Replaces the reset on a double click. A click with control held, or on a parameter that cannot
// be reset, returns false and is left for other handling; true marks the click as dealt with.
bool WithCustomResetValue::HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    if (kind != kFeatureDoubleClick || !mUseCustomReset || event.mods.isCtrlDown() ||
        !slider.GetParameterController(paramId)->IsResetable())
        return false;
    // The write path clamps: a value from the file beyond [0, 1] lands on an end.
    slider.SetValueFromGui(paramId, slider.MappingOf(paramId), false, mCustomResetValue);
    return true;
}

// ---- Mouse-up notification and mouse-down parameter -------------------------------------------

int32_t ParamTitleIndex(const SParameterAttribute& parameters, const std::string& title)
{
    // The search is exact and case-sensitive, and the first of two equal titles wins. The index is
    // also the position that GetParamIdFromIdx expects; -1 tells the caller the title is absent,
    // to be handled as an error or as an optional parameter.
    const auto& titles = parameters.paramNames;
    const auto found = std::find(titles.begin(), titles.end(), title);
    return found == titles.end() ? -1 : static_cast<int32_t>(found - titles.begin());
}

namespace
{

// A write to a parameter other than the dragged one is its own gesture, so
// the host records it.
void WriteAsGesture(ISlider& slider, uint32_t paramId, float value)
{
    // The write has to lie between the two calls, and the opened gesture has to be closed again;
    // an early return added in between would leave it open.
    slider.SetEditGesture(paramId, true);
    slider.SetValueFromGui(paramId, slider.MappingOf(paramId), false, value);
    slider.SetEditGesture(paramId, false);
}

}  // namespace

void WithNotifyOnMouseUp::SetAttributes(xml_tools::Node*, const std::string& name, SShared&,
                                        SParameterAttribute& parameters)
{
    // The title is required: every mouse event below looks up this index, so a missing one is
    // refused at set-up.
    mNotifyIndex = ParamTitleIndex(parameters, "secondary");
    if (mNotifyIndex < 0)
        throw CException("(" + name + ") WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ",
                         __FILE__, __LINE__);
}

// Keeps a second parameter informed of finished edits without disturbing it during the drag: it is
// written on release and on double click.
bool WithNotifyOnMouseUp::HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    const uint32_t notified = slider.GetParamIdFromIdx(mNotifyIndex);
    // The second parameter receives the value the drag ended on. As the method then reports the
    // release as handled, it has to end the dragged parameter's edit itself.
    if (kind == kFeatureUp)
    {
        WriteAsGesture(slider, notified, slider.GetNormalizedValue(paramId));
        slider.GetParameterController(paramId)->EndEdit();
        return true;
    }
    if (kind == kFeatureDoubleClick)
    {
        // The default is stored unreversed while writes use the slider's orientation, so a
        // reversed slider mirrors it: 0.2 is written as 0.8. Unlike the release, this event is
        // reported as unhandled, so the dragged parameter's own reset can still follow.
        float target = slider.GetParameterController(paramId)->GetDefaultValue();
        if (slider.mReverse)
            target = 1.0f - target;
        WriteAsGesture(slider, notified, target);
    }
    return false;
}

void WithMouseDownParam::SetAttributes(xml_tools::Node*, const std::string& name, SShared&,
                                       SParameterAttribute& parameters)
{
    // The title is required, because presses and releases look up this index without testing it.
    mMouseDownIndex = ParamTitleIndex(parameters, "mouse-down-param");
    if (mMouseDownIndex < 0)
        throw CException("(" + name + ") WithMouseDownParam requires a multiple-param with title \"mouse-down-param\"",
                         __FILE__, __LINE__);
}

// Treats the mouse button as a value: 1 while it is held, 0 once it is released, sent to the
// parameter with the title "mouse-down-param".
void WithMouseDownParam::HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t&)
{
    if (kind != kFeatureDown && kind != kFeatureUp)
        return;
    ISlider& slider = *GetSlider();
    // The id is looked up at each event. When the index is bound to nothing, the painted parameter
    // takes its place.
    uint32_t target = slider.GetParamIdFromIdx(mMouseDownIndex);
    if (target == DeclarativeUI::IViewControlled::kNoParam)
        target = slider.GetParamIdToPaint();
    const float pressed = kind == kFeatureDown ? 1.0f : 0.0f;
    // A delta of 0 turns this into a query: it gives what the slider's drag rules make of a full 1
    // or 0 for that parameter.
    const float value = slider.ApplyDragDelta(target, pressed, 0.0f).value;
    // If the target is the dragged parameter, a gesture of its own would clash with the one the
    // press opens. The press begins that edit here, and the release writes inside it.
    if (target == slider.GetParameterController(DeclarativeUI::IViewControlled::kNoParam)->GetParamId())
    {
        // The dragged parameter itself: the write belongs to the press's gesture.
        if (kind == kFeatureDown)
            slider.BeginPressEdit(target);
        slider.SetValueFromGui(target, slider.MappingOf(target), false, value);
        return;
    }
    WriteAsGesture(slider, target, value);
}

// ---- Constrainer, hidden on default, varying colour --------------------------------------------

uint32_t WithParamConstrainer::IdAt(int32_t index) const
{
    // An absent constraint has index -1 and is answered with kNoParam, without asking the slider
    // for a negative position.
    return index < 0 ? DeclarativeUI::IViewControlled::kNoParam : GetSlider()->GetParamIdFromIdx(index);
}

void WithParamConstrainer::AddAttributesToMap(AttributesMap& map)
{
    using C = WithParamConstrainer;
    map.DefReadWrite<C>("constrain-upper-margin", &C::mUpperMargin, AttributeValue(0.0f));
    map.DefReadWrite<C>("constrain-lower-margin", &C::mLowerMargin, AttributeValue(0.0f));
}

void WithParamConstrainer::SetAttributes(xml_tools::Node* node, const std::string& name,
                                         SShared& shared, SParameterAttribute& parameters)
{
    mUpperIndex = ParamTitleIndex(parameters, "constrain-upper");
    mLowerIndex = ParamTitleIndex(parameters, "constrain-lower");
    // One of the two limits is enough. The missing one keeps index -1, and its bound is then not
    // updated by OnParamChanged.
    if (mUpperIndex < 0 && mLowerIndex < 0)
        throw CException("(" + name +
                             ") WithParamConstrainer requires at least a multiple-param with title "
                             "\"constrain-upper\" or \"constrain-lower\"",
                         __FILE__, __LINE__);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mUpperMargin = ReadFloat(node, style, "constrain-upper-margin", shared, 0.0f);
    mLowerMargin = ReadFloat(node, style, "constrain-lower-margin", shared, 0.0f);
    // The bounds stay 0 and 1 until a constraining parameter changes.
}

void WithParamConstrainer::OnParamChanged(uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    // This test has to come first: IdAt answers kNoParam for an absent limit, so a notification
    // without a parameter would otherwise match it and overwrite a bound.
    if (paramId == DeclarativeUI::IViewControlled::kNoParam)
        return;
    if (paramId == IdAt(mUpperIndex))
        mUpperBound = slider.GetNormalizedValue(paramId) - mUpperMargin;
    else if (paramId == IdAt(mLowerIndex))
        mLowerBound = slider.GetNormalizedValue(paramId) + mLowerMargin;
}

SDragDelta WithParamConstrainer::ApplyDragDelta(uint32_t paramId, float value, float delta)
{
    // The limiting parameters themselves are not held by the bounds they define; for them the
    // feature returns an empty result.
    if (paramId == IdAt(mUpperIndex) || paramId == IdAt(mLowerIndex))
        return {};
    // The lower bound is applied last and wins when the two cross: with an upper bound of 0.3 and
    // a lower one of 0.5, the result is 0.5.
    return {std::max(std::min(mUpperBound, value + delta), mLowerBound), false};
}

void WithHideOnDefaultValue::AddAttributesToMap(AttributesMap& map)
{
    map.DefReadWrite<WithHideOnDefaultValue>("hidding-color", &WithHideOnDefaultValue::mHiddingColour,
                                             AttributeValue(juce::Colour(0xFF555555u)));
}

void WithHideOnDefaultValue::SetAttributes(xml_tools::Node* node, const std::string&, SShared& shared,
                                           SParameterAttribute&)
{
    mHiddingColour = ReadColour(node, Utils::GetPredefinedStyle(node, shared), "hidding-color", shared, mHiddingColour);
}

// Covers the slider with a plain colour while its value is at the default and nobody is using it.
// It paints over what is already there, so it has to come after the parts it should hide.
void WithHideOnDefaultValue::Paint(juce::Graphics& g)
{
    ISlider& slider = *GetSlider();
    const uint32_t painted = slider.GetParamIdToPaint();
    auto* controller = slider.GetParameterController(painted);
    // The default is stored unreversed: compare the stored value with it.
    const float value = controller->GetValue();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus counts as use when it is on a child of the slider, such as an editor inside it. Focus
    // on the slider itself does not.
    bool inUse = focused != nullptr && focused != &slider && slider.isParentOf(focused);
    // All pointers are checked, so with several touches a drag by any one of them over the slider
    // keeps it visible.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == &slider && source.isDragging())
            inUse = true;
    // The comparison is exact: a value that is merely close to the default keeps the slider
    // visible.
    if (value != controller->GetDefaultValue() || inUse)
        return;
    auto area = slider.getLocalBounds().toFloat();
    // The cover is drawn inside the border, which stays visible around the hidden slider.
    if (slider.IsBorderShown())
        area = area.reduced(slider.GetEffectiveBorderThickness());
    g.setColour(mHiddingColour);
    // The corner is stored relative to the width, as the background paints it.
    if (const float corner = slider.GetRoundedCornersSize(); corner > 0.0f)
        g.fillRoundedRectangle(area, corner);
    else
        g.fillRect(area);
}

// Blends from the minimum to the maximum alpha as the value moves away from the origin. With an
// origin of 0.5, a range of 0.5 and alphas from 0.5 to 1, a value of 0.75 lies halfway and gives
// 0.75.
float VaryingAlpha(float value, float origin, float minAlpha, float maxAlpha, float range)
{
    float closeness = std::fabs(value - origin) / range;
    // A range of 0 with the value on the origin is 0 / 0, which is NaN and counts as no distance.
    // Off the origin the division gives infinity, which the clamp turns into 1.
    if (std::isnan(closeness))
        closeness = 0.0f;
    closeness = std::clamp(closeness, 0.0f, 1.0f);
    return minAlpha + (maxAlpha - minAlpha) * closeness;
}

void WithVaryingColor::AddAttributesToMap(AttributesMap& map)
{
    using C = WithVaryingColor;
    map.DefReadWrite<C>("min-alpha", &C::mMinAlpha, AttributeValue(0.5f));
    map.DefReadWrite<C>("max-alpha", &C::mMaxAlpha, AttributeValue(1.0f));
    map.DefReadWrite<C>("alpha-origin", &C::mAlphaOrigin, AttributeValue(0.5f));
}

void WithVaryingColor::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                     SParameterAttribute&)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mMinAlpha = ReadFloat(node, style, "min-alpha", shared, 0.5f);
    // The limits are checked in this order because the maximum is compared with a minimum already
    // known to be valid. The negated form of these tests also refuses NaN.
    if (!(mMinAlpha >= 0.0f && mMinAlpha <= 1.0f))
        throw CException("(" + name + ") WithVaryingColor: Invalid min alpha", __FILE__, __LINE__);
    mMaxAlpha = ReadFloat(node, style, "max-alpha", shared, 1.0f);
    if (!(mMaxAlpha >= mMinAlpha && mMaxAlpha <= 1.0f))
        throw CException("(" + name + ") WithVaryingColor: Invalid max alpha", __FILE__, __LINE__);
    mAlphaOrigin = ReadFloat(node, style, "alpha-origin", shared, 0.5f);
    if (!(mAlphaOrigin >= 0.0f && mAlphaOrigin <= 1.0f))
        throw CException("(" + name + ") WithVaryingColor: Invalid alpha origin", __FILE__, __LINE__);
    // With the checks above, this is at least half the gap between the two alphas, so it is not
    // negative and reaches 0 only when minimum, maximum and origin are equal. The defaults give
    // max(0, 0.5) = 0.5.
    mAlphaRange = std::max(mAlphaOrigin - mMinAlpha, mMaxAlpha - mAlphaOrigin);
}

void WithVaryingColor::OnParamChanged(uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    // Just the painted parameter drives the colour; changes to other bound parameters are ignored.
    if (paramId != slider.GetParamIdToPaint())
        return;
    const float alpha =
        VaryingAlpha(slider.GetNormalizedValue(paramId), mAlphaOrigin, mMinAlpha, mMaxAlpha, mAlphaRange);
    // The ends are handled before rounding, so the cast receives a number within 0..255. In the
    // default rounding mode an alpha of 0.5 gives 127.5, which goes to the even 128.
    const auto level = static_cast<juce::uint8>(alpha >= 1.0f   ? 255
                                                : alpha <= 0.0f ? 0
                                                                : std::nearbyint(alpha * 255.0f));
    // The red, green and blue of the slider's own background stay as they are; this feature
    // replaces its alpha at each change.
    slider.mBackgroundColour = slider.mBackgroundColour.withAlpha(level);
    slider.repaint();
}

// ---- Secondary parameter ---------------------------------------------------------------------

void WithSecondaryParam::AddAttributesToMap(AttributesMap& map)
{
    using C = WithSecondaryParam;
    map.DefReadWrite<C>("show-both-params", &C::mShowBothParams, AttributeValue(false));
    map.DefReadWrite<C>("secondary-color", &C::mSecondaryColour, AttributeValue(juce::Colour(0xFFFFFFFFu)));
    map.DefReadWrite<C>("hide-secondary-tooltip", &C::mHideSecondaryTooltip, AttributeValue(false));
}

void WithSecondaryParam::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                       SParameterAttribute& parameters)
{
    // The title is required, because SecondaryId() is used by the mouse, tooltip and paint hooks
    // without checking the index.
    mSecondaryIndex = ParamTitleIndex(parameters, "secondary");
    if (mSecondaryIndex < 0)
        throw CException("(" + name + ") WithSecondaryParam requires a multiple-param with title \"secondary\" ",
                         __FILE__, __LINE__);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mHideSecondaryTooltip = ReadBool(node, style, "hide-secondary-tooltip", shared, mHideSecondaryTooltip);
    mShowBothParams = ReadBool(node, style, "show-both-params", shared, mShowBothParams);
    mSecondaryColour = ReadColour(node, style, "secondary-color", shared, mSecondaryColour);
}

void WithSecondaryParam::OnParamChanged(uint32_t paramId)
{
    // While one parameter is shown at a time there is no separate marker to refresh.
    if (!mShowBothParams || paramId != SecondaryId())
        return;
    ISlider& slider = *GetSlider();
    const float value = slider.GetNormalizedValue(paramId);
    // Repaints just the stretch between the marker's old and new place. The shown value is stored
    // afterwards, because the repaint needs both.
    if (value != mShownSecondaryValue)
    {
        slider.RepaintValue(mShownSecondaryValue, value);
        mShownSecondaryValue = value;
    }
}

void WithSecondaryParam::Paint(juce::Graphics& g)
{
    if (!mShowBothParams)
        return;
    ISlider& slider = *GetSlider();
    const uint32_t id = SecondaryId();
    // The secondary value is drawn as a marker in its own colour, on top of whatever the slider
    // shows for the main parameter.
    slider.PaintValueMarker(g, mSecondaryColour, slider.LearnTint(id), id, slider.GetNormalizedValue(id));
}

// Redirects a modified press to the secondary parameter by changing the id the caller passed in. A
// plain press leaves the id alone.
void WithSecondaryParam::HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    // Redirects only events that still belong to the first parameter, so an id already changed
    // elsewhere is respected.
    if (paramId != slider.GetParamIdFromIdx(0))
        return;
    // The mask holds shift, control and the right button: shift in addition to the two bits of
    // kFineModifiers.
    const bool modifier = (event.mods.getRawFlags() & 0x23) != 0;
    // On release the first parameter is painted again if the press had swapped it out. The flag is
    // cleared before the redirect test below.
    if (kind == kFeatureUp)
    {
        if (mEditingSecondary && !mShowBothParams)
            slider.SetParamIdxToPaint(0);
        mEditingSecondary = false;
    }
    else if (kind == kFeatureDown && modifier)
    {
        mEditingSecondary = true;
        if (!mShowBothParams)
            slider.SetParamIdxToPaint(static_cast<std::size_t>(mSecondaryIndex));
    }
    // During a drag the flag decides, so letting go of the modifier midway does not change the
    // parameter. A release or double click is judged by the modifier held at that moment, since
    // the release has just cleared the flag.
    if (mEditingSecondary || ((kind == kFeatureUp || kind == kFeatureDoubleClick) && modifier))
        paramId = SecondaryId();
}

void WithSecondaryParam::FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries)
{
    if (mHideSecondaryTooltip)
        return;
    ISlider& slider = *GetSlider();
    const uint32_t id = SecondaryId();
    auto* controller = slider.GetParameterController(id);
    DeclarativeUI::STooltipEntry entry;
    entry.paramId = id;
    entry.name = controller->GetDisplayName();
    entry.valueText = controller->GetValueText();
    entry.colour = juce::Colour(DeclarativeUI::kColourNotSet);
    // The flag marks this entry as the one being edited, and the "not set" colour leaves the
    // choice of colour open.
    entry.flag = mEditingSecondary;
    entries.push_back(std::move(entry));
}

float WithSecondaryParam::GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId)
{
    // The secondary parameter is dragged with the slider's own sensitivity, unless control is
    // held.
    if (paramId == SecondaryId() && !event.mods.isCtrlDown())
        return GetSlider()->mSensitivity;
    return kNoSensitivity;
}

// ---- Magnet zones ----------------------------------------------------------------------------------

void WithMagnetism::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                  SParameterAttribute&)
{
    // Zones are gathered into a local list first, so a missing mandatory attribute that throws
    // leaves the zones already in place untouched.
    std::vector<SMagnetZone> zones;
    const std::string context = "zone (" + name + ")";
    const auto read = [&](xml_tools::Node* zone) {
        // Children with other names are passed over without an error.
        if (Utils::NodeName(zone) != "zone")
            return;
        const auto& constants = shared.numericConstants;
        SMagnetZone z;
        z.from = Utils::GetMandatoryAttributeFloat(context, "from", zone, nullptr, constants);
        z.to = Utils::GetMandatoryAttributeFloat(context, "to", zone, nullptr, constants);
        // -100 stands for "no val given". A single value makes both ends equal, which pins the
        // whole zone to one value; without it both val-from and val-to are required.
        const float single = static_cast<float>(Utils::GetAttributeDouble("val", zone, nullptr, -100.0, constants));
        if (single != -100.0f)
            z.valFrom = z.valTo = single;
        else
        {
            z.valFrom = Utils::GetMandatoryAttributeFloat(context, "val-from", zone, nullptr, constants);
            z.valTo = Utils::GetMandatoryAttributeFloat(context, "val-to", zone, nullptr, constants);
        }
        z.skipAtDragStart = ReadBool(zone, nullptr, "skip-at-drag-start", shared, false);
        z.tooltip = Utils::GetAttributeString("tooltip", zone, nullptr, std::string(), shared);
        zones.push_back(std::move(z));
    };
    Utils::ForEachChildNode(node, shared, read);
    // Zones of the style are added after those of the element and do not replace them.
    if (auto* style = Utils::GetPredefinedStyle(node, shared))
        Utils::ForEachChildNode(style, shared, read);
    mZones.Set(std::move(zones), name);
    // As soon as one zone has its own text, the slider's standard tooltip entry is switched off;
    // FillTooltipEntries brings it back wherever no zone text applies.
    const bool anyTooltip = std::any_of(mZones.Zones().begin(), mZones.Zones().end(),
                                        [](const SMagnetZone& zone) { return !zone.tooltip.empty(); });
    GetSlider()->mSliderTooltip = !anyTooltip;
}

// Watches the drag without taking any event over: it records whether the value has left the place
// of the press, which ApplyDragDelta hands to the zones.
bool WithMagnetism::HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    if (paramId != slider.GetParamIdToPaint())
    {
        // -1 lies outside the range of normalized values, so it cannot be taken for the value of a
        // real press.
        mMouseDownValue = -1.0f;
        return false;
    }
    // The painted parameter is the one the magnets hold (a secondary one after a shift press).
    const float value = slider.GetNormalizedValue(paramId);
    if (kind == kFeatureDown)
    {
        mMouseDownValue = value;
        mAtDragStart = true;
        mLeftDragStart = false;
    }
    else if (kind == kFeatureDrag)
    {
        // The first flag holds while the value still equals the pressed one; the second is true
        // for the single drag event that first finds it changed. With a press at 0.5 and later
        // values 0.5, 0.6, 0.7, the first reads true, false, false and the second false, true,
        // false.
        const bool was = mAtDragStart;
        mAtDragStart = was && value == mMouseDownValue;
        mLeftDragStart = was && value != mMouseDownValue;
    }
    return false;
}

SDragDelta WithMagnetism::ApplyDragDelta(uint32_t paramId, float value, float delta)
{
    ISlider& slider = *GetSlider();
    // Parameters other than the painted one move without magnets, which is expressed by an empty
    // result.
    if (paramId != slider.GetParamIdToPaint())
        return {};
    // The zones decide on both the new value and whether the drag needs a new anchor; both are
    // passed on unchanged.
    const auto result = mZones.Drag(value, delta, mAtDragStart, mLeftDragStart, slider.mValueWrap);
    return {result.value, result.reanchor};
}

bool WithMagnetism::HandleMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel, uint32_t&)
{
    // Events from a trackpad's after-run are left unhandled, so they do not move the value from
    // zone to zone.
    if (wheel.isInertial)
        return false;
    // The test is for equality, so shift must be the sole flag set. The horizontal movement is
    // then read, as systems may turn a shifted wheel sideways.
    const float delta =
        event.mods.getRawFlags() == juce::ModifierKeys::shiftModifier ? wheel.deltaX : wheel.deltaY;
    ISlider& slider = *GetSlider();
    // The zones hold the painted parameter.
    const uint32_t id = slider.GetParamIdToPaint();
    bool consumed = false;
    // Target and consumption are separate answers: a value is written only for a target, while the
    // return value comes from the consumed flag alone.
    const auto target = mZones.WheelTarget(slider.GetNormalizedValue(id), delta, consumed);
    if (target)
        slider.SetValueFromGui(id, slider.MappingOf(id), false, *target);
    return consumed;
}

// Shows a zone's text in place of the slider's standard entry. Where no text applies the standard
// entry is restored, unless an entry for that parameter is already there.
void WithMagnetism::FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries)
{
    ISlider& slider = *GetSlider();
    auto* controller = slider.GetParameterController(slider.GetParamIdToPaint());
    if (!controller)
        return;
    const float value = slider.GetNormalizedValue(controller->GetParamId());
    const int index = mZones.ValueZone(value);
    if (index < 0 || mZones.Zones()[static_cast<std::size_t>(index)].tooltip.empty())
    {
        // Outside a zone with a text the slider's own entry comes back, in
        // front of what other features added (a secondary parameter's entry).
        const uint32_t id = controller->GetParamId();
        if (std::none_of(entries.begin(), entries.end(), [id](const auto& e) { return e.paramId == id; }))
        {
            std::vector<DeclarativeUI::STooltipEntry> own;
            // The standard entry was switched off at set-up if any zone has a text, so the flag is
            // raised for this one call and then put back. The ISlider:: prefix calls the base
            // version directly and not an override.
            const bool shown = slider.mSliderTooltip;
            slider.mSliderTooltip = true;
            slider.ISlider::GetDisplayedParamInfo(own);
            slider.mSliderTooltip = shown;
            entries.insert(entries.begin(), own.begin(), own.end());
        }
        return;
    }
    const auto& zone = mZones.Zones()[static_cast<std::size_t>(index)];
    const int32_t n = controller->GetNbDiscreteValues();
    double shown = 0.0;
    // A discrete parameter shows its step number plus the slider's offset; a continuous one shows
    // its value in display units.
    if (n >= 1)
        shown = DiscreteIndex(value, n) + slider.mDiscreteValueOffset;
    else
        shown = DisplayValue(slider.MappingOf(controller->GetParamId()), controller->GetValue());
    // The position inside the zone runs from 0 to 1: between 0.2 and 0.6 a value of 0.3 gives
    // 0.25. Zones without an extent count as 1, which also avoids dividing by zero.
    const double inZone = zone.IsPoint() || zone.IsPunctual()
                              ? 1.0
                              : (value - zone.valFrom) / static_cast<double>(zone.valTo - zone.valFrom);
    // The names a zone's text can use: the normalized value, the place within the zone, and the
    // displayed value.
    const std::map<std::string, double> variables = {{"nval", value}, {"zval", inZone}, {"mval", shown}};
    const auto text = MagnetZones::ExpandTooltip(zone.tooltip, variables);
    // A text that cannot be evaluated is logged and adds no entry, while the entries already
    // collected stay.
    if (!text)
    {
        CLog::Log("gui", CLog::kError, slider.getName().toStdString(), "Failed to evaluate expression ", zone.tooltip);
        return;
    }
    DeclarativeUI::STooltipEntry entry;
    entry.paramId = controller->GetParamId();
    entry.name = slider.GetParamDisplayName(controller->GetParamId());
    entry.valueText = *text;
    entries.push_back(std::move(entry));
}

// ---- Switch ----------------------------------------------------------------------------------------

void WithSwitch::AddAttributesToMap(AttributesMap& map)
{
    using C = WithSwitch;
    map.DefAccessors<ISlider>(
        "switch-img", [](const ISlider& s) { return s.HasImage("switch-img") ? s.GetImageName("switch-img") : std::string(); },
        [](ISlider& s, const std::string& file) {
            s.LoadImage("switch-img", file, true);
            s.repaint();
        },
        AttributeValue(std::string()), Image);
    map.DefReadWrite<C>("switch-sensitivity", &C::mSensitivity, AttributeValue(0.0f));
    map.DefReadWrite<C>("switch-on-min", &C::mSwitchOnMin, AttributeValue(true));
    // Writing the on state also sets the off state, so the two remain opposites. Any number other
    // than 0 counts as 1.
    map.DefAccessors<C>(
        "switch-on-state", [](const C& c) { return c.mOnState; },
        [](C& c, float state) {
            c.mOnState = state != 0.0f ? 1.0f : 0.0f;
            c.mOffState = 1.0f - c.mOnState;
        },
        AttributeValue(1.0f));
    map.DefReadWrite<C>("tooltip-on", &C::mTooltipOn, AttributeValue(std::string()));
    map.DefReadWrite<C>("tooltip-off", &C::mTooltipOff, AttributeValue(std::string()));
}

// Reads the switch's set-up. The image is optional but has to load when named, whereas the
// parameter titled "Switch", spelt with a capital, is required.
void WithSwitch::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                               SParameterAttribute& parameters)
{
    ISlider& slider = *GetSlider();
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    if (const auto* image = Utils::GetAttribute("switch-img", node, style))
    {
        // Constants in the file name are replaced before loading, but the error quotes the text as
        // it was written in the element.
        const std::string file = ReplaceConstants(Utils::AttributeText(image), shared.stringConstants);
        if (!slider.LoadImage("switch-img", file, true))
            throw CException("Can't find switch image " + Utils::AttributeText(image) + " for component " + name,
                             __FILE__, __LINE__);
    }
    // The two attributes are opposite ways to choose the end that turns the switch on, so naming
    // both is refused whatever their values. switch-on-max set to true is stored as mSwitchOnMin
    // false; with neither present the current choice stays.
    const bool onMin = Utils::GetAttribute("switch-on-min", node, style) != nullptr;
    const bool onMax = Utils::GetAttribute("switch-on-max", node, style) != nullptr;
    if (onMin && onMax)
        throw CException("Can't have both switch-on-min & switch-on-max in Switch Slider " + name, __FILE__, __LINE__);
    if (onMin)
        mSwitchOnMin = ReadBool(node, style, "switch-on-min", shared, true);
    else if (onMax)
        mSwitchOnMin = !ReadBool(node, style, "switch-on-max", shared, false);
    mOnState = ReadFloat(node, style, "switch-on-state", shared, 1.0f);
    // The off state is the opposite end: an on state of 1 gives 0, and an on state of 0 gives 1.
    mOffState = mOnState == 1.0f ? 0.0f : 1.0f;
    mSensitivity = ReadFloat(node, style, "switch-sensitivity", shared, 0.15f);
    mSwitchParamIndex = ParamTitleIndex(parameters, "Switch");
    if (mSwitchParamIndex < 0)
        throw CException("Can't find switch parameter for component " + name, __FILE__, __LINE__);
    mTooltipOn = Utils::GetAttributeString("tooltip-on", node, style, mTooltipOn, shared);
    mTooltipOff = Utils::GetAttributeString("tooltip-off", node, style, mTooltipOff, shared);
}

// Changes the switch and stores where the next drag distance is measured from. The state is set
// before the parameter is written, so code that runs because of the write already sees the new
// one.
void WithSwitch::Toggle(bool on, float anchor)
{
    ISlider& slider = *GetSlider();
    mAnchor = anchor;
    mOn = on;
    const uint32_t id = SwitchId();
    slider.SetValueFromGui(id, slider.MappingOf(id), false, on ? mOnState : mOffState);
    slider.SetValueDisplayState(mOn ? 1 : 0);
}

// Lets one drag work both the level and the switch: pushing on past the end of the level turns the
// switch on, pulling back turns it off. Events on the switch parameter itself are left alone.
bool WithSwitch::HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    const uint32_t switchId = SwitchId();
    if (paramId == switchId)
        return false;
    const float position = slider.IsHorizontal() ? event.position.x : event.position.y;
    switch (kind)
    {
        // The switch's gesture spans the whole press, so several toggles in one drag count as one
        // edit. It is opened here and closed on release.
        case kFeatureDown:
            mAnchor = position;
            slider.SetEditGesture(switchId, true);
            return false;
        case kFeatureUp:
            // A click without movement turns the switch off. This comes before the gesture is
            // closed, so the write still falls inside it.
            if (!event.mouseWasDraggedSinceMouseDown())
                Toggle(false, mAnchor);
            slider.SetEditGesture(switchId, false);
            return false;
        case kFeatureDrag:
        {
            // Right and up count as positive; the vertical case is turned over because y grows
            // downwards.
            const float pixels = slider.IsHorizontal() ? position - mAnchor : mAnchor - position;
            const float current = slider.GetNormalizedValue(paramId);
            const float delta = pixels * slider.ComputeDragSensitivity(event, paramId);
            const float candidate = std::clamp(slider.ApplyDragDelta(paramId, current, delta).value, 0.0f, 1.0f);
            const float end = End();
            // While off, the level moves as usual until it rests on the end and is pushed further.
            // With a sensitivity of 0.15 and the level at its minimum, a push worth 0.1 does
            // nothing and one worth 0.2 turns the switch on. Once on, it takes a pull of more than
            // the sensitivity away from the end to turn it off.
            if (!mOn)
            {
                bool written = false;
                if (candidate != end || current != end)
                {
                    slider.SetValueFromGui(paramId, slider.MappingOf(paramId), false, candidate);
                    written = true;
                }
                else if (std::fabs(delta) > mSensitivity)
                    Toggle(true, position);
                // The anchor follows the pointer only when the level changed. Movement that is too
                // small, or blocked at the end, adds up until it passes a threshold.
                if (written && candidate != current)
                    mAnchor = position;
            }
            else if ((mSwitchOnMin ? delta : -delta) > mSensitivity)
                Toggle(false, position);
            // The drag is reported as handled in each case, because the level has already been
            // written here where needed.
            slider.repaint();
            return true;
        }
        case kFeatureWheelDrag:
        {
            const float current = slider.GetNormalizedValue(paramId);
            const float pixels = slider.DragPixels(event);
            // Off: a movement that still has room is left to normal handling, and one beyond the
            // end turns the switch on at once, without the sensitivity threshold of a mouse drag.
            if (!mOn)
            {
                const bool beyond = mSwitchOnMin ? (pixels <= 0.0f && current == 0.0f)
                                                 : (pixels > 0.0f && current == 1.0f);
                if (!beyond)
                    return false;
                Toggle(true, position);
                return true;
            }
            // On: with the level resting on its end the event is left unhandled. With the level
            // elsewhere it turns the switch off and leaves the level where it is.
            if (current == End())
                return false;
            Toggle(false, position);
            return true;
        }
        // Turns the switch off but reports the click as unhandled, so the usual double click on
        // the level can still take place.
        case kFeatureDoubleClick:
            if (mOn)
            {
                mOn = false;
                slider.SetValueFromGui(switchId, slider.MappingOf(switchId), false, mOffState);
            }
            return false;
        default:
            return false;
    }
}

bool WithSwitch::HandleMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                                  uint32_t& paramId)
{
    // On with the level away from the end (the switch set from outside): as
    // a drag, a notch away from the end turns it off and the level kept
    // plays again; one towards the end does nothing.
    if (!mOn || GetSlider()->GetNormalizedValue(paramId) == End())
        return false;
    const bool shifted = event.mods.getRawFlags() == juce::ModifierKeys::shiftModifier;
    const float delta = shifted ? wheel.deltaX : wheel.deltaY;
    // Infinite or NaN movement is ignored. "Away from the end" is a positive delta when the
    // minimum turns the switch on, and a negative one otherwise.
    if (std::isfinite(delta) && (mSwitchOnMin ? delta > 0.0f : delta < 0.0f))
    {
        ISlider& slider = *GetSlider();
        Toggle(false, mAnchor);
        slider.repaint();
    }
    // Handled even when nothing was toggled, so the level does not move while the switch is on.
    return true;
}

void WithSwitch::OnParamChanged(uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    const uint32_t switchId = SwitchId();
    // An unbound switch has the id kNoParam, which a notification without a parameter would equal;
    // the second test rules that out.
    if (paramId != switchId || switchId == DeclarativeUI::IViewControlled::kNoParam)
        return;
    // The state is read back from the parameter, so changes made by the host or another control
    // are followed as well.
    mOn = slider.GetNormalizedValue(switchId) == mOnState;
    const uint32_t main = slider.GetParamIdToPaint();
    // Being on implies a level at its end, so the level is sent there if it is elsewhere. That
    // write is a gesture of its own, as the user is not dragging the level.
    if (mOn && slider.GetNormalizedValue(main) != End())
        WriteAsGesture(slider, main, End());
    slider.SetValueDisplayState(mOn ? 1 : 0);
    slider.repaint();
}

void WithSwitch::FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries)
{
    if (mTooltipOn.empty() && mTooltipOff.empty())
        return;
    ISlider& slider = *GetSlider();
    const uint32_t id = SwitchId();
    // The text follows the switch parameter's value, not mOn. If just one of the two texts is
    // given, the other state leaves the entries as they are.
    const std::string& text = slider.GetNormalizedValue(id) != 0.0f ? mTooltipOn : mTooltipOff;
    if (text.empty())
        return;
    // The switch's text takes the place of the last entry collected so far instead of being added
    // to it.
    if (!entries.empty())
        entries.pop_back();
    DeclarativeUI::STooltipEntry entry;
    entry.paramId = id;
    // The name the musician and the host see, not the parameter's own.
    entry.name = slider.GetParamDisplayName(id);
    entry.paramName = slider.GetParamName(id);
    entry.valueText = text;
    entries.push_back(std::move(entry));
}

void WithSwitch::Paint(juce::Graphics& g)
{
    ISlider& slider = *GetSlider();
    if (!mOn || !slider.HasImage("switch-img"))
        return;
    const juce::Image& image = slider.GetImage("switch-img");
    // The whole image is stretched over the whole slider, without keeping its proportions.
    g.drawImage(image, 0, 0, slider.getWidth(), slider.getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

// ---- Feedback --------------------------------------------------------------------------------------

ISlider::SZone AnalyseFeedback(const std::vector<float>& history, std::size_t historySize, uint32_t smoothWindow,
                               bool reverse)
{
    ISlider::SZone zone;
    const std::size_t count = history.size();
    // With no samples everything is 0, which also keeps the divisions below away from a count of
    // 0.
    if (count == 0)
        return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The starting values assume samples within 0..1. If no sample is below 1, the minimum stays 1
    // at index 0; likewise the maximum stays 0 if none is above 0.
    float min = 1.0f;
    float max = 0.0f;
    std::size_t minIndex = 0;
    std::size_t maxIndex = 0;
    // Walks from the newest sample to the oldest with strict comparisons, so among equal extremes
    // the most recent one gives the position.
    for (std::size_t i = count; i-- > 0;)
    {
        if (history[i] < min)
        {
            min = history[i];
            minIndex = i;
        }
        if (history[i] > max)
        {
            max = history[i];
            maxIndex = i;
        }
    }
    // Positions place the newest sample at 1, however full the history is. With 10 slots and 4
    // samples, index 0 lies at (0 + 1 + 10 - 4) / 10 = 0.7 and index 3 at 1.
    const auto slots = static_cast<double>(historySize > 0 ? historySize : count);
    const auto position = [&](std::size_t index) {
        return static_cast<float>((static_cast<double>(index) + 1.0 + slots - static_cast<double>(count)) / slots);
    };
    // The mean covers the last smoothWindow samples. With a window of 0, or fewer samples than the
    // window, it covers the whole history.
    const std::size_t window = smoothWindow > 0 && count >= smoothWindow ? smoothWindow : count;
    double sum = 0.0;
    for (std::size_t i = count - window; i < count; ++i)
        sum += history[i];
    zone.min = min;
    zone.max = max;
    zone.mean = static_cast<float>(sum / static_cast<double>(window));
    zone.minPos = position(minIndex);
    zone.maxPos = position(maxIndex);
    // Each number is mirrored but keeps its field: a minimum of 0.2 and a maximum of 0.9 become
    // 0.8 and 0.1, so min is then the larger one. The positions stay, as they describe time and
    // not level.
    if (reverse)
    {
        zone.min = 1.0f - zone.min;
        zone.max = 1.0f - zone.max;
        zone.mean = 1.0f - zone.mean;
    }
    return zone;
}

WithFeedback::FeedbackDataType WithFeedback::ParseDataType(const std::string& text, const std::string& sliderName)
{
    // Exact, case-sensitive words. The set-up and the attribute map's parser share this check.
    if (text == "float")
        return kFloat;
    if (text == "byte")
        return kByte;
    throw CException(sliderName + ": feedback-data-type unknown: " + text, __FILE__, __LINE__);
}

void WithFeedback::AddAttributesToMap(AttributesMap& map)
{
    using C = WithFeedback;
    map.DefReadWrite<C>("feedback-hide-main-param", &C::mHideMainParam, AttributeValue(false));
    map.DefReadWrite<C>("feedback-color", &C::mColour, AttributeValue(juce::Colour(0xFFFF0000u)));
    map.DefReadWrite<C>("feedback-reverse", &C::mReverse, AttributeValue(false));
    map.DefReadWrite<C>("feedback-history-size", &C::mHistorySize, AttributeValue(uint64_t{0}));
    map.DefReadWrite<C>("feedback-smooth-window", &C::mSmoothWindow, AttributeValue(uint32_t{0}));
    map.DefReadWrite<C>("feedback-data-type", &C::mDataType, AttributeValue(int32_t{kFloat}));
    map.SetParser("feedback-data-type", [](const std::string& text, const std::string& owner) {
        return AttributeValue(static_cast<int32_t>(ParseDataType(text, owner)));
    });
    map.DefReadWrite<C>("feedback-data-offset", &C::mDataOffset, AttributeValue(uint64_t{0}));
    map.DefReadWrite<C>("feedback-data-size", &C::mDataSize, AttributeValue(uint64_t{0}));
    map.DefReadWrite<C>("feedback-over-modulation", &C::mOverModulation, AttributeValue(false));
}

// Reads the feedback's set-up and checks its window against the size of a data parameter. Both the
// "feedback" and the "assigned" parameter are optional; without them their indices stay -1 and the
// hooks skip them.
void WithFeedback::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                 SParameterAttribute& parameters)
{
    ISlider& slider = *GetSlider();
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    mColour = ReadColour(node, style, "feedback-color", shared, mColour);
    mOverModulation = ReadBool(node, style, "feedback-over-modulation", shared, mOverModulation);
    mReverse = ReadBool(node, style, "feedback-reverse", shared, mReverse);
    mHideMainParam = ReadBool(node, style, "feedback-hide-main-param", shared, mHideMainParam);
    mFeedbackIndex = ParamTitleIndex(parameters, "feedback");
    mAssignedIndex = ParamTitleIndex(parameters, "assigned");
    mSmoothWindow = GetBoundedAttribute<uint32_t>("feedback-smooth-window", node, style, mSmoothWindow, constants,
                                                  std::numeric_limits<uint32_t>::max());
    mDataType = ParseDataType(Utils::GetAttributeString("feedback-data-type", node, style, "float", shared), name);
    mDataOffset = GetBoundedAttribute<uint64_t>("feedback-data-offset", node, style, mDataOffset, constants,
                                                std::numeric_limits<uint64_t>::max());
    // The window starts at the configured offset. The current offset is kept apart because
    // WithModulationDisplay moves it with the destination index, starting from the configured one.
    mCurrentDataOffset = mDataOffset;
    mDataSize = GetBoundedAttribute<uint64_t>("feedback-data-size", node, style, mDataSize, constants,
                                              std::numeric_limits<uint64_t>::max());
    // A float sample takes 4 bytes, so a window of 10 bytes would cut the third one in two and is
    // refused.
    if (mDataType == kFloat && mDataSize % 4 != 0)
        throw CException(name + ": feedback-data-size must be a multiple of 4 for float data-type. Got " +
                             std::to_string(mDataSize) + " bytes.",
                         __FILE__, __LINE__);
    // The upper bound of 2^20 samples limits how long a configured history can become.
    mHistorySize = GetBoundedAttribute<uint64_t>("feedback-history-size", node, style, mHistorySize, constants,
                                                 uint64_t{1} << 20);
    if (mFeedbackIndex >= 0)
    {
        auto* controller = slider.GetParameterController(slider.GetParamIdFromIdx(mFeedbackIndex));
        if (controller->IsDataParameter())
        {
            const uint64_t size = controller->GetDataSize();
            // Compared without adding: an offset near the top of the range must not wrap.
            if (mCurrentDataOffset > size || size - mCurrentDataOffset < mDataSize)
                throw CException(name + ": bad data size. Param has size " + std::to_string(size) +
                                     ", feedback-data-offset is " + std::to_string(mCurrentDataOffset) +
                                     ", feedback-data-size is " + std::to_string(mDataSize) + "(total: " +
                                     std::to_string(mCurrentDataOffset + mDataSize) + ").",
                                 __FILE__, __LINE__);
            // Without a history size, a data parameter takes the number of bytes after the offset.
            // A size above 0 is what makes OnParamChanged and Paint treat the feedback as a window
            // of samples and not as a single value.
            if (mHistorySize == 0)
                mHistorySize = size - mCurrentDataOffset;
            // A window size of 0 means "to the end of the data".
            if (mDataSize == 0)
                mDataSize = size - mCurrentDataOffset;
        }
    }
    mStats = {};
    slider.RegisterSlot<void(int)>("ShowHideFeedback", e_void_int, [this](int show) { ShowHide(show > 0); });
}

// Cuts the current window out of the parameter's bytes and turns it into samples, oldest first.
std::vector<float> WithFeedback::WindowSamples() const
{
    auto& slider = const_cast<ISlider&>(*GetSlider());
    const auto bytes = slider.GetParameterController(slider.GetParamIdFromIdx(mFeedbackIndex))->GetValueData();
    std::size_t begin = static_cast<std::size_t>(mCurrentDataOffset);
    std::size_t length = static_cast<std::size_t>(mDataSize);
    // The offset is tested first so that the subtraction cannot wrap. A window that does not fit
    // is replaced by the whole data, which keeps the reads in bounds for a very large offset too.
    if (mCurrentDataOffset > bytes.size() || bytes.size() - begin < length)
    {
        begin = 0;
        length = bytes.size();
    }
    std::vector<float> samples;
    if (mDataType == kByte)
        for (std::size_t i = 0; i < length; ++i)
            samples.push_back(static_cast<float>(bytes[begin + i]) / 255.0f);
    else
        for (std::size_t i = 0; i + 4 <= length; i += 4)
        {
            float sample = 0.0f;
            // The bytes are copied because a float at an arbitrary offset may not be aligned. An
            // incomplete sample at the end is left out: 10 bytes give 2 samples.
            std::memcpy(&sample, bytes.data() + begin + i, sizeof(sample));
            samples.push_back(sample);
        }
    return samples;
}

// Takes in new feedback data and shows or hides the display when the "assigned" parameter changes.
// One notification can do both if the two titles share a parameter.
void WithFeedback::OnParamChanged(uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    if (mFeedbackIndex >= 0 && paramId == slider.GetParamIdFromIdx(mFeedbackIndex))
    {
        // Without a history the mean field simply holds the latest value, already reversed, and
        // serves to skip repaints when nothing moved.
        if (mHistorySize == 0)
        {
            float value = slider.GetNormalizedValue(paramId);
            if (mReverse)
                value = 1.0f - value;
            if (value != mStats.mean)
            {
                // Fed many times a second: drawn with the meters' next frame.
                DeclarativeUI::RepaintAtNextFrame(slider);
                mStats.mean = value;
            }
        }
        else if (mVisible)
        {
            const auto samples = WindowSamples();
            // Makes room before appending, so the history stays within its size. With a size of 8,
            // 6 samples held and 4 new ones, 4 are kept, the room is 4, and the 2 oldest are
            // dropped. If more arrive than fit, the newest are taken.
            const std::size_t keep = static_cast<std::size_t>(std::min<uint64_t>(mHistorySize, samples.size()));
            const std::size_t room = static_cast<std::size_t>(mHistorySize) - keep;
            if (mHistory.size() > room)
                mHistory.erase(mHistory.begin(), mHistory.begin() + static_cast<std::ptrdiff_t>(mHistory.size() - room));
            mHistory.insert(mHistory.end(), samples.end() - static_cast<std::ptrdiff_t>(keep), samples.end());
            const auto stats = AnalyseFeedback(mHistory, static_cast<std::size_t>(mHistorySize), mSmoothWindow, mReverse);
            // A change in any part of the statistics triggers a repaint; identical ones cost none.
            if (!(stats == mStats))
            {
                // Both the old and the new extent are passed on: the old one has to be erased and
                // the new one drawn.
                const float before[2] = {mStats.min, mStats.max};
                const float after[2] = {stats.min, stats.max};
                mStats = stats;
                slider.RepaintValueRanges(before, after);
            }
        }
    }
    if (mAssignedIndex >= 0 && paramId == slider.GetParamIdFromIdx(mAssignedIndex))
        ShowHide(slider.GetNormalizedValue(paramId) > 0.5f);
}

// Changes the visibility. Repeated calls with the same state leave history and display state alone
// but still repaint.
void WithFeedback::ShowHide(bool show)
{
    ISlider& slider = *GetSlider();
    if (show != mVisible)
    {
        mVisible = show;
        // Hiding discards the history, so that showing the feedback again does not join old
        // samples to new ones. Samples are not collected while hidden.
        if (!show && mHistorySize > 0)
        {
            mHistory.clear();
            mStats = {};
        }
        // Display state 2 is used while the feedback stands in for the main value, and 0 returns
        // to the normal display.
        if (mHideMainParam)
            slider.SetValueDisplayState(show ? 2 : 0);
    }
    slider.repaint();
}

void WithFeedback::Paint(juce::Graphics& g)
{
    if (mFeedbackIndex < 0 || !mVisible)
        return;
    ISlider& slider = *GetSlider();
    const uint32_t id = slider.GetParamIdFromIdx(mFeedbackIndex);
    const juce::Colour none(DeclarativeUI::kColourNotSet);
    // A disabled slider shows the marker at the painted parameter's value instead of the live
    // feedback.
    if (!slider.isEnabled())
    {
        slider.PaintValueMarker(g, mColour, none, id, slider.GetNormalizedValue(slider.GetParamIdToPaint()));
        return;
    }
    if (mHistorySize > 0)
    {
        // A mean of -1 means there are no statistics for this window yet, as after SetDestIndex.
        // The latest sample is then shown as a plain marker.
        if (mStats.mean != -1.0f)
        {
            slider.PaintZone(g, mStats, mColour, none, id);
            return;
        }
        const auto samples = WindowSamples();
        if (samples.empty())
            return;
        // The samples come straight from the data, so the reversal is applied here; the statistics
        // drawn above were reversed when computed.
        slider.PaintValueMarker(g, mColour, none, id, mReverse ? 1.0f - samples.back() : samples.back());
        return;
    }
    const float value = slider.GetNormalizedValue(id);
    slider.PaintValueMarker(g, mColour, none, id, mReverse ? 1.0f - value : value);
}

// ---- Modulation display ------------------------------------------------------------------------------

float ModulationDepth(float amount, bool modReverse)
{
    // The amount is stored as 0..1 with no modulation at 0.5: 0.75 gives a depth of 0.5, and 0.25
    // gives -0.5. A reversed display swaps the sign and leaves 0 at 0.
    const float depth = 2.0f * amount - 1.0f;
    return modReverse ? -depth : depth;
}

// Makes an amount drag stick at three places: the centre, and the amounts at which the end of the
// modulated span, starting from main value m, touches 0 or 1. The result is the amount to use and
// whether the drag should take a new anchor. Without a new anchor the delta keeps growing until it
// is large enough to break free.
SDragDelta ModulationDragStep(float v, float d, float deadZone, float m)
{
    const float n = v + d;
    float r = n;
    bool leave = false;
    bool centre = true;
    // Crossing the centre costs the dead zone. With v = 0.53 and a dead zone of 0.075, a delta of
    // -0.05 reaches 0.48 and is held at 0.5. A delta of -0.12 reaches 0.41, becomes 0.485, and is
    // past 0.49, so the drag leaves the centre.
    if (v > 0.5f && n <= 0.5f)
    {
        r = std::min(n + deadZone, 0.5f);
        leave = r < 0.49f;
    }
    else if (v < 0.5f && n >= 0.5f)
    {
        r = std::max(n - deadZone, 0.5f);
        leave = r > 0.51f;
    }
    else if (v == 0.5f)
        leave = std::fabs(d) > 0.01f;
    else
        centre = false;
    // With the main value this close to an end, one of the span stops nearly coincides with the
    // centre: for m = 0, (1 - m) / 2 is 0.5. The centre's stickiness then suffices, and a second
    // one on top would double it.
    if (centre && (m < 0.02f || m > 0.98f))
        return {r, leave};
    // The ends of the span for an amount: m + 2x - 1.
    const auto end = [m](float x) { return m + 2.0f * x - 1.0f; };
    // The old and the new end of the span are compared to find out whether a border was crossed
    // and from which side.
    const float eo = end(v);
    const float en = end(r);
    bool below = en < 0.0f;
    bool above = en > 1.0f;
    // The end touches 0 at an amount of (1 - m) / 2, and 1 at 1 - m / 2. For m = 0.4 these are 0.3
    // and 0.8. A drag from 0.32 by -0.05 with a dead zone of 0.075 would put the end at -0.06, so
    // it is held at 0.3.
    if (eo >= 0.0f && en < 0.0f)
    {
        r = std::min(r + deadZone, (1.0f - m) / 2.0f);
        // The margin of 0.02 delays the change of side: an end resting on the border still counts
        // as being where it came from. The sign of the margin differs in the four cases for that
        // reason.
        below = end(r) + 0.02f < 0.0f;
    }
    else if (en >= 0.0f && eo < 0.0f)
    {
        r = std::max(r - deadZone, (1.0f - m) / 2.0f);
        below = end(r) - 0.02f < 0.0f;
    }
    else if (eo <= 1.0f && en > 1.0f)
    {
        r = std::max(r - deadZone, 1.0f - m / 2.0f);
        above = end(r) - 0.02f > 1.0f;
    }
    else if (en <= 1.0f && eo > 1.0f)
    {
        r = std::min(r + deadZone, 1.0f - m / 2.0f);
        above = end(r) + 0.02f > 1.0f;
    }
    // A new anchor is due when the centre was left or the end really changed sides. While the
    // amount is held at a stop, none of these is true.
    return {r, leave || (eo < 0.0f) != below || (eo > 1.0f) != above};
}

// Works on the finished text so that units survive: "-3 dB" becomes "3 dB", and "3 dB" becomes "-3
// dB". Text that starts with no number, or with zero, is returned unchanged, which avoids "-0".
std::string FlipAmountSign(const std::string& text)
{
    if (!text.empty() && text.front() == '-')
        return text.substr(1);
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+')
        ++begin;
    double number = 0.0;
    const auto result = std::from_chars(begin, text.data() + text.size(), number);
    if (result.ec == std::errc() && result.ptr != begin && number > 0.0)
        return "-" + text;
    return text;
}

void WithModulationDisplay::AddAttributesToMap(AttributesMap& map)
{
    using C = WithModulationDisplay;
    // The feedback attributes are published first, as this feature builds on WithFeedback and
    // replaces its method of the same name.
    WithFeedback::AddAttributesToMap(map);
    map.DefReadWrite<C>("mod-color", &C::mModColour, AttributeValue(juce::Colour(0xFFE88723u)));
    map.DefReadWrite<C>("mod-inactive-color", &C::mModInactiveColour, AttributeValue(juce::Colour(0xFFA0A0A0u)));
    map.DefReadWrite<C>("mod-no-amount-color", &C::mModNoAmountColour, AttributeValue(juce::Colour(0xFFA0A0A0u)));
    map.DefReadWrite<C>("mod-hover-color", &C::mModHoverColour, AttributeValue(juce::Colour(0x00FFFFFFu)));
    // Both click settings are stored as modifier bits but written as text, so they share one
    // parser.
    const auto modifiers = [](const std::string& text, const std::string&) {
        return AttributeValue(ParseMouseModifiers(text));
    };
    map.DefReadWrite<C>("mod-amount-click", &C::mAmountClickModifiers, AttributeValue(uint32_t{0}));
    map.SetParser("mod-amount-click", modifiers);
    map.DefReadWrite<C>("mod-base-click", &C::mBaseClickModifiers, AttributeValue(uint32_t{1}));
    map.SetParser("mod-base-click", modifiers);
    map.DefReadWrite<C>("mod-reverse", &C::mModReverse, AttributeValue(false));
    map.DefReadWrite<C>("mod-range-multiplier", &C::mRangeMultiplier, AttributeValue(1.0f));
    map.DefReadWrite<C>("mod-dead-zone", &C::mDeadZone, AttributeValue(0.075f));
    map.DefReadWrite<C>("show-empty-amount", &C::mShowEmptyAmount, AttributeValue(false));
    map.DefReadWrite<C>("use-dest-index-as-feedback-offset", &C::mUseDestIndexAsFeedbackOffset,
                        AttributeValue(false));
    map.DefReadWrite<C>("mod-assign-always-on", &C::mAssignAlwaysOn, AttributeValue(false));
}

// Sets up the feedback part first, then the modulation part. The amount parameter is required, the
// activation parameter optional.
void WithModulationDisplay::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                          SParameterAttribute& parameters)
{
    WithFeedback::SetAttributes(node, name, shared, parameters);
    ISlider& slider = *GetSlider();
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mModColour = ReadColour(node, style, "mod-color", shared, mModColour);
    mModInactiveColour = ReadColour(node, style, "mod-inactive-color", shared, mModInactiveColour);
    mModNoAmountColour = ReadColour(node, style, "mod-no-amount-color", shared, mModNoAmountColour);
    mModHoverColour = ReadColour(node, style, "mod-hover-color", shared, mModHoverColour);
    const std::string amountClick = Utils::GetAttributeString("mod-amount-click", node, style, std::string(), shared);
    // An empty or missing text keeps the modifiers already set, so it cannot be used to ask for
    // "no modifier".
    if (!amountClick.empty())
        mAmountClickModifiers = ParseMouseModifiers(amountClick);
    const std::string baseClick = Utils::GetAttributeString("mod-base-click", node, style, std::string(), shared);
    if (!baseClick.empty())
        mBaseClickModifiers = ParseMouseModifiers(baseClick);
    mAmountIndex = ParamTitleIndex(parameters, "mod-amount");
    if (mAmountIndex < 0)
        throw CException("(" + name + ") : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ",
                         __FILE__, __LINE__);
    mActivatedIndex = ParamTitleIndex(parameters, "mod-activated");
    mModReverse = ReadBool(node, style, "mod-reverse", shared, mModReverse);
    mRangeMultiplier = ReadFloat(node, style, "mod-range-multiplier", shared, mRangeMultiplier);
    mDeadZone = ReadFloat(node, style, "mod-dead-zone", shared, mDeadZone);
    // Numbers that are not finite would spoil each later computation and fall back to the
    // defaults. A dead zone of exactly 0 is allowed and turns the sticky places off.
    if (!std::isfinite(mRangeMultiplier))
        mRangeMultiplier = 1.0f;
    if (!std::isfinite(mDeadZone) || mDeadZone < 0.0f)
        mDeadZone = 0.075f;
    mShowEmptyAmount = ReadBool(node, style, "show-empty-amount", shared, mShowEmptyAmount);
    mUseDestIndexAsFeedbackOffset =
        ReadBool(node, style, "use-dest-index-as-feedback-offset", shared, mUseDestIndexAsFeedbackOffset);
    mAssignAlwaysOn = ReadBool(node, style, "mod-assign-always-on", shared, mAssignAlwaysOn);

    // The slider receives a bare pointer while this feature owns the signal, so the feature has to
    // outlive the slider's use of it.
    mHasModulationSignal = std::make_unique<boost::signals2::signal<void(int)>>();
    slider.RegisterSignal("HasModulation", e_void_int, mHasModulationSignal.get());
    // The colours and the bipolar flag are visible in assign mode only, so changing them at other
    // times needs no repaint.
    const auto repaintInAssignMode = [this] {
        if (mAssignMode)
            GetSlider()->repaint();
    };
    slider.RegisterSlot<void(const std::string&)>("SetModColor", e_void_string,
                                                  [this, repaintInAssignMode](const std::string& text) {
                                                      mModColour = juce::Colour(ParseHexColour(text));
                                                      repaintInAssignMode();
                                                  });
    slider.RegisterSlot<void(const std::string&)>("SetModHoverColor", e_void_string,
                                                  [this, repaintInAssignMode](const std::string& text) {
                                                      mModHoverColour = juce::Colour(ParseHexColour(text));
                                                      repaintInAssignMode();
                                                  });
    slider.RegisterSlot<void()>("SetAmountUnipolar", e_void_void, [this, repaintInAssignMode] {
        mAmountBipolar = false;
        repaintInAssignMode();
    });
    slider.RegisterSlot<void()>("SetAmountBipolar", e_void_void, [this, repaintInAssignMode] {
        mAmountBipolar = true;
        repaintInAssignMode();
    });
    // Comes last because entering assign mode reads the amount and sends the signal, which need
    // the index and the signal set above.
    SetAssignMode(mAssignAlwaysOn);
}

float WithModulationDisplay::Depth()
{
    return ModulationDepth(GetSlider()->GetNormalizedValue(AmountId()), mModReverse);
}

bool WithModulationDisplay::IsAmountActive()
{
    // Without an activation parameter the amount counts as active.
    if (mActivatedIndex < 0)
        return true;
    ISlider& slider = *GetSlider();
    return slider.GetNormalizedValue(slider.GetParamIdFromIdx(mActivatedIndex)) > 0.5f;
}

void WithModulationDisplay::UpdateDisplayState()
{
    // The main value gives way in two cases: in assign mode, where the amount is shown, and while
    // visible feedback is set to replace it.
    const bool hideMain = mVisible && mHideMainParam;
    GetSlider()->SetValueDisplayState(mAssignMode || hideMain ? 2 : 0);
}

void WithModulationDisplay::SendHasModulation(bool has)
{
    // Before SetAttributes has run there is no signal, and the message is dropped.
    if (mHasModulationSignal)
        (*mHasModulationSignal)(has ? 1 : 0);
}

void WithModulationDisplay::SetAssignMode(bool on)
{
    // Setting the same mode again does nothing, so listeners are not told twice.
    if (on == mAssignMode)
        return;
    mAssignMode = on;
    GetSlider()->repaint();
    // Leaving assign mode reports 0 whatever the amount is. The order of the tests keeps Depth()
    // from being asked without an amount parameter.
    SendHasModulation(mAssignMode && mAmountIndex >= 0 && Depth() != 0.0f);
    UpdateDisplayState();
}

// Moves the feedback window to another destination's block of data: with a data size of 4 and an
// offset of 8, index 3 starts at 3 * 4 + 8 = 20.
void WithModulationDisplay::SetDestIndex(std::size_t index)
{
    if (!mUseDestIndexAsFeedbackOffset)
        return;
    // Computed without wrapping: a huge index keeps the data read in bounds
    // through WindowSamples' own check.
    const uint64_t limit = std::numeric_limits<uint64_t>::max();
    const uint64_t step = static_cast<uint64_t>(index);
    if (mDataSize != 0 && step > (limit - mDataOffset) / mDataSize)
        mCurrentDataOffset = limit;
    else
        mCurrentDataOffset = step * mDataSize + mDataOffset;
    // The stored samples belong to the previous block. The -1 in the mean makes Paint show the
    // newest sample of the new block until fresh statistics arrive.
    mHistory.clear();
    mStats.min = -1.0f;
    mStats.max = -1.0f;
    mStats.mean = -1.0f;
    if (mVisible)
        GetSlider()->repaint();
}

void WithModulationDisplay::OnParamChanged(uint32_t paramId)
{
    WithFeedback::OnParamChanged(paramId);
    // The feedback part may just have set the display state from its own visibility alone. It is
    // worked out again here so that assign mode is not lost from it.
    if (mAssignedIndex >= 0)
        UpdateDisplayState();
    if (!mAssignMode || mAmountIndex < 0)
        return;
    ISlider& slider = *GetSlider();
    const bool activation = mActivatedIndex >= 0 && paramId == slider.GetParamIdFromIdx(mActivatedIndex);
    // Beyond this point just the amount and its activation matter; other changes neither repaint
    // the span nor send the signal.
    if (paramId != AmountId() && !activation)
        return;
    slider.repaint();
    SendHasModulation(Depth() != 0.0f && IsAmountActive());
}

// Draws the amount as a span starting at the main value. The feedback goes beneath it or, with
// mOverModulation, on top.
void WithModulationDisplay::Paint(juce::Graphics& g)
{
    if (!mOverModulation)
        WithFeedback::Paint(g);
    if (!mAssignMode)
        return;
    const float depth = Depth();
    // An amount of zero has no length to show and is skipped unless empty amounts are asked for.
    if (depth == 0.0f && !mShowEmptyAmount)
        return;
    ISlider& slider = *GetSlider();
    // The later choice wins: inactive overrides all, then the hover colour, then the normal or "no
    // amount" colour. A hover colour with an alpha of 0 means there is none, as in the default.
    juce::Colour colour = depth != 0.0f ? mModColour : mModNoAmountColour;
    if (!IsAmountActive())
        colour = mModInactiveColour;
    else if (mModHoverColour.getAlpha() != 0 && slider.IsHoverHighlighted())
        colour = mModHoverColour;
    const uint32_t amountId = AmountId();
    // The span starts at the first parameter's value, not the painted one. With 0.4, an amount of
    // 0.75 and a multiplier of 1, the depth is 0.5 and the span runs to 0.9.
    const float main = slider.GetNormalizedValue(slider.GetParamIdFromIdx(0));
    slider.PaintValueSpan(g, colour, slider.LearnTint(amountId), mAmountBipolar, main, depth * mRangeMultiplier);
    if (mOverModulation)
        WithFeedback::Paint(g);
}

// In assign mode, decides whether an event edits the amount or the base value, and redirects the
// id to the amount if so.
void WithModulationDisplay::HandleMouseEvent(int, const juce::MouseEvent& event, uint32_t& paramId)
{
    if (!mAssignMode)
        return;
    const uint32_t flags = static_cast<uint32_t>(event.mods.getRawFlags());
    // All bits of the setting have to be held; a setting of 0 is met by any event.
    if ((flags & mAmountClickModifiers) != mAmountClickModifiers)
        return;
    // If both settings are met, the one with more modifiers wins, and a tie goes to the base. With
    // the defaults 0 and 1, a plain drag edits the amount and a shift drag the base.
    const bool baseWins = (flags & mBaseClickModifiers) == mBaseClickModifiers &&
                          std::popcount(mBaseClickModifiers) >= std::popcount(mAmountClickModifiers);
    const uint32_t amountId = AmountId();
    if (!baseWins && amountId != DeclarativeUI::IViewControlled::kNoParam)
        paramId = amountId;
}

float WithModulationDisplay::GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId)
{
    if (!mAssignMode || paramId != AmountId())
        return kNoSensitivity;
    if ((event.mods.getRawFlags() & kFineModifiers) == 0)
    {
        // 1/375 rounded one unit up: a full swing of the amount in 375 pixels.
        const float perPixel = std::bit_cast<float>(0x3B2EC33Fu);
        // A reversed display also turns the drag around, so that moving up still lengthens the
        // shown depth upwards.
        return mModReverse ? -perPixel : perPixel;
    }
    return mModReverse ? -kNoSensitivity : kNoSensitivity;
}

SDragDelta WithModulationDisplay::ApplyDragDelta(uint32_t paramId, float value, float delta)
{
    // Other parameters, and a dead zone of 0, get an empty result, which leaves the drag to the
    // usual rules.
    if (paramId != AmountId() || mDeadZone == 0.0f)
        return {};
    ISlider& slider = *GetSlider();
    // The main value is passed along because the places where the span's end meets 0 and 1 depend
    // on it.
    return ModulationDragStep(value, delta, mDeadZone, slider.GetNormalizedValue(slider.GetParamIdFromIdx(0)));
}

void WithModulationDisplay::FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries)
{
    if (!mAssignMode)
        return;
    ISlider& slider = *GetSlider();
    const uint32_t id = AmountId();
    auto* controller = slider.GetParameterController(id);
    DeclarativeUI::STooltipEntry entry;
    entry.paramId = id;
    entry.name = controller->GetDisplayName();
    // The text has to agree with the reversed span on screen, so its sign is swapped too; the
    // parameter itself is unchanged.
    entry.valueText = mModReverse ? FlipAmountSign(controller->GetValueText()) : controller->GetValueText();
    entry.colour = mModColour;
    entry.flag = false;
    entries.push_back(std::move(entry));
}

// ---- Highlighted region ------------------------------------------------------------------------------

std::pair<float, float> ReadRegion(const std::vector<uint8_t>& bytes)
{
    // Fewer than 8 bytes cannot hold two floats. The pair (-1, -1) stands for "no region"
    // throughout, and is also the answer for numbers that are not finite.
    if (bytes.size() < 8)
        return {-1.0f, -1.0f};
    float min = 0.0f;
    float max = 0.0f;
    // The minimum comes first and the maximum 4 bytes later, in the machine's own byte order;
    // WriteRegion stores them the same way.
    std::memcpy(&min, bytes.data(), sizeof(min));
    std::memcpy(&max, bytes.data() + 4, sizeof(max));
    if (!std::isfinite(min) || !std::isfinite(max))
        return {-1.0f, -1.0f};
    return {min, max};
}

std::pair<float, float> DefaultRegion(float value)
{
    if (value + 0.25f >= 1.0f)
        return value > 0.95f ? std::pair{0.95f, 1.0f} : std::pair{value, 1.0f};
    return {value, value + 0.25f};
}

// Differs from DefaultRegion near the top: as soon as 0.25 does not fit below 1, the narrow region
// (0.95, 1) is chosen, so 0.8 gives that and not (0.8, 1).
std::pair<float, float> DoubleClickRegion(float value)
{
    if (value + 0.25f >= 1.0f)
        return {0.95f, 1.0f};
    return {value, value + 0.25f};
}

// Moves one edge to t and pushes the other ahead of it when they would come closer than 0.05. From
// (0.4, 0.6), moving the maximum to 0.42 gives (0.37, 0.42), and moving the minimum to 0.58 gives
// (0.58, 0.63).
std::pair<float, float> MoveRegionEdge(std::pair<float, float> region, bool minEdge, float t)
{
    if (!minEdge)
    {
        region.second = t;
        if (region.first > t - 0.05f)
        {
            region.first = std::max(t - 0.05f, 0.0f);
            // The pushed edge has reached 0 and can go no further, so the moved one is held at
            // 0.05 or above: t = 0.03 gives (0, 0.05).
            if (region.first == 0.0f)
                region = {0.0f, std::max(t, 0.05f)};
        }
        return region;
    }
    region.first = t;
    if (t > region.second - 0.05f)
    {
        region.second = std::min(t + 0.05f, 1.0f);
        // The mirror case at the top: the moved edge is held at 0.95 or below, so t = 0.97 gives
        // (0.95, 1).
        if (region.second == 1.0f)
            region = {std::min(t, 0.95f), 1.0f};
    }
    return region;
}

void WithHighlightedRegion::AddAttributesToMap(AttributesMap& map)
{
    using C = WithHighlightedRegion;
    map.DefReadWrite<C>("highlight-color", &C::mHighlightColour, AttributeValue(juce::Colour(0xFFFFFF00u)));
    map.DefReadWrite<C>("highlight-edit-range", &C::mEditRange, AttributeValue(true));
}

// Reads the highlight's set-up. The region parameter is required and has to hold exactly two
// floats; the on, edit and hover parameters are optional.
void WithHighlightedRegion::SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                          SParameterAttribute& parameters)
{
    ISlider& slider = *GetSlider();
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    mHighlightColour = ReadColour(node, style, "highlight-color", shared, mHighlightColour);
    mEditRange = ReadBool(node, style, "highlight-edit-range", shared, true);
    mRegionIndex = ParamTitleIndex(parameters, "highlighted-region");
    if (mRegionIndex < 0)
        throw CException("WithHighlightedRegion: Can't find highlighted-region parameter for component " + name,
                         __FILE__, __LINE__);
    auto* region = slider.GetParameterController(slider.GetParamIdFromIdx(mRegionIndex));
    if (!region->IsDataParameter() || region->GetValueData().size() != 8)
        throw CException("WithHighlightedRegion: highlighted-region parameter must be a data of size 8. "
                         "(min value & max value)" +
                             name,
                         __FILE__, __LINE__);
    // These three stay at -1 when absent, and the tests below give each absence its meaning.
    mOnIndex = ParamTitleIndex(parameters, "highlight-on");
    mEditIndex = ParamTitleIndex(parameters, "highlight-edit");
    mHoverIndex = ParamTitleIndex(parameters, "highlight-hover");
    mHasHighlightSignal = std::make_unique<boost::signals2::signal<void(bool)>>();
    slider.RegisterSignal("HasHighlight", e_void_int, mHasHighlightSignal.get());
    slider.RegisterSlot<void()>("RemoveHighlight", e_void_void, [this] { RemoveHighlight(); });
    // The cached pair starts from the parameter's present data, so a region that already exists is
    // painted without waiting for a change.
    std::tie(mRegionMin, mRegionMax) = ReadRegion(region->GetValueData());
}

float WithHighlightedRegion::ValueAt(int32_t index)
{
    // The index has to be valid; callers test the optional ones before they come here.
    return GetSlider()->GetNormalizedValue(GetSlider()->GetParamIdFromIdx(index));
}

bool WithHighlightedRegion::IsHovered()
{
    return mHoverIndex >= 0 && ValueAt(mHoverIndex) != 0.0f;
}

bool WithHighlightedRegion::IsEditable()
{
    // Editing needs a highlight that is on or hovered, and an edit parameter above 0.5. Without an
    // edit parameter the region cannot be edited.
    const bool on = mOnIndex < 0 || ValueAt(mOnIndex) > 0.5f || (mHoverIndex >= 0 && ValueAt(mHoverIndex) > 0.5f);
    return on && mEditIndex >= 0 && ValueAt(mEditIndex) > 0.5f;
}

bool WithHighlightedRegion::IsShown()
{
    // Without an "on" parameter the region counts as shown; otherwise either the on or the hover
    // parameter has to be above 0.5.
    return mOnIndex < 0 || ValueAt(mOnIndex) > 0.5f || (mHoverIndex >= 0 && ValueAt(mHoverIndex) > 0.5f);
}

uint32_t WithHighlightedRegion::GetHighlightParamId()
{
    return GetSlider()->GetParamIdFromIdx(mRegionIndex);
}

// Stores the region in the cache before writing it out, so a change notification caused by the
// write finds equal values in OnParamChanged and does not repaint a second time.
void WithHighlightedRegion::WriteRegion(std::pair<float, float> region)
{
    ISlider& slider = *GetSlider();
    std::tie(mRegionMin, mRegionMax) = region;
    uint8_t bytes[8];
    std::memcpy(bytes, &region.first, 4);
    std::memcpy(bytes + 4, &region.second, 4);
    slider.SetValueData(GetHighlightParamId(), bytes, sizeof(bytes), true);
    slider.repaint();
}

void WithHighlightedRegion::AddHighlight()
{
    // A region that exists is kept; adding does not reset what the user has drawn.
    if (HasRegion())
        return;
    const auto region = DefaultRegion(GetSlider()->GetNormalizedValue(GetSlider()->GetParamIdToPaint()));
    if (region != std::pair{mRegionMin, mRegionMax})
        WriteRegion(region);
}

void WithHighlightedRegion::RemoveHighlight()
{
    // Removal writes the (-1, -1) marker, and does so only when there is something to remove.
    if (HasRegion())
        WriteRegion({-1.0f, -1.0f});
}

void WithHighlightedRegion::SendHasHighlight(bool has)
{
    // Listeners hear about changes of state only, however often this is called.
    if (has == mHasHighlight)
        return;
    mHasHighlight = has;
    if (mHasHighlightSignal)
        (*mHasHighlightSignal)(has);
}

// Follows four parameters: the region itself updates the cached pair, while on, hover and edit
// change how it is drawn. Each of them also leads to the signal being worked out again.
void WithHighlightedRegion::OnParamChanged(uint32_t paramId)
{
    ISlider& slider = *GetSlider();
    // A notification without a parameter is dropped before any comparison, as an unbound index
    // could resolve to the same id.
    if (paramId == DeclarativeUI::IViewControlled::kNoParam)
        return;
    const uint32_t regionId = GetHighlightParamId();
    if (paramId == regionId)
    {
        const auto region = ReadRegion(slider.GetParameterController(regionId)->GetValueData());
        if (region != std::pair{mRegionMin, mRegionMax})
        {
            std::tie(mRegionMin, mRegionMax) = region;
            slider.repaint();
        }
    }
    else if ((mOnIndex >= 0 && paramId == slider.GetParamIdFromIdx(mOnIndex)) ||
             (mHoverIndex >= 0 && paramId == slider.GetParamIdFromIdx(mHoverIndex)) ||
             (mEditIndex >= 0 && paramId == slider.GetParamIdFromIdx(mEditIndex)))
        slider.repaint();
    else
        return;
    // A region that is neither hovered nor editable is reported as absent, even if the parameter
    // still holds one.
    if (!IsHovered() && !IsEditable())
    {
        if (mHasHighlight)
            SendHasHighlight(false);
        return;
    }
    // Asks the parameter's data and not the cache, comparing it with the marker for "no region".
    SendHasHighlight(ReadRegion(slider.GetParameterController(regionId)->GetValueData()) !=
                     std::pair{-1.0f, -1.0f});
}

void WithHighlightedRegion::Paint(juce::Graphics& g)
{
    if (!HasRegion() || !IsShown())
        return;
    // The order of the two flags is fixed: editable first, hovered second.
    const bool flags[2] = {IsEditable(), IsHovered()};
    GetSlider()->PaintValueRegion(g, mHighlightColour, juce::Colours::transparentWhite, flags, mRegionMin, mRegionMax);
}

bool WithHighlightedRegion::HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId)
{
    ISlider& slider = *GetSlider();
    // The slider works normally unless range editing is on and an editable region exists. An event
    // already redirected to another parameter is left alone too.
    if (!mEditRange || paramId != slider.GetParamIdToPaint() || !HasRegion() || !IsEditable())
        return false;
    const uint32_t regionId = GetHighlightParamId();
    // Shift, control or the right button selects the lower edge, a plain press the upper one.
    const bool minEdge = (event.mods.getRawFlags() & 0x23) != 0;
    switch (kind)
    {
        case kFeatureDown:
            // The drag starts from the chosen edge's value, so the first movement continues from
            // where that edge stands.
            slider.StartDrag(event, regionId, minEdge ? mRegionMin : mRegionMax);
            mDragMinEdge = minEdge;
            return true;
        case kFeatureDrag:
        case kFeatureWheelDrag:
        {
            // The modifier may change in the middle of a drag. The comparison with the edge used
            // last tells MouseDrag about the swap and hands it the new edge's value.
            const float t = slider.MouseDrag(event, regionId, false, minEdge != mDragMinEdge,
                                             minEdge ? mRegionMin : mRegionMax, 0.004f);
            mDragMinEdge = minEdge;
            const auto region = MoveRegionEdge({mRegionMin, mRegionMax}, minEdge, t);
            // Unchanged regions are not written, so a drag held against a limit sends no data.
            if (region != std::pair{mRegionMin, mRegionMax})
                WriteRegion(region);
            return true;
        }
        case kFeatureDoubleClick:
        {
            // A double click places a new region at the painted value and replaces the present
            // one.
            const auto region = DoubleClickRegion(slider.GetNormalizedValue(slider.GetParamIdToPaint()));
            if (region != std::pair{mRegionMin, mRegionMax})
                WriteRegion(region);
            return true;
        }
        // These events are not handled here; changing the id makes whatever follows act on the
        // region's parameter, the one the drag was started for.
        case kFeatureUp:
        case kFeatureMove:
            paramId = regionId;
            return false;
        default:
            return false;
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
