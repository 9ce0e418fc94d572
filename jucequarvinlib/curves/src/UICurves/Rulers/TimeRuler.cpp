/*
 * Draws a time axis and turns mouse drags in its strip into zoom and scroll. SetZoom turns the
 * zoom into geometry: it derives the component's width and x from mZoom, mVisibleWidth and the
 * anchor pair mAnchorRatio and mAnchorX, which the mouse, scroll and reset methods maintain.
 * EmitZoom reports the view as two fractions read back from that geometry, so it has to come after
 * the change. UpdateAfterChildrenLoading records the visible width that later zooming multiplies,
 * so it must run first. Painting works from the resulting width, the clip and mMaxTime to pick
 * tick steps and place labels.
 */
#include "UICurves/Rulers/TimeRuler.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// Runs a slot's body and logs a std::exception here, so that it does not travel back into the
// signal that called the slot.
template <typename F>
void Guarded(const juce::Component& component, const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "TimeRuler ", component.getName().toStdString(), " ", what, ": ", e.what());
    }
}

std::string Fixed(double value, int decimals)
{
    // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating zero, hence the string ends at result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The float at the start of the text, as the ruler's time attributes are
// read; locale-free.
float LeadingFloat(const std::string& text, const std::string& context)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. Text
    // after the number is ignored: " +2.5s" reads as 2.5.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    float value = 0.0f;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        throw CException(context + ": not a number: " + text, "Create", __LINE__);
    return value;
}

}  // namespace

// Default zooms below 1 become 1, since the content is never narrower than the view. The slots
// capture this and run through Guarded.
TimeRuler::TimeRuler(const std::string& name, float maxTime, int rulerHeight, float defaultZoom)
    : SmartComponent(name), mMaxTime(maxTime), mRulerHeight(rulerHeight), mDefaultZoom(std::max(1.0f, defaultZoom))
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSignal("AutoZoomReset", e_void_void, &mAutoZoomResetSignal);
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSlot<void(double)>("AutoZoom", e_void_double,
                               [this](double v) { Guarded(*this, "AutoZoom", [&] { AutoZoom(v); }); });
    RegisterSlot<void()>("ResetZoom", e_void_void, [this] {
        Guarded(*this, "ResetZoom", [&] {
            ResetZoom(mDefaultZoom);
            EmitZoom();
        });
    });
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double, [this](double f, double s) {
        Guarded(*this, "NewZoom", [&] { NewZoom(f, s); });
    });
    RegisterSlot<void(double)>("SetMaxValue", e_void_double, [this](double v) {
        Guarded(*this, "SetMaxValue", [&] { SetMaxTime(static_cast<float>(v)); });
    });
    RegisterSlot<void(int)>("SetMaxValueInt", e_void_int, [this](int v) {
        Guarded(*this, "SetMaxValueInt", [&] { SetMaxTime(static_cast<float>(v)); });
    });
}

TimeRuler::~TimeRuler()
{
    // The registered slots capture this, so incoming connections are cut before the members they
    // use are destroyed.
    DisconnectAllIncoming();
}

