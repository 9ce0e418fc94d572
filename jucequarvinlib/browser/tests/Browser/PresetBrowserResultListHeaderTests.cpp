// The result list header: its columns, its two required toggles, what a
// toggle click tells, and how the panel turns toggles, sorting and the
// third column's choice into the query and the rows.

#include "Browser/PresetBrowser.h"
#include "Browser/PresetBrowserResultListHeader.h"
#include "Browser/SmartFilledComponent.h"

#include "BrowserTestSupport.h"
#include "BuildFromText.h"

#include "Widgets/Button.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace PresetBrowserResultListHeaderTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// The style attributes shared by the headers built from text here. Each piece but the last ends in
// a space, which keeps the joined attributes apart; Header adds the space after the last one.
const char* const kStyle =
    "font=\"Inter-Regular.otf\" fontsize=\"11\" row-height=\"20\" title-color=\"FFFFFFFF\" header-color=\"FFFFFFFF\" "
    "bar-color=\"FF3A3D46\" fontsize-title=\"12\" scrollbar-width=\"6\" bg-hover-color=\"FF22252C\" "
    "bg-active-color=\"FF1E63B5\" text-hover-color=\"FFFFFFFF\" text-active-color=\"FFFFFFFF\" "
    "text-color-grey=\"FFA9AFBA\"";

// Builds the markup of one header. The buttons carry the header's own title as prefix, as in "PRL
// Header Favorites Button", and either can be left out to provoke the build error for a missing
// toggle.
std::string Header(const std::string& name, const std::string& attributes, bool favorites = true,
                   bool featured = true)
{
    std::string text = "<presetbrowserresultlistheader title=\"" + name +
                       "\" x=\"0\" y=\"0\" w=\"376\" h=\"24\" " + kStyle + " " + attributes + ">";
    if (favorites)
        text += "<button title=\"" + name + " Favorites Button\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" toggle=\"1\"/>";
    if (featured)
        text += "<button title=\"" + name + " Featured Button\" x=\"30\" y=\"0\" w=\"20\" h=\"20\" toggle=\"1\"/>";
    return text + "</presetbrowserresultlistheader>";
}

// Writes the calls down as text in the order they arrive. The suffix " user" appears only when the
// header says that the user caused the change, so a wrong flag shows up as a different entry.
// Changes of a column's choice are not recorded.
class Recorder : public PresetBrowserResultListHeader::IListener
{
public:
    void OnResultListHeaderChoiceChanged(int, int, bool) override {}
    void OnResultListHeaderSortChanged(int column, int, bool) override { mLog.push_back("sort " + std::to_string(column)); }
    void OnFavoritesOnlyToggled(bool on, bool byUser) override
    {
        mLog.push_back(std::string("favorites ") + (on ? "on" : "off") + (byUser ? " user" : ""));
    }
    void OnFeaturedToggled(bool on, bool byUser) override
    {
        mLog.push_back(std::string("featured ") + (on ? "on" : "off") + (byUser ? " user" : ""));
    }
    std::vector<std::string> mLog;
};

} // namespace

// One header to build. An empty error means that the build must succeed with the given number of
// columns; otherwise the number is not looked at and the error must occur in the build's message.
struct HeaderCase
{
    std::string name;
    const char* attributes;
    bool favorites, featured;
    size_t columns;
    std::string error;
};

class ResultListHeaderBuildTests : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(ResultListHeaderBuildTests, ColumnsAndRequiredToggles)
{
    const HeaderCase& c = GetParam();
    BuiltText built(Header(c.name, c.attributes, c.favorites, c.featured));
    auto* header = built.Find<PresetBrowserResultListHeader>(c.name);
    // A missing toggle fails the whole element: no header is found, and the reason is in the build
    // error, searched as a part because the message may hold more.
    if (!c.error.empty())
    {
        EXPECT_EQ(header, nullptr);
        EXPECT_NE(built.GetError().find(c.error), std::string::npos) << built.GetError();
        return;
    }
    ASSERT_NE(header, nullptr) << built.GetError();
    ASSERT_EQ(header->GetColumns().size(), c.columns);
    EXPECT_EQ(header->GetColumns()[0].choiceText, "NAME");
    if (c.columns == 3)
        EXPECT_EQ(header->GetColumns()[2].choices, (std::vector<std::string>{"DESIGNER", "BANK"}));
    EXPECT_EQ(header->GetRandomButton(), nullptr) << "the random button is optional";
}

