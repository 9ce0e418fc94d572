/*
 * Keeps four sample markers, their bound parameters and their handle shapes in step, and draws
 * them. Positions arrive from parameters through UpdateViewFromModel or from the mouse through
 * HoverAt and DragTo; the marker model answers with a list of moves, which are stored, written to
 * parameters and turned into shapes. Shapes also depend on zoom and layout, so SetZoom and
 * UpdateLayout rebuild them. The software and OpenGL paths both build their primitives from a
 * GetScene snapshot. A drag acts on the marker held in mHover, so a hover has to come first.
 */
#include "UISamples/Markers/SampleMarker.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

// Two constants for an unset colour must hold the same value; a mismatch stops the build here.
static_assert(kMarkerColourUnset == kColourNotSet);

namespace
{
// Indexed by ERole, so the order must follow that enum. The constructor compares parameter names
// with these texts exactly, so changing one unbinds parameters that still carry the old name.
constexpr const char* kRoleNames[SampleMarker::kRoleCount] = {"Sample Start", "Sample End",    "Loop Start",
                                                              "Loop End",     "Loop Active",   "Tune Position",
                                                              "Feedback"};

// The cast works because the first four roles have the same numbers as the four markers. kNone
// would turn into kRoleLoopActive, so it must not be passed in.
SampleMarker::ERole RoleOf(EMarker marker)
{
    return SampleMarker::ERole(int(marker));
}
}  // namespace

SampleMarker::SampleMarker(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, const std::vector<std::string>& names,
                           const SSampleMarkerStyle& style)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mStyle(style),
      mOptimalZoom(std::make_unique<boost::signals2::signal<void(double, double)>>())
{
    SetOpenGLRendered(true);
    mRoleIds.fill(kNoParam);
    // Names and ids are paired by index and the shorter list ends the loop. A role without a
    // matching name stays at kNoParam; if a name occurs twice, the later id wins.
    for (std::size_t i = 0; i < names.size() && i < paramIds.size(); ++i)
        for (int role = 0; role < kRoleCount; ++role)
            if (names[i] == kRoleNames[role])
                mRoleIds[std::size_t(role)] = paramIds[i];

    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
    RegisterSlot<void(int, float)>("MarkerChanged", e_void_int_float, [this](int id, float value) {
        // A negative id is dropped before the cast to unsigned could turn it into a large
        // parameter id.
        if (id >= 0)
            ApplyMarkerChange(uint32_t(id), false, value);
        repaint();
    });
    // Builds a slot that sets the same mHover the mouse sets, so another component can highlight a
    // handle.
    const auto hover = [this](EMarker marker) {
        return std::function<void()>([this, marker] {
            mHover = marker;
            repaint();
        });
    };
    RegisterSlot<void()>("TrimStartHover", e_void_void, hover(EMarker::kStart));
    RegisterSlot<void()>("TrimEndHover", e_void_void, hover(EMarker::kEnd));
    RegisterSlot<void()>("LoopStartHover", e_void_void, hover(EMarker::kLoopStart));
    RegisterSlot<void()>("LoopEndHover", e_void_void, hover(EMarker::kLoopEnd));
    RegisterSlot<void()>("NoHover", e_void_void, hover(EMarker::kNone));
    // While locked, UpdateViewFromModel still re-reads the positions but skips the order and
    // shortest-loop rules.
    RegisterSlot<void(int)>("LockUpdate", e_void_int, [this](int value) { mUpdateLock = value != 0; });
    // mMinLoop is a fraction of the sample, so it stays 0 until a length arrives through this slot
    // or the next, or SetMinLoop is called.
    RegisterSlot<void(int)>("SampleLength", e_void_int,
                            [this](int frames) { mMinLoop = MinLoopFromFrames(frames, mStyle.minLoopFrames); });
    RegisterSlot<void(double, double)>("SampleLengthAndSR", e_void_double_double, [this](double frames, double rate) {
        mMinLoop = MinLoopFromMs(frames, rate, mStyle.minLoopMs);
    });
    // Sends the width before the start, the order SetZoom takes: start 0.2 and end 0.7 give 0.5
    // and 0.2.
    RegisterSlot<void()>("SendOptimalZoom", e_void_void, [this] {
        (*mOptimalZoom)(double(mPositions[EMarker::kEnd] - mPositions[EMarker::kStart]),
                        double(mPositions[EMarker::kStart]));
    });
    // Only the raw pointer is handed over; mOptimalZoom keeps ownership of the signal.
    RegisterSignal("OptimalZoom", e_void_double_double, mOptimalZoom.get());
}

