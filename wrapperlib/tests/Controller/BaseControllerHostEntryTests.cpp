// What the host's own calls bring about in the controller: the hardware
// filter display put on its first item at the start, and the pedal that a
// held part button turns into the parts' transfer switch.

#include "ControllerFixture.h"

#include "Interfaces/ISpeechOutput.h"
#include "VST3/ControllerTables.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BaseControllerHostEntryTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// Every edit the plug-in makes of its own parameters, and when its start
// hook ran among them.
class EditRecordingController : public TestController
{
public:
    void performEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        edits.push_back({origin, id, value.IsFloat() ? value.GetFloat() : -1.f});
        TestController::performEdit(origin, id, value);
    }
    void OnInitialized() override { editsBeforeStartHook = edits.size(); }

    struct Edit
    {
        ParamChangeOrigin origin;
        uint32_t id;
        float value;
    };
    std::vector<Edit> edits;
    std::size_t editsBeforeStartHook = 0;
};

// The hardware display's texts, and the speech, in order.
class TransferController : public TestController
{
public:
    void ShowHardwareDisplayText(const std::string& text) override
    {
        TestController::ShowHardwareDisplayText(text);
        shown.push_back(text);
    }
    std::vector<std::string> shown;
};

struct SpeechLog : ISpeechOutput
{
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    void Speak(const std::string& text) override { sSaid.push_back(text); }
    void SpeakDelayed(const std::string& text, int32_t) override { sSaid.push_back(text); }
    void SetPrefix(const std::string&) override {}
    static inline std::vector<std::string> sSaid;
};

template <typename Controller>
struct ReleasedAtEnd
{
    void operator()(Controller* c) const
    {
        if (c != nullptr)
        {
            c->terminate();
            c->release();
        }
    }
};
template <typename Controller>
using Owned = std::unique_ptr<Controller, ReleasedAtEnd<Controller>>;

} // namespace

// The hardware filter display starts on its first item, set by the plug-in
// itself before the instrument's start hook runs.
TEST(ControllerStart, TheHardwareFilterDisplayStartsOnItsFirstItem)
{
    TestRoot();
    Owned<EditRecordingController> c(new EditRecordingController());
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    ScopedMessageThreadAccess access;
    const auto display = c->GetReservedInternalParamIdEntry(kReservedListSelect, 0);
    ASSERT_TRUE(display) << "the demo has the filter display";
    EXPECT_EQ(c->GetParamDescriptor(*display).mName, "Hardware TastrelMk2 Filter Display");
    std::vector<std::pair<ParamChangeOrigin, float>> displayEdits;
    for (std::size_t i = 0; i < c->editsBeforeStartHook; ++i)
        if (c->edits[i].id == *display)
            displayEdits.emplace_back(c->edits[i].origin, c->edits[i].value);
    EXPECT_EQ(displayEdits, (std::vector<std::pair<ParamChangeOrigin, float>>{{kOriginInternal, 0.f}}));
}

struct TransferCase
{
    const char* name;
    std::vector<const char*> heldSelects; // the part buttons held
    std::vector<const char*> toggled;     // the transfer switches the pedal turns
    const char* label;                    // after the pedal's name on the display
};

void PrintTo(const TransferCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeldPartTransfer : public ::testing::TestWithParam<TransferCase>
{
protected:
    void SetUp() override
    {
        TestRoot();
        SetSpeechOutputFactory([]() -> std::unique_ptr<ISpeechOutput> { return std::make_unique<SpeechLog>(); });
        SpeechLog::sSaid.clear();
    }
    void TearDown() override { SetSpeechOutputFactory(nullptr); }
};

// Holding part buttons, the host's pedal toggles the held parts' switches
// for it, once each; the display and speech name the parts and the new state.
TEST_P(HeldPartTransfer, ThePedalTogglesTheHeldPartsSwitchesAndSaysWhich)
{
    const TransferCase& held = GetParam();
    Owned<TransferController> c(new TransferController());
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    ScopedMessageThreadAccess access;
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    const auto idOf = [&](const std::string& name) {
        uint32_t id = 0;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(0, name, id)) << name;
        return id;
    };
    const uint32_t pedal = idOf("VST3_CtrlSustainOnOff");
    const std::vector<uint32_t> switches = {idOf("SlotTransfer1_VST3_CtrlSustainOnOff"),
                                            idOf("SlotTransfer2_VST3_CtrlSustainOnOff")};
    for (uint32_t id : switches)
        ASSERT_FLOAT_EQ(c->GetParamValue(id), 1.f) << "both parts hear the pedal at first";
    for (const char* select : held.heldSelects)
        c->PerformEdit(kOriginMidiAssignment, idOf(select), ParamValue(1.f));
    c->shown.clear();
    SpeechLog::sSaid.clear();

    ASSERT_EQ(c->setParamNormalized(pedal, 1.), kResultOk);
    ASSERT_EQ(c->setParamNormalized(pedal, 0.), kResultOk);

    for (uint32_t part = 1; part <= 2; ++part)
    {
        const std::string name = "SlotTransfer" + std::to_string(part) + "_VST3_CtrlSustainOnOff";
        const bool turned = std::find(held.toggled.begin(), held.toggled.end(), name) != held.toggled.end();
        EXPECT_FLOAT_EQ(c->GetParamValue(switches[part - 1]), turned ? 0.f : 1.f) << name;
    }
    EXPECT_EQ(c->shown, std::vector<std::string>{std::string("Sustain:\n") + held.label});
    ASSERT_FALSE(SpeechLog::sSaid.empty());
    EXPECT_EQ(SpeechLog::sSaid.back(), std::string("Sustain") + held.label);
    for (const char* select : held.heldSelects)
        c->PerformEdit(kOriginMidiAssignment, idOf(select), ParamValue(0.f));
    c->DestroyPresetBrowser();
}

INSTANTIATE_TEST_SUITE_P(
    Parts, HeldPartTransfer,
    ::testing::Values(TransferCase{"PartOne", {"ControllerTabSelect2"}, {"SlotTransfer1_VST3_CtrlSustainOnOff"},
                                   "Part 1 Off"},
                      TransferCase{"PartTwo", {"ControllerTabSelect3"}, {"SlotTransfer2_VST3_CtrlSustainOnOff"},
                                   "Part 2 Off"},
                      TransferCase{"BothParts",
                                   {"ControllerTabSelect2", "ControllerTabSelect3"},
                                   {"SlotTransfer1_VST3_CtrlSustainOnOff", "SlotTransfer2_VST3_CtrlSustainOnOff"},
                                   "Part 1 & 2 : Off"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace BaseControllerHostEntryTestsLocal
