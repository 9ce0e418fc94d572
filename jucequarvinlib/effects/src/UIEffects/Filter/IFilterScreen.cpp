/*
 * Draws a filter's response as a curve over a fading fill, through JUCE graphics or OpenGL, and
 * lets a mouse drag change its parameters. Parameter changes only mark the cached curve dirty; the
 * next paint has Curve() fetch the levels from ComputeResponseDb and turn them into points. Both
 * drawing paths share these points, whose units are half a pixel across and one pixel upwards, and
 * the OpenGL path derives its triangles and glow textures from them. A resize resamples the
 * frequencies and marks the frame buffers stale, which the next OpenGL render then releases.
 */
#include "UIEffects/Filter/IFilterScreen.h"

#include "UIEffects/Model/FilterResponse.h"
#include "UIEffects/Screens/PaintedOverOpenGL.h"

#include "DeclarativeUI/RootViews.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;

// Reads ids and names in parallel up to the shorter list; a repeated name keeps its last id. An id
// under a different name is still handed to IViewControlled, and its changes end up in
// UpdateFilterParam.
IFilterScreen::IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    SetOpenGLRendered(true);
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
    {
        const uint32_t id = ids[i];
        if (names[i] == "Cutoff")
            mCutoffId = id;
        else if (names[i] == "Resonance")
            mResonanceId = id;
        else if (names[i] == "Cutoff_Cont")
            mCutoffContId = id;
        else if (names[i] == "Resonance_Cont")
            mResonanceContId = id;
    }
    // The mapping of the _Cont parameter is preferred and the plain parameter's is the fallback.
    // With neither id set, or no controller for the chosen one, the mapping stays as it was.
    const auto copy = [this](uint32_t preferred, uint32_t fallback, MappingTools::PotardMappingVariant& out) {
        const uint32_t id = preferred != kNoParam ? preferred : fallback;
        if (id == kNoParam)
            return;
        if (auto* controller = GetParameterController(id))
            out = controller->GetMapping();
    };
    copy(mCutoffContId, mCutoffId, mCutoffMapping);
    copy(mResonanceContId, mResonanceId, mResonanceMapping);
}

// A frame buffer deletes its OpenGL objects only while a context is active.
IFilterScreen::~IFilterScreen() = default;

namespace
{
// A texture over 0..w x 0..h, (0, 0) at the origin and (1, 1) at (w, h).
void TexturedQuad(GLuint texture, float w, float h)
{
    using namespace juce::gl;
    // Unit 0 matches the sourceTexture value of 0 that both glow passes set in their shader
    // program.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(w, h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(w, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}
}  // namespace

void IFilterScreen::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // When no attribute is found, the flag keeps its present value.
    if (const auto* found = Utils::GetAttribute("draw-shadows", node, style))
        mDrawShadows = xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
    if (const auto* found = Utils::GetAttribute("draw-glow", node, style))
        mDrawGlow = xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
    const auto low = static_cast<float>(Utils::GetAttributeDouble("dB-scale-min", node, style, -80.0,
                                                                  shared.numericConstants, 3.4028235e38));
    const auto high = static_cast<float>(Utils::GetAttributeDouble("dB-scale-max", node, style, 60.0,
                                                                   shared.numericConstants, 3.4028235e38));
    // An upper end at or below the lower one keeps the default scale.
    if (std::isfinite(low) && std::isfinite(high) && high > low)
    {
        // Curve() and both drawing paths divide by mDbMax - mDbMin, so the two ends are stored
        // together and only when that difference is positive.
        mDbMin = low;
        mDbMax = high;
    }
}

float IFilterScreen::MappedValue(const MappingTools::PotardMappingVariant& mapping, float position)
{
    // std::clamp lets NaN through, so a non-finite position becomes 0 before the mapping sees it;
    // this includes positive infinity, which does not become 1.
    return mapping.PositionToValue(std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f);
}

float IFilterScreen::NormalizedValue(uint32_t id)
{
    auto* controller = GetParameterController(id);
    return controller ? controller->GetValue() : 0.0f;
}

// Runs the resonance mapping backwards, from the stored value to a position in 0..1; a non-finite
// result gives 0.
float IFilterScreen::ResonancePosition() const
{
    const float p = mResonanceMapping.ValueToPosition(mResonance);
    return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
}