// The third case has a title of its own, yet the message still names "PRL Header Featured Button":
// the text of the error does not follow the header's title.
INSTANTIATE_TEST_SUITE_P(
    Elements, ResultListHeaderBuildTests,
    ::testing::Values(HeaderCase{"PRL Header", "", true, true, 3, ""},
                      HeaderCase{"PRL Header", "display-only-two-columns=\"1\"", true, true, 2, ""},
                      HeaderCase{"Side Header", "", true, false, 0, "PRL component is missing : PRL Header Featured Button"},
                      HeaderCase{"PRL Header", "", false, true, 0, "PRL component is missing : PRL Header Favorites Button"}));

// Changing a button's state does not reach the listeners by itself; the click handler reads the
// state and tells them. So the state is set first and the click follows, and three clicks leave
// exactly three entries.
TEST(ResultListHeaderTests, ToggleClicksTellTheListenersTheyCameFromTheUser)
{
    BuiltText built(Header("PRL Header", ""));
    auto* header = built.Find<PresetBrowserResultListHeader>("PRL Header");
    ASSERT_NE(header, nullptr) << built.GetError();
    Recorder recorder;
    header->AddListener(&recorder);
    const juce::MouseEvent click = ClickOn(*header);
    Quarvin::JuceQuarvinLib::Button* favorites = header->GetFavoritesButton();
    favorites->SetToggleState(true);
    header->onSmartComponentClicked(favorites, click);
    favorites->SetToggleState(false);
    header->onSmartComponentClicked(favorites, click);
    header->GetFeaturedButton()->SetToggleState(true);
    header->onSmartComponentClicked(header->GetFeaturedButton(), click);
    EXPECT_EQ(recorder.mLog,
              (std::vector<std::string>{"favorites on user", "favorites off user", "featured on user"}));
    // The header was given a plain pointer and outlives the recorder, which is declared after it,
    // so the recorder signs off first.
    header->RemoveListener(&recorder);
}

namespace
{

// The panel of the fixture corpus with a header of its own.
class PanelWithHeader : public ::testing::Test
{
protected:
    // The order matters: the filter views get their kinds and the children join before
    // UpdateAfterChildrenLoading, the header's before the panel's, since a parent looks up its
    // parts there. The model is set last, on a panel that is complete.
    PanelWithHeader()
    {
        mTypes.SetFilterKind(FilterKind::kTypes);
        mBanks.SetFilterKind(FilterKind::kPacks);
        mPanel.setBounds(0, 0, 700, 500);
        for (juce::Component* view : std::initializer_list<juce::Component*>{&mTypes, &mBanks})
            mPanel.addAndMakeVisible(view);
        mHeader = new PresetBrowserResultListHeader("PRL Header", {}, false);
        // The two required toggles and one sort button. The number in a sort button's title counts
        // from one: "Sort Button 2" ends up at GetColumns()[1].
        for (const char* name : {"PRL Header Favorites Button", "PRL Header Featured Button", "PRL Header Sort Button 2"})
        {
            auto* button = new Quarvin::JuceQuarvinLib::Button(name, true);
            mHeader->addAndMakeVisible(button);
            mHeader->AddRelativeChild(button);
        }
        // The fixture keeps a plain pointer to the header and does not delete it; the panel gets
        // it both as a visible and as a relative child.
        mPanel.addAndMakeVisible(mHeader);
        mPanel.AddRelativeChild(mHeader);
        mHeader->UpdateAfterChildrenLoading();
        AddResultList(mPanel);
        mPanel.UpdateAfterChildrenLoading();
        mModel = mCorpus.MakeModel();
        mPanel.SetModel(mModel.get());
    }
    // The texts of the third column from top to bottom, read from the panel's rows, so they show
    // what the list was last filled with.
    std::vector<std::string> Third()
    {
        std::vector<std::string> texts;
        for (const BrowserRow& row : mPanel.GetRows())
            texts.push_back(row.mThirdColumn);
        return texts;
    }