SampleMarker::~SampleMarker()
{
    // The registered slots capture this, so incoming connections are cut while the members still
    // exist.
    DisconnectAllIncoming();
}

// Adds the two constraint slots on demand, once per name, and leaves other names to the base
// class. With mConstraintsOff set, ApplyMarkerChange returns at once, which also disables the
// double-click reset; drags go on as before.
bool SampleMarker::RegisterSlotImpl(const std::string& name)
{
    if (name == "DeactivateConstraints" || name == "ActivateConstraints")
    {
        if (!HasRegisteredSlot(name))
        {
            const bool off = name == "DeactivateConstraints";
            RegisterSlot<void()>(name, e_void_void, [this, off] { mConstraintsOff = off; });
        }
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

SampleMarker* SampleMarker::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    // An element bound to a single parameter is treated as a list of one.
    if (ids.empty() && record.paramId != IViewControlled::kNoParam)
        ids.push_back(record.paramId);
    if (ids.empty())
        throw CException("Missing parameters for component '" + name + "' ", "SampleMarker", __LINE__);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    const auto* frames = UIBuilderUtils::GetAttribute("min-loop-w", node, style);
    const auto* ms = UIBuilderUtils::GetAttribute("min-loop-w-in-ms", node, style);
    if (frames && ms)
        throw CException("[SampleMarker] Attributesmin-loop-w and min-loop-w-in-ms are exclusive for component " + name,
                         "SampleMarker", __LINE__);
    SSampleMarkerStyle s;
    const auto number = [&](const char* attribute, double fallback) {
        return UIBuilderUtils::GetAttributeDouble(attribute, node, style, fallback, shared.numericConstants);
    };
    const auto flag = [&](const char* attribute, bool fallback) {
        const auto* a = UIBuilderUtils::GetAttribute(attribute, node, style);
        return a ? xml_tools::GetBoolAttributeWithConstants(a, UIBuilderUtils::NodeName(node), shared.numericConstants)
                 : fallback;
    };
    const auto colour = [&](const char* attribute, juce::Colour fallback) {
        return AColour::GetOptionalColourAttribute(attribute, node, style, fallback, context);
    };
    s.loopInFrames = frames != nullptr;
    // Fractions of a frame are cut off: 12.7 becomes 12.
    s.minLoopFrames = float(std::trunc(number("min-loop-w", 0.0)));
    s.minLoopMs = float(number("min-loop-w-in-ms", 1.0));
    s.ratio = float(number("marker-height-ratio", 0.15));
    s.sampleColour = colour("sample-marker-color", juce::Colour(0xFFFFFFFFu));
    s.loopColour = colour("loop-marker-color", juce::Colour(0xFFFFFFFFu));
    s.hoverColour = colour("marker-hover-color", juce::Colour(0x00FFFFFFu));
    s.loopFillColour = colour("loop-fill-color", juce::Colour(0x00FFFFFFu));
    s.fillOutside = flag("fill-outside-markers", true);
    s.hideLoopWhenOff = flag("hide-loop-markers-when-unactive", false);
    s.preserveLoopSize = flag("preserve-loop-size", false);
    s.bottomLine = flag("with-bottom-line", false);
    s.fullLoopHandles =
        UIBuilderUtils::GetAttributeString("loop-markers-shape", node, style, "half", shared) == "full";
    return new SampleMarker(name, shared.generator, ids, record.paramNames, s);
}

// An unbound role or a missing controller reads as 0.
float SampleMarker::ParamValue(uint32_t id)
{
    if (id == kNoParam)
        return 0.0f;
    IParameterController* controller = GetParameterController(id);
    return controller ? controller->GetValue() : 0.0f;
}

// Takes the values as they are, clamped one by one but not yet ordered against each other. Unbound
// markers keep the position they have.
void SampleMarker::ReadPositions()
{
    for (int i = 0; i < 4; ++i)
        if (mRoleIds[std::size_t(i)] != kNoParam)
        {
            mPositions[EMarker(i)] = Samples::ClampPosition(ParamValue(mRoleIds[std::size_t(i)]));
            UpdateMarkerShape(EMarker(i));
        }
}

// The position is stored before SetValue, so code that reads mPositions during that call already
// sees the new one. A marker without a parameter still moves on screen.
void SampleMarker::WritePosition(EMarker marker, float position)
{
    mPositions[marker] = position;
    const uint32_t id = mRoleIds[std::size_t(RoleOf(marker))];
    if (id != kNoParam)
        SetValue(id, false, position);
    UpdateMarkerShape(marker);
}

// Finds the marker bound to the id and lets the model work out the moves. Pushed markers go
// through WritePosition; the marker itself is handled apart, because its parameter may already
// hold the right value.
void SampleMarker::ApplyMarkerChange(uint32_t paramId, bool forced, float value)
{
    if (mConstraintsOff || paramId == kNoParam)
        return;
    EMarker marker = EMarker::kNone;
    for (int i = 0; i < 4; ++i)
        if (mRoleIds[std::size_t(i)] == paramId)
            marker = EMarker(i);
    if (marker == EMarker::kNone)
        return;
    const auto moves = ApplyOutsideChange(mPositions, marker, value, mMinLoop);
    for (const auto& move : moves)
    {
        if (move.marker != marker)
            WritePosition(move.marker, move.position);
        else
        {
            mPositions[marker] = move.position;
            UpdateMarkerShape(marker);
            // Writes back only a corrected value: 0.9 that comes back as 0.8 is written, 0.9 that
            // stays 0.9 is not unless forced. NaN differs from every number, so its replacement is
            // written too.
            if (move.position != value || forced)
                SetValue(paramId, false, move.position);
        }
    }
    repaint();
}

void SampleMarker::UpdateViewFromModel(uint32_t paramId)
{
    // Only a bound parameter is looked at (nor are the positions re-read).
    if (paramId == kNoParam || GetParamIdxFromId(paramId) < 0)
        return;
    if (paramId == mRoleIds[kRoleLoopActive])
    {
        const bool wasActive = mLoopActive;
        mLoopActive = ParamValue(paramId) > 0.0f;
        // Loop markers pushed by a start or end drag while the loop was off snap to the sample
        // start and end when it is switched on. This applies only with hideLoopWhenOff, and
        // clearing the flag makes it happen once per push.
        if (mStyle.hideLoopWhenOff && !wasActive && mLoopActive && mLoopPushedWhileOff)
        {
            if (mRoleIds[kRoleLoopStart] != kNoParam)
                SetValue(mRoleIds[kRoleLoopStart], true, mPositions[EMarker::kStart]);
            if (mRoleIds[kRoleLoopEnd] != kNoParam)
                SetValue(mRoleIds[kRoleLoopEnd], true, mPositions[EMarker::kEnd]);
            mLoopPushedWhileOff = false;
        }
        repaint();
        return;
    }
    if (paramId == mRoleIds[kRoleFeedback])
    {
        mFeedback = ParamValue(paramId);
        repaint();
        return;
    }
    if (paramId == mRoleIds[kRoleTune])
    {
        mTune = ParamValue(paramId);
        repaint();
        return;
    }
    // The positions are refreshed even under the lock, so the view follows the parameters while
    // the rules are suspended.
    ReadPositions();
    if (mUpdateLock)
        return;
    // Applying the change writes parameters. Should one of those writes call back into this
    // method, the lock stops it after the refresh instead of starting another round of
    // corrections.
    mUpdateLock = true;
    ApplyMarkerChange(paramId, false, ParamValue(paramId));
    mUpdateLock = false;
    // Kept for later drags with preserveLoopSize: a loop from 0.2 to 0.5 saves 0.3, and a value
    // below mMinLoop is raised to it.
    mSavedLoopLength = std::max(mPositions[EMarker::kLoopEnd] - mPositions[EMarker::kLoopStart], mMinLoop);
    repaint();
}

// NaN or infinity leaves the old zoom in place, as it would otherwise reach every handle
// coordinate. The hook runs after the new zoom is stored and before the shapes are rebuilt, so a
// derived overlay can prepare for them.
void SampleMarker::SetZoom(double width, double start)
{
    if (!std::isfinite(width) || !std::isfinite(start))
        return;
    mZoomWidth = float(width);
    mZoomStart = float(start);
    OnZoomChanged();
    UpdateMarkerShapes();
    repaint();
}

// The margin and drawing width come from the last UpdateLayout, while the height is read live.
// Before the first layout the drawing width is 0.
SMarkerView SampleMarker::GetView() const
{
    SMarkerView view;
    view.zoomStart = mZoomStart;
    view.zoomWidth = mZoomWidth;
    view.drawingWidth = mDrawingWidth;
    view.margin = mMargin;
    view.height = float(getHeight());
    view.ratio = mStyle.ratio;
    view.fullLoopHandles = mStyle.fullLoopHandles;
    return view;
}

void SampleMarker::HoverAt(float x, float y)
{
    // Tests the cached shapes rather than fresh triangles, so handles that a derived overlay has
    // shaped differently are hit where they are drawn.
    mHover = HitTest(GetView(), mPositions, mShapes, x, y);
    setMouseCursor(mHover == EMarker::kNone ? juce::MouseCursor::NormalCursor
                                            : juce::MouseCursor::LeftRightResizeCursor);
    repaint();
}

void SampleMarker::DragTo(float x)
{
    if (mHover == EMarker::kNone)
        return;
    // PositionAt can give values outside the sample, such as -0.1 left of its start, and ApplyDrag
    // expects 0..1. The clamp is the virtual member, so a derived overlay can narrow the range.
    const float v = ClampPosition(GetView().PositionAt(x));
    const SDragResult result =
        ApplyDrag(mPositions, mHover, v, mMinLoop, mStyle.preserveLoopSize, mSavedLoopLength);
    // Remembers a push for the moment the loop is switched on. A push while the loop is active
    // clears the flag; a drag without a push leaves it alone.
    if (result.pushedLoop)
        mLoopPushedWhileOff = !mLoopActive;
    for (const auto& move : result.moves)
        WritePosition(move.marker, move.position);
    mSavedLoopLength = std::max(mPositions[EMarker::kLoopEnd] - mPositions[EMarker::kLoopStart], mMinLoop);
    repaint();
}

void SampleMarker::mouseMove(const juce::MouseEvent& event)
{
    HoverAt(event.position.x, event.position.y);
}

void SampleMarker::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHover = EMarker::kNone;
    repaint();
}

