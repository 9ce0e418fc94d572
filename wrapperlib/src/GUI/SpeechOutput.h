#pragma once
// The plug-in's voice: the text-to-speech manager of the interface library
// behind the controller's speech interface.

namespace Quarvin::WrapperLib
{

// Installs the factory; the bundle calls it once when it is loaded.
void InstallSpeechOutput();

}  // namespace Quarvin::WrapperLib
