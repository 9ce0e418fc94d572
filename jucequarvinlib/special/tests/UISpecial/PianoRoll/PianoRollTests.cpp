// The piano roll built from gui text over fake parameters: its construction
// errors, how parameter values reach it, its slots and signals, a click that
// writes the grid back, and what it paints.
#include "UISpecial/PianoRoll/PianoRoll.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PianoRollTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

// These numbers are the parameter ids written into the gui text. What a parameter means to the
// roll comes from the title it is paired with, not from its id.
enum ParamId : uint32_t
{
    kRunning = 1,
    kStep,
    kInStep,
    kState,
    kParam1,
    kParam2,
    kTrack,
    kPoly,
    kOn
};

// Each pair becomes one entry with the id as its parameter and the role as its title. Leaving a
// pair out is how a test builds a roll without that parameter.
std::string Params(const std::vector<std::pair<uint32_t, const char*>>& roles)
{
    std::string text = "<params>";
    for (const auto& [id, role] : roles)
        text += "<multiple_params param=\"" + std::to_string(id) + "\" title=\"" + role + "\"/>";
    return text + "</params>";
}

// IsRunning must stay first: the case for the missing parameter removes the first entry to drop
// it.
const std::vector<std::pair<uint32_t, const char*>> kMandatory = {
    {kRunning, "IsRunning"}, {kStep, "PositionPointerCurrentStep"}, {kInStep, "PositionPointerInStep"},
    {kState, "SequencerState"}};

