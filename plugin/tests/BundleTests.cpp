// The built bundle, loaded as a host loads it: exports, factory, life cycle,
// parameters, audio, automation and state.

#include "TestHost.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ustring.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace BundleTestsLocal
{

using namespace TestHost;

namespace
{

// The buffer starts zeroed, so the result is a terminated string even when the conversion writes
// nothing. UString wants a non-const pointer, hence the cast; toAscii only reads the text.
std::string ToAscii(const char16* text)
{
    char out[256] = {};
    UString(const_cast<char16*>(text), 128).toAscii(out, 256);
    return out;
}

// Sends no note-off, so the key is still held when this returns. A test that goes on to play the
// same instance must release the key and render its tail first, or both notes end up in the next
// measurement.
std::vector<float> Note(Instance& instance, int16 pitch, double seconds = 0.5)
{
    Events events;
    events.NoteOn(pitch, 0.8f);
    return instance.Render(seconds, &events);
}

// Polls every 5 ms for at most about 3 s, for values that may show up after the call that causes
// them. The predicate is tested before the clock, so a condition that already holds returns
// without sleeping.
template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(Bundle, ExportsOnlyTheEntryPoints)
{
    // The quotes keep a path with spaces in one piece. With these options nm lists the dynamic
    // symbols the bundle defines and leaves out those it imports.
    const std::string command = "nm -D --defined-only '" + BundleBinary() + "'";
    // The pclose deleter ends the child process on each way out, a failed assertion included. The
    // pipe opens even when nm cannot run; the name set then stays empty and the check for required
    // names fails.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe.get()))
    {
        char address[64], type[8], name[400];
        // Each width is one less than its buffer, which leaves room for the terminator. A line
        // such as "0000000000001139 T ModuleExit" gives three fields and its name is kept; a line
        // with fewer is skipped.
        if (sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            names.insert(name);
    }
    const std::set<std::string> required = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry",
                                            "bundleExit"};
    for (const auto& name : required)
        EXPECT_TRUE(names.count(name)) << name;
    // The reverse check: a symbol that leaks out of the bundle fails here. VSTPluginMain is
    // allowed but not required.
    for (const auto& name : names)
        EXPECT_TRUE(required.count(name) || name == "VSTPluginMain") << "unexpected export " << name;
}

TEST(Bundle, ModuleEntryAndExitAreCounted)
{
    Bundle& bundle = GetBundle(); // entered once
    // The count runs 1, 2, 1, 0, then the refused exit, then back to 1. The last entry matters
    // because other tests use the same bundle and expect it to be entered.
    EXPECT_TRUE(bundle.mEntry(bundle.mHandle));
    EXPECT_TRUE(bundle.mExit());
    EXPECT_TRUE(bundle.mExit());
    EXPECT_FALSE(bundle.mExit()); // one exit too many
    EXPECT_TRUE(bundle.mEntry(bundle.mHandle));
}

TEST(Factory, ListsTheOneClass)
{
    Bundle& bundle = GetBundle();
    IPluginFactory* again = bundle.mGetFactory();
    EXPECT_EQ(again, bundle.mFactory);
    EXPECT_EQ(again->release(), 1u); // the second call had added a reference

    PFactoryInfo factoryInfo;
    ASSERT_EQ(bundle.mFactory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Quarvin");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(bundle.mFactory->countClasses(), 1);
    IPluginFactory3* factory3 = nullptr;
    // A successful query adds a reference, which the release at the end of the test gives back.
    ASSERT_EQ(bundle.mFactory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfo2 info;
    ASSERT_EQ(factory3->getClassInfo2(0, &info), kResultOk);
    // The class id is 16 raw bytes without a terminator, so it is compared as memory and not as a
    // string. Hosts find the plug-in of a saved project by this id, so a change here breaks
    // existing projects.
    EXPECT_EQ(std::memcmp(info.cid, "QuarAVISSOL3Proc", 16), 0);
    EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Solvane X3");
    EXPECT_STREQ(info.subCategories, "Instrument|Synth");
    EXPECT_STREQ(info.version, "3.9.1.1843");
    EXPECT_STREQ(info.sdkVersion, "VST 3.6.13");
    PClassInfoW wide;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(ToAscii(wide.name), "Solvane X3");
    EXPECT_EQ(factory3->getClassInfo2(1, &info), kInvalidArgument);

    // The pointer starts as a non-null dummy, so the null check below proves that a failed
    // createInstance clears it.
    void* obj = reinterpret_cast<void*>(1);
    TUID unknown = {};
    EXPECT_NE(factory3->createInstance(unknown, IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    factory3->release();
}

TEST(Instance, AnswersAsComponentProcessorAndController)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    EXPECT_EQ(instance.Component()->getBusCount(kAudio, kOutput), 1);
    BusInfo bus{};
    ASSERT_EQ(instance.Component()->getBusInfo(kAudio, kOutput, 0, bus), kResultTrue);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_GE(instance.Component()->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(instance.Processor()->canProcessSampleSize(kSample64), kResultFalse);
    // a second initialize changes nothing
    const int32 parameters = instance.Controller()->getParameterCount();
    // Had the second call built the parameters again, the count compared on the next line would
    // have grown.
    EXPECT_EQ(instance.Component()->initialize(nullptr), kResultOk);
    EXPECT_EQ(instance.Controller()->getParameterCount(), parameters);
}

TEST(Instance, CreatedAndDestroyedManyTimes)
{
    // Under AddressSanitizer this is the leak check of the whole life cycle.
    for (int i = 0; i < 12; ++i)
    {
        // Each pass ends with the note still held, so the instance is torn down while it is
        // playing.
        Instance instance(256);
        ASSERT_TRUE(instance.Ok()) << i;
        Events events;
        events.NoteOn(60, 1.f);
        EXPECT_EQ(instance.Process(256, &events), kResultOk);
    }
    // created but never initialized nor activated
    for (int i = 0; i < 4; ++i)
        Instance instance(256, false);
}

TEST(Instance, SeveralLiveInOneProcess)
{
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < 3; ++i)
    {
        instances.push_back(std::make_unique<Instance>());
        ASSERT_TRUE(instances.back()->Ok());
    }
    // All three instances are alive while each renders the same note in turn. The outputs are
    // compared sample for sample, so state shared between instances, or a start that varies from
    // one to the next, would show up as a difference.
    std::vector<std::vector<float>> outputs;
    for (auto& instance : instances)
        outputs.push_back(Note(*instance, 60, 0.3));
    // Three silent outputs would be equal too, so the first must be audible for the comparison to
    // mean anything.
    EXPECT_GT(Rms(outputs[0]), 1e-3);
    for (size_t i = 1; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i], outputs[0]);
}

TEST(Parameters, HaveTitlesRangesAndDefaults)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    IEditController* controller = instance.Controller();
    const int32 count = controller->getParameterCount();
    ASSERT_GT(count, 0);
    std::set<ParamID> ids;
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        // insert reports false when the id is already in the set. Hosts address parameters by id,
        // so two with the same id could not be told apart.
        EXPECT_TRUE(ids.insert(info.id).second) << "duplicate id " << info.id;
        // the MIDI controller carriers start at -1 so that any first value counts
        if (ToAscii(info.title).rfind("MIDI CC helper", 0) == 0)
            continue;
        EXPECT_GE(info.defaultNormalizedValue, 0.0) << ToAscii(info.title);
        EXPECT_LE(info.defaultNormalizedValue, 1.0) << ToAscii(info.title);
        EXPECT_GE(info.stepCount, 0);
    }
    const ParamID volume = instance.FindParam("Master Volume");
    ASSERT_NE(volume, kNoParamId);
    String128 text{};
    ASSERT_EQ(controller->getParamStringByValue(volume, 0.0, text), kResultOk);
    // Only the number is looked for, so the unit and the decimals of the text may change. The
    // range runs from -60 at 0.0 to 12 at 1.0.
    EXPECT_NE(ToAscii(text).find("-60"), std::string::npos) << ToAscii(text);
    ASSERT_EQ(controller->getParamStringByValue(volume, 1.0, text), kResultOk);
    EXPECT_NE(ToAscii(text).find("12"), std::string::npos) << ToAscii(text);
    ParameterInfo info{};
    // Leaves the volume's entry in info when the loop breaks. Nothing has moved the parameter yet,
    // so its value must equal the default found there.
    for (int32 i = 0; i < count; ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && info.id == volume)
            break;
    EXPECT_NEAR(controller->getParamNormalized(volume), info.defaultNormalizedValue, 1e-6);
    EXPECT_NEAR(controller->plainParamToNormalized(volume, controller->normalizedParamToPlain(volume, 0.25)), 0.25,
                1e-6);
}

TEST(Audio, NotePlaysAtItsPitch)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    struct Case
    {
        int16 key;
        double hertz;
    };
    // Equal temperament from A at 440 Hz: key 57 is an octave lower, and key 76 is seven semitones
    // higher, 440 * 2^(7/12) = 659.26. The 2% tolerance is well below the 6% between neighbouring
    // keys, so a note one key off fails.
    for (const Case& c : {Case{69, 440.0}, Case{57, 220.0}, Case{76, 659.26}})
    {
        std::vector<float> out = Note(instance, c.key, 0.4);
        std::vector<float> steady(out.begin() + 4410, out.end()); // past the attack
        EXPECT_NEAR(EstimatePitch(steady, Instance::kSampleRate), c.hertz, c.hertz * 0.02) << c.key;
        Events off;
        off.NoteOff(c.key);
        instance.Render(1.0, &off); // let it ring out
    }
}

TEST(Audio, AutomationChangesTheSound)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const ParamID volume = instance.FindParam("Master Volume");
    ASSERT_NE(volume, kNoParamId);
    const double loud = Rms(Note(instance, 60, 0.5), 4410);
    Events off;
    off.NoteOff(60);
    // Without this tail the first note would still sound under the second and blur the comparison.
    instance.Render(1.0, &off);

    ParamChanges quiet;
    quiet.Set(volume, 0.0); // -60 dB
    Events on;
    on.NoteOn(60, 0.8f);
    const double soft = Rms(instance.Render(0.5, &on, &quiet), 4410);
    ASSERT_GT(loud, 1e-3);
    // A factor of 0.01 asks for a drop of at least 40 dB from the default volume. The check on
    // loud before it rules out a comparison with silence.
    EXPECT_LT(soft, loud * 0.01);
}

