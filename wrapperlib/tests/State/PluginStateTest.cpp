/*
 * Checks how plug-in state is saved to text and restored, with a real PluginState between a fake
 * controller, a fake preset manager and in-memory streams. A test builds a descriptor table with
 * MakeTable, makes an Instance on it, then pushes bytes in with SetState or pulls them out with
 * GetState. Incoming bytes are parsed first, and only an accepted state reaches the callback,
 * which counts it and applies it through the preset manager to the controller. A refused state
 * must therefore leave both the count and the parameter values as they were.
 */
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetParamWrapper.h"
#include "StateTestFixtures.h"
#include "VST3/PluginState.h"

#include <gtest/gtest.h>

#include <random>

using namespace Quarvin::WrapperLib;
using Quarvin::JuceQuarvinLib::PresetData;
using StateTest::TestStream;

namespace
{

// One plug-in instance as far as the state goes: a descriptor table, the
// parameters, a preset manager with its wrapper, and the state object.
struct Instance
{
    explicit Instance(int32_t table) : proxy(kNbProcessorSlots)
    {
        // Slot 0 is bound to the table, and the ids below are made for slot 0 too, so tests
        // address a parameter as MakeParamId(0, index, internal).
        proxy.SetInstrumentIndexForSlot(0, table);
        auto& descriptors = InstrumentParamDescArray::GetInstance()->At(static_cast<size_t>(table));
        uint32_t index = 0;
        for (const ParamDescriptor& d : descriptors.mVstParamDescriptors)
            controller.Add(MakeParamId(0, index++, false), d.mName, d.mDefaultValue);
        // Numbering restarts for the internal list. Its ids stay apart from the first list through
        // the last argument of MakeParamId: Cutoff is (0, 0, false) and Pattern is (0, 0, true).
        index = 0;
        for (const ParamDescriptor& d : descriptors.mInternalParamDescriptors)
            controller.Add(MakeParamId(0, index++, true), d.mName, d.mDefaultValue);
        presets.SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(controller, proxy));
        presets.SetStateFlags(&applying, nullptr);
        // Makes the fake's Load go on to the real IPresetManager::Load. Without it a load would
        // only be recorded and no value would reach the controller.
        presets.mApplyThrough = true;
    }

    // Wraps the bytes in a fresh stream, so reading starts at position 0. The callback runs only
    // when PluginState hands over a state, which lets a test compare `applied` before and after to
    // tell a refusal or a skip from an applied state.
    Steinberg::tresult SetState(const std::string& bytes, bool aax = false)
    {
        TestStream stream(bytes);
        return state.SetState(&stream, aax, [this](PresetData data) {
            ++applied;
            PluginState::ApplyState(data, true, presets, true, applying);
        });
    }
    std::string GetState()
    {
        TestStream stream;
        EXPECT_EQ(state.GetState(&stream, presets), Steinberg::kResultOk);
        return stream.mBytes;
    }

    // The wrapper given to presets is built on controller and proxy. Both are declared before
    // presets, so they are destroyed after it.
    InstrumentParamDescProxy proxy;
    StateTest::FakeController controller;
    StateTest::FakePresetManager presets;
    PluginState state;
    std::atomic<bool> applying{false};
    int applied = 0;
};

// Appends a fresh table to the process-wide array and returns its index. Tables of earlier tests
// stay in place, so with two tables present the next call returns 2 and grows the array to 3.
int32_t MakeTable()
{
    auto* array = InstrumentParamDescArray::GetInstance();
    const size_t index = array->GetNbInstrumentParamDesc();
    array->Resize(index + 1);
    // Taken after Resize, since the element at this index does not exist before it.
    InstrumentParamDesc& table = array->At(index);
    auto add = [](std::vector<ParamDescriptor>& list, const std::string& name, ParamValue value, uint64_t flags) {
        ParamDescriptor d;
        d.mName = name;
        d.mDefaultValue = value;
        d.mFlags = flags;
        list.push_back(d);
    };
    add(table.mVstParamDescriptors, "Cutoff", ParamValue(0.5f), kDefaultDescriptorFlags);
    // With kOptimizeSave the value is left out of a saved state while it equals the default, here
    // 0.8. Loading must then read its absence as "back to 0.8".
    add(table.mVstParamDescriptors, "Volume", ParamValue(0.8f), kDefaultDescriptorFlags | kOptimizeSave);
    add(table.mVstParamDescriptors, "Meter", ParamValue(0.f), kSavedInPreset);  // not in the state
    add(table.mInternalParamDescriptors, "Pattern", ParamValue("abcd", 4), kDefaultDescriptorFlags);
    return static_cast<int32_t>(index);
}

}  // namespace

