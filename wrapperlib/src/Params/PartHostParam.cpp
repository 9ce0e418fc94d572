/*
 * Each override asks Live() once, keeps the pointer for that call alone and hands the work to the
 * parameter it gets. With none, edits and text parsing return false, display text comes from the
 * base class, and plain conversions hand their input back.
 */
#include "Params/PartHostParam.h"

#include <utility>

namespace Quarvin::WrapperLib
{

PartHostParam::PartHostParam(const Steinberg::Vst::ParameterInfo& parameterInfo, Resolver resolver)
    : Steinberg::Vst::Parameter(parameterInfo), mResolver(std::move(resolver))
{
}

bool PartHostParam::setNormalized(Steinberg::Vst::ParamValue v)
{
    Steinberg::Vst::Parameter* live = Live();
    if (live == nullptr)
        return false;
    // The base class copy is updated too, but the result is the live parameter's, so the caller
    // learns whether that one accepted the change.
    Steinberg::Vst::Parameter::setNormalized(v);
    return live->setNormalized(v);
}

void PartHostParam::toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const
{
    if (const Steinberg::Vst::Parameter* live = Live())
        live->toString(valueNormalized, string);
    else
        Steinberg::Vst::Parameter::toString(valueNormalized, string);
}

bool PartHostParam::fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const
{
    const Steinberg::Vst::Parameter* live = Live();
    return live != nullptr && live->fromString(string, valueNormalized);
}

Steinberg::Vst::ParamValue PartHostParam::toPlain(Steinberg::Vst::ParamValue valueNormalized) const
{
    const Steinberg::Vst::Parameter* live = Live();
    // With no live parameter both conversions are the identity: 0.25 stays 0.25 either way.
    return live != nullptr ? live->toPlain(valueNormalized) : valueNormalized;
}

Steinberg::Vst::ParamValue PartHostParam::toNormalized(Steinberg::Vst::ParamValue plainValue) const
{
    const Steinberg::Vst::Parameter* live = Live();
    return live != nullptr ? live->toNormalized(plainValue) : plainValue;
}

} // namespace Quarvin::WrapperLib
