#pragma once

#include "Params/BaseParameter.h"
#include "math/mapping/PotardMapping.h"

#include <pluginterfaces/vst/vsttypes.h>
#include <public.sdk/source/vst/vstparameters.h>

#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

// UTF-8 to UTF-16 into a fixed buffer of `capacity` units, always terminated.
void Utf8ToUtf16(const std::string& text, Steinberg::Vst::TChar* out, size_t capacity);
std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text, size_t maxUnits);

// A normalized value in the units of its mapping (NaN and outside [0, 1] clamped).
double PlainOfNormalized(const MappingTools::PotardMappingVariant& mapping, float normalized);
// The text a host shows for a plain value: fewer decimals as it grows, no unit.
std::string PlainValueText(double plain);

// A parameter published to the host. Its value is always the normalized float.
class VstParam final : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    VstParam(uint32_t id, bool isList, const std::string& name, const std::string& units, int32_t vstFlags,
             float defaultNormalized, const std::vector<std::string>* items, int32_t unitId,
             const MappingTools::PotardMappingVariant& mapping);

    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    bool setNormalized(Steinberg::Vst::ParamValue v) override;
    const ParamValue& GetValue() override;
    void ApplyValue(const ParamValue& value, ParamChangeOrigin origin) override;
    void SetName(const std::string& name) override;

    void SetMapping(const MappingTools::PotardMappingVariant& mapping) { mMapping = mapping; }
    const MappingTools::PotardMappingVariant& GetMapping() const { return mMapping; }

private:
    MappingTools::PotardMappingVariant mMapping;
};

} // namespace Quarvin::WrapperLib
