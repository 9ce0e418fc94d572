/*
 * Draws an LFO shape blended from a list of waveforms, with a zero line, a dot at the running
 * position and an optional fade overlay. Parameter changes arrive in UpdateViewFromModel, which
 * caches them and marks the curve dirty; Shape() recomputes it on the next request. The OpenGL
 * pass and the juce painter both read that curve and the same helpers, which measure height
 * upwards from the bottom edge. UpdateLayout has to run first, since it builds the tables and
 * sizes for the current width. Feedback values move just the dot and repaint small areas, and a
 * drag writes the edit parameters rather than the cached fields.
 */
#include "UIEffects/Lfo/LfoShapeScreen.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "OpenGL/OpenGLGraphicalUtility.h"
#include "UIEffects/Screens/PaintedOverOpenGL.h"
#include "UIEffects/Screens/SmoothEdge.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;

namespace
{
constexpr const char* kLfoFile = "jucequarvinlib/src/widgets/LfoShapeScreen";
// The order must match the Role enum, because the index of a name here is the index into mRoles. A
// role added without a name would leave a null pointer that the constructor compares with a
// string.
constexpr std::array<const char*, LfoShapeScreen::kRoleCount> kRoleNames{
    "Shape",   "Symmetry", "ShapeEdit", "SymmetryEdit", "Unipolar",      "Phase",
    "Setting", "Smooth",   "KeyTrack",  "Fade",         "PhaseFeedback", "ValueFeedback"};
}  // namespace

// The caller owns the result. If reading the attributes throws, the unique_ptr destroys the
// half-configured screen.
LfoShapeScreen* LfoShapeScreen::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SParameterAttribute record = ReadParameterList(node, name, shared, true);
    auto screen = std::make_unique<LfoShapeScreen>(name, shared.generator, record.paramIds, record.paramNames);
    screen->SetSpecificAttributes(node, shared);
    return screen.release();
}

// Binds each known name to its role and ignores the rest. Unbound roles hold kNoParam, for which
// Value and DefaultValue return 0.
LfoShapeScreen::LfoShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    if (ids.size() > kRoleCount)
        throw CException("[LfoShapeScreen] Too many parameters.", kLfoFile, __LINE__);
    mRoles.fill(kNoParam);
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
        for (std::size_t r = 0; r < kRoleNames.size(); ++r)
            if (names[i] == kRoleNames[r])
                mRoles[r] = ids[i];
    SetOpenGLRendered(true);
}

// The two slots switch the overlay on and off. The curve does not depend on it, so they repaint
// without marking it dirty. Other names go to the base class.
bool LfoShapeScreen::RegisterSlotImpl(const std::string& name)
{
    if (name == "DisplayFadeCurve")
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] {
            mShowFade = true;
            RepaintAll();
        });
    else if (name == "HideFadeCurve")
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] {
            mShowFade = false;
            RepaintAll();
        });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

void LfoShapeScreen::SetSpecificAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto flag = [&](const char* attribute, bool fallback) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            return xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
        return fallback;
    };
    // This is a starting value; a bound Unipolar parameter overrides it in UpdateViewFromModel.
    mUnipolar = flag("Unipolar", false);
    mDrawAlpha = flag("draw-alpha", true);
    mDrawGlow = flag("draw-glow", true);
    const std::string list =
        Utils::GetAttributeString("waveforms", node, style, "Sine,Triangle,Square,SampleAndHold", shared);
    mWaveforms.clear();
    std::size_t start = 0;
    // Splits at commas and skips empty entries. For "Sine,,Square" the pieces are 0 to 4, an empty
    // one at 5, and 6 to 12; start then becomes 13, past the size of 12, and the loop ends. Spaces
    // are not trimmed, so they reach the name lookup.
    while (start <= list.size())
    {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty())
        {
            const int w = Lfo::WaveformFromName(entry);
            if (w < 0)
                throw CException(getName().toStdString() + ": waveforms: '" + entry + "' not found.", kLfoFile,
                                 __LINE__);
            mWaveforms.push_back(static_cast<Lfo::Waveform>(w));
        }
        start = end + 1;
    }
    // Nothing to morph between leaves the screen without a curve.
    if (mWaveforms.empty())
        throw CException(getName().toStdString() + ": waveforms: the list is empty.", kLfoFile, __LINE__);
    if (const auto* colour = Utils::GetAttribute("fade-color", node, style))
        mFadeColour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB();
    const double thickness = Utils::GetAttributeDouble("line-thickness", node, style, 1.0, shared.numericConstants,
                                                       3.4028235e38);
    // Infinity or NaN would spoil the zero line's coordinates, so either falls back to 1.
    mLineThickness = std::isfinite(thickness) ? static_cast<float>(thickness) : 1.0f;
}

