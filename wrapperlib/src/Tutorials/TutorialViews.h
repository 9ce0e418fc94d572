#pragma once
// What the tutorial action asks of the tutorial widgets (the overlay, the
// list with its step box, the text display). The widgets implement these;
// the action finds them by name once the interface is built.

#include "Tutorials/TutorialModel.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
class SmartComponent;
}

namespace Quarvin::JuceQuarvinLib::Tutorials
{

class ITutoFocusView
{
public:
    virtual ~ITutoFocusView() = default;
    // Replaces the free rectangles; the view scales them by the interface's
    // global scale (truncated) and recomputes its shape.
    virtual void SetZoneRects(const std::vector<Zone>& zones) = 0;
    // Replaces the watched components. toolbarFree is true when none of them
    // lies in the top or bottom toolbar.
    virtual void SetFocusComponents(const std::vector<DeclarativeUI::SmartComponent*>& components,
                                    bool toolbarFree) = 0;
    // Collects the interface's popups and windows and listens to them.
    virtual void WatchTopLevelComponents() = 0;
    // Closes the collected popups that are open.
    virtual void CloseOpenTopLevelComponents() = 0;
};

class ITutoListView
{
public:
    virtual ~ITutoListView() = default;
    virtual void FillCategory(const std::string& category, const std::vector<std::string>& names, bool refill) = 0;
    virtual void LayoutList() = 0;
    virtual void RefreshRoutingHelp() = 0;
    // The step box: Next reads "Close" on the last step, else its own label.
    virtual void SetNextLabel(bool last) = 0;
    virtual void SetNextVisible(bool visible) = 0;
    virtual void SetPrevVisible(bool visible) = 0;
    virtual void SetStepsText(const std::string& text) = 0;
    virtual void SetStepBoxVisible(bool visible) = 0;
};

class ITutoTextView
{
public:
    virtual ~ITutoTextView() = default;
    // Replaces the blocks and rebuilds the shown texts and pictures.
    virtual void SetContent(const std::vector<Substep>& blocks) = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
