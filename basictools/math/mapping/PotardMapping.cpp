/*
 * Implements the curves between a control's position and its value, plus the variant that holds
 * one of them. Each curve has a Map and an inverse Unmap, and several add a four-lane MapBuffer
 * that works in place. The variant builds its curve in its own storage or points to a custom one.
 * PositionToValue flips and clamps the position, maps it and scales the result, and
 * ValueToPosition undoes those steps in reverse order.
 */
#include "math/mapping/PotardMapping.h"
#include "math/mapping/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quarvin::MappingTools {

// The 21 points bound 20 equal steps of x. The values must keep rising strictly, since Unmap
// divides by the difference between neighbours.
const float kEnveloppeTimeTable[21] = {
    0.0f,        0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f,
    0.008077221f, 0.01192828f,   0.017554827f,  0.025682062f,  0.037835404f,  0.049538624f,
    0.07797144f, 0.09225037f,    0.1501913f,    0.19727924f,   0.29808196f,   0.37982947f,
    0.5333717f,  0.6857886f,     1.0f};

// Ten points bound nine steps of x, under the same strictly rising rule.
const float kMixerTimeTable[10] = {0.0f,        0.0014065391f, 0.0041949414f, 0.008587291f, 0.019222703f,
                                   0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,  1.0f};

// Scalar fallback for the curves built without a vector kernel.
void IPotardMapping::MapBuffer(float* values, unsigned count) const
{
    for (unsigned i = 0; i < count; ++i)
        values[i] = Map(values[i]);
}

namespace {

// Runs the four-lane kernel over whole groups (unaligned loads are fine) and the
// scalar mapping over the remaining count % 4 values.
template <class Mapping, class Kernel>
inline void MapBufferWith(const Mapping& mapping, float* values, unsigned count, Kernel&& kernel)
{
    // One index runs through all the loops, each taking up where the last stopped: 11 values make
    // one step of eight, no group of four and three scalar calls. The kernel must compute the same
    // curve as Map, or the tail would not match the groups.
    unsigned i = 0;
#if QUARVIN_HAS_SSE2
    // Two independent groups per step let the long polynomial chains overlap.
    for (; i + 8 <= count; i += 8)
    {
        const __m128 a = kernel(_mm_loadu_ps(values + i));
        const __m128 b = kernel(_mm_loadu_ps(values + i + 4));
        _mm_storeu_ps(values + i, a);
        _mm_storeu_ps(values + i + 4, b);
    }
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(values + i, kernel(_mm_loadu_ps(values + i)));
#else
    (void)kernel;
#endif
    for (; i < count; ++i)
        values[i] = mapping.Map(values[i]);
}

} // namespace

// ---- Reverse ----
void ReversePotardMapping::MapBuffer(float* values, unsigned count) const
{
    MapBufferWith(*this, values, count, [](auto x) {
#if QUARVIN_HAS_SSE2
        return _mm_sub_ps(_mm_set1_ps(1.0f), x);
#else
        // Only keeps the lambda valid, as this build sends every value through Map.
        return x;
#endif
    });
}

// ---- Polynomial ----
float PolynomialPotardMapping::Map(float x) const { return std::pow(x, mOrder); }
// Raising to the reciprocal order undoes Map, so mOrder must not be 0. With order 2, 0.5 maps to
// 0.25 and back.
float PolynomialPotardMapping::Unmap(float y) const { return std::pow(y, 1.0f / mOrder); }

void PolynomialPotardMapping::MapBuffer(float* values, unsigned count) const
{
#if QUARVIN_HAS_SSE2
    const __m128 p = _mm_set1_ps(mOrder);
    MapBufferWith(*this, values, count, [p](__m128 x) {
        const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
        // Lanes where x is 0 are forced to 0, the result std::pow gives for a positive order.
        return _mm_andnot_ps(zero, Vec::Pow(x, p));
    });
#else
    IPotardMapping::MapBuffer(values, count);
#endif
}

// ---- InvPolynomial ----
float InvPolynomialPotardMapping::Map(float x) const { return 1.0f - std::pow(1.0f - x, mOrder); }
// Solves Map for x: with order 2, 0.5 maps to 1 - 0.25 = 0.75, and 0.75 returns to 1 - 0.5 = 0.5.
float InvPolynomialPotardMapping::Unmap(float y) const { return 1.0f - std::pow(1.0f - y, 1.0f / mOrder); }