// Builds a ruler from its attributes, each looked up in the node and its predefined style.
// max_time and ruler_height are required. The caller owns the returned ruler.
TimeRuler* TimeRuler::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto nodeName = Utils::NodeName(node);
    const auto* maxTime = Utils::GetAttribute("max_time", node, style);
    if (!maxTime)
        throw CException("Time Ruler - undefined max time value", "widgets/TimeRuler", __LINE__);
    const float time = LeadingFloat(Utils::AttributeText(maxTime), name);
    if (!Utils::GetAttribute("ruler_height", node, style))
        throw CException("Time Ruler - undefined ruler height", "widgets/TimeRuler", __LINE__);
    const auto readNumber = [&](const char* attribute, double fallback) {
        return Utils::GetAttributeDouble(attribute, node, style, fallback, constants, 1.0e9);
    };
    const auto readBool = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::ParseBool(Utils::AttributeText(found), nodeName, attribute) : fallback;
    };
    const int rulerHeight = static_cast<int>(std::clamp(readNumber("ruler_height", 0.0), 0.0, 1.0e6));
    const float defaultZoom = static_cast<float>(readNumber("default_zoom", 1.0));
    // Held by a unique_ptr until the end, because the reads below can still throw.
    auto ruler = std::make_unique<TimeRuler>(name, time, rulerHeight, defaultZoom);
    ruler->mZoomReset = readBool("zoom_reset", false);
    // auto_zoom_reset is read only when zoom_reset is given; otherwise it keeps its default of
    // false.
    if (Utils::GetAttribute("zoom_reset", node, style))
        ruler->mAutoZoomReset = readBool("auto_zoom_reset", false);
    const bool hasMaxZoom = Utils::GetAttribute("max-zoom-factor", node, style) != nullptr;
    const bool hasInterval = Utils::GetAttribute("min-time-interval", node, style) != nullptr;
    if (hasMaxZoom && hasInterval)
        throw CException("TimeRuler '" + name + "': max-zoom-factor and min-time-interval are mutually exclusive.",
                         "widgets/TimeRuler", __LINE__);
    if (hasMaxZoom)
    {
        // The factor is cut to a whole number of at least 1. A negative interval tells SetMaxTime
        // to leave this limit alone.
        ruler->mMaxZoom = std::max(1, static_cast<int>(std::clamp(readNumber("max-zoom-factor", 256.0), 1.0, 1.0e6)));
        ruler->mMinTimeInterval = -1.0f;
    }
    if (hasInterval)
    {
        ruler->mMinTimeInterval = static_cast<float>(readNumber("min-time-interval", -1.0));
        // The deepest zoom is the one that shows a single interval: a time of 8 with an interval
        // of 0.5 allows zoom 16. SetMaxTime derives it again when the time changes.
        if (ruler->mMinTimeInterval > 0.0f)
            ruler->mMaxZoom = std::max(1, static_cast<int>(std::min(1.0e6f, time / ruler->mMinTimeInterval)));
    }
    ruler->mDisplayMouse = readBool("display-mouse", true);
    // Text that ParseTickSteps refuses leaves the default steps in place.
    if (const auto* levels = Utils::GetAttribute("specific-zoom-levels", node, style))
        ParseTickSteps(ReplaceConstants(Utils::AttributeText(levels), shared.stringConstants), ruler->mTickSteps);
    return ruler.release();
}

std::string TimeRuler::FormatTime(double t)
{
    if (!std::isfinite(t))
        return {};
    if (t == std::floor(t))
        return Fixed(t, 0);
    // Quarters are exact in binary, so comparing the remainder with zero is reliable. Anything
    // else is rounded to three decimals: 2.1 gives "2.100".
    if (std::fmod(t, 0.25) == 0.0)
        return Fixed(t, 2);
    return Fixed(t, 3);
}

std::pair<float, float> TimeRuler::ChooseTickSteps(const std::vector<float>& steps, float pixelsPerUnit,
                                                   int labelWidth)
{
    // With 40 pixels per unit and a label of 60, the doubled step 0.5 covers 40 and is too narrow,
    // while 1 covers 80, so the default list gives (1, 5). The last step serves as its own major.
    // The first match wins, so the steps should ascend.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (2.0f * pixelsPerUnit * steps[i] > static_cast<float>(labelWidth))
            return {steps[i], steps[std::min(i + 1, steps.size() - 1)]};
    return {1.0f, 1.0f};
}

bool TimeRuler::ParseTickSteps(const std::string& text, std::vector<float>& steps)
{
    static const std::regex pattern(R"(([0-9]+(\.[0-9]+)?,\s*)*([0-9]+(\.[0-9]+)?))");
    if (text.empty() || !std::regex_match(text, pattern))
        return false;
    // Filled apart from the caller's list, which is replaced only once the whole text is read.
    std::vector<float> parsed;
    std::size_t start = 0;
    while (start <= text.size())
    {
        // Without a further comma the number runs to the end of the text, and start then lands one
        // past it, which ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::size_t from = start;
        while (from < comma && std::isspace(static_cast<unsigned char>(text[from])))
            ++from;
        float value = 0.0f;
        std::from_chars(text.data() + from, text.data() + comma, value);
        parsed.push_back(value);
        start = comma + 1;
    }
    steps = std::move(parsed);
    return true;
}

// The strip keeps its share of the component's height when that changes; the result is cut to
// whole pixels.
int TimeRuler::GetStripHeight() const
{
    return static_cast<int>(static_cast<float>(getHeight()) * mRulerHeightRatio);
}

