// The controller's reactions to its keyboard and settings parameters: the
// split point learned from a key, the host keyboard's light guide, the
// latency and multi-core switches and the interface size.

#include "ControllerFixture.h"

#include "Interfaces/IControllerEditor.h"
#include "VST3/ControllerTables.h"
#include "VST3/VST2/NKSHostNotifier.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BaseControllerKeysTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// Stands in for the link to the host and keeps what the controller sends through it. Both senders
// answer true, so the controller is told that each message was delivered.
class RecordingHostLink : public Quarvin::NKSHostNotifier
{
public:
    bool SendKeyValue(uint8_t key, uint8_t colour) override
    {
        colours[key] = colour;
        ++calls;
        return true;
    }
    bool SendPairValue(uint8_t key, uint8_t pressed) override
    {
        keys.emplace_back(key, pressed);
        ++calls;
        return true;
    }
    // Holds the last colour sent for each key, so a key that is not sent again keeps its earlier
    // colour. Reading a key that was never sent gives 0 and adds an entry instead of failing.
    std::map<int, int> colours;
    std::vector<std::pair<int, int>> keys;
    // Counts both kinds of message, so a test can show with one check that nothing at all went
    // out.
    int calls = 0;
};

// An editor without a view that notes, in order, the sizes, smoothing switches and frame limits it
// is given. An empty list therefore proves that the controller did not pass a setting on.
class SizeEditor : public IControllerEditor
{
public:
    Steinberg::IPlugView* CreateView() override { return nullptr; }
    bool LoadGuiDescription(bool) override { return true; }
    bool RebuildGui() override { return false; }
    void OnViewDestroyed() override {}
    void SetGuiResolution(const std::string& name) override { resolutions.push_back(name); }
    bool HasRootView() const override { return true; }
    void SetAntiAliasing(bool on) override { antiAliasing.push_back(on); }
    void SetFrameLimit(int32_t frames) override { frameLimits.push_back(frames); }
    std::vector<std::string> resolutions;
    std::vector<bool> antiAliasing;
    std::vector<int32_t> frameLimits;
};

// Makes three inherited members public, so that the tests can put in an editor, select parts and
// read the multi-core flag directly.
class KeysController : public TestController
{
public:
    using BaseController::mEditor;
    using BaseController::mMultiCore;
    using BaseController::mParamMappingMgr;
};

// Drops the reference but does not call terminate: TearDown has to do that first, while the
// fixture is still whole.
struct KeysDeleter
{
    void operator()(KeysController* c) const
    {
        if (c != nullptr)
            c->release();
    }
};

// The demo instrument declares none of these settings: the tests lend the
// roles to plain float parameters (and a list for the size).
class KeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestRoot();
        c.reset(new KeysController());
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        const auto& proxy = c->GetParamDescProxy();
        // Collects the first ten parameters that hold a float, are not lists, have no mapping
        // flags and really exist in the controller. Such plain ones can take on any role a test
        // needs.
        for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && floats.size() < 10; ++i)
        {
            const ParamDescriptor& d = proxy.GetDescriptor(0, i);
            if (d.mDefaultValue.IsFloat() && !d.mIsList && d.mMappingFlags == 0 && c->FindParameterQuiet(i))
                floats.push_back(i);
        }
        ASSERT_EQ(floats.size(), 10u);
        // The key parameters are addressed as a run starting here: key n is keyBase + n, so key 60
        // is keyBase + 60.
        keyBase = c->mSpecialParamIds.mSpecial[0][kSpecialKeyboardNote1];
        ASSERT_NE(keyBase, -1);
        // Attached after initialize, so nothing sent while starting up can enter the record.
        c->SetVst2HostLink(&link);
    }
    void TearDown() override
    {
        if (c)
        {
            // The link must be detached before terminate and before the fixture goes. Members are
            // destroyed in reverse order, so link dies before c, and the controller would
            // otherwise hold a dangling pointer.
            c->SetVst2HostLink(nullptr);
            c->terminate();
        }
    }
    // Gives the role to the next free float parameter.
    int32_t Lend(uint32_t role)
    {
        // Each call uses up one of the ten collected parameters; an eleventh call makes at()
        // throw. The role is written straight into the controller's table, which is what makes it
        // react to this id.
        const auto id = static_cast<int32_t>(floats.at(next++));
        c->mSpecialParamIds.mSpecial[0][role] = id;
        return id;
    }
    // Stores the value without setting off the reaction under test, which is why the tests follow
    // it with Changed. That split lets a test deliver one stored value with different origins.
    void Set(int32_t id, float value) { c->PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(value)); }
    float Get(int32_t id) { return c->GetParamValue(static_cast<uint32_t>(id)); }
    void Changed(int32_t id, ParamChangeOrigin origin = kOriginInternal)
    {
        // Reports the value the parameter holds at this moment, so Set has to come first when a
        // new value is meant.
        c->OnParamChanged(static_cast<uint32_t>(id), c->FindParameterQuiet(static_cast<uint32_t>(id))->GetValue(),
                          origin);
    }
    void Press(int key, float velocity, ParamChangeOrigin origin = kOriginExternal)
    {
        // Hands over the velocity without storing it in the key's parameter. A velocity of 0 is a
        // release.
        c->OnParamChanged(static_cast<uint32_t>(keyBase + key), ParamValue(velocity), origin);
    }
    std::string Display()
    {
        // An instrument may lack the display parameter. The marker text lets the callers skip
        // their display check in that case instead of failing.
        const int32_t id = c->mSpecialParamIds.mReservedInternal[0][kReservedHardwareDisplay];
        if (id == -1)
            return "(no display)";
        const ParamValue& value = c->FindParameterQuiet(static_cast<uint32_t>(id))->GetValue();
        const auto* bytes = reinterpret_cast<const char*>(value.GetData());
        // The text is stored as raw bytes with a size. The length search is bounded by that size
        // because a terminating zero is not certain to be there.
        return bytes ? std::string(bytes, strnlen(bytes, value.GetSize())) : std::string();
    }

    std::unique_ptr<KeysController, KeysDeleter> c;
    RecordingHostLink link;
    std::vector<uint32_t> floats;
    std::size_t next = 0;
    int32_t keyBase = -1;
};

