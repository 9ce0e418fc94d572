// The multi-segment preset strip with a fake manager: scrolling the window
// over the buttons, loading into the selected envelope as one undoable step,
// the error popup and the checks once the interface is built.
#include "UICurves/Mseg/MsegPresetBrowser.h"

#include "MsegTestSupport.h"

#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include "CException.h"
#include "Support/ErrorLogCapture.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// Stands in for the real preset manager: it hands out a settable preset list and records load
// requests, while the other calls do nothing or return empty or false.
class FakeManager : public ILocalPresetManager
{
public:
    void RefreshPresetLists() override {}
    const std::vector<std::string>& GetFactoryPresets() const override { return presets; }
    const std::vector<std::string>& GetUserPresets() const override { return none; }
    std::string GetPresetNameFromIdx(std::size_t) override { return {}; }
    // Accepts targets 0 to 3, matching the four discrete steps of the envelope parameter. A target
    // of -1 turned into size_t becomes a huge number and would fail as well.
    bool LoadPreset(std::size_t index, std::size_t target) override
    {
        // Recorded before the target is judged, so a refused load shows up here too.
        loads.push_back({index, target});
        return target < 4;
    }
    bool SavePreset(const std::string&, std::size_t, bool) override { return false; }
    bool RemovePreset(std::size_t) override { return false; }
    std::string GetErrorMessage() const override { return "No such envelope"; }
    std::string GetPresetNameOfTarget(std::size_t) override { return {}; }
    void SetPresetNameOfTarget(std::size_t, const std::string&) override {}
    void RemoveHandler(LocalPresetGuiHandler*) override {}

    // Ten entries, as many as the preset buttons SetUp adds, so the default strip has no count
    // mismatch.
    std::vector<std::string> presets = std::vector<std::string>(10, "shape");
    std::vector<std::string> none;
    std::vector<std::pair<std::size_t, std::size_t>> loads;
};

class PresetStrip : public ::testing::Test
{
protected:
    // Builds the popup and the strip by hand in the order a finished interface needs: children
    // first, then UpdateAfterChildrenLoading on their parent, and InitAfterAllGUILoaded last, once
    // the manager is set and the popup hangs under root.
    void SetUp() override
    {
        generator.params[1].discreteCount = 4;
        popup = Add(root, new MessagePopup("MessagePopup"));
        title = Add(*popup, new Button("MessagePopup Title", true));
        message = Add(*popup, new SmartComponent("MessagePopup Message"));
        Add(*popup, new Button("MessagePopup Buttons 1", true));
        popup->UpdateAfterChildrenLoading();
        browser = Add(root, new MsegPresetBrowser("B", 1, &generator, 3, false));
        browser->setBounds(0, 0, 600, 40);
        Add(*browser, new SmartComponent("B_ScrollLeft"));
        Add(*browser, new SmartComponent("B_ScrollRight"));
        // Six slots, 80 pixels apart: the first at x 40, the last at 440. The preset buttons get
        // no bounds here; the strip places them on the slots.
        for (int k = 1; k <= 6; ++k)
            Add(*browser, new SmartComponent("B_Slot" + std::to_string(k)))->setBounds(40 + 80 * (k - 1), 0, 70, 40);
        for (int k = 1; k <= 10; ++k)
            Add(*browser, new SmartComponent("B_Preset" + std::to_string(k)));
        browser->UpdateAfterChildrenLoading();
        browser->mLocalPresetManager = &manager;
        browser->InitAfterAllGUILoaded(&root);
        browser->SetUndoSystem(&undo);
        SSignalSlotEntry entry;
        ASSERT_TRUE(browser->GetSignal("PresetLoaded", entry));
        // The any holds a pointer to the signal, and any_cast throws unless the type named here is
        // exactly the stored one.
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([this] { ++loaded; });
    }
    // Relative children belong to their parent, as in a built interface.
    template <typename T>
    T* Add(SmartComponent& parent, T* child)
    {
        // addChildComponent leaves the visibility flag alone, so the visibility checks see what
        // the strip and the popup set themselves.
        parent.addChildComponent(child);
        parent.AddRelativeChild(child);
        return child;
    }
    // Calls the handler directly, without mouse dispatch, so buttons that are hidden or scrolled
    // out can be clicked as well.
    void Click(SmartComponent* c) { browser->onSmartComponentClicked(c, WidgetTests::MouseAt(*c, {1, 1})); }
    // Puts the parameter on one of its four steps and has the strip read it again. Index 2 gives
    // 2/3, which the controller turns back into round(2/3 * 3) = 2. Indices count from 1 for real
    // envelopes, so 2 means target 1 and 0 means none.
    void SelectEnvelope(int index)
    {
        generator.params[1].value = static_cast<float>(index) / 3.0f;
        browser->UpdateViewFromModel(1);
    }

