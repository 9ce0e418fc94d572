// The browser's search field on the demo page: typing waits for a pause,
// then narrows the list and opens chips of matching filter names; the keys
// walk the chips and a chosen chip becomes a filter.

#include "BrowserPageSupport.h"
#include "BrowserTestSupport.h"

#include "Browser/PresetBrowserResultList.h"
#include "Browser/SearchResultDialog.h"
#include "Browser/SmartSearchBar.h"

#include "JuceTestEnvironment.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace SmartSearchBarTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Builds a whole browser page over a small corpus and records what the search bar signals: each
// IsEmpty and FilterValidated value in order, and the number of SearchChanged calls.
class SearchPage : public ::testing::Test
{
protected:
    SearchPage()
    {
        // Written before MakeModel so that the model finds them. Bassline has "Bass" in its name
        // but the type Lead, while Epsilon and Zeta have it in their types only, which keeps list
        // matches and chip matches apart.
        WritePreset(mCorpus.mFolder.Path(), MakeId("Epsilon", "Kid's Bank", false, "Bass", "Wobble", "Ada"), 0.6f);
        WritePreset(mCorpus.mFolder.Path(), MakeId("Zeta", "Bank B", false, "Bassoon", "Reed", "Ada"), 0.7f);
        WritePreset(mCorpus.mFolder.Path(), MakeId("Bassline", "Bank C", false, "Lead", "Saw", "Bo"), 0.8f);
        mModel = mCorpus.MakeModel();
        mPage = std::make_unique<BrowserPage>(SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, *mModel);
        EXPECT_TRUE(mPage->IsBuilt()) << mPage->GetError();
        mPage->Bind(*mModel);
        mBar = mPage->Find<SmartSearchBarPresetBrowser>("searchbar");
        mDialog = mPage->Find<SearchResultDialog>("SearchResultDialog");
        // EXPECT is used throughout because gtest's ASSERT macros return from the function, which
        // a constructor does not allow.
        EXPECT_TRUE(mBar && mDialog);
        mBar->SetModel(mModel.get());
        // One entry is reused for the three lookups. It carries a pointer to the signal inside a
        // boost::any, so the cast must name the exact signature, void(int) or void(); with another
        // type any_cast gives null.
        DeclarativeUI::SSignalSlotEntry entry;
        EXPECT_TRUE(mBar->GetSignal("IsEmpty", entry));
        mConnections.push_back((*boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value))
                                   ->connect([this](int v) { mEmpty.push_back(v); }));
        EXPECT_TRUE(mBar->GetSignal("SearchChanged", entry));
        mConnections.push_back(
            (*boost::any_cast<boost::signals2::signal<void()>*>(&entry.value))->connect([this] { ++mSearches; }));
        EXPECT_TRUE(mBar->GetSignal("FilterValidated", entry));
        mConnections.push_back((*boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value))
                                   ->connect([this](int v) { mValidated.push_back(v); }));
    }

    // Typing: the editor's text changes, the box commits it at once.
    void Type(const std::string& text)
    {
        // JUCE posts the text-change notification as a message, so pending messages are dispatched
        // before returning; otherwise the bar would not yet know the new text.
        mBar->GetEditor().setText(juce::String::fromUTF8(text.c_str()), true);
        JuceTests::DispatchPendingMessages();
    }
    // The pause after typing.
    void Pause() { mBar->timerCallback(); }
    // Gives each chip as "kind:text" in the dialog's order, so one comparison covers kind, text
    // and order.
    std::vector<std::string> ChipTexts() const
    {
        std::vector<std::string> texts;
        for (const SearchResultComponent* chip : mDialog->GetChips())
            texts.push_back(std::string(SearchResultDisplayName(chip->GetData().mKind)) + ":" + chip->GetData().mText);
        return texts;
    }
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (const BrowserRow& row : mPage->Panel().GetRows())
            names.push_back(row.mName);
        return names;
    }
    // Returns whether the bar consumed the key; false means that the key goes on to the field.
    bool Key(int code) { return mBar->keyPressed(juce::KeyPress(code)); }

    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<BrowserPage> mPage;
    // Plain pointers to components found in the page, valid only while mPage lives.
    SmartSearchBarPresetBrowser* mBar = nullptr;
    SearchResultDialog* mDialog = nullptr;
    std::vector<int> mEmpty;
    std::vector<int> mValidated;
    int mSearches = 0;
    // Declared last so that it is destroyed first: the slots write into the vectors and the
    // counter above and must be disconnected before those go.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

} // namespace

