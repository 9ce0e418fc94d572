#pragma once

namespace Quarvin::JuceQuarvinLib::Actions
{
// Parameter blocks, copy selector, A/B comparison, groups, envelope panels
// and the voice constrainer.
void RegisterBlockActions();
}  // namespace Quarvin::JuceQuarvinLib::Actions
