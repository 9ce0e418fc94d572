#include "ControllerFixture.h"

#include "Preset/PresetArchive.h"
#include "VST3/ControllerTables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace ControllerStateTestLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

TEST(ControllerState, RestoredIntoANewInstanceGivesTheSameValues)
{
    ControllerPtr a = MakeController();
    const uint32_t id = FindPresetFloatParam(*a);
    ASSERT_NE(id, kInvalidParamId);
    const double edited = a->getParamNormalized(id) > 0.5 ? 0.125 : 0.875;
    ASSERT_EQ(a->setParamNormalized(id, edited), kResultOk);
    const std::string saved = StateOf(*a);
    ASSERT_FALSE(saved.empty());

    ControllerPtr b = MakeController();
    ASSERT_NE(b->getParamNormalized(id), edited);
    ASSERT_EQ(SetStateFrom(*b, saved), kResultOk);
    EXPECT_NEAR(b->getParamNormalized(id), edited, 1e-6);
    EXPECT_EQ(StateOf(*b), saved);
    EXPECT_FALSE(b->IsApplyingState());
}

TEST(ControllerState, BadStatesAreRefusedAndChangeNothing)
{
    ControllerPtr c = MakeController();
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_EQ(c->setParamNormalized(id, 0.3), kResultOk);
    const std::string good = StateOf(*c);
    ASSERT_GT(good.size(), 40u);

    std::mt19937 random(7);
    std::string noise(good.size(), '\0');
    for (char& ch : noise)
        ch = static_cast<char>(random());
    std::string wrongVersion = good;
    const auto at = wrongVersion.find("serialization::archive");
    ASSERT_NE(at, std::string::npos);
    const auto versionAt = wrongVersion.find_first_of("0123456789", at + 22);
    wrongVersion.replace(versionAt, wrongVersion.find(' ', versionAt) - versionAt, "99");

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"random", noise},
        {"wrong archive version", wrongVersion},
        {"oversized", good + std::string(Quarvin::JuceQuarvinLib::kMaxArchiveSize, ' ')},
    };
    for (const auto& [name, bytes] : cases)
    {
        EXPECT_EQ(SetStateFrom(*c, bytes), kResultFalse) << name;
        EXPECT_NEAR(c->getParamNormalized(id), 0.3, 1e-6) << name;
    }
    // An empty stream (a new instance in many hosts) is accepted and changes nothing.
    SetStateFrom(*c, "");
    EXPECT_NEAR(c->getParamNormalized(id), 0.3, 1e-6);
}

} // namespace

