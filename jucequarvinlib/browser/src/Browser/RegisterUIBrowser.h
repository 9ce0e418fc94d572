#pragma once

namespace Quarvin::JuceQuarvinLib::Browser
{

// The browser's elements of the interface description; once per process.
void RegisterUIBrowser();

} // namespace Quarvin::JuceQuarvinLib::Browser
