// The reference pitch a musician keeps across sounds: set from the console,
// kept in the preferences, and played by a new instance's engines from their
// first block.

#include "ControllerFixture.h"
#include "../Support/ErrorLogCapture.h"

#include "Console/RemoteController.h"
#include "Preset/PresetData.h"
#include "VST3/PresetManager.h"
#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

constexpr double kRefPitchRate = 48000.;
// RenderNote plays C4, nine semitones under the reference A4.
double RefPitchC4Period(double referenceHz)
{
    return kRefPitchRate / (referenceHz * std::exp2(-9. / 12.));
}

// The lag, with its sub-sample part, at which the rendered note best matches
// itself (its period), searched between minLag and maxLag.
double RefPitchPeriodOf(const std::vector<float>& s, size_t from, size_t count, int minLag, int maxLag)
{
    std::vector<double> score(static_cast<size_t>(maxLag + 2), 0.);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double cross = 0., a = 0., b = 0.;
        for (size_t i = from; i < from + count; ++i)
        {
            const double x = s[i], y = s[i + static_cast<size_t>(lag)];
            cross += x * y;
            a += x * x;
            b += y * y;
        }
        score[static_cast<size_t>(lag)] = a > 0. && b > 0. ? cross / std::sqrt(a * b) : 0.;
    }
    int best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (score[static_cast<size_t>(lag)] > score[static_cast<size_t>(best)])
            best = lag;
    const double l = score[static_cast<size_t>(best - 1)], m = score[static_cast<size_t>(best)],
                 r = score[static_cast<size_t>(best + 1)];
    const double bend = l - 2. * m + r;
    return best + (bend < 0. ? 0.5 * (l - r) / bend : 0.);
}

double RefPitchPlayedPeriod(BaseController& c)
{
    const std::vector<float> played = RenderNote(c);
    EXPECT_GE(played.size(), 4500u);
    if (played.size() < 4500u)
        return 0.;
    return RefPitchPeriodOf(played, 1024, 3072, 150, 230);
}

std::string RefPitchServerName()
{
    static std::atomic<int> counter{0};
    return "reference-pitch." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// The engine's value of a parameter of the given slot, normalized.
float RefPitchEngineValue(BaseController& c, uint32_t slot, const std::string& name)
{
    uint32_t id = 0;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << slot;
    const ParamDescriptor& d = c.GetParamDescProxy().GetDescriptor(id);
    EXPECT_NE(d.mEngineParamId, kUnsetIndex) << slot;
    PlugInHandler* engine = c.GetPlugInsManager()->GetActiveHandler(slot);
    EXPECT_NE(engine, nullptr) << slot;
    float held = -1.f;
    if (engine != nullptr)
    {
        EXPECT_TRUE(engine->GetParameterValue(d.mEngineParamId, &held)) << slot;
    }
    return held;
}

// A two-part sound: the FM voice in part 1, the demo's own in part 2.
Quarvin::JuceQuarvinLib::PresetData RefPitchFmInPartOne()
{
    namespace J = Quarvin::JuceQuarvinLib;
    J::PresetData preset;
    preset.mId.mInstrumentId = 60;
    preset.mId.mName = "Tuned Layer";
    preset.mId.mPackName = "Tests";
    for (const int32_t instrument : {7, 6})
    {
        J::PresetDataId part;
        part.mInstrumentId = instrument;
        part.mName = "Part of Tuned Layer";
        preset.mChildren.push_back(part);
    }
    return preset;
}

struct RefPitchPrefsRemoved
{
    std::filesystem::path path = SettingsFolder() / "plugin.pref.xml";
    RefPitchPrefsRemoved() { Remove(); }
    ~RefPitchPrefsRemoved() { Remove(); }
    void Remove() const
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

} // namespace

TEST(ReferencePitchPreference, ANewInstancePlaysAtTheSavedPitchFromItsFirstBlock)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    const RefPitchPrefsRemoved prefs;
    {
        ControllerPtr tuned = MakeController();
        EXPECT_NEAR(RefPitchPlayedPeriod(*tuned), RefPitchC4Period(440.), 1.5) << "A4 at 440 Hz without a preference";
        auto console = std::make_unique<RemoteController>(tuned.get(), RefPitchServerName());
        {
            ScopedMessageThreadAccess access;
            const std::string reply = console->ExecuteCommand("set \"Reference Pitch\" 415");
            ASSERT_EQ(reply.rfind("Error", 0), std::string::npos) << reply;
        }
        console.reset();
        tuned->terminate();
    }
    std::ifstream file(prefs.path);
    const std::string saved((std::istreambuf_iterator<char>(file)), {});
    ASSERT_NE(saved.find("Reference Pitch"), std::string::npos) << saved;

    ControllerPtr next = MakeController();
    uint32_t id = 0;
    ASSERT_TRUE(next->GetParamDescProxy().FindParamId(0, "Reference Pitch", id));
    EXPECT_NEAR(next->GetParamValue(id), 0.f, 1e-6f);
    // The main engine names notes by it; the parts' engines tune to it.
    for (uint32_t slot = 0; slot <= 2; ++slot)
        EXPECT_NEAR(RefPitchEngineValue(*next, slot, "Reference Pitch"), 0.f, 1e-6f) << slot;
    EXPECT_NEAR(RefPitchPlayedPeriod(*next), RefPitchC4Period(415.), 1.5) << "A4 at 415 Hz";
    next->terminate();
}

