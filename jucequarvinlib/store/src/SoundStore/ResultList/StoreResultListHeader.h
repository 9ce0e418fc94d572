#pragma once
// The titles above the store's preset list ("storeresultlistheader"): one
// per column, their sort buttons reported to the header's listeners.

#include "DeclarativeXml/SShared.h"
#include "UIControls/Lists/ResultListHeader.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class StoreResultListHeader : public Controls::ResultListHeader
{
public:
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    StoreResultListHeader(const std::string& name, const Controls::SResultListInfos& style);
    ~StoreResultListHeader() override;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
