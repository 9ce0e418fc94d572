#include "GUI/ControllerEditor.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerTables.h"
#include "VST3/HostDetection.h"
#include "VST3/PluginFactory.h"

#include "CLog.h"
#include "CTiming.h"

namespace Quarvin::WrapperLib
{

namespace
{
constexpr const char* kStandaloneHostName = "Standalone Quarvin";

// Keeps the slot's interface-being-built flag set for a scope.
class BuildingGuiScope
{
public:
    explicit BuildingGuiScope(std::atomic<bool>& flag) : mFlag(flag) { mFlag.store(true); }
    ~BuildingGuiScope() { mFlag.store(false); }
    BuildingGuiScope(const BuildingGuiScope&) = delete;
    BuildingGuiScope& operator=(const BuildingGuiScope&) = delete;

private:
    std::atomic<bool>& mFlag;
};
}  // namespace

ControllerEditor::ControllerEditor(BaseController& controller) : mController(controller) {}

ControllerEditor::~ControllerEditor()
{
    // A host that keeps the view past terminate keeps an empty view.
    if (mView != nullptr && mRoot != nullptr)
    {
        mRoot->DetachOpenGLContext();
        mView->removeChildComponent(mRoot.get());
        mView->SetRootView(nullptr);
        mView->SetBuilder(nullptr);
    }
    mBuilder.reset();
    mRoot.reset();
}

void ControllerEditor::CreateRootViewComp()
{
    mBuilder.reset();
    mRoot = std::make_unique<JucedViewComp>();
}

void ControllerEditor::CreateSlotUIBuilder()
{
    mBuilder = std::make_unique<JucedUIBuilder>(mController.GetPresetManager(), mController.GetMidiAssignmentManager(),
                                                mRoot.get(), 0, &mController, mController.GetDescriptorProxy());
}

std::string ControllerEditor::VersionMismatchMessage(const std::string& pluginVersion,
                                                     const std::string& resourcesVersion)
{
    if (pluginVersion == resourcesVersion)
        return {};
    return "The instrument version (" + pluginVersion + ") does not match its resources version (" +
           resourcesVersion +
           ").\n\nTo resolve this issue:\n"
           "- Check that only one copy of the plug-in is installed in your plug-in folders.\n"
           "- Make sure the VST paths matches the plugin folder defined in your DAW.\n"
           "- Reinstall the instrument with the installer of this version.\n";
}

bool ControllerEditor::LoadGuiDescription(bool keepImages)
{
    CreateRootViewComp();
    CreateSlotUIBuilder();
    std::string path = mController.GetGUIXML();
    if (path.empty())
        CLog::Log("description", CLog::kError, "[XML] File not found ", "_gui.xml");
    mBuilder->SetBuilderFlags(2u + 4u * (keepImages ? 1u : 0u));
    mBuilder->SetStandalone(mController.GetHostName() == kStandaloneHostName);
    mBuilder->SetHostKind(mController.GetHostFamily());
    const bool built = mBuilder->BuildUI(path, "", true);
    const std::string mismatch = VersionMismatchMessage(kPluginVersion, mController.GetResourcesVersion());
    if (!mismatch.empty())
        CLog::Log("init", CLog::kError, mismatch);
    if (mView != nullptr)
    {
        mView->SetBuilder(mBuilder.get());
        mView->SetRootView(mRoot.get());
        mRoot->SetBaseView(mView);
        if (auto* listener = mController.GetMessageListener())
            listener->NotifyParameterListeners(0, kOriginInternal);
        mView->setSize(mView->getWidth(), mView->getHeight());
    }
    mRoot->mGuiLoaded();
    return built;
}

Steinberg::IPlugView* ControllerEditor::CreateView()
{
    BuildingGuiScope building(mController.GetSlot(0).mBuildingGui);
    CTiming timing("Create View", 2, true);
    CLog::Log("gui", CLog::kNotice, "In : createView");
    const bool built = (mRoot != nullptr && mBuilder != nullptr) ? true : LoadGuiDescription(false);
    auto* view = new JucedBaseView(&mController, mRoot.get(), mBuilder.get(), built);
    mView = view;
    mRoot->SetBaseView(view);
    mBuilder->FitResolutionToDisplay();
    if (auto* listener = mController.GetMessageListener())
        listener->NotifyParameterListeners(0, kOriginInternal);
    mRoot->SizeRenderTarget();
    CLog::Log("gui", CLog::kNotice, "Out : createView");
    if (const auto id = mController.GetReservedInternalParamIdEntry(kReservedPluginHostType, 0))
        EditSpecial(static_cast<int32_t>(*id), static_cast<float>(GetHostApplicationType()) * 0.021276595f);
    return view;
}

void ControllerEditor::EditSpecial(int32_t id, float value)
{
    if (id >= 0)
        mController.PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(value));
}

bool ControllerEditor::RebuildGui()
{
    if (mView == nullptr)
        return false;
    BuildingGuiScope building(mController.GetSlot(0).mBuildingGui);
    mRoot->DetachOpenGLContext();
    mView->removeChildComponent(mRoot.get());
    mView->SetRootView(nullptr);
    mView->SetBuilder(nullptr);
    const bool built = LoadGuiDescription(false);
    mView->SetGuiValid(built);
    mView->ResizeHostWindow(true);
    if (mView->isOnDesktop())
        mRoot->UpdateRootViewFromParent();
    return built;
}

void ControllerEditor::OnViewDestroyed()
{
    mView = nullptr;
    if (mRoot != nullptr)
        mRoot->SetBaseView(nullptr);
}

void InstallControllerEditor()
{
    SetControllerEditorFactory(
        [](BaseController& controller) -> std::unique_ptr<IControllerEditor>
        { return std::make_unique<ControllerEditor>(controller); });
}

}  // namespace Quarvin::WrapperLib