void SampleMarker::mouseDrag(const juce::MouseEvent& event)
{
    DragTo(event.position.x);
}

// Resets the hovered marker to its parameter's default. It is forced because a default that
// already meets the rules would otherwise count as unchanged and never reach the parameter.
void SampleMarker::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (mHover == EMarker::kNone)
        return;
    const uint32_t id = mRoleIds[std::size_t(RoleOf(mHover))];
    if (id == kNoParam)
        return;
    IParameterController* controller = GetParameterController(id);
    if (controller)
        ApplyMarkerChange(id, true, controller->GetDefaultValue());
}

// The margin is taken off both sides: a width of 500 with a margin of 10 leaves 480. It must be
// known before the shapes are rebuilt, since GetView passes both values on.
void SampleMarker::UpdateLayout()
{
    GetHorizontalMargin(mMargin);
    mDrawingWidth = float(getWidth()) - 2.0f * mMargin;
    UpdateMarkerShapes();
}

void SampleMarker::UpdateMarkerShape(EMarker marker)
{
    if (marker == EMarker::kNone)
        return;
    // Replaces the whole list with a single triangle, dropping any extra handles stored for this
    // marker.
    mShapes[std::size_t(marker)] = {MarkerShape(GetView(), marker, mPositions[marker])};
}

