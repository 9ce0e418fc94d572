/*
 * Implements a two-parameter pad with a round handle, and a pin that moves about inside a parent
 * component, both driven by an X and a Y parameter. Mouse drags are turned into values from 0 to
 * 1, written to the parameters and then read back to update the display, so the parameters remain
 * the reference. The geometry sits in pure functions that know nothing of the components. Screen y
 * grows downwards while the Y parameter grows upwards: the pad keeps its y in screen direction and
 * flips it on reading and writing, whereas the pin keeps the parameter's direction and flips it
 * only in the geometry. The pin can also glide to a new place on a timer.
 */
#include "UIEffects/Pads/XYPad.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/IPresetManager.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
float Clamp01(float v)
{
    // NaN from a host lands on 0.
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Converting a non-finite or too large double to int is undefined, so the former give 0 and the
// latter are limited to a billion either way.
int TruncToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

// Both components index the returned ids at 0 and 1 without checking, so this minimum of two is
// what makes those accesses valid.
std::vector<uint32_t> BoundPair(xml_tools::Node* node, const std::string& name, SShared& shared, const char* what)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    if (record.paramIds.size() < 2)
        throw CException(name + ": the " + what + " needs an X and a Y parameter.", what, __LINE__);
    return record.paramIds;
}
}  // namespace

namespace XYPadMaths
{
// Limits the mouse to a circle round the centre and returns the point as fractions of the size, y
// still counted from the top. On a 200 by 200 pad the radius is 100: a mouse at (300, 100) is 200
// away, f is 2, and the point is pulled back to (200, 100), giving 1.0 and 0.5.
std::optional<Point> DragTarget(int mx, int my, int w, int h)
{
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const float kx = 0.5f * static_cast<float>(w), ky = 0.5f * static_cast<float>(h);
    float px = static_cast<float>(mx), py = static_cast<float>(my);
    const float dx = px - kx, dy = py - ky;
    const float d2 = dx * dx + dy * dy;
    // The squared radius is the product of the half sides. On a pad that is not square the circle
    // therefore reaches past the shorter side, and the clamp on return keeps the result inside.
    const float r2 = kx * ky;
    if (d2 > r2)
    {
        const float f = std::sqrt(d2 / r2);
        px = kx + dx / f;
        py = ky + dy / f;
    }
    return Point{Clamp01(px / static_cast<float>(w)), Clamp01(py / static_cast<float>(h))};
}

// The handle is 24 pixels wide at the reference height and scales with the pad. On a 240 by 240
// pad with reference height 240, x 1 and y 0.5 put its corner at (216, 108) and its middle at
// (228, 120), which is 108 from the centre and becomes the ring's radius.
Handle HandleGeometry(float x, float y, int w, int h, int referenceHeight)
{
    Handle out;
    out.scale = referenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(referenceHeight) : 1.0f;
    out.size = 24.0f * out.scale;
    out.topLeft = {Clamp01(x) * (static_cast<float>(w) - out.size), Clamp01(y) * (static_cast<float>(h) - out.size)};
    out.centre = {static_cast<float>(w / 2), static_cast<float>(h / 2)};
    const float cx = out.topLeft.x + 12.0f * out.scale - out.centre.x;
    const float cy = out.topLeft.y + 12.0f * out.scale - out.centre.y;
    const float l2 = cx * cx + cy * cy;
    out.radius = l2 < std::numeric_limits<float>::min() ? 0.0f : std::sqrt(l2);
    return out;
}

// The travel is the pad's size less the pin's, so the whole pin stays inside. A 20 pixel pin on a
// 200 pixel pad has 180 to move in: values 0.5 and 0.25 place it at (90, 135), since a y value of
// 0 is the bottom.
IntPoint PinTarget(int pw, int ph, int w, int h, float xv, float yv)
{
    const double rx = pw - w, ry = ph - h;
    return {TruncToInt(rx * Clamp01(xv)), static_cast<int>(ry) - TruncToInt(Clamp01(yv) * ry)};
}

// The inverse of PinTarget: (90, 135) with a travel of 180 gives back 0.5 and 0.25. An axis
// without travel keeps its current value, which also avoids dividing by zero.
Point PinValues(IntPoint n, int pw, int ph, int w, int h, Point current)
{
    Point out = current;
    if (pw - w > 0)
        out.x = Clamp01(static_cast<float>(n.x) / static_cast<float>(pw - w));
    if (ph - h > 0)
        out.y = 1.0f - Clamp01(static_cast<float>(n.y) / static_cast<float>(ph - h));
    return out;
}

IntPoint GlideAt(IntPoint start, IntPoint target, long long elapsedMs, int durationMs)
{
    if (durationMs <= 0)
        return target;
    // Moves in a straight line by elapsed time: from 0 to 100 over 200 ms, 50 ms gives 25. From t
    // = 1 on the exact target is returned, so StepGlide's comparison with it succeeds and ends the
    // glide.
    const double t = static_cast<double>(elapsedMs) / durationMs;
    if (t >= 1.0)
        return target;
    return {TruncToInt(start.x * (1.0 - t) + target.x * t), TruncToInt(start.y * (1.0 - t) + target.y * t)};
}
}  // namespace XYPadMaths

