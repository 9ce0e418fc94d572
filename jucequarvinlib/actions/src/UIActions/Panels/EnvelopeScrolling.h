/*
 * Declares two listeners that Create builds from xml nodes and that reach editors and ruler
 * through small interfaces, not concrete types. One reacts to mouse and timer callbacks, the other
 * to a slot call that it answers with a signal. Neither owns the editors it points to.
 */
#pragma once
// Scrolling a zoomed time ruler while a point is dragged past its edge, and
// one horizontal zoom shared by several envelope editors.

#include "UIActions/Panels/EnvelopeEditorInterfaces.h"

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Needs both the listener and the timer: a mouse held still past the edge sends no drags, so the
// timer keeps the scroll going.
class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    // Milliseconds between ticks, about 30 scroll steps a second.
    static constexpr int kTickMs = 33;

    MouseBoundsScroll(const std::string& name, ITimeRuler* ruler, IMouseBoundsScrollComp* scrolled,
                      DeclarativeUI::SmartComponent* dragged);
    ~MouseBoundsScroll() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent*) override;
    void timerCallback() override;

    int32_t GetStep() const { return mStep; }

private:
    int32_t ScrollDistance() const;

    ITimeRuler* mRuler;
    IMouseBoundsScrollComp* mScrolled;
    // The same object as mScrolled, kept as a component for listener removal and coordinate
    // conversion. Null after its deletion.
    DeclarativeUI::SmartComponent* mDragged;
    // Signed pixels scrolled by the last tick, which the next one replays; 0 when the point was
    // inside or the mouse was released.
    int32_t mStep = 0;
    // Set while a tick runs, to stop drags it replays from nesting another tick.
    bool mInTick = false;
};

class MultiEnvAutoZoom : public DeclarativeUI::Signals,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    explicit MultiEnvAutoZoom(const std::string& name);
    ~MultiEnvAutoZoom() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // The pointer must not be null. Adding an editor twice does not change the maximum.
    void AddEditor(IDraggablePointOwner* editor) { mEditors.push_back(editor); }
    // Emits the largest last-point position of the editors (0 without any).
    void LastPointPositionAsked();

private:
    // Borrowed pointers: each editor must still exist whenever the last position is asked for.
    std::vector<IDraggablePointOwner*> mEditors;
    boost::signals2::signal<void(double)> mSendLastPosition;
};

}  // namespace Quarvin::JuceQuarvinLib
