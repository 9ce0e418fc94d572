/*
 * Ties the element names used in an interface description to the browser's component classes. Each
 * registration pairs one name with a captureless lambda that passes node, title and shared state
 * to the static Create of one class and hands back the raw pointer it gets. The whole list sits
 * inside a single call_once, so later or concurrent calls add nothing. A new element needs its
 * header included above and one more registration inside that lambda.
 */
#include "Browser/RegisterUIBrowser.h"

#include "Browser/ActiveFiltersComponent.h"
#include "Browser/BrowserCombobox.h"
#include "Browser/DropPresetComponent.h"
#include "Browser/EditableButton.h"
#include "Browser/FilterItem.h"
#include "Browser/EditableSmartFilledComponent.h"
#include "Browser/PresetBrowser.h"
#include "Browser/PresetInfoViewer.h"
#include "Browser/PresetSavePopup.h"
#include "Browser/PresetBrowserResultList.h"
#include "Browser/PresetBrowserResultListHeader.h"
#include "Browser/SearchResultDialog.h"
#include "Browser/SmartSearchBar.h"
#include "Browser/PresetToolbar.h"
#include "Browser/SimplePresetToolbar.h"
#include "Browser/SimpleFilledComponent.h"
#include "Browser/SmartFilledBank.h"
#include "Browser/SmartFilledComponent.h"
#include "Browser/SmartFilledIcon.h"
#include "Browser/SmartFilledTypes.h"
#include "Browser/SmartFilledWithImage.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Browser
{

// Callers that arrive while the first call is still registering wait in call_once until it has
// finished, so on return the names are in place for each of them. If a registration throws, the
// exception reaches the caller and the flag stays unset; the next call then starts again from the
// top of the list.
void RegisterUIBrowser()
{
    // Local but static: one flag is shared by all calls, and its own initialisation needs no lock.
    static std::once_flag once;
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        // The unnamed bool reference is part of the creator's signature and is ignored by these
        // lambdas. The written return type gives each lambda the base pointer as its result,
        // whatever pointer type a Create declares.
        UIBuilder::RegisterComponentCreator(
            "editablebutton", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                  -> SmartComponent* { return EditableButton::Create(node, title, shared); });
        // This Create returns a plain new object that nothing here keeps, so ownership goes to
        // whoever called the creator. An element without "item-h" makes it throw, and the
        // exception passes through the lambda.
        UIBuilder::RegisterComponentCreator(
            "simplefilledcomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                         -> SmartComponent* { return SimpleFilledComponent::Create(node, title, shared); });
        // Differs from the name above by one word but leads to another class; the strings have to
        // match the description's element names exactly.
        UIBuilder::RegisterComponentCreator(
            "smartfilledcomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                        -> SmartComponent* { return SmartFilledComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "editablesmartfilledcomponent",
            [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) -> SmartComponent* {
                return EditableSmartFilledComponent::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "smartfilledicon", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> SmartComponent* { return SmartFilledIcon::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "smartfilledtypes", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> SmartComponent* { return SmartFilledTypes::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "smartfilledwithimage", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                        -> SmartComponent* { return SmartFilledWithImage::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "smartfilledbank", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> SmartComponent* { return SmartFilledBank::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "activefilterscomponent",
            [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) -> SmartComponent* {
                return ActiveFiltersComponent::Create(node, title, shared);
            });
        // The element name doesn't follow the class name here: the plain toolbar and the simple
        // one below are told apart by the "simple_" prefix.
        UIBuilder::RegisterComponentCreator(
            "browser_toolbar_preset", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                          -> SmartComponent* { return PresetToolbar::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "simple_browser_toolbar_preset",
            [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) -> SmartComponent* {
                return SimplePresetToolbar::Create(node, title, shared);
            });
        // Spelling varies within the list: some names use hyphens, some underscores and some
        // neither. Existing descriptions depend on them as they stand, so they can't be made
        // uniform here alone.
        UIBuilder::RegisterComponentCreator(
            "preset-viewer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> SmartComponent* { return PresetInfoViewer::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "preset-save-popup", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> SmartComponent* { return PresetSavePopup::Create(node, title, shared); });
        // The return type is written out in full from here on; it is the same type that the using
        // declaration above brings in.
        UIBuilder::RegisterComponentCreator(
            "filteritem", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return FilterItem::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "droppresetcomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return DropPresetComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "browsercombobox", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return BrowserCombobox::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "smartsearchbar", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return SmartSearchBar::Create(node, title, shared); });
        // No header in the include list carries this class's name, so it has to come in through
        // one of the others.
        UIBuilder::RegisterComponentCreator(
            "smartsearchbarpresetbrowser", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return SmartSearchBarPresetBrowser::Create(node, title, shared); });
        // Create throws when the shared state leads to no browser model, so a description with
        // this element can only be built where a preset manager with a model is present.
        UIBuilder::RegisterComponentCreator(
            "search-result-dialog", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return SearchResultDialog::Create(node, title, shared); });
        // The header row and the list are separate elements whose names share a beginning; a
        // description names each one it wants.
        UIBuilder::RegisterComponentCreator(
            "presetbrowserresultlistheader", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return PresetBrowserResultListHeader::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "presetbrowserresultlist", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                -> DeclarativeUI::SmartComponent* { return PresetBrowserResultList::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "presetbrowser", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                 -> SmartComponent* { return PresetBrowser::Create(node, title, shared); });
    });
}

} // namespace Quarvin::JuceQuarvinLib::Browser