// Dividing by the scale here cancels the multiplication in ZeroLine: a thickness of 1 at scale 2
// is stored as 0.5 and drawn as 1. A second call would divide again. The loop then loads the
// values of the bound parameters.
void LfoShapeScreen::UpdateAfterChildrenLoading()
{
    const float scale = GetGlobalScale();
    if (scale > 0.0f)
        mLineThickness /= scale;
    for (uint32_t id : mRoles)
        if (id != kNoParam)
            UpdateViewFromModel(id);
}

// Everything that depends on the size is rebuilt here, with one curve value per pixel of width.
// For a height of 200 the margin is 20 and the amplitude 160, so the drawing band runs from 20 to
// 180 with its middle at 100.
void LfoShapeScreen::UpdateLayout()
{
    const int n = std::max(0, getWidth());
    mTables = Lfo::BuildTables(n);
    mShape.values.assign(static_cast<std::size_t>(n), 0.0f);
    mMargin = 0.1f * static_cast<float>(getHeight());
    mAmplitude = 0.8f * static_cast<float>(getHeight());
    // This must precede RepaintAll, which may ask for the dot's position and so recompute the
    // curve at once from the new tables.
    mDirty = true;
    RepaintAll();
}

float LfoShapeScreen::Value(Role role)
{
    auto* controller = mRoles[role] != kNoParam ? GetParameterController(mRoles[role]) : nullptr;
    return controller ? controller->GetValue() : 0.0f;
}

float LfoShapeScreen::DefaultValue(Role role)
{
    auto* controller = mRoles[role] != kNoParam ? GetParameterController(mRoles[role]) : nullptr;
    return controller ? controller->GetDefaultValue() : 0.0f;
}

// Handles one parameter at a time and skips work when its value has not changed. Exceptions are
// logged and stop here. If one id were bound to two roles, the first role would get the update.
void LfoShapeScreen::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        const auto found = std::find(mRoles.begin(), mRoles.end(), paramId);
        // Unbound roles hold kNoParam too, so a search for it could succeed; it has to be rejected
        // explicitly.
        if (paramId == kNoParam || found == mRoles.end())
            return;
        const auto role = static_cast<Role>(found - mRoles.begin());
        const float v = Value(role);
        const auto set = [this](float& field, float value) {
            if (field != value)
            {
                field = value;
                mDirty = true;
            }
        };
        switch (role)
        {
        // Spreads 0..1 over the list: with four waveforms 0.5 becomes 1.5, halfway between the
        // second and third. The list has at least one entry, so the subtraction cannot wrap, and a
        // single waveform gives 0.
        case kShape: set(mShapePosition, v * static_cast<float>(mWaveforms.size() - 1)); break;
        case kSymmetry: set(mSymmetry, v); break;
        case kUnipolar:
            if (mUnipolar != (v > 0.0f))
            {
                mUnipolar = v > 0.0f;
                mDirty = true;
            }
            break;
        case kPhase: set(mPhase, v); break;
        // The setting selects which of smooth (0), key track (1) and fade (2) shows its live
        // value; the other two show their defaults. All three are read again on a switch, which
        // picks up changes ignored while another setting was active.
        case kSetting:
        {
            auto* controller = GetParameterController(paramId);
            const int32_t index = controller ? controller->GetDiscreteIndex() : 0;
            if (index != mSetting)
            {
                mSetting = index;
                mShownSmooth = index == 0 ? Value(kSmooth) : DefaultValue(kSmooth);
                mShownKeyTrack = index == 1 ? Value(kKeyTrack) : DefaultValue(kKeyTrack);
                mShownFade = index == 2 ? Value(kFade) : DefaultValue(kFade);
                mDirty = true;
            }
            break;
        }
        case kSmooth:
            if (mSetting == 0 && v != mShownSmooth)
            {
                mShownSmooth = v;
                mDirty = true;
            }
            break;
        case kFade:
            // Fade affects the overlay and not the curve, so a repaint is enough, and none is
            // needed while the overlay is hidden.
            if (mSetting == 2 && v != mShownFade)
            {
                mShownFade = v;
                if (mShowFade)
                    RepaintAll();
            }
            break;
        // Feedback can arrive often while the LFO runs, so it goes to MoveDot and does not dirty
        // the curve.
        case kPhaseFeedback:
            if (v != mPhaseFeedback)
            {
                mPhaseFeedback = v;
                MoveDot();
            }
            break;
        case kValueFeedback:
            if (v != mValueFeedback)
            {
                mValueFeedback = v;
                MoveDot();
            }
            break;
        default: break;
        }
        if (mDirty)
            RepaintAll();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "LfoShapeScreen [ UpdateViewFromModel ] ", e.what());
    }
}

