/*
 * Connects element names to the classes that build them. Each creator is a small lambda that hands
 * the XML node, the title and the shared build data to the static Create of its class and returns
 * the new component. Two kinds are also registered with DynaList, where a copy is made from a
 * living component instead of from a node. The lambdas capture nothing, so they carry no state
 * from one call to the next. A further element needs its header included and a registration of its
 * own inside the once-only block.
 */
#include "UISpecial/RegisterUISpecial.h"

#include "UISpecial/Blur/BlurableComponent.h"
#include "UISpecial/Buttons/ConfirmationButton.h"
#include "UISpecial/Buttons/WindowResizerButton.h"
#include "UISpecial/Buttons/WindowResizerButtonControlled.h"
#include "UISpecial/Clock/LiveClock.h"
#include "UISpecial/Copy/CopyBlockComponent.h"
#include "UISpecial/EightPositions/EightPositionsKeyboard.h"
#include "UISpecial/Copy/CopyIcon.h"
#include "UISpecial/Decorators/CustomShapedComponent.h"
#include "UISpecial/Decorators/Decorators.h"
#include "UISpecial/Highlight/HighlightContainer.h"
#include "UISpecial/Highlight/HighlightMenu.h"
#include "UISpecial/Highlight/HighlightOverlay.h"
#include "UISpecial/Indicators/ParamLabel.h"
#include "UISpecial/Indicators/Spinner.h"
#include "UISpecial/Histogram/Histogram.h"
#include "UISpecial/Joystick/Joystick.h"
#include "UISpecial/Keyboard/KeyboardSelector.h"
#include "UISpecial/Partials/PartialSelector.h"
#include "UISpecial/PianoRoll/PianoRoll.h"
#include "UISpecial/Range/RangeSelector.h"
#include "UISpecial/Sequencer/StepSequencer.h"
#include "UISpecial/Sliders/HoverableSlider.h"
#include "UISpecial/Sliders/OpenGLSlider.h"