void IFilterScreen::UpdateViewFromModel(uint32_t paramId)
{
    // The try block sits inside the recursion, so during a full refresh a parameter that throws is
    // logged and the remaining ones are still updated.
    try
    {
        const uint32_t id = paramId;
        bool changed = false;
        // Each bound id is sent through this same method. The loop has to skip kNoParam, because
        // passing it on would start the refresh again without end.
        if (id == kNoParam)
        {
            // A refresh from every bound parameter.
            for (std::size_t i = 0; i < GetBindingCount(); ++i)
                if (const uint32_t each = GetParamIdFromIdx(static_cast<int32_t>(i)); each != kNoParam)
                    UpdateViewFromModel(each);
            return;
        }
        // The position comes from the plain parameter, while the mapping may be the one the
        // constructor took from its _Cont counterpart. Changes of the _Cont parameters themselves
        // are ignored below.
        if (id == mCutoffId)
        {
            const float value = MappedValue(mCutoffMapping, NormalizedValue(paramId));
            changed = value != mCutoff;
            mCutoff = value;
        }
        else if (id == mResonanceId)
        {
            const float value = MappedValue(mResonanceMapping, NormalizedValue(paramId));
            changed = value != mResonance;
            mResonance = value;
        }
        else if (id == mCutoffContId || id == mResonanceContId)
            return;
        else
            UpdateFilterParam(paramId, changed);
        // UpdateFilterParam reports through the same flag, so an update that leaves the value
        // equal costs neither a new curve nor a repaint.
        if (changed)
        {
            mCurveDirty = true;
            repaint();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FilterScreen [ UpdateViewFromModel ] ", e.what());
    }
}

void IFilterScreen::UpdateAfterChildrenLoading()
{
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        UpdateViewFromModel(GetParamIdFromIdx(static_cast<int32_t>(i)));
    // Set regardless of the loop's outcome, so the first curve is computed even if each value
    // equals the one already held.
    mCurveDirty = true;
}

void IFilterScreen::UpdateLayout()
{
    // Two samples per pixel: a width of 300 gives 600 frequencies, which is why curve x runs in
    // half pixels.
    mFrequencies = Filters::SampleFrequencies(2 * std::max(0, getWidth()));
    mCurveDirty = true;
    // The glow buffers are created at the screen's size and then reused, so a resize must replace
    // them. They are only flagged here, as deleting them needs an active OpenGL context.
    mFrameBuffersStale = true;
    repaint();
}

// Returns the cached points, recomputing them first when dirty. The reference is to the member
// itself, so the next recomputation changes what the caller sees.
const std::vector<juce::Point<float>>& IFilterScreen::Curve()
{
    if (!mCurveDirty)
        return mCurve;
    ComputeResponseDb(mFrequencies, mDb);
    const float h = static_cast<float>(getHeight());
    mCurve.resize(mDb.size());
    for (std::size_t i = 0; i < mDb.size(); ++i)
    {
        const float db = mDb[i];
        // On a scale of -80 to 60 dB and a height of 140, a level of 0 dB lands at y = 80, counted
        // from the bottom. Levels off the scale, and NaN, go 10 units beyond the edge so that the
        // line leaves the screen instead of running along its border.
        float y = 0.0f;
        if (db < mDbMin || (std::isnan(db)))
            y = -10.0f;
        else if (db > mDbMax)
            y = h + 10.0f;
        else
            y = h * std::clamp((db - mDbMin) / (mDbMax - mDbMin), 0.0f, 1.0f);
        mCurve[i] = {static_cast<float>(i), y};
    }
    mCurveDirty = false;
    // A separate flag from mCurveDirty, because the JUCE path may refresh the curve first; the
    // OpenGL path must still learn that its triangles are out of date.
    mGeometryStale = true;
    return mCurve;
}

void IFilterScreen::BuildGeometry()
{
    namespace GLU = OpenGLGraphicalUtility;
    GLU::TriangulatePath(mCurve, mStroke, 4.0f * GetGlobalScale());
    // An empty curve leaves the polygon empty; the check also guards the call to front().
    mFillPolygon.clear();
    if (!mCurve.empty())
    {
        GLU::PointsToFloats(mCurve, mFillPolygon);
        // The right corner lies one unit past the last point: 600 points have x from 0 to 599 and
        // close at 600, the full width in half pixels.
        const float w = static_cast<float>(mCurve.size());
        GLU::AddVertex(mFillPolygon, {w, 0.0f});
        GLU::AddVertex(mFillPolygon, {0.0f, 0.0f});
        GLU::AddVertex(mFillPolygon, {0.0f, mCurve.front().y});
    }
}

// One disabled component on the way up to the root is enough to block the drag.
bool IFilterScreen::EditsDisabled() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

void IFilterScreen::mouseDown(const juce::MouseEvent& event)
{
    // Kept in local coordinates for two uses: the origin of the drag lock, and the place the
    // pointer returns to on release.
    mPress = event.getMouseDownPosition();
    mDrag.Begin(mPress.x, mPress.y);
    // Lets a drag continue past the edge of the monitor; mouseUp has to switch it off again.
    event.source.enableUnboundedMouseMovement(true);
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& event)
{
    try
    {
        if (EditsDisabled())
            return;
        const juce::Point<int> at = event.getPosition();
        // The lock turns the movement into a step along one axis. Until it reports an axis nothing
        // is edited; after that, the axis decides which parameter the drag changes.
        const DragLock::Step step = mDrag.Move(at.x, at.y);
        if (step.axis == DragLock::Axis::None)
            return;
        const uint32_t id =
            step.axis == DragLock::Axis::Horizontal ? GetHorizontalDragParamId() : GetVerticalDragParamId();
        // An axis without its parameter is left alone.
        if (id == kNoParam || !GetParameterController(id))
            return;
        // The step is added to the controller's current value, then limited: 0.95 plus a step of
        // 0.1 gives 1.0. The finite check comes first because a NaN would survive the clamp.
        const float value = NormalizedValue(id) + step.delta;
        SetValue(id, true, std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f));
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FilterScreen [ mouseDrag ] ", e.what());
    }
}