// Follows one split through learning, repeating, clearing and forgetting. A press is judged by key
// and velocity together: the same pair again is a repeated message, while the same key with
// another velocity is a new press.
TEST_F(KeysTest, KeyLearnsTheSplitPointAndTheSameKeyClearsIt)
{
    ScopedMessageThreadAccess access;
    const int32_t lowOne = Lend(kSpecialSlot1LowNote), highOne = Lend(kSpecialSlot1HighNote);
    const int32_t lowTwo = Lend(kSpecialSlot2LowNote), highTwo = Lend(kSpecialSlot2HighNote);

    // Not learning: the key only goes to the host.
    Press(60, 0.8f);
    EXPECT_FALSE(c->GetSplitLearnState().mSet);
    EXPECT_EQ(link.keys, (std::vector<std::pair<int, int>>{{60, 1}}));

    // Entry 0 being selected is what turns a key press into a split point. The press above came
    // too early to count as the last key, so the identical one below is still learned.
    c->mParamMappingMgr.mPartSelected[0] = true;
    Press(60, 0.8f);
    EXPECT_TRUE(c->GetSplitLearnState().mSet);
    // The key pressed becomes the first of the upper part: part one gets keys 0 to 59 and part two
    // 60 to 127, each divided by 127.
    EXPECT_FLOAT_EQ(Get(lowOne), 0.f);
    EXPECT_FLOAT_EQ(Get(highOne), 59.f / 127.f);
    EXPECT_FLOAT_EQ(Get(lowTwo), 60.f / 127.f);
    EXPECT_FLOAT_EQ(Get(highTwo), 1.f);
    if (Display() != "(no display)")
    {
        EXPECT_EQ(Display(), "Split Point:\nC3");
    }

    // The same press again (a repeated message) changes nothing.
    Press(60, 0.8f);
    EXPECT_TRUE(c->GetSplitLearnState().mSet);
    // The same key pressed anew clears the split.
    Press(60, 0.5f);
    EXPECT_FALSE(c->GetSplitLearnState().mSet);
    // Clearing gives both parts the full range again. The other two ends, 0 for part one and 1 for
    // part two, already had those values.
    EXPECT_FLOAT_EQ(Get(highOne), 1.f);
    EXPECT_FLOAT_EQ(Get(lowTwo), 0.f);
    if (Display() != "(no display)")
    {
        EXPECT_EQ(Display(), "Split Point:\nOff");
    }
    // A release learns nothing.
    Press(40, 0.f);
    EXPECT_FALSE(c->GetSplitLearnState().mSet);

    // Selecting the main slot forgets the last key.
    Press(50, 0.7f);
    c->SelectPart(0);
    EXPECT_FALSE(c->GetSplitLearnState().mSet);
    // 255 lies outside the keys 0 to 127 and so means that no key is remembered. The next press
    // cannot be mistaken for a repeat.
    EXPECT_EQ(c->GetSplitLearnState().mLastKey, 255);
}

