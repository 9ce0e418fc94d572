#include "SoundStore/RegisterUIStore.h"

#include "SoundStore/Page/SoundStorePage.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

void RegisterUIStore()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        UIBuilder::RegisterComponentCreator(
            "soundstore", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> SmartComponent* { return SoundStorePage::Create(node, title, shared); });
    });
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