void IFilterScreen::mouseUp(const juce::MouseEvent& event)
{
    mDrag.End();
    event.source.enableUnboundedMouseMovement(false);
    // The pointer comes back where the drag began.
    juce::Desktop::setMousePosition(localPointToGlobal(mPress));
}

void IFilterScreen::PaintSmartComponent(juce::Graphics& g)
{
    // Only one of the two paths should draw; when OpenGL does, this one leaves the component
    // unpainted.
    if (PaintLeftToOpenGL(*this))
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    const std::vector<juce::Point<float>>& curve = Curve();
    const juce::Colour fg(GetForegroundColour());
    // Drawing units are half pixels across; y grows upwards.
    const auto toPixel = [h](juce::Point<float> p) { return juce::Point<float>(p.x * 0.5f, h - p.y); };
    // With a scale of -80 to 60 and a height of 140 this is 80, so the line is drawn 60 pixels
    // from the top. A scale that does not contain 0 dB pins it to the nearer edge.
    const float zero = h * std::clamp((0.0f - mDbMin) / (mDbMax - mDbMin), 0.0f, 1.0f);
    g.setColour(juce::Colour(GetBackgroundColour()));
    g.fillRect(0.0f, h - zero, w, 1.0f);
    if (curve.empty())
        return;
    juce::Path line;
    line.startNewSubPath(toPixel(curve.front()));
    for (std::size_t i = 1; i < curve.size(); ++i)
        line.lineTo(toPixel(curve[i]));
    // Copied before closing, so the stroke below follows only the curve and not the sides and
    // bottom of the fill.
    juce::Path fill(line);
    fill.lineTo(w, h);
    fill.lineTo(0.0f, h);
    fill.closeSubPath();
    {
        juce::Graphics::ScopedSaveState state(g);
        // The clip ends where the gradient reaches zero alpha, at 170 of 200 pixels for example.
        // The saved state confines it to the fill, so the curve can still be stroked in the bottom
        // 15 %.
        g.reduceClipRegion(juce::Rectangle<int>(0, 0, getWidth(), static_cast<int>(std::ceil(0.85f * h))));
        g.setGradientFill(juce::ColourGradient(fg.withMultipliedAlpha(0.4f), 0.0f, 0.0f, fg.withAlpha(0.0f), 0.0f,
                                               0.85f * h, false));
        g.fillPath(fill);
    }
    const float s = GetGlobalScale();
    if (mDrawGlow)
    {
        // A wide faint stroke under the curve stands in for the blur.
        for (int pass = 3; pass >= 1; --pass)
        {
            // At scale 1 the passes are 24, 16 and 8 pixels wide. Their faint alphas add up
            // towards the centre, where all three overlap, and thin out towards the rim.
            g.setColour(fg.withMultipliedAlpha(0.08f));
            g.strokePath(line, juce::PathStrokeType(4.0f * s * static_cast<float>(pass) * 2.0f,
                                                    juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    g.setColour(fg);
    g.strokePath(line, juce::PathStrokeType(2.0f * s, juce::PathStrokeType::curved));
    if (mDrawShadows)
    {
        // Drawn last, so the dark edges also cover the curve and its fill.
        const juce::Colour dark = juce::Colours::black.withAlpha(0.6f);
        const float side = 30.0f * s, band = 30.0f * s;
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, 0.0f, dark.withAlpha(0.0f), side, 0.0f, false));
        g.fillRect(0.0f, 0.0f, side, h);
        g.setGradientFill(juce::ColourGradient(dark, w, 0.0f, dark.withAlpha(0.0f), w - side, 0.0f, false));
        g.fillRect(w - side, 0.0f, side, h);
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, 0.0f, dark.withAlpha(0.0f), 0.0f, band, false));
        g.fillRect(0.0f, 0.0f, w, band);
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, h, dark.withAlpha(0.0f), 0.0f, h - band, false));
        g.fillRect(0.0f, h - band, w, band);
    }
}