// Neither an edit of ghost origin nor one made while MIDI learn is active may reach the host. The
// stored split point ensures there would be colours to send.
TEST_F(KeysTest, PreviewsAndLearnModeCauseNoReaction)
{
    ScopedMessageThreadAccess access;
    const int32_t point = Lend(kSpecialSplitPoint);
    Set(point, 0.5f);
    Press(60, 0.8f, kOriginGhost);
    Changed(point, kOriginGhost);
    EXPECT_EQ(link.calls, 0);
    // Without an assignment parameter the learn half cannot be tried, so the test ends after the
    // ghost half.
    if (c->GetMidiAssignParamId() == -1)
        return;
    c->SetMidiLearnActive(true);
    Press(60, 0.8f);
    Changed(point);
    EXPECT_EQ(link.calls, 0);
    c->SetMidiLearnActive(false);
}

// Steps through the settings in order, each building on the one before: split point alone, split
// mode off, then the bass switch with and without grey keys. Both neighbours of each border are
// checked to catch a shift by one key.
TEST_F(KeysTest, SplitPointAndBassSwitchColourTheKeys)
{
    ScopedMessageThreadAccess access;
    const int32_t point = Lend(kSpecialSplitPoint);
    Set(point, 0.5f);
    Changed(point);
    // Without a split mode the split is on: key 64 starts the upper side.
    EXPECT_EQ(link.colours[0], kKeyColourLower);
    EXPECT_EQ(link.colours[63], kKeyColourLower);
    EXPECT_EQ(link.colours[64], kKeyColourUpper);
    EXPECT_EQ(link.colours[127], kKeyColourUpper);
    const int32_t mode = Lend(kSpecialSplitMode);
    Set(mode, 0.f);
    Changed(mode);
    EXPECT_EQ(link.colours[0], kKeyColourPlain);
    EXPECT_EQ(link.colours[127], kKeyColourPlain);

    // The split mode is still 0 from above, so the two sides seen from here on come from the bass
    // switch.
    const int32_t bass = Lend(kSpecialBassOnOff);
    const int32_t grey = Lend(kSpecialGreyKeys);
    Set(bass, 1.f);
    Set(grey, 1.f);
    Changed(grey);
    // With grey keys on, 21 to 108, the range of an 88-key piano, stay coloured and the keys
    // beyond are marked unused.
    EXPECT_EQ(link.colours[20], kKeyColourUnused);
    EXPECT_EQ(link.colours[21], kKeyColourLower);
    EXPECT_EQ(link.colours[59], kKeyColourLower);
    EXPECT_EQ(link.colours[60], kKeyColourUpper);
    EXPECT_EQ(link.colours[108], kKeyColourUpper);
    EXPECT_EQ(link.colours[109], kKeyColourUnused);
    Set(grey, 0.f);
    Changed(grey);
    // The border moves with the grey setting: 59 was still a lower key while it was on, and now 48
    // is already an upper one.
    EXPECT_EQ(link.colours[48], kKeyColourUpper);
    Set(bass, 0.f);
    Changed(bass);
    EXPECT_EQ(link.colours[21], kKeyColourPlain);
    EXPECT_EQ(link.colours[108], kKeyColourPlain);
}

// One MIDI mode and the colours it should give. The mode runs from 1 to 4 and is divided by 4 to
// get the parameter value, so mode 3 is set as 0.75.
struct MidiModeCase
{
    const char* name;
    int mode;
    // Expected colours of keys 0, 36, 47, 48, 60, 71, 72, 84, 85.
    std::array<int, 9> colours;
};

class KeysMidiMode : public KeysTest, public ::testing::WithParamInterface<MidiModeCase>
{
};

TEST_P(KeysMidiMode, ColoursTheKeyboardZones)
{
    ScopedMessageThreadAccess access;
    const int32_t mode = Lend(kSpecialMidiMode);
    // Both split settings hold the key plus one, divided by 129: key 48 is 49/129 and key 72 is
    // 73/129.
    const int32_t lower = Lend(kSpecialLowerSplit), upper = Lend(kSpecialUpperSplit);
    // Zones start at keys 48 and 72.
    Set(lower, 49.f / 129.f);
    Set(upper, 73.f / 129.f);
    Set(mode, static_cast<float>(GetParam().mode) / 4.f);
    Changed(mode);
    // Pairs such as 47 and 48, 71 and 72, and 84 and 85 sit on either side of a border. The order
    // must match the colours in the cases.
    const std::array<int, 9> keys = {0, 36, 47, 48, 60, 71, 72, 84, 85};
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(link.colours[keys[i]], GetParam().colours[i]) << "key " << keys[i];
}