void InvPolynomialPotardMapping::MapBuffer(float* values, unsigned count) const
{
#if QUARVIN_HAS_SSE2
    const __m128 p = _mm_set1_ps(mOrder);
    MapBufferWith(*this, values, count, [p](__m128 x) {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 r = _mm_sub_ps(one, x);
        // The mask is on 1 - x, so an x of 1 gives exactly 1.
        const __m128 zero = _mm_cmpeq_ps(r, _mm_setzero_ps());
        return _mm_sub_ps(one, _mm_andnot_ps(zero, Vec::Pow(r, p)));
    });
#else
    IPotardMapping::MapBuffer(values, count);
#endif
}

// ---- Exponential ----
float ExponentialPotardMapping::Map(float x) const { return (std::exp(mOrder * x) - 1.0f) * mScale; }
// Undoes the scale, the offset and the exponential in turn, so neither mScale nor mOrder may be 0.
float ExponentialPotardMapping::Unmap(float y) const { return std::log(y / mScale + 1.0f) / mOrder; }

void ExponentialPotardMapping::MapBuffer(float* values, unsigned count) const
{
#if QUARVIN_HAS_SSE2
    const __m128 a = _mm_set1_ps(mOrder);
    const __m128 b = _mm_set1_ps(mScale);
    MapBufferWith(*this, values, count, [a, b](__m128 x) {
        return _mm_mul_ps(_mm_sub_ps(Vec::Exp(_mm_mul_ps(a, x)), _mm_set1_ps(1.0f)), b);
    });
#else
    IPotardMapping::MapBuffer(values, count);
#endif
}

// ---- BipolarExp ----
float BipolarExpPotardMapping::Map(float x) const
{
    // Two mirrored exponentials meet at the centre, where exp(0) - 1 is 0 and the result is 0.5.
    // The exponent grows with the distance from 0.5 on either side, so Map(1 - x) equals 1 -
    // Map(x).
    if (x > 0.5f)
        return 0.5f + 0.5f * mScale * (std::exp(mOrder * (2.0f * x - 1.0f)) - 1.0f);
    return 0.5f - 0.5f * mScale * (std::exp(mOrder * (1.0f - 2.0f * x)) - 1.0f);
}

float BipolarExpPotardMapping::Unmap(float y) const
{
    // Map keeps 0.5 in place, so for a rising curve the side of y tells which half produced it.
    if (y > 0.5f)
        return 0.5f + 0.5f * std::log((2.0f * y - 1.0f) / mScale + 1.0f) / mOrder;
    return 0.5f - 0.5f * std::log((1.0f - 2.0f * y) / mScale + 1.0f) / mOrder;
}

void BipolarExpPotardMapping::MapBuffer(float* values, unsigned count) const
{
#if QUARVIN_HAS_SSE2
    const __m128 a = _mm_set1_ps(mOrder);
    const __m128 halfB = _mm_set1_ps(0.5f * mScale);
    MapBufferWith(*this, values, count, [a, halfB](__m128 x) {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 upper = _mm_cmpgt_ps(x, half);
        // |2x - 1| drives the curve on both sides; the sign picks the side.
        const __m128 t = _mm_sub_ps(_mm_add_ps(x, x), one);
        const __m128 absT = Vec::Select(upper, t, _mm_sub_ps(_mm_setzero_ps(), t));
        const __m128 curve = _mm_mul_ps(halfB, _mm_sub_ps(Vec::Exp(_mm_mul_ps(a, absT)), one));
        // Both sides are computed for each lane and the mask selects one, since lanes of a group
        // may lie on different sides.
        return Vec::Select(upper, _mm_add_ps(half, curve), _mm_sub_ps(half, curve));
    });
#else
    IPotardMapping::MapBuffer(values, count);
#endif
}

// ---- BipolarPolynomial ----
float BipolarPolynomialPotardMapping::Map(float x) const
{
    // The power works on the magnitude and the sign is put back afterwards, because std::pow of a
    // negative base with a fractional order is NaN. With order 2, x = 0.25 gives t = -0.5,
    // magnitude 0.25 and a result of 0.375.
    const float t = 2.0f * x - 1.0f;
    const float magnitude = std::pow(std::fabs(t), mOrder);
    return 0.5f + 0.5f * (t < 0.0f ? -magnitude : (t > 0.0f ? magnitude : 0.0f));
}

float BipolarPolynomialPotardMapping::Unmap(float y) const
{
    if (y > 0.5f)
        return 0.5f + 0.5f * std::pow(2.0f * y - 1.0f, 1.0f / mOrder);
    return 0.5f - 0.5f * std::pow(1.0f - 2.0f * y, 1.0f / mOrder);
}

