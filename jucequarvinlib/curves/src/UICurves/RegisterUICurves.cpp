/*
 * Ties the element names of interface files to the classes that build them, so the builder can
 * turn a node such as "timeruler" into a component. Each creator is a lambda that passes the node,
 * title and shared data on to a static Create and returns the component it made. The lambdas
 * capture nothing, so they hold no reference to locals of the registering call. A name usually
 * leads to one class, but "velocitycurveeditor" is resolved from the parent element, and
 * "syncedtimeruler" is resolved inside its own Create. Registration has to run before an interface
 * that uses these names is built.
 */
#include "UICurves/RegisterUICurves.h"

#include "UICurves/Adsr/ADSREnvelope.h"
#include "UICurves/CurveViews/CurveEditor.h"
#include "UICurves/Envelope/EnvelopeEditor.h"
#include "UICurves/Envelope/EnvelopeMixer.h"
#include "UICurves/Graduation/GraduationComponent.h"
#include "UICurves/Modulation/ModulationCurve.h"
#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"
#include "UICurves/Mseg/LoopableMultipointEnvelopEditor.h"
#include "UICurves/Mseg/MsegPresetBrowser.h"
#include "UICurves/Mseg/MsegRegenDrawingFeature.h"
#include "UICurves/Mseg/NoteCurveEditor.h"
#include "UICurves/Rulers/SyncedTimeRuler.h"
#include "UICurves/Rulers/TimeRuler.h"
#include "UICurves/Rulers/TimeZoomView.h"
#include "UICurves/Velocity/BrowsableVelocityEditor.h"
#include "UICurves/Velocity/BasicCurveEditor.h"
#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"
#include "UICurves/Velocity/VelocityCurveEditor.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::Curves
{

namespace
{
// Looks only at the direct parent, so an editor wrapped in one more element inside the browser
// does not count. A null node or a node without a parent gives false. The name is compared by
// pointer and length, which does not rely on a terminating zero, and the comparison is case
// sensitive.
bool InsideBrowsableEditor(const xml_tools::Node* node)
{
    const auto* parent = node ? node->parent() : nullptr;
    return parent && std::string_view(parent->name(), parent->name_size()) == "browsablevelocityeditor";
}
}  // namespace

void RegisterUICurves()
{
    // Makes repeated and concurrent calls harmless: one caller runs the registrations while the
    // others wait until it has finished. If the lambda throws, the flag stays unset and the next
    // call starts again from the first name, so names registered before the exception are then
    // registered a second time.
    static std::once_flag once;
    std::call_once(once, [] {
        using DeclarativeUI::UIBuilder;
        // The last parameter is left unnamed where a creator has no reason to change it, so the
        // value the builder passed in stands. Only the creators that take it as "children" write
        // to it.
        UIBuilder::RegisterComponentCreator(
            "adsrenvelope", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> DeclarativeUI::SmartComponent* { return ADSREnvelope::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "graduation", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> DeclarativeUI::SmartComponent* { return GraduationComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "timeruler", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> DeclarativeUI::SmartComponent* { return TimeRuler::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "timezoomview", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> DeclarativeUI::SmartComponent* { return TimeZoomView::Create(node, title, shared); });
        // One name covers three classes: Create picks a fixed, a parameter controlled or a
        // switchable ruler from the node's attributes and child elements. It throws CException
        // when the ruler height or length is absent. The explicit return type converts its
        // TimeRuler pointer to the SmartComponent pointer the other creators return as well.
        UIBuilder::RegisterComponentCreator(
            "syncedtimeruler", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> DeclarativeUI::SmartComponent* { return SyncedTimeRuler::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "curve-small-view", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> DeclarativeUI::SmartComponent* { return CurveSmallView::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "curve-editor", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> DeclarativeUI::SmartComponent* { return CurveEditor::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "basiccurveeditor", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> DeclarativeUI::SmartComponent* {
                return BasicCurveEditor::Create(node, title, shared);
            });
        // The profile browser embeds the older editor, and interface files
        // written for it name that one "velocitycurveeditor" too.
        UIBuilder::RegisterComponentCreator(
            "velocitycurveeditor", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                       -> DeclarativeUI::SmartComponent* {
                // Decides per node, not per file: a "velocitycurveeditor" directly under
                // "browsablevelocityeditor" becomes the deprecated editor, while one elsewhere in
                // the same file becomes the current one.
                if (InsideBrowsableEditor(node))
                    return DeprecatedVelocityCurveEditor::Create(node, title, shared);
                return VelocityCurveEditor::Create(node, title, shared);
            });
        // Shared by the two registrations below. It makes no parent check, so both give the
        // deprecated editor wherever the element stands.
        const auto deprecatedEditor = [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                         bool&) -> DeclarativeUI::SmartComponent* {
            return DeprecatedVelocityCurveEditor::Create(node, title, shared);
        };
        // Repeats a name registered above, but through a separate registration function. The
        // creator above chooses by parent, while this one is fixed to the deprecated editor, so a
        // change to one of them does not carry over to the other.
        UIBuilder::RegisterLegacySlotCreator("velocitycurveeditor", deprecatedEditor);
        UIBuilder::RegisterComponentCreator("deprecatedvelocitycurveeditor", deprecatedEditor);
        UIBuilder::RegisterComponentCreator(
            "browsablevelocityeditor", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                           -> DeclarativeUI::SmartComponent* {
                return BrowsableVelocityEditor::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "multisegment", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> DeclarativeUI::SmartComponent* {
                return BasicMultiPointEnvelopEditor::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "loopablemultisegment", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                        -> DeclarativeUI::SmartComponent* {
                return LoopableMultipointEnvelopEditor::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "notecurveeditor", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> DeclarativeUI::SmartComponent* { return NoteCurveEditor::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "modulation-curve", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool& children)
                                    -> DeclarativeUI::SmartComponent* {
                // Its child elements are its own (points, parameters), not components.
                children = false;
                return ModulationCurve::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "envelopeeditor", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool& children)
                                  -> DeclarativeUI::SmartComponent* {
                // Set for the same reason as in the modulation curve: with the flag left alone,
                // the builder would take the child elements for components of their own.
                children = false;
                return EnvelopeEditor::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "envelopemixer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> DeclarativeUI::SmartComponent* { return EnvelopeMixer::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "msegpresetbrowser", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> DeclarativeUI::SmartComponent* {
                return MsegPresetBrowser::Create(node, title, shared);
            });
        // The same editors with drawing, erasing and regeneration.
        UIBuilder::RegisterComponentCreator(
            "drawablemultisegment", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                        -> DeclarativeUI::SmartComponent* {
                // The feature is a template over the editor class, so this element and the next
                // share the drawing code and differ only in the editor beneath it. The plain
                // "multisegment" element keeps using the bare editor.
                return MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "drawableloopablemultisegment",
            [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* {
                return MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>::Create(node, title, shared);
            });
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Curves
