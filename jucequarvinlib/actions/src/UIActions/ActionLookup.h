#pragma once
// Named objects of a build as the actions look them up: a component first,
// then an action; null when the name is neither (callers word the refusal).

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::Actions
{

inline DeclarativeUI::SmartComponent* FindComponent(const SShared& shared, const std::string& name)
{
    const auto it = shared.namedComponents.find(name);
    return it != shared.namedComponents.end() ? it->second : nullptr;
}

inline DeclarativeUI::Signals* FindSignals(const SShared& shared, const std::string& name)
{
    if (auto* component = FindComponent(shared, name))
        return component;
    const auto it = shared.namedActions.find(name);
    return it != shared.namedActions.end() ? dynamic_cast<DeclarativeUI::Signals*>(it->second) : nullptr;
}

inline DeclarativeUI::Slots* FindSlots(const SShared& shared, const std::string& name)
{
    if (auto* component = FindComponent(shared, name))
        return component;
    const auto it = shared.namedActions.find(name);
    return it != shared.namedActions.end() ? dynamic_cast<DeclarativeUI::Slots*>(it->second) : nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
