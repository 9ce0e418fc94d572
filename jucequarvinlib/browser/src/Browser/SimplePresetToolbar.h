#pragma once
// A preset toolbar whose name button opens a short list menu instead of the
// browser: ALL, a bank or a type becomes the browser's only selection, and
// (when asked) the current preset can be deleted after a question.

#include "Browser/PresetToolbar.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Browser
{

class SimplePresetToolbar : public PresetToolbar
{
public:
    static constexpr int kAllItem = 1;
    static constexpr int kDeleteItem = -1;
    static constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
    enum ListMode : int
    {
        kListAll = 0,
        kListBank = 1,
        kListType = 2
    };

    using PresetToolbar::PresetToolbar;

    // "simple_browser_toolbar_preset": the attributes of the preset toolbar.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Opens the list menu on the name button; the choice is carried out
    // when the menu answers.
    void OpenPresetList() override;

    // The menu with its banks and types (ids: ALL 1, banks from 2, types
    // after them, delete negative). Throws std::runtime_error without a browser.
    juce::PopupMenu BuildListMenu();
    const std::vector<std::string>& GetMenuBanks() const { return mMenuBanks; }
    const std::vector<std::string>& GetMenuTypes() const { return mMenuTypes; }
    // The choice of the last menu built; 0 (dismissed) does nothing.
    void OnListMenuResult(int result);
    int GetListMode() const { return mListMode; }

    // The question before deleting the shown preset (a refusal for a
    // factory preset outside sound design mode).
    void AskDeleteCurrent();
    // Deletes the preset's file and rows; true so that the question closes.
    bool DeletePreset(const PresetDataId& id);

private:
    PresetBrowserModel& RequireModel();

    int mListMode = kListAll;
    std::vector<std::string> mMenuBanks;
    std::vector<std::string> mMenuTypes;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
