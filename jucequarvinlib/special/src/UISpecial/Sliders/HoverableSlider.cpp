/*
 * Draws a slider from one of two pictures and switches between them as the mouse enters and
 * leaves. Create loads both pictures, sizes the widget to the wider one and hands over the
 * finished slider. After that the mouse handlers change only the current image key and ask for a
 * repaint, and painting looks the picture up by that key, places it and shrinks it first when it
 * is far too large. The shrunken copy is kept between paints, so painting changes members too.
 */
#include "UISpecial/Sliders/HoverableSlider.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Midi/MidiAssignable.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

HoverableSlider::HoverableSlider(const std::string& name, const SSliderAttribute& record,
                                 IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : Slider(name, record, generator, paramIds)
{
}

SmartComponent* HoverableSlider::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SSliderAttribute record = GetSliderAttribute(node, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    // A slider bound to a single parameter may bring an empty list, so its one id becomes the list
    // the constructor receives.
    if (ids.empty())
        ids.push_back(parameters.paramId);
    // Held by a unique_ptr until the end, so that a throw for a missing picture or attribute
    // destroys the half-built slider.
    auto slider = std::make_unique<HoverableSlider>(name, record, shared.generator, ids);
    slider->LoadImages();
    if (record.image.empty() || !slider->SetImage(kImageKey, record.image))
        throw CException("Can't find image strip " + record.image + " for slider " + name,
                         "jucequarvinlib/src/widgets/HoverableSlider", __LINE__);
    slider->InitMidiAssignables(shared.midiAssignmentManager, slider.get());

    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto* hover = Utils::GetAttribute(kHoverImageKey, node, style);
    if (hover == nullptr)
        throw CException(std::string("Attribute (") + kHoverImageKey + ") required not defined", "Create", __LINE__);
    const std::string hoverName = ReplaceConstants(Utils::AttributeText(hover), shared.stringConstants);
    slider->LoadImage(kHoverImageKey, hoverName, true);
    if (const auto* radius = Utils::GetAttribute("hit-radius", node, style))
        slider->mHitRadius = ParseHitRadius(Utils::AttributeText(radius));

    int imageWidth = 0, imageHeight = 0, hoverWidth = 0, hoverHeight = 0;
    slider->GetImageSize(kImageKey, imageWidth, imageHeight);
    slider->GetImageSize(kHoverImageKey, hoverWidth, hoverHeight);
    // The strip sized the slider to its frame; the wider picture decides.
    slider->setSize(0, 0);
    slider->AdjustSizeToImage(imageWidth > hoverWidth ? kImageKey : kHoverImageKey);
    // Registered last: the registrar keeps the pointer, and a throw above deletes the slider.
    if (shared.paramTooltipRegistrar != nullptr && parameters.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(slider.get(), slider.get(), node, shared);
    // Ownership passes to the caller here.
    return slider.release();
}

float HoverableSlider::ParseHitRadius(const std::string& text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are consumed by hand
    // before it runs.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double value = 0.0;
    const char* first = text.data() + i;
    // The fixed format stops at an exponent: "1e3" reads as 1 and the rest is ignored as trailing
    // text.
    const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 1.0f;
    const double signedValue = negative ? -value : value;
    // The upper bound keeps the narrowing to float within range; larger values fall back to 1 just
    // as zero and negative ones do.
    return signedValue > 0.0 && signedValue <= 1e30 ? static_cast<float>(signedValue) : 1.0f;
}

juce::Rectangle<int> HoverableSlider::Destination(bool hovered, int imageWidth, int hoverWidth, int width, int height)
{
    // Without a hover picture there is nothing to be relative to: whole widget.
    if (hovered || hoverWidth <= 0)
        return {0, 0, width, height};
    // The ratio of the widths scales the height as well. An 80 pixel picture beside a 100 pixel
    // hover picture gives m = 0.8 and o = 0.1, so a 100 x 100 widget draws it at 10, 10 with size
    // 80 x 80.
    const double m = static_cast<double>(imageWidth) / static_cast<double>(hoverWidth);
    const double o = 0.5 - m / 2.0;
    // Truncation with a little slack, so 0.1 × 100 lands on 10, not 9.
    const auto cut = [](double v) { return static_cast<int>(std::clamp(std::trunc(v + (v >= 0 ? 1e-6 : -1e-6)), -1e9, 1e9)); };
    return {cut(o * width), cut(o * height), cut(m * width), cut(m * height)};
}

bool HoverableSlider::InDisc(int x, int y, int width, int height, float hitRadius)
{
    const double dx = x - width / 2.0;
    const double dy = y - height / 2.0;
    const double r = width / 2.0;
    // The factor applies to the square: for a width of 100, a hitRadius of 0.25 gives 625, a disc
    // of radius 25 rather than 12.5. The radius comes from the width even when the height differs,
    // and points exactly on the rim are outside.
    return dx * dx + dy * dy < r * r * static_cast<double>(hitRadius);
}

void HoverableSlider::mouseEnter(const juce::MouseEvent&)
{
    mCurrentImage = kHoverImageKey;
    repaint();
}

void HoverableSlider::mouseExit(const juce::MouseEvent&)
{
    mCurrentImage = kImageKey;
    repaint();
}

bool HoverableSlider::hitTest(int x, int y)
{
    // JUCE decides from this test whether the mouse is over the component, so the disc also
    // governs when the hover picture appears. The base test can still reject a point inside the
    // disc.
    return InDisc(x, y, getWidth(), getHeight(), mHitRadius) && Slider::hitTest(x, y);
}

void HoverableSlider::paint(juce::Graphics& g)
{
    // The slider's own drawing is replaced by the two pictures.
    SmartComponent::paint(g);
}

juce::Image HoverableSlider::GetPicture(const std::string& key) const
{
    const juce::Image& image = GetImage(key);
    if (image.isValid())
        return image;
    // Frame 1 is preferred and frame 0 is the fallback; when neither exists the caller gets an
    // invalid image and must check for it.
    juce::Image frame = GetStripFrame(key, 1);
    return frame.isValid() ? frame : GetStripFrame(key, 0);
}

juce::Image HoverableSlider::AreaAveraged(const juce::Image& source, int width, int height)
{
    // Averaging only makes sense when shrinking, so a target larger in either direction gets the
    // source back unchanged, as does an empty target.
    if (!source.isValid() || width <= 0 || height <= 0 || width > source.getWidth() || height > source.getHeight())
        return source;
    // The pixel loop casts to PixelARGB, which is only right for this format.
    const juce::Image from = source.convertedToFormat(juce::Image::ARGB);
    juce::Image to(juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData in(from, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(to, juce::Image::BitmapData::writeOnly);
    // Source pixels per target pixel, usually a fraction. Going from 10 to 4 columns gives 2.5, so
    // target column 1 covers 2.5 to 5.0: half of source column 2 and all of columns 3 and 4.
    const double sx = static_cast<double>(from.getWidth()) / width;
    const double sy = static_cast<double>(from.getHeight()) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Each source pixel weighs by the share of it the target pixel covers.
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            double total = 0.0;
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            // The limit on the image height matters because rounding can push the last y1 slightly
            // past the edge, and ceil would then reach a row that does not exist. The columns are
            // limited the same way.
            for (int j = static_cast<int>(y0); j < std::min(from.getHeight(), static_cast<int>(std::ceil(y1))); ++j)
            {
                const double wy = std::min<double>(j + 1, y1) - std::max<double>(j, y0);
                for (int i = static_cast<int>(x0); i < std::min(from.getWidth(), static_cast<int>(std::ceil(x1))); ++i)
                {
                    const double w = wy * (std::min<double>(i + 1, x1) - std::max<double>(i, x0));
                    // Premultiplied, as the image holds it: transparent pixels add no colour.
                    const auto* p = reinterpret_cast<const juce::PixelARGB*>(in.getPixelPointer(i, j));
                    sum[0] += w * p->getAlpha();
                    sum[1] += w * p->getRed();
                    sum[2] += w * p->getGreen();
                    sum[3] += w * p->getBlue();
                    total += w;
                }
            }
            const auto channel = [total](double v) {
                return static_cast<juce::uint8>(std::clamp(std::lround(total > 0.0 ? v / total : 0.0), 0l, 255l));
            };
            auto* p = reinterpret_cast<juce::PixelARGB*>(out.getPixelPointer(x, y));
            // The averages are still premultiplied and setARGB stores them as they are, so no
            // further multiplication by alpha may be added.
            p->setARGB(channel(sum[0]), channel(sum[1]), channel(sum[2]), channel(sum[3]));
        }
    return to;
}

juce::Image HoverableSlider::Fitted(const juce::Image& image, juce::Rectangle<int> dest, float pixelScale)
{
    // The size is in physical pixels, so a display scale of 2 doubles it and the picture is shrunk
    // less.
    const int width = static_cast<int>(std::lround(std::clamp(dest.getWidth() * pixelScale, 0.0f, 4096.0f)));
    const int height = static_cast<int>(std::lround(std::clamp(dest.getHeight() * pixelScale, 0.0f, 4096.0f)));
    // Down to half its size, sampling keeps every line of the picture.
    if (width * 2 >= image.getWidth() || height * 2 >= image.getHeight())
        return image;
    // Image comparison checks for the same shared pixel data, not equal contents, so it is cheap
    // on every paint. Keeping the source in a member also holds that data alive, so a new picture
    // cannot be mistaken for it. Only one result is kept.
    if (mFittedSource != image || mFitted.getWidth() != width || mFitted.getHeight() != height)
    {
        mFitted = AreaAveraged(image, width, height);
        mFittedSource = image;
    }
    return mFitted;
}

void HoverableSlider::PaintSmartComponent(juce::Graphics& g)
{
    const juce::Image picture = GetPicture(mCurrentImage);
    if (!picture.isValid())
        return;
    // Needed in the normal state too, because its width sets the scale of the normal picture.
    const juce::Image hover = GetPicture(kHoverImageKey);
    const bool hovered = mCurrentImage == kHoverImageKey;
    // Uses the width of the original picture; the fitted copy would distort the ratio.
    const auto dest = Destination(hovered, picture.getWidth(), hover.isValid() ? hover.getWidth() : 0, getWidth(),
                                  getHeight());
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Image image = std::isfinite(pixelScale) && pixelScale > 0.0f ? Fitted(picture, dest, pixelScale) : picture;
    // With fill set, JUCE uses the picture's alpha as a mask and paints the current brush through
    // it, so a tint follows the knob's shape.
    const auto draw = [&](bool fill) {
        g.drawImage(image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, 0, image.getWidth(),
                    image.getHeight(), fill);
    };
    draw(false);
    // This pass uses whatever brush is current once PaintOverlay has returned true, so no colour
    // may be set in between.
    if (const MidiAssignable* overlay = GetMidiOverlay(); overlay != nullptr && overlay->PaintOverlay(g))
        draw(true);
    // The foreground tint goes on last, over any MIDI tint; a fully transparent colour leaves the
    // picture as it was.
    g.setColour(juce::Colour(GetForegroundColour()));
    draw(true);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