// ---- pad ----

VocalFilterComponentXY* VocalFilterComponentXY::Create(xml_tools::Node* node, const std::string& name,
                                                       SShared& shared)
{
    return new VocalFilterComponentXY(name, BoundPair(node, name, shared, "XY pad"), shared.generator);
}

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& name, const std::vector<uint32_t>& ids,
                                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mIds(ids)
{
}

// Only "initcurrentxy" is handled here; other names go to the base. Exceptions are logged inside
// the slot so that they do not travel into whatever raised the signal.
bool VocalFilterComponentXY::RegisterSlotImpl(const std::string& name)
{
    if (name != "initcurrentxy")
        return SmartComponent::RegisterSlotImpl(name);
    RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] {
        try
        {
            InitCurrentXY();
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "VocalFilterComponentXY [ initcurrentxy ] ", e.what());
        }
    });
    return true;
}

// Moves the handle off the centre, but only if it stands at exactly 0.5 on both axes and no preset
// is loading, so a position set otherwise is kept.
void VocalFilterComponentXY::InitCurrentXY()
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(mGenerator);
    IPresetManager* presets = builder ? builder->GetPresetManager() : nullptr;
    if ((presets && presets->IsLoading()) || mX != 0.5f || mY != 0.5f)
        return;
    mX = mY = 0.6f;
    if (GetParameterController(mIds[0]))
        SetValue(mIds[0], false, 0.6f);
    // mY counts from the top, so 0.6 there is 0.4 in the parameter.
    if (GetParameterController(mIds[1]))
        SetValue(mIds[1], false, 0.4f);
    UpdateViewFromModel(kNoParam);
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& event)
{
    mPressed = true;
    SmartComponent::mouseDown(event);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& event)
{
    mPressed = false;
    SmartComponent::mouseUp(event);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& event)
{
    if (!mPressed)
        return;
    try
    {
        const auto at = event.getPosition();
        if (const auto target = XYPadMaths::DragTarget(at.x, at.y, getWidth(), getHeight()))
        {
            // An axis whose parameter is not bound is left alone.
            if (GetParameterController(mIds[0]))
                SetValue(mIds[0], false, target->x);
            // DragTarget counts y from the top, the parameter from the bottom.
            if (GetParameterController(mIds[1]))
                SetValue(mIds[1], false, 1.0f - target->y);
            UpdateViewFromModel(kNoParam);
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "VocalFilterComponentXY [ mouseDrag ] ", e.what());
    }
    SmartComponent::mouseDrag(event);
}

// UpdateViewFromModel ignores changes while the pad is hidden, so the values are read again as
// soon as it shows. OnShowingChanged does the same.
void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        UpdateViewFromModel(kNoParam);
}

