// Touching the start of every channel run: the audio thread then writes
// there without a page fault, the touched span reads as zero, and the pages
// past it stay off the resident set.
#include "QuarvinProcessor/ZeroPagedArray.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <vector>

namespace ZeroPagedArrayTestsLocal
{

using Quarvin::WrapperLib::ZeroPagedArray;

long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

constexpr size_t kPage = 4096;

bool Resident(const void* at)
{
    unsigned char in = 0;
    const auto page = reinterpret_cast<std::uintptr_t>(at) & ~(kPage - 1);
    return mincore(reinterpret_cast<void*>(page), kPage, &in) == 0 && (in & 1) != 0;
}

TEST(ZeroPagedArrayRuns, TouchedSpansTakeNoFaultReadZeroAndLeaveTheRestOut)
{
    struct Case
    {
        size_t from, to;
    };
    // Runs of 4096 floats (four pages each): one page, a span crossing a
    // page boundary, three pages, a span on the third page alone, and a
    // span grown after a first touch.
    const Case cases[] = {{0, 256}, {900, 1300}, {0, 2100}, {2048, 2304}, {256, 512}};
    constexpr size_t kStride = 4096, kRuns = 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        ZeroPagedArray<float> samples(kStride * kRuns);
        if (c.from > 0 && c.from < 1024)
            samples.TouchRuns(kStride, 0, c.from);
        samples.TouchRuns(kStride, c.from, c.to);
        for (size_t run = 0; run < kRuns; ++run)
            for (size_t i = c.from; i < c.to; ++i)
                ASSERT_EQ(samples[run * kStride + i], 0.f) << "run " << run;
        const long before = ThreadMinorFaults();
        for (size_t run = 0; run < kRuns; ++run)
            for (size_t i = c.from; i < c.to; ++i)
                samples[run * kStride + i] = 1.f;
        EXPECT_EQ(ThreadMinorFaults() - before, 0);
        for (size_t run = 0; run < kRuns; ++run)
        {
            // The run's last page lies past every span above.
            EXPECT_FALSE(Resident(&samples[run * kStride + kStride - 1])) << "run " << run;
            if (c.from >= 1024)
            {
                EXPECT_FALSE(Resident(&samples[run * kStride])) << "run " << run;
            }
        }
    }
}

TEST(ZeroPages, ArraysCutFromOneMappingStartOnPagesOfTheirOwnAndStayApart)
{
    using Quarvin::WrapperLib::ZeroPages;
    // Sizes that end inside a page, so that a cut not rounded up would overlap.
    ZeroPages pages(ZeroPages::BytesFor<double>(100) + ZeroPages::BytesFor<float>(5000) +
                    ZeroPages::BytesFor<unsigned char>(1));
    ZeroPagedArray<double> a(pages, 100);
    ZeroPagedArray<float> b(pages, 5000);
    ZeroPagedArray<unsigned char> c(pages, 1);
    for (const void* start : {static_cast<const void*>(a.data()), static_cast<const void*>(b.data()),
                              static_cast<const void*>(c.data())})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % kPage, 0u);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = 1.;
    EXPECT_EQ(b[0], 0.f);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = 2.f;
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(a[a.size() - 1], 1.);
    EXPECT_THROW(ZeroPagedArray<float>(pages, 1), std::bad_alloc) << "past the mapping";
    // A released array leaves its pages mapped: they belong to the mapping.
    void* const aPages = a.data();
    a.Release();
    unsigned char in = 0;
    EXPECT_EQ(mincore(aPages, kPage, &in), 0);
}

} // namespace ZeroPagedArrayTestsLocal
