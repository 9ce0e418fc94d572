/*
 * Resolves a name from a UI build to the object whose slots a signal can be connected to. A null
 * component entry counts as missing, so the search goes on to the actions.
 */
#include "DeclarativeUI/SlotsByName.h"

#include "DeclarativeUI/SmartComponent.h"

#include "CException.h"

namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
{

DeclarativeUI::Slots* GetSlotsByName(const SShared& shared, const std::string& name)
{
    if (const auto it = shared.namedComponents.find(name); it != shared.namedComponents.end() && it->second)
        return it->second;
    if (const auto it = shared.namedActions.find(name); it != shared.namedActions.end())
    {
        // Only an action whose class also derives from Slots passes this cast.
        if (auto* slots = dynamic_cast<DeclarativeUI::Slots*>(it->second))
            return slots;
        throw CException("Action '" + name + "' can't receive signals.", __FILE__, __LINE__);
    }
    throw CException("'" + name + "' not found in components and actions.", __FILE__, __LINE__);
}

}  // namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
