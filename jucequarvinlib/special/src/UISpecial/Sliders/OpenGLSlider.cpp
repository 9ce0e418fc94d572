/*
 * Draws a rotary knob as a list of ring bands, filled either with juce paths or with
 * fixed-function OpenGL calls. Bands turns the value, the bipolar flag and the colours into shapes
 * measured in component widths, and both routes only scale and fill that list, so they share one
 * geometry. PaintsInSoftware picks the route: paint and RenderOpenGLWithinParentContext test it in
 * opposite senses. Create reads the look from the node and its style, builds the knob and gives
 * the caller ownership of it.
 */
#include "UISpecial/Sliders/OpenGLSlider.h"

#include "OpenGL/OpenGLGraphicalUtility.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Midi/MidiAssignable.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace OpenGLKnobModel
{
namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
const juce::Colour kBody(0xFF252525u);
const juce::Colour kGap(0xFF373737u);
}  // namespace

// The travel is 300 degrees, so v = 0.5 lands on 3 pi / 2, the angle the bipolar arcs start from.
// The result goes past 2 pi near the top of the range and isn't wrapped, which keeps a larger
// value at a larger angle.
float Angle(float v)
{
    return 2.0f * kPi / 3.0f + v * 5.0f * kPi / 3.0f;
}

std::vector<SBand> Bands(float v, bool bipolar, juce::Colour disc, juce::Colour tint)
{
    juce::Colour body = kBody;
    juce::Colour gap = kGap;
    // An alpha of zero means no tint. Otherwise the tint's own alpha is dropped first, so a
    // translucent overlay colour doesn't make the knob translucent as well.
    if (tint.getAlpha() != 0)
    {
        const juce::Colour opaque = tint.withAlpha(uint8_t(0xFF));
        body = body.interpolatedWith(opaque, 0.5f);
        gap = gap.interpolatedWith(opaque, 0.5f);
        disc = disc.interpolatedWith(opaque, 0.5f);
    }
    const float a = Angle(v);
    // Both coordinates are fractions of the width, the y one too, so the knob stays round in a
    // component that isn't square.
    const juce::Point<float> m(0.5f, 137.0f / 256.0f);
    std::vector<SBand> bands;
    bands.push_back({40, body, body, m, 25.0f / 128.0f, 47.0f / 128.0f, 0.0f, 2.0f * kPi});
    // Covers 60 to 120 degrees, the sixth of the circle that Angle never reaches. It must follow
    // the full body ring, which would otherwise hide it.
    bands.push_back({40, gap, gap, m, 25.0f / 128.0f, 47.0f / 128.0f, kPi / 3.0f, 2.0f * kPi / 3.0f});
    bands.push_back({15, disc, disc, {63.0f / 256.0f, 235.0f / 256.0f}, 1.0f / 32.0f, 0.0f, 0.0f, 2.0f * kPi});
    bands.push_back({15, disc, disc, {193.0f / 256.0f, 235.0f / 256.0f}, 1.0f / 32.0f, 0.0f, 0.0f, 2.0f * kPi});
    const juce::Colour inner = disc.interpolatedWith(body, 0.7f);
    const auto arc = [&](float from, float to) {
        bands.push_back({40, body, inner, m, 75.0f / 256.0f, 41.0f / 128.0f, from, to});
        bands.push_back({40, disc, disc, m, 41.0f / 128.0f, 47.0f / 128.0f, from, to});
    };
    if (!bipolar)
        arc(2.0f * kPi / 3.0f, a);
    else
    {
        // The ends are given in rising order on either side, because PaintBands skips a band whose
        // a0 isn't below a1. For v = 0.25 the arc runs from 195 to 270 degrees; at exactly 0.5
        // there is none.
        if (v < 0.5f)
            arc(a, 3.0f * kPi / 2.0f);
        else if (v > 0.5f)
            arc(3.0f * kPi / 2.0f, a);
        bands.push_back({15, disc, disc, {0.5f, 5.0f / 128.0f}, 1.0f / 32.0f, 0.0f, 0.0f, 2.0f * kPi});
    }
    // The pointer is 7.2 degrees wide and slides across its own angle with v, so it stays inside
    // the travel: 120 to 127.2 degrees at 0, and 412.8 to 420 at 1.
    bands.push_back({2, disc, disc, m, 65.0f / 256.0f, 47.0f / 128.0f, a - v * 2.0f * kPi / 50.0f,
                     a + (1.0f - v) * 2.0f * kPi / 50.0f});
    return bands;
}

void PaintBands(juce::Graphics& g, const std::vector<SBand>& bands, float w, float h)
{
    for (const auto& band : bands)
    {
        // Written as a negated comparison so that NaN angles are skipped too, along with empty
        // arcs such as the unipolar one at v = 0.
        if (!(band.a0 < band.a1) || band.segments <= 0)
            continue;
        const juce::Point<float> centre(band.centre.x * w, h - band.centre.y * w);
        const float r1 = band.r1 * w;
        const float r2 = band.r2 * w;
        const auto at = [&](float angle, float radius) {
            return centre + juce::Point<float>(radius * std::cos(angle), -radius * std::sin(angle));
        };
        juce::Path path;
        const float step = (band.a1 - band.a0) / static_cast<float>(band.segments);
        path.startNewSubPath(at(band.a0, r1));
        for (int k = 1; k <= band.segments; ++k)
            path.lineTo(at(band.a0 + static_cast<float>(k) * step, r1));
        // Goes back along r2 in the opposite direction so the outline closes into a band. With r2
        // = 0 these points all fall on the centre and the shape becomes a filled disc.
        for (int k = band.segments; k >= 0; --k)
            path.lineTo(at(band.a0 + static_cast<float>(k) * step, r2));
        path.closeSubPath();
        const float outer = std::max(r1, r2);
        // The test on outer also protects the division by it below.
        if (band.c1 == band.c2 || !(outer > 0.0f))
            g.setColour(band.c1);
        else
        {
            // A radial gradient runs from the centre outwards, so the colour of the smaller radius
            // has to come first, whichever of r1 and r2 that is.
            const bool inward = r1 > r2;
            juce::ColourGradient gradient(inward ? band.c2 : band.c1, centre, inward ? band.c1 : band.c2,
                                          centre.translated(outer, 0.0f), true);
            // Holds the first colour up to the band's inner edge. For the value arc that edge is
            // at 75/82, about 0.91 of the outer radius; without the stop, most of the colour
            // change would fall inside the hole.
            const float inner = std::min(r1, r2) / outer;
            if (inner > 0.0f)
                gradient.addColour(inner, inward ? band.c2 : band.c1);
            g.setGradientFill(gradient);
        }
        g.fillPath(path);
    }
}
}  // namespace OpenGLKnobModel