// ---- BipolarVariableCenterInvPow ----
float BipolarVariableCenterInvPowPotardMapping::Map(float x) const
{
    // The points 0, c and 1 stay fixed for a positive order, and each side bends by itself. With c
    // = 0.25 and order 2, x = 0.125 gives 0.25 * 0.25 = 0.0625, and x = 0.625 gives 0.25 + 0.75 *
    // 0.75 = 0.8125. c must be above 0, as the lower side divides by it.
    const float c = mCenter;
    if (x > c)
        return c + (1.0f - c) * (1.0f - std::pow((1.0f - x) / (1.0f - c), mOrder));
    return c * std::pow(x / c, mOrder);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float y) const
{
    // As Map leaves c in place, comparing y with c picks the matching branch.
    const float c = mCenter;
    const float inv = 1.0f / mOrder;
    if (y > c)
        return c + (1.0f - c) * (1.0f - std::pow((1.0f - y) / (1.0f - c), inv));
    return c * std::pow(y / c, inv);
}

void BipolarVariableCenterInvPowPotardMapping::MapBuffer(float* values, unsigned count) const
{
#if QUARVIN_HAS_SSE2
    const __m128 p = _mm_set1_ps(mOrder);
    const __m128 c = _mm_set1_ps(mCenter);
    const __m128 oneMinusC = _mm_set1_ps(1.0f - mCenter);
    // The divisions are done once per buffer, leaving multiplications for each lane.
    const __m128 invC = _mm_set1_ps(1.0f / mCenter);
    const __m128 invOneMinusC = _mm_set1_ps(1.0f / (1.0f - mCenter));
    MapBufferWith(*this, values, count, [=](__m128 x) {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 zero = _mm_setzero_ps();
        const __m128 upper = _mm_cmpgt_ps(x, c);
        // Both branches raise a ratio in [0, 1] to p; a ratio of 0 gives 0.
        const __m128 ratio = Vec::Select(upper, _mm_mul_ps(_mm_sub_ps(one, x), invOneMinusC), _mm_mul_ps(x, invC));
        const __m128 powered = _mm_andnot_ps(_mm_cmpeq_ps(ratio, zero), Vec::Pow(ratio, p));
        const __m128 hi = _mm_add_ps(c, _mm_mul_ps(oneMinusC, _mm_sub_ps(one, powered)));
        const __m128 lo = _mm_mul_ps(c, powered);
        return Vec::Select(upper, hi, lo);
    });
#else
    IPotardMapping::MapBuffer(values, count);
#endif
}

// ---- Time tables ----
float EnveloppeTimeMapping::Map(float x) const
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x > 0.0f)) // NaN too: it would reach the table index below
        return 0.0f;
    // Interpolates linearly inside one table step: x = 0.975 gives t = 19.5 and i = 19, halfway
    // between the last two entries, about 0.8429. The limit of 19 keeps e[i + 1] inside the table.
    const float t = 20.0f * x;
    const int i = std::min(static_cast<int>(t), 19);
    const float* e = kEnveloppeTimeTable;
    return e[i] + (e[i + 1] - e[i]) * (t - static_cast<float>(i));
}

float EnveloppeTimeMapping::Unmap(float y) const
{
    if (y >= 1.0f)
        return 1.0f;
    if (y <= 0.0f)
        return 0.0f;
    const float* e = kEnveloppeTimeTable;
    int i = 0;
    // Stops at the first step whose upper end reaches y. The bound of 19 also ends the search for
    // NaN, which then passes through the arithmetic.
    while (i < 19 && !(y <= e[i + 1]))
        ++i;
    // The fraction within the step plus the step number counts twentieths, and 0.05 turns that
    // into a position.
    return ((y - e[i]) / (e[i + 1] - e[i]) + static_cast<float>(i)) * 0.05f;
}

float MixerTimeMapping::Map(float x) const
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x >= 0.0f)) // NaN too: it would reach the table index below
        return 0.0f;
    // Same interpolation over nine steps: x = 0.5 gives t = 4.5, halfway between entries 4 and 5,
    // about 0.0288.
    const float t = 9.0f * x;
    const int i = std::min(static_cast<int>(t), 8);
    const float* m = kMixerTimeTable;
    return m[i] + (m[i + 1] - m[i]) * (t - static_cast<float>(i));
}

