#pragma once
// "groupvoicemanager": voices shown by a group combobox and an edit button
// each. The edit buttons of the edited group's voices are on; an edit
// button, or the bound parameter, chooses the edited group; a click on a
// group combobox opens a menu that moves the voice to a group in use or to
// a new one. (Give the group comboboxes show-popup="0": this menu replaces theirs.)

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Button;
class Combobox;
class IPresetManager;

class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    struct SVoiceGroupEntry
    {
        int32_t index = 0;
        juce::Component::SafePointer<Button> editButton;
        juce::Component::SafePointer<Combobox> groupCombobox;
    };

    static GroupVoiceManager* Create(xml_tools::Node* element, const std::string& name, IPresetManager* presets,
                                     SShared& shared);

    GroupVoiceManager(const std::string& name, int32_t nbVoices, IPresetManager* presets,
                      DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    void AddVoice(Button* editButton, Combobox* groupCombobox);
    void SetGroupPrefix(const std::string& prefix) { mGroupPrefix = prefix; }
    // The part whose page holds the voices (0: the main page).
    void SetPagePart(int32_t part) { mPagePart = part; }

    // The group a voice's combobox shows; 0 (logged) for a bad voice or value.
    int32_t GetVoiceGroupIdx(int32_t voiceIndex);
    int32_t GetCurrentGroup() const { return mCurrentGroup; }
    // The menu of a voice's group combobox: item id group + 1, "Create New
    // group" nbVoices + 1.
    juce::PopupMenu BuildGroupMenu();
    // What a choice of that menu does (0: dismissed).
    void OnGroupMenuResult(int32_t voiceIndex, int result);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override { EditGroup1(); }
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string&) override { return false; }
    bool RegisterSlotImpl(const std::string&) override { return false; }

private:
    void EditGroup1();
    void ShowEditedGroup();
    std::set<int32_t> GroupsInUse();
    int32_t LowestFreeGroup();
    void CopyEditedGroupInto(int32_t group);
    void AssignVoice(int32_t voiceIndex, int32_t group);

    IPresetManager* mPresetManager;
    int32_t mNbVoices;
    std::vector<SVoiceGroupEntry> mVoices;
    int32_t mCurrentGroup = -1;
    std::string mGroupPrefix = "G";
    int32_t mPagePart = 0;
    boost::signals2::signal<void(int)> mCurrentEditedGroupChanged;
    // Menus answer later: their callback checks that the manager still lives.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Quarvin::JuceQuarvinLib