// The scroll position is the component's own x in its parent: 0 shows the start of the time, and
// negative values show later parts.
void TimeRuler::SetScrollX(int x)
{
    setTopLeftPosition(x, getY());
}

// Applies a zoom while keeping the anchored time under the same pixel of the view. With a visible
// width of 400, zoom 2, ratio 0.5 and anchor 200, the width becomes 800 and the anchored content
// pixel 400, so x is -200.
void TimeRuler::SetZoom(float zoom)
{
    // A zoom that is not finite becomes 1; others are held between 1 and mMaxZoom.
    mZoom = std::isfinite(zoom) ? std::clamp(zoom, 1.0f, static_cast<float>(mMaxZoom)) : 1.0f;
    const int width = static_cast<int>(static_cast<float>(mVisibleWidth) * mZoom);
    const int offset = static_cast<int>(static_cast<float>(width) * mAnchorRatio - static_cast<float>(mAnchorX));
    int x = offset > 0 ? -offset : 0;
    // Stops the scroll where the content's right edge meets the view's, so no empty space shows
    // after the end.
    x = std::max(mVisibleWidth - width, x);
    // Tells UpdateLayout that the new width comes from zooming. Without it the zoomed width would
    // be taken for the visible one and multiplied again.
    mUpdatingWidth = true;
    SetWidth(width);
    SetScrollX(x);
    mUpdatingWidth = false;
}

void TimeRuler::SetMaxTime(float time)
{
    mMaxTime = std::isfinite(time) ? time : 0.0f;
    if (mMinTimeInterval > 0.0f)
    {
        // Only a ruler with a minimum interval ties its zoom limit to the time. If the limit drops
        // below the current zoom, SetZoom clamps to it.
        mMaxZoom = std::max(1, static_cast<int>(std::clamp(mMaxTime / mMinTimeInterval, 0.0f, 1.0e6f)));
        if (static_cast<float>(mMaxZoom) < mZoom)
            SetZoom(mZoom);
    }
    repaint();
}

// Zooms and returns to the start. The anchor is cleared last, so a later SetZoom does not scroll
// towards an old mouse position.
void TimeRuler::ResetZoom(float zoom)
{
    SetZoom(zoom);
    SetScrollX(0);
    mAnchorRatio = 0.0f;
    mAnchorX = 0;
}

void TimeRuler::EmitZoom()
{
    const int width = getWidth();
    // Sends the visible fraction and where it begins. Zoom 2 with a width of 800 and x at -200
    // gives 0.5 and 0.25.
    mZoomChanged(1.0 / static_cast<double>(mZoom), width > 0 ? -static_cast<double>(getX()) / width : 0.0);
}

void TimeRuler::AutoZoom(double v)
{
    float zoom = mDefaultZoom;
    if (v != 0.0 && std::isfinite(v))
    {
        // Shows 5% more than the wanted fraction: 0.5 gives 1 / 0.525, a zoom of about 1.9. Zero,
        // negative or non-finite input falls back to the default zoom.
        const float z = 1.0f / static_cast<float>(v * 1.05f);
        if (z > 0.0f)
            zoom = z;
    }
    ResetZoom(zoom);
    EmitZoom();
}

// Takes the pair that EmitZoom sends. It emits nothing itself, so two rulers connected to each
// other do not keep answering.
void TimeRuler::NewZoom(double f, double s)
{
    ResetZoom(f != 0.0 && std::isfinite(f) ? 1.0f / static_cast<float>(f) : 1.0f);
    const float shift = std::isfinite(s) ? static_cast<float>(getWidth()) * -static_cast<float>(s) : 0.0f;
    const int d = static_cast<int>(std::clamp(shift, -1.0e7f, 1.0e7f));
    // ResetZoom has put x at 0, so d is the target: a width of 800 and a start of 0.25 give -200,
    // limited to the content's two ends.
    SetScrollX(std::max(mVisibleWidth - getWidth(), std::min(0, getX() + d)));
    // With the ratio at 0, an anchor of d places the content's start d pixels from the view's left
    // edge, so a later SetZoom restores this scroll.
    mAnchorX += d;
    repaint();
}