void VocalFilterComponentXY::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    if (showing)
        UpdateViewFromModel(kNoParam);
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    // The height at load time is the one at which the handle and ring are drawn at scale 1.
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::UpdateLayout()
{
    const double w = getWidth(), h = getHeight();
    for (auto& record : GetRelativeChildren())
    {
        DeclarativeUI::SmartComponent& child = *record.child;
        // Only sizes are set here, rounded by adding a half; a pin works out its own position from
        // its parameters.
        child.setSize(TruncToInt(w * record.relativeWidth + 0.5), TruncToInt(h * record.relativeHeight + 0.5));
    }
    UpdateViewFromModel(kNoParam);
}

// Whichever parameter changed, both axes are read again. An axis without a controller keeps its
// last value.
void VocalFilterComponentXY::UpdateViewFromModel(uint32_t)
{
    if (!isShowing())
        return;
    if (auto* xc = GetParameterController(mIds[0]))
        mX = Clamp01(xc->GetValue());
    if (auto* yc = GetParameterController(mIds[1]))
        mY = 1.0f - Clamp01(yc->GetValue());
    repaint();
}

// Children with bindings of their own, such as pins, are reset along with the pad.
void VocalFilterComponentXY::ResetAllToDefault(bool notify)
{
    IViewControlled::ResetAllToDefault(notify);
    for (auto& record : GetRelativeChildren())
        if (auto* bound = dynamic_cast<IViewControlled*>(record.child.get()); bound && bound->GetBindingCount() > 0)
            bound->ResetAllToDefault(notify);
}

void VocalFilterComponentXY::PaintSmartComponent(juce::Graphics& g)
{
    const auto hg = XYPadMaths::HandleGeometry(mX, mY, getWidth(), getHeight(), mReferenceHeight);
    const juce::Colour fg(GetForegroundColour());
    const juce::Rectangle<float> ring(hg.centre.x - hg.radius, hg.centre.y - hg.radius, 2.0f * hg.radius,
                                      2.0f * hg.radius);
    g.setColour(fg);
    g.drawEllipse(ring, 2.0f * hg.scale);
    // The cast selects the withAlpha overload that takes 0 to 255, not the one that takes a
    // fraction. 0x33 is 51 of 255, a fifth opaque, and 0xCC below is four fifths.
    g.setColour(fg.withAlpha(static_cast<uint8_t>(0x33)));
    g.fillEllipse(ring);
    g.setColour(fg.withAlpha(static_cast<uint8_t>(0xCC)));
    g.fillEllipse(hg.topLeft.x, hg.topLeft.y, hg.size, hg.size);
}

// ---- pin ----

void XYParameterPinTimer::timerCallback()
{
    // An exception must not escape into the message loop that runs the timer.
    try
    {
        mPin->StepGlide(std::chrono::steady_clock::now());
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "XYParameterPinTimer [ timerCallback ] ", e.what());
    }
}

XYParameterPin* XYParameterPin::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto ids = BoundPair(node, name, shared, "XY pin");
    // Held in a unique_ptr so that the pin is freed if "time-ms" turns out to be bad; release then
    // hands it to the caller.
    std::unique_ptr<XYParameterPin> pin(new XYParameterPin(name, ids, shared.generator));
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    if (const auto* text = UIBuilderUtils::GetAttribute("time-ms", node, style))
    {
        const std::string s = UIBuilderUtils::AttributeText(text);
        int ms = 0;
        // Parsing stops at the first character that is not a digit, so "200ms" is read as 200.
        // Text without a leading number or beyond int's range throws, and a negative time becomes
        // 0.
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), ms);
        if (ec != std::errc())
            throw CException(name + ": \"time-ms\" is not a decimal integer: " + s, "XYParameterPin", __LINE__);
        pin->SetDuration(std::max(ms, 0));
    }
    return pin.release();
}

