// The console's MIDI commands reach the plug-in as the standalone host hands
// them over: notes as note events, controllers through the plug-in's own
// controller assignments. Keys the console held light on the demo's
// keyboard; a command that ends every note darkens all of them.

#include "DemoMidiHostSupport.h"

#include "QuarvinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace DemoConsoleKeysOffTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

struct KeysOffCase
{
    const char* name;
    // Channel of the notes (0-based); above 0, part 1 listens there only and
    // part 2 on the next one.
    int channel;
    const char* command;
};

} // namespace

// The demo's main page shown over the playing controller, with the console
// of a standalone application.
class ConsoleKeysOff : public DemoConsoleFixture, public ::testing::WithParamInterface<KeysOffCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(StartConsole());
    }
    void TearDown() override
    {
        StopPlaying();
        // The channels are part of the sound: later tests start from every channel again.
        if (c)
            for (const uint32_t id : partChannels)
                c->PerformEdit(kOriginInternal, id, ParamValue(0.f));
        DemoConsoleFixture::TearDown();
    }

    std::vector<uint32_t> partChannels;
};

TEST_P(ConsoleKeysOff, EveryHeldKeyGoesDark)
{
    const KeysOffCase& test = GetParam();
    if (test.channel > 0)
        for (const auto& [name, channel] :
             {std::pair{"Slot1_MidiChannel", test.channel}, std::pair{"Slot2_MidiChannel", test.channel + 1}})
        {
            uint32_t id = 0;
            ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, name, id)) << name;
            // "All", then the channels 1 to 16.
            c->PerformEdit(kOriginInternal, id, ParamValue((static_cast<float>(channel + 1) + 0.5f) / 17.f));
            partChannels.push_back(id);
        }
    const std::string on = "note on " + std::to_string(test.channel);
    const std::vector<int> held = {60, 64};
    ASSERT_NO_FATAL_FAILURE(Console(on + " 60 100 64 100"));
    ASSERT_TRUE(KeysShow(held, true)) << "the console's keys light";
    EXPECT_FALSE(Lit(62));
    ASSERT_NO_FATAL_FAILURE(Console(test.command));
    EXPECT_TRUE(KeysShow(held, false)) << test.command << " leaves no key lit";

    // The keyboard plays on as before: a key lights and goes dark by its own note off.
    ASSERT_NO_FATAL_FAILURE(Console(on + " 67 100"));
    EXPECT_TRUE(KeysShow({67}, true));
    ASSERT_NO_FATAL_FAILURE(Console("note off " + std::to_string(test.channel) + " 67 0"));
    EXPECT_TRUE(KeysShow({67}, false));
}

// A host that loops sends all-notes-off and the next chord in one block: the
// chord stays lit and held, a note before the all-off in the block ends with
// the others.
struct KeysOffOrderCase
{
    const char* name;
    std::vector<std::string> commands;
    Steinberg::int32 controllerOffset;
    std::vector<int> lit, dark;
};

class ConsoleKeysOffOrder : public ConsoleKeysOff
{
};

TEST_F(ConsoleKeysOffOrder, TheAllOffTakesItsPlaceInTheBlock)
{
    const std::vector<KeysOffOrderCase> cases = {
        {"ChordAfterTheAllOff", {"note off 0 all", "note on 0 67 100 69 100"}, 0, {67, 69}, {60, 64}},
        {"NoteBeforeTheAllOff", {"note on 0 67 100", "note off 0 all"}, 128, {}, {60, 64, 67}},
    };
    for (const KeysOffOrderCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_NO_FATAL_FAILURE(Console("note on 0 60 100 64 100"));
        ASSERT_TRUE(KeysShow({60, 64}, true));
        ASSERT_NO_FATAL_FAILURE(Block(test.commands, test.controllerOffset));
        EXPECT_TRUE(KeysShow(test.dark, false)) << "the notes the all-off ended go dark";
        EXPECT_TRUE(KeysShow(test.lit, true)) << "the notes after it stay lit";
        int32_t held = -1;
        c->GetProcessDataManager()->GetHeldNotes(0, held);
        EXPECT_EQ(held, static_cast<int32_t>(test.lit.size())) << "only the notes after it are held";
        ASSERT_NO_FATAL_FAILURE(Console("note off 0 all"));
        ASSERT_TRUE(KeysShow({60, 64, 67, 69}, false));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConsoleKeysOff,
                         ::testing::Values(KeysOffCase{"AllNotesOff", 0, "note off 0 all"},
                                           // On part 1's own channel the controller ends that part's notes only.
                                           KeysOffCase{"PartAllNotesOffController", 1, "cc 1 123 0"},
                                           KeysOffCase{"AllSoundsOffController", 0, "cc 0 120 0"}),
                         [](const ::testing::TestParamInfo<KeysOffCase>& info) { return info.param.name; });

} // namespace DemoConsoleKeysOffTestsLocal