// Moved on its widget, the setting is in the preference file at once: an
// instance that never reaches terminate (a host that crashes or is killed)
// keeps it for the next one.
TEST(ReferencePitchPreference, AWidgetEditIsInThePreferenceFileBeforeTheInstanceEnds)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    const RefPitchPrefsRemoved prefs;
    ControllerPtr c = MakeController();
    uint32_t id = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Reference Pitch", id));
    ErrorLogCapture log({"parameters"}, "info");
    {
        ScopedMessageThreadAccess access;
        const int32_t source = c->NewSourceId();
        c->BeginEdit(source, id);
        EXPECT_TRUE(c->PerformEdit(source, id, ParamValue(1.f)));
        c->EndEdit(source, id);
    }
    // No host parameter: the edit's line is the one of its way to the engines.
    EXPECT_TRUE(log.Logged("Controller::pushToProcessQueue (Reference Pitch = 1)\n")) << log.Text();

    std::ifstream file(prefs.path);
    const std::string saved((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(saved.find("<param name=\"Reference Pitch\" value=\"1.000000\"/>"), std::string::npos) << saved;
    c->terminate();
}

// Moved while the instance runs, the setting reaches the main engine and both
// parts' engines at once, and a part that changes its instrument afterwards
// plays at it too.
TEST(ReferencePitchPreference, AChangeReachesEveryEngineAndAPartLoadedLater)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    const RefPitchPrefsRemoved prefs;
    ControllerPtr c = MakeController();
    auto console = std::make_unique<RemoteController>(c.get(), RefPitchServerName());
    ScopedMessageThreadAccess access;
    const std::string reply = console->ExecuteCommand("set \"Reference Pitch\" 466");
    ASSERT_EQ(reply.rfind("Error", 0), std::string::npos) << reply;
    for (uint32_t slot = 0; slot <= 2; ++slot)
        EXPECT_NEAR(RefPitchEngineValue(*c, slot, "Reference Pitch"), 1.f, 1e-6f) << slot;

    c->GetPluginPresetManager()->Load(RefPitchFmInPartOne(), 0);
    ASSERT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    EXPECT_NEAR(RefPitchEngineValue(*c, 1, "Reference Pitch"), 1.f, 1e-6f) << "the FM voice";
    EXPECT_NEAR(RefPitchEngineValue(*c, 2, "Reference Pitch"), 1.f, 1e-6f);
    console.reset();
    c->terminate();
}
