// What a musician meets on the demo's main page, built from its files over
// the product's controller and clicked in its own window: the part strip's
// MUTE keeps the level, the part's name fits the strip, the voice load
// clears once the voices end and, hovered, counts whole voices, the pedal board's input shows no stray
// stroke, a tour's shade covers the window openers used before it, and the
// PERFORM tips light nothing on a sound without tips.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "Browser/EditableButton.h"
#include "UIControls/Bars/StatusBars.h"
#include "UIControls/Messages/MessageManager.h"
#include "UISpecial/Highlight/HighlightOverlay.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoEditorWalkTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

struct WalkPaintCounter : juce::Component
{
    void paint(juce::Graphics&) override { ++paints; }
    int paints = 0;
};

// A drag of the pointer from where it went down, as the window reports a moved press.
juce::MouseEvent WalkDrag(juce::Component& target, juce::Point<float> down, juce::Point<float> to)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                            &target, now, down, now, 1, true);
}

// True when a is painted over b: compared where their branches meet.
bool PaintedOver(juce::Component& a, juce::Component& b)
{
    for (juce::Component* upA = &a; upA != nullptr; upA = upA->getParentComponent())
        for (juce::Component* upB = &b; upB != nullptr; upB = upB->getParentComponent())
            if (upA != upB && upA->getParentComponent() != nullptr &&
                upA->getParentComponent() == upB->getParentComponent())
            {
                juce::Component* parent = upA->getParentComponent();
                return parent->getIndexOfChildComponent(upA) > parent->getIndexOfChildComponent(upB);
            }
    return false;
}

// Pixels of the pedal board's cable colour in a part of a picture.
int CablePixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            count += c.getRed() > 180 && c.getGreen() > 120 && c.getGreen() < 200 && c.getBlue() < 110 ? 1 : 0;
        }
    return count;
}

} // namespace

class DemoEditorWalk : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        for (uint32_t slot : {1u, 2u})
            ASSERT_TRUE(editor->BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false))
                << (editor->GetSlotBuilder(slot) ? editor->GetSlotBuilder(slot)->GetLastError() : std::string());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    }
    uint32_t PartParam(uint32_t slot, const char* name)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(slot, name, id)) << name;
        return id;
    }
    SmartComponent& PartWidget(uint32_t slot, const std::string& name)
    {
        SmartComponent* widget = editor->GetSlotBuilder(slot)->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error("no widget " + name);
        return *widget;
    }
    // The part's tab, clicked: its page and toolbar come to the front.
    void ShowPart(uint32_t slot)
    {
        Click(Widget(slot == 1 ? "Part 1 Tab" : "Part 2 Tab"));
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget(slot, "Voice Load").isShowing(); }, 2000);
    }
};

