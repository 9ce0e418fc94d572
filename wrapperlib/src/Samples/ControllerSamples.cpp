#include "Samples/ControllerSamples.h"

#include "Samples/SamplesFolders.h"
#include "Samples/SamplesManager.h"
#include "VST3/ActionsNodeBuilder.h"
#include "VST3/BaseController.h"

#include <algorithm>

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

class ControllerActionsTarget final : public IActionsTarget
{
public:
    explicit ControllerActionsTarget(BaseController& controller) : mController(controller) {}

    NameToIdFunction GetFunParamNameToId(uint32_t slot) override { return mController.GetFunParamNameToId(slot); }
    void AppendParamAction(uint32_t slot, std::unique_ptr<IParamAction> action) override
    {
        mController.GetSlot(slot).mParamActions.push_back(std::move(action));
    }
    void SetSamplesManager(uint32_t slot, std::unique_ptr<IParamAction> manager) override
    {
        // The manager lives among the slot's actions, so every path that
        // clears them (content reload, terminate) releases it in time.
        auto& actions = mController.GetSlot(slot).mParamActions;
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const auto& a) { return dynamic_cast<SamplesManager*>(a.get()) != nullptr; }),
                      actions.end());
        auto* samples = dynamic_cast<SamplesManager*>(manager.get());
        actions.push_back(std::move(manager));
        if (samples)
            samples->RegisterUserSamplesFolder(GetUserContentFolder());
    }
    bool HasPolyLimiter(uint32_t) override { return false; }
    void SetPolyLimiter(uint32_t slot, std::unique_ptr<IParamAction> limiter) override
    {
        AppendParamAction(slot, std::move(limiter));
    }
    void SetEngineCache(uint32_t slot, std::unique_ptr<IParamAction> cache) override
    {
        AppendParamAction(slot, std::move(cache));
    }
    int32_t GetSlotInstrumentId(uint32_t slot) override { return mController.GetSlot(slot).mInstrumentId; }
    void BuildActionsNode(uint32_t slot, xml_tools::Node* node, JuceQuarvinLib::SShared* shared) override
    {
        ParamActionCreators creators = GetParamActionCreators();
        if (!creators.mSamplesManager)
            creators.mSamplesManager = [this](const ParamActionCreators::Args& args) -> std::unique_ptr<IParamAction> {
                auto host = std::make_unique<ControllerSamplesHost>(mController);
                auto manager = SamplesManager::Create(args.element, args.elementName, args.nameToId, host.get(),
                                                      args.instrumentId, true);
                manager->AdoptHost(std::move(host));
                return manager;
            };
        ActionsNodeBuilder(*this, slot, shared, creators).Build(node);
    }

private:
    BaseController& mController;
};
} // namespace

void BuildControllerActions(BaseController& controller, uint32_t slot, xml_tools::Node* node)
{
    ControllerActionsTarget target(controller);
    target.BuildActionsNode(slot, node, nullptr);
}

SamplesManager* FindSlotSamplesManager(BaseController& controller, uint32_t slot)
{
    for (const auto& action : controller.GetSlot(slot).mParamActions)
        if (auto* samples = dynamic_cast<SamplesManager*>(action.get()))
            return samples;
    return nullptr;
}

} // namespace Quarvin::WrapperLib
