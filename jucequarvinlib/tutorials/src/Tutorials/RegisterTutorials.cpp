#include "Tutorials/RegisterTutorials.h"

namespace Quarvin::JuceQuarvinLib::Tutorials
{
void RegisterTutorials() {}
}  // namespace Quarvin::JuceQuarvinLib::Tutorials
