#pragma once
// The controller's user-interface half. The controller lives in a library
// without JUCE's GUI modules; the bundle installs the factory that makes the
// real editor, and without one the plug-in has no editor.

#include <pluginterfaces/gui/iplugview.h>

#include <memory>

namespace Quarvin::WrapperLib
{

class BaseController;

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
    // The host released the view.
    virtual void OnViewDestroyed() = 0;
};

using ControllerEditorFactory = std::unique_ptr<IControllerEditor> (*)(BaseController& controller);

// Process-wide; set once by the bundle before any controller exists.
void SetControllerEditorFactory(ControllerEditorFactory factory);
ControllerEditorFactory GetControllerEditorFactory();

}  // namespace Quarvin::WrapperLib
