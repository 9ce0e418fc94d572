/*
 * Ties three interface-file tags to the Create functions of their classes, so the UI builder can
 * make these components from XML nodes without knowing the classes.
 */
#include "Projects/RegisterUIProjects.h"

#include "Projects/ProjectComponent.h"
#include "Projects/ProjectList.h"
#include "Projects/ProjectSavePopup.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib
{

void RegisterUIProjects()
{
    static std::once_flag once;
    // A second caller arriving meanwhile waits until the registrations are done; if one throws,
    // the flag stays unset and the next call starts again from the first.
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        // The unnamed bool reference is never written, so the caller's value stays as it was.
        UIBuilder::RegisterComponentCreator(
            "project-panel", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> SmartComponent* { return ProjectComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "project-list", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> SmartComponent* { return ProjectList::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "project-save-popup", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                      -> SmartComponent* { return ProjectSavePopup::Create(node, title, shared); });
    });
}

} // namespace Quarvin::JuceQuarvinLib
