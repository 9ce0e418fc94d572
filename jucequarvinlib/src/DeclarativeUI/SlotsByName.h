#pragma once
// The slot registry of a named component or action of a build. It lives with
// the smart components (it needs their types); the other builder utilities
// are GUI-free, in DeclarativeXml/UIBuilderUtils.

#include "DeclarativeUI/Signals.h"
#include "DeclarativeXml/SShared.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
{

// A component first, then an action; throws CException when the action
// cannot receive signals or the name is neither.
DeclarativeUI::Slots* GetSlotsByName(const SShared& shared, const std::string& name);

}  // namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
