/*
 * Fills the UIBuilder with creators for the basic widgets, each filed under an element name. When
 * a creator runs, it gets the XML node, a title, the shared build data and a flag about child
 * elements, and passes what the widget needs to that widget's static Create. The creators capture
 * nothing, so they depend on no object that has to outlive the registration. A separate helper
 * turns a colour text into a number.
 */
#include "Widgets/BasicWidgets.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Widgets/Button.h"
#include "Widgets/ButtonControlled.h"
#include "Widgets/CircularButton.h"
#include "Widgets/Combobox.h"
#include "Widgets/ComboboxCustom.h"
#include "Widgets/DoubleSlider.h"
#include "Widgets/FileNavigator.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/OkCancelDialog.h"
#include "Widgets/OpenGLRendered.h"
#include "Widgets/QuarvinDialog.h"
#include "Widgets/SampleMissingPopup.h"
#include "Widgets/Slider.h"
#include "Widgets/TextBox.h"
#include "Widgets/TopLevel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Widgets
{

// Resolves the text in the style context taken from shared and packs the result as 0xAARRGGBB, so
// opaque red comes out as 0xffff0000.
uint32_t ReadColourConstantValue(const SShared& shared, const std::string& text)
{
    return AColour::GetColourFromString(StyleAttributes::StyleContextOf(shared), text).getARGB();
}

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

void RegisterBasicWidgets()
{
    // Repeated calls do nothing, and a call made while another thread is registering waits until
    // that is done. If a registration throws, the flag stays unset and the next call runs the
    // whole list again. Call this before building an interface that uses these element names.
    static std::once_flag once;
    std::call_once(once, [] {
        // Sliders read their child elements (parameter lists, zones) themselves.
        const auto slider = [](xml_tools::Node* node, const std::string& title, SShared& shared,
                               bool& children) -> SmartComponent* {
            // Clearing the flag tells the builder to leave the child elements alone; otherwise the
            // slider's parameter lists and zones would be taken for components of their own.
            children = false;
            return Slider::Create(node, title, shared);
        };
        const auto doubleSlider = [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                     bool& children) -> SmartComponent* {
            children = false;
            return DoubleSlider::Create(node, title, shared);
        };
        // One creator serves both names and is not told which of them was used, so a difference
        // between a knob and a fader has to come from the node or the title.
        UIBuilder::RegisterComponentCreator("knob", slider);
        UIBuilder::RegisterComponentCreator("fader", slider);
        UIBuilder::RegisterComponentCreator("double_knob", doubleSlider);
        UIBuilder::RegisterComponentCreator("double_fader", doubleSlider);
        // The flag is left unnamed here and in the creators below because they do not change it:
        // the value the builder passed in stands. The explicit return type converts each widget
        // pointer to SmartComponent*, which gives the creators one common signature.
        const auto button = [](xml_tools::Node* node, const std::string& title, SShared& shared,
                               bool&) -> SmartComponent* { return Button::Create(node, title, shared); };
        const auto bound = [](xml_tools::Node* node, const std::string& title, SShared& shared,
                              bool&) -> SmartComponent* { return ButtonControlled::Create(node, title, shared); };
        UIBuilder::RegisterComponentCreator("button", button);
        UIBuilder::RegisterComponentCreator("icon-button", button);
        // These two names lead to ButtonControlled, a different class from the Button of the two
        // names above, so a change to one creator does not reach the other pair.
        UIBuilder::RegisterComponentCreator("buttoncontrolled", bound);
        UIBuilder::RegisterComponentCreator("icon-buttoncontrolled", bound);
        UIBuilder::RegisterComponentCreator(
            "circularbutton", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                 bool&) -> SmartComponent* { return CircularButton::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "toplevel", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                           bool&) -> SmartComponent* { return ATopLevelComponent::Create(node, title, shared); });
        // Only the title is passed on; the node is ignored, so attributes written on this element
        // have no effect on its creation.
        UIBuilder::RegisterComponentCreator(
            "opengl-smartcomponent", [](xml_tools::Node*, const std::string& title, SShared&,
                                        bool&) -> SmartComponent* { return OpenGLRenderedSmartComponent::Create(title); });
        UIBuilder::RegisterComponentCreator(
            "window", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                         bool&) -> SmartComponent* { return AWindow::Create(node, title, shared); });
        // SampleMemoryBinding::ShowError casts the popup it finds to MessagePopup, so creating
        // another class here would make it drop its messages.
        UIBuilder::RegisterComponentCreator(
            "message-popup", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                bool&) -> SmartComponent* { return MessagePopup::Create(node, title, shared); });
        const auto textBox = [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                bool&) -> SmartComponent* { return TextBoxControlled::Create(node, title, shared); };
        // Both names create the same class, so a change to TextBoxControlled::Create affects both
        // elements.
        UIBuilder::RegisterComponentCreator("textbox", textBox);
        UIBuilder::RegisterComponentCreator("data_message_textbox", textBox);
        UIBuilder::RegisterComponentCreator(
            "combobox", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                           bool&) -> SmartComponent* { return Combobox::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "dialog", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                         bool&) -> SmartComponent* { return QuarvinDialog::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "okcanceldialog", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                 bool&) -> SmartComponent* { return OkCancelDialog::Create(node, title, shared); });
        // The names follow no single spelling: this one has hyphens, file_navigator an underscore
        // and okcanceldialog neither, so an element name cannot be derived from its class name.
        UIBuilder::RegisterComponentCreator(
            "sample-missing-popup",
            [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) -> SmartComponent* {
                return SampleMissingPopup::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "file_navigator", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                 bool&) -> SmartComponent* { return FileNavigator::Create(node, title, shared); });
        // Registered apart from "combobox" because it creates a class of its own, ComboboxCustom,
        // through that class's own Create.
        UIBuilder::RegisterComponentCreator(
            "combobox-custom", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                  bool&) -> SmartComponent* { return ComboboxCustom::Create(node, title, shared); });
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Widgets