// Needs an active context. Both pointers end up null, which is what makes RenderGlow create new
// buffers at the current size.
void IFilterScreen::ReleaseFrameBuffers()
{
    if (mGlowSharp)
        mGlowSharp->release();
    if (mGlowBlurred)
        mGlowBlurred->release();
    mGlowSharp.reset();
    mGlowBlurred.reset();
}

void IFilterScreen::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    ReleaseFrameBuffers();
}

// Prepares the first half of a two-step blur: the stroke is drawn sharp, then blurred vertically
// into a second buffer. The horizontal half happens when RenderOpenGLWithinParentContext draws
// that buffer to the screen.
void IFilterScreen::RenderGlow(DeclarativeUI::RenderContext& context, float w, float h)
{
    using namespace juce::gl;
    namespace GLU = OpenGLGraphicalUtility;
    juce::OpenGLContext* gl = context.GetContext();
    if (gl == nullptr)
        return;
    const juce::Colour fg(GetForegroundColour());
    // The foreground colour at zero alpha rather than transparent black, so that averaging across
    // the stroke's edge does not darken it.
    const juce::Colour clear = fg.withAlpha(0.0f);
    const float sigma = 8.0f * GetGlobalScale();
    GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0}, scissor[4] = {0, 0, 0, 0};
    // Drawing into the buffers changes this state, so it is recorded here and put back at the end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    const auto make = [gl](std::unique_ptr<juce::OpenGLFrameBuffer>& fb, int width, int height) {
        // An existing buffer is reused whatever its size, which relies on the stale flag having
        // released it after a resize. One that fails to initialise is dropped and tried again at
        // the next render.
        if (!fb)
        {
            fb = std::make_unique<juce::OpenGLFrameBuffer>();
            if (!fb->initialise(*gl, std::max(1, width), std::max(1, height)))
                fb.reset();
        }
        return fb != nullptr;
    };
    // The sharp stroke at one texel per pixel, then blurred upwards into twice the width.
    if (make(mGlowSharp, static_cast<int>(w / 2.0f), static_cast<int>(h)))
        GLU::RenderToFrameBuffer(
            mGlowSharp.get(), clear,
            [&] {
                GLU::SetColour(fg);
                GLU::DrawTriangleStrip(mStroke);
            },
            {0.0f, 0.0f, w, h});
    if (mGlowSharp && make(mGlowBlurred, static_cast<int>(w), static_cast<int>(h)))
        GLU::RenderToFrameBuffer(
            mGlowBlurred.get(), clear,
            [&] {
                if (auto* program = context.GetShaderProgram(5))
                {
                    program->setUniform("height", h);
                    program->setUniform("sourceTexture", 0);
                    program->setUniform("sigma", sigma);
                    program->setUniform("glowMultiplier", 1.0f);
                }
                // A copy into the cleared buffer, not a blend: blending here
                // would square the blurred alpha and all but hide the glow.
                glDisable(GL_BLEND);
                // White leaves the texture's colours unchanged where the current colour is
                // multiplied in.
                GLU::SetColour(juce::Colours::white);
                TexturedQuad(mGlowSharp->getTextureID(), w, h);
                glEnable(GL_BLEND);
                context.GetShaderProgram(0);
            },
            {0.0f, 0.0f, w, h});
    // Back to the target and the clip the tree gave this screen.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    // Only the disabled case needs action here, to undo a scissor test switched on during the glow
    // passes.
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
}

