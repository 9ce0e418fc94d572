/*
 * Picks one frame of an image strip from a parameter's normalized value and paints it, optionally
 * with a marker from a second strip, while a derived view paints an item's text as glyph frames.
 * Attribute loading has to come first: it settles the frame count, registers the images and builds
 * the optional mapping table. Model updates then turn the value into a cached 1-based frame number
 * and ask for a repaint only when that number moves. Painting and hit testing read the cached
 * number, not the value. The digit view skips the cache and takes its text from the controller at
 * paint time.
 */
#include "UISliders/ImageSlider.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "Widgets/Slider.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"
#include "math/mapping/TablePotardMapping.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// The frame count of an "image-nb" style attribute, else from the strip's
// name ("knob_64.png"); neither is the missing-attribute error.
int32_t FrameCount(const xml_tools::Node* node, const xml_tools::Node* style, const char* attribute,
                   const std::string& path, const std::string& sliderName, const SShared& shared)
{
    // The -1 default marks an absent attribute, so an explicit -1 in the XML also falls back to
    // the count in the file name.
    const int32_t given = GetBoundedAttribute<int32_t>(attribute, node, style, -1, shared.numericConstants, std::numeric_limits<int32_t>::max());
    if (given != -1)
        return given;
    const int count = Slider::ImageCountFromName(path);
    if (count < 0)
        ThrowAttributeMissing(__FILE__, __LINE__, attribute, sliderName);
    return count;
}

