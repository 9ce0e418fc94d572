/*
 * Checks the curves that turn a control position from 0 to 1 into a value and back. Single values
 * are tested first, kind by kind in both directions; the in-place buffer version is then compared
 * with the single-value one, so errors in the curves themselves show up in the first test. The
 * variant, which adds a range, flipping and copying around a mapping, comes after that. Its tests
 * also fix who owns the mapping: built-in kinds are duplicated with the variant, a custom table is
 * only pointed to.
 */
#include "math/mapping/PotardMapping.h"
#include "math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Quarvin::MappingTools;

namespace {

// Holds a factory and not the mapping, because the rows are copied out of an initializer list and
// a unique_ptr cannot be copied.
struct MapCase
{
    const char* label;
    std::function<std::unique_ptr<IPotardMapping>()> make;
    float in;
    float expected;
    bool unmap; // false: Map(in), true: Unmap(in)
};

// The arguments are captured by value since the factory runs long after this call has returned.
// The object is deleted through IPotardMapping, which therefore needs a virtual destructor.
template <class T, class... Args>
std::function<std::unique_ptr<IPotardMapping>()> Make(Args... args)
{
    return [=] { return std::unique_ptr<IPotardMapping>(new T(args...)); };
}

} // namespace

TEST(PotardMapping, EveryKindBothWays)
{
    // This scale brings the curve to exactly 1 at position 1: (e^3 - 1) * scale = 1.
    const float expScale = 1.0f / (std::exp(3.0f) - 1.0f);
    // Some of the numbers by hand: invpoly gives 1 - (1 - 0.5)^2 = 0.75. The low bipolarX point
    // lies half of its side away from the centre, so it gives 0.5 - 0.5 * 0.5^2 = 0.375. Harmonic
    // runs from 1/8 through 1 in the middle to 8. Semitone unmaps 40, one octave above 20, to
    // 12/120 = 0.1. The vu kind is no inverse pair: it unmaps 1/3 to 0.5 but maps 0.5 to 0.
    const std::vector<MapCase> cases = {
        {"linear", Make<LinearPotardMapping>(), 0.3f, 0.3f, false},
        {"reverse map", Make<ReversePotardMapping>(), 0.25f, 0.75f, false},
        {"reverse unmap", Make<ReversePotardMapping>(), 0.25f, 0.75f, true},
        {"poly map", Make<PolynomialPotardMapping>(2.0f), 0.5f, 0.25f, false},
        {"poly unmap", Make<PolynomialPotardMapping>(2.0f), 0.25f, 0.5f, true},
        {"invpoly map", Make<InvPolynomialPotardMapping>(2.0f), 0.5f, 0.75f, false},
        {"invpoly unmap", Make<InvPolynomialPotardMapping>(2.0f), 0.75f, 0.5f, true},
        {"exp 0", Make<ExponentialPotardMapping>(3.0f, expScale), 0.0f, 0.0f, false},
        {"exp 1", Make<ExponentialPotardMapping>(3.0f, expScale), 1.0f, 1.0f, false},
        {"exp unmap 1", Make<ExponentialPotardMapping>(3.0f, expScale), 1.0f, 1.0f, true},
        {"bipolar exp centre", Make<BipolarExpPotardMapping>(3.0f, expScale), 0.5f, 0.5f, false},
        {"bipolar exp top", Make<BipolarExpPotardMapping>(3.0f, expScale), 1.0f, 1.0f, false},
        {"bipolar exp bottom", Make<BipolarExpPotardMapping>(3.0f, expScale), 0.0f, 0.0f, false},
        {"bipolar exp unmap", Make<BipolarExpPotardMapping>(3.0f, expScale), 0.0f, 0.0f, true},
        {"bipolarX low", Make<BipolarPolynomialPotardMapping>(2.0f), 0.25f, 0.375f, false},
        {"bipolarX high", Make<BipolarPolynomialPotardMapping>(2.0f), 0.75f, 0.625f, false},
        {"bipolarX centre", Make<BipolarPolynomialPotardMapping>(2.0f), 0.5f, 0.5f, false},
        {"bipolarX unmap", Make<BipolarPolynomialPotardMapping>(2.0f), 0.375f, 0.25f, true},
        {"centre pow at centre", Make<BipolarVariableCenterInvPowPotardMapping>(3.0f, 0.3f), 0.3f, 0.3f, false},
        {"centre pow at 1", Make<BipolarVariableCenterInvPowPotardMapping>(3.0f, 0.3f), 1.0f, 1.0f, false},
        {"centre pow unmap", Make<BipolarVariableCenterInvPowPotardMapping>(3.0f, 0.3f), 0.3f, 0.3f, true},
        {"env 0.05", Make<EnveloppeTimeMapping>(), 0.05f, 0.00027507564f, false},
        {"env above", Make<EnveloppeTimeMapping>(), 1.2f, 1.0f, false},
        {"env below", Make<EnveloppeTimeMapping>(), -1.0f, 0.0f, false},
        {"env unmap", Make<EnveloppeTimeMapping>(), 0.5333717f, 0.9f, true},
        {"mixer 0", Make<MixerTimeMapping>(), 0.0f, 0.0f, false},
        {"mixer 1", Make<MixerTimeMapping>(), 1.0f, 1.0f, false},
        {"mixer unmap", Make<MixerTimeMapping>(), 0.55262184f, 8 * 0.11111111f, true},
        {"vu map half", Make<VuMeterMapping>(), 0.5f, 0.0f, false},
        {"vu map 1", Make<VuMeterMapping>(), 1.0f, 1.0f, false},
        {"vu 0", Make<VuMeterMapping>(), 0.0f, 0.0f, true},
        {"vu third", Make<VuMeterMapping>(), 1.0f / 3.0f, 0.5f, true},
        {"vu 1", Make<VuMeterMapping>(), 1.0f, 0.95f, true},
        {"vu 2", Make<VuMeterMapping>(), 2.0f, 1.0f, true},
        {"harmonic 0", Make<HarmonicMapping>(8.0f), 0.0f, 0.125f, false},
        {"harmonic half", Make<HarmonicMapping>(8.0f), 0.5f, 1.0f, false},
        {"harmonic 1", Make<HarmonicMapping>(8.0f), 1.0f, 8.0f, false},
        {"harmonic unmap 1", Make<HarmonicMapping>(8.0f), 1.0f, 0.5f, true},
        {"harmonic unmap low", Make<HarmonicMapping>(8.0f), 0.125f, 0.0f, true},
        {"piecewise 0.75", Make<PiecewiseLinearPotardMapping>(0.5f), 0.75f, 0.5f, false},
        {"piecewise unmap", Make<PiecewiseLinearPotardMapping>(0.5f), 0.25f, 0.375f, true},
        {"piecewise unmap clamp", Make<PiecewiseLinearPotardMapping>(0.5f), 2.0f, 1.0f, true},
        {"inverse 0", Make<InversePotardMapping>(100.0f, 1000.0f), 0.0f, 1.0f, false},
        {"inverse 1", Make<InversePotardMapping>(100.0f, 1000.0f), 1.0f, 0.0f, false},
        {"inverse unmap", Make<InversePotardMapping>(100.0f, 1000.0f), 1.0f, 0.0f, true},
        {"semitone 0", Make<SemiToneToFreqMapping>(20.0f, 120.0f), 0.0f, 20.0f, false},
        {"semitone 1", Make<SemiToneToFreqMapping>(20.0f, 120.0f), 1.0f, 20480.0f, false},
        {"semitone unmap", Make<SemiToneToFreqMapping>(20.0f, 120.0f), 40.0f, 0.1f, true},
    };
    for (const MapCase& c : cases)
    {
        const auto mapping = c.make();
        const float got = c.unmap ? mapping->Unmap(c.in) : mapping->Map(c.in);
        // The tolerance is absolute up to 1 and relative above: 20480 may be off by about 2, 0.25
        // only by 0.0001.
        EXPECT_NEAR(got, c.expected, 1e-4f * std::max(1.0f, std::fabs(c.expected))) << c.label;
    }
}

