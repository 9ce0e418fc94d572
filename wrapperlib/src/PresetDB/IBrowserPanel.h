#pragma once
// What the browser model and its filters ask of the browser panel on screen
// (the panel implements it; the model never owns it).

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IBrowseNodeView;
class SmartFilledController;

class IBrowserPanel
{
public:
    virtual ~IBrowserPanel() = default;
    virtual void CloseAllPanels() {}
    // Whether the panel offers the result button (filters kept open).
    virtual void ShowHideResultButton(bool /*show*/) {}
    // An item's description, centred on (x, y) of the top-level window.
    virtual void ShowDescription(SmartFilledController& /*filter*/, int /*x*/, int /*y*/, const std::string& /*name*/,
                                 const std::string& /*description*/, float /*size*/, const std::string& /*image*/,
                                 bool /*first*/, bool /*last*/)
    {
    }
    // The result list changed (a query ran or the set-up finished).
    virtual void OnResultsChanged() {}
    // The filters were reset: the search field and the active filters empty.
    virtual void OnFiltersReset() {}
    // The row of the loaded preset is selected in the list.
    virtual void SelectCurrentRow() {}
    // That row is selected in the list (-1: none), nothing loaded.
    virtual void SetSelectedIndex(int /*index*/) {}
    // The button that stands for a browse-tree node ("Types", "My Banks",
    // "Liked Sounds" ...); null when the panel has none.
    virtual IBrowseNodeView* GetBrowseNodeView(const std::string& /*nodeName*/) { return nullptr; }
    // The loaded preset's place among the shortcuts changed (-1: none).
    virtual void ShowShortcut(int /*index*/) {}
    // The model left one library mode (6 user presets, 7 recently played,
    // 8 liked; -1 none) for another (-1: none), without the panel's own slots.
    virtual void OnLibraryModeChanged(int /*left*/, int /*entered*/) {}
};

} // namespace Quarvin::JuceQuarvinLib