float MixerTimeMapping::Unmap(float y) const
{
    if (y >= 1.0f)
        return 1.0f;
    if (y < 0.0f)
        return 0.0f;
    const float* m = kMixerTimeTable;
    int i = 0;
    while (i < 8 && !(y <= m[i + 1]))
        ++i;
    // Here the step count is in ninths; a y of 0 ends in step 0 and gives 0.
    return ((y - m[i]) / (m[i + 1] - m[i]) + static_cast<float>(i)) * 0.11111111f;
}

// ---- VuMeter ----
float VuMeterMapping::Unmap(float y) const
{
    // g falls from 1 at y = 0 to about 0.001 at y = 1, and its size picks a straight segment for
    // b.
    const float g = std::exp2(-9.965784f * y);
    float b;
    // In each branch the largest threshold decides, since the smaller ones then hold as well.
    // Neighbouring segments meet at their limits: near y = 1/3, where g is 0.1, both 1 - 1.5y and
    // 0.9 - 1.2y give 0.5. The thresholds and coefficients therefore have to change together.
    if (g > 0.0031622776f && g > 0.031622775f && g > 0.1f)
        b = 1.0f - 1.5f * y;
    else if (g > 0.0031622776f && g > 0.031622775f)
        b = 0.9f - 1.2f * y;
    else if (g > 0.0031622776f && g > 0.01f)
        b = 0.75f - 0.90000004f * y;
    else if (g > 0.0031622776f)
        b = 0.45f - 0.45000002f * y;
    else if (g > 0.001f)
        b = 0.2f - 0.15f * y;
    else if (g > 0.00031622776f)
        b = 0.35f - 0.3f * y;
    else
        b = 0.0f;
    // b runs downwards, so it is turned over: y = 0.25 has b = 0.625 and returns 0.375.
    return 1.0f - b;
}

// ---- Harmonic ----
float HarmonicMapping::Map(float x) const
{
    // The result runs from 1/h through 1 to h rather than from 0 to 1. Below the centre the
    // reciprocal is linear in x, above it the value is. With h = 4, x = 0.25 gives 1 / 2.5 = 0.4
    // and x = 1 gives 4.
    const float h = mOrder;
    if (x < 0.5f)
        return 1.0f / (h + 2.0f * x * (1.0f - h));
    if (x == 0.5f)
        return 1.0f;
    return 1.0f + (h - 1.0f) * (2.0f * x - 1.0f);
}

float HarmonicMapping::Unmap(float y) const
{
    const float h = mOrder;
    // Inverts the reciprocal half: with h = 4, y = 0.4 gives (2.5 - 4) / -6 = 0.25. An h of 1
    // makes both divisors 0, leaving only y = 1 defined.
    if (y < 1.0f)
        return (1.0f / y - h) / (2.0f - 2.0f * h);
    if (y == 1.0f)
        return 0.5f;
    return 0.5f + (y - 1.0f) / (2.0f * h - 2.0f);
}

void HarmonicMapping::MapBuffer(float* values, unsigned count) const
{
#if QUARVIN_HAS_SSE2
    const __m128 h = _mm_set1_ps(mOrder);
    const __m128 oneMinusH = _mm_set1_ps(1.0f - mOrder);
    const __m128 hMinusOne = _mm_set1_ps(mOrder - 1.0f);
    MapBufferWith(*this, values, count, [=](__m128 x) {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 twoX = _mm_add_ps(x, x);
        const __m128 lo = Vec::Rcp(_mm_add_ps(h, _mm_mul_ps(twoX, oneMinusH)));
        const __m128 hi = _mm_add_ps(one, _mm_mul_ps(hMinusOne, _mm_sub_ps(twoX, one)));
        // As in Map, the reciprocal serves the lanes below 0.5 and the straight line the others.
        const __m128 r = Vec::Select(_mm_cmplt_ps(x, half), lo, hi);
        return Vec::Select(_mm_cmpeq_ps(x, half), one, r);
    });
#else
    IPotardMapping::MapBuffer(values, count);
#endif
}

// ---- PiecewiseLinear ----
float PiecewiseLinearPotardMapping::Map(float x) const
{
    // The first three quarters of the travel cover 0 to k and the last quarter covers k to 1. With
    // k = 0.5, x = 0.375 gives 0.25 and x = 0.875 gives 0.75.
    const float k = mOrder;
    if (x >= 0.75f)
        return k + (1.0f - k) * (4.0f * x - 3.0f);
    return x * 1.3333334f * k;
}