// The host's bypass: the held note fades out within a few milliseconds (no
// cut), stays silent while bypass is on and sounds again once it is off.
TEST(Audio, BypassFadesTheOutputToSilenceAndBack)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const ParamID bypass = instance.FindParam("Bypass");
    ASSERT_NE(bypass, kNoParamId);
    ParameterInfo info{};
    for (int32 i = 0; i < instance.Controller()->getParameterCount(); ++i)
        if (instance.Controller()->getParameterInfo(i, info) == kResultOk && info.id == bypass)
            break;
    // If the loop found no match, info would hold the last parameter read; this stops the test
    // before its flags are judged.
    ASSERT_EQ(info.id, bypass);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(info.stepCount, 1);

    Events on;
    on.NoteOn(60, 0.8f);
    ASSERT_GT(Rms(instance.Render(0.3, &on), 4410), 1e-3);

    constexpr size_t kFade = 221; // 5 ms at 44.1 kHz
    ParamChanges off;
    off.Set(bypass, 1.0);
    const std::vector<float> bypassed = instance.Render(0.3, nullptr, &off);
    // 40 samples are about 0.9 ms of the 5 ms fade, early enough for the note to be heard still.
    EXPECT_GT(Rms(std::vector<float>(bypassed.begin(), bypassed.begin() + 40)), 1e-3) << "a fade, not a cut";
    // Exact zeros are demanded once the fade is over, not merely a very low level.
    EXPECT_TRUE(std::all_of(bypassed.begin() + kFade, bypassed.end(), [](float v) { return v == 0.f; }));
    // No parameter change is sent with this call, so it also shows that bypass holds from one call
    // to the next.
    EXPECT_EQ(Rms(instance.Render(0.2)), 0.0) << "silent while on";

    ParamChanges back;
    back.Set(bypass, 0.0);
    const std::vector<float> again = instance.Render(0.3, nullptr, &back);
    EXPECT_LT(std::abs(again[0]), 0.05f) << "fades back in";
    EXPECT_GT(Rms(again, kFade), 1e-3) << "the held note sounds again";
}

