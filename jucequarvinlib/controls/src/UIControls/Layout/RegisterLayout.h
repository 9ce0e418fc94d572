#pragma once

namespace Quarvin::JuceQuarvinLib::Controls
{
// Element names of the layout family: flex containers, dynamic lists, zoomable view.
void RegisterLayoutWidgets();
}  // namespace Quarvin::JuceQuarvinLib::Controls
