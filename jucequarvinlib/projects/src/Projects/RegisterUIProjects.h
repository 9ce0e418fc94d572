#pragma once

namespace Quarvin::JuceQuarvinLib
{
// Registers "project-panel", "project-list" and "project-save-popup" with the
// UI builder (once).
void RegisterUIProjects();
}