    // Members are destroyed from the last to the first: the panel goes before the filter views,
    // the model and the corpus it works with. Keep it declared after them.
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    SmartFilledComponent mTypes{"Types Filter", {}};
    SmartFilledComponent mBanks{"Banks Filter", {}};
    PresetBrowser mPanel{"Browser", nullptr};
    PresetBrowserResultListHeader* mHeader = nullptr;
};

} // namespace

TEST_F(PanelWithHeader, TogglesSortingAndTheThirdColumnDriveTheList)
{
    EXPECT_EQ(mPanel.GetHeader(), mHeader);
    // rfind with position 0 looks only at the start of the text, so npos means that it does not
    // begin with "Bank".
    EXPECT_EQ(Third().front().rfind("Bank", 0), std::string::npos) << "designers by default";
    // Column index 2 is the third column, and choice 1 is BANK after DESIGNER at 0. The rows are
    // filled again by the refresh below before they are read.
    mHeader->SetColumnChoice(2, 1);
    mHeader->GetFavoritesButton()->SetToggleState(false);
    mPanel.RefreshResultList(false);
    EXPECT_EQ(Third().front().rfind("Bank", 0), 0u) << "BANK chosen";

    // As with a real click, the button has its new state before the handler runs.
    mHeader->GetFavoritesButton()->SetToggleState(true);
    mHeader->onSmartComponentClicked(mHeader->GetFavoritesButton(), ClickOn(*mHeader));
    // The heart puts liked presets first; it hides none.
    EXPECT_TRUE(mModel->GetRequest().mFavoritesFirst);
    EXPECT_FALSE(mModel->GetRequest().mFavoritesOnly);
    EXPECT_EQ(mPanel.GetRows().size(), 5u);
    mHeader->GetFavoritesButton()->SetToggleState(false);
    mHeader->onSmartComponentClicked(mHeader->GetFavoritesButton(), ClickOn(*mHeader));
    EXPECT_EQ(mPanel.GetRows().size(), 5u);

    // The featured order, then a sort of the user's own ends it.
    mHeader->GetFeaturedButton()->SetToggleState(true);
    mHeader->onSmartComponentClicked(mHeader->GetFeaturedButton(), ClickOn(*mHeader));
    EXPECT_TRUE(mModel->GetRequest().mFeaturedFirst);
    // Checked before use: a column without a button of its own would hold null here.
    ASSERT_NE(mHeader->GetColumns()[1].sortButton, nullptr);
    // A sort click has three effects checked here: the request gets the column's sort kind, its
    // featured order is dropped, and the featured toggle goes off so that the button agrees with
    // the request.
    mHeader->onSmartComponentClicked(mHeader->GetColumns()[1].sortButton, ClickOn(*mHeader));
    EXPECT_EQ(mModel->GetRequest().mSortKind, static_cast<int>(SortKind::kTypeSubtype));
    EXPECT_FALSE(mModel->GetRequest().mFeaturedFirst);
    EXPECT_FALSE(mHeader->GetFeaturedButton()->GetToggleState());
    EXPECT_EQ(mPanel.GetRows().front().mTypeLabel, "Bass > Sub") << "type, then subtype";
    // The count reaches the header's signal.
    std::string count;
    // The signal is held as a pointer inside the any. The cast on the address gives a pointer to
    // that pointer, hence the dereference before connect; the signature must match the stored one.
    // The scoped connection is declared after the text it writes to and so is cut before the text
    // goes.
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mHeader->GetSignal("NumSelectedShowResultsText", entry));
    boost::signals2::scoped_connection connection =
        (*boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(&entry.value))
            ->connect([&](const std::string& text) { count = text; });
    // The earlier refreshes ran before the connection was made, so one more is needed to hear the
    // count.
    mPanel.RefreshResultList(false);
    EXPECT_EQ(count, "Show results (5)");
}

} // namespace PresetBrowserResultListHeaderTestsLocal
