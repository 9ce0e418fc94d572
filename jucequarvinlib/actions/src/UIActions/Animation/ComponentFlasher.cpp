/*
 * Flashes registered components by moving one colour of each through a tick counter that they all
 * share. Create reads the attributes and the child nodes, AddComponent stores one entry per
 * component, and the slots lead to Start, which saves the colours, writes the first blend and
 * starts the timer. timerCallback then counts step up to fadeInSteps and down from fadeOutSteps to
 * 0, blending the active entries anew each time. An entry is keyed by a raw component pointer, so
 * onSmartComponentBeingDeleted has to remove it before the next tick.
 */
#include "UIActions/Animation/ComponentFlasher.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include <algorithm>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::GetAttribute;

namespace
{

// The 64-bit product keeps a high rate times a long fade from overflowing, and the clamp keeps the
// result within what the int32_t step can count. The division rounds down: at rate 20, 1000 ms
// gives 20 steps, while 40 ms gives 0.
uint32_t StepsOf(int64_t rate, int64_t milliseconds)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(rate * milliseconds / 1000, 0, 1000000));
}

}  // namespace

// A fade-in of 0 steps is allowed and makes Start begin at the peak. The fade-out gets at least 1
// step because it divides the blend share in Start and timerCallback.
ComponentFlasherAttributes::ComponentFlasherAttributes(int32_t rate, int32_t fadeInMs, int32_t fadeOutMs)
    : fadeInSteps(StepsOf(rate, fadeInMs)), fadeOutSteps(std::max(1u, StepsOf(rate, fadeOutMs))), refreshRate(rate)
{
}

DeclarativeUI::ISmartComponentListener* ComponentFlasher::Create(xml_tools::Node* node, const std::string& name,
                                                                SShared& shared)
{
    const auto number = [&](const char* attribute, int32_t fallback) {
        const auto* found = GetAttribute(attribute, node);
        return found ? UIBuilderUtils::ConvertEvaluated<int32_t>(
                           UIBuilderUtils::EvaluateAttribute(found, shared.numericConstants), attribute)
                     : fallback;
    };
    const int32_t rate = number("refresh-rate", 20);
    // The timer period is 1000 / rate.
    if (rate <= 0)
        throw CException("[ComponentFlasher] " + name + ": refresh-rate must be above 0", "Create", __LINE__);
    ComponentFlasherAttributes attributes(rate, number("fade-in", 0), number("fade-out", 1000));
    const auto colourOf = [&](const xml_tools::Node* from) -> juce::Colour {
        const auto* found = GetAttribute("flash-color", from);
        if (!found)
            return juce::Colour(DeclarativeUI::kColourNotSet);
        return AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    };
    if (const juce::Colour colour = colourOf(node); colour.getARGB() != DeclarativeUI::kColourNotSet)
    {
        // The alpha is not kept as transparency: it becomes how far the blend goes, and the colour
        // itself is stored opaque. An alpha of 128 gives an intensity of about 0.5, so the peak
        // lies halfway between the saved and the flash colour.
        attributes.intensity = colour.getAlpha() / 255.0f;
        attributes.flashColour = colour.withAlpha(static_cast<uint8_t>(255));
    }
    // Held by a unique_ptr because an unknown title or flash-type below throws. Ownership passes
    // to the caller once the children are in.
    auto flasher = std::make_unique<ComponentFlasher>(name, attributes);
    for (auto* child = node->first_node("smartcomponent"); child; child = child->next_sibling("smartcomponent"))
    {
        const std::string title = UIBuilderUtils::GetMandatoryAttributeString("", "title", child, nullptr, shared);
        const std::string typeText = UIBuilderUtils::GetMandatoryAttributeString("", "flash-type", child, nullptr, shared);
        const auto it = shared.namedComponents.find(title);
        if (it == shared.namedComponents.end() || !it->second)
            throw CException("[ComponentFlasher] Unknown component " + title, "Create", __LINE__);
        FlashType type = kBackground;
        if (typeText == "fg-color")
            type = kForeground;
        else if (typeText == "text-color")
            type = kText;
        else if (typeText != "bg-color")
            throw CException("Unknown flash-type in component-flasher " + name + ": " + typeText, __FILE__, __LINE__);
        flasher->AddComponent(it->second, type, colourOf(child));
    }
    return flasher.release();
}

ComponentFlasher::ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(name), ComponentFlasherAttributes(attributes)
{
    // Wraps a slot body so that an exception ends in the log and does not travel into whoever
    // raised the signal.
    const auto guarded = [this](const char* what, auto body) {
        return [this, what, body]() {
            try
            {
                body();
            }
            catch (const std::exception& error)
            {
                CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", what, ": ", error.what());
            }
        };
    };
    RegisterSlot<void()>("FinishFlash", DeclarativeUI::e_void_void, guarded("FinishFlash", [this] { FinishFlash(); }));
    RegisterSlot<void()>("FlashComponents", DeclarativeUI::e_void_void,
                         guarded("FlashComponents", [this] { FlashComponents(); }));
    // The int is there to match the signal's signature; its value has no effect on the flash.
    RegisterSlot<void(int)>("FlashComponentsInt", DeclarativeUI::e_void_int, [this](int) {
        try
        {
            FlashComponents();
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] FlashComponentsInt: ", error.what());
        }
    });
}

ComponentFlasher::~ComponentFlasher()
{
    // Slots are cut off first: a signal arriving after stopTimer could start the timer again on an
    // object being destroyed.
    DisconnectAllIncoming();
    stopTimer();
}

