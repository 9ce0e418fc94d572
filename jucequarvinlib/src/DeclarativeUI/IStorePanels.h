#pragma once

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// The sound store's page, as the builder knows it: Escape in the editor
// asks it to close the store (the page tells its interface, which hides
// whatever holds it).
class IStorePanels
{
public:
    virtual ~IStorePanels() = default;
    virtual void RequestClose() = 0;
};

} // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
