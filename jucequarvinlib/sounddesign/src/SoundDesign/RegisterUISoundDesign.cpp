#include "SoundDesign/RegisterUISoundDesign.h"

#include "Browser/PresetToolbar.h"
#include "SoundDesign/SoundDesignerWindow.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

void RegisterUISoundDesign()
{
    Browser::PresetToolbar::SetSoundDesignWindowMaker(
        [](IPresetManager& manager, bool disableAlwaysOnTop,
           std::function<void()> onClose) -> std::unique_ptr<juce::DocumentWindow> {
            auto window = std::make_unique<SoundDesignerWindow>(manager, disableAlwaysOnTop);
            window->mCloseCallback = std::move(onClose);
            return window;
        });
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
