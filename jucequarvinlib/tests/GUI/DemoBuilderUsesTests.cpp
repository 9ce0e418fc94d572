// Demo elements built from the demo's files with the real controller: the
// arpeggiator's typed seed, the save popup's sound design note, part 2's
// shared sample memory, the opaque part stripe, the buffered about mark and
// the keybed frame painted over its keys.

#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"
#include "DemoEditorSupport.h"

#include "GUI/JucedViewComp.h"
#include "Samples/MultiSampleMemory.h"
#include "TestSupport.h"
#include "UISamples/Viewer/SampleViewer.h"
#include "Preset/PresetFiles.h"
#include "VST3/PresetManager.h"
#include "Widgets/TextBox.h"
#include "xml_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoBuilderUsesTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

// Copies a parameter's raw bytes out of the controller, so a result can be compared after later
// edits. Slot 0 is the main slot here, 1 and 2 are the parts.
std::vector<uint8_t> DataOf(BaseController& c, uint32_t slot, const char* name)
{
    uint32_t id = 0;
    // An unknown name gives one marker byte. It equals neither a four-byte seed nor the empty
    // result below, so a renamed parameter fails its comparison instead of passing for one without
    // data.
    if (!c.GetParamDescProxy().FindParamId(slot, name, id))
        return {0xEE};
    const ParamValue& value = c.GetParameter(id).GetValue();
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(value.GetData());
    return std::vector<uint8_t>(bytes, bytes + value.GetSize());
}

// How a pixel of a picture differs from a colour, the largest of its channels.
int Distance(juce::Colour a, juce::Colour b)
{
    // Alpha counts like the other channels: a fully transparent pixel against opaque black gives
    // 255, although red, green and blue agree.
    return std::max({std::abs(int(a.getRed()) - int(b.getRed())), std::abs(int(a.getGreen()) - int(b.getGreen())),
                     std::abs(int(a.getBlue()) - int(b.getBlue())), std::abs(int(a.getAlpha()) - int(b.getAlpha()))});
}

// ---- The arpeggiator's seed ----------------------------------------------------------

struct SeedTyping
{
    const char* name;
    const char* typed;
    // False means the box refuses the number: the edit stays open, a warning is logged and the
    // stored seed is still 7.
    bool taken;
    std::vector<uint8_t> stored;  // with the box's first seed 7 before
};

// Opens the main editor and the arpeggiator window for each case and keeps the seed's box at hand.
// Type needs the box to be in an edit already, so the tests click it first.
class DemoArpSeedBox : public DemoMainEditorFixture, public ::testing::WithParamInterface<SeedTyping>
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper leaves only that helper. The wrapper ends SetUp too,
        // before the lines below use an editor that was not opened.
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        box = dynamic_cast<J::TextBoxControlled*>(&Widget("Arp Seed Box"));
        ASSERT_NE(box, nullptr) << "a box bound to the seed";
        // The window has to be open first: JUCE counts a component as showing only when all its
        // parents are visible too, and gives keyboard focus only to one that shows.
        Widget("Arpeggiator").OpenComponent({});
        ASSERT_TRUE(box->isShowing()) << "in the arpeggiator window";
    }
    // Types into the focused box and presses Return, as the musician does.
    void Type(const std::string& text)
    {
        // Selecting everything makes the insertion replace the old text. Without it, 12345 typed
        // over the seed 7 would be joined to the 7.
        juce::TextEditor& typing = box->GetEditor();
        typing.selectAll();
        typing.insertTextAtCaret(text);
        typing.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The editor tells its Return through the message queue: the box ends
        // the edit, or refuses the number and keeps editing.
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [this] { return !box->IsEditing() || box->IsShowingRefusal(); }, 3000));
    }
    // Set by SetUp and not deleted by the fixture: it points at a widget of the open editor.
    J::TextBoxControlled* box = nullptr;
};

