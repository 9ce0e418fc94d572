/*
 * Converts control positions to values and back through interchangeable curve classes, and keeps
 * one curve plus its range in a PotardMappingVariant. Emplace copies a built-in curve into the
 * variant's inline buffer, while SetCustom points at an object that lives elsewhere; callers then
 * reach either kind through the same base pointer. PositionToValue and ValueToPosition combine
 * that curve with the flip flag and the range, and IsNonLinearScale tells them whether the curve's
 * result still needs scaling. The pointer, the type number and the buffer describe one state and
 * have to change together.
 */
#pragma once

#include <cstddef>
#include <new>

namespace Quarvin::MappingTools {

// Conversion between a normalized control position (0..1) and a value.
class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;
    virtual float Map(float x) const = 0;
    virtual float Unmap(float y) const = 0;
    // Maps count values in place; the default maps them one by one.
    virtual void MapBuffer(float* values, unsigned count) const;
    // True when Map yields the plain value itself (no range scaling).
    virtual bool IsNonLinearScale() const { return false; }
};

// Adds the curve's own limits, so that whoever builds a variant around it can copy them into mMin
// and mMax, as TablePotardMapping::MakeVariant does.
class IPotardMappingCustom : public IPotardMapping
{
public:
    virtual float GetMinValue() const = 0;
    virtual float GetMaxValue() const = 0;
};

class LinearPotardMapping final : public IPotardMapping
{
public:
    // Has to equal the matching entry of PotardMappingVariant::Type (here kLinear), because
    // Emplace stores this constant in mType without a further check.
    static constexpr int kVariantType = 1;
    float Map(float x) const override { return x; }
    float Unmap(float y) const override { return y; }
    // Position and value are the same number here, so the buffer is already right and the base
    // class loop is avoided.
    void MapBuffer(float*, unsigned) const override {}
};

class ReversePotardMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 2;
    // The formula is its own inverse: 0.25 maps to 0.75, and Unmap brings 0.75 back to 0.25.
    float Map(float x) const override { return 1.0f - x; }
    float Unmap(float y) const override { return 1.0f - y; }
    void MapBuffer(float* values, unsigned count) const override;
};

class PolynomialPotardMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 3;
    explicit PolynomialPotardMapping(float order = 1.0f) : mOrder(order) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
    float mOrder;
};

class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    static constexpr int kVariantType = 4;
    explicit InvPolynomialPotardMapping(float order = 1.0f) : mOrder(order) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
    float mOrder;
};

class ExponentialPotardMapping : public IPotardMapping
{
public:
    static constexpr int kVariantType = 5;
    // The scale is not derived from the order, so the caller has to supply a matching pair;
    // ParseMappingTag passes 1 / (e^order - 1).
    ExponentialPotardMapping(float order = 1.0f, float scale = 1.0f) : mOrder(order), mScale(scale) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
    float mOrder;
    float mScale;
};

class BipolarExpPotardMapping final : public ExponentialPotardMapping
{
public:
    // Hides the inherited value 5. Emplace picks the constant by its static template type, so a
    // bipolar mapping passed as its base type would be copied and tagged as a plain
    // ExponentialPotardMapping.
    static constexpr int kVariantType = 6;
    using ExponentialPotardMapping::ExponentialPotardMapping;
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
};

class BipolarPolynomialPotardMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 7;
    explicit BipolarPolynomialPotardMapping(float order = 1.0f) : mOrder(order) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    float mOrder;
};

class BipolarVariableCenterInvPowPotardMapping final : public InvPolynomialPotardMapping
{
public:
    static constexpr int kVariantType = 8;
    BipolarVariableCenterInvPowPotardMapping(float order = 1.0f, float center = 0.5f)
        : InvPolynomialPotardMapping(order), mCenter(center) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
    float mCenter;
};

class EnveloppeTimeMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 9;
    float Map(float x) const override;
    float Unmap(float y) const override;
};

class MixerTimeMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 10;
    float Map(float x) const override;
    float Unmap(float y) const override;
};

class VuMeterMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 11;
    // The comparison is exact: 1.0 gives 1, while 0.999 gives 0.
    float Map(float x) const override { return x == 1.0f ? 1.0f : 0.0f; }
    float Unmap(float y) const override;
};

class HarmonicMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 12;
    explicit HarmonicMapping(float order = 1.0f) : mOrder(order) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
    // Tells the variant that Map already returns the plain value, so scaling by mMin and mMax is
    // left out.
    bool IsNonLinearScale() const override { return true; }
    float mOrder;
};

class PiecewiseLinearPotardMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 13;
    explicit PiecewiseLinearPotardMapping(float order = 1.0f) : mOrder(order) {}
    float Map(float x) const override;
    float Unmap(float y) const override;
    float mOrder;
};

class InversePotardMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 14;
    // Throws CException when the range touches or crosses 0, or when max <= min.
    InversePotardMapping(float minValue, float maxValue);
    float Map(float x) const override;
    float Unmap(float y) const override;
    float mMinValue;
    float mInvMaxValue;
    float mMaxValue;
    float mInvMinValue;
};

class SemiToneToFreqMapping final : public IPotardMapping
{
public:
    static constexpr int kVariantType = 15;
    // ParseMappingTag passes the second tag argument minus 1 as the range, so "StToFreq(20,121)"
    // gives the same 20 and 120 as these defaults.
    SemiToneToFreqMapping(float baseFrequency = 20.0f, float semitoneRange = 120.0f);
    float Map(float x) const override;
    float Unmap(float y) const override;
    bool IsNonLinearScale() const override { return true; }
    float mBaseFrequency;
    float mSemitoneRange;
    float mOneTwelfth;
    float mInvBaseFrequency;
    float mInvSemitoneRange;
};

extern const float kEnveloppeTimeTable[21];
extern const float kMixerTimeTable[10];

// Holds one mapping by value (types 1..15) or points at a shared custom one (16),
// together with the parameter's range and display settings.
class PotardMappingVariant
{
public:
    enum Type : int
    {
        kNone = 0,
        kLinear = 1,
        // The entries from here on are numbered by position. Inserting or moving one shifts those
        // after it, and their classes' kVariantType constants would then no longer agree.
        kReverse,
        kPolynomial,
        kInvPolynomial,
        kExponential,
        kBipolarExp,
        kBipolarPolynomial,
        kBipolarVariableCenterInvPow,
        kEnveloppeTime,
        kMixerTime,
        kVuMeter,
        kHarmonic,
        kPiecewiseLinear,
        kInverse,
        kSemiToneToFreq,
        kCustom
    };

    PotardMappingVariant();
    PotardMappingVariant(const PotardMappingVariant& other);
    PotardMappingVariant(PotardMappingVariant&& other) noexcept;
    ~PotardMappingVariant();
    PotardMappingVariant& operator=(const PotardMappingVariant& other);
    // Inside this body other is a named variable and therefore an lvalue, which is why it can bind
    // to the non-const reference that MoveAssign takes.
    PotardMappingVariant& operator=(PotardMappingVariant&& other) noexcept { return MoveAssign(other); }
    PotardMappingVariant& MoveAssign(PotardMappingVariant& other) noexcept;

    // Replace the held mapping (the range and display fields are kept).
    template <class T>
    void Emplace(const T& mapping);
    // Point at a custom mapping owned elsewhere; it must outlive the variant.
    void SetCustom(IPotardMappingCustom* custom);

    // Position (0..1) to plain value: flip, clamp, map, scale unless non-linear.
    float PositionToValue(float position) const;
    // Plain value to position (0..1).
    float ValueToPosition(float value) const;

    // After Emplace this points into the object's own mStorage, so a memberwise copy would leave
    // the new variant pointing into the old one. That is why copying and moving are written by
    // hand.
    IPotardMapping* mMappingPtr = nullptr;
    int mType = kNone;
    float mMin = 0.0f;
    float mMax = 1.0f;
    // Both precisions start at -1, the value TablePotardMapping::MakeVariant sets as well;
    // ParseMappingTag stores one caller-supplied number in both.
    int mPrecision = -1;
    int mPrecisionFinetune = -1;
    bool mFlipped = false;

    // On a usual 64-bit target the largest mapping, SemiToneToFreqMapping, needs 8 bytes for the
    // virtual table pointer and 20 for five floats, padded from 28 to 32. One more float would
    // still fit there, a second would trip the static_assert in Emplace.
    static constexpr std::size_t kStorageSize = 32;

private:
    void CopyAlternative(const PotardMappingVariant& source);
    void DestroyAlternative();
    void ResetToLinear();

    // Raw bytes have no alignment of their own; the alignas makes placement new valid for the
    // mapping types.
    alignas(std::max_align_t) unsigned char mStorage[kStorageSize];
};

// T has to declare kVariantType, so a custom mapping without one, such as TablePotardMapping, does
// not compile here and goes through SetCustom. The argument must not refer to this variant's own
// storage, since the copy is built there.
template <class T>
void PotardMappingVariant::Emplace(const T& mapping)
{
    static_assert(sizeof(T) <= kStorageSize, "mapping too large for the variant");
    // The old mapping has to go first, because the new one is constructed over the same bytes.
    DestroyAlternative();
    mMappingPtr = new (mStorage) T(mapping);
    mType = T::kVariantType;
}

} // namespace Quarvin::MappingTools