// A bypass change starts its fade at its own sample, and a change undone
// within the same block is still heard; a twin instance without bypass shows
// the output untouched.
TEST(Audio, BypassChangesFadeFromTheirSample)
{
    Instance bypassed, twin;
    ASSERT_TRUE(bypassed.Ok() && twin.Ok());
    const ParamID bypass = bypassed.FindParam("Bypass");
    ASSERT_NE(bypass, kNoParamId);
    for (Instance* instance : {&bypassed, &twin})
    {
        Events on;
        on.NoteOn(60, 0.8f);
        instance->Render(0.3, &on);
    }
    constexpr int32 kBlock = 512;
    constexpr int32 kAt = 200;
    constexpr size_t kFade = 221; // 5 ms at 44.1 kHz
    // Both instances advance by the same 512 samples on each call. They stay in step only as long
    // as every block goes through this helper; processing one alone would break the sample
    // comparisons.
    const auto block = [&](ParamChanges* changes) {
        std::vector<float> a, b;
        bypassed.Process(kBlock, nullptr, changes, &a);
        twin.Process(kBlock, nullptr, nullptr, &b);
        return std::make_pair(a, b);
    };

    ParamChanges onThenOff;
    onThenOff.Set(bypass, 1.0, kAt);
    // Bypass goes on at sample 200 and off at 500 of a 512-sample block. The fade out ends at 200
    // + 221 = 421, which leaves samples 421 to 499 to be checked for silence.
    onThenOff.Set(bypass, 0.0, kAt + 300);
    const auto [a, b] = block(&onThenOff);
    ASSERT_EQ(a.size(), size_t(kBlock));
    ASSERT_GT(Rms(b), 1e-3);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + kAt, b.begin())) << "unchanged before the change's sample";
    EXPECT_TRUE(std::all_of(a.begin() + kAt + kFade, a.begin() + kAt + 300, [](float v) { return v == 0.f; }))
        << "silent between the two changes";
    // The fade back starts at sample 500, so 12 of its 221 samples fall in the previous block and
    // the other 209 in this one. From sample 256 on the output must match the twin exactly.
    const auto [after, twinAfter] = block(nullptr);
    EXPECT_TRUE(std::equal(after.begin() + 256, after.end(), twinAfter.begin() + 256)) << "back at unity";
}