// Tells how far to move x so that a content position plus its margin becomes visible; 0 if it
// already is. With a visible width of 400, x at -200 and a width of 800, position 650 with margin
// 10 must end at 600, so the result is -60.
int TimeRuler::GetScrollDelta(int x, float margin) const
{
    const int m = static_cast<int>(std::ceil(std::max(0.0f, margin)));
    const int left = -getX();
    int target = getX();
    if (x + m > left + mVisibleWidth)
        target = mVisibleWidth - x - m;
    else if (x - m < left)
        target = m - x;
    // Limits the target to the scroll range. For content no wider than the view that range is just
    // 0.
    target = std::clamp(target, std::min(0, mVisibleWidth - getWidth()), 0);
    return target - getX();
}

// Moves by a delta such as GetScrollDelta returns. The anchor moves too, so the next zoom starts
// from the scrolled view.
void TimeRuler::ScrollBy(int delta)
{
    SetScrollX(std::clamp(getX() + delta, std::min(0, mVisibleWidth - getWidth()), 0));
    mAnchorX += delta;
    EmitZoom();
}

void TimeRuler::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    const auto position = event.getPosition();
    // Presses below the strip do not start a gesture, and mouseDrag then ignores their moves.
    if (position.y >= GetStripHeight())
        return;
    mMouseDownInStrip = true;
    // The ratio names the pressed time independently of the zoom, and mAnchorX its pixel in the
    // view. SetZoom needs both to hold that time under the mouse.
    mAnchorRatio = getWidth() > 0 ? static_cast<float>(position.x) / static_cast<float>(getWidth()) : 0.0f;
    mAnchorX = position.x + getX();
    const auto screen = event.getScreenPosition();
    mMouseDownScreen = screen;
    mLastDragX = screen.x;
    mLastDragY = screen.y;
    if (!mDisplayMouse)
        event.source.enableUnboundedMouseMovement(true);
}

void TimeRuler::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (!mMouseDownInStrip)
        return;
    // Screen coordinates are used because the component itself moves and grows during the drag.
    const auto screen = event.getScreenPosition();
    const int dx = screen.x - mLastDragX;
    const int dy = screen.y - mLastDragY;
    mLastDragX = screen.x;
    // The larger movement decides between scrolling and zooming, separately for each event.
    if (std::abs(dx) > std::abs(dy))
    {
        SetScrollX(std::max(mVisibleWidth - getWidth(), std::min(0, getX() + dx)));
        mAnchorX += dx;
    }
    else
    {
        // Until the gesture has started, less than half a strip of vertical movement does nothing.
        // mLastDragY is left unchanged so that slow moves add up.
        if (!mZoomStarted && std::abs(dy) < GetStripHeight() / 2)
        {
            // Dead zone: the vertical distance accumulates.
            EmitZoom();
            return;
        }
        // The event that leaves the dead zone only starts zooming, so its accumulated distance
        // causes no jump. After that each pixel counts 1%: 10 pixels down multiply the zoom by
        // 1.1.
        if (mZoomStarted)
            SetZoom(mZoom * (1.0f + 0.01f * static_cast<float>(dy)));
    }
    mLastDragY = screen.y;
    mZoomStarted = true;
    EmitZoom();
}

void TimeRuler::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    const bool wasInStrip = mMouseDownInStrip;
    mMouseDownInStrip = false;
    mZoomStarted = false;
    if (!mDisplayMouse && wasInStrip)
    {
        event.source.enableUnboundedMouseMovement(false);
        // Movement was unbounded during the drag, so the pointer goes back to where it was
        // pressed.
        juce::Desktop::setMousePosition(mMouseDownScreen);
    }
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!mZoomReset)
        return;
    // With mAutoZoomReset the ruler does not choose a zoom itself but leaves that to the receivers
    // of the signal.
    if (mAutoZoomReset)
        mAutoZoomResetSignal();
    else
    {
        ResetZoom(mDefaultZoom);
        EmitZoom();
    }
    EmitZoom();
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    // Keeps the strip height as a ratio: 20 of 80 pixels is 0.25, so the strip grows with the
    // component. Without a height the strip takes it all.
    mRulerHeightRatio = getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 1.0f;
    // The width is still unzoomed here and becomes the visible width, so this has to precede
    // ResetZoom.
    mVisibleWidth = mLastWidth = getWidth();
    mLastHeight = getHeight();
    ResetZoom(mDefaultZoom);
    EmitZoom();
}

void TimeRuler::InitAfterAllGUILoaded(SmartComponent*)
{
    EmitZoom();
}

