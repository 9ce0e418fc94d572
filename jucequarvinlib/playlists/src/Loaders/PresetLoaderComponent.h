#pragma once
// A preset's name that opens the preset menu when clicked ("presetloader").
// It only chooses: the choice is shown and announced through
// "ComponentChanged" (with the component's name); whoever listens loads it.

#include "Loaders/PresetPopupMenu.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::Loaders
{

class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    PresetLoaderComponent(const std::string& name, IPresetManager* manager, int mode, bool displayMultiChild,
                          bool displayPresetName);

    // "presetloader": "mode" ("single", "multi", "all"; anything else is
    // all), "display-multi-child" and "display-preset-name" (0 or 1, default 1).
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void SetSelectedPreset(const PresetDataId& id, bool notify);
    // Appends the modified marker "*" while the current preset is modified.
    void RefreshPresetName();
    PresetPopupMenu& GetMenu() { return mMenu; }
    bool IsDisplayingPresetName() const { return mDisplayPresetName; }
    // What a menu answer does (the menu calls it when it closes).
    void OnMenuResult(int itemId);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    bool RegisterSignalImpl(const std::string& name) override;

private:
    bool IsEnabledWithParents() const;

    IPresetManager* mManager;
    bool mDisplayPresetName;
    PresetPopupMenu mMenu;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mOpenPopup;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mHovered;
};

} // namespace Quarvin::JuceQuarvinLib::Loaders