// Commits 7 first, so that a refusal has a known seed to fall back to, then types the case's
// number in a second edit. The stored bytes, the box's state and the log must all tell the same
// outcome.
TEST_P(DemoArpSeedBox, ATypedSeedIsKeptAndATooBigOneIsRefusedWithItsWarning)
{
    const SeedTyping& t = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click(*box));
    // Focus arrives through messages, and some displays never give it. Only this first wait may
    // skip the test: once focus has been given, its absence after the second click is a failure.
    if (!JuceTestSupport::PumpMessagesUntil([this] { return box->GetEditor().hasKeyboardFocus(true); }, 3000))
        GTEST_SKIP() << "the display gives no keyboard focus";
    // The seed is stored in four bytes, the lowest first, so 7 becomes 7, 0, 0, 0.
    ASSERT_NO_FATAL_FAILURE(Type("7"));
    ASSERT_EQ(DataOf(*c, 0, "Arp Seed"), (std::vector<uint8_t>{7, 0, 0, 0}));
    ASSERT_NO_FATAL_FAILURE(Click(*box));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return box->GetEditor().hasKeyboardFocus(true); }, 3000));

    // Set up after the 7 is committed, so that the warnings looked for below belong to the second
    // entry.
    ErrorLogCapture log({"gui"}, "warning");
    ASSERT_NO_FATAL_FAILURE(Type(t.typed));
    EXPECT_EQ(DataOf(*c, 0, "Arp Seed"), t.stored);
    EXPECT_EQ(box->IsShowingRefusal(), !t.taken) << "a refused number stays red in the editor";
    // The warning quotes the digits as they were typed, even those of a number that no integer
    // type could hold.
    const std::string warning = std::string("the integer entered in textbox is too big : ") + t.typed + ".";
    EXPECT_EQ(log.Logged(warning), !t.taken) << log.Text();
    if (t.taken)
    {
        EXPECT_EQ(box->GetCommittedText(), t.typed);
        // Both parts play the main slot's seed.
        for (uint32_t part : {1u, 2u})
            if (!c->GetSlot(part).mInstrumentName.empty())
                EXPECT_EQ(DataOf(*c, part, "Arp Seed"), t.stored) << "part " << part;
    }
    else
    {
        EXPECT_EQ(box->GetCommittedText(), "7") << "the seed before stays";
        // A click elsewhere ends the same edit: the committed seed comes back, no second warning.
        ASSERT_NO_FATAL_FAILURE(Click(Widget("Arp Seed Label")));
        // The editor tells its focus loss through the message queue.
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [this] { return !box->IsEditing() && box->GetEditor().getText() == "7"; }, 3000))
            << box->GetEditor().getText();
        EXPECT_EQ(DataOf(*c, 0, "Arp Seed"), t.stored);
        // Counts every occurrence, because Logged only tells whether there is one. The Return key
        // accounts for one; a second would mean that losing the focus had checked the number
        // again.
        const std::string logged = log.Text();
        std::size_t warnings = 0;
        for (auto at = logged.find(warning); at != std::string::npos; at = logged.find(warning, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 1u) << logged;
    }
}

// A seed another widget sends through "SetTextBoxText" is written saturated, with the warning.
class DemoArpSeedSlot : public DemoArpSeedBox
{
};

