#include "Tutorials/RegisterTutorials.h"

#include "Tutorials/Focus/TutoFocusComponent.h"
#include "Tutorials/List/TutoListComponent.h"
#include "Tutorials/Text/TutoTextDisplay.h"
#include "Tutorials/Zones/TutoZoneSelection.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Tutorials
{

void RegisterTutorials()
{
    using DeclarativeUI::UIBuilder;
    const auto plain = [](auto create) {
        return [create](xml_tools::Node* node, const std::string& name, SShared& shared, bool&) {
            return create(node, name, shared);
        };
    };
    UIBuilder::RegisterComponentCreator("tuto_focus_component", plain(TutoFocusComponent::Create));
    // Their children are text styles, not components.
    const auto styled = [](auto create) {
        return [create](xml_tools::Node* node, const std::string& name, SShared& shared, bool& buildChildren) {
            buildChildren = false;
            return create(node, name, shared);
        };
    };
    UIBuilder::RegisterComponentCreator("tuto-list", styled(TutoListComponent::Create));
    UIBuilder::RegisterComponentCreator("tuto_text_display", styled(TutoTextDisplay::Create));
    UIBuilder::RegisterComponentCreator("tuto_zones_selection", plain(TutoZoneSelection::Create));
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
