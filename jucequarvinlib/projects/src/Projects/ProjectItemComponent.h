#pragma once
// One row of the project list: the project's name, an active look (its own
// background, text colour and a dot) for the current project, and a text
// colour that follows the pointer over the row and its children.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"

#include <string>

namespace Quarvin::JuceQuarvinLib
{

struct ProjectRowColours
{
    juce::Colour normalBackground;
    juce::Colour activeBackground;
    juce::Colour normalText;
    juce::Colour activeText;
    juce::Colour hoverText;
    juce::Colour marker;
};

class ProjectItemComponent : public DeclarativeUI::SmartComponent, public MouseEnterGroup
{
public:
    ProjectItemComponent(const std::string& projectName, const ProjectRowColours& colours);
    ~ProjectItemComponent() override;

    const std::string& GetProjectName() const { return mProjectName; }
    bool IsActive() const { return mActive; }
    // Background and text colour of the active or normal look.
    void SetActive(bool active);
    // The keyboard highlight: the hover text colour, or back to the resting one.
    void SetHighlight(bool on);
    const ProjectRowColours& GetColours() const { return mColours; }
    juce::Colour GetShownTextColour() const { return juce::Colour(GetTextColour()); }
    juce::Colour GetShownBackground() const { return mBackgroundColour; }

    void PaintSmartComponent(juce::Graphics& g) override;
    // One call per visit of the pointer over the row and its children.
    void OnMouseEnterGroup() override;
    void OnMouseExitGroup() override;

private:
    ProjectRowColours mColours;
    bool mActive = false;
    std::string mProjectName;
};

} // namespace Quarvin::JuceQuarvinLib