TEST(PluginState, SavedStateRestoresIntoANewInstance)
{
    const int32_t table = MakeTable();
    Instance first(table);
    // Moves Cutoff, Meter and Pattern away from their defaults and leaves Volume at 0.8. This
    // gives one case each for a stored value, a value outside the state, a stored string and an
    // omitted default.
    first.controller.performEdit(kOriginInternal, MakeParamId(0, 0, false), ParamValue(0.125f));
    first.controller.performEdit(kOriginInternal, MakeParamId(0, 2, false), ParamValue(0.9f));
    first.controller.performEdit(kOriginInternal, MakeParamId(0, 0, true), ParamValue("wxyz", 4));
    first.presets.GetState().mModified = true;
    const std::string saved = first.GetState();

    PresetData written;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(saved, written);
    EXPECT_EQ(written.mId.mName, "STATE");
    EXPECT_EQ(written.mId.mPackName, "STATE");
    EXPECT_EQ(written.mValues.count("Cutoff"), 1u);
    EXPECT_EQ(written.mValues.count("Volume"), 0u);  // at its default, not stored
    EXPECT_EQ(written.mValues.count("Meter"), 0u);
    EXPECT_EQ(written.mStringValues.at(kStateModifiedKey), "1");

    Instance second(table);
    // Volume starts at 0.1 here, so the 0.8 expected below can only come from the load resetting a
    // value the state does not mention.
    second.controller.performEdit(kOriginInternal, MakeParamId(0, 1, false), ParamValue(0.1f));
    ASSERT_EQ(second.SetState(saved), Steinberg::kResultOk);
    EXPECT_EQ(second.applied, 1);
    EXPECT_EQ(second.controller.Value(MakeParamId(0, 0, false)), 0.125f);
    EXPECT_EQ(second.controller.Value(MakeParamId(0, 1, false)), 0.8f);  // missing: back to its default
    EXPECT_EQ(second.controller.Value(MakeParamId(0, 2, false)), 0.f);   // not a state parameter
    const ParamValue& pattern = second.controller.GetParamInterface(MakeParamId(0, 0, true))->GetValue();
    EXPECT_EQ(pattern, ParamValue("wxyz", 4));
    EXPECT_EQ(second.controller.mEdits.back().origin, kOriginState);
    EXPECT_TRUE(second.presets.GetState().mModified);
    EXPECT_FALSE(second.applying.load());
    // Saving again must give the same bytes, which also covers the modified mark and the order in
    // which values are written.
    EXPECT_EQ(second.GetState(), saved);
}

TEST(PluginState, BadStatesAreRefusedAndChangeNothing)
{
    const int32_t table = MakeTable();
    Instance instance(table);
    PresetData good;
    good.mId.mName = good.mId.mPackName = "Good";
    // 0.25 differs from the default of 0.5, so a bad state that reset the parameters would be
    // noticed as well as one that wrote new values.
    good.mValues["Cutoff"] = 0.25f;
    const std::string valid = Quarvin::JuceQuarvinLib::WritePresetDataToString(good);
    ASSERT_EQ(instance.SetState(valid), Steinberg::kResultOk);
    ASSERT_EQ(instance.controller.Value(MakeParamId(0, 0, false)), 0.25f);

    // A fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string newer = valid;
    // If the searched text is not there, find returns npos and replace throws std::out_of_range. A
    // change of the written format thus fails the test instead of leaving a valid state in the
    // list of bad ones.
    newer.replace(newer.find(" 10 "), 4, " 11 ");
    std::string tooHigh = valid;
    tooHigh.replace(tooHigh.find(" 10 0 7 "), 8, " 10 0 10 ");

    for (const std::string& bad : {valid.substr(0, valid.size() / 2), noise, newer, tooHigh, std::string("22 x")})
    {
        EXPECT_EQ(instance.SetState(bad), Steinberg::kResultFalse);
        EXPECT_EQ(instance.applied, 1);
        // The pending state must survive too: a refused state may not replace the last good one
        // even where nothing was applied.
        EXPECT_EQ(instance.state.GetPendingState().mId.mName, "Good");
        EXPECT_EQ(instance.controller.Value(MakeParamId(0, 0, false)), 0.25f);
    }

    // A stream that claims more than any state may hold is refused unread.
    TestStream huge(valid);
    // The stream reports 2^40 bytes when sought to its end, though it holds only the short valid
    // text. The refusal has to come from the size alone, as the content would parse.
    huge.mClaimedSize = int64_t(1) << 40;
    EXPECT_EQ(instance.state.SetState(&huge, false, [](PresetData) { FAIL(); }), Steinberg::kResultFalse);

    // An empty stream is refused too; no stream at all is nothing to do.
    EXPECT_EQ(instance.SetState(""), Steinberg::kResultFalse);
    // The empty callback is fine here because without a stream there is nothing to hand over.
    EXPECT_EQ(instance.state.SetState(nullptr, false, {}), Steinberg::kResultOk);
    EXPECT_EQ(instance.applied, 1);
}

