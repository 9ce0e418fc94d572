/*
 * Connects element names to the code that builds their widgets. RegisterUIControls runs each
 * family's registration function once per process, and those defined here hand UIBuilder one
 * lambda per name. Nothing is built at registration: a lambda runs only when the builder calls it,
 * and passes the node, title and shared state on to the widget's Create function.
 */
#include "UIControls/RegisterUIControls.h"

#include "UIControls/Keyboards/RegisterKeyboards.h"
#include "UIControls/Bars/StatusBars.h"
#include "DeclarativeUI/UIBuilder.h"
#include "UIControls/Drawers/WaveDrawer.h"
#include "UIControls/Files/FileDropTarget.h"
#include "UIControls/Indicators/Led.h"
#include "UIControls/Indicators/ParamTextDisplay.h"
#include "UIControls/Messages/LoggerOutputView.h"
#include "UIControls/Messages/MessageBuilderExtension.h"
#include "UIControls/Layout/RegisterLayout.h"
#include "UIControls/Lists/RegisterLists.h"
#include "UIControls/LocalPresets/RegisterLocalPresetBrowsers.h"
#include "UIControls/Web/WebBrowser.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Controls
{
namespace
{
using DeclarativeUI::UIBuilder;

void RegisterMessages()
{
    // Registers a factory, not an instance: each call of the lambda makes a new extension owned by
    // the caller.
    UIBuilder::RegisterExtension("messages", [] { return std::make_unique<MessageBuilderExtension>(); });
    // The one creator here that ignores both its node and the shared state; the title is all the
    // view needs.
    UIBuilder::RegisterComponentCreator("logger_output",
                                        [](xml_tools::Node*, const std::string& title, SShared&, bool&) {
                                            auto* view = new LoggerOutputView(title);
                                            // Install is a separate step after construction, so a
                                            // view built elsewhere has to call it too.
                                            view->Install();
                                            return view;
                                        });
}

// The three bars share the StatusBarControlled wrapper and differ only in the bar type it is
// given, so a change to the wrapper reaches all of them.
void RegisterBars()
{
    UIBuilder::RegisterComponentCreator(
        "statusbar", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
            return StatusBarControlled<StatusBar>::Create(node, title, shared);
        });
    UIBuilder::RegisterComponentCreator(
        "progressbar", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
            return StatusBarControlled<ProgressBar>::Create(node, title, shared);
        });
    UIBuilder::RegisterComponentCreator(
        "circularstatusbar", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
            return StatusBarControlled<CircularStatusBar>::Create(node, title, shared);
        });
}

// The stated return type turns whatever pointer Create gives into the SmartComponent base pointer.
void RegisterIndicators()
{
    UIBuilder::RegisterComponentCreator(
        "led", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                   -> DeclarativeUI::SmartComponent* { return Led::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "paramtext", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                         -> DeclarativeUI::SmartComponent* { return ParamTextDisplay::Create(node, title, shared); });
}

void RegisterFileWidgets()
{
    UIBuilder::RegisterComponentCreator(
        "filedroptarget", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> DeclarativeUI::SmartComponent* { return FileDropTarget::Create(node, title, shared); });
    // The name is the lookup key, so it has to match the interface description exactly.
    UIBuilder::RegisterComponentCreator(
        "marelto-wavedrawer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                  -> DeclarativeUI::SmartComponent* {
            return MareltoWaveDrawer::Create(node, title, shared);
        });
}

void RegisterWebWidgets()
{
    UIBuilder::RegisterComponentCreator(
        "webbrowser", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                          -> DeclarativeUI::SmartComponent* { return WebBrowser::Create(node, title, shared); });
}
}  // namespace

void RegisterUIControls()
{
    static std::once_flag once;
    // Later calls return without registering again, and a concurrent call waits until the first
    // has finished. If a registration throws, the flag stays unset and the next call starts over
    // from the first family.
    std::call_once(once, [] {
        // Each family adds its registration call here.
        RegisterKeyboards();
        RegisterMessages();
        RegisterBars();
        RegisterIndicators();
        RegisterFileWidgets();
        // This family, like the keyboards, layouts and local preset browsers, is defined behind
        // its own header; the others are the functions above.
        RegisterListWidgets();
        RegisterLayoutWidgets();
        RegisterLocalPresetBrowsers();
        RegisterWebWidgets();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
