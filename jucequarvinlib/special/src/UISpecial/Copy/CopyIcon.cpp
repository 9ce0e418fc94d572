/*
 * Shows the state of one numbered slot through its text colour, disc colour, tooltip and
 * visibility. UpdateStatus and SetMode change the status, and ApplyColours turns it into a colour
 * pair, which it both shows and stores as the current pair. A blink draws its frames through Show
 * alone, which leaves the stored pair untouched, so the icon can return to it afterwards. The
 * show-on-copy option ties visibility to the active status, the mode and the end of a blink.
 */
#include "UISpecial/Copy/CopyIcon.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace
{

// Wraps work started by signals, the timer and the mouse, so that a failure ends in the log with
// the icon's name and not in the caller.
template <typename F>
void Guarded(const CopyIcon& icon, const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "CopyIcon ", icon.getName().toStdString(), " ", what, ": ", e.what());
    }
}

// "1" switches an option on; any other number, or none, leaves it off.
bool ExactlyOne(const UIBuilderUtils::Attribute* attribute)
{
    if (!attribute)
        return false;
    const std::string text = Utils::AttributeText(attribute);
    int value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return parsed.ec == std::errc() && value == 1;
}

}  // namespace

// Picks text and disc for a status; selected and active share the darkened active circle and
// differ in their text. An unknown status gives two transparent colours. The hover disc has to be
// current beforehand, which ApplyColours and mouseEnter see to.
std::pair<juce::Colour, juce::Colour> CopyIcon::Palette::Of(int status) const
{
    const juce::Colour pressed = activeCircle.darker(0.3f);
    switch (status)
    {
    case kIdle:
        return {defaultText, defaultDisc};
    case kSelected:
        return {selectedText, pressed};
    case kHovered:
        return {defaultText, hover ? hoverDisc : defaultDisc};
    case kActive:
        return {activeText, pressed};
    default:
        return {juce::Colour(), juce::Colour()};
    }
}

float CopyIcon::BlinkClock::Next()
{
    // Counted in whole ticks so the 26th tick of a fade reaches 1 exactly.
    static constexpr int kTicksPerFade = 25;
    float t = static_cast<float>(ticks) * kBlinkStep;
    ++ticks;
    // Starting from zero ticks, the first 25 calls return 0 to 24 times kBlinkStep. The 26th
    // returns 1, counts a cycle and sets the ticks back, so the next fade starts at 0.
    if (ticks > kTicksPerFade)
    {
        ticks = 0;
        ++cycles;
        t = 1.0f;
    }
    return t;
}

CopyIcon::CopyIcon(const std::string& name, uint64_t index, bool hover, bool showOnCopy)
    : SmartComponent(name), mIndex(index), mShowOnCopy(showOnCopy)
{
    mPalette.hover = hover;
    RegisterSlot<void(int, int)>("UpdateStatus", e_void_int_int, [this](int index, int status) {
        Guarded(*this, "UpdateStatus", [&] { UpdateStatus(index, status); });
    });
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

CopyIcon* CopyIcon::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const double index = Utils::GetAttributeDouble("index", node, style, 1.0, shared.numericConstants,
                                                   std::numeric_limits<double>::max());
    // The number names a slot: a whole number that fits the selector's slots.
    if (!std::isfinite(index) || index < 0.0 || index > static_cast<double>(std::numeric_limits<int32_t>::max()))
        throw CException(name + ": index out of range", "Create", __LINE__);
    const bool hover = ExactlyOne(Utils::GetAttribute("hover", node, style));
    const bool showOnCopy = ExactlyOne(Utils::GetAttribute("show-on-copy", node, style));
    bool scStyle = false;
    if (const auto* attribute = Utils::GetAttribute("sc-style", node, style))
        scStyle = xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);

    // An attribute found on neither the node nor its style leaves a transparent colour.
    const auto colour = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared)) : juce::Colour();
    };
    Palette palette;
    // Configure replaces the whole palette, including the hover flag set by the constructor, so
    // the flag has to be carried along here too.
    palette.hover = hover;
    palette.defaultText = colour("default-color");
    palette.selectedText = colour("selected-color");
    palette.activeText = colour("active-color");
    palette.defaultDisc = colour("default-circle-color");
    palette.activeCircle = colour("active-circle-color");
    // A missing tooltip becomes an empty string, which Configure takes as absent.
    const auto text = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? ReplaceConstants(Utils::AttributeText(found), shared.stringConstants) : std::string();
    };
    auto icon = std::make_unique<CopyIcon>(name, static_cast<uint64_t>(index), hover, showOnCopy);
    icon->Configure(palette, scStyle, text("tooltip-copy"), text("tooltip-paste"));
    return icon.release();
}

void CopyIcon::Configure(const Palette& palette, bool scStyle, const std::string& tooltipCopy,
                         const std::string& tooltipPaste)
{
    mPalette = palette;
    mScStyle = scStyle;
    // The tooltips go together: one alone is not used.
    const bool both = !tooltipCopy.empty() && !tooltipPaste.empty();
    mTooltipCopy = both ? tooltipCopy : std::string();
    mTooltipPaste = both ? tooltipPaste : std::string();
    if (both)
        SetTooltipText(mTooltipCopy);
    // Fills in the hover disc, which Create leaves unset, and shows the colours of the present
    // status.
    ApplyColours(mStatus);
}