// Returns the cached curve, recomputing it first if dirty. A rebuild also marks the OpenGL
// geometry stale, since that is derived from these values. The reference is to the member, so its
// contents change with the next rebuild.
const Lfo::ShapeResult& LfoShapeScreen::Shape()
{
    if (!mDirty)
        return mShape;
    Lfo::ShapeInput input;
    input.shapePosition = mShapePosition;
    input.symmetry = mSymmetry;
    input.phase = mPhase;
    // The shown smoothing is a knob position, and the controller's own mapping turns it into a
    // time. At zero, or without the parameter, the input keeps its default.
    if (mShownSmooth > 0.0f && mRoles[kSmooth] != kNoParam)
        if (auto* controller = GetParameterController(mRoles[kSmooth]))
            input.smoothTime = controller->GetMapping().PositionToValue(std::clamp(mShownSmooth, 0.0f, 1.0f));
    mShape = Lfo::ComputeShape(mTables, mWaveforms, input);
    mDirty = false;
    mGeometryStale = true;
    return mShape;
}

// Turns the curve into vertices for the OpenGL pass, with x as the value's index and y up from the
// bottom. RenderOpenGLWithinParentContext calls it when the geometry is stale.
void LfoShapeScreen::BuildGeometry()
{
    namespace GLU = OpenGLGraphicalUtility;
    GLU::Polyline points;
    points.reserve(mShape.values.size());
    for (std::size_t i = 0; i < mShape.values.size(); ++i)
        points.push_back({static_cast<float>(i), Lfo::ValueHeight(mShape.values[i], mAmplitude, mMargin)});
    GLU::TriangulatePath(points, mLineStrip, 3.0f * GetGlobalScale());
    mLinePoints = points;
    // Clearing comes before the early return so that no polygon of an older curve remains.
    mFillPolygon.clear();
    if (!mDrawAlpha || points.empty())
        return;
    // The fill is closed along the bottom edge when unipolar, else along the middle of the band,
    // which is 100 for a height of 200. The last vertex repeats the first point to close the
    // outline.
    const float base = mUnipolar ? 0.0f : 0.5f * mAmplitude + mMargin;
    const float w = static_cast<float>(getWidth());
    GLU::PointsToFloats(points, mFillPolygon);
    GLU::AddVertex(mFillPolygon, {w, base});
    GLU::AddVertex(mFillPolygon, {0.0f, base});
    GLU::AddVertex(mFillPolygon, points.front());
}

// Gives the line's lower and upper edge, measured up from the bottom. At height 200, scale 1 and
// thickness 1 the unipolar line spans 16.5 to 17.5, just under the margin at 20; the bipolar line
// spans 99.5 to 100.5.
juce::Range<float> LfoShapeScreen::ZeroLine()
{
    const float s = GetGlobalScale();
    const float thickness = mLineThickness * s;
    const float centre = mUnipolar ? mMargin - 3.0f * s : 0.5f * static_cast<float>(getHeight());
    return {centre - thickness / 2.0f, centre + thickness / 2.0f};
}

