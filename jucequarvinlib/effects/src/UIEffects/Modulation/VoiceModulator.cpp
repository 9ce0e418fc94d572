/*
 * Lights child indicators as bound parameters report activity and puts them out again through a
 * timer used as a one-shot. UpdateViewFromModel turns a parameter or its value into an indicator
 * index, lights that child and restarts the hold time. Updates are ignored while the component is
 * not showing or before its children are counted.
 */
#include "UIEffects/Modulation/VoiceModulator.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

// A bound list selects list mode, while a single parameter becomes a list of one. Without
// "active-color" the active colour stays 0, which is fully transparent.
VoiceModulator* VoiceModulator::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const bool listMode = !record.paramIds.empty();
    std::vector<uint32_t> ids = listMode ? record.paramIds : std::vector<uint32_t>{record.paramId};
    uint32_t colour = 0;
    if (const auto* active = UIBuilderUtils::GetAttribute("active-color", node))
        colour = AColour::GetColourFromAttribute(active, StyleAttributes::StyleContextOf(shared)).getARGB();
    return new VoiceModulator(name, shared.generator, ids, listMode, colour);
}

VoiceModulator::VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& ids, bool listMode, uint32_t activeColour)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mActiveColour(activeColour),
      mFirstParameter(listMode && !ids.empty() ? ids.front() : 0),
      mListMode(listMode)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
}

void VoiceModulator::UpdateAfterChildrenLoading()
{
    const std::size_t count = GetRelativeChildren().size();
    if (count == 0)
        throw CException("[" + getName().toStdString() + "] A voice modulator needs at least one indicator.",
                         "VoiceModulator", __LINE__);
    // Until this gives it a size, mLit is empty and UpdateViewFromModel returns early.
    mLit.assign(count, false);
}

DeclarativeUI::SmartComponent* VoiceModulator::Indicator(std::size_t i) const
{
    return i < GetRelativeChildren().size() ? GetRelativeChildren()[i].child.get() : nullptr;
}

void VoiceModulator::Light(std::size_t i)
{
    SmartComponent* indicator = Indicator(i);
    if (indicator == nullptr)
        return;
    // The resting colour has to be read before it is overwritten. Callers light only a dark
    // indicator, otherwise the active colour would be saved as the resting one.
    mSavedColour = indicator->GetForegroundColour();
    indicator->SetForegroundColour(juce::Colour(mActiveColour));
    indicator->repaint();
    repaint();
    mLit[i] = true;
    mLastLit = static_cast<int>(i);
}

void VoiceModulator::PutOut(std::size_t i)
{
    SmartComponent* indicator = Indicator(i);
    if (indicator == nullptr)
        return;
    mLit[i] = false;
    indicator->SetForegroundColour(juce::Colour(mSavedColour));
    indicator->repaint();
}

void VoiceModulator::UpdateViewFromModel(uint32_t paramId)
{
    const std::size_t n = mLit.size();
    if (!isShowing() || n == 0)
        return;
    auto* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return;
    const float x = controller->GetValue();
    if (mListMode)
    {
        // The index is the id's distance from the first id, so consecutive ids map to consecutive
        // indicators: with first id 40, id 43 gives 3, which wraps to 0 when there are three
        // indicators.
        std::size_t i = static_cast<uint32_t>(paramId - mFirstParameter);
        if (i >= n)
            i %= n;
        if (x == 1.0f && !mLit[i])
        {
            stopTimer();
            Light(i);
            startTimer(kHoldMs);
        }
        else if (static_cast<int>(i) == mLastLit)
        {
            // A further update for the last lit indicator prolongs its hold, so a value falling
            // back to 0 does not darken it at once.
            stopTimer();
            startTimer(kHoldMs);
        }
        else if (mLit[i])
            PutOut(i);
        return;
    }
    if (!std::isfinite(x))
        return;
    // Spreads 0 to 1 over the indicators: with five, 0.6 gives 2.4 and picks index 2. The clamp
    // keeps the later conversion to int32_t within range.
    const float scaled = std::clamp(x * static_cast<float>(n - 1), -1.0e6f, 1.0e6f);
    std::size_t i = static_cast<uint32_t>(static_cast<int32_t>(std::round(scaled)));
    if (i >= n)
        i %= n;
    // All indicators go dark before the next is lit, because Light saves the colour it finds and
    // PutOut needs the earlier saved one.
    for (std::size_t k = 0; k < n; ++k)
        if (mLit[k])
            PutOut(k);
    stopTimer();
    Light(i);
    startTimer(kHoldMs);
}

void VoiceModulator::timerCallback()
{
    // Stopping first makes the repeating timer fire once per hold.
    stopTimer();
    for (std::size_t k = 0; k < mLit.size(); ++k)
        if (mLit[k])
            PutOut(k);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