int32_t CopyIcon::GetSlotNumber() const
{
    // Capped before the cast: the constructor accepts a 64-bit index, and a larger one would not
    // fit the result.
    return static_cast<int32_t>(std::min<uint64_t>(mIndex, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

// Changes what is seen but not mCurrentText or mCurrentDisc, which a blink needs as its way back.
void CopyIcon::Show(juce::Colour text, juce::Colour disc)
{
    SetTextColour(text);
    mBackgroundColour = disc;
}

void CopyIcon::ApplyColours(int status)
{
    // Read afresh on each call, because the component's hover colour may have been set since the
    // last one.
    mPalette.hoverDisc = GetHoverBackgroundColour();
    const auto [text, disc] = mPalette.Of(status);
    Show(text, disc);
    mCurrentText = text;
    mCurrentDisc = disc;
}

void CopyIcon::UpdateStatus(int index, int status)
{
    // The incoming index counts from 0 and mIndex from 1, so index 0 addresses the icon numbered
    // 1. The sum is widened to 64 bits because adding 1 to the largest int would overflow.
    if (static_cast<int64_t>(index) + 1 != static_cast<int64_t>(mIndex))
        return;
    if (mShowOnCopy)
    {
        // Becoming active is what makes a show-on-copy icon visible; a repeated active status
        // takes the ordinary path below.
        if (status == kActive && mStatus != kActive)
        {
            setVisible(true);
            mStatus = kActive;
            ApplyColours(kActive);
            repaint();
            return;
        }
        // Leaving the active status hides the icon again, except in mode 1, where it stays
        // visible.
        if (mStatus == kActive && status != kActive && mMode != 1)
            setVisible(false);
    }
    mStatus = status;
    ApplyColours(status);
    repaint();
}

void CopyIcon::SetMode(int mode)
{
    // Mode 0 resets the status to idle, but only when tooltips were configured; without them just
    // the mode is stored.
    if (mode == 0 && !mTooltipCopy.empty())
    {
        // mMode still holds the previous mode here, so an active icon coming from mode 1 is not
        // hidden by this step.
        if (mShowOnCopy && mStatus == kActive && mMode != 1)
            setVisible(false);
        mStatus = kIdle;
        ApplyColours(kIdle);
        repaint();
        SetTooltipText(mTooltipCopy);
    }
    else if (mode == 1 && !mTooltipPaste.empty())
        SetTooltipText(mStatus == kActive ? kCancelTooltip : mTooltipPaste);
    // Assigned last, because the visibility check above depends on the mode being left.
    mMode = mode;
}

void CopyIcon::Blink()
{
    mBlinking = true;
    // A fresh clock makes a second call during a blink start the fades over.
    mBlink = {};
    startTimer(kBlinkMs);
}

void CopyIcon::timerCallback()
{
    Guarded(*this, "blink", [&] {
        if (!mBlinking)
        {
            stopTimer();
            return;
        }
        const float t = mBlink.Next();
        const bool active = mStatus == kActive;
        const auto [selectedText, selectedDisc] = mPalette.Of(kSelected);
        const auto [activeText, activeDisc] = mPalette.Of(kActive);
        // An active icon fades from the selected colours, since its own current pair would
        // normally equal the target and show no movement. Any other status fades from the stored
        // pair towards the active one.
        const juce::Colour fromText = active ? selectedText : mCurrentText;
        const juce::Colour fromDisc = active ? selectedDisc : mCurrentDisc;
        Show(fromText.interpolatedWith(activeText, t), fromDisc.interpolatedWith(activeDisc, t));
        if (mBlink.Done())
        {
            stopTimer();
            mBlink = {};
            // The stored pair comes back, not the one from the start of the blink: a status that
            // arrived in between has already updated it.
            Show(mCurrentText, mCurrentDisc);
            if (mShowOnCopy && mStatus != kActive && mMode != 1)
                setVisible(false);
        }
        repaint();
    });
}

void CopyIcon::UpdateAfterChildrenLoading()
{
    // The common attributes (text and background colours) came after the
    // palette: the status decides.
    ApplyColours(mStatus);
}

void CopyIcon::PaintSmartComponent(juce::Graphics& g)
{
    // With sc-style the base class does the whole painting and the disc below is skipped.
    if (mScStyle)
    {
        SmartComponent::PaintSmartComponent(g);
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    // The disc takes three quarters of each side, centred: at a width of 40 it starts at 5 and is
    // 30 wide. The text follows so that it lies on top.
    g.fillEllipse(w / 8.0f, h / 8.0f, 3.0f * w / 4.0f, 3.0f * h / 4.0f);
    DrawText(g, false);
}

void CopyIcon::mouseEnter(const juce::MouseEvent& event)
{
    Guarded(*this, "mouseEnter", [&] {
        if (mPalette.hover)
        {
            mPalette.hoverDisc = GetHoverBackgroundColour();
            const auto [text, disc] = mPalette.Of(mStatus);
            SetTextColour(text);
            mCurrentText = text;
            mCurrentDisc = disc;
            // The hover disc is shown whatever the status, while mCurrentDisc keeps the disc that
            // belongs to the status. A blink therefore fades from and returns to the status
            // colours, not to this one.
            mBackgroundColour = mPalette.hoverDisc;
            repaint();
        }
    });
    // Called outside the guarded block, so the base still gets the event when the colour change
    // fails.
    SmartComponent::mouseEnter(event);
}

void CopyIcon::mouseExit(const juce::MouseEvent& event)
{
    Guarded(*this, "mouseExit", [&] {
        if (mPalette.hover)
        {
            // Drops the hover disc by working out the colours again from the status, which may
            // have changed while the mouse was over the icon.
            ApplyColours(mStatus);
            repaint();
        }
    });
    SmartComponent::mouseExit(event);
}

}  // namespace Quarvin::JuceQuarvinLib
