#include "UIMeters/Scope/OpenGLOscilloscope.h"

#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/RootViews.h"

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

namespace
{
// A tree drawn on its own, without a root view: only the pass draws it.
bool DrawnByOpenGLAlone(DeclarativeUI::SmartComponent& component)
{
    const DeclarativeUI::RenderContext* context = component.FindRenderContext();
    return context != nullptr && dynamic_cast<DeclarativeUI::ViewComp*>(context->GetRoot()) == nullptr;
}

juce::Path Outline(const OpenGLOscilloscope::Points& upper, const OpenGLOscilloscope::Points& lower)
{
    juce::Path path;
    if (upper.empty())
        return path;
    // Sized once: a point is three numbers in a path.
    path.preallocateSpace(static_cast<int>(3 * (upper.size() + lower.size()) + 1));
    path.startNewSubPath(upper.front());
    for (std::size_t k = 1; k < upper.size(); ++k)
        path.lineTo(upper[k]);
    for (std::size_t k = lower.size(); k-- > 0;)
        path.lineTo(lower[k]);
    path.closeSubPath();
    return path;
}
}  // namespace

void OpenGLOscilloscope::PaintSmartComponent(juce::Graphics& g)
{
    // Under the editor's pass the pass drew the background and the trace:
    // anything painted here would lie over them.
    if (DeclarativeUI::OpenGLScreens::DrawnByPass(*this))
        return;
    SmartComponent::PaintSmartComponent(g);
    if (DrawnByOpenGLAlone(*this))
        return;
    // Without the pass (no OpenGL, rendering off, no plain background under
    // the scope) the same glow is painted: envelope and glow as translucent
    // fills, the core as a line with a softer edge.
    const float t = std::max({1.5f, 3.4f * GetGlobalScale()});
    const Outlines o = BuildOutlines(GetModel().Columns(), getWidth(), getHeight(), GetZoom(), t);
    if (o.centre.size() < 2)
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::verticalFlip(float(getHeight())));
    const juce::Colour glow(0xFF000000u | kGlowRgb);
    g.setColour(glow.withAlpha(juce::uint8(0x0A)));
    g.fillPath(Outline(o.envelopeUpper, o.envelopeLower));
    g.setColour(glow.withAlpha(juce::uint8(0x1A)));
    g.fillPath(Outline(o.glowUpper, o.glowLower));
    // The core as the pass draws it, a ribbon along the trace's normals: a
    // filled outline costs a fraction of stroking the line at every frame.
    g.setColour(glow.withAlpha(juce::uint8(0x80)));
    g.fillPath(Outline(o.coreUpper, o.coreLower));
    Points innerUpper(o.centre.size()), innerLower(o.centre.size());
    for (std::size_t k = 0; k < o.centre.size() && k < o.coreUpper.size() && k < o.coreLower.size(); ++k)
    {
        innerUpper[k] = (o.centre[k] + o.coreUpper[k]) * 0.5f;
        innerLower[k] = (o.centre[k] + o.coreLower[k]) * 0.5f;
    }
    g.setColour(glow);
    g.fillPath(Outline(innerUpper, innerLower));
}

OpenGLOscilloscope::Outlines OpenGLOscilloscope::BuildOutlines(const std::vector<float>& columns, int width,
                                                               int height, float zoom, float t)
{
    Outlines o;
    if (width < 2)
        return o;
    // Sized once for the columns shown.
    const std::size_t points = std::size_t(width) + 1;
    for (Points* outline : {&o.coreUpper, &o.coreLower, &o.glowUpper, &o.glowLower, &o.centre})
        outline->reserve(points);
    const std::size_t perGroup = std::size_t(std::max(1, width / 15));
    for (Points* outline : {&o.envelopeUpper, &o.envelopeLower, &o.envelopeCentre})
        outline->reserve(points / perGroup + 3);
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
    using namespace juce::gl;
    // In the editor the pass draws the trace only over a plain background of
    // a root view, which it fills first; otherwise the paint draws it.
    const bool underRootView = FindRenderContext() != nullptr && !DrawnByOpenGLAlone(*this);
    if (underRootView && !DeclarativeUI::OpenGLScreens::BeginDrawing(*this))
        return;
    // The pass leaves an identity projection: component pixels, y upwards.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, double(getWidth()), 0.0, double(getHeight()), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The pass filled what lies under the scope; the scope's own face goes over it.
    if (const juce::Colour face(GetBackgroundColour()); underRootView && face.getAlpha() != 0)
    {
        glColor4ub(face.getRed(), face.getGreen(), face.getBlue(), face.getAlpha());
        glRectf(0.0f, 0.0f, float(getWidth()), float(getHeight()));
    }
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
