#pragma once
// A parameter that only shows another one's value on a widget of its own
// (a part's volume fader shows the part's mute on its switch): it hears of
// every change of its source, whatever made it (a widget, the host, a sound,
// a host's state, an undo) and whether or not an editor is open.

#include "Params/BaseParameter.h"

#include <functional>
#include <utility>

namespace Quarvin::WrapperLib
{

class ShownValueFollower final : public IParamListener
{
public:
    using Show = std::function<void(const ParamValue&)>;
    ShownValueFollower(uint32_t sourceId, Show show) : mSourceId(sourceId), mShow(std::move(show)) {}

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override
    {
        // A takeover preview changes nothing.
        if (paramId == mSourceId && origin != kOriginGhost)
            mShow(value);
    }
    // A host's state reaches the widgets alone: this follower is told too.
    bool ShowsValueOnly() const override { return true; }

private:
    uint32_t mSourceId;
    Show mShow;
};

} // namespace Quarvin::WrapperLib