void SampleMarker::UpdateMarkerShapes()
{
    for (int i = 0; i < 4; ++i)
        UpdateMarkerShape(EMarker(i));
    repaint();
}

// Copies all that drawing needs into one value, so the primitives are built without going back to
// the component. The tune position is shown only when a parameter is bound to it.
SMarkerScene SampleMarker::GetScene(float renderScale)
{
    SMarkerScene scene;
    scene.view = GetView();
    scene.positions = mPositions;
    scene.hover = mHover;
    scene.width = float(getWidth());
    scene.height = float(getHeight());
    scene.lineWidth = MarkerLineWidth(renderScale, GetGlobalScale());
    scene.foreground = juce::Colour(GetForegroundColour());
    scene.sampleColour = mStyle.sampleColour;
    scene.loopColour = mStyle.loopColour;
    scene.hoverColour = mStyle.hoverColour;
    scene.loopFillColour = mStyle.loopFillColour;
    scene.fillOutside = mStyle.fillOutside;
    scene.loopActive = mLoopActive;
    scene.hideLoopWhenOff = mStyle.hideLoopWhenOff;
    scene.bottomLine = mStyle.bottomLine;
    scene.tuneShown = mRoleIds[kRoleTune] != kNoParam;
    scene.tune = mTune;
    scene.feedback = mFeedback;
    scene.shapes = mShapes;
    return scene;
}

