/*
 * Ties a slot's samples manager to the plug-in controller. WithSamplesManager adds a creator to
 * the action creators; when it runs, it makes an adapter that forwards the manager's host calls to
 * the controller, then the manager itself, which takes over the adapter. The creator, the adapter
 * and the folder provider hold the controller by reference, so it must outlive them.
 */
#include "Samples/ControllerSamples.h"

#include "Samples/PackSamplesFolder.h"
#include "Samples/SamplesFolders.h"
#include "Samples/SamplesManager.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerActions.h"

namespace Quarvin::WrapperLib
{
namespace
{
class ControllerSamplesHost final : public ISamplesHost
{
public:
    explicit ControllerSamplesHost(BaseController& controller) : mController(controller) {}

    BaseParameter& GetParameter(uint32_t id) override { return mController.GetParameter(id); }
    bool GetParameterData(uint32_t id, uint32_t& size, const uint8_t*& data) override
    {
        return mController.GetParamData(id, size, data);
    }
    void PerformEdit(int32_t origin, uint32_t id, const ParamValue& value) override
    {
        mController.PerformEdit(origin, id, value);
    }
    int32_t NewSourceId() override { return mController.NewSourceId(); }
    JuceQuarvinLib::IPresetManager* GetPresetManager() override { return mController.GetPresetManager(); }
    std::string GetParamName(uint32_t id) override { return mController.GetParamName(id); }

private:
    BaseController& mController;
};

} // namespace

ParamActionCreators WithSamplesManager(BaseController& controller)
{
    ParamActionCreators creators = GetParamActionCreators();
    // An entry already present wins; this one only fills the gap.
    if (!creators.mSamplesManager)
        creators.mSamplesManager = [&controller](const ParamActionCreators::Args& args) -> std::unique_ptr<IParamAction> {
            auto host = std::make_unique<ControllerSamplesHost>(controller);
            // Create needs the host before there is a manager to hand it to. Moving the unique_ptr
            // into AdoptHost does not move the host, so the pointer passed here stays good.
            auto manager = SamplesManager::Create(args.element, args.elementName, args.nameToId, host.get(),
                                                  args.instrumentId, true);
            manager->AdoptHost(std::move(host));
            manager->RegisterUserSamplesFolder(GetUserContentFolder());
            // Asked at each lookup: the store's current pack changes while the manager lives.
            manager->SetExtraFolderProvider(
                [&controller] { return GetPackDownloadFolder(controller.GetPresetBrowser()); });
            return manager;
        };
    return creators;
}

SamplesManager* FindSlotSamplesManager(BaseController& controller, uint32_t slot)
{
    // The cast gives null for a null manager and also for one of another class.
    return dynamic_cast<SamplesManager*>(controller.GetActions().GetSamplesManager(slot));
}

} // namespace Quarvin::WrapperLib
