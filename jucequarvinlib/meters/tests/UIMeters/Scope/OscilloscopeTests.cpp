// The oscilloscope built from a gui file over a real stream holder: binding,
// frequencies, the drawn trace and the refused bindings.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/Scope/Oscilloscope.h"

#include "Interfaces/SpinLockedFloatBuffer.h"
#include "MetersTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;
using JuceTestSupport::Pixel;

constexpr uint32_t kStream = 10;
constexpr uint32_t kFrequencies = 11;
// At 44,100 samples a second these 20 ms are 882 samples, the block size the tests play for each
// step of the clock.
constexpr int64_t kTickNs = 20'000'000;

class OscilloscopeWidget : public ::testing::Test
{
protected:
    // Each test starts with address 0 in the stream parameter and two zero frequencies, so a scope
    // has no holder until the test stores a real address. Parameter 12 is marked as not being data
    // only after its floats are set.
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        stream.SetLength(44100.f);
        SetAddress(0);
        builder.SetFloats(kFrequencies, {0.f, 0.f});
        builder.SetFloats(12, {});
        builder.generator.params[12].isData = false;
    }
    void Build()
    {
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "scope_gui.xml", "", false)) << builder.GetLastError();
        scope = dynamic_cast<Oscilloscope*>(builder.FindWidget("Scope"));
        ASSERT_NE(scope, nullptr);
    }
    // Stores the pointer as eight raw bytes in the parameter. This alone doesn't notify the scope,
    // so the tests follow it with a generator Change on kStream.
    void SetAddress(uint64_t address)
    {
        auto& param = builder.generator.params[kStream];
        param.isData = true;
        param.data.resize(sizeof(address));
        std::memcpy(param.data.data(), &address, sizeof(address));
    }
    // What the audio thread would append over one tick.
    void Play(double frequency, int samples)
    {
        // The count in played runs on between calls, so the sine keeps its phase from block to
        // block. Restarting at 0 would cause a jump, as 882 samples are 8.82 periods of 441 Hz. A
        // frequency of 0 gives silence and still moves the count on.
        std::vector<float> block(std::size_t(samples), 0.f);
        for (auto& v : block)
            v = float(0.5 * std::sin(6.283185307179586 * frequency * double(played++) / 44100.0));
        stream.TryAppend(block.data(), uint32_t(block.size()));
    }

    // Declared before root and builder, so it is destroyed after them and the address kept in the
    // parameter stays valid as long as they live.
    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    Oscilloscope* scope = nullptr;
    uint64_t played = 0;
};

TEST_F(OscilloscopeWidget, WaitsForItsStreamThenDrawsATriggeredSine)
{
    Build();
    EXPECT_FLOAT_EQ(scope->GetZoom(), 2.0f);
    EXPECT_TRUE(scope->IsPolling());
    scope->UpdateViewFromModel(kStream);
    EXPECT_FALSE(scope->HasStream()) << "no holder yet";

    SetAddress(reinterpret_cast<uintptr_t>(&stream));
    builder.generator.Change(kStream, 0.f);
    ASSERT_TRUE(scope->HasStream());
    builder.SetFloats(kFrequencies, {441.f, 0.f});
    builder.generator.Change(kFrequencies, 0.f);
    EXPECT_EQ(scope->GetModel().Frequencies()[0], 441.f);

    // Only the starting time is real. Each step adds one tick by hand, so the eight refreshes need
    // no waiting and always cover 20 ms each.
    int64_t now = Oscilloscope::NowNs();
    for (int i = 0; i < 8; ++i)
    {
        Play(441.0, 882);
        now += kTickNs;
        scope->Refresh(now, true);
    }
    EXPECT_EQ(scope->GetModel().Window(), 100);
    // One period across the width, starting rising from the middle; zoom 2
    // takes the crests to the edges.
    const juce::Image image = scope->createComponentSnapshot(scope->getLocalBounds(), true, 1.0f);
    // Counts only pixels of exactly the trace colour, so blended edge pixels are left out. Rows
    // are gathered from the top down, which lets within take the first as the highest and the last
    // as the lowest.
    const auto traceRows = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            if (Pixel(image, x, y) == Oscilloscope::kTraceColour)
                rows.push_back(y);
        return rows;
    };
    const auto within = [&](int x, int top, int bottom) {
        const auto rows = traceRows(x);
        return !rows.empty() && rows.front() >= top && rows.back() <= bottom;
    };
    // With the period of 100 samples across the width, x = 50, 100 and 150 are a quarter, a half
    // and three quarters of it: crest, middle and trough. At x = 2 the sine has risen by about
    // three rows, hence the range just above the middle.
    EXPECT_TRUE(within(2, 44, 51)) << ::testing::PrintToString(traceRows(2));
    EXPECT_TRUE(within(50, 0, 3)) << ::testing::PrintToString(traceRows(50));
    EXPECT_TRUE(within(100, 46, 54)) << ::testing::PrintToString(traceRows(100));
    EXPECT_TRUE(within(150, 96, 99)) << ::testing::PrintToString(traceRows(150));
}