TEST(State, RestoresIntoANewInstance)
{
    Instance first;
    ASSERT_TRUE(first.Ok());
    const ParamID volume = first.FindParam("Master Volume");
    ASSERT_NE(volume, kNoParamId);
    ParamChanges change;
    change.Set(volume, 0.6);
    // The value goes in twice, as from a host: to the controller for display and, through the
    // process call, to the engine.
    first.Controller()->setParamNormalized(volume, 0.6);
    first.Process(64, nullptr, &change);
    const std::vector<char> state = first.GetState();
    ASSERT_FALSE(state.empty());

    Instance second;
    ASSERT_TRUE(second.Ok());
    // Guards the wait below: if the default were 0.6 already, the test would pass without anything
    // being restored.
    EXPECT_NE(second.Controller()->getParamNormalized(volume), 0.6);
    ASSERT_EQ(second.SetState(state), kResultOk);
    ASSERT_TRUE(WaitFor([&] { return std::abs(second.Controller()->getParamNormalized(volume) - 0.6) < 1e-6; }));
    for (int32 i = 0; i < first.Controller()->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        first.Controller()->getParameterInfo(i, info);
        EXPECT_NEAR(second.Controller()->getParamNormalized(info.id), first.Controller()->getParamNormalized(info.id),
                    1e-6)
            << ToAscii(info.title);
    }
    second.Process(64); // the restored values reach the engine
    EXPECT_EQ(Note(first, 64, 0.3), Note(second, 64, 0.3));
    // The state is read after a note has played, so it also shows that playing leaves the state
    // alone and that saving a restored state gives the same bytes.
    EXPECT_EQ(second.GetState(), state);
}