// The bytes are the floats as they lie in memory, four each, which is also how FloatAt reads them
// back.
std::vector<uint8_t> Floats(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// An index past the end of the block gives 0 and reads nothing, so a block that is too short looks
// like empty cells.
float FloatAt(const std::vector<uint8_t>& bytes, std::size_t index)
{
    float v = 0.0f;
    if ((index + 1) * 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + index * 4, 4);
    return v;
}

// A grid parameter of rows x steps floats.
void MakeGrid(BuiltInterface& ui, uint32_t id, std::size_t cells)
{
    // The size is in bytes while the argument counts floats: 64 cells make 256 bytes. The block
    // starts with zeros, meaning no notes.
    ui.Param(id).isData = true;
    ui.Param(id).dataSize = cells * 4;
    ui.Param(id).data.assign(cells * 4, 0);
}

// Returns null when the build fails and leaves the reason in ui.builder for the caller to print.
// At 160 x 40, a roll of 4 rows and 16 steps has cells of 10 x 10 pixels.
PianoRoll* BuildRoll(BuiltInterface& ui, const std::string& attributes,
                     std::vector<std::pair<uint32_t, const char*>> roles = kMandatory)
{
    if (!ui.Build("<pianoroll title=\"Roll\" x=\"0\" y=\"0\" w=\"160\" h=\"40\" " + attributes + ">" +
                  Params(roles) + "</pianoroll>"))
        return nullptr;
    return ui.Find<PianoRoll>("Roll");
}

struct ErrorCase
{
    const char* name;
    std::vector<std::pair<uint32_t, const char*>> roles;
    // Counted in floats, whereas the track size below is in bytes.
    std::size_t stateCells;
    std::size_t trackBytes;
    const char* error;
};

class PianoRollCreation : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(PianoRollCreation, RefusesWithTheTextOfTheFault)
{
    const ErrorCase& c = GetParam();
    BuiltInterface ui;
    MakeGrid(ui, kState, c.stateCells);
    // The step parameters get 16 bytes, one float for each of the 4 rows, so that the only thing
    // wrong is what the case itself sets up.
    for (uint32_t id : {kStep, kInStep, kTrack})
    {
        ui.Param(id).isData = true;
        ui.Param(id).dataSize = id == kTrack ? c.trackBytes : 16;
    }
    EXPECT_EQ(BuildRoll(ui, "rows-count=\"4\" steps-count=\"16\"", c.roles), nullptr);
    // Only part of the message is compared, so text the builder puts around it does not matter.
    EXPECT_NE(ui.builder.GetLastError().find(c.error), std::string::npos) << ui.builder.GetLastError();
}

const std::vector<std::pair<uint32_t, const char*>> kWithoutRunning(kMandatory.begin() + 1, kMandatory.end());

// Works on a copy of the mandatory list and appends to it, so the order of the first four roles
// holds for callers.
std::vector<std::pair<uint32_t, const char*>> With(std::vector<std::pair<uint32_t, const char*>> extra)
{
    auto roles = kMandatory;
    roles.insert(roles.end(), extra.begin(), extra.end());
    return roles;
}

// A grid of 4 x 16 floats needs 256 bytes, and 63 cells give only 252. Track lengths need one
// float per row, 16 bytes, and 12 cover just three rows. Polyrhythm depends on those lengths, so
// asking for it without them is an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Errors, PianoRollCreation,
    ::testing::Values(
        ErrorCase{"NoIsRunning",
                  [] {
                      auto roles = With({{kParam1, "SequencerParam1State"}, {kOn, "OnOff"}});
                      roles.erase(roles.begin());
                      return roles;
                  }(),
                  64, 16, "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep"},
        ErrorCase{"GridOfTheWrongSize", kMandatory, 63, 16, "Piano Roll : Parameter SequencerState expected size is 256"},
        ErrorCase{"PolyrhythmWithoutLengths", With({{kPoly, "SequencerPolyrhythm"}}), 64, 16,
                  "Piano Roll Polyrhythm : Parameter TrackLength mandatory"},
        ErrorCase{"PolyrhythmLengthsTooShort", With({{kTrack, "TrackLength"}, {kPoly, "SequencerPolyrhythm"}}), 64,
                  12, "Piano Roll : Parameter TrackLength expected size is 16"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts from the file are refused before any grid is made for them.
struct SizeCase
{
    const char* name;
    const char* attributes;
    const char* error;
};

class PianoRollSizes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(PianoRollSizes, RefusesCountsBeyondTheirBoundsBeforeAllocating)
{
    const SizeCase& c = GetParam();
    BuiltInterface ui;
    // The block is far smaller than the counts in these cases would need, so the expected message
    // also shows that the counts are checked before the block's size.
    MakeGrid(ui, kState, 64);
    for (uint32_t id : {kStep, kInStep})
    {
        ui.Param(id).isData = true;
        ui.Param(id).dataSize = 16;
    }
    EXPECT_EQ(BuildRoll(ui, c.attributes), nullptr);
    EXPECT_NE(ui.builder.GetLastError().find(c.error), std::string::npos) << ui.builder.GetLastError();
}

// Each count has its own bound and so has their product. In ManyCells both counts sit exactly on
// their bounds, 1024 and 4096, and only the product, 4194304, is too big.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PianoRollSizes,
    ::testing::Values(
        SizeCase{"ManyRows", "rows-count=\"50000000\" steps-count=\"16\"",
                 "attribute rows-count too big: 50000000 (max 1024)"},
        SizeCase{"ManySteps", "rows-count=\"4\" steps-count=\"2147483647\"",
                 "attribute steps-count too big: 2147483647 (max 4096)"},
        SizeCase{"ManyCells", "rows-count=\"1024\" steps-count=\"4096\"",
                 "Piano Roll : rows-count x steps-count too big: 4194304 (max 1048576)"},
        SizeCase{"Negative", "rows-count=\"-1\" steps-count=\"16\"",
                 "Piano Roll : rows-count and steps-count cannot be negative"}),
    [](const auto& info) { return std::string(info.param.name); });

// The caller must spell out the signature, since a lambda gives none to deduce. It has to match
// the signal's type exactly: any_cast throws on a different one. A failed ASSERT leaves only this
// helper, not the test that called it.
template <typename Sig>
void Connect(PianoRoll& roll, const std::string& name, std::function<Sig> f)
{
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(roll.GetSignal(name, entry)) << name;
    boost::any_cast<boost::signals2::signal<Sig>*>(entry.value)->connect(f);
}

// Slots are held as a std::function by value, unlike signals, which are held by pointer. The
// signature must again be the stored one; the arguments themselves are converted by the call.
template <typename Sig, typename... Args>
void CallSlot(PianoRoll& roll, const std::string& name, Args... args)
{
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(roll.GetSlot(name, entry)) << name;
    boost::any_cast<std::function<Sig>>(entry.value)(args...);
}

TEST(PianoRollModelUpdates, CurrentStepValueMovesEveryRowOnce)
{
    BuiltInterface ui;
    // 33 steps make the arithmetic exact: the value spans steps 0 to 32, so 0.5 is step 16.
    MakeGrid(ui, kState, 4 * 33);
    PianoRoll* roll = BuildRoll(ui, "rows-count=\"4\" steps-count=\"33\"");
    ASSERT_NE(roll, nullptr) << ui.builder.GetLastError();
    std::vector<int> steps;
    Connect<void(int)>(*roll, "CurrentStepChanged", [&](int step) { steps.push_back(step); });
    // The same value is sent twice, yet the signal must fire once, because the second leaves the
    // step where it was.
    ui.builder.generator.Change(kStep, 0.5f);
    ui.builder.generator.Change(kStep, 0.5f);
    EXPECT_EQ(steps, std::vector<int>{16});
    // A single plain value drives the whole roll, so all four rows take the same step.
    EXPECT_EQ(roll->Model().currentStep, std::vector<float>(4, 16.0f));
}

TEST(PianoRollModelUpdates, GridBlocksOfTheirSizeAreTakenOthersIgnored)
{
    BuiltInterface ui;
    MakeGrid(ui, kState, 4 * 16);
    PianoRoll* roll = BuildRoll(ui, "rows-count=\"4\" steps-count=\"16\"");
    ASSERT_NE(roll, nullptr) << ui.builder.GetLastError();
    std::vector<float> cells(64, 0.0f);
    // Row 1, step 3 in a block laid out row by row with 16 steps to a row.
    cells[16 + 3] = 2.0f;
    // The data has to be in place before Change, which makes the roll read the block. The 0 passed
    // along carries none of the cells.
    ui.Param(kState).data = Floats(cells);
    ui.builder.generator.Change(kState, 0.0f);
    EXPECT_EQ(roll->Model().notes.At(1, 3), 2.0f);
    // Lengths that do not read start no note; none passes the row's end.
    cells[16 + 3] = std::numeric_limits<float>::quiet_NaN();
    // Step 14 has two steps left in a row of 16, so this huge length must come out as 2.
    cells[32 + 14] = 1.0e30f;
    ui.Param(kState).data = Floats(cells);
    ui.builder.generator.Change(kState, 0.0f);
    EXPECT_EQ(roll->Model().notes.At(1, 3), 0.0f);
    EXPECT_EQ(roll->Model().notes.At(2, 14), 2.0f);
    // Puts a valid note back first, so that the refused block below has something to leave
    // untouched.
    cells[16 + 3] = 2.0f;
    cells[32 + 14] = 0.0f;
    ui.Param(kState).data = Floats(cells);
    ui.builder.generator.Change(kState, 0.0f);
    // A later block of another size leaves the grid as it was.
    cells.resize(128, 1.0f);
    // 128 floats are 512 bytes where the grid takes 256.
    ui.Param(kState).data = Floats(cells);
    ui.builder.generator.Change(kState, 0.0f);
    EXPECT_EQ(roll->Model().notes.At(0, 0), 0.0f);
    EXPECT_EQ(roll->Model().notes.At(1, 3), 2.0f);
}

TEST(PianoRollModelUpdates, PolyrhythmOffEqualisesLengthsAndSends)
{
    BuiltInterface ui;
    MakeGrid(ui, kState, 4 * 16);
    // With polyrhythm each row has its own position and length, so these parameters are blocks of
    // 4 floats instead of single values.
    for (uint32_t id : {kStep, kInStep, kTrack})
    {
        ui.Param(id).isData = true;
        ui.Param(id).dataSize = 16;
        ui.Param(id).data.assign(16, 0);
    }
    // Set before the build so that the roll starts with polyrhythm on; the change to 0 below is
    // then a real switch.
    ui.Param(kPoly).value = 1.0f;
    PianoRoll* roll =
        BuildRoll(ui, "rows-count=\"4\" steps-count=\"16\"",
                  With({{kTrack, "TrackLength"}, {kPoly, "SequencerPolyrhythm"}}));
    ASSERT_NE(roll, nullptr) << ui.builder.GetLastError();
    ui.Param(kTrack).data = Floats({16, 12, 7, 16});
    ui.builder.generator.Change(kTrack, 0.0f);
    EXPECT_EQ(roll->Model().trackLengths, (std::vector<float>{16, 12, 7, 16}));
    // Emptied so that the log holds only what switching polyrhythm off sends.
    ui.Param(kState).log.clear();
    ui.builder.generator.Change(kPoly, 0.0f);
    // 16, 12, 7, 16 become four times 16, as rows without polyrhythm share one length.
    EXPECT_EQ(roll->Model().trackLengths, std::vector<float>(4, 16.0f));
    // The note grid is sent once, 64 floats or 256 bytes, and the new lengths go back to their own
    // parameter too: row 2 there changes from 7 to 16.
    EXPECT_EQ(ui.Param(kState).log, std::vector<std::string>{"data 256"});
    EXPECT_EQ(FloatAt(ui.Param(kTrack).data, 2), 16.0f);
}

TEST(PianoRollSlotsAndSignals, LengthSlotAndReportedStep)
{
    BuiltInterface ui;
    MakeGrid(ui, kState, 4 * 32);
    MakeGrid(ui, kParam1, 4 * 32);
    PianoRoll* roll = BuildRoll(ui, "rows-count=\"4\" steps-count=\"32\"", With({{kParam1, "SequencerParam1State"}}));
    ASSERT_NE(roll, nullptr) << ui.builder.GetLastError();
    std::vector<std::string> infos;
    std::vector<int> noteOn;
    std::vector<double> lengths;
    // The handlers collect each call, and the checks below read the last entry, so earlier reports
    // do not disturb them.
    Connect<void(const std::string&)>(*roll, "CurrentEditedStepInfo", [&](const std::string& s) { infos.push_back(s); });
    Connect<void(int)>(*roll, "CurrentEditedNoteOn", [&](int on) { noteOn.push_back(on); });
    Connect<void(double)>(*roll, "CurrentEditedLength", [&](double l) { lengths.push_back(l); });

    roll->Model().edit.selectedRow = 3;
    roll->Model().edit.selectedStep = 12;
    // 0.25 of a 32-step row is 8 steps. The slot must change the model and also write the grid to
    // the parameter, at index 3 x 32 + 12.
    CallSlot<void(int, float)>(*roll, "CurrentEditedLengthChanged", 0, 0.25f);
    EXPECT_EQ(roll->Model().notes.At(3, 12), 8.0f);
    EXPECT_EQ(FloatAt(ui.Param(kState).data, 3 * 32 + 12), 8.0f);

    roll->Model().edit.row = 3;
    roll->Model().edit.step = 12;
    roll->ReportEditedStep();
    EXPECT_EQ(infos.back(), "[3,12]");
    EXPECT_EQ(noteOn.back(), 1);
    // The length is reported as a share of the row, 8 / 32, which is the same scale the length
    // slot takes.
    EXPECT_DOUBLE_EQ(lengths.back(), 0.25);

    // The value comes first and the row second. The whole of row 2 takes it, up to its last cell
    // at 2 x 32 + 31, and row 1 stays at 0.
    CallSlot<void(double, int)>(*roll, "Param1TrackChanged", 0.7, 2);
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(roll->Model().param1.At(2, s), 0.7f);
    EXPECT_FLOAT_EQ(FloatAt(ui.Param(kParam1).data, 2 * 32 + 31), 0.7f);
    EXPECT_EQ(roll->Model().param1.At(1, 0), 0.0f);
}

TEST(PianoRollMouse, ClickOnAnEmptyCellAddsANoteAndSendsTheGrid)
{
    BuiltInterface ui;
    MakeGrid(ui, kState, 4 * 16);
    MakeGrid(ui, kParam2, 4 * 16);
    PianoRoll* roll = BuildRoll(ui, "rows-count=\"4\" steps-count=\"16\" param2-default-val=\"0.8\"",
                                With({{kParam2, "SequencerParam2State"}}));
    ASSERT_NE(roll, nullptr) << ui.builder.GetLastError();
    // The move comes without a button so that the roll knows what lies under the pointer before
    // the press.
    roll->mouseMove(MouseAt(*roll, {25.0f, 15.0f}, juce::ModifierKeys()));
    roll->mouseDown(MouseAt(*roll, {25.0f, 15.0f}));
    roll->mouseUp(MouseAt(*roll, {25.0f, 15.0f}));
    // (25, 15) in cells of 10 is row 1, step 2, stored at index 16 + 2.
    EXPECT_EQ(FloatAt(ui.Param(kState).data, 16 + 2), 1.0f);
    // A new note also gets the default of the second parameter from the gui text, and that grid is
    // sent as well.
    EXPECT_FLOAT_EQ(FloatAt(ui.Param(kParam2).data, 16 + 2), 0.8f);
    // A right click on it takes it away.
    roll->mouseMove(MouseAt(*roll, {25.0f, 15.0f}, juce::ModifierKeys()));
    // The modifiers name the right button on both press and release, which makes the gesture an
    // erase.
    roll->mouseDown(MouseAt(*roll, {25.0f, 15.0f}, juce::ModifierKeys::rightButtonModifier));
    roll->mouseUp(MouseAt(*roll, {25.0f, 15.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(FloatAt(ui.Param(kState).data, 16 + 2), 0.0f);
}

TEST(PianoRollPainting, NotesKeyRowsPlaybackLineAndVeil)
{
    BuiltInterface ui;
    // 12 rows cover a full octave, so both key colours appear. At 160 x 120 the cells are again 10
    // x 10.
    MakeGrid(ui, kState, 12 * 16);
    std::vector<float> cells(12 * 16, 0.0f);
    cells[0 * 16 + 0] = 4.0f;
    ui.Param(kState).data = Floats(cells);
    ui.Param(kRunning).value = 1.0f;
    // The value spans steps 0 to 15, so 8 / 15 is step 8, and the playback line is expected at x
    // 80.
    ui.Param(kStep).value = 8.0f / 15.0f;
    // On from the start, so the first picture is taken without the veil.
    ui.Param(kOn).value = 1.0f;
    if (!ui.Build("<pianoroll title=\"Roll\" x=\"0\" y=\"0\" w=\"160\" h=\"120\" rows-count=\"12\" "
                  "steps-count=\"16\" color-key-rows=\"1\" bg-dark=\"FF606060\" bg-light=\"FF606060\" "
                  "steps-color=\"FF2080FF\" lines-color=\"FF404040\">" +
                  Params(With({{kOn, "OnOff"}})) + "</pianoroll>"))
        FAIL() << ui.builder.GetLastError();
    auto* roll = ui.Find<PianoRoll>("Roll");
    ASSERT_NE(roll, nullptr);
    auto image = roll->createComponentSnapshot(roll->getLocalBounds(), true, 1.0f);
    // The 4-step note on the top row.
    EXPECT_EQ(Pixel(image, 15, 5), 0xFF2080FFu);
    // Four steps of 10 pixels end at x 40: 35 is still inside the note and 45 is past it.
    EXPECT_EQ(Pixel(image, 35, 5), 0xFF2080FFu);
    EXPECT_NE(Pixel(image, 45, 5), 0xFF2080FFu);
    // Row 0 is B (white), row 1 A# (black): each byte times 0.8333333, truncated.
    EXPECT_EQ(Pixel(image, 45, 5), 0xFF606060u);
    // The product lies so close to 80 that rounding decides the byte, so it is computed with the
    // same steps instead of being written out.
    const auto dark = static_cast<juce::uint32>(static_cast<uint8_t>(0x60 * 0.8333333f));
    EXPECT_EQ(Pixel(image, 45, 15), 0xFF000000u | dark << 16 | dark << 8 | dark);
    // The playback line at step 8.
    EXPECT_EQ(Pixel(image, 80, 55), 0xFFFF4040u);

    // Switching off covers the roll in the colour of its lines. The note's pixel and that of an
    // empty cell must both show it.
    ui.builder.generator.Change(kOn, 0.0f);
    image = roll->createComponentSnapshot(roll->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 15, 5), 0xFF404040u);
    EXPECT_EQ(Pixel(image, 120, 100), 0xFF404040u);
}

}  // namespace

} // namespace PianoRollTestsLocal