TEST_F(OscilloscopeWidget, StopsRefreshingOnceQuietAndANoteStartsItWithFreshSamples)
{
    Build();
    SetAddress(reinterpret_cast<uintptr_t>(&stream));
    builder.generator.Change(kStream, 0.f);
    ASSERT_TRUE(scope->HasStream());
    const auto playNote = [&](float hz) {
        builder.SetFloats(kFrequencies, {hz, 0.f});
        builder.generator.Change(kFrequencies, 0.f);
    };
    playNote(441.f);
    int64_t now = Oscilloscope::NowNs();
    const auto tick = [&](double hz) {
        Play(hz, 882);
        now += kTickNs;
        scope->Refresh(now, true);
    };
    for (int i = 0; i < 8; ++i)
        tick(441.0);
    EXPECT_TRUE(scope->isTimerRunning());

    // Released: the tail still sounds, then silence is drawn flat once.
    playNote(0.f);
    tick(441.0);
    EXPECT_TRUE(scope->isTimerRunning()) << "the tail is still shown";
    int ticks = 0;
    // The limit of 20 ends the loop even if the timer never stops; the check on six ticks below
    // then fails instead of the test hanging.
    while (scope->isTimerRunning() && ticks < 20)
    {
        tick(0.0);
        ++ticks;
    }
    EXPECT_FALSE(scope->isTimerRunning());
    EXPECT_LE(ticks, 6);
    for (float column : scope->GetModel().Columns())
        ASSERT_EQ(column, 0.f);

    // Quiet for a while: the ring fills with silence the scope never reads.
    for (int i = 0; i < 20; ++i)
        Play(0.0, 882);
    playNote(441.f);
    EXPECT_TRUE(scope->isTimerRunning());
    for (int i = 0; i < 3; ++i)
        tick(441.0);
    // What was read is the new note, not the stale silence before it.
    const auto& columns = scope->GetModel().Columns();
    // The 20 silent blocks hold 17,640 samples, far more than the 2,646 of three ticks. Reading
    // them first would leave the columns at zero, while the new note peaks at 0.5.
    EXPECT_GT(*std::max_element(columns.begin(), columns.end()), 0.4f);
}

// Binding a stream starts the timer even with both frequencies at 0. Here nothing is ever
// appended, so the scope has to give up from the passing ticks alone, within six of them or 120
// ms.
TEST_F(OscilloscopeWidget, StopsRefreshingWhenNoSampleArrives)
{
    Build();
    SetAddress(reinterpret_cast<uintptr_t>(&stream));
    builder.generator.Change(kStream, 0.f);
    ASSERT_TRUE(scope->isTimerRunning());
    int64_t now = Oscilloscope::NowNs();
    int ticks = 0;
    while (scope->isTimerRunning() && ticks < 20)
    {
        now += kTickNs;
        scope->Refresh(now, true);
        ++ticks;
    }
    EXPECT_FALSE(scope->isTimerRunning()) << "a host that processes nothing";
    EXPECT_LE(ticks, 6);
}

TEST_F(OscilloscopeWidget, RefusesBindingsWithoutDataFrequencies)
{
    // BuildUI has to return false and also leave the reason in GetLastError, so matching part of
    // the text shows that the build failed for the expected cause.
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "bad_scope_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("frequencies data is not a data"), std::string::npos)
        << builder.GetLastError();
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "lone_scope_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("Lone: an oscilloscope binds"), std::string::npos) << builder.GetLastError();
}

}  // namespace
