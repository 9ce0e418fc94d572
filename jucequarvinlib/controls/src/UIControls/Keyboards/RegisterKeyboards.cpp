/*
 * Connects four XML element names to the factories of their components. RegisterKeyboards hands
 * UIBuilder one lambda per name, and a lambda passes the node, title and shared state on to the
 * component's static Create, whose result it returns as a SmartComponent pointer.
 */
#include "UIControls/Keyboards/RegisterKeyboards.h"

#include "UIControls/Keyboards/Keyboard.h"
#include "UIControls/Keyboards/Ribbon.h"
#include "UIControls/Keyboards/SoftKeyboard.h"
#include "UIControls/Layout/ResizableCornerComponent.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

void RegisterKeyboards()
{
    // The creators capture nothing, so they can outlive this call; each leaves its bool reference
    // unnamed and untouched.
    UIBuilder::RegisterComponentCreator(
        "keyboard", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                       bool&) -> SmartComponent* { return Keyboard::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "soft-keyboard", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                            bool&) -> SmartComponent* { return SoftKeyboard::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "ribbon", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                     bool&) -> SmartComponent* { return Ribbon::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "resizablecornercomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                       bool&) -> SmartComponent* {
            return ResizableCornerComponent::Create(node, title, shared);
        });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