TEST(State, BadStatesAreRefusedAndChangeNothing)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const std::vector<char> good = instance.GetState();
    ASSERT_GT(good.size(), 16u);

    std::string wrongVersion(good.begin(), good.end());
    const size_t at = wrongVersion.find("serialization::archive ");
    ASSERT_NE(at, std::string::npos);
    // The searched text is 23 characters long, so at + 23 is the start of the archive version.
    // Only the digits up to the next space are replaced; the rest stays valid, so a refusal comes
    // from the version alone.
    wrongVersion.replace(at + 23, wrongVersion.find(' ', at + 23) - (at + 23), "99");

    std::mt19937 random(7);
    std::vector<char> noise(4096);
    for (char& c : noise)
        c = static_cast<char>(random());
    std::vector<char> oversized = good;
    // 64 MiB of blanks after a complete valid state: the start would load, yet the whole must be
    // refused.
    oversized.resize(good.size() + (64u << 20), ' ');

    const std::vector<std::pair<const char*, std::vector<char>>> cases = {
        {"empty", {}},
        {"truncated", std::vector<char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"random", noise},
        {"wrong archive version", std::vector<char>(wrongVersion.begin(), wrongVersion.end())},
        {"oversized", oversized},
    };
    for (const auto& [name, bytes] : cases)
    {
        EXPECT_NE(instance.SetState(bytes), kResultOk) << name;
        // Compared after each case, so a load that fails halfway but has already changed something
        // is caught. The instance is reused, so each case also starts from the good state.
        EXPECT_EQ(instance.GetState(), good) << name;
    }
}

TEST(State, SurvivesMutatedStates)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const std::vector<char> good = instance.GetState();
    ASSERT_FALSE(good.empty());
    // The fixed seed gives the same edits on each run, so the round number in a failure message is
    // enough to reproduce it.
    std::mt19937 random(20261216);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int rounds = 0;
    // Ends after 3000 rounds or 8 seconds, whichever comes first, to bound slow builds. The later
    // check on rounds keeps a very slow run from passing with hardly anything tried.
    for (; rounds < 3000 && std::chrono::steady_clock::now() < deadline; ++rounds)
    {
        std::vector<char> bytes = good;
        const int edits = 1 + static_cast<int>(random() % 8);
        // The empty check is needed because case 4 may cut the state to nothing, and the position
        // below would then be a remainder by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e)
        {
            const size_t pos = random() % bytes.size();
            switch (random() % 5)
            {
            case 0: bytes[pos] = static_cast<char>(random()); break;
            case 1: bytes[pos] = static_cast<char>('0' + random() % 10); break;
            case 2: bytes.erase(bytes.begin() + static_cast<long>(pos)); break;
            case 3: bytes.insert(bytes.begin() + static_cast<long>(pos), static_cast<char>(random())); break;
            case 4: bytes.resize(pos); break;
            }
        }
        const tresult result = instance.SetState(bytes);
        // Either answer is fine, since an edit may leave a state that still loads, such as one
        // digit swapped for another. An accepted state is then processed so that its odd values
        // reach the engine.
        ASSERT_TRUE(result == kResultOk || result == kResultFalse) << "round " << rounds;
        if (result == kResultOk)
            instance.Process(64);
    }
    EXPECT_GT(rounds, 20);
    // Accepted edits stay in the instance from round to round and may have silenced it, so the
    // good state is loaded before the final listening check.
    ASSERT_EQ(instance.SetState(good), kResultOk);
    instance.Process(64);
    EXPECT_GT(Rms(Note(instance, 60, 0.3)), 1e-3);
}

} // namespace BundleTestsLocal
