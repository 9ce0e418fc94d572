/*
 * Offers a drop area that emits the path of a dragged preset together with its own slot number.
 * Create reads the attributes, UpdateAfterChildrenLoading takes the normal colour, and JUCE's drag
 * callbacks then switch mCurrentColour, which PaintOverlay draws. The timer writes the same colour
 * for a fade, so enter, exit and drop stop it first. In drag-only mode the area reports hovering
 * but takes no drop.
 */
#include "Browser/DropPresetComponent.h"

#include "Browser/BrowserLook.h"

#include "CLog.h"
#include "DeclarativeUI/DropComponentMouseGroup.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Playlists/PresetDragSource.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{

Playlists::IPresetDragSource* SourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    // The result is null both when the source component has been deleted during the drag and when
    // it is not a preset source.
    return dynamic_cast<Playlists::IPresetDragSource*>(details.sourceComponent.get());
}

} // namespace

DropPresetComponent::DropPresetComponent(const std::string& name, int slot, bool dragOnly, juce::Colour dragColour)
    : SmartComponent(name), mSlot(slot), mDragOnly(dragOnly), mDragColour(dragColour)
{
    RegisterSignal("SlotToLoad", DeclarativeUI::e_void_string_int, &mSlotToLoad);
    RegisterSignal("DragEnteredOnDragOnly", DeclarativeUI::e_void_int, &mDragEnteredOnDragOnly);
    RegisterSignal("DragEnter", DeclarativeUI::e_void_void, &mDragEnter);
    RegisterSignal("DragExit", DeclarativeUI::e_void_void, &mDragExit);
    RegisterSignal("DragIsOver", DeclarativeUI::e_void_int, &mDragIsOver);
    RegisterSlot<void()>("StartDraggingPreset", DeclarativeUI::e_void_void,
                         [this] { Guarded("StartDraggingPreset", [this] { StartDraggingPreset(); }); });
}

DropPresetComponent::~DropPresetComponent()
{
    // This is done while the members still exist, because the timer callback and the registered
    // slot both work on this object.
    stopTimer();
    DisconnectAllIncoming();
}

DeclarativeUI::SmartComponent* DropPresetComponent::Create(xml_tools::Node* node, const std::string& name,
                                                           SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    int slot = 0;
    // The slot is read from the element only; a text without digits fails the build.
    if (UIBuilderUtils::GetAttribute("slot", node, nullptr) != nullptr)
        slot = std::stoi(UIBuilderUtils::GetAttributeString("slot", node, nullptr, {}, shared));
    // Presence alone counts, on the element or in its predefined style: drag_only="0" turns the
    // mode on as well.
    const bool dragOnly = UIBuilderUtils::GetAttribute("drag_only", node, style) != nullptr;
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const juce::Colour dragColour =
        AColour::GetOptionalColourAttribute("fg_drag_color", node, style, juce::Colour(0x00FFFFFFu), context);
    return new DropPresetComponent(name, slot, dragOnly, dragColour);
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    if (!mDragOnly)
    {
        mNormalColour = juce::Colour(GetForegroundColour());
        mCurrentColour = mNormalColour;
    }
}

void DropPresetComponent::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    // Transparent white means that there is nothing to draw. It is also the default of
    // fg_drag_color, so an area without that attribute gets no tint while a drag hovers.
    if (mCurrentColour.getARGB() == 0x00FFFFFFu)
        return;
    const bool pressed = isMouseButtonDown() && isEnabled();
    FillBackground(g, pressed, isMouseOver(), mCurrentColour, false);
}

void DropPresetComponent::StartDraggingPreset()
{
    if (mDragOnly)
        return;
    // The first tick comes after 10 ms; timerCallback then re-arms itself every 100 ms, counting
    // from kFadeSteps down to 0.
    mFadeStep = kFadeSteps;
    startTimer(10);
}

void DropPresetComponent::timerCallback()
{
    stopTimer();
    if (mDragOnly || mFadeStep < 0 || mFadeStep > kFadeSteps)
        return;
    // Step 10 gives the drag colour's full alpha and lower steps a tenth each: alpha 200 at step 5
    // becomes 100. The limit keeps a larger step within the range of a byte.
    const int alpha = juce::jlimit(0, 255, juce::roundToInt(mFadeStep * mDragColour.getAlpha() / 10.0));
    mCurrentColour = mDragColour.withAlpha(static_cast<juce::uint8>(alpha));
    repaint();
    --mFadeStep;
    if (mFadeStep >= 0)
        startTimer(100);
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    Playlists::IPresetDragSource* source = SourceOf(details);
    if (source == nullptr)
        return false;
    if (mDragOnly)
        return true;
    // An area with a slot takes exactly one preset. If counting throws, the value stays false and
    // the drag is refused.
    bool one = false;
    Guarded("DropPresetComponent interest", [&] { one = source->CountDraggedPresets() == 1; });
    return one;
}

void DropPresetComponent::itemDragEnter(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    // A fade still running would overwrite the hover colour at its next tick.
    stopTimer();
    mDragEnter();
    mDragIsOver(1);
    if (mDragOnly)
        mDragEnteredOnDragOnly(1);
    else
    {
        mCurrentColour = mDragColour;
        repaint();
    }
    // JUCE reports a drag to one target, so the enclosing mouse groups are told by hand, from the
    // inside out. The IsDragOver test spares a group a second enter.
    for (auto* group = findParentComponentOfClass<DeclarativeUI::DropComponentMouseGroup>(); group != nullptr;
         group = group->findParentComponentOfClass<DeclarativeUI::DropComponentMouseGroup>())
        if (!group->IsDragOver())
            group->itemDragEnter(details);
}

void DropPresetComponent::itemDragExit(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    stopTimer();
    mDragExit();
    mDragIsOver(0);
    if (!mDragOnly)
    {
        mCurrentColour = mNormalColour;
        repaint();
    }
    // An exit at any other position leaves the enclosing groups in their drag-over state.
    if (details.localPosition == juce::Point<int>())
        for (auto* group = findParentComponentOfClass<DeclarativeUI::DropComponentMouseGroup>(); group != nullptr;
             group = group->findParentComponentOfClass<DeclarativeUI::DropComponentMouseGroup>())
            if (group->IsDragOver())
                group->itemDragExit(details);
}

void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    if (mDragOnly || !isInterestedInDragSource(details))
        return;
    stopTimer();
    // The colour is restored outside the guarded part, so the highlight goes even if reading the
    // path or a listener throws.
    mCurrentColour = mNormalColour;
    repaint();
    Guarded("DropPresetComponent drop", [&] {
        // SourceOf cannot be null here, since isInterestedInDragSource has just accepted the same
        // details. An empty path is logged but emits nothing.
        const std::string path = SourceOf(details)->GetSingleDraggedPresetPath();
        CLog::Log("gui", CLog::kNotice, "drop on slot ", mSlot, " preset ", path);
        if (!path.empty())
            mSlotToLoad(path, mSlot);
    });
}

} // namespace Quarvin::JuceQuarvinLib::Browser