// The strip's MUTE, twice, on each part whose level the host set to -3 dB:
// muted then playing again, the level stays -3 dB; the voice panel's fader
// pulled past its bottom still mutes the part, and MUTE plays it again.
TEST_F(DemoEditorWalk, TheStripsMuteTwiceKeepsThePartsLevel)
{
    for (uint32_t slot : {2u, 1u})
    {
        SCOPED_TRACE(slot);
        const std::string n = std::to_string(slot);
        ShowPart(slot);
        const uint32_t volume = PartParam(slot, "part_volume");
        const uint32_t mute = PartParam(slot, "part_mute");
        const float minus3 = 57.0f / 72.0f;
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, volume, ParamValue(minus3)));
        SmartComponent& button = PartWidget(slot, "Part " + n + " Mute");
        ASSERT_TRUE(button.isShowing());
        Click(button);
        EXPECT_FLOAT_EQ(c->GetParamValue(mute), 1.0f) << "muted";
        EXPECT_NEAR(c->GetParamValue(volume), minus3, 1e-6f) << "the level stays while muted";
        Click(button);
        EXPECT_FLOAT_EQ(c->GetParamValue(mute), 0.0f) << "playing again";
        EXPECT_NEAR(c->GetParamValue(volume), minus3, 1e-6f) << "the level the host set";

        // The fader down to its end and on past it: its switch mutes the part.
        SmartComponent& fader = PartWidget(slot, "Part Volume Fader");
        ASSERT_TRUE(fader.isShowing());
        const juce::Point<float> down = fader.getLocalBounds().getCentre().toFloat();
        const juce::Point<float> end = down + juce::Point<float>(0.0f, 300.0f);
        const juce::Point<float> past = end + juce::Point<float>(0.0f, 300.0f);
        fader.mouseDown(WidgetTests::MouseAt(fader, down));
        fader.mouseDrag(WalkDrag(fader, down, end));
        fader.mouseDrag(WalkDrag(fader, down, past));
        fader.mouseUp(WalkDrag(fader, down, past));
        EXPECT_FLOAT_EQ(c->GetParamValue(volume), 0.0f) << "pulled to the bottom";
        EXPECT_FLOAT_EQ(c->GetParamValue(mute), 1.0f) << "the fader's switch mutes the part";
        EXPECT_TRUE(dynamic_cast<Quarvin::JuceQuarvinLib::Button&>(button).GetToggleState()) << "MUTE shows it";
        Click(button);
        EXPECT_FLOAT_EQ(c->GetParamValue(mute), 0.0f);
        EXPECT_FLOAT_EQ(c->GetParamValue(PartParam(slot, "Fader Mute")), 0.0f) << "the fader lets its switch go";

        // With the fader's switch off, MUTE leaves a new level alone as well.
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, volume, ParamValue(minus3)));
        Click(button);
        Click(button);
        EXPECT_NEAR(c->GetParamValue(volume), minus3, 1e-6f);
        EXPECT_FLOAT_EQ(c->GetParamValue(mute), 0.0f);
    }
}

// Each part's name is whole beside its MUTE, at the smallest and largest sizes too.
TEST_F(DemoEditorWalk, ThePartNamesFitTheStripAtEverySize)
{
    ResolutionBackAtEnd back{*editor};
    for (const char* size : {"75%", "100%", "200%"})
    {
        editor->SetGuiResolution(size);
        for (uint32_t slot : {1u, 2u})
        {
            SCOPED_TRACE(std::string(size) + " part " + std::to_string(slot));
            const std::string n = std::to_string(slot);
            auto* name = dynamic_cast<J::Browser::EditableButton*>(&PartWidget(slot, "Part " + n + " Name"));
            ASSERT_NE(name, nullptr);
            const std::string text = name->GetDisplayedText();
            EXPECT_EQ(text, "SYNTH " + n);
            const float width = name->GetFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str()));
            EXPECT_LE(width, static_cast<float>(name->GetLabelArea().getWidth())) << "drawn without dots";
            SmartComponent& mute = PartWidget(slot, "Part " + n + " Mute");
            EXPECT_LE(name->getRight(), mute.getX()) << "beside MUTE, not under it";
        }
    }
}

// A note's voices counted on the voice plate, then none: the bar leaves the
// last load on screen only until it hides, and hiding paints it away.
TEST_F(DemoEditorWalk, TheVoiceLoadClearsOnceTheVoicesEnd)
{
    ShowPart(1);
    auto* bar = dynamic_cast<J::StatusBarControlled<J::ProgressBar>*>(&PartWidget(1, "Voice Load"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isShowing());
    const uint32_t voices = PartParam(1, "Voices Playing");
    WalkPaintCounter counter;
    counter.setBounds(bar->getLocalBounds());
    counter.setInterceptsMouseClicks(false, false);
    bar->addAndMakeVisible(counter);

    ASSERT_TRUE(c->PerformEdit(kOriginProcessor, voices, ParamValue(2.0f / 32.0f)));
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetText(), "6%");
    ASSERT_TRUE(c->PerformEdit(kOriginProcessor, voices, ParamValue(0.0f)));
    // The paint that the last value asks for at once, then the one of hiding.
    JuceTestSupport::PumpMessagesUntil([&] { return counter.paints > 0; }, 1000);
    ASSERT_TRUE(bar->IsShown()) << "the last load stays until the bar hides";
    counter.paints = 0;
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !bar->IsShown(); }, 5000)) << "the bar hides";
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return counter.paints > 0; }, 2000))
        << "the hidden bar is painted again, without its last load";
    const juce::Image shown = bar->createComponentSnapshot(bar->getLocalBounds(), false, 1.0f);
    const juce::Colour fill(bar->GetForegroundColour());
    int filled = 0, lettered = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const juce::Colour pixel = shown.getPixelAt(x, y);
            filled += pixel == fill ? 1 : 0;
            lettered += pixel.getBrightness() > 0.5f ? 1 : 0;
        }
    EXPECT_EQ(filled, 0) << "no load span";
    EXPECT_EQ(lettered, 0) << "no percentage";
    bar->removeChildComponent(&counter);
}