// One-letter names keep each case's nine colours on one line, in the order of the keys checked.
constexpr int U = kKeyColourUnused, B = kKeyColourBass, L = kKeyColourLower, H = kKeyColourUpper;
// The first mode uses both splits: bass to 47, lower to 71, upper to 84. The second keeps just the
// bass zone, and the last two give 36 to 84 one colour whatever the splits say. Keys 0 and 85 are
// unused in all four.
INSTANTIATE_TEST_SUITE_P(Modes, KeysMidiMode,
                         ::testing::Values(MidiModeCase{"Zones", 1, {U, B, B, L, L, L, H, H, U}},
                                           MidiModeCase{"Bass", 2, {U, B, B, B, U, U, U, U, U}},
                                           MidiModeCase{"Lower", 3, {U, L, L, L, L, L, L, L, U}},
                                           MidiModeCase{"Upper", 4, {U, H, H, H, H, H, H, H, U}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Of the values 1, 1, 0, 1, the first and the last are rises, so two requests are expected. The
// repeated 1 and the fall to 0 must not ask the host for anything.
TEST_F(KeysTest, LatencySwitchAsksTheHostOncePerRise)
{
    ScopedMessageThreadAccess access;
    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    const int32_t latency = Lend(kSpecialLatencyUpdated);
    for (float v : {1.f, 1.f, 0.f, 1.f})
    {
        Set(latency, v);
        Changed(latency);
    }
    EXPECT_EQ(std::count(handler.restarts.begin(), handler.restarts.end(), Vst::kLatencyChanged), 2);
    // The handler is local to this test while the controller lives until TearDown, so it has to be
    // taken out before it goes out of scope.
    c->setComponentHandler(nullptr);

    const int32_t multiCore = Lend(kSpecialMultiCore);
    Set(multiCore, 1.f);
    Changed(multiCore);
    EXPECT_TRUE(c->mMultiCore.load());
    Set(multiCore, 0.f);
    Changed(multiCore);
    EXPECT_FALSE(c->mMultiCore.load());
}

TEST_F(KeysTest, InterfaceSizeFollowsTheSizeParameterFromThePlugInOnly)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    int32_t list = -1;
    // Takes the first list with two or more items, so that the last item differs from the first.
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && list == -1; ++i)
        if (BaseParameter* p = c->FindParameterQuiet(i); p && p->GetItems().size() >= 2)
            list = static_cast<int32_t>(i);
    ASSERT_NE(list, -1);
    c->mSpecialParamIds.mSpecial[0][kSpecialGuiSize] = list;
    auto owned = std::make_unique<SizeEditor>();
    // The controller takes over the editor below; this plain pointer is kept for looking at the
    // record and is valid as long as the controller keeps that editor.
    SizeEditor* editor = owned.get();
    c->mEditor = std::move(owned);
    const auto& items = c->FindParameterQuiet(static_cast<uint32_t>(list))->GetItems();
    // The value 1 picks the last item, whose text is the size name expected by the editor. The
    // same value is then reported with two origins, and just the internal one may pass.
    Set(list, 1.f);
    Changed(list, kOriginExternal);
    EXPECT_TRUE(editor->resolutions.empty());
    Changed(list, kOriginInternal);
    EXPECT_EQ(editor->resolutions, std::vector<std::string>{items.back()});
}

TEST_F(KeysTest, OctaveButtonsMoveTheSelectedPartsOnly)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    int32_t list = -1;
    // At least three items are needed, because the list starts on item 1 and must have room for
    // one step up and one down.
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && list == -1; ++i)
        if (BaseParameter* p = c->FindParameterQuiet(i); p && p->GetItems().size() >= 3)
            list = static_cast<int32_t>(i);
    ASSERT_NE(list, -1);
    c->mSpecialParamIds.mSpecial[0][kSpecialSlot1TransposeOctave] = list;
    const int32_t plus = c->mSpecialParamIds.mReservedVst[0][kReservedVstOctPlus];
    const int32_t minus = c->mSpecialParamIds.mReservedVst[0][kReservedVstOctMinus];
    ASSERT_NE(plus, -1);
    ASSERT_NE(minus, -1);
    const auto& items = c->FindParameterQuiet(static_cast<uint32_t>(list))->GetItems();
    const auto last = static_cast<float>(items.size() - 1);
    Set(list, 1.f / last);
    auto press = [&](int32_t id, ParamChangeOrigin origin) {
        c->OnParamChanged(static_cast<uint32_t>(id), ParamValue(1.f), origin);
    };
    // No part selected: nothing moves.
    press(plus, kOriginMidiAssignment);
    EXPECT_FLOAT_EQ(Get(list), 1.f / last);
    // Entry 1 stands for part 1, whose octave list was lent above; entry 0 is the one that
    // switches split learning on.
    c->mParamMappingMgr.mPartSelected[1] = true;
    // Only the hardware's buttons act.
    press(plus, kOriginInternal);
    EXPECT_FLOAT_EQ(Get(list), 1.f / last);
    press(plus, kOriginMidiAssignment);
    EXPECT_FLOAT_EQ(Get(list), 2.f / last);
    if (Display() != "(no display)")
    {
        EXPECT_EQ(Display(), "Part 1 Oct:\n" + items[2]);
    }
    // From item 2 the three presses lead to 1, then 0, and the third stays at 0 instead of
    // wrapping round to the last item.
    press(minus, kOriginMidiAssignment);
    press(minus, kOriginMidiAssignment);
    press(minus, kOriginMidiAssignment);
    EXPECT_FLOAT_EQ(Get(list), 0.f) << "the first item is the lowest";
}

