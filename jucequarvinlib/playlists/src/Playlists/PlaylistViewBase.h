#pragma once
// The common base of the playlist views. A view may name a companion
// component of the interface (the component whose height bounds its own);
// the base finds it once the whole interface is built.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistViewBase : public DeclarativeUI::SmartComponent
{
public:
    explicit PlaylistViewBase(const std::string& name);

    // Looks the companion up below root, at any depth; null when the view
    // names none, there is no root, or no component has that name.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    const std::string& GetMinHeightComponentName() const { return mMinHeightComponentName; }
    DeclarativeUI::SmartComponent* GetMinHeightComponent() const { return mMinHeightComponent; }

    // Hooks for the views; nothing happens here.
    virtual void OnSelectionChanged() {}
    virtual void OnRowPopupMenu(juce::Component* /*row*/) {}

protected:
    // Empty unless a view sets it.
    std::string mMinHeightComponentName;
    DeclarativeUI::SmartComponent* mMinHeightComponent = nullptr;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