TEST(PluginState, HostSpecificPaths)
{
    const int32_t table = MakeTable();
    Instance instance(table);
    PresetData preset;
    preset.mId.mName = preset.mId.mPackName = "P";
    preset.mValues["Cutoff"] = 0.3f;
    const std::string text = Quarvin::JuceQuarvinLib::WritePresetDataToString(preset);

    // The AAX wrapper sends every state twice: the first of each pair is skipped.
    EXPECT_EQ(instance.SetState(text, true), Steinberg::kResultOk);
    // The skipped call still returns kResultOk, so the host does not take it for a failed load.
    EXPECT_EQ(instance.applied, 0);
    EXPECT_EQ(instance.SetState(text, true), Steinberg::kResultOk);
    EXPECT_EQ(instance.applied, 1);

    // Component state values win over the next state's.
    PresetData component;
    component.mValues["Cutoff"] = 0.7f;
    TestStream componentStream(Quarvin::JuceQuarvinLib::WritePresetDataToString(component));
    EXPECT_EQ(instance.state.SetComponentState(&componentStream, false), Steinberg::kResultOk);
    EXPECT_EQ(instance.state.SetComponentState(&componentStream, true), Steinberg::kResultOk);
    EXPECT_EQ(instance.SetState(text), Steinberg::kResultOk);
    // The state says 0.3 and the component state said 0.7, so 0.7 shows that the component value
    // replaced the one in the state.
    EXPECT_EQ(instance.controller.Value(MakeParamId(0, 0, false)), 0.7f);

    // Streams that cannot seek are read to their end.
    TestStream plain(text, false);
    // seek and tell both fail on this stream, so its size cannot be asked for. Cutoff arrives as
    // 0.3 and not 0.7, which also shows that the component values served one state and were then
    // dropped.
    EXPECT_EQ(instance.state.SetState(&plain, false, [&](PresetData data) {
        EXPECT_EQ(data.mValues.at("Cutoff"), 0.3f);
    }),
              Steinberg::kResultOk);

    // Without the marker (or with "0") the modified mark stays off.
    instance.presets.GetState().mModified = false;
    preset.mStringValues[kStateModifiedKey] = "0";
    EXPECT_EQ(instance.SetState(Quarvin::JuceQuarvinLib::WritePresetDataToString(preset)), Steinberg::kResultOk);
    EXPECT_FALSE(instance.presets.GetState().mModified);
}

// Mutated states never crash the reader, and a refused one changes nothing.
TEST(PluginState, MutatedStatesAreSafe)
{
    const int32_t table = MakeTable();
    Instance instance(table);
    PresetData preset;
    preset.mId.mName = preset.mId.mPackName = "Seed";
    // Tags, children, values and strings are all filled, so that mutations can hit the lists and
    // their counts as well as plain text.
    preset.mId.mTags = {"a", "b"};
    preset.mChildren.resize(2);
    preset.mChildrenOfChildren.resize(1);
    preset.mValues = {{"Cutoff", 0.5f}, {"Volume", 0.25f}};
    preset.mStringValues = {{"Pattern", "abcd"}};
    const std::string seed = Quarvin::JuceQuarvinLib::WritePresetDataToString(preset);

    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round)
    {
        std::string mutated = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = random() % mutated.size();
            switch (random() % 4)
            {
                case 0: mutated[at] = static_cast<char>(random()); break;
                // erase stops at the end of the string, so a count of up to 8 is fine even at the
                // last character.
                case 1: mutated.erase(at, 1 + random() % 8); break;
                case 2: mutated.insert(at, std::to_string(random())); break;
                default: mutated.resize(at); break;
            }
            // An empty string would make the next `random() % mutated.size()` divide by zero.
            if (mutated.empty())
                mutated = "2";
        }
        const int before = instance.applied;
        const auto result = instance.SetState(mutated);
        // A mutation may still be a valid state, so kResultOk is accepted whatever was applied.
        // Any other result must come without a call of the callback.
        EXPECT_TRUE(result == Steinberg::kResultOk || instance.applied == before);
    }
}