// Takes the border colour at 80 percent of its alpha, so 255 becomes 204.
juce::Colour LfoShapeScreen::ZeroLineColour() const
{
    const juce::Colour border(GetBorderColour());
    return border.withAlpha(static_cast<juce::uint8>(std::min(255, int(std::lround(border.getAlpha() * 0.8f)))));
}

// A fully transparent disable colour means that none is set for this purpose: the curve then keeps
// its foreground colour even when disabled.
juce::Colour LfoShapeScreen::CurveColour() const
{
    const bool disabled = EditsDisabled() && !GetDisableColour().isTransparent();
    return disabled ? GetDisableColour() : juce::Colour(GetForegroundColour());
}

// The stencil confines the gradient to the polygon from BuildGeometry, so the quads can span the
// full width. Opacity grows with the distance from the base: unipolar fades in from the margin to
// the top, bipolar from the middle towards both ends.
void LfoShapeScreen::DrawFilledPath(float width, juce::Colour colour) const
{
    using namespace juce::gl;
    namespace GLU = OpenGLGraphicalUtility;
    if (!mDrawAlpha)
        return;
    const juce::Colour strong = colour.withAlpha(static_cast<juce::uint8>(76));
    const juce::Colour none = colour.withAlpha(static_cast<juce::uint8>(0));
    const float top = mAmplitude + mMargin;
    GLU::FillPolygonStencil(mFillPolygon, [&] {
        glBegin(GL_QUAD_STRIP);
        // Each row adds a left and a right vertex, and the strip joins neighbouring rows. They
        // must therefore be given in order of height.
        const auto row = [&](float y, juce::Colour c) {
            GLU::SetColour(c);
            glVertex2f(0.0f, y);
            glVertex2f(width, y);
        };
        if (mUnipolar)
        {
            row(mMargin, none);
            row(top, strong);
        }
        else
        {
            row(mMargin, strong);
            row(0.5f * mAmplitude + mMargin, none);
            row(top, strong);
        }
        glEnd();
    });
}

void LfoShapeScreen::DrawPath(juce::Colour colour)
{
    namespace GLU = OpenGLGraphicalUtility;
    // The edge is drawn first so that the solid strip lies on top where they overlap.
    DrawSmoothEdge(mLinePoints, colour, 3.0f * GetGlobalScale());
    GLU::SetColour(colour);
    GLU::DrawTriangleStrip(mLineStrip);
}

void LfoShapeScreen::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    namespace GLU = OpenGLGraphicalUtility;
    try
    {
        if (getWidth() <= 0 || getHeight() <= 0)
            return;
        // Inside a render context, OpenGLDrawsNow decides whether this pass draws; the juce
        // painter has its own check in PaintLeftToOpenGL.
        if (FindRenderContext() != nullptr && !OpenGLDrawsNow(*this))
            return;
        // Must come before the stale test, because a recomputed curve sets that flag.
        Shape();
        if (mGeometryStale)
        {
            BuildGeometry();
            mGeometryStale = false;
        }
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        const juce::Colour colour = CurveColour();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel with the origin at the bottom left, the coordinates used by the
        // geometry, the zero line and the dot.
        glOrtho(0.0, double(w), 0.0, double(h), -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Drawn from back to front: zero line, fill, curve, dot, then the fade overlay.
        const auto zero = ZeroLine();
        GLU::SetColour(ZeroLineColour());
        glRectf(0.0f, zero.getStart(), w, zero.getEnd());
        DrawFilledPath(w, colour);
        DrawPath(colour);
        juce::Point<float> dot;
        if (DotPosition(dot))
            GLU::FillEllipse(colour, dot, DotRadius(), DotRadius());
        if (mShowFade)
        {
            GLU::SetColour(juce::Colour(mFadeColour));
            // Covers the area to the right of a ramp that rises from the bottom left corner. With
            // a fade of 0.25 and a width of 400 the ramp reaches the top at x = 100; a fade of 0
            // covers the whole screen.
            glBegin(GL_QUADS);
            glVertex2f(0.0f, 0.0f);
            glVertex2f(mShownFade * w, h);
            glVertex2f(w, h);
            glVertex2f(w, 0.0f);
            glEnd();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "LfoShapeScreen [ RenderOpenGLWithinParentContext ] ", e.what());
    }
}

