#pragma once
// A part's parameter in the host's list. Loading a part replaces its
// parameter objects, so each call looks the live one up; while the part holds
// another instrument (no parameter of that name at that index) the host sees
// the default and its edits are ignored. The host's value comes from
// BaseController::getParamNormalized, which reads the live parameter.

#include <pluginterfaces/vst/vsttypes.h>
#include <public.sdk/source/vst/vstparameters.h>

#include <functional>

namespace Quarvin::WrapperLib
{

class PartHostParam final : public Steinberg::Vst::Parameter
{
public:
    // Gives the part's live parameter for an id, or null.
    using Resolver = std::function<Steinberg::Vst::Parameter*(Steinberg::Vst::ParamID)>;

    PartHostParam(const Steinberg::Vst::ParameterInfo& info, Resolver resolver);

    bool setNormalized(Steinberg::Vst::ParamValue v) override;
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

private:
    Steinberg::Vst::Parameter* Live() const { return mResolver ? mResolver(info.id) : nullptr; }

    Resolver mResolver;
};

} // namespace Quarvin::WrapperLib