// Under the pointer, the voice load's line counts the voices sounding as the
// parameter writes them: a whole number.
TEST_F(DemoEditorWalk, TheHoveredVoiceLoadCountsWholeVoices)
{
    ShowPart(1);
    SmartComponent& bar = PartWidget(1, "Voice Load");
    ASSERT_TRUE(bar.isShowing());
    auto* line = dynamic_cast<J::MessageManager*>(&PartWidget(1, "Part Message Line"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(c->PerformEdit(kOriginProcessor, PartParam(1, "Voices Playing"), ParamValue(2.0f / 32.0f)));
    const auto centre = bar.getLocalBounds().getCentre().toFloat();
    bar.mouseEnter(WidgetTests::MouseAt(bar, centre));
    bar.mouseMove(WidgetTests::MouseAt(bar, centre));
    const auto text = [line] { return line->GetNotificationLine().GetText(); };
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return text() == "Voices Playing: 2"; }, 2000)) << text();
    bar.mouseExit(WidgetTests::MouseAt(bar, {0.0f, 0.0f}));
}

// The board's input cable: behind the board's own pedal when the chain
// starts there, a plug in the gap before the first effect when the board is
// off; never a stroke above the pedals at the board's left.
TEST_F(DemoEditorWalk, ThePedalBoardsInputShowsNoStrayStroke)
{
    SmartComponent& board = Widget("Effects Board");
    struct Case
    {
        const char* name;
        float boardOn;
        float slot1; // EQ is 1 of 4
        juce::Rectangle<int> clear;   // no cable colour here (board pixels at 100 %)
        juce::Rectangle<int> plugged; // some here, or an empty rectangle
    } cases[] = {
        {"board on", 1.0f, 0.25f, {0, 36, 40, 24}, {}},
        {"board off, EQ in slot 1", 0.0f, 0.25f, {124, 36, 46, 24}, {130, 60, 10, 24}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        uint32_t on = kInvalidParamId, slot1 = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "fx_board_on", on));
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "fx_slot_1", slot1));
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, on, ParamValue(k.boardOn)));
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, slot1, ParamValue(k.slot1)));
        if (k.boardOn == 0.0f)
            for (const char* other : {"fx_slot_2", "fx_slot_3", "fx_slot_4"})
            {
                uint32_t id = kInvalidParamId;
                ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, other, id));
                ASSERT_TRUE(c->PerformEdit(kOriginExternal, id, ParamValue(0.0f)));
            }
        const juce::Image picture = board.createComponentSnapshot(board.getLocalBounds(), false, 1.0f);
        EXPECT_EQ(CablePixels(picture, k.clear), 0) << "a stroke above the pedals";
        if (!k.plugged.isEmpty())
            EXPECT_GT(CablePixels(picture, k.plugged), 0) << "the plug into the first effect";
    }
}