XYParameterPin::XYParameterPin(const std::string& name, const std::vector<uint32_t>& ids,
                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mIds(ids)
{
    // Its bounds follow its parameters.
    SetShouldSaveBounds(false);
}

XYParameterPin::~XYParameterPin()
{
    // The timer goes first, so that it cannot call StepGlide on a pin whose other members are
    // being destroyed.
    mTimer.reset();
}

// The timer exists only once a duration has been set; without one, or with a duration of 0, Place
// moves the pin at once.
void XYParameterPin::SetDuration(int ms)
{
    mDuration = ms;
    if (!mTimer)
        mTimer = std::make_unique<XYParameterPinTimer>(this);
}

// A failed lookup is repeated on the next call, because the pin may not have a parent yet. Once
// found, the pad is remembered.
DeclarativeUI::SmartComponent* XYParameterPin::Pad()
{
    if (!mPadLooked)
    {
        mPad = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
        mPadLooked = mPad != nullptr;
    }
    return mPad;
}

float XYParameterPin::Read(std::size_t axis, float fallback)
{
    auto* c = GetParameterController(mIds[axis]);
    return c ? Clamp01(c->GetValue()) : fallback;
}

// Reads both parameters and moves the pin to match, gliding only if asked to, if a duration is set
// and if the pin has been placed before. The first placement therefore jumps instead of sliding in
// from the corner.
void XYParameterPin::Place(bool glide)
{
    DeclarativeUI::SmartComponent* pad = Pad();
    mXValue = Read(0, mXValue);
    mYValue = Read(1, mYValue);
    const XYPadMaths::IntPoint target =
        pad ? XYPadMaths::PinTarget(pad->getWidth(), pad->getHeight(), getWidth(), getHeight(), mXValue, mYValue)
            : XYPadMaths::IntPoint{};
    if (mDuration != 0 && glide && mPlaced && mTimer)
    {
        // A glide starts from where the pin is now, so a change in the middle of one carries on
        // from there without a jump.
        mGlideStart = {getX(), getY()};
        mGlideTarget = target;
        mGlideStartTime = std::chrono::steady_clock::now();
        mTimer->stopTimer();
        mTimer->startTimer(20);
    }
    else
        setTopLeftPosition(target.x, target.y);
    mPlaced = true;
}

void XYParameterPin::StepGlide(std::chrono::steady_clock::time_point now)
{
    // The position follows from the clock and not from the number of ticks, so late ticks do not
    // lengthen the glide.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - mGlideStartTime).count();
    const auto at = XYPadMaths::GlideAt(mGlideStart, mGlideTarget, elapsed, mDuration);
    setTopLeftPosition(at.x, at.y);
    if (at == mGlideTarget && mTimer)
        mTimer->stopTimer();
}

void XYParameterPin::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void XYParameterPin::mouseDown(const juce::MouseEvent& event)
{
    // mouseDrag adds the whole drag offset to this corner, so it has to be stored before the first
    // drag event.
    mDragOrigin = {getX(), getY()};
    SmartComponent::mouseDown(event);
}

// Turns the wanted corner into values, writes them and then places the pin from the parameters. A
// corner outside the pad is thereby clamped, and the pin lands where the parameters say.
void XYParameterPin::DragTo(XYPadMaths::IntPoint n)
{
    if (DeclarativeUI::SmartComponent* pad = Pad())
    {
        const auto v = XYPadMaths::PinValues(n, pad->getWidth(), pad->getHeight(), getWidth(), getHeight(),
                                             {mXValue, mYValue});
        mXValue = v.x;
        mYValue = v.y;
    }
    if (GetParameterController(mIds[0]))
        SetValue(mIds[0], false, mXValue);
    if (GetParameterController(mIds[1]))
        SetValue(mIds[1], false, mYValue);
    Place(false);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& event)
{
    try
    {
        // Both points are relative to the pin, so their difference is the full distance dragged
        // since the press even though the pin has moved meanwhile.
        const auto off = (event.position - event.mouseDownPosition).roundToInt();
        DragTo({mDragOrigin.x + off.x, mDragOrigin.y + off.y});
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "XYParameterPin [ mouseDrag ] ", e.what());
    }
    SmartComponent::mouseDrag(event);
}

void XYParameterPin::parentSizeChanged()
{
    // The values are unchanged and only their pixel position differs, so the pin jumps along with
    // the pad instead of gliding.
    Place(false);
}

void XYParameterPin::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // The pin's own size enters into its travel, so it is placed again after the base layout.
    Place(false);
}

void XYParameterPin::UpdateViewFromModel(uint32_t)
{
    // Changes coming from the parameters may glide, unlike drags and layout changes.
    Place(true);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