// Records where the dot will appear in this repaint, since MoveDot compares with that position and
// clears it later.
void LfoShapeScreen::RepaintAll()
{
    juce::Point<float> dot;
    mDotShown = DotPosition(dot);
    mShownDot = dot;
    repaint();
}

float LfoShapeScreen::DotRadius() const { return 0.04f * static_cast<float>(getHeight()); }

// Converts the dot's centre to component coordinates, where y runs down, and adds 2 pixels around
// it. At height 200 the radius is 8, so a dot at (50, 120) gives a square of 20 from (40, 70).
juce::Rectangle<int> LfoShapeScreen::DotBounds(juce::Point<float> at) const
{
    const float h = static_cast<float>(getHeight());
    const float r = DotRadius() + 2.0f;
    return juce::Rectangle<float>(at.x - r, h - at.y - r, 2.0f * r, 2.0f * r).getSmallestIntegerContainer();
}

juce::Rectangle<int> LfoShapeScreen::DotArea()
{
    juce::Point<float> dot;
    return DotPosition(dot) ? DotBounds(dot) : juce::Rectangle<int>();
}

// Compares with the position last asked for, not the last one reported, so small steps add up
// until the dot is a full pixel away on either axis. Appearing and disappearing get through
// whatever the distance.
void LfoShapeScreen::MoveDot()
{
    juce::Point<float> dot;
    const bool shown = DotPosition(dot);
    if (shown == mDotShown &&
        (!shown || (std::abs(dot.x - mShownDot.x) < 1.0f && std::abs(dot.y - mShownDot.y) < 1.0f)))
        return;
    // The old area is grown by a pixel: a repaint from elsewhere may have
    // drawn the dot up to a pixel away from where it was last asked to be.
    if (mDotShown)
        repaint(DotBounds(mShownDot).expanded(1));
    if (shown)
        repaint(DotBounds(dot));
    mDotShown = shown;
    mShownDot = dot;
}

// A phase feedback of exactly 0 means no dot, and the output is then left untouched. Otherwise it
// may recompute the curve through Shape().
bool LfoShapeScreen::DotPosition(juce::Point<float>& at)
{
    if (mPhaseFeedback == 0.0f)
        return false;
    const auto& shape = Shape();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The curve is drawn shifted by the phase, so the dot is shifted back and wrapped: feedback
    // 0.1 with phase 0.25 gives -0.15, then 0.85, which is x = 340 at a width of 400.
    float p = mPhaseFeedback - mPhase;
    if (p < 0.0f)
        p += 1.0f;
    const float x = p * w;
    float y = 0.0f;
    // Without any sample-and-hold the height is read from the curve, so the dot sits on the line.
    // Otherwise it comes from the value feedback.
    if (shape.sampleAndHoldWeight == 0.0f && !shape.values.empty())
    {
        const float position = std::clamp(x, 0.0f, static_cast<float>(shape.values.size() - 1));
        const auto k = static_cast<std::size_t>(position);
        // Interpolates between neighbours: position 10.25 takes three quarters of value 10 and one
        // quarter of value 11. The second index stops at the last value.
        const std::size_t k1 = std::min(k + 1, shape.values.size() - 1);
        const float value = shape.values[k] + (shape.values[k1] - shape.values[k]) * (position - float(k));
        y = Lfo::ValueHeight(value, mAmplitude, mMargin);
    }
    else if (mUnipolar)
        y = (2.0f * mValueFeedback - 1.0f) * mAmplitude + mMargin;
    else
        y = ((2.0f * mValueFeedback - 1.0f) * mAmplitude + h) * 0.5f;
    at = {x, y};
    return true;
}

bool LfoShapeScreen::EditsDisabled() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

// mPressed remembers that unbounded movement was switched on, so mouseUp undoes it just for
// presses that were accepted.
void LfoShapeScreen::mouseDown(const juce::MouseEvent& event)
{
    if (EditsDisabled())
        return;
    const auto at = event.getMouseDownPosition();
    mDrag.Begin(at.x, at.y);
    mPressed = true;
    event.source.enableUnboundedMouseMovement(true);
}

