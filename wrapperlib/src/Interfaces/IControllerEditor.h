#pragma once
// The controller's user-interface half. The controller lives in a library
// without JUCE's GUI modules; the bundle installs the factory that makes the
// real editor, and without one the plug-in has no editor.

#include <pluginterfaces/gui/iplugview.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::WrapperLib
{

class BaseController;
class JucedUIBuilder;

class IControllerEditor
{
public:
    virtual ~IControllerEditor() = default;
    // A new view over the interface, built on first use; null on failure.
    virtual Steinberg::IPlugView* CreateView() = 0;
    // Builds the main interface anew; true when it was built.
    virtual bool LoadGuiDescription(bool keepImages) = 0;
    // The open view's rebuild; false without a view.
    virtual bool RebuildGui() = 0;
    // Whether the last main build was a check build.
    virtual bool IsCheckBuild() const { return false; }
    // The host released the view.
    virtual void OnViewDestroyed() = 0;
    // The builder of a slot's interface (0: the main one) and its build
    // context; null while that slot shows none.
    virtual JucedUIBuilder* GetSlotUIBuilder(uint32_t /*slot*/) const { return nullptr; }
    virtual JuceQuarvinLib::SShared* GetSlotBuildContext(uint32_t /*slot*/) const { return nullptr; }

    // ---- Parts: slot 1 or 2, built into the main interface's part container.
    // True when the part's interface was built and its toolbar placed.
    virtual bool BuildSlotGui(uint32_t /*slot*/, const std::string& /*instrumentName*/, bool /*keepImages*/)
    {
        return false;
    }
    virtual void UnloadSlotGui(uint32_t /*slot*/) {}
    virtual bool HasSlotGui(uint32_t /*slot*/) const { return false; }
    // Whether the main interface shows the part's page where it is built
    // (its container is not hidden).
    virtual bool IsPartPageShown(uint32_t /*slot*/) const { return false; }
    // Whether the main interface's root exists (the part signals need it).
    virtual bool HasRootView() const { return false; }
    // The root's part signals.
    virtual void RaiseSlotEdited(int32_t /*part*/) {}
    // Raises "CurrentGuiVariation" with the splash of the instrument ("" for none).
    virtual void ShowInstrumentSplash(const std::string& /*displayName*/) {}
    virtual void RaiseSlotLoaded() {}
    virtual void RaiseGuiBuildInvalid() {}
    // A standalone application linked (or unlinked) while the interface shows.
    virtual void RaiseAudioSettingsEnabled(bool /*enabled*/) {}
    // The slot's samples manager is about to go.
    virtual void ForgetSamplesManager(uint32_t /*slot*/) {}
    // The slot has a new samples manager.
    virtual void AdoptSamplesManager(uint32_t /*slot*/) {}
    // Opens the sample-rate warning; false without a built interface.
    virtual bool ShowSampleRateWarning() { return false; }
    // The open view's about panel; nothing without a view.
    virtual void OpenAbout() {}
    // The main interface takes the resolution of that name.
    virtual void SetGuiResolution(const std::string& /*name*/) {}
    // The root view's OpenGL multisampling and its frames per second.
    virtual void SetAntiAliasing(bool /*on*/) {}
    virtual void SetFrameLimit(int32_t /*framesPerSecond*/) {}
    // The status line of the interface's message area (empty clears it).
    virtual void ShowStatusText(const std::string& /*text*/) {}
    // A notice held on that line for a while, as an undo's message is.
    virtual void ShowStatusNotice(const std::string& /*text*/) {}
    // A hardware controller's move is shown on its display: the tooltips and
    // the message areas drop what the pointer last rested on.
    virtual void ClearHoverInfo() {}
    // The view's hooks for widget edits (none act on them yet).
    virtual void NotifyEditBegun(uint32_t /*paramId*/, void* /*component*/) {}
    virtual void NotifyEditEnded(uint32_t /*paramId*/, void* /*component*/) {}
    virtual void NotifyValueSetFromGui(uint32_t /*paramId*/, void* /*component*/) {}
};

using ControllerEditorFactory = std::unique_ptr<IControllerEditor> (*)(BaseController& controller);

// Process-wide; set once by the bundle before any controller exists.
void SetControllerEditorFactory(ControllerEditorFactory factory);
ControllerEditorFactory GetControllerEditorFactory();

// Frees what the interfaces of all instances share (the look, the image
// caches) once the last running instance has terminated; the next interface
// makes them again. Process-wide, set with the factory.
using SharedGuiRelease = void (*)();
void SetSharedGuiRelease(SharedGuiRelease release);
SharedGuiRelease GetSharedGuiRelease();

}  // namespace Quarvin::WrapperLib
