/*
 * Turns the component's text by a fixed angle on each timer tick. mSpinning holds what was asked
 * for, while the timer runs only when the component is also visible; SetSpinning and
 * visibilityChanged each bring the two into line, so a hidden spinner remembers that it should
 * turn.
 */
#include "UISpecial/Indicators/Spinner.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;

Spinner::Spinner(const std::string& name, float period) : SmartComponent(name)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(period > 0.0f) || !std::isfinite(period))
        throw CException("Spinner " + name + ": period must be above 0", "Spinner", __LINE__);
    // This is 2 pi x 20 ms over the period in ms: a period of 1 gives about 0.126 radians, 50
    // ticks a turn. The 40 contains kTickMs, so the two must change together.
    mStep = static_cast<float>(40.0 * juce::MathConstants<double>::pi / static_cast<double>(period * 1000.0f));
    RegisterSlot<void(int)>("SetSpinning", DeclarativeUI::e_void_int, [this](int on) { SetSpinning(on != 0); });
}

Spinner::~Spinner()
{
    stopTimer();
}

Spinner* Spinner::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    bool spinning = true;
    if (const auto* attribute = Utils::GetAttribute("spinning", node, style))
        spinning = xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);
    const auto* period = Utils::GetAttribute("period", node, style);
    if (period == nullptr)
        throw CException("Attribute (period) required not defined", "Create", __LINE__);
    auto spinner =
        std::make_unique<Spinner>(name, static_cast<float>(Utils::EvaluateAttribute(period, shared.numericConstants)));
    spinner->SetSpinning(spinning);
    return spinner.release();
}

void Spinner::SetSpinning(bool on)
{
    mSpinning = on;
    if (on)
    {
        // A running timer is left alone, as starting it again would restart its interval.
        if (isVisible() && !isTimerRunning())
            startTimer(kTickMs);
        return;
    }
    stopTimer();
    // Stopping sets the text upright again; hiding just pauses and keeps the angle.
    SetTextRotation(0.0f, kRotateAboutCentre);
}

void Spinner::Tick()
{
    // Wrapping at a full turn keeps the angle small, so a long run loses no float precision.
    const double next = std::fmod(static_cast<double>(mTextRotation) + static_cast<double>(mStep),
                                  2.0 * juce::MathConstants<double>::pi);
    SetTextRotation(static_cast<float>(next), kRotateAboutCentre);
    repaint();
}

void Spinner::visibilityChanged()
{
    // An exception is logged here and does not reach the code that changed the visibility.
    try
    {
        if (mSpinning && isVisible())
            startTimer(kTickMs);
        else
            stopTimer();
        SmartComponent::visibilityChanged();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Spinner ", getName().toStdString(), ": ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Special