void LfoShapeScreen::mouseDrag(const juce::MouseEvent& event)
{
    try
    {
        if (EditsDisabled())
            return;
        const auto at = event.getPosition();
        const DragLock::Step step = mDrag.Move(at.x, at.y);
        if (step.axis == DragLock::Axis::None)
            return;
        // Sideways movement edits the symmetry, vertical movement the shape. The step is added to
        // the parameter's current value and clamped, so 0.95 plus 0.1 ends at 1.
        const Role role = step.axis == DragLock::Axis::Horizontal ? kSymmetryEdit : kShapeEdit;
        // An axis without its parameter is left alone.
        if (mRoles[role] == kNoParam)
            return;
        SetValue(mRoles[role], true, std::clamp(Value(role) + step.delta, 0.0f, 1.0f));
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "LfoShapeScreen [ mouseDrag ] ", e.what());
    }
}

void LfoShapeScreen::mouseUp(const juce::MouseEvent& event)
{
    mDrag.End();
    // Reads and clears the flag in one step; a press refused while disabled leaves the pointer
    // alone.
    if (!std::exchange(mPressed, false))
        return;
    event.source.enableUnboundedMouseMovement(false);
    // Unbounded movement can carry the pointer far away, so it is put back where the press began.
    juce::Desktop::setMousePosition(localPointToGlobal(event.getMouseDownPosition()));
}

// Paints the same picture as the OpenGL pass with juce::Graphics. Here y runs down, so each height
// goes through row, which subtracts it from the component's height.
void LfoShapeScreen::PaintSmartComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f || PaintLeftToOpenGL(*this))
        return;
    const auto& shape = Shape();
    const float s = GetGlobalScale();
    const juce::Colour colour = CurveColour();
    const auto row = [h](float up) { return h - up; };
    const auto zero = ZeroLine();
    g.setColour(ZeroLineColour());
    // The range's end is the upper edge on screen, so it gives the rectangle's top: 100.5 at
    // height 200 becomes 99.5.
    g.fillRect(0.0f, row(zero.getEnd()), w, zero.getLength());
    if (shape.values.empty())
        return;
    juce::Path curve;
    for (std::size_t i = 0; i < shape.values.size(); ++i)
    {
        const juce::Point<float> p(static_cast<float>(i), row(Lfo::ValueHeight(shape.values[i], mAmplitude, mMargin)));
        if (i == 0)
            curve.startNewSubPath(p);
        else
            curve.lineTo(p);
    }
    if (mDrawAlpha)
    {
        const float base = mUnipolar ? 0.0f : 0.5f * mAmplitude + mMargin;
        juce::Path fill(curve);
        fill.lineTo(w, row(base));
        fill.lineTo(0.0f, row(base));
        fill.closeSubPath();
        const juce::Colour strong = colour.withAlpha(76.0f / 255.0f);
        // Follows the colour rows of DrawFilledPath. The bipolar gradient is strong at both ends
        // and gets its clear stop at half way, which is the middle of the band.
        juce::ColourGradient gradient = mUnipolar
                                            ? juce::ColourGradient(strong, 0.0f, row(mAmplitude + mMargin),
                                                                   colour.withAlpha(0.0f), 0.0f, row(mMargin), false)
                                            : juce::ColourGradient(strong, 0.0f, row(mAmplitude + mMargin), strong,
                                                                   0.0f, row(mMargin), false);
        if (!mUnipolar)
            gradient.addColour(0.5, colour.withAlpha(0.0f));
        g.setGradientFill(gradient);
        g.fillPath(fill);
    }
    g.setColour(colour);
    g.strokePath(curve, juce::PathStrokeType(3.0f * s, juce::PathStrokeType::curved));
    juce::Point<float> dot;
    if (DotPosition(dot))
    {
        const float r = DotRadius();
        g.fillEllipse(dot.x - r, row(dot.y) - r, 2.0f * r, 2.0f * r);
    }
    if (mShowFade)
    {
        // The same four corners as the overlay in the OpenGL pass; change both together.
        juce::Path ramp;
        ramp.startNewSubPath(0.0f, row(0.0f));
        ramp.lineTo(mShownFade * w, row(h));
        ramp.lineTo(w, row(h));
        ramp.lineTo(w, row(0.0f));
        ramp.closeSubPath();
        g.setColour(juce::Colour(mFadeColour));
        g.fillPath(ramp);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