OpenGLSlider::OpenGLSlider(const std::string& name, const SSliderAttribute& record,
                           const SOpenGLSliderAttribute& attributes, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids)
    : Slider(name, record, generator, ids), SOpenGLSliderAttribute(attributes), mReverse(record.reverse)
{
    SetOpenGLRendered(true);
}

OpenGLSlider* OpenGLSlider::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SSliderAttribute record = GetSliderAttribute(node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    SOpenGLSliderAttribute attributes;
    if (const auto* disc = Utils::GetAttribute("disc_color", node, style))
        attributes.disc = AColour::GetColourFromAttribute(disc, StyleAttributes::StyleContextOf(shared));
    if (const auto* bipolar = Utils::GetAttribute("bipolar", node, style))
    {
        const double value = Utils::EvaluateAttribute(bipolar, shared.numericConstants);
        // A result that isn't finite counts as false.
        attributes.bipolar = std::isfinite(value) && value != 0.0;
    }
    std::vector<uint32_t> ids = parameters.paramIds;
    // Keeps at least one id in the list, since DisplayedValue reads index 0.
    if (ids.empty())
        ids.push_back(parameters.paramId);
    auto knob = std::make_unique<OpenGLSlider>(name, record, attributes, shared.generator, ids);
    knob->InitMidiAssignables(shared.midiAssignmentManager, knob.get());
    // Registered last: the registrar keeps the pointer, and a throw above deletes the knob.
    if (shared.paramTooltipRegistrar != nullptr && parameters.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(knob.get(), knob.get(), node, shared);
    return knob.release();
}

float OpenGLSlider::DisplayedValue()
{
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(0));
    if (controller == nullptr)
        return 0.0f;
    const float v = controller->GetValue();
    return PositionOf(std::isfinite(v) ? v : 0.0f, controller->GetNbDiscreteValues(), mReverse);
}

void OpenGLSlider::UpdateViewFromModel(uint32_t paramId)
{
    Slider::UpdateViewFromModel(paramId);
    repaint();
}

void OpenGLSlider::SetValueFromGui(float position)
{
    Slider::SetValueFromGui(position);
}

void OpenGLSlider::paint(juce::Graphics& g)
{
    Slider::paint(g);
    if (!PaintsInSoftware())
        return;
    MidiAssignable* overlay = GetMidiOverlay();
    // Without an overlay the colour is 0, whose zero alpha Bands takes as no tint.
    const juce::Colour tint(overlay != nullptr ? overlay->GetOverlayColour() : 0u);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    OpenGLKnobModel::PaintBands(g, OpenGLKnobModel::Bands(std::clamp(DisplayedValue(), 0.0f, 1.0f), bipolar, disc, tint),
                                w, h);
    if (overlay != nullptr && overlay->IsSelectionFrameShown() && overlay->IsAssignModeActive() && isEnabled())
    {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 2);
    }
}

void OpenGLSlider::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    if (PaintsInSoftware())
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float v = std::clamp(DisplayedValue(), 0.0f, 1.0f);
    MidiAssignable* overlay = GetMidiOverlay();
    const juce::Colour tint(overlay != nullptr ? overlay->GetOverlayColour() : 0u);

    // The context belongs to the parent, so both matrices are saved here and popped at the end,
    // each under its own mode. The projection puts the origin at the bottom left with y upwards,
    // as the bands expect, and one unit is one component pixel.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (const auto& band : OpenGLKnobModel::Bands(v, bipolar, disc, tint))
        OpenGLGraphicalUtility::FillArcBand(static_cast<size_t>(band.segments), band.c1, band.c2,
                                            {band.centre.x * w, band.centre.y * w}, band.r1 * w, band.r2 * w,
                                            band.a0, band.a1);
    if (overlay != nullptr && overlay->IsSelectionFrameShown() && overlay->IsAssignModeActive() && isEnabled())
    {
        // The outline keeps its width in interface pixels when the editor is scaled.
        const float scale = GetGlobalScale();
        // The line is centred on the component's edge, so half of it lies inside: at scale 1 that
        // is the 2 pixels paint uses for its frame.
        glLineWidth(4.0f * (std::isfinite(scale) && scale > 0.0f ? scale : 1.0f));
        OpenGLGraphicalUtility::SetColour(juce::Colours::black);
        glBegin(GL_LINE_LOOP);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, h);
        glVertex2f(w, h);
        glVertex2f(w, 0.0f);
        glEnd();
        // Line width is context state and would carry over to whatever is drawn next.
        glLineWidth(1.0f);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
