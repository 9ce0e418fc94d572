#include "UIMeters/Scope/OpenGLOscilloscope.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Meters
{

OpenGLOscilloscope::OpenGLOscilloscope(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& paramIds)
    : Oscilloscope(name, generator, paramIds)
{
    SetOpenGLRendered(true);
}

OpenGLOscilloscope* OpenGLOscilloscope::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    return CreateAs<OpenGLOscilloscope>(node, name, shared);
}

void OpenGLOscilloscope::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
}

OpenGLOscilloscope::Outlines OpenGLOscilloscope::BuildOutlines(const std::vector<float>& columns, int width,
                                                               int height, float zoom, float t)
{
    Outlines o;
    if (width < 2)
        return o;
    const float mid = float(height / 2);
    const auto y = [&](int x) {
        const float v = std::size_t(x) < columns.size() ? columns[std::size_t(x)] : 0.0f;
        const float out = mid + v * zoom * mid;
        return std::isfinite(out) ? out : mid;
    };
    const auto start = [&](float x, float atMid) {
        o.coreUpper.push_back({x, atMid + t});
        o.coreLower.push_back({x, atMid - t});
        o.glowUpper.push_back({x, atMid * 1.1f});
        o.glowLower.push_back({x, atMid * 0.9f});
        o.centre.push_back({x, atMid});
    };
    start(0.0f, mid);
    o.envelopeUpper.push_back({0.0f, mid * 1.3f});
    o.envelopeLower.push_back({0.0f, mid * 0.7f});
    o.envelopeCentre.push_back({0.0f, mid});
    const int group = std::max(1, width / 15);
    float lowest = mid, highest = mid;
    for (int x = 1; x <= width - 2; ++x)
    {
        const float yx = y(x);
        const float dy = y(x + 1) - yx;
        const float n = 1.0f / std::sqrt(1.0f + dy * dy);
        const float fx = float(x);
        o.coreUpper.push_back({fx + n * -dy * t, yx + n * t});
        o.coreLower.push_back({fx - n * -dy * t, yx - n * t});
        o.glowUpper.push_back({fx, yx + 0.1f * mid});
        o.glowLower.push_back({fx, yx - 0.1f * mid});
        o.centre.push_back({fx, yx});
        lowest = std::min(lowest, yx);
        highest = std::max(highest, yx);
        if (x % group == group - 1)
        {
            o.envelopeUpper.push_back({fx, highest + 0.3f * mid});
            o.envelopeLower.push_back({fx, lowest - 0.3f * mid});
            o.envelopeCentre.push_back({fx, yx});
            lowest = highest = yx;
        }
    }
    const float last = float(width - 1);
    o.coreUpper.push_back({last, mid + t});
    o.coreLower.push_back({last, mid - t});
    o.glowUpper.push_back({last, mid * 1.1f});
    o.glowLower.push_back({last, mid * 0.9f});
    o.centre.push_back({last, mid});
    o.envelopeUpper.push_back({last, highest + 0.3f * mid});
    o.envelopeLower.push_back({last, lowest - 0.3f * mid});
    o.envelopeCentre.push_back({last, (highest + lowest) / 2.0f});
    return o;
}

void OpenGLOscilloscope::DrawGradientStrip(const Points& a, juce::Colour outer, const Points& b, juce::Colour inner)
{
    using namespace juce::gl;
    if (a.size() != b.size() || a.size() < 2)
        return;
    const auto colour = [](juce::Colour c) {
        glColor4ub(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
    };
    glBegin(GL_QUAD_STRIP);
    for (std::size_t k = 0; k + 1 < a.size(); ++k)
    {
        colour(outer);
        glVertex2f(a[k + 1].x, a[k + 1].y);
        glVertex2f(a[k].x, a[k].y);
        colour(inner);
        glVertex2f(b[k].x, b[k].y);
        glVertex2f(b[k + 1].x, b[k + 1].y);
    }
    glEnd();
}

void OpenGLOscilloscope::RenderOpenGLWithinParentContext()
{
    const float t = std::max({1.5f, 3.4f * GetGlobalScale()});
    const Outlines o = BuildOutlines(GetModel().Columns(), getWidth(), getHeight(), GetZoom(), t);
    const juce::Colour glow(0xFF000000u | kGlowRgb);
    const auto alpha = [&](uint8_t a) { return glow.withAlpha(a); };
    DrawGradientStrip(o.envelopeUpper, alpha(0), o.envelopeCentre, alpha(0x14));
    DrawGradientStrip(o.envelopeLower, alpha(0), o.envelopeCentre, alpha(0x14));
    DrawGradientStrip(o.glowUpper, alpha(0), o.centre, alpha(0x33));
    DrawGradientStrip(o.glowLower, alpha(0), o.centre, alpha(0x33));
    DrawGradientStrip(o.coreUpper, alpha(0x0D), o.centre, alpha(0xFF));
    DrawGradientStrip(o.coreLower, alpha(0x0D), o.centre, alpha(0xFF));
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
