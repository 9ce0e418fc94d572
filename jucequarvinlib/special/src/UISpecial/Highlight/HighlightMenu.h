#pragma once
// The button of the sound design tips: a click opens the tips menu (show,
// edit, remove all), and hovering another button of the interface (the tips
// button) becomes the highlight-hover switch. "Remove All" asks first in the
// interface's message popup and then emits "RemoveAll", which the actions
// connect to the containers' "RemoveHighlight". Message thread only.

#include "Widgets/Button.h"

#include "DeclarativeXml/SShared.h"
#include "UIActions/IViewControlledWithParamList.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
}

namespace Quarvin::JuceQuarvinLib::Special
{

class HighlightMenu : public Button,
                      public DeclarativeUI::IViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Role : std::size_t
    {
        kOn,
        kEdit,
        kHover,
        kRoleCount
    };
    enum Item
    {
        kShowTips = 1,
        kEditTips,
        kRemoveAll
    };

    HighlightMenu(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, const std::vector<std::string>& titles, std::string watched);
    ~HighlightMenu() override;

    // Throws CException for a missing role or "button".
    static HighlightMenu* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static const std::vector<std::string>& RoleNames();

    // Throws CException when the interface has no message popup; a missing
    // tips button only leaves the hover switch alone.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateViewFromModel(uint32_t) override {}
    void mouseDown(const juce::MouseEvent& event) override;

    juce::PopupMenu BuildMenu();
    // What a menu choice does; 0 is a dismissed menu.
    void OnChosen(int chosen);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::string& GetWatchedName() const { return mWatchedName; }
    DeclarativeUI::SmartComponent* GetWatched() const { return mWatched; }

private:
    float RoleValue(Role role);
    void Write(Role role, float value);
    void SetHover(float value);
    void AskRemoveAll();

    std::string mWatchedName;
    DeclarativeUI::SmartComponent* mWatched = nullptr;
    boost::signals2::signal<void()> mRemoveAll;
    juce::Component::SafePointer<MessagePopup> mPopup;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