juce::Colour ComponentFlasher::ReadColour(const SmartComponent& component, FlashType type)
{
    switch (type)
    {
        case kForeground:
            return juce::Colour(component.GetForegroundColour());
        case kText:
            return juce::Colour(component.GetTextColour());
        case kBackground:
        default:
            return component.mBackgroundColour;
    }
}

void ComponentFlasher::WriteColour(SmartComponent& component, FlashType type, juce::Colour colour)
{
    switch (type)
    {
        case kForeground:
            component.SetForegroundColour(colour);
            break;
        case kText:
            component.SetTextColour(colour);
            break;
        case kBackground:
        default:
            component.mBackgroundColour = colour;
            break;
    }
    // The background is assigned straight to a field, so a redraw has to be asked for here.
    component.repaint();
}

// Blends from saved, not from current, so rounding does not add up from tick to tick. A proportion
// of 0 gives back saved exactly.
juce::Colour ComponentFlasher::Blend(const Entry& entry, float proportion)
{
    return entry.saved.interpolatedWith(entry.colour, proportion);
}

// Adding the same component again reuses its entry: the later type and colour replace the earlier
// ones, so a component flashes one colour at a time. A null component is ignored, which keeps null
// out of mEntries.
void ComponentFlasher::AddComponent(SmartComponent* component, FlashType type, juce::Colour colour)
{
    if (!component)
        return;
    Entry& entry = mEntries[component];
    entry.type = type;
    if (colour.getARGB() == DeclarativeUI::kColourNotSet)
    {
        entry.colour = flashColour;
        entry.intensity = intensity;
    }
    else
    {
        entry.colour = colour.withAlpha(static_cast<uint8_t>(255));
        entry.intensity = colour.getAlpha() / 255.0f;
    }
    entry.saved = entry.current = ReadColour(*component, type);
    entry.active = false;
    component->AddListener(this);
}

void ComponentFlasher::FinishFlash()
{
    stopTimer();
    step = 0;
    for (auto& [component, entry] : mEntries)
        if (entry.active)
            WriteColour(*component, entry.type, entry.saved);
}

void ComponentFlasher::Start(SmartComponent* only)
{
    // Ending the running flash first puts the real colours back; otherwise the loop below would
    // save a half-blended colour as the one to return to.
    FinishFlash();
    if (fadeInSteps > 0)
    {
        step = 0;
        rising = true;
    }
    else
    {
        // With no fade-in the flash opens at its peak: step / fadeOutSteps is 1, so the share
        // equals the entry's intensity.
        step = static_cast<int32_t>(fadeOutSteps);
        rising = false;
    }
    const float divisor = static_cast<float>(rising ? fadeInSteps : fadeOutSteps);
    for (auto& [component, entry] : mEntries)
    {
        if (only && component != only)
            continue;
        // Read again on each start, since the component may have been recoloured after
        // AddComponent.
        entry.saved = ReadColour(*component, entry.type);
        entry.current = Blend(entry, static_cast<float>(step) * entry.intensity / divisor);
        WriteColour(*component, entry.type, entry.current);
        entry.active = true;
    }
    // Rate 20 gives 50 ms. Rates above 1000 would give 0, so 1 ms is the floor.
    startTimer(std::max(1, static_cast<int>(1000.0f / static_cast<float>(refreshRate))));
}

void ComponentFlasher::FlashComponents()
{
    Start(nullptr);
}

// The lookup also turns null away, which matters because Start takes null to mean all components.
void ComponentFlasher::FlashComponent(SmartComponent* component)
{
    if (mEntries.count(component) != 0)
        Start(component);
}

// With 2 fade-in steps, 4 fade-out steps and intensity 1, Start writes share 0, then the ticks
// write 1/2, 2/2, 3/4, 2/4, 1/4 and 0. One more tick finds step at 0 and stops the timer.
void ComponentFlasher::timerCallback()
{
    float divisor = 1.0f;
    if (!rising)
    {
        if (step == 0)
        {
            stopTimer();
            return;
        }
        --step;
        divisor = static_cast<float>(fadeOutSteps);
    }
    else if (step < static_cast<int32_t>(fadeInSteps))
    {
        ++step;
        divisor = static_cast<float>(fadeInSteps);
    }
    else
    {
        rising = false;
        step = static_cast<int32_t>(fadeOutSteps);
        if (step == 0)
        {
            stopTimer();
            return;
        }
        // Counted down at once, because the last rising tick has already shown the peak.
        --step;
        divisor = static_cast<float>(fadeOutSteps);
    }
    for (auto& [component, entry] : mEntries)
    {
        if (!entry.active)
            continue;
        if (ReadColour(*component, entry.type) != entry.current)
        {
            // Someone else set the colour meanwhile: theirs stays.
            entry.active = false;
            continue;
        }
        entry.current = Blend(entry, static_cast<float>(step) * entry.intensity / divisor);
        WriteColour(*component, entry.type, entry.current);
        // The share was 0, so the saved colour is back. Clearing active lets later changes stand
        // without FinishFlash undoing them.
        if (!rising && step == 0)
            entry.active = false;
    }
}

void ComponentFlasher::onSmartComponentBeingDeleted(SmartComponent* component)
{
    // Without this the timer or FinishFlash would follow a dangling pointer.
    mEntries.erase(component);
}

}  // namespace Quarvin::JuceQuarvinLib
