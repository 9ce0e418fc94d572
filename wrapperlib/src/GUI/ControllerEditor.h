#pragma once
// The controller's interface half: builds the main interface from the GUI
// description once, keeps the root view and the main builder, and makes a
// new editor view for each request of the host.

#include "Interfaces/IControllerEditor.h"

#include <memory>
#include <string>

namespace Quarvin::WrapperLib
{

class BaseController;
class JucedBaseView;
class JucedUIBuilder;
class JucedViewComp;

class ControllerEditor : public IControllerEditor
{
public:
    explicit ControllerEditor(BaseController& controller);
    ~ControllerEditor() override;

    Steinberg::IPlugView* CreateView() override;
    bool LoadGuiDescription(bool keepImages) override;
    bool RebuildGui() override;
    void OnViewDestroyed() override;

    JucedViewComp* GetRootView() const { return mRoot.get(); }
    JucedUIBuilder* GetBuilder() const { return mBuilder.get(); }
    JucedBaseView* GetView() const { return mView; }

    // The message shown when the plug-in and its resources differ in version;
    // empty when they match.
    static std::string VersionMismatchMessage(const std::string& pluginVersion, const std::string& resourcesVersion);

private:
    void CreateRootViewComp();
    void CreateSlotUIBuilder();
    void EditSpecial(int32_t id, float value);

    BaseController& mController;
    // The builder's components live in the root view: the builder goes first.
    std::unique_ptr<JucedViewComp> mRoot;
    std::unique_ptr<JucedUIBuilder> mBuilder;
    JucedBaseView* mView = nullptr;
};

// Makes the bundle's controllers open this editor.
void InstallControllerEditor();

}  // namespace Quarvin::WrapperLib