namespace
{

// What the "Hardware Display" parameter holds: the text a hardware
// controller's lcd action sends to its display.
std::string HardwareDisplayText(TestController& c)
{
    const int32_t id = c.mSpecialParamIds.mReservedInternal[0][kReservedHardwareDisplay];
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    if (id == -1 || !c.GetInternalParamData(static_cast<uint32_t>(id), size, data) || data == nullptr)
        return "(no display)";
    const std::string held(reinterpret_cast<const char*>(data), size);
    return held.substr(0, held.find('\0'));
}

struct DisplayWatch : IParamListener
{
    void OnParamChanged(uint32_t, const ParamValue& value, ParamChangeOrigin) override
    {
        if (value.IsData() && value.GetData() != nullptr)
        {
            const std::string held(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
            texts.push_back(held.substr(0, held.find('\0')));
        }
    }
    std::vector<std::string> texts;
};

} // namespace

// The host's state names its preset on the hardware display; terminate
// leaves the display empty.
TEST(ControllerState, AStateShowsItsPresetOnTheHardwareDisplayAndTerminateClearsIt)
{
    ControllerPtr a = MakeController();
    const std::string saved = StateOf(*a);

    ControllerPtr b = MakeController();
    ASSERT_EQ(SetStateFrom(*b, saved), kResultOk);
    // The name a state's preset carries.
    const std::string name = b->GetPresetManager()->GetState().mPresetData.mId.mName;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(HardwareDisplayText(*b), ("Preset:\n" + name).substr(0, 32));

    const int32_t id = b->mSpecialParamIds.mReservedInternal[0][kReservedHardwareDisplay];
    ASSERT_NE(id, -1);
    DisplayWatch watch;
    b->FindParameter(static_cast<uint32_t>(id))->AddListener(&watch);
    EXPECT_EQ(b->terminate(), kResultOk);
    ASSERT_FALSE(watch.texts.empty());
    EXPECT_EQ(watch.texts.front(), "");
}

// A state brings back the hardware controller it was saved with: its MIDI
// configuration and the "MIDI Controller" choice.
TEST(ControllerState, AStateMakesItsHardwareControllerCurrent)
{
    ControllerPtr a = MakeController();
    const int32_t listId = a->mSpecialParamIds.mReservedInternal[0][kReservedMidiController];
    ASSERT_NE(listId, -1);
    BaseParameter* list = a->FindParameter(static_cast<uint32_t>(listId));
    ASSERT_NE(list, nullptr);
    const auto items = list->GetItems();
    if (items.size() < 2)
        GTEST_SKIP() << "the demo knows one hardware controller";
    ControllerPtr b = MakeController();
    ScopedMessageThreadAccess access;
    const std::string before = b->GetCurrentControllerMIDIConfigName();
    // The other controller than the one a new instance starts with (the
    // list names the default controller first, then every definition).
    const auto other = std::find_if(items.begin(), items.end(), [&](const std::string& n) { return n != before; });
    ASSERT_NE(other, items.end());
    const auto chosen = static_cast<std::size_t>(other - items.begin());
    const float value = static_cast<float>(chosen) / static_cast<float>(items.size() - 1);
    a->PerformEdit(kOriginInternal, static_cast<uint32_t>(listId), ParamValue(value));
    const std::string wanted = a->GetCurrentControllerMIDIConfigName();
    ASSERT_NE(wanted, before);

    ASSERT_EQ(SetStateFrom(*b, StateOf(*a)), kResultOk);
    EXPECT_EQ(b->GetCurrentControllerMIDIConfigName(), wanted);
    EXPECT_NEAR(b->GetParamValue(static_cast<uint32_t>(listId)), value, 1e-6);
}
} // namespace ControllerStateTestLocal

