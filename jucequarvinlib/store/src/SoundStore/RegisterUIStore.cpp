/*
 * Ties five element names of the sound store to the functions that build their components. The UI
 * builder gets one creator for each name; when it runs, it passes the node, title and shared data
 * to the Create function of its class and hands back the new component as a SmartComponent.
 */
#include "SoundStore/RegisterUIStore.h"

#include "SoundStore/PackInfo/PackInfoViewer.h"
#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"
#include "SoundStore/Page/SoundStorePage.h"
#include "SoundStore/ResultList/StoreResultList.h"
#include "SoundStore/ResultList/StoreResultListHeader.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

void RegisterUIStore()
{
    static std::once_flag once;
    // Concurrent callers wait until the first has finished, and later ones skip the block. If a
    // registration throws, the flag stays unset and the next call starts again with the first
    // name.
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        // These lambdas capture nothing, so they can outlive this call; the unnamed bool is left
        // as the caller set it.
        UIBuilder::RegisterComponentCreator(
            "soundstore", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> SmartComponent* { return SoundStorePage::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "purchasablepacksfilter", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                          -> SmartComponent* { return PurchasablePacksFilter::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "pack-info-viewer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> SmartComponent* { return PackInfoViewer::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "storeresultlist", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                   -> SmartComponent* { return StoreResultList::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "storeresultlistheader",
            [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) -> SmartComponent* {
                return StoreResultListHeader::Create(node, title, shared);
            });
    });
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