void IFilterScreen::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    namespace GLU = OpenGLGraphicalUtility;
    try
    {
        // Comes before the early returns, so old buffers go even if nothing is drawn this time.
        // The exchange reads and clears in one step; a resize that arrives afterwards sets the
        // flag again for the next render.
        if (mFrameBuffersStale.exchange(false))
            ReleaseFrameBuffers();
        DeclarativeUI::RenderContext* context = FindRenderContext();
        if (context == nullptr || getWidth() <= 0 || getHeight() <= 0)
            return;
        if (!OpenGLDrawsNow(*this))
            return;
        const float w = 2.0f * static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        // Called for its side effects: it refreshes mCurve and raises mGeometryStale when the
        // points changed.
        Curve();
        if (mGeometryStale)
        {
            BuildGeometry();
            mGeometryStale = false;
        }
        const bool glow = mDrawGlow && context->GetContext() != nullptr;
        if (glow)
            RenderGlow(*context, w, h);
        // The projection is set up after the glow pass, so the screen is drawn in its own units,
        // twice the width by the height, whatever that pass left behind.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const juce::Colour fg(GetForegroundColour());
        // The 0 dB line, one pixel under its height.
        const float q = std::clamp((std::clamp(0.0f, mDbMin, mDbMax) - mDbMin) / (mDbMax - mDbMin), 0.0f, 1.0f);
        GLU::SetColour(juce::Colour(GetBackgroundColour()));
        glRectf(0.0f, h * q - 1.0f, w, h * q);
        // The fill fades from the top to nothing at 15 % of the height.
        GLU::FillPolygonStencil(mFillPolygon, [&] {
            glBegin(GL_QUADS);
            GLU::SetColour(fg.withAlpha(0.4f));
            glVertex2f(0.0f, h);
            glVertex2f(w, h);
            GLU::SetColour(fg.withAlpha(0.0f));
            glVertex2f(w, 0.15f * h);
            glVertex2f(0.0f, 0.15f * h);
            glEnd();
        });
        // If a buffer could not be created the glow is skipped, and the curve and fill still
        // appear.
        if (glow && mGlowBlurred)
        {
            if (auto* program = context->GetShaderProgram(4))
            {
                // The horizontal half of the blur. Its w is in half pixels and equals the width of
                // the blurred texture.
                program->setUniform("width", w);
                program->setUniform("sourceTexture", 0);
                program->setUniform("sigma", 8.0f * GetGlobalScale());
                program->setUniform("glowMultiplier", 1.0f);
            }
            GLU::SetColour(juce::Colours::white);
            TexturedQuad(mGlowBlurred->getTextureID(), w, h);
            context->GetShaderProgram(0);
        }
        // The sharp curve goes over its glow, and the edge fade over both.
        GLU::SetColour(fg);
        GLU::DrawTriangleStrip(mStroke);
        if (mDrawShadows)
        {
            const float s = GetGlobalScale();
            // The side fade is 60 units because x counts half pixels; it covers the same 30 scaled
            // pixels as the top and bottom.
            GLU::DrawEdgeFade(w, h, 60.0f * s, 30.0f * s, 0.6f);
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FilterScreen [ RenderOpenGLWithinParentContext ] ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