void SampleMarker::PaintSmartComponent(juce::Graphics& g)
{
    // With a live context the render thread draws the markers.
    if (RenderContext* context = FindRenderContext(); context && context->GetContext() != nullptr)
        return;
    PaintMarkers(g);
}

void SampleMarker::PaintMarkers(juce::Graphics& g)
{
    const float w = float(getWidth());
    const float h = float(getHeight());
    OnBeforeDrawing(w, h);
    // Software pixels are component pixels: the render scale is 1.
    BuildMarkerDrawing(GetScene(1.0f), mDrawing);
    for (const SMarkerPrimitive& shape : mDrawing)
    {
        g.setColour(shape.colour);
        // Four corners are filled as the rectangle between corners 0 and 2, so those must be
        // opposite corners of an upright box.
        if (shape.corners == 3)
        {
            juce::Path path;
            path.addTriangle(shape.p[0], shape.p[1], shape.p[2]);
            g.fillPath(path);
        }
        else
            g.fillRect(juce::Rectangle<float>(shape.p[0], shape.p[2]));
    }
    OnAfterDrawing(w, h);
}

// Standard exceptions are logged here so that they do not leave the render callback.
void SampleMarker::RenderOpenGLWithinParentContext()
{
    try
    {
        RenderGL();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "SampleMarker render: ", e.what());
    }
}

void SampleMarker::RenderGL()
{
    using namespace juce::gl;
    const float w = float(getWidth());
    const float h = float(getHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts the origin at the top left with y pointing down, so the primitives use the same
    // component coordinates as in the software path.
    glOrtho(0.0, double(w), double(h), 0.0, -double(w), 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Called once the matrices are set, so a derived overlay draws in component coordinates too.
    OnBeforeDrawing(w, h);
    float renderScale = 1.0f;
    if (RenderContext* context = FindRenderContext())
        renderScale = context->renderScale.load();
    BuildMarkerDrawing(GetScene(renderScale), mDrawing);
    glEnable(GL_BLEND);
    // Colours carry alpha, so they are blended over what is already in the frame.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const SMarkerPrimitive& shape : mDrawing)
    {
        glColor4f(shape.colour.getFloatRed(), shape.colour.getFloatGreen(), shape.colour.getFloatBlue(),
                  shape.colour.getFloatAlpha());
        glBegin(shape.corners == 3 ? GL_TRIANGLES : GL_QUADS);
        for (int k = 0; k < shape.corners; ++k)
            glVertex2f(shape.p[std::size_t(k)].x, shape.p[std::size_t(k)].y);
        glEnd();
    }
    OnAfterDrawing(w, h);
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