// Inserts the frame number 1 before the extension: "skins/knob.png" becomes "skins/knob1.png". A
// dot that belongs to a folder is not an extension, so "skins.v2/knob" becomes "skins.v2/knob1".
std::string FirstFrameName(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "1";
    return path.substr(0, dot) + "1" + path.substr(dot);
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------

int32_t FrameIndexOf(float value, int32_t count, const MappingTools::TablePotardMapping* table)
{
    // With no frames there is no valid index to clamp to, so the answer is frame 1.
    if (count < 1)
        return 1;
    const float mapped = table ? table->Map(value) : value;
    // The upper clamp matters at full scale: with 64 frames, 0.5 gives index 32 and frame 33,
    // while 1.0 gives 64, which is cut to 63 and so frame 64. Negative values end up on frame 1.
    const int32_t index = std::min(SaturatingCast<int32_t>(static_cast<float>(count) * mapped), count - 1);
    return index < 0 ? 1 : index + 1;
}

// Works like FrameIndexOf without a table, but treats extreme products differently. With 10
// frames, a value of 2.0 gives 20 and clamps to frame 10, whereas a product outside int32, or one
// that is not finite, becomes the lowest int32 and so frame 1. The range test must precede the
// cast, because converting an unrepresentable double to an integer is undefined. The count must be
// at least 1, which PaintValueMarker checks before calling.
int32_t MarkerFrameOf(float value, int32_t count)
{
    const double product = static_cast<double>(count) * value;
    const bool representable = std::isfinite(product) && product >= std::numeric_limits<int32_t>::min() &&
                               product <= std::numeric_limits<int32_t>::max();
    const int32_t index =
        std::min(representable ? static_cast<int32_t>(product) : std::numeric_limits<int32_t>::min(), count - 1);
    return index < 0 ? 1 : index + 1;
}

std::unique_ptr<MappingTools::TablePotardMapping> MakeImageMappingTable(const std::vector<float>& values,
                                                                       const std::string& sliderName)
{
    // One breakpoint has no segment to interpolate in.
    if (values.size() < 2)
        throw CException("Can't read attribute image-mapping-table (needs at least 2 values) for slider " + sliderName,
                         __FILE__, __LINE__);
    // NaN has to be caught here, because each comparison with it is false and it would slip
    // through the bounds test further down.
    for (const float value : values)
        if (!std::isfinite(value))
            throw CException("Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider " +
                                 sliderName,
                             __FILE__, __LINE__);
    std::unique_ptr<MappingTools::TablePotardMapping> table;
    try
    {
        // The mapping class reports bad breakpoints as std::invalid_argument. It is rethrown as
        // CException so that callers meet one exception type.
        table = std::make_unique<MappingTools::TablePotardMapping>(std::vector<float>(values));
    }
    catch (const std::invalid_argument& error)
    {
        throw CException(error.what(), __FILE__, __LINE__);
    }
    // Looking at the two ends is enough because the breakpoints are strictly increasing, so the
    // inner ones lie between them.
    if (table->mTable.front() < 0.0f || table->mTable.back() > 1.0f)
        throw CException("Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider " +
                             sliderName,
                         __FILE__, __LINE__);
    return table;
}

// Turns text into frame numbers, where a digit's frame number is the digit itself, 10 is the minus
// sign and 11 stands in the sign slot otherwise. "-12" gives {10, 1, 2}, "7" gives {11, 0, 7} with
// a padded zero, and "-" alone gives {10, -1, -1}. Characters after the second one are ignored, so
// "123" shows as 12.
std::array<int32_t, 3> DigitGlyphs(const std::string& text)
{
    if (text.empty())
        return {-1, -1, -1};
    // Zero shows its digits as every other value does: frame 10 is the
    // minus sign, and a musician reads a lone sign as no value at all.
    const bool negative = text[0] == '-';
    const std::size_t k = negative ? 1 : 0;
    const int32_t sign = negative ? 10 : 11;
    // No check for a digit is made: in "+5" the plus sign maps to 43 - 48 = -5, and Frame returns
    // an invalid image for negative numbers, so that slot stays blank.
    const auto digit = [](char c) { return static_cast<int32_t>(static_cast<unsigned char>(c)) - 48; };
    if (k >= text.size())
        return {sign, -1, -1};
    if (k + 1 >= text.size())
        return {sign, 0, digit(text[k])};
    return {sign, digit(text[k]), digit(text[k + 1])};
}

// ---- Image strip view ---------------------------------------------------------------------------

ImageSlider::ImageSlider(const std::string& name, const ISliderAttribute& record,
                         IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : ISlider(name, record, generator, ids)
{
}

// Defined here because the header only forward-declares TablePotardMapping, and the unique_ptr
// member needs the complete type to delete it.
ImageSlider::~ImageSlider() = default;

const AttributesMap& ImageSlider::GetAttributesMap() const
{
    using C = ImageSlider;
    // Built once, on the first call, and shared by all instances. The qualified ISlider call
    // bypasses virtual dispatch; a virtual call would re-enter this function while its static is
    // still being initialized.
    static const AttributesMap map = [this] {
        AttributesMap m("imageslider", ISlider::GetAttributesMap());
        m.DefReadWrite<C>("image-nb", &C::mImageNb, AttributeValue(int32_t{1}));
        m.DefReadWrite<C>("marker-image-nb", &C::mMarkerImageNb, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("marker-x", &C::mMarkerX, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("marker-y", &C::mMarkerY, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("marker-w", &C::mMarkerW, AttributeValue(int32_t{0}));
        m.DefReadWrite<C>("marker-h", &C::mMarkerH, AttributeValue(int32_t{0}));
        return m;
    }();
    return map;
}

// Loads strips in dependency order and throws when a named strip can't be found. Hover, marker and
// mapping table are optional, and an empty attribute leaves each one out.
void ImageSlider::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string name = getName().toStdString();
    const auto& constants = shared.numericConstants;
    const std::string image = ReplaceConstants(
        Utils::GetMandatoryAttributeString(name, "image", node, style, shared), shared.stringConstants);
    // The count must be known before AdjustSizeToImage runs, since that method uses it to choose
    // between the whole image and the first frame.
    mImageNb = FrameCount(node, style, "image-nb", image, name, shared);
    if (!SetImage("image", image))
        throw CException("Can't find image strip " + image + " for slider " + name, __FILE__, __LINE__);
    AdjustSizeToImage("image");
    const std::string hover = Utils::GetAttributeString("hover-image", node, style, std::string(), shared);
    mHasHoverImage = !hover.empty();
    if (mHasHoverImage && !SetImage("hover-image", hover))
        throw CException("Can't find (hover) image strip " + hover + " for slider " + name, __FILE__, __LINE__);
    const std::string marker = Utils::GetAttributeString("marker-image", node, style, std::string(), shared);
    if (!marker.empty())
    {
        mMarkerImageNb = FrameCount(node, style, "marker-image-nb", marker, name, shared);
        if (!SetImage("marker-image", marker))
            throw CException("Can't find marker image strip " + marker + " for slider " + name, __FILE__, __LINE__);
        mMarkerX = GetBoundedAttribute<int32_t>("marker-x", node, style, 0, constants, std::numeric_limits<int32_t>::max());
        mMarkerY = GetBoundedAttribute<int32_t>("marker-y", node, style, 0, constants, std::numeric_limits<int32_t>::max());
        auto* manager = QuarvinImageManager::GetInstance();
        // The size of the marker's first frame serves as the default for marker-w and marker-h.
        // Reading into locals leaves the members as they were if the file can't be read, and
        // explicit attributes override both cases below.
        int32_t width = mMarkerW;
        int32_t height = mMarkerH;
        if (QuarvinImageManager::ReadImageSize(manager->ResolvePath(FirstFrameName(marker)), width, height))
        {
            mMarkerW = width;
            mMarkerH = height;
        }
        mMarkerW = GetBoundedAttribute<int32_t>("marker-w", node, style, mMarkerW, constants, std::numeric_limits<int32_t>::max());
        mMarkerH = GetBoundedAttribute<int32_t>("marker-h", node, style, mMarkerH, constants, std::numeric_limits<int32_t>::max());
    }
    const std::string table = Utils::GetAttributeString("image-mapping-table", node, style, std::string(), shared);
    if (!table.empty())
    {
        std::vector<float> values;
        std::size_t begin = 0;
        // Splits at commas and evaluates each piece as an expression, so constants may be used.
        // For "0,0.5,1" the last search finds no comma, end is cut to 7, and begin becomes 8,
        // which ends the loop. Because the test is <=, a trailing comma yields one more, empty
        // piece.
        while (begin <= table.size())
        {
            const std::size_t end = std::min(table.find(',', begin), table.size());
            values.push_back(static_cast<float>(ExpressionEvaluator::evaluate(table.substr(begin, end - begin), constants)));
            begin = end + 1;
        }
        mImageMappingTable = MakeImageMappingTable(values, name);
    }
}

// Returns an invalid image when the key has no image or the number is negative, so callers can
// hold a reference and test isValid. The sign test must come before the cast, which would turn -1
// into a huge unsigned frame number.
const juce::Image& ImageSlider::Frame(const char* key, int32_t frame) const
{
    static const juce::Image none;
    if (!HasImage(key) || frame < 0)
        return none;
    return QuarvinImageManager::GetInstance()->GetImageFromStrip(GetImageName(key), static_cast<uint32_t>(frame));
}

int32_t ImageSlider::GetFrameIndex()
{
    const float value = GetNormalizedValue(GetParamIdToPaint());
    return FrameIndexOf(value, mImageNb, mImageMappingTable.get());
}

// Reacts only to the parameter being painted. When the paint index is beyond the bindings, the
// comparison uses kNoParam instead of looking up an id.
void ImageSlider::UpdateViewFromModel(uint32_t paramId)
{
    ISlider::UpdateViewFromModel(paramId);
    const bool validIndex = mParamIdxToPaint < GetBindingCount();
    if (paramId != (validIndex ? GetParamIdToPaint() : kNoParam))
        return;
    if (mImageNb == 0)
    {
        mCurrentFrame = 1;
        repaint();
        return;
    }
    const int32_t frame = GetFrameIndex();
    // Small moves inside one frame cost no repaint: with 64 frames and no table, 0.500 and 0.510
    // both give frame 33. The cached number starts at 0 and computed frames start at 1, so the
    // first update does repaint.
    if (frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

void ImageSlider::SetParamIdxToPaint(std::size_t index)
{
    // The base must store the new index first, because GetFrameIndex reads the value of whichever
    // parameter that index selects.
    ISlider::SetParamIdxToPaint(index);
    const int32_t frame = GetFrameIndex();
    if (frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

// Draws the image, then lays colours over it through its alpha shape: tint, hover, foreground, and
// the disabled colour last. The first pass uses the opacity of the colour already set on g, so
// callers must set a colour before calling. Fully transparent colours are skipped.
void ImageSlider::DrawImageWithOverlays(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                                        juce::Colour tint)
{
    const auto draw = [&](bool mask) {
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                    image.getHeight(), mask);
    };
    draw(false);
    if (tint.getAlpha() != 0)
    {
        g.setColour(tint);
        draw(true);
    }
    if (isEnabled() && GetHoverBackgroundColour().getAlpha() != 0 && IsMouseSourceOver())
    {
        g.setColour(GetHoverBackgroundColour());
        draw(true);
    }
    if (juce::Colour(GetForegroundColour()).getAlpha() != 0)
    {
        g.setColour(juce::Colour(GetForegroundColour()));
        draw(true);
    }
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
    {
        g.setColour(GetDisableColour());
        draw(true);
    }
}

void ImageSlider::PaintSmartComponent(juce::Graphics& g)
{
    if (mImageNb <= 0)
        return;
    g.setColour(juce::Colours::white);
    // The hover strip is indexed with the same frame number, so it needs a frame for each one in
    // the main strip.
    const juce::Image& frame = Frame(mHasHoverImage && mHovered ? "hover-image" : "image", mCurrentFrame);
    if (!frame.isValid())
        return;
    DrawImageWithOverlays(g, frame, getLocalBounds(), LearnTint(GetParamIdToPaint()));
}

// Marker attributes are in unscaled units: marker-x 10 at a length scale of 1.5 lands at 15.
// Painting and repainting share this area, which keeps the invalidated region equal to the drawn
// one.
juce::Rectangle<int> ImageSlider::MarkerArea() const
{
    const float scale = GetLengthScale();
    return {SaturatingCast<int>(mMarkerX * scale), SaturatingCast<int>(mMarkerY * scale),
            SaturatingCast<int>(mMarkerW * scale), SaturatingCast<int>(mMarkerH * scale)};
}

void ImageSlider::PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t, float value)
{
    if (mMarkerImageNb < 1)
        return;
    // This sets the opacity of the first drawing pass, so a translucent colour a makes the marker
    // itself translucent.
    g.setColour(a);
    const juce::Image& frame = Frame("marker-image", MarkerFrameOf(value, mMarkerImageNb));
    if (!frame.isValid())
        return;
    DrawImageWithOverlays(g, frame, MarkerArea(), b);
}

// Both values are ignored, since the marker stays in place and only its frame changes. The area is
// clipped to the component and nothing is requested when no part of it is visible.
void ImageSlider::RepaintValue(float, float)
{
    const auto area = MarkerArea();
    const int left = std::max(0, area.getX());
    const int right = std::min(getWidth(), area.getRight());
    const int top = std::max(0, area.getY());
    const int bottom = std::min(getHeight(), area.getBottom());
    if (right > left && bottom > top)
        repaint(left, top, right - left, bottom - top);
}

// Fills in only the dimensions that are not yet positive: a width of 80 with no height and a 64 by
// 64 frame gives 80 by 64. With two or more frames it measures frame 1 of "image", whatever key
// was passed.
void ImageSlider::AdjustSizeToImage(const std::string& key)
{
    const juce::Image& image = mImageNb < 2 ? GetImage(key) : Frame("image", 1);
    if (!image.isValid())
        return;
    setSize(getWidth() > 0 ? getWidth() : image.getWidth(), getHeight() > 0 ? getHeight() : image.getHeight());
}

// Accepts a point only where the current frame is opaque enough. If the component itself refuses
// clicks, a visible child must first claim the point, and the alpha test still applies after that.
bool ImageSlider::hitTest(int x, int y)
{
    bool allowsClicks = false;
    bool allowsChildClicks = false;
    getInterceptsMouseClicks(allowsClicks, allowsChildClicks);
    if (!allowsClicks)
    {
        bool childHit = false;
        if (allowsChildClicks)
            for (int i = getNumChildComponents(); --i >= 0;)
            {
                auto* child = getChildComponent(i);
                if (child->isVisible() && child->getBounds().contains(x, y) &&
                    child->hitTest(x - child->getX(), y - child->getY()))
                {
                    childHit = true;
                    break;
                }
            }
        if (!childHit)
            return false;
    }
    if (IsAlphaIgnoredInHitTest())
        return true;
    const juce::Image& frame = Frame("image", mCurrentFrame);
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Maps component coordinates to frame pixels: x 50 in a 100 wide view of a 64 wide frame reads
    // column 32. An alpha of 64 or more is a hit. The normal strip is used even while the hover
    // strip is displayed, so the clickable shape does not change on hover.
    const int px = SaturatingCast<int>(std::floor(static_cast<double>(x) * frame.getWidth() / getWidth()));
    const int py = SaturatingCast<int>(std::floor(static_cast<double>(y) * frame.getHeight() / getHeight()));
    return frame.getPixelAt(px, py).getAlpha() > 63;
}

void ImageSlider::mouseEnter(const juce::MouseEvent& event)
{
    // Set before the base call so that the base handler already runs with the new hover state.
    mHovered = true;
    ISlider::mouseEnter(event);
}

void ImageSlider::mouseExit(const juce::MouseEvent& event)
{
    mHovered = false;
    ISlider::mouseExit(event);
}

// ---- Digit view -----------------------------------------------------------------------------------

void ImageTextSlider::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    // Does not run the ImageSlider version, so the count, hover, marker and mapping attributes are
    // not read here. Only the strip is needed.
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string name = getName().toStdString();
    const std::string image = ReplaceConstants(
        Utils::GetMandatoryAttributeString(name, "image", node, style, shared), shared.stringConstants);
    if (!SetImage("image", image))
        throw CException("Can't find image strip " + image + " for slider " + name, __FILE__, __LINE__);
}

void ImageTextSlider::UpdateAfterChildrenLoading()
{
    setMouseCursor(isEnabled() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    // Records how tall a glyph is relative to the view, so glyphs grow with it: a 30 pixel glyph
    // in a 40 pixel view gives 0.75, and 60 pixels after a resize to 80. Without a usable frame or
    // height the ratio keeps its previous value.
    const juce::Image& eleven = Frame("image", 11);
    if (eleven.isValid() && getHeight() > 0)
        mDigitHeightRatio = static_cast<float>(eleven.getHeight()) / static_cast<float>(getHeight());
}

void ImageTextSlider::enablementChanged()
{
    // The cursor chosen at load time depends on the enabled state, so it has to be chosen again
    // here.
    setMouseCursor(isEnabled() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    SmartComponent::enablementChanged();
}

void ImageTextSlider::UpdateViewFromModel(uint32_t paramId)
{
    // Calls ISlider directly and repaints on each matching update, because the displayed text does
    // not depend on the cached frame.
    ISlider::UpdateViewFromModel(paramId);
    const bool validIndex = mParamIdxToPaint < GetBindingCount();
    if (paramId == (validIndex ? GetParamIdToPaint() : kNoParam))
        repaint();
}

void ImageTextSlider::PaintSmartComponent(juce::Graphics& g)
{
    auto* controller = GetParameterController(GetParamIdToPaint());
    if (!controller->IsItemList())
        return;
    const auto& items = controller->GetItemList();
    const int32_t index = controller->GetDiscreteIndex();
    // The index may be out of step with the list, so it is checked before use; an empty item
    // paints nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size() || items[static_cast<std::size_t>(index)].empty())
        return;
    const auto glyphs = DigitGlyphs(items[static_cast<std::size_t>(index)]);
    const int width = getWidth();
    const int height = getHeight();
    const int glyphHeight = SaturatingCast<int>(height * mDigitHeightRatio);
    const int top = (height - glyphHeight) / 2;
    const int margin = static_cast<int>(0.07499999f * width);
    const int band = static_cast<int>(0.85f * width);
    for (std::size_t slot = 0; slot < glyphs.size(); ++slot)
    {
        const juce::Image& glyph = Frame("image", glyphs[slot]);
        if (!glyph.isValid() || glyph.getHeight() <= 0)
            continue;
        const int glyphWidth = glyphHeight * glyph.getWidth() / glyph.getHeight();
        // Aligns the sign left, the middle digit centred and the last digit right within the band.
        // For a width of 100 and glyphs 20 wide, margin is 7 and band 85, giving x positions 7, 39
        // and 72.
        const int x = slot == 0 ? margin : slot == 1 ? margin + (band - glyphWidth) / 2 : margin + band - glyphWidth;
        g.drawImage(glyph, x, top, glyphWidth, glyphHeight, 0, 0, glyph.getWidth(), glyph.getHeight());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
