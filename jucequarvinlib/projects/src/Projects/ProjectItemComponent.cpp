/*
 * Draws one project row and switches its colours: SetActive sets background and text together,
 * while the highlight and pointer handlers change the text colour alone and keep an active row at
 * its active text colour.
 */
#include "Projects/ProjectItemComponent.h"

namespace Quarvin::JuceQuarvinLib
{

ProjectItemComponent::ProjectItemComponent(const std::string& projectName, const ProjectRowColours& colours)
    : SmartComponent("Project_" + projectName), MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mColours(colours), mProjectName(projectName)
{
    mBackgroundColour = mColours.normalBackground;
    SetTextColour(mColours.normalText);
}

ProjectItemComponent::~ProjectItemComponent() = default;

void ProjectItemComponent::SetActive(bool active)
{
    mActive = active;
    mBackgroundColour = active ? mColours.activeBackground : mColours.normalBackground;
    SetTextColour(active ? mColours.activeText : mColours.normalText);
    repaint();
}

void ProjectItemComponent::SetHighlight(bool on)
{
    SetTextColour(mActive ? mColours.activeText : on ? mColours.hoverText : mColours.normalText);
    repaint();
}

void ProjectItemComponent::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    if (!mActive)
        return;
    // The dot is a fifth of the row height and vertically centred: at h = 40 it starts at (16, 16)
    // and measures 8 by 8. Its x comes from the height too, so the row's width does not move it.
    const float h = static_cast<float>(getHeight());
    g.setColour(mColours.marker);
    g.fillRoundedRectangle(0.4f * h, 0.4f * h, 0.2f * h, 0.2f * h, 5.0f);
}

void ProjectItemComponent::OnMouseEnterGroup()
{
    SetTextColour(mActive ? mColours.activeText : mColours.hoverText);
    repaint();
}

void ProjectItemComponent::OnMouseExitGroup()
{
    SetTextColour(mActive ? mColours.activeText : mColours.normalText);
    repaint();
}

} // namespace Quarvin::JuceQuarvinLib