float PiecewiseLinearPotardMapping::Unmap(float y) const
{
    const float k = mOrder;
    const float x = y >= k ? 0.75f + 0.25f * (y - k) / (1.0f - k) : 0.75f * y / k;
    // Holds the position in range when y lies outside 0 to 1.
    return std::clamp(x, 0.0f, 1.0f);
}

// ---- Inverse (constructor in InversePotardMapping.cpp) ----
float InversePotardMapping::Map(float x) const
{
    // Interpolates between the reciprocals of the limits, inverts, then normalises to 0 to 1. The
    // curve falls: for a range of 1 to 4, x = 0 gives 1, x = 0.5 gives 1 / 0.625 = 1.6 and so 0.2,
    // and x = 1 gives 0.
    return (1.0f / (mInvMaxValue + x * (mInvMinValue - mInvMaxValue)) - mMinValue) / (mMaxValue - mMinValue);
}

float InversePotardMapping::Unmap(float y) const
{
    // Restores the real value first, as its reciprocal is what is linear in x.
    const float v = mMinValue + y * (mMaxValue - mMinValue);
    return (1.0f / v - mInvMaxValue) / (mInvMinValue - mInvMaxValue);
}

// ---- SemiToneToFreq ----
SemiToneToFreqMapping::SemiToneToFreqMapping(float baseFrequency, float semitoneRange)
    : mBaseFrequency(baseFrequency)
    , mSemitoneRange(semitoneRange)
    , mOneTwelfth(0.083333336f)
    , mInvBaseFrequency(1.0f / baseFrequency)
    , mInvSemitoneRange(1.0f / semitoneRange)
{
}

float SemiToneToFreqMapping::Map(float x) const
{
    // Twelve semitones double the frequency: base 100 with a range of 24 gives 200 at x = 0.5. The
    // result is the frequency itself, not a 0 to 1 fraction.
    return mBaseFrequency * std::exp2(x * mSemitoneRange * mOneTwelfth);
}

float SemiToneToFreqMapping::Unmap(float y) const
{
    // Counts octaves above the base and converts them to a share of the range. The constructor's
    // reciprocals require a non-zero base and range.
    return std::log2(y * mInvBaseFrequency) * (mInvSemitoneRange * 12.0f);
}

// ---- Variant ----
PotardMappingVariant::PotardMappingVariant()
{
    ResetToLinear();
}

PotardMappingVariant::PotardMappingVariant(const PotardMappingVariant& other)
{
    // CopyAlternative may destroy the current alternative, so a live one has to exist before it
    // runs.
    ResetToLinear();
    CopyAlternative(other);
    mMin = other.mMin;
    mMax = other.mMax;
    mPrecision = other.mPrecision;
    mPrecisionFinetune = other.mPrecisionFinetune;
    mFlipped = other.mFlipped;
}

PotardMappingVariant::PotardMappingVariant(PotardMappingVariant&& other) noexcept
    : PotardMappingVariant(static_cast<const PotardMappingVariant&>(other))
{
    // The delegated constructor has already copied everything. The source drops its mapping and
    // becomes linear, so it stays usable, while its range, precision and flip remain as they were.
    other.DestroyAlternative();
    other.ResetToLinear();
}

PotardMappingVariant::~PotardMappingVariant()
{
    DestroyAlternative();
}

PotardMappingVariant& PotardMappingVariant::operator=(const PotardMappingVariant& other)
{
    // Without this check the mapping would be copied from the very storage it is about to replace.
    if (this == &other)
        return *this;
    CopyAlternative(other);
    mMin = other.mMin;
    mMax = other.mMax;
    mPrecision = other.mPrecision;
    mPrecisionFinetune = other.mPrecisionFinetune;
    mFlipped = other.mFlipped;
    return *this;
}

PotardMappingVariant& PotardMappingVariant::MoveAssign(PotardMappingVariant& other) noexcept
{
    // Guards the reset below, which would otherwise turn a self-moved variant linear.
    if (this == &other)
        return *this;
    *this = static_cast<const PotardMappingVariant&>(other);
    other.DestroyAlternative();
    other.ResetToLinear();
    return *this;
}

void PotardMappingVariant::SetCustom(IPotardMappingCustom* custom)
{
    DestroyAlternative();
    // The variant does not own a custom mapping. The caller must keep it alive for this variant
    // and its copies, and it must not be null when a conversion runs.
    mMappingPtr = custom;
    mType = kCustom;
}

void PotardMappingVariant::ResetToLinear()
{
    // Placement new does not destroy what the storage held, so a previous alternative must be gone
    // by now.
    mMappingPtr = new (mStorage) LinearPotardMapping();
    mType = kLinear;
}