    // Declared before root and so destroyed after it, since the strip under root was given its
    // address.
    MsegTests::DiscreteGenerator generator;
    SmartComponent root{"View Component"};
    MessagePopup* popup = nullptr;
    SmartComponent* title = nullptr;
    SmartComponent* message = nullptr;
    MsegPresetBrowser* browser = nullptr;
    FakeManager manager;
    MsegTests::RecordingUndo undo;
    int loaded = 0;
};

TEST_F(PresetStrip, ScrollMovesTheWindowByItsStepWithinTheButtons)
{
    const auto& buttons = browser->GetPresetButtons();
    ASSERT_EQ(buttons.size(), 10u);
    EXPECT_TRUE(buttons[5]->isVisible());
    EXPECT_FALSE(buttons[6]->isVisible());
    EXPECT_FALSE(browser->GetScrollLeft()->isEnabled());
    // One step is three buttons, the number passed to the constructor, so button 3 moves to the
    // first slot at x 40.
    Click(browser->GetScrollRight());
    EXPECT_EQ(browser->GetScrollOffset(), 3u);
    EXPECT_EQ(buttons[3]->getBounds(), juce::Rectangle<int>(40, 0, 70, 40));
    // A full step would reach 6, but ten buttons less six slots leave 4 as the last offset.
    Click(browser->GetScrollRight());
    EXPECT_EQ(browser->GetScrollOffset(), 4u);
    EXPECT_FALSE(browser->GetScrollRight()->isEnabled());
    EXPECT_FALSE(buttons[3]->isVisible());
    Click(browser->GetScrollLeft());
    EXPECT_EQ(browser->GetScrollOffset(), 1u);
    // From 1 a full step back would fall below zero; the offset stops at 0.
    Click(browser->GetScrollLeft());
    EXPECT_EQ(browser->GetScrollOffset(), 0u);
    EXPECT_FALSE(browser->GetScrollLeft()->isEnabled());
}

TEST_F(PresetStrip, PresetLoadsIntoTheSelectedEnvelopeAsOneUndoStep)
{
    SelectEnvelope(2);
    EXPECT_EQ(browser->GetCurrentTarget(), 1);
    Click(browser->GetPresetButtons()[4]);
    ASSERT_EQ(manager.loads.size(), 1u);
    EXPECT_EQ(manager.loads[0], (std::pair<std::size_t, std::size_t>{4, 1}));
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(undo.names, (std::vector<std::string>{"begin MSEG Envelope : Preset Load", "end"}));
    // Inside a transaction someone else holds, the load joins it.
    undo.names.clear();
    // With open set, the fake reports IsGrouping as true and WillStartNewTransaction as false. The
    // load must then add neither a begin nor an end of its own.
    undo.open = true;
    Click(browser->GetPresetButtons()[0]);
    EXPECT_TRUE(undo.names.empty());
    EXPECT_EQ(loaded, 2);
}

// A refused load must not emit PresetLoaded, must show the manager's error text and must still end
// its transaction.
TEST_F(PresetStrip, FailedLoadShowsTheManagersMessage)
{
    SelectEnvelope(0);  // counted from 1: no envelope
    EXPECT_EQ(browser->GetCurrentTarget(), -1);
    Click(browser->GetPresetButtons()[1]);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(title->GetText(), "Error");
    EXPECT_EQ(message->GetText(), "No such envelope");
    // The transaction opened for the click is closed all the same.
    EXPECT_EQ(undo.names.back(), "end");
}

