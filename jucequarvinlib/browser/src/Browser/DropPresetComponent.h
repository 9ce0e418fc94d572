#pragma once
// A place that stands for a slot (a part): a single preset dragged onto it
// lights it up, and a drop announces the preset's file with the slot; the
// description's actions decide who loads it. It can flash when a drag
// starts, to show where presets go. A drag-only place reports drags only.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class DropPresetComponent : public DeclarativeUI::SmartComponent,
                            public juce::DragAndDropTarget,
                            public juce::Timer
{
public:
    static constexpr int kFadeSteps = 10;

    DropPresetComponent(const std::string& name, int slot, bool dragOnly, juce::Colour dragColour);
    ~DropPresetComponent() override;

    // "droppresetcomponent": "slot" (own attribute, constants allowed),
    // "drag_only" (present: drag only), "fg_drag_color".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void PaintOverlay(juce::Graphics& g) override;
    void timerCallback() override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // The fade that shows where presets go.
    void StartDraggingPreset();
    int GetSlot() const { return mSlot; }
    bool IsDragOnly() const { return mDragOnly; }
    juce::Colour GetCurrentColour() const { return mCurrentColour; }
    int GetFadeStep() const { return mFadeStep; }

private:
    int mSlot;
    int mFadeStep = kFadeSteps;
    bool mDragOnly;
    juce::Colour mDragColour;
    juce::Colour mNormalColour{0x00FFFFFFu};
    juce::Colour mCurrentColour{0x00FFFFFFu};
    boost::signals2::signal<void(const std::string&, int)> mSlotToLoad;
    boost::signals2::signal<void(int)> mDragEnteredOnDragOnly;
    boost::signals2::signal<void()> mDragEnter;
    boost::signals2::signal<void()> mDragExit;
    boost::signals2::signal<void(int)> mDragIsOver;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