#include "DeclarativeUI/UIBuilder.h"
#include "UIControls/Layout/DynaList.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Special
{

void RegisterUISpecial()
{
    // Static, so all calls share one flag. A call arriving while another thread is still
    // registering waits for it to finish, and calls after that skip the block.
    static std::once_flag once;
    // If a registration throws, call_once passes the exception on and leaves the flag unset, so
    // the next call starts again from the first registration.
    std::call_once(once, [] {
        using DeclarativeUI::UIBuilder;
        // The unnamed last parameter is the one the knob creators further down call children. A
        // creator that leaves it unnamed cannot change it, so the caller's value stands.
        UIBuilder::RegisterComponentCreator(
            "joystick", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> DeclarativeUI::SmartComponent* { return Joystick::Create(node, title, shared); });
        // The children flag must stay untouched here, because the sequencer compares its loaded
        // children with max-step and throws when the numbers differ. Create itself throws, rather
        // than returning null, when max-step is missing or below 2.
        UIBuilder::RegisterComponentCreator(
            "step-sequencer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                  -> DeclarativeUI::SmartComponent* { return StepSequencer::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "liveclock", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> DeclarativeUI::SmartComponent* { return LiveClock::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "param-label", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> DeclarativeUI::SmartComponent* { return ParamLabel::Create(node, title, shared); });
        // No return type is written, so the lambda returns exactly what Create returns; that type
        // has to convert to the pointer the registry expects.
        UIBuilder::RegisterComponentCreator(
            "confirmationbutton", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
                return ConfirmationButton::Create(node, title, shared);
            });
        // Copies in dynamic lists keep the shadow and the spinning.
        Controls::DynaList::RegisterCloneKind(
            "shadower", [](DeclarativeUI::SmartComponent& component, const std::string& name)
                            -> DeclarativeUI::SmartComponent* {
                // A component of another class fails the cast and gives null instead of a copy.
                // What a copy carries over is decided in CloneAs, not here.
                auto* shadower = dynamic_cast<Shadower*>(&component);
                return shadower ? shadower->CloneAs(name) : nullptr;
            });
        Controls::DynaList::RegisterCloneKind(
            "spinner", [](DeclarativeUI::SmartComponent& component, const std::string& name)
                           -> DeclarativeUI::SmartComponent* {
                // As with the shadower, a component that is not a Spinner yields null.
                auto* spinner = dynamic_cast<Spinner*>(&component);
                if (!spinner)
                    return nullptr;
                // The constructor argument is worked back from the template's angle step as 40 pi
                // / (1000 * step). A step of pi / 50 gives 2, and a step of pi / 25 gives 1, so a
                // larger step means a smaller argument. The formula needs a step other than zero,
                // and it must change together with the way Spinner derives its step.
                auto copy = std::make_unique<Spinner>(
                    name, static_cast<float>(40.0 * juce::MathConstants<double>::pi /
                                             (1000.0 * static_cast<double>(spinner->GetAngleStep()))));
                // A template declared still gives still copies.
                copy->SetSpinning(spinner->IsSpinning());
                // Ownership is given up only at the very end, so the copy is freed if setting it
                // up throws.
                return copy.release();
            });
        // Shadower and spinner appear in both tables: the creators here serve nodes, the clone
        // kinds above serve existing components. Removing one registration leaves the other in
        // place.
        UIBuilder::RegisterComponentCreator(
            "shadower", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> DeclarativeUI::SmartComponent* { return Shadower::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "glower", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                          -> DeclarativeUI::SmartComponent* { return Glower::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "custom-shaped-component", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                           -> DeclarativeUI::SmartComponent* {
                return CustomShapedComponent::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "copyicon", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> DeclarativeUI::SmartComponent* { return CopyIcon::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "spinner", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                           -> DeclarativeUI::SmartComponent* { return Spinner::Create(node, title, shared); });
        // The plain and the controlled resizer button are separate classes under separate names,
        // so a change to one creator does not reach the other.
        UIBuilder::RegisterComponentCreator(
            "windowresizerbutton", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                       -> DeclarativeUI::SmartComponent* {
                return WindowResizerButton::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "windowresizerbuttoncontrolled", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                                bool&) -> DeclarativeUI::SmartComponent* {
                return WindowResizerButtonControlled::Create(node, title, shared);
            });
        // The names follow no single spelling: this one has an underscore, the next two have no
        // separator and others use hyphens. Take a name from here rather than deriving it from the
        // class.
        UIBuilder::RegisterComponentCreator(
            "highlight_overlay", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> DeclarativeUI::SmartComponent* {
                return HighlightOverlay::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "highlightmenu", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> DeclarativeUI::SmartComponent* { return HighlightMenu::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "highlightcontainer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                      -> DeclarativeUI::SmartComponent* {
                return HighlightContainer::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "hoverable_knob", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool& children)
                                  -> DeclarativeUI::SmartComponent* {
                // Sliders read their child elements themselves.
                children = false;
                return HoverableSlider::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "pianoroll", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> DeclarativeUI::SmartComponent* { return PianoRoll::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "keyboardselector", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> DeclarativeUI::SmartComponent* {
                return KeyboardSelector::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "histogram", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> DeclarativeUI::SmartComponent* { return Histogram::Create(node, title, shared); });
        // The selector looks for a child called "<title>_Child" once its children are loaded and
        // throws without it, so the children flag is left alone here too. Create also throws when
        // the start or stop parameter is not named, or when their values do not form a normalized
        // range.
        UIBuilder::RegisterComponentCreator(
            "rangeselector", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> DeclarativeUI::SmartComponent* { return RangeSelector::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "eight-positions-keyboard", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                            -> DeclarativeUI::SmartComponent* {
                return EightPositionsKeyboard::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "copyblockcomp", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> DeclarativeUI::SmartComponent* {
                return CopyBlockComponent::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "opengl_knob", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool& children)
                               -> DeclarativeUI::SmartComponent* {
                // Cleared for the same reason as for hoverable_knob. These two knobs are the only
                // creators here that change the flag.
                children = false;
                return OpenGLSlider::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "partialselector", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> DeclarativeUI::SmartComponent* {
                return PartialSelector::Create(node, title, shared);
            });
        // Registrations have to stay inside this block; one placed after it would run again on
        // each call.
        UIBuilder::RegisterComponentCreator(
            "blurable-component", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                      -> DeclarativeUI::SmartComponent* {
                return BlurableComponent::Create(node, title, shared);
            });
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Special