TEST_F(PresetStrip, AManagerAndThePopupAreRequired)
{
    browser->mLocalPresetManager = nullptr;
    EXPECT_THROW(browser->InitAfterAllGUILoaded(&root), Quarvin::CException);
    // Put back so that the second throw can only come from the missing popup.
    browser->mLocalPresetManager = &manager;
    SmartComponent bare{"Bare"};
    EXPECT_THROW(browser->InitAfterAllGUILoaded(&bare), std::runtime_error);
}

// One mismatch between buttons and presets. An empty buttonTexts gives each button the text
// "Shape"; loaded holds the preset index behind each button that stays, in button order.
struct CountCase
{
    const char* name;
    std::vector<std::string> presets;
    std::vector<std::string> buttonTexts;
    std::vector<std::size_t> loaded;
    const char* logged;
};

// SetUp has already initialised the strip with ten presets, so these tests run
// InitAfterAllGUILoaded a second time with the presets of the case.
class PresetStripCounts : public PresetStrip, public ::testing::WithParamInterface<CountCase>
{
};

// A file more or less in the factory folder builds the strip all the same.
TEST_P(PresetStripCounts, BuildTheStripWithTheButtonsThatHavePresets)
{
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"}, "warning");
    const CountCase& c = GetParam();
    // Texts have to be in place before the strip is initialised again, because that is when
    // buttons are matched to presets by name.
    for (std::size_t i = 0; i < browser->GetPresetButtons().size(); ++i)
        browser->GetPresetButtons()[i]->SetText(i < c.buttonTexts.size() ? c.buttonTexts[i] : "Shape");
    manager.presets = c.presets;
    ASSERT_NO_THROW(browser->InitAfterAllGUILoaded(&root));
    EXPECT_EQ(browser->GetButtonPresets(), c.loaded);
    ASSERT_EQ(browser->GetPresetButtons().size(), c.loaded.size());
    EXPECT_TRUE(log.Logged(c.logged)) << log.Text();
    // Envelope 1 is target 0, which the fake accepts, so the clicks below load without the error
    // popup.
    SelectEnvelope(1);
    for (std::size_t i = 0; i < c.loaded.size(); ++i)
    {
        Click(browser->GetPresetButtons()[i]);
        EXPECT_EQ(manager.loads.back().first, c.loaded[i]) << i;
    }
    EXPECT_EQ(manager.loads.size(), c.loaded.size());
    const std::size_t shown = std::min<std::size_t>(c.loaded.size(), 6);
    // Scrolling right is possible only with more buttons than slots: ten buttons enable it, three
    // do not.
    EXPECT_EQ(browser->GetScrollRight()->isEnabled(), c.loaded.size() > shown);
}

std::vector<std::string> Texts(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

// In the first case "Arp" at index 0 matches no button, so the buttons load 1 to 10. "DEFAULT"
// finding "Default" shows that letter case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetStripCounts,
    ::testing::Values(
        // An extra file sorted first: each button still loads the preset it names.
        CountCase{"ExtraFileNamedButtons",
                  Texts({"Arp", "Default", "Pluck", "Pulse", "Ramp", "Swell", "Six", "Seven", "Eight", "Nine", "Ten"}),
                  Texts({"DEFAULT", "PLUCK", "PULSE", "RAMP", "SWELL", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"}),
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                  "Number of buttons and presets don't match (10 buttons, 11 factory presets): the buttons load"},
        // Texts that name no preset: the strip keeps the buttons it has presets for.
        CountCase{"MissingFiles", Texts({"a", "b", "c"}), {}, {0, 1, 2},
                  "Number of buttons and presets don't match (10 buttons, 3 factory presets): the strip shows the first 3."},
        CountCase{"ExtraFileUnnamedButtons", std::vector<std::string>(12, "Other"), {},
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                  "Number of buttons and presets don't match (10 buttons, 12 factory presets): the strip shows the first 10."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
