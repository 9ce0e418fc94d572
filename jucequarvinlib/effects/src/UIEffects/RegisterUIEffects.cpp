/*
 * Ties the element names of the UI description to the functions that build the matching widgets.
 * RegisterUIEffects hands UIBuilder one small lambda per name, and each forwards the node, title
 * and shared state to the widget's static Create. Nothing is built at registration; a widget comes
 * into being when the builder calls its lambda. The names are lookup keys, so changing one also
 * means changing the descriptions that use it.
 */
#include "UIEffects/RegisterUIEffects.h"

#include "UIEffects/Cables/CableInput.h"
#include "UIEffects/Cables/CableManager.h"
#include "UIEffects/Cables/CableOutput.h"
#include "UIEffects/Cables/StackableCableSockets.h"
#include "UIEffects/Dispersion/DispersionPanel.h"
#include "UIEffects/Eq/DeprecatedParamEQ.h"
#include "UIEffects/Eq/MultiBandEQ.h"
#include "UIEffects/Eq/ParamEQ.h"
#include "UIEffects/Filter/MultiModeBiquadScreen.h"
#include "UIEffects/Lfo/LfoShapeScreen.h"
#include "UIEffects/Matrix/MatrixLine.h"
#include "UIEffects/Modulation/ModulableButton.h"
#include "UIEffects/Modulation/ModuleManager.h"
#include "UIEffects/Modulation/VoiceModulator.h"
#include "UIEffects/Pads/XYPad.h"
#include "UIEffects/Pedals/EffectPedals.h"
#include "UIEffects/Screens/DistortionScreen.h"
#include "UIEffects/Stomps/Stomps.h"
#include "UIEffects/Screens/ReverbScreen.h"
#include "UIEffects/Spectrum/EQSpectrum.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Effects
{

// May be called repeatedly and from several threads: the first call registers, and callers
// arriving meanwhile wait until it has finished. The registration has to be done before a
// description using these names is built.
void RegisterUIEffects()
{
    // If a registration throws, call_once leaves the flag unset, and the next call runs the whole
    // list again from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        // The pattern for the entries below: the lambda captures nothing, and its written return
        // type turns the widget pointer into the SmartComponent* the builder expects. The unnamed
        // bool& is the flag for building child elements; leaving it unnamed means the builder's
        // own setting stands.
        UIBuilder::RegisterComponentCreator(
            "eq_spectrum", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return EQSpectrum::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "multibandeq", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                              bool& buildChildren) -> SmartComponent* {
                // Its "band" children are bands, not components.
                buildChildren = false;
                // The flag is set before Create runs, and this is the one entry that changes it.
                // Left alone, the builder would go on to treat the "band" elements as components.
                return MultiBandEQ::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "multimode-filter-screen", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                           -> SmartComponent* { return MultiModeBiquadScreen::Create(node, title, shared); });
        // CombFilterScreen has no header of its own name among the includes; it arrives through
        // one of the others, so take care when removing an include that looks unused.
        UIBuilder::RegisterComponentCreator(
            "comb-filter-screen", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                      -> SmartComponent* { return CombFilterScreen::Create(node, title, shared); });
        // The board finds its pedals and effects among its child components once they are loaded,
        // so the child flag must stay untouched here. Create throws a CException when fewer than
        // two parameters are bound, and the lambda lets it through to the builder.
        UIBuilder::RegisterComponentCreator(
            "effect-pedals", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> SmartComponent* { return EffectPedals::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "lfoscreen", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> SmartComponent* { return LfoShapeScreen::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "distortion-screen", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> SmartComponent* { return DistortionScreen::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "reverb-screen", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> SmartComponent* { return ReverbScreen::Create(node, title, shared); });
        // The element name and the class name differ: "vocalfilter" gives the XY pad. Its pins are
        // child elements, so their building must not be switched off. A binding without both X and
        // Y ends in a CException.
        UIBuilder::RegisterComponentCreator(
            "vocalfilter", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return VocalFilterComponentXY::Create(node, title, shared); });
        // Meant to sit inside a "vocalfilter" element. Besides a binding without X and Y, a
        // "time-ms" that is not a decimal integer makes Create throw.
        UIBuilder::RegisterComponentCreator(
            "xyparameterpin", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                  -> SmartComponent* { return XYParameterPin::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "cablemanager", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> SmartComponent* { return CableManager::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "cableinput", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> SmartComponent* { return CableInput::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "cableoutput", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return CableOutput::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "voicemodulator", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                  -> SmartComponent* { return VoiceModulator::Create(node, title, shared); });
        // This name and the next use an underscore where others have a hyphen or nothing; the
        // spelling must match the description exactly. Both classes come from the one
        // StackableCableSockets header.
        UIBuilder::RegisterComponentCreator(
            "stackable_cableinput", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                        -> SmartComponent* { return StackableCableInput::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "stackable_cableoutput", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                         -> SmartComponent* { return StackableCableOutput::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "modbutton", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> SmartComponent* { return ModulableButton::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "modulemanager", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> SmartComponent* { return ModuleManager::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "param-eq", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> SmartComponent* { return ParamEQ::Create(node, title, shared); });
        // The same name is registered a second time, but through a different call, and builds a
        // different class. Which widget a "param-eq" yields therefore depends on whether the
        // builder looks it up as a component or as a legacy slot, so keep both entries when
        // editing either.
        UIBuilder::RegisterLegacySlotCreator(
            "param-eq", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> SmartComponent* { return DeprecatedParamEQ::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "dispersion_panel", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> SmartComponent* { return DispersionPanel::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "matrixline", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> SmartComponent* { return MatrixLine::Create(node, title, shared); });
        // MatrixHighlight, like StompCable below, has no include bearing its name and relies on
        // another widget's header to declare it.
        UIBuilder::RegisterComponentCreator(
            "matrixhighlight", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> SmartComponent* { return MatrixHighlight::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "stomps", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                          -> SmartComponent* { return Stomps::Create(node, title, shared); });
        // A new widget needs its header included above and an entry inside this lambda; an entry
        // placed after call_once would be registered again on every call.
        UIBuilder::RegisterComponentCreator(
            "stomp-cable", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return StompCable::Create(node, title, shared); });
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