TEST(PotardMapping, BipolarPolynomialHalvesMirrorForFractionalOrder)
{
    // A negative number raised to 2.5 is NaN, so the lower half cannot simply raise its signed
    // distance from the centre. It has to raise the size of the distance and put the sign back,
    // which makes the halves mirror images.
    const BipolarPolynomialPotardMapping m(2.5f);
    for (float x : {0.0f, 0.1f, 0.3f, 0.45f})
    {
        const float low = m.Map(x);
        ASSERT_FALSE(std::isnan(low));
        EXPECT_NEAR(low - 0.5f, -(m.Map(1.0f - x) - 0.5f), 1e-6f);
    }
}

// The vector buffer must agree with Map over every value, including the
// count % 4 tail and a buffer that is not 16-byte aligned.
TEST(PotardMapping, MapBufferMatchesMapIncludingTailAndUnalignedStart)
{
    const float expScale = 1.0f / (std::exp(2.0f) - 1.0f);
    // The linear kind is not in this list; its buffer is checked in the next test.
    const std::vector<std::pair<const char*, std::shared_ptr<IPotardMapping>>> kinds = {
        {"reverse", std::make_shared<ReversePotardMapping>()},
        {"poly", std::make_shared<PolynomialPotardMapping>(2.5f)},
        {"invpoly", std::make_shared<InvPolynomialPotardMapping>(3.0f)},
        {"exp", std::make_shared<ExponentialPotardMapping>(2.0f, expScale)},
        {"bipolar exp", std::make_shared<BipolarExpPotardMapping>(2.0f, expScale)},
        {"bipolarX", std::make_shared<BipolarPolynomialPotardMapping>(2.0f)},
        {"centre pow", std::make_shared<BipolarVariableCenterInvPowPotardMapping>(2.0f, 0.3f)},
        {"env", std::make_shared<EnveloppeTimeMapping>()},
        {"mixer", std::make_shared<MixerTimeMapping>()},
        {"vu", std::make_shared<VuMeterMapping>()},
        {"harmonic", std::make_shared<HarmonicMapping>(8.0f)},
        {"piecewise", std::make_shared<PiecewiseLinearPotardMapping>(0.4f)},
        {"inverse", std::make_shared<InversePotardMapping>(100.0f, 1000.0f)},
        {"semitone", std::make_shared<SemiToneToFreqMapping>(20.0f, 120.0f)},
        {"table", std::make_shared<TablePotardMapping>(std::vector<float>{0.0f, 10.0f, 100.0f})},
    };
    constexpr unsigned kCount = 23; // five groups of four and a tail of three
    for (const auto& [label, mapping] : kinds)
    {
        // The spare float makes room for the shift: storage starts on a 16-byte boundary, so
        // values starts 4 bytes past one.
        alignas(16) float storage[kCount + 1];
        float* values = storage + 1; // deliberately misaligned
        for (unsigned i = 0; i < kCount; ++i)
            values[i] = static_cast<float>(i) / (kCount - 1);
        values[0] = 0.0f;
        values[kCount - 1] = 1.0f;
        // MapBuffer overwrites its input, so the expected results must be computed beforehand.
        std::vector<float> expected(kCount);
        for (unsigned i = 0; i < kCount; ++i)
            expected[i] = mapping->Map(values[i]);

        mapping->MapBuffer(values, kCount);
        for (unsigned i = 0; i < kCount; ++i)
            EXPECT_NEAR(values[i], expected[i], 2e-5f * std::max(1.0f, std::fabs(expected[i])))
                << label << " at " << i;
    }
}

