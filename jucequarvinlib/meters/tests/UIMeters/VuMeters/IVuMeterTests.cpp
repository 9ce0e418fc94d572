// Level meters tick only while their level or peak still moves: at rest no
// timer runs, a new value starts the ticks, and they stop once the meter
// has fallen back to the value.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/VuMeters/FallingVuMeter.h"
#include "UIMeters/VuMeters/IVuMeter.h"

#include "MetersTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace IVuMeterTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;

constexpr uint32_t kLevel = 1;

struct RestCase
{
    const char* file;
    const char* meter;
    // Ticks to rest with a full-scale value held, and the level shown then.
    int heldTicks;
    float heldLevel;
    // Ticks to rest once the value went back to zero.
    int fallTicks;
};

void PrintTo(const RestCase& c, std::ostream* os)
{
    *os << c.meter;
}

class MeterAtRest : public ::testing::TestWithParam<RestCase>
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + GetParam().file, "", false)) << builder.GetLastError();
        widget = builder.FindWidget(GetParam().meter);
        timer = dynamic_cast<ClockedTimer*>(widget);
        ASSERT_NE(timer, nullptr);
    }
    // Ticks as the timer would while it runs; how many ran.
    int TickUntilStopped(int limit)
    {
        int ticks = 0;
        while (timer->isTimerRunning() && ticks < limit)
        {
            timer->timerCallback();
            ++ticks;
        }
        return ticks;
    }
    float Level() const
    {
        if (auto* falling = dynamic_cast<FallingVuMeter*>(widget))
            return falling->GetLevel();
        return dynamic_cast<IVuMeter*>(widget)->GetLevel();
    }

    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    SmartComponent* widget = nullptr;
    ClockedTimer* timer = nullptr;
};

TEST_P(MeterAtRest, NoTimerAtRestAValueStartsItAndItStopsAfterTheFallBack)
{
    // Built at rest: at most a tick or two to find out.
    EXPECT_LE(TickUntilStopped(1000), 2);
    EXPECT_FALSE(timer->isTimerRunning());

    builder.generator.Change(kLevel, 1.0f);
    EXPECT_TRUE(timer->isTimerRunning());
    // The whole movement is shown, tick by tick, then nothing more.
    int ticks = TickUntilStopped(1000);
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_GE(ticks, GetParam().heldTicks);
    EXPECT_LE(ticks, GetParam().heldTicks + 2);
    EXPECT_NEAR(Level(), GetParam().heldLevel, 1e-4f);

    builder.generator.Change(kLevel, 0.0f);
    EXPECT_TRUE(timer->isTimerRunning());
    ticks = TickUntilStopped(1000);
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_GE(ticks, GetParam().fallTicks);
    EXPECT_LE(ticks, GetParam().fallTicks + 2);
    EXPECT_NEAR(Level(), 0.0f, 1e-4f);
}

// Soft meter "Ballistic" and picture meter "Segments" (defaults): the level
// rises at once and rests; back at zero it falls in 400 ms (10 ticks) while
// the peak holds 400 ms and then falls in 400 ms (20 ticks). Falling meter
// "Bar" shows a held value a tick's fall below it (each tick finds the value
// above the level again) and falls to zero in 400 ms once it goes; "Peaky"
// smooths towards its value, a fifth of the way each tick, until the steps
// are too small to show (45 ticks from full scale).
INSTANTIATE_TEST_SUITE_P(Meters, MeterAtRest,
                         ::testing::Values(RestCase{"meters_gui.xml", "Ballistic", 1, 1.0f, 20},
                                           RestCase{"image_meters_gui.xml", "Segments", 1, 1.0f, 20},
                                           RestCase{"falling_meters_gui.xml", "Bar", 1, 0.9f, 9},
                                           RestCase{"falling_meters_gui.xml", "Peaky", 11, 1.0f, 45}));

}  // namespace

} // namespace IVuMeterTestsLocal
