#pragma once
// A strip of buttons, one per factory local preset of the multi-segment
// envelopes: a click loads that preset into the selected envelope's
// parameters as one undoable step. Slot children mark the visible places
// and two scroll buttons move the window over the buttons.

#include "DeclarativeUI/ILocalPresetManager.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MessagePopup;
class IUndoSystem;

class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetGuiHandler
{
public:
    MsegPresetBrowser(const std::string& name, uint32_t paramId, DeclarativeUI::IParameterControllerGenerator* generator,
                      int scrollStep, bool indexAtZero);
    ~MsegPresetBrowser() override;

    static MsegPresetBrowser* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException for a missing scroll button.
    void UpdateAfterChildrenLoading() override;
    // Throws CException without a manager, std::runtime_error without the
    // interface's "MessagePopup". Button k loads factory preset k; when the
    // counts differ (a file added to or missing from the factory folder) the
    // buttons find their presets by their texts, else the strip keeps the
    // buttons it has presets for. Either is logged.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // Where the load is recorded; by default the build's undo system.
    void SetUndoSystem(IUndoSystem* undo) { mUndoOverride = undo; }

    std::size_t GetScrollOffset() const { return mScrollOffset; }
    int GetCurrentTarget() const { return mCurrentTarget; }
    DeclarativeUI::SmartComponent* GetScrollLeft() const { return mScrollLeftButton; }
    DeclarativeUI::SmartComponent* GetScrollRight() const { return mScrollRightButton; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const { return mPresetButtons; }
    // The factory preset each button loads.
    const std::vector<std::size_t>& GetButtonPresets() const { return mButtonPresets; }

private:
    void MatchButtonsToPresets();
    void LayOutButtons();
    void LoadPresetAt(std::size_t index);

    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    DeclarativeUI::SmartComponent* mScrollLeftButton = nullptr;
    DeclarativeUI::SmartComponent* mScrollRightButton = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPresetButtons;
    std::vector<std::size_t> mButtonPresets;
    MessagePopup* mMessagePopup = nullptr;
    std::size_t mScrollOffset = 0;
    int mCurrentTarget = 0;
    int mScrollStep;
    bool mIndexAtZero;
    IUndoSystem* mUndoOverride = nullptr;
    boost::signals2::signal<void()> mPresetLoaded;
};

}  // namespace Quarvin::JuceQuarvinLib