TEST(PotardMapping, VectorExceptionsAtExactEnds)
{
    // Both checks come down to raising 0 to the order: the power curve at 0, and the inverse one
    // at 1, where 1 - x is 0. The results must be exact, hence no tolerance. With two values per
    // call, neither fills a group of four.
    float values[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    PolynomialPotardMapping(2.0f).MapBuffer(values, 2);
    EXPECT_EQ(values[0], 0.0f);
    InvPolynomialPotardMapping(2.0f).MapBuffer(values + 2, 2);
    EXPECT_EQ(values[2], 1.0f);

    float identity[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    LinearPotardMapping().MapBuffer(identity, 5);
    EXPECT_EQ(identity[4], 0.5f);
}

TEST(PotardMappingVariant, PositionAndValueConversions)
{
    // A new variant is linear over 0 to 1, so position and value are the same.
    PotardMappingVariant v;
    EXPECT_EQ(v.mType, PotardMappingVariant::kLinear);
    EXPECT_FLOAT_EQ(v.PositionToValue(0.5f), 0.5f);

    v.mMax = 10.0f;
    v.mFlipped = true;
    EXPECT_FLOAT_EQ(v.PositionToValue(0.2f), 8.0f);
    EXPECT_FLOAT_EQ(v.PositionToValue(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(v.ValueToPosition(8.0f), 0.2f);
    // 50 becomes 10, the top of the range, and flipping turns its position 1 into 0.
    EXPECT_FLOAT_EQ(v.ValueToPosition(50.0f), 0.0f); // clamped into the range first

    PotardMappingVariant harmonic;
    harmonic.Emplace(HarmonicMapping(8.0f));
    harmonic.mMin = 100.0f;
    harmonic.mMax = 200.0f;
    // The harmonic mapping already delivers final values. Scaled into 100 to 200, its 8 would
    // become 100 + 8 * 100 = 900.
    EXPECT_FLOAT_EQ(harmonic.PositionToValue(1.0f), 8.0f); // range not applied
    EXPECT_FLOAT_EQ(harmonic.ValueToPosition(1.0f), 0.5f);

    PotardMappingVariant flat;
    // A range of zero width would make the conversion divide by 0; position 0 is expected instead.
    flat.mMin = flat.mMax = 3.0f;
    EXPECT_FLOAT_EQ(flat.ValueToPosition(3.0f), 0.0f);
}

TEST(PotardMappingVariant, CopyAndMoveKeepMappingAndFields)
{
    // The fields get values unlike the defaults, so one that a copy forgets is noticed.
    PotardMappingVariant source;
    source.Emplace(SemiToneToFreqMapping(20.0f, 120.0f));
    source.mMin = 2.0f;
    source.mMax = 4.0f;
    source.mPrecision = 3;
    source.mPrecisionFinetune = 5;
    source.mFlipped = true;

    PotardMappingVariant copy(source);
    EXPECT_EQ(copy.mType, PotardMappingVariant::kSemiToneToFreq);
    // The copy needs a mapping of its own; with the same pointer it would depend on the source
    // staying alive.
    EXPECT_NE(copy.mMappingPtr, source.mMappingPtr);
    EXPECT_FLOAT_EQ(copy.mMappingPtr->Map(1.0f), 20480.0f);
    EXPECT_EQ(copy.mPrecisionFinetune, 5);
    EXPECT_TRUE(copy.mFlipped);

    PotardMappingVariant assigned;
    assigned = copy;
    // An assignment that dropped its old mapping before reading the other side would lose it here.
    assigned = assigned; // self-assignment keeps everything
    EXPECT_FLOAT_EQ(assigned.mMappingPtr->Map(0.0f), 20.0f);

    PotardMappingVariant moved(std::move(copy));
    EXPECT_EQ(moved.mType, PotardMappingVariant::kSemiToneToFreq);
    // A moved-from variant must stay usable: it falls back to the linear mapping instead of
    // holding a null pointer.
    EXPECT_EQ(copy.mType, PotardMappingVariant::kLinear);
    EXPECT_FLOAT_EQ(copy.mMappingPtr->Map(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(copy.mMin, 2.0f); // range kept by the moved-from variant
    EXPECT_FLOAT_EQ(copy.mMax, 4.0f);

    PotardMappingVariant target;
    // MoveAssign takes a plain lvalue and still empties it, so moved is linear afterwards, without
    // a std::move at the call to show it.
    target.MoveAssign(moved);
    EXPECT_FLOAT_EQ(target.mMappingPtr->Map(1.0f), 20480.0f);
    EXPECT_EQ(moved.mType, PotardMappingVariant::kLinear);
}

TEST(PotardMappingVariant, CustomMappingIsSharedNotOwned)
{
    TablePotardMapping table(std::vector<float>{0.0f, 10.0f, 100.0f});
    // Held by pointer so that the test can destroy the variant while the table is still alive. The
    // table must outlive the variants made from it, since they keep its address.
    auto first = std::make_unique<PotardMappingVariant>(table.MakeVariant());
    {
        PotardMappingVariant copy(*first);
        // Unlike the built-in kinds, a custom mapping is shared by its copies. This copy's
        // destruction must leave the table usable for first.
        EXPECT_EQ(copy.mMappingPtr, &table);
    }
    EXPECT_EQ(first->mType, PotardMappingVariant::kCustom);
    EXPECT_FLOAT_EQ(first->PositionToValue(0.75f), 55.0f);
    first.reset(); // must not delete the table
    EXPECT_FLOAT_EQ(table.Map(1.0f), 100.0f);
}

// The table mappings turn the value into an index: NaN and infinities from a
// host must land on the table's ends, not on an undefined conversion.
TEST(PotardMapping, TableMappingsTakeNaNAndInfinity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<const char*, std::shared_ptr<IPotardMapping>>> kinds = {
        {"env", std::make_shared<EnveloppeTimeMapping>()},
        {"mixer", std::make_shared<MixerTimeMapping>()},
        {"table", std::make_shared<TablePotardMapping>(std::vector<float>{0.0f, 10.0f, 100.0f})},
    };
    for (const auto& [label, mapping] : kinds)
    {
        // The ends are taken from the mapping itself, so the comparisons below can be exact for
        // each kind.
        const float low = mapping->Map(0.0f);
        const float high = mapping->Map(1.0f);
        EXPECT_EQ(mapping->Map(nan), low) << label;
        EXPECT_EQ(mapping->Map(-inf), low) << label;
        EXPECT_EQ(mapping->Map(inf), high) << label;
        // The special values fill the first group of four and 0.5 is left for the tail, so here
        // they go through the grouped path, while the Map calls above cover single values.
        float buffer[5] = {nan, inf, -inf, nan, 0.5f};
        mapping->MapBuffer(buffer, 5);
        EXPECT_EQ(buffer[0], low) << label;
        EXPECT_EQ(buffer[1], high) << label;
        EXPECT_EQ(buffer[3], low) << label;
    }
}