// Borrows the open box from the typed tests but runs without a parameter, so GetParam must not be
// called here.
TEST_F(DemoArpSeedSlot, ASeedSetThroughTheSlotSaturatesWithTheWarning)
{
    J::DeclarativeUI::SSignalSlotEntry setText;
    ASSERT_TRUE(box->GetSlot("SetTextBoxText", setText));
    // The cast needs the exact function type. A slot that takes something else throws and fails
    // the test.
    const auto send = boost::any_cast<std::function<void(const std::string&)>>(setText.value);
    // Starts from a small seed, so that the largest value found further down can only come from
    // the next call.
    send("7");
    ASSERT_EQ(DataOf(*c, 0, "Arp Seed"), (std::vector<uint8_t>{7, 0, 0, 0}));
    ErrorLogCapture log({"gui"}, "warning");
    // The number is above 4294967295, the largest that 32 bits hold. Where typing is refused, the
    // slot stores that largest value: four bytes of 0xFF.
    send("99999999999");
    EXPECT_EQ(box->GetCommittedText(), "4294967295");
    EXPECT_EQ(DataOf(*c, 0, "Arp Seed"), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(log.Logged("the integer entered in textbox is too big : 99999999999.")) << log.Text();
    // Drops the warning just checked, which would otherwise still be found after the two numbers
    // that fit.
    log.Clear();
    send("4294967295");
    send("12");
    EXPECT_FALSE(log.Logged("too big")) << "numbers that fit: " << log.Text();
}

// Bytes are given lowest first: 12345 is 0x3039, hence 0x39, 0x30, 0, 0. The next two cases stand
// on either side of the 32-bit limit, and the last is longer than the 20 digits of the largest
// 64-bit number. Both refused cases expect the 7 stored before.
INSTANTIATE_TEST_SUITE_P(
    Typed, DemoArpSeedBox,
    ::testing::Values(SeedTyping{"Seed", "12345", true, {0x39, 0x30, 0, 0}},
                      SeedTyping{"Largest", "4294967295", true, {0xFF, 0xFF, 0xFF, 0xFF}},
                      SeedTyping{"OnePastTheLargest", "4294967296", false, {7, 0, 0, 0}},
                      SeedTyping{"PastAnyInteger", "99999999999999999999999", false, {7, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The save popup's note of sound design mode --------------------------------------

class DemoSoundDesignNote : public DemoMainEditorFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The marker is read here, before a test sets the mode, since setting it would overwrite
        // what has to be put back.
        DemoMainEditorFixture::SetUp();
        // Setting the mode writes its marker file; a marker that exists makes
        // the mode available to every later controller of the folder.
        marker = std::filesystem::path(J::GetModeMarkerFolder()) / "sounddesignmode.txt";
        std::error_code error;
        if (std::filesystem::exists(marker, error))
        {
            // Read as binary and written back as binary, so that line endings return unchanged.
            std::ifstream in(marker, std::ios::binary);
            markerBefore = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    void TearDown() override
    {
        // The mode is switched off while the controller is still there; a test that stopped early
        // may have none. As this can write the marker again, the file is restored only after it,
        // as the last step.
        if (c)
            c->GetPluginPresetManager()->SetSoundDesignMode(false);
        DemoMainEditorFixture::TearDown();
        std::error_code error;
        if (markerBefore)
            std::ofstream(marker, std::ios::binary | std::ios::trunc) << *markerBefore;
        else
            std::filesystem::remove(marker, error);
    }
    std::filesystem::path marker;
    // Empty when there was no marker, which TearDown then removes. A marker without content is
    // kept as an empty string and comes back as an empty file.
    std::optional<std::string> markerBefore;
};

// The mode has to be set between making the controller and building the interface, because the
// built interface holds it as a numeric constant, 1 or 0.
TEST_P(DemoSoundDesignNote, TheSavePopupSaysAFactorySaveOnlyInSoundDesignMode)
{
    ASSERT_NO_FATAL_FAILURE(MakeDemoController());
    c->GetPluginPresetManager()->SetSoundDesignMode(GetParam());
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    EXPECT_EQ(editor->GetBuilder()->GetShared().numericConstants.at("SOUND_DESIGN_MODE"), GetParam() ? 1.0 : 0.0);
    ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    // The popup must be open before the note is checked: in a closed one the note would not show
    // in either mode.
    Widget("PresetSavePopup").OpenComponent({});
    ASSERT_TRUE(Widget("PresetSavePopup").isShowing());
    EXPECT_EQ(Widget("Save Sound Design Note").isShowing(), GetParam());
    // The text is the same in both modes, so only the note's visibility tells them apart.
    EXPECT_EQ(Widget("Save Sound Design Note").GetText(), "FACTORY SAVE");
    Widget("PresetSavePopup").CloseComponent({});
}

INSTANTIATE_TEST_SUITE_P(Modes, DemoSoundDesignNote, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SoundDesign" : "Musician"; });

// ---- Part 2's sample memory among its shared components ------------------------------

class DemoSharedSampleMemory : public DemoMainEditorFixture
{
};

// Follows one sample from the parameter to the picture: the path is set in part 2, the memory
// loads the file, and the strip draws outlines from it.
TEST_F(DemoSharedSampleMemory, PartTwosWholeSampleStripDrawsTheChosenSample)
{
    ASSERT_NO_FATAL_FAILURE(MakeDemoController());
    const std::string part = c->GetSlot(2).mInstrumentName;
    uint32_t path = kInvalidParamId;
    // The lookup also fills in the id that the edit further down needs.
    if (part.empty() || !c->GetParamDescProxy().FindParamId(2, "Layer Sample Path", path))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    ASSERT_TRUE(editor->BuildSlotGui(2, part, false)) << editor->GetSlotBuilder(2)->GetLastError();
    auto& page = *editor->GetSlotBuilder(2);
    // An element that fails to build is left out of the page, so the list of skipped ones must be
    // empty before single widgets are looked at.
    EXPECT_EQ(page.GetSkippedElements(), std::vector<std::string>());
    J::MultiSampleMemory* memory = page.FindSampleMemory(2);
    ASSERT_NE(memory, nullptr) << "the shared block's memory";
    // The builder makes shared components before any component, so every sample
    // view of the page finds the memory wherever it stands: it must be there.
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        const std::string file = (std::filesystem::path(SOLVANE_RESOURCES_DIR) / (part + "_gui.xml")).string();
        ASSERT_TRUE(xml_tools::LoadXmlFile(file, document, buffer)) << file;
        const xml_tools::Node* root = document->first_node();
        ASSERT_NE(root, nullptr);
        // Lists the memory indexes directly under the first block of the given name, in file
        // order. A block that does not exist gives the same empty list as one without memories.
        const auto memoriesUnder = [root](const char* block) {
            std::vector<std::string> indexes;
            if (const xml_tools::Node* node = root->first_node(block))
                for (const xml_tools::Node* e = node->first_node("multi_sample_memory"); e;
                     e = e->next_sibling("multi_sample_memory"))
                    if (const auto* index = e->first_attribute("memory-index"))
                        indexes.emplace_back(index->value());
            return indexes;
        };
        EXPECT_EQ(memoriesUnder("sharedcomponents"), std::vector<std::string>{"2"});
        EXPECT_EQ(memoriesUnder("components"), std::vector<std::string>());
    }
    auto* strip = dynamic_cast<J::Samples::SampleViewer*>(page.FindWidget("Sample Overview"));
    ASSERT_NE(strip, nullptr);
    // Empty outlines before the edit are what make the filled ones at the end proof of loading.
    ASSERT_TRUE(strip->GetOutlines()[0].empty()) << "no sample yet";

    const std::filesystem::path sample = TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / "saw_c4.wav";
    ASSERT_TRUE(std::filesystem::exists(sample));
    std::string text = sample.string();
    // Pads the path with zeros to the parameter's present size, and always by at least one so that
    // it ends in a zero. A path of 60 characters becomes 256 bytes if the parameter holds 256, and
    // 61 if it holds none.
    text.resize(std::max<std::size_t>(text.size() + 1, DataOf(*c, 2, "Layer Sample Path").size()), '\0');
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, path, ParamValue(text.data(), text.size())));
    // The sample is not expected at once: messages are pumped for up to four seconds until the
    // memory reports channels.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return memory->GetSample(0).mChannels != 0; }, 4000))
        << "the memory reads the part's sample";
    EXPECT_FALSE(strip->GetOutlines()[0].empty()) << "the strip draws it from that memory";
}

// ---- Pictures: the opaque stripe, the buffered mark, the frame over the keys ---------

struct Zoom
{
    const char* name;
    float scale;
};

// Paints widgets into images at the case's scale. The scale acts only on the drawing: the editor
// keeps its own size.
class DemoPaintedAttributes : public DemoMainEditorFixture, public ::testing::WithParamInterface<Zoom>
{
protected:
    juce::Image Picture(juce::Component& widget, bool withChildren = true)
    {
        // The image starts out transparent, so a pixel the widget leaves unpainted reads as alpha
        // 0. A widget of 100 by 20 gives 200 by 40 pixels at scale 2.
        juce::Image image(juce::Image::ARGB, juce::roundToInt(widget.getWidth() * GetParam().scale),
                          juce::roundToInt(widget.getHeight() * GetParam().scale), true);
        juce::Graphics g(image);
        // The widget still paints in its own coordinates; without the transform it would fill only
        // a quarter of the image at scale 2.
        g.addTransform(juce::AffineTransform::scale(GetParam().scale));
        if (withChildren)
            widget.paintEntireComponent(g, true);
        else
            widget.paint(g);
        return image;
    }
};

// An opaque component must paint every pixel: JUCE paints nothing under it.
TEST_P(DemoPaintedAttributes, ThePartStripeIsOpaqueAndFillsItsBounds)
{
    ASSERT_NO_FATAL_FAILURE(MakeDemoController());
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
    J::DeclarativeUI::SmartComponent* stripe = editor->GetSlotBuilder(1)->FindWidget("Part Accent");
    ASSERT_NE(stripe, nullptr);
    EXPECT_TRUE(stripe->isOpaque());
    const juce::Image picture = Picture(*stripe);
    // Checks both edges and the middle of each row, where rounding at a scale could leave a gap.
    // The expected value includes full alpha, so a half-covered edge pixel fails too.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x : {0, picture.getWidth() / 2, picture.getWidth() - 1})
            ASSERT_EQ(picture.getPixelAt(x, y).getARGB(), 0xFFE8A33Du) << x << "," << y;
}

// The buffered mark looks as drawn afresh, at every zoom.
TEST_P(DemoPaintedAttributes, TheAboutMarkIsBufferedAndDrawnAtTheZoomsResolution)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    editor->GetBuilder()->OpenAboutBox();
    juce::Component& mark = Widget("About Mark");
    ASSERT_TRUE(mark.isShowing());
    ASSERT_NE(mark.getCachedComponentImage(), nullptr) << "save-buffer-to-image";
    const juce::Image buffered = Picture(mark);
    mark.setBufferedToImage(false);
    const juce::Image fresh = Picture(mark);
    mark.setBufferedToImage(true);
    // Equal sizes let the loop read both pictures at the same coordinates.
    ASSERT_EQ(buffered.getBounds(), fresh.getBounds());
    // Keeps the worst pixel rather than an average, in which a few blurred edges would be lost.
    // The second flag is needed because two blank pictures would also agree.
    int worst = 0;
    bool drawn = false;
    for (int y = 0; y < fresh.getHeight(); ++y)
        for (int x = 0; x < fresh.getWidth(); ++x)
        {
            worst = std::max(worst, Distance(buffered.getPixelAt(x, y), fresh.getPixelAt(x, y)));
            drawn = drawn || fresh.getPixelAt(x, y).getAlpha() != 0;
        }
    EXPECT_TRUE(drawn);
    EXPECT_LE(worst, 8) << "a buffer drawn at a lower resolution blurs the mark";
}

// The frame lies over the keys' edges: a plain component's border would lie under them.
TEST_P(DemoPaintedAttributes, TheKeybedFramePaintsOverItsKeys)
{
    // Compares the frame painted with its keys to the keys painted alone. Both pictures are read
    // at the same points, so the keys must start at the frame's corner and reach its edges.
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    juce::Component& frame = Widget("Keybed Frame");
    juce::Component& keys = Widget("Demo Keyboard");
    ASSERT_EQ(keys.getParentComponent(), &frame);
    const juce::Colour border(0xFF0B0C0Fu);
    const juce::Image whole = Picture(frame);
    const juce::Image keysAlone = Picture(keys);
    const int w = whole.getWidth();
    const int h = whole.getHeight();
    // One point on each side, left, top, right and bottom. A picture of 300 by 80 is read at (0,
    // 60), (100, 0), (299, 60) and (100, 79).
    for (const juce::Point<int> edge : {juce::Point<int>(0, h * 3 / 4), juce::Point<int>(w / 3, 0),
                                        juce::Point<int>(w - 1, h * 3 / 4), juce::Point<int>(w / 3, h - 1)})
    {
        // Shows first that the keys' own colour is far from the border's. With limits of 40 and 8,
        // no colour can pass both checks, so a match in the whole picture comes from the frame.
        EXPECT_GT(Distance(keysAlone.getPixelAt(edge.x, edge.y), border), 40)
            << "the keys paint their own colour at " << edge.toString();
        EXPECT_LE(Distance(whole.getPixelAt(edge.x, edge.y), border), 8) << "the frame covers them at "
                                                                           << edge.toString();
    }
    // Inside, the keys show.
    EXPECT_LE(Distance(whole.getPixelAt(w / 3, h * 3 / 4), keysAlone.getPixelAt(w / 3, h * 3 / 4)), 2);
}

// Runs each picture test at both scales. The case names become part of the test names, so they
// must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Zooms, DemoPaintedAttributes,
                         ::testing::Values(Zoom{"At100", 1.0f}, Zoom{"At200", 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoBuilderUsesTestsLocal
