/*
 * Converts a parameter's value between the three forms a host deals with: normalized 0 to 1, plain
 * units, and UTF-16 text. The host's normalized value is kept in mNormalized as a double, and each
 * accepted write is also published as a float. Text going out passes through toPlain and then
 * PlainValueText or the list's item names; text coming in is scanned for a number or matched
 * against the items, then goes through toNormalized. List parameters map by item index and the
 * others through the mapping, so a change in one direction needs its counterpart in the other.
 */
#include "Params/VstParam.h"

#include "NumberText.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quarvin::WrapperLib
{

namespace
{
// The length of the SDK's String128 in UTF-16 units, terminator included, so at most 127 units of
// text fit.
constexpr size_t kStringUnits = 128;

void AppendUnit(Steinberg::Vst::TChar* out, size_t& count, size_t capacity, uint32_t unit)
{
    // The last unit stays free for the terminator; text beyond it is dropped.
    if (count + 1 < capacity)
        out[count++] = static_cast<Steinberg::Vst::TChar>(unit);
}

float Clamp01(float x)
{
    // std::clamp hands NaN back unchanged because its comparisons are all false, so NaN is caught
    // first.
    if (std::isnan(x))
        return 0.f;
    return std::clamp(x, 0.f, 1.f);
}

// The first number in the text, a comma taken as the decimal point, wherever
// it starts ("-3,5 dB", "gain 2"); the process locale plays no part.
bool ScanNumber(std::string text, double& value)
{
    // Just the first comma is replaced, so "-3,5 dB" is scanned as "-3.5 dB".
    if (const size_t comma = text.find(','); comma != std::string::npos)
        text[comma] = '.';
    // Going from left to right tries a sign before the digits after it; starting at the digits
    // would lose the minus.
    for (size_t start = 0; start < text.size(); ++start)
    {
        size_t used = 0;
        const double number = ReadDouble(std::string_view(text).substr(start), &used);
        if (used > 0)
        {
            value = number;
            return true;
        }
    }
    return false;
}
} // namespace

void Utf8ToUtf16(const std::string& text, Steinberg::Vst::TChar* out, size_t capacity)
{
    // With no room even for the terminator, the final write would fall outside the buffer.
    if (capacity == 0)
        return;
    size_t count = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n && count + 1 < capacity;)
    {
        // Names are mostly ASCII, and every parameter of every instance
        // passes here at creation.
        if (s[i] < 0x80)
        {
            out[count++] = static_cast<Steinberg::Vst::TChar>(s[i++]);
            continue;
        }
        // The lead byte gives the payload bits and the number of continuation bytes. For C3 A9,
        // 0xC3 leaves 3 with one byte to follow, and (3 << 6) | 0x29 makes 0xE9. A stray
        // continuation byte becomes the replacement character U+FFFD.
        uint32_t cp = s[i];
        size_t extra = 0;
        if (cp >= 0xF0 && cp < 0xF8)
            cp &= 0x07, extra = 3;
        else if (cp >= 0xE0)
            cp &= 0x0F, extra = 2;
        else if (cp >= 0xC0)
            cp &= 0x1F, extra = 1;
        else if (cp >= 0x80)
            cp = 0xFFFD;
        ++i;
        for (size_t k = 0; k < extra; ++k, ++i)
        {
            // A cut or broken sequence yields one U+FFFD. The index stays on the offending byte,
            // so that byte is decoded afresh as the start of the next character.
            if (i >= n || (s[i] & 0xC0) != 0x80)
            {
                cp = 0xFFFD;
                break;
            }
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        if (cp >= 0x10000)
        {
            // A surrogate pair goes in whole or not at all: it needs two units besides the
            // terminator, and half a pair would be invalid text.
            if (count + 2 >= capacity)
                break;
            // U+1F600 leaves 0xF600 here, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            cp -= 0x10000;
            AppendUnit(out, count, capacity, 0xD800 + (cp >> 10));
            AppendUnit(out, count, capacity, 0xDC00 + (cp & 0x3FF));
        }
        else
            AppendUnit(out, count, capacity, cp);
    }
    out[count] = 0;
}

std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text, size_t maxUnits)
{
    std::string result;
    if (!text)
        return result;
    // The unit limit ends the scan when the text fills its buffer without a terminator.
    for (size_t i = 0; i < maxUnits && text[i]; ++i)
    {
        uint32_t cp = static_cast<uint16_t>(text[i]);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint16_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (cp < 0x80)
            result += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            result += static_cast<char>(0xC0 | (cp >> 6));
            result += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            result += static_cast<char>(0xE0 | (cp >> 12));
            result += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            result += static_cast<char>(0xF0 | (cp >> 18));
            result += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return result;
}

Steinberg::Vst::ParameterInfo MakeHostInfo(uint32_t id, const std::string& prefix, const std::string& title,
                                           const std::string& units, size_t itemCount, double defaultNormalized,
                                           int32_t flags, int32_t unitId)
{
    Steinberg::Vst::ParameterInfo info{};
    info.id = id;
    Utf8ToUtf16(prefix.empty() ? title : prefix + title, info.title, kStringUnits);
    // The same text in a field of the same size.
    static_assert(sizeof(info.shortTitle) == sizeof(info.title));
    std::memcpy(info.shortTitle, info.title, sizeof(info.title));
    // A match at position 0 is a prefix test, so longer unit texts that begin this way are
    // shortened too.
    if (units.rfind("s-ms", 0) == 0)
        Utf8ToUtf16("s", info.units, kStringUnits);
    else if (units.rfind("ms-s", 0) == 0)
        Utf8ToUtf16("ms", info.units, kStringUnits);
    else
        Utf8ToUtf16(units, info.units, kStringUnits);
    // Five items make four steps. No items give 0, which the host takes as a continuous parameter.
    info.stepCount = itemCount > 0 ? SaturatingCast<Steinberg::int32>(itemCount - 1) : 0;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = unitId;
    info.flags = flags;
    return info;
}

VstParam::VstParam(uint32_t id, bool isList, const std::string& name, const std::string& units, int32_t vstFlags,
                   float defaultNormalized, const std::vector<std::string>* items, int32_t unitId,
                   const MappingTools::PotardMappingVariant& mapping)
    : BaseParameter(id, name, isList, items, units, defaultNormalized), mMapping(mapping), mFlags(vstFlags),
      mUnitId(unitId)
{
    // setNormalized ignores NaN and clamps, so mNormalized stays in range whatever default comes
    // in; it also publishes the first value.
    mValue.SetFloat(defaultNormalized);
    setNormalized(defaultNormalized);
}

VstParam::VstParam(uint32_t id, bool isList, const std::string& name, const std::string& units, int32_t vstFlags,
                   float defaultNormalized, const std::vector<std::string>* items, int32_t unitId,
                   const MappingTools::PotardMappingVariant& mapping, DescriptorTexts texts)
    : BaseParameter(id, name, isList, items, units, defaultNormalized, texts), mMapping(mapping), mFlags(vstFlags),
      mUnitId(unitId)
{
    mValue.SetFloat(defaultNormalized);
    setNormalized(defaultNormalized);
}

Steinberg::Vst::ParameterInfo VstParam::getInfo() const
{
    return MakeHostInfo(mId, {}, mName.Get(), mUnits.Get(), mItems->size(), mDefaultValue, mFlags, mUnitId);
}

bool VstParam::setNormalized(Steinberg::Vst::ParamValue v)
{
    // NaN leaves both the stored and the published value as they were.
    if (std::isnan(v))
        return false;
    v = std::clamp(v, 0., 1.);
    const bool changed = v != mNormalized;
    mNormalized = v;
    // Published even when nothing changed; the result alone tells the caller about a change.
    Publish(static_cast<float>(v));
    return changed;
}

const ParamValue& VstParam::GetValue()
{
    // setNormalized does not touch mValue, so it is refreshed on each read. The reference returned
    // shows the new value after a later call.
    mValue.SetFloat(static_cast<float>(mNormalized));
    return mValue;
}

void VstParam::ApplyValue(const ParamValue& value, ParamChangeOrigin origin)
{
    const float x = value.GetFloat();
    // Values from these origins are stored as they come, without the clamp and NaN test of
    // setNormalized.
    if (origin == kOriginExternal || origin == kOriginState)
    {
        mNormalized = x;
        Publish(x);
    }
    else
        setNormalized(x);
}

void VstParam::SetName(const std::string& name)
{
    BaseParameter::SetName(name.empty() ? std::string("Undefined") : name);
}

double PlainOfNormalized(const MappingTools::PotardMappingVariant& mapping, float normalized)
{
    // The order is flip, clamp, map, scale, and toNormalized undoes it backwards. With a range of
    // -60 to 0 and no mapping object, 0.25 gives -45, or -15 when flipped.
    float x = normalized;
    if (mapping.mFlipped)
        x = 1.f - x;
    x = Clamp01(x);
    float y = mapping.mMappingPtr ? mapping.mMappingPtr->Map(x) : x;
    // A non-linear mapping already returns plain units, so scaling it again would be wrong.
    if (!mapping.mMappingPtr || !mapping.mMappingPtr->IsNonLinearScale())
        y = mapping.mMin + (mapping.mMax - mapping.mMin) * y;
    return y;
}

std::string PlainValueText(double plain)
{
    const double magnitude = std::fabs(plain);
    const int digits = magnitude >= 100. ? 0 : magnitude >= 10. ? 1 : magnitude >= 1. ? 2 : 3;
    std::string text = FormatFixed(plain, digits);
    // A value a hair below zero (0 dB through a float mapping) reads 0, not "-0.000".
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue v) const
{
    if (mIsList)
    {
        const auto n = static_cast<int64_t>(mItems->size());
        if (n <= 0)
            return 0.;
        // Host values may be NaN or far outside [0, 1].
        const int64_t index = std::clamp<int64_t>(SaturatingCast<int64_t>(static_cast<double>(n) * v), 0, n - 1);
        return static_cast<double>(index);
    }
    return PlainOfNormalized(mMapping, static_cast<float>(v));
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue p) const
{
    if (mIsList)
    {
        const auto d = static_cast<int64_t>(mItems->size()) - 1;
        if (d <= 0 || std::isnan(p))
            return 0.;
        // Item 2 of 4 gives 2/3, which lies in that item's share from 0.5 to 0.75, so toPlain
        // returns 2 again.
        return std::clamp(std::trunc(p) / static_cast<double>(d), 0., 1.);
    }
    const float x = static_cast<float>(p);
    float y;
    if (mMapping.mMappingPtr && mMapping.mMappingPtr->IsNonLinearScale())
        y = x;
    else
    {
        const float low = mMapping.mMin;
        const float high = mMapping.mMax;
        // An empty range would divide by zero.
        if (high == low)
            y = 0.f;
        else
            y = (std::clamp(x, std::min(low, high), std::max(low, high)) - low) / (high - low);
    }
    float z = mMapping.mMappingPtr ? mMapping.mMappingPtr->Unmap(y) : y;
    if (mMapping.mFlipped)
        z = 1.f - z;
    return Clamp01(z);
}

void VstParam::toString(Steinberg::Vst::ParamValue v, Steinberg::Vst::String128 string) const
{
    // The size is taken from the type because the array parameter is really a pointer.
    std::memset(string, 0, sizeof(Steinberg::Vst::String128));
    const double p = toPlain(v);
    if (mIsList)
    {
        const auto index = static_cast<size_t>(std::trunc(p));
        if (index < mItems->size())
            Utf8ToUtf16((*mItems)[index], string, kStringUnits);
        return;
    }
    Utf8ToUtf16(PlainValueText(p), string, kStringUnits);
}

bool VstParam::fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const
{
    if (!string)
        return false;
    if (!mIsList)
    {
        double number = 0.;
        if (!ScanNumber(Utf16ToUtf8(string, kStringUnits), number))
            return false;
        valueNormalized = toNormalized(number);
        return true;
    }
    if (string[0] == 0)
        return false;
    const std::string text = Utf16ToUtf8(string, kStringUnits);
    const size_t stepCount = mItems->empty() ? 0 : mItems->size() - 1;
    for (size_t i = 0; i <= stepCount && i < mItems->size(); ++i)
    {
        // Names are tried before indexes, so an item called "8" wins over item number 8; among
        // equal names the first wins.
        if ((*mItems)[i] == text)
        {
            valueNormalized = toNormalized(static_cast<double>(i));
            return true;
        }
    }
    const long long index = std::strtoll(text.c_str(), nullptr, 10);
    // A negative index names no item.
    if (index < 0 || index > static_cast<long long>(stepCount))
        return false;
    valueNormalized = toNormalized(static_cast<double>(index));
    return true;
}

} // namespace Quarvin::WrapperLib