// Each change reports IsEmpty at once, while the search itself waits for the timer. Pause calls
// the timer callback directly, so the test needs no real waiting.
TEST_F(SearchPage, TypingWaitsForThePauseThenNarrowsTheListAndShowsChips)
{
    Type("b");
    Type("ba");
    Type("bas");
    EXPECT_EQ(mEmpty, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(mSearches, 0) << "nothing before the pause";
    EXPECT_TRUE(mBar->isTimerRunning());
    EXPECT_EQ(mBar->GetRefreshDelay(), 250);
    Pause();
    EXPECT_EQ(mSearches, 1);
    EXPECT_FALSE(mBar->isTimerRunning());
    // Rows are matched by preset name: the presets of type Bass or Bassoon stay out because "bas"
    // is not in their names.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Bassline"})) << "the list matches names";
    EXPECT_EQ(ChipTexts(), (std::vector<std::string>{"Type:Bass", "Type:Bassoon"}));
    EXPECT_TRUE(mDialog->IsShowingResults());
    EXPECT_EQ(mDialog->GetShownZones(), 1);
    // With a single zone showing, the dialog shrinks to that zone's height.
    EXPECT_EQ(mDialog->getHeight(), mDialog->GetZone(1)->getHeight());
    EXPECT_TRUE(mDialog->GetZone(1)->isVisible());
    EXPECT_FALSE(mDialog->GetZone(4)->isVisible());
    EXPECT_EQ(mDialog->getParentComponent(), &mPage->Root()) << "the chips float above the page";

    // The last character goes: at once empty, after the pause the chips close.
    Type("");
    EXPECT_EQ(mEmpty.back(), 1);
    Pause();
    EXPECT_FALSE(mDialog->IsShowingResults());
    // An empty search restores the full list, the three presets of the fixture included.
    EXPECT_EQ(mPage->Panel().GetRows().size(), 8u);
}

TEST_F(SearchPage, TheSectionsLetTheirZonesShowAndTheDialogTextStaysOnOneLine)
{
    for (int i = 0; i < SearchResultDialog::kSectionCount; ++i)
    {
        ASSERT_NE(mDialog->GetSection(i), nullptr) << i;
        // The alpha byte is zero, so the section paints no background over the zone behind it.
        EXPECT_EQ(mDialog->GetSection(i)->mBackgroundColour.getARGB(), 0x00FFFFFFu) << i;
        // A section that took the focus would pull it away from the field while the user is
        // typing.
        EXPECT_FALSE(mDialog->GetSection(i)->getWantsKeyboardFocus()) << i;
    }
    EXPECT_FALSE(mDialog->mMultiline);
    EXPECT_TRUE(mDialog->mFitted);
    EXPECT_TRUE(mDialog->isAlwaysOnTop());
}

struct ChipCase
{
    const char* typed;
    std::vector<std::string> chips;
};

// Adds the parameter to the page fixture, so each typed text starts with a fresh page and corpus.
class SearchChipTests : public SearchPage, public ::testing::WithParamInterface<ChipCase>
{
};

TEST_P(SearchChipTests, NamesMatchWithoutCaseAndSpacesAndApostrophesAreSafe)
{
    Type(GetParam().typed);
    Pause();
    EXPECT_EQ(ChipTexts(), GetParam().chips) << GetParam().typed;
    // A search without chips must leave the dialog closed instead of showing it empty.
    EXPECT_EQ(mDialog->IsShowingResults(), !GetParam().chips.empty());
}

// "Ba ss" finds what "BASS" finds, so neither case nor inner spaces count. An apostrophe ends a
// string literal in SQL, so "kid's" and the lone "'" would fail if the typed text were pasted into
// a query as it is.
INSTANTIATE_TEST_SUITE_P(
    Typed, SearchChipTests,
    ::testing::Values(ChipCase{"BASS", {"Type:Bass", "Type:Bassoon"}}, ChipCase{"Ba ss", {"Type:Bass", "Type:Bassoon"}},
                      ChipCase{"kid's", {"Bank:Kid's Bank"}}, ChipCase{"bank", {"Bank:Bank A", "Bank:Bank B"}},
                      ChipCase{"wob", {"Subtype:Wobble"}}, ChipCase{"qqq", {}}, ChipCase{"'", {"Bank:Kid's Bank"}}));

TEST_F(SearchPage, TheArrowsWalkTheChipsAndReturnAppliesTheChosenOne)
{
    Type("b");
    Pause();
    // Types, subtypes and banks hold chips: one row each.
    ASSERT_GE(mDialog->GetShownZones(), 2);
    // -1 stands for no chip chosen, with the keys still belonging to the field.
    EXPECT_EQ(mDialog->GetSelection(), -1);
    EXPECT_TRUE(Key(juce::KeyPress::upKey)) << "Up with no chip chosen is taken";
    EXPECT_EQ(mDialog->GetSelection(), -1) << "and does nothing";
    EXPECT_TRUE(Key(juce::KeyPress::downKey));
    EXPECT_EQ(mDialog->GetSelection(), 0);
    EXPECT_TRUE(Key(juce::KeyPress::downKey));
    // The index is read back instead of written out, because it depends on how many chips the
    // first row holds.
    const int secondRow = mDialog->GetSelection();
    EXPECT_NE(mDialog->SectionOfChip(secondRow), mDialog->SectionOfChip(0));
    EXPECT_TRUE(Key(juce::KeyPress::upKey));
    EXPECT_EQ(mDialog->GetSelection(), 0) << "the first chip of the row above";
    EXPECT_TRUE(Key(juce::KeyPress::rightKey));
    EXPECT_EQ(mDialog->GetSelection(), 1);
    EXPECT_TRUE(Key(juce::KeyPress::leftKey));
    EXPECT_EQ(mDialog->GetSelection(), 0);
    EXPECT_TRUE(Key(juce::KeyPress::upKey));
    EXPECT_EQ(mDialog->GetSelection(), -1) << "up from the first row gives the field back";

    EXPECT_TRUE(Key(juce::KeyPress::downKey));
    // Copied before Return, which clears the field and closes the results.
    const std::string chosen = mDialog->GetChips()[0]->GetData().mText;
    EXPECT_TRUE(Key(juce::KeyPress::returnKey));
    // A validation is reported as a pair, 1 and then 0. The Return without a chip in the next test
    // gives the same pair.
    EXPECT_EQ(mValidated, (std::vector<int>{1, 0}));
    // Relies on the first chip being a type, as types fill the first row for this text.
    EXPECT_TRUE(mModel->GetFilter(FilterKind::kTypes).IsItemSelected(chosen));
    EXPECT_EQ(mBar->GetText(), "");
    EXPECT_FALSE(mDialog->IsShowingResults());
    for (const PresetResultRow& row : mModel->GetRows())
        EXPECT_EQ(row.mId.mType, chosen);
}

TEST_F(SearchPage, ReturnWithoutAChipLoadsTheFirstRowAndClickingAChipTogglesItsFilter)
{
    Type("gam");
    Pause();
    // The bar loads the first row and still reports the key as not consumed, so a false result
    // does not mean that nothing happened.
    EXPECT_FALSE(Key(juce::KeyPress::returnKey)) << "the field still handles it";
    EXPECT_EQ(mValidated, (std::vector<int>{1, 0}));
    ASSERT_EQ(mCorpus.mTarget.mLoaded.size(), 1u);
    EXPECT_EQ(mCorpus.mTarget.mLoaded[0].mId.mName, "Gamma");

    Type("bank b");
    Pause();
    ASSERT_EQ(ChipTexts(), (std::vector<std::string>{"Bank:Bank B"}));
    SearchResultComponent& chip = *mDialog->GetChips()[0];
    chip.mouseDown(ClickOn(chip));
    EXPECT_TRUE(mModel->GetFilter(FilterKind::kPacks).IsItemSelected("Bank B"));
    // The click ended the first search, so the text is typed again and the chip is fetched anew
    // from the dialog; the earlier reference is not used again.
    Type("bank b");
    Pause();
    EXPECT_EQ(mDialog->GetChips()[0]->mTextColourNow, mDialog->mItemTextActive) << "an active filter's chip";
    mDialog->GetChips()[0]->mouseDown(ClickOn(*mDialog->GetChips()[0]));
    EXPECT_FALSE(mModel->GetFilter(FilterKind::kPacks).IsItemSelected("Bank B")) << "a second choice removes it";
}

// The texts go in through insertTextAtCaret because JUCE applies an editor's input filter there
// and not in setText.
TEST_F(SearchPage, TheFieldRefusesLongTextsAndForeignCharacters)
{
    mBar->GetEditor().insertTextAtCaret("a%b*c");
    EXPECT_EQ(mBar->GetEditor().getText().toStdString(), "abc");
    // Emptied first, so that the length limit is measured from zero characters.
    mBar->GetEditor().setText({}, true);
    mBar->GetEditor().insertTextAtCaret(juce::String::repeatedString("x", 40));
    EXPECT_EQ(mBar->GetEditor().getText().length(), SmartSearchBar::kMaxLength);
    // Leading spaces are skipped, a sign is accepted and reading stops at the first character that
    // is not a digit; without digits the result is 0.
    EXPECT_EQ(SmartSearchBar::ParseDelay("  -12ms"), -12);
    EXPECT_EQ(SmartSearchBar::ParseDelay("fast"), 0);
    EXPECT_EQ(SmartSearchBar::ParseDelay("+300"), 300);
}

TEST_F(SearchPage, ANameUsedOnlyByHiddenOrOtherInstrumentsPresetsGivesNoChip)
{
    Type("bassoon");
    Pause();
    // Shows that the chip exists at first, so that its absence below can only come from the
    // updates.
    ASSERT_EQ(ChipTexts(), (std::vector<std::string>{"Type:Bassoon"}));
    // Zeta, the only Bassoon, leaves the browser; Epsilon's bank moves to another instrument.
    mModel->GetDatabase().Execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = 'Zeta'");
    // The rows change underneath a model that is already running, so the chips must come from the
    // database at search time and not from names gathered earlier.
    mModel->GetDatabase().Execute("UPDATE Preset_Id SET instrument_key = instrument_key + 1 WHERE name = 'Epsilon'");
    Type("bass");
    Pause();
    // Bass survives although Epsilon has moved away, because the corpus has another preset of that
    // type.
    EXPECT_EQ(ChipTexts(), (std::vector<std::string>{"Type:Bass"}));
    Type("kid");
    Pause();
    // Epsilon was the only preset in Kid's Bank, so the bank's name goes with it.
    EXPECT_TRUE(ChipTexts().empty());
    EXPECT_FALSE(mDialog->IsShowingResults());
}

} // namespace SmartSearchBarTestsLocal