void TimeRuler::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Returns when nothing changed or when only SetZoom's own width change led here.
    if (getHeight() == mLastHeight && (getWidth() == mLastWidth || mUpdatingWidth))
        return;
    // Scales the anchor with the view before mVisibleWidth is overwritten: 100 of 400 becomes 200
    // of 800.
    mAnchorX = mVisibleWidth > 0 ? mAnchorX * getWidth() / mVisibleWidth : 0;
    mLastHeight = getHeight();
    mLastWidth = getWidth();
    mVisibleWidth = getWidth();
    SetZoom(mZoom);
}

void TimeRuler::PaintStrip(juce::Graphics& g)
{
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, getWidth(), GetStripHeight());
}

void TimeRuler::PaintSmartComponent(juce::Graphics& g)
{
    PaintPlain(g);
}

void TimeRuler::PaintPlain(juce::Graphics& g)
{
    PaintStrip(g);
    // Written as a negation so that NaN is refused as well; p below divides by this value.
    if (!(mMaxTime > 0.0f))
        return;
    const int hb = GetStripHeight();
    const juce::Colour colour(GetForegroundColour());
    const juce::Font font = GetCurrentFont();
    g.setFont(font);
    const float w = static_cast<float>(getWidth());
    const float p = w / mMaxTime;
    const int quarter = hb / 4;
    // Measures the end time with six decimals, while labels have at most three, which leaves some
    // space around them.
    const int lw = static_cast<int>(std::ceil(font.getStringWidthFloat(Fixed(mMaxTime + 0.25, 6))));
    const int lh = std::min(hb - quarter, static_cast<int>(1.5f * font.getHeight()));
    const auto [minor, major] = ChooseTickSteps(mTickSteps, p, lw);
    // A custom step list may contain 0, which would break the division and the remainders below.
    if (!(minor > 0.0f) || !(major > 0.0f))
        return;
    const auto clip = g.getClipBounds();
    // The clip is widened by a label width on both sides, so labels whose ticks lie outside it are
    // still drawn where they reach in.
    const float a = static_cast<float>(clip.getX() - lw) / p;
    const float b = static_cast<float>(clip.getX() - lw + std::max(0, clip.getWidth() + 2 * lw)) / p;
    // Starting on a multiple of the major step keeps ticks in place whatever part is repainted:
    // 7.3 with a major step of 5 starts at 5.
    const float start = std::max(0.0f, a - std::fmod(a, major));
    const float end = std::min(mMaxTime, b + major - std::fmod(b, major));
    if (start > end)
        return;
    g.setColour(colour);
    // When labels fit at the minor step, each tick gets one. Otherwise only multiples of the major
    // step do, and the ticks between are shorter.
    const bool roomForAll = minor * p >= static_cast<float>(lw);
    const auto tick = [&](int x, int length) {
        if (length > 0)
            g.fillRect(x, 0, 1, length);
    };
    // A label centred on its tick, kept inside the ruler at its two ends
    // (the first one, at 0, would lose its left half).
    const int width = getWidth();
    const auto label = [&](int x, float t) {
        int left = x - lw / 2;
        juce::Justification justification = juce::Justification::centred;
        if (left < 0)
        {
            left = std::min(x, std::max(0, width - lw));
            justification = juce::Justification::centredLeft;
        }
        else if (left + lw > width)
        {
            left = std::max(0, std::min(x, width) - lw);
            justification = juce::Justification::centredRight;
        }
        g.drawFittedText(FormatTime(t), left, quarter, lw, lh, justification, 1);
    };
    // Counted in steps so that float error cannot add a tick.
    const auto count = static_cast<long>(std::floor((end - start) / minor + 1e-4f));
    // From 0 to 10 in steps of 0.5 the count is 20, which draws 21 ticks including both ends. The
    // cap bounds the work of one repaint.
    for (long k = 0; k <= count && k < 100000; ++k)
    {
        const float t = start + static_cast<float>(k) * minor;
        const int x = static_cast<int>(t * p);
        if (roomForAll)
        {
            label(x, t);
            if (hb >= 4)
                tick(x, quarter);
        }
        else if (std::fmod(t, major) == 0.0f)
        {
            label(x, t);
            tick(x, quarter);
        }
        else
            tick(x, static_cast<int>(0.6f * static_cast<float>(quarter)));
    }
}

}  // namespace Quarvin::JuceQuarvinLib