namespace ControllerStateTestLocal
{
namespace
{

// A part parameter of the demo, by name, and what its file's attributes make
// the controller do with it when the sound is saved and loaded.
struct PartAttributeCase
{
    const char* test;
    const char* param;
    std::function<void(TestController&, uint32_t id)> check;
};

void PrintTo(const PartAttributeCase& c, std::ostream* os)
{
    *os << c.test;
}

float ValueOf(TestController& c, uint32_t id)
{
    return c.FindParameterQuiet(id)->GetValue().GetFloat();
}

// The sound a new instance starts on, as the browser reads it: it holds
// only the model, at its default, so every parameter takes its default.
Quarvin::JuceQuarvinLib::PresetData StartingPreset()
{
    Quarvin::JuceQuarvinLib::PresetData preset;
    std::ifstream in(std::filesystem::path(SOLVANE_RESOURCES_DIR).parent_path() / "presets" / "Solvane X3" / "Factory" /
                         "Essentials" / "Welcome",
                     std::ios::binary);
    EXPECT_TRUE(in.is_open());
    Quarvin::JuceQuarvinLib::ReadPresetDataFromStream(in, preset);
    return preset;
}

// Whether a state holds a value under that key (written as its length and its text).
bool Holds(const std::string& state, const std::string& key)
{
    return state.find(" " + std::to_string(key.size()) + " " + key + " ") != std::string::npos;
}

class DemoPartAttribute : public ::testing::TestWithParam<PartAttributeCase>
{
};

TEST_P(DemoPartAttribute, TheSavedAndLoadedSoundFollowsIt)
{
    ControllerPtr c = MakeController();
    uint32_t id = kInvalidParamId;
    if (c->GetSlot(1).mInstrumentName.empty() || !c->GetParamDescProxy().FindParamId(1, GetParam().param, id))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    GetParam().check(*c, id);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoPartAttribute,
    ::testing::Values(
        // The upper harmonics are saved only when raised: a plain sine's
        // state carries none of them; a raised one comes back in a new
        // instance, and lowered again it is left out again.
        PartAttributeCase{"HarmonicsSavedOnlyWhenRaised", "harm_3",
                          [](TestController& c, uint32_t id) {
                              const std::string plain = StateOf(c);
                              EXPECT_FALSE(Holds(plain, "_Slot1_harm_3")) << "a harmonic at its default";
                              EXPECT_TRUE(Holds(plain, "_Slot1_harm_1")) << "the fundamental is always saved";
                              ASSERT_TRUE(c.PerformEdit(kOriginInternal, id, ParamValue(0.5f)));
                              const std::string raised = StateOf(c);
                              EXPECT_TRUE(Holds(raised, "_Slot1_harm_3"));
                              ControllerPtr other = MakeController();
                              ASSERT_EQ(SetStateFrom(*other, raised), kResultOk);
                              EXPECT_FLOAT_EQ(ValueOf(*other, id), 0.5f);
                              ASSERT_EQ(SetStateFrom(*other, plain), kResultOk);
                              EXPECT_FLOAT_EQ(ValueOf(*other, id), 0.0f) << "left out, it loads as its default";
                              ASSERT_TRUE(c.PerformEdit(kOriginInternal, id, ParamValue(0.0f)));
                              EXPECT_FALSE(Holds(StateOf(c), "_Slot1_harm_3"));
                          }},
        // A running roll is not kept with a sound: a sound's load turns it
        // off, even from a preset that holds it on. The host's own state
        // brings it back as it was, as every value.
        PartAttributeCase{"RollTurnedOffByEachSoundLoad", "roll_on",
                          [](TestController& c, uint32_t id) {
                              ASSERT_EQ(c.setParamNormalized(id, 1.0), kResultOk);
                              ASSERT_FLOAT_EQ(ValueOf(c, id), 1.0f);
                              const std::string running = StateOf(c);
                              EXPECT_TRUE(Holds(running, "_Slot1_roll_on")) << "the host's state keeps it";
                              ControllerPtr other = MakeController();
                              ASSERT_EQ(SetStateFrom(*other, running), kResultOk);
                              EXPECT_FLOAT_EQ(ValueOf(*other, id), 1.0f);
                              Quarvin::JuceQuarvinLib::PresetData preset = StartingPreset();
                              preset.mValues["_Slot1_roll_on"] = 1.0f;
                              ASSERT_TRUE(c.GetPresetManager()->Load(preset, 0));
                              EXPECT_FLOAT_EQ(ValueOf(c, id), 0.0f) << "a preset holding it on";
                          }},
        // The key zone's root defaults to middle C, worked out from the
        // file's constants: a new part plays middle C on key 60.
        PartAttributeCase{"KeyRootDefaultsToMiddleC", "key_root", [](TestController& c, uint32_t id) {
                              EXPECT_FLOAT_EQ(ValueOf(c, id), 60.0f / 127.0f);
                              EXPECT_FLOAT_EQ(c.GetParamDescProxy().GetDescriptor(id).mDefaultValue.GetFloat(),
                                              60.0f / 127.0f);
                              const Quarvin::JuceQuarvinLib::PresetData preset = StartingPreset();
                              ASSERT_TRUE(c.PerformEdit(kOriginInternal, id, ParamValue(0.25f)));
                              ASSERT_TRUE(c.setStateFromPresetData(preset, false));
                              EXPECT_FLOAT_EQ(ValueOf(c, id), 60.0f / 127.0f) << "a sound without it sets it back";
                          }}),
    [](const ::testing::TestParamInfo<PartAttributeCase>& info) { return std::string(info.param.test); });

} // namespace
} // namespace ControllerStateTestLocal
