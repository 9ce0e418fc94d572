// The parameter-name field: which names match, the popup's size, picking a
// name, and the hint before the instrument check.

#include "SoundDesign/TypeaheadEditor.h"

#include "SoundDesignFixture.h"

namespace juce
{
// Declared by hand to turn JUCE's message queue from the test; it has to match JUCE's own
// definition to link.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Text changes reach the field's listener as messages.
void DispatchPending()
{
    // Stops when the queue is empty, or after 100 messages, so messages that keep posting new ones
    // cannot hold the test for ever.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

TEST(TypeaheadEditor, NamesMatchTheTextInAnyCaseInTheirOrder)
{
    // The match may sit anywhere in the name, and the result keeps the list's order rather than
    // sorting: "Filter Cutoff" stays before "cutoff". An empty text matches the whole list.
    const std::vector<std::string> names = {"Filter Cutoff", "Amp Attack", "CUTOFF Env", "Drive", "cutoff"};
    EXPECT_EQ(TypeaheadEditor::MatchingNames(names, "cut"),
              (std::vector<std::string>{"Filter Cutoff", "CUTOFF Env", "cutoff"}));
    EXPECT_EQ(TypeaheadEditor::MatchingNames(names, ""), names);
    EXPECT_TRUE(TypeaheadEditor::MatchingNames(names, "xyz").empty());
}

// Parameters by id as the plug-in would list them.
class ParameterManager : public FakeManager
{
public:
    // The ids are the positions in mNames, which lets GetParameterName use an id as an index. An
    // id outside the list throws from at().
    std::vector<uint32_t> GetParameterIds(uint32_t /*slot*/) override
    {
        std::vector<uint32_t> ids(mNames.size());
        for (uint32_t i = 0; i < ids.size(); ++i)
            ids[i] = i;
        return ids;
    }
    std::string GetParameterName(uint32_t id) override { return mNames.at(id); }
    std::vector<std::string> mNames;
};

// Stands for a plug-in whose parameter list cannot be read.
class FailingParameterManager : public FakeManager
{
public:
    std::vector<uint32_t> GetParameterIds(uint32_t /*slot*/) override
    {
        throw std::runtime_error("parameters unavailable");
    }
};

TEST(TypeaheadEditor, AFailedParameterListShowsTheErrorOnTheInformationBar)
{
    ScopedFolder folder("typeahead-error");
    FailingParameterManager manager;
    SoundDesignerModeController controller(manager, std::make_unique<FakePresets>(folder.Path()));
    // With the instrument check marked as done, the field goes on to ask for the parameters
    // instead of offering the hint.
    controller.mAllPresetsSameInstrument = true;
    TypeaheadEditor field(controller);
    field.setBounds(0, 0, 100, 20);
    // A single click inside the field, built by hand because no real mouse event arrives in a
    // test.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {1.f, 1.f}, {},
                                 juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, &field, &field,
                                 juce::Time::getCurrentTime(), {1.f, 1.f}, juce::Time::getCurrentTime(), 1, false);
    // The exception from the manager must end inside mouseDown; if it escaped, the test would fail
    // here.
    field.mouseDown(click);
    EXPECT_EQ(controller.GetStatus(), std::make_pair(std::string("parameters unavailable"), int(StatusError)));
}

TEST(TypeaheadEditor, ThePopupListsTheMatchesAndAPickWritesTheName)
{
    ScopedFolder folder("typeahead");
    ParameterManager manager;
    // Twenty names and "Drive" make 21 matches for an empty text, more than the 15 rows the popup
    // shows.
    for (int i = 0; i < 20; ++i)
        manager.mNames.push_back("Cutoff " + std::to_string(i));
    manager.mNames.push_back("Drive");
    SoundDesignerModeController controller(manager, std::make_unique<FakePresets>(folder.Path()));

    TypeaheadEditor field(controller);
    field.setBounds(0, 0, 100, 20);
    // Before the check only the hint is offered, and clicking it does nothing.
    field.Refetch();
    // Refetch before the check reports an error and opens no popup; the hint appears when ShowMenu
    // asks for it.
    EXPECT_EQ(controller.GetStatus().second, int(StatusError));
    EXPECT_EQ(field.Popup(), nullptr);
    field.ShowMenu();
    ASSERT_NE(field.Popup(), nullptr);
    field.Popup()->ClickRow(0);
    EXPECT_TRUE(field.TextBox().getText().isEmpty());

    controller.mAllPresetsSameInstrument = true;
    field.Refetch();
    ASSERT_NE(field.Popup(), nullptr);
    EXPECT_EQ(field.Matches().size(), 21u);
    // The height stops at 15 rows although 21 names match; the rest is reached by scrolling. The
    // width is 250 even though the field is 100 wide.
    EXPECT_EQ(field.Popup()->getHeight(), field.Popup()->mListBox.getRowHeight() * 15);
    EXPECT_EQ(field.Popup()->getWidth(), 250);

    // The listener hears of the new text through the message queue, so the matches are current
    // after DispatchPending.
    field.TextBox().setText("driv");
    DispatchPending();
    ASSERT_NE(field.Popup(), nullptr);
    EXPECT_EQ(field.Matches(), (std::vector<std::string>{"Drive"}));
    EXPECT_EQ(field.Popup()->getHeight(), field.Popup()->mListBox.getRowHeight());
    // Return on the first row picks it: the full name replaces the typed "driv" and the popup
    // closes.
    field.Popup()->returnKeyPressed(0);
    EXPECT_EQ(field.TextBox().getText(), "Drive");
    EXPECT_EQ(field.Popup(), nullptr);

    // The pick itself changed the text. Delivering that change must not open the popup again.
    DispatchPending();
    EXPECT_EQ(field.Popup(), nullptr);
    field.TextBox().setText("nothing like it");
    DispatchPending();
    EXPECT_EQ(field.Popup(), nullptr);
}

TEST(TypeaheadEditor, WithoutABrowserThePackPresetIsNotLoadedAndTheErrorIsShownOnce)
{
    ScopedFolder folder("typeahead-browser");
    FakeManager manager;
    auto presets = std::make_unique<FakePresets>(folder.Path());
    // The controller takes over the presets below; this reference stays usable for as long as the
    // controller lives.
    FakePresets& store = *presets;
    store.Add(GoodPreset("Alpha"));
    int loads = 0;
    // Counts the loads and reports success each time, since the count is above zero once raised.
    // The counter is declared before the controller and so outlives it.
    store.mOnLoad = [&loads](const std::string&) { return ++loads > 0; };
    SoundDesignerModeController controller(manager, std::move(presets));
    controller.SelectPack("Night Pads");
    controller.mAllPresetsSameInstrument = true;
    controller.mCurrentTab = 2;
    TypeaheadEditor field(controller);
    // Taken away after the field is built, so the notification below is the first to find no
    // browser.
    store.mHasBrowser = false;

    // Showing the error notifies the observers again: it must not come back for ever.
    controller.NotifyStateChanged();
    EXPECT_EQ(controller.GetStatus(), std::make_pair(std::string(kNoBrowserMessage), int(StatusError)));
    EXPECT_EQ(loads, 0);

    store.mHasBrowser = true;
    controller.NotifyStateChanged();
    // The earlier failure must not block the field: with the browser back, the next notification
    // loads the preset, and does so once.
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
