#pragma once

#include "Params/BaseParameter.h"
#include "math/mapping/PotardMapping.h"

#include <pluginterfaces/vst/vsttypes.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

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

// The host's description of a parameter. `prefix` goes before the title;
// "s-ms" and "ms-s" units show as the first unit.
Steinberg::Vst::ParameterInfo MakeHostInfo(uint32_t id, const std::string& prefix, const std::string& title,
                                           const std::string& units, size_t itemCount, double defaultNormalized,
                                           int32_t flags, int32_t unitId);

// A parameter published to the host. Its value is always the normalized float.
// Its host description is made when asked for: an instance holds hundreds of
// these, and each fixed-size description would cost most of a kilobyte.
class VstParam final : public BaseParameter
{
public:
    VstParam(uint32_t id, bool isList, const std::string& name, const std::string& units, int32_t vstFlags,
             float defaultNormalized, const std::vector<std::string>* items, int32_t unitId,
             const MappingTools::PotardMappingVariant& mapping);
    // The name is the descriptor's, read in place until set.
    VstParam(uint32_t id, bool isList, const std::string& name, const std::string& units, int32_t vstFlags,
             float defaultNormalized, const std::vector<std::string>* items, int32_t unitId,
             const MappingTools::PotardMappingVariant& mapping, DescriptorTexts);

    Steinberg::Vst::ParameterInfo getInfo() const;
    Steinberg::Vst::ParamValue getNormalized() const { return mNormalized; }
    // Kept within [0, 1] (NaN ignored); true when the value changed.
    bool setNormalized(Steinberg::Vst::ParamValue v);
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const;

    const ParamValue& GetValue() override;
    void ApplyValue(const ParamValue& value, ParamChangeOrigin origin) override;
    void SetName(const std::string& name) override;

    void SetMapping(const MappingTools::PotardMappingVariant& mapping) { mMapping = mapping; }
    const MappingTools::PotardMappingVariant& GetMapping() const { return mMapping; }

private:
    MappingTools::PotardMappingVariant mMapping;
    Steinberg::Vst::ParamValue mNormalized = 0.;
    int32_t mFlags = 0;
    int32_t mUnitId = 0;
};

} // namespace Quarvin::WrapperLib