// PLAYLISTS, BROWSER and ?, each opened and closed by its button, then the
// routing help: its step names no component, and the shade lies over every
// one of those buttons.
TEST_F(DemoEditorWalk, ATourShadesTheOpenersOfWindowsClosedBefore)
{
    const std::vector<const char*> openers = {"Playlists Button", "Browser Button", "Help Button"};
    for (const char* opener : openers)
    {
        SCOPED_TRACE(opener);
        SmartComponent& button = Widget(opener);
        Click(button);
        EXPECT_TRUE(button.isAlwaysOnTop()) << "above its window while it is open";
        Click(button);
        EXPECT_FALSE(button.isAlwaysOnTop());
    }
    SmartComponent& list = Widget("Tuto_List");
    juce::Component* entry = nullptr;
    for (auto* child : list.getChildren())
        if (child->getName() == "Unknown Host")
            entry = child;
    ASSERT_NE(entry, nullptr) << "the routing help is listed";
    const auto centre = entry->getLocalBounds().getCentre().toFloat();
    entry->mouseDown(WidgetTests::MouseAt(*entry, centre));
    entry->mouseUp(WidgetTests::MouseAt(*entry, centre));
    if (auto* popup = dynamic_cast<J::MessagePopup*>(editor->GetBuilder()->FindWidget("MessagePopup"));
        popup != nullptr && popup->isVisible() && popup->GetButton(0) != nullptr)
        Click(*popup->GetButton(0));
    ASSERT_TRUE(Widget("Tutorial_Main").isVisible()) << "the tour runs";
    SmartComponent& shade = Widget("Tutorial_Focus");
    ASSERT_TRUE(shade.isVisible());
    for (const char* opener : openers)
        EXPECT_TRUE(PaintedOver(shade, Widget(opener))) << opener << " lit above the shade";
    Click(Widget("tuto_TextBox_Close"));
}

// TIPS rested on, on a sound without tips: the window darkens and says so,
// and no card stays lit; the PLAYING tag does while a pattern plays.
TEST_F(DemoEditorWalk, TipsOnASoundWithoutTipsLightNothing)
{
    ShowPart(1);
    Click(PartWidget(1, "Perform Button"));
    SmartComponent& window = PartWidget(1, "Perform Window");
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return window.isShowing(); }, 2000));
    auto* overlay = dynamic_cast<J::Special::HighlightOverlay*>(&PartWidget(1, "Highlight Overlay"));
    ASSERT_NE(overlay, nullptr);
    SmartComponent& tips = PartWidget(1, "Perform Tips");
    tips.mouseEnter(WidgetTests::MouseAt(tips, tips.getLocalBounds().getCentre().toFloat()));
    ASSERT_TRUE(overlay->isVisible()) << "resting on TIPS shows the shade";
    ASSERT_FALSE(overlay->ShowsATip()) << "the sound has no tips";

    const auto lit = [&] {
        juce::RectangleList<int> dark(overlay->getLocalBounds());
        overlay->SubtractHighlights(dark);
        juce::RectangleList<int> open(overlay->getLocalBounds());
        open.subtract(dark);
        return open;
    };
    EXPECT_TRUE(lit().isEmpty()) << "nothing is spotlighted";
    SmartComponent& clock = PartWidget(1, "Perform Clock");
    juce::RectangleList<int> dark(overlay->getLocalBounds());
    overlay->SubtractHighlights(dark);
    EXPECT_TRUE(dark.containsRectangle(overlay->getLocalArea(&clock, clock.getLocalBounds()))) << "the clock darkens";

    ASSERT_TRUE(c->PerformEdit(kOriginInternal, PartParam(1, "seq_on"), ParamValue(1.0f)));
    SmartComponent& tag = PartWidget(1, "Perform Clock Tag");
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return tag.isShowing(); }, 2000)) << "PLAYING";
    EXPECT_TRUE(lit().containsRectangle(overlay->getLocalArea(&tag, tag.getLocalBounds()))) << "the lamp stays lit";
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, PartParam(1, "seq_on"), ParamValue(0.0f)));
    tips.mouseExit(WidgetTests::MouseAt(tips, {-5.0f, -5.0f}));
}

} // namespace DemoEditorWalkTestsLocal
