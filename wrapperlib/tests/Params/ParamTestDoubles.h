#pragma once

#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Params/GuiParamController.h"

#include <map>
#include <vector>

namespace ParamTests
{
using namespace Quarvin::WrapperLib;

// Records every notification.
class RecordingListener : public IParamListener
{
public:
    // Holds the value itself, not a reference, so it can be read after the notification has ended.
    struct Call
    {
        uint32_t id;
        ParamValue value;
        ParamChangeOrigin origin;
    };
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamChangeOrigin origin) override
    {
        calls.push_back({id, value, origin});
    }
    std::vector<Call> calls;
};

// The controller's edit path, reduced to what the parameter objects need.
class FakeParamManager : public IParamManager
{
public:
    // Keeps a bare pointer and owns nothing: the parameter must live for as long as its id is used
    // here. Adding another parameter with the same id replaces the first.
    void Add(BaseParameter* param) { params[param->GetId()] = param; }

    void performEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        BaseParameter* param = GetParamInterface(id);
        if (!param)
            return;
        // A ghost value is only shown to listeners and never stored. Values from a state or a
        // preset are stored silently and stay pending; other origins store and always notify.
        if (origin == kOriginGhost)
            param->NotifyListenersOfValue(value, origin);
        else
            param->SetValue(value, origin,
                            origin == kOriginState || origin == kOriginPreset ? kNotifyNever : kNotifyAlways);
    }
    void BeginEdit(int32_t, uint32_t) override { ++beginEdits; }
    void EndEdit(int32_t, uint32_t) override { ++endEdits; }
    int32_t RegisterParamListener(uint32_t id, IParamListener* listener) override
    {
        // An unknown id registers nothing, but the caller still gets a source number.
        if (BaseParameter* param = GetParamInterface(id))
            param->AddParamListener(listener);
        return counter.Next();
    }
    void UnregisterParamListener(uint32_t id, IParamListener* listener) override
    {
        if (BaseParameter* param = GetParamInterface(id))
            param->RemoveParamListener(listener);
    }
    void ChangeRegisteredController(IParamListener* listener, uint32_t oldId, uint32_t newId) override
    {
        BaseParameter* from = GetParamInterface(oldId);
        BaseParameter* to = GetParamInterface(newId);
        // Does nothing unless both parameters exist and the listener was registered with the old
        // one.
        if (from && to && from->RemoveListener(listener))
            to->AddListener(listener);
    }
    BaseParameter* GetParamInterface(uint32_t id) override
    {
        auto it = params.find(id);
        return it == params.end() ? nullptr : it->second;
    }

    std::map<uint32_t, BaseParameter*> params;
    SourceNumberCounter counter;
    int beginEdits = 0;
    int endEdits = 0;
};

class RecordingGuiController : public GuiParamController
{
public:
    using GuiParamController::GuiParamController;
    void UpdateViewFromModel(const ParamValue& value) override { shown.push_back(value.GetFloat()); }
    void SetGhostValue(const ParamValue& value) override { ghosts.push_back(value.GetFloat()); }
    std::vector<float> shown;
    std::vector<float> ghosts;
};

} // namespace ParamTests