void PotardMappingVariant::DestroyAlternative()
{
    // Only kinds from kLinear up to, but not including, kCustom live in mStorage, so the order of
    // the enum matters here. A custom mapping is just let go.
    if (mType >= kLinear && mType < kCustom && mMappingPtr != nullptr)
        mMappingPtr->~IPotardMapping();
    // The variant is unusable in this state, as the conversions dereference the pointer unchecked.
    // Callers install another mapping straight away.
    mMappingPtr = nullptr;
    mType = kNone;
}

void PotardMappingVariant::CopyAlternative(const PotardMappingVariant& source)
{
    const IPotardMapping* m = source.mMappingPtr;
    // The type tag is what makes the static casts valid, so it must match the object behind the
    // pointer. A new kind needs its own case, or its copies become linear through the default.
    switch (source.mType)
    {
        case kLinear: Emplace(*static_cast<const LinearPotardMapping*>(m)); break;
        case kReverse: Emplace(*static_cast<const ReversePotardMapping*>(m)); break;
        case kPolynomial: Emplace(*static_cast<const PolynomialPotardMapping*>(m)); break;
        case kInvPolynomial: Emplace(*static_cast<const InvPolynomialPotardMapping*>(m)); break;
        case kExponential: Emplace(*static_cast<const ExponentialPotardMapping*>(m)); break;
        case kBipolarExp: Emplace(*static_cast<const BipolarExpPotardMapping*>(m)); break;
        case kBipolarPolynomial: Emplace(*static_cast<const BipolarPolynomialPotardMapping*>(m)); break;
        case kBipolarVariableCenterInvPow:
            Emplace(*static_cast<const BipolarVariableCenterInvPowPotardMapping*>(m));
            break;
        case kEnveloppeTime: Emplace(*static_cast<const EnveloppeTimeMapping*>(m)); break;
        case kMixerTime: Emplace(*static_cast<const MixerTimeMapping*>(m)); break;
        case kVuMeter: Emplace(*static_cast<const VuMeterMapping*>(m)); break;
        case kHarmonic: Emplace(*static_cast<const HarmonicMapping*>(m)); break;
        case kPiecewiseLinear: Emplace(*static_cast<const PiecewiseLinearPotardMapping*>(m)); break;
        case kInverse: Emplace(*static_cast<const InversePotardMapping*>(m)); break;
        case kSemiToneToFreq: Emplace(*static_cast<const SemiToneToFreqMapping*>(m)); break;
        case kCustom:
            DestroyAlternative();
            // Copies share the custom object, so a change to it shows in every variant pointing
            // there.
            mMappingPtr = const_cast<IPotardMapping*>(m);
            mType = kCustom;
            break;
        default:
            DestroyAlternative();
            ResetToLinear();
            break;
    }
}

float PotardMappingVariant::PositionToValue(float position) const
{
    // The flip acts on the position, before the curve, so a bent curve is run through backwards
    // rather than having its output mirrored.
    float x = mFlipped ? 1.0f - position : position;
    x = std::clamp(x, 0.0f, 1.0f);
    const float y = mMappingPtr->Map(x);
    // Such a mapping already returns the final value, so mMin and mMax play no part. Otherwise y
    // is a fraction of the range: 0.75 between 20 and 120 gives 95.
    if (mMappingPtr->IsNonLinearScale())
        return y;
    return mMin + (mMax - mMin) * y;
}

float PotardMappingVariant::ValueToPosition(float value) const
{
    float h;
    if (mMappingPtr->IsNonLinearScale())
        h = value;
    else if (mMax - mMin != 0.0f)
    {
        // mMin may exceed mMax, and std::clamp needs its limits in order. For a range from 10 down
        // to 0, the value 2.5 gives h = -7.5 / -10 = 0.75.
        const float v = std::clamp(value, std::min(mMin, mMax), std::max(mMin, mMax));
        h = (v - mMin) / (mMax - mMin);
    }
    else
        h = 0.0f;
    float x = mMappingPtr->Unmap(h);
    // Map saw the flipped position, so the flip is undone only after Unmap.
    if (mFlipped)
        x = 1.0f - x;
    // NaN from a degenerate mapping falls to 0 rather than leaking through.
    if (!(x >= 0.0f))
        return 0.0f;
    // An Unmap result beyond the end, infinity included, stops at 1.
    return std::min(x, 1.0f);
}

} // namespace Quarvin::MappingTools