// Checks smoothing and the frame limit together, since both are passed on for internal changes and
// ignored for the other origins tried here.
TEST_F(KeysTest, DrawingSettingsReachTheRootViewFromThePlugInOnly)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    int32_t list = -1;
    // With three or more items the last index is at least 2, which keeps it apart from the lower
    // limit of 1 expected for the first item.
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && list == -1; ++i)
        if (BaseParameter* p = c->FindParameterQuiet(i); p && p->GetItems().size() >= 3)
            list = static_cast<int32_t>(i);
    ASSERT_NE(list, -1);
    const auto count = static_cast<int32_t>(c->FindParameterQuiet(static_cast<uint32_t>(list))->GetItems().size());
    c->mSpecialParamIds.mSpecial[0][kSpecialFrameLimiter] = list;
    const int32_t smooth = Lend(kSpecialAntiAliasing);
    auto owned = std::make_unique<SizeEditor>();
    SizeEditor* editor = owned.get();
    c->mEditor = std::move(owned);

    Set(smooth, 1.f);
    Changed(smooth, kOriginExternal);
    EXPECT_TRUE(editor->antiAliasing.empty());
    Changed(smooth, kOriginInternal);
    // Smoothing is a switch on a float: 0.4 has to read as off, not merely as different from 0.
    Set(smooth, 0.4f);
    Changed(smooth, kOriginInternal);
    EXPECT_EQ(editor->antiAliasing, (std::vector<bool>{true, false}));

    // The first item would be no frames at all: at least one a second.
    for (float v : {0.f, 1.f})
    {
        Set(list, v);
        Changed(list, kOriginInternal);
    }
    Changed(list, kOriginMidiAssignment);
    // The item's index is the number of frames: index 0 is raised to 1 and the last gives count -
    // 1. The report from the MIDI assignment adds no third entry.
    EXPECT_EQ(editor->frameLimits, (std::vector<int32_t>{1, count - 1}));
}

// No editor is put in here, so the chosen size has to be kept by the controller itself, as the
// item's text and not its index.
TEST_F(KeysTest, InterfaceSizeIsKeptWithoutAnEditor)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    int32_t list = -1;
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && list == -1; ++i)
        if (BaseParameter* p = c->FindParameterQuiet(i); p && p->GetItems().size() >= 2)
            list = static_cast<int32_t>(i);
    ASSERT_NE(list, -1);
    c->mSpecialParamIds.mSpecial[0][kSpecialGuiSize] = list;
    Set(list, 0.f);
    Changed(list, kOriginInternal);
    EXPECT_EQ(c->GetGuiSizePreference(), c->FindParameterQuiet(static_cast<uint32_t>(list))->GetItems().front());
}

// Unlike the latency switch, falls count as well: 1, 1, 0, 0, 1 holds three changes, the first 1
// included, and the two repeats ask for nothing.
TEST_F(KeysTest, MpeSwitchAsksTheHostToReadItsControllersOnEveryChange)
{
    ScopedMessageThreadAccess access;
    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    const int32_t mpe = Lend(kSpecialMpeEnabled);
    for (float v : {1.f, 1.f, 0.f, 0.f, 1.f})
    {
        Set(mpe, v);
        Changed(mpe);
    }
    EXPECT_EQ(std::count(handler.restarts.begin(), handler.restarts.end(), Vst::kMidiCCAssignmentChanged), 3);
    c->setComponentHandler(nullptr);
}

}  // namespace

} // namespace BaseControllerKeysTestsLocal
