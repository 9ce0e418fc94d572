#pragma once
// The undo history on screen: a panel of undo, redo and history buttons, and
// a list with one row per state whose selection moves the history.

#include "Interfaces/IUndoSystem.h"
#include "UIControls/Lists/ResultList.h"
#include "xml_tools.h"

#include <string>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
class Button;
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::Controls
{

// The undo system of the plug-in the interface is built for, or null.
IUndoSystem* FindUndoSystem(const SShared& shared);

// Tooltips of the undo and redo buttons.
std::string UndoTooltip(const IUndoSystem& undo);
std::string RedoTooltip(const IUndoSystem& undo);

class UndoSystemDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IUndoSystem::Listener
{
public:
    UndoSystemDisplay(const std::string& name, IUndoSystem* undo);
    ~UndoSystemDisplay() override;
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void UpdateButtons();
    void UndoHistoryChanged() override { UpdateButtons(); }

private:
    IUndoSystem* mUndo;
    Button* mUndoButton = nullptr;
    Button* mRedoButton = nullptr;
    Button* mHistoryButton = nullptr;
    bool mRegistered = false;
};

struct SUndoSystemDisplayListRow
{
    std::string name;
    std::string GetText(int) const { return name; }
};

class UndoSystemDisplayList : public ResultList,
                              public SRows<SUndoSystemDisplayListRow>,
                              public IUndoSystem::Listener
{
public:
    UndoSystemDisplayList(const std::string& name, IUndoSystem* undo, const SResultListInfos& style);
    ~UndoSystemDisplayList() override;
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void NotifySelectionChanged(std::vector<int>& selection) override;
    void AdjustRowColours(juce::Colour& primary, juce::Colour& secondary, int row) override;
    void OnRowsChanged() override { RowsChanged(); }
    void RefreshFromUndoSystem();
    void UndoHistoryChanged() override { RefreshFromUndoSystem(); }

private:
    IUndoSystem* mUndo;
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
