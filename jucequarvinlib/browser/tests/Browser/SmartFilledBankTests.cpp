// Bank tiles: which banks get a menu and which entries, what each entry
// does (the delete question, the rename check, the export signal), and an
// unbound view that never changes anything.

#include "Browser/SmartFilledBank.h"
#include "Preset/IPresetManager.h"

#include "BrowserTestSupport.h"
#include "TestSupport.h"

#include "PresetDB/PacksController.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/OkCancelDialog.h"
#include "Widgets/QuarvinDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace SmartFilledBankTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Three tiles to a row, for a view that the fixture makes 360 wide and just one tile high.
SmartFilledAttributes Tiles()
{
    SmartFilledAttributes a;
    a.mItemHeight = 120;
    a.mElemByRow = 3;
    a.mPadding = 8;
    return a;
}

// Keeps the order of the entries, so comparing the ids also checks the order in which the menu
// shows them.
std::vector<int> Ids(const std::vector<std::pair<int, std::string>>& items)
{
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back(item.first);
    return ids;
}

// Puts a bank view and a hand-built popup on one page. The view is left unbound on purpose: a test
// that needs the model calls Bind itself, and the others check what an unbound view does.
class SmartFilledBankTests : public ::testing::Test
{
protected:
    SmartFilledBankTests()
    {
        mModel = mCorpus.MakeModel();
        mView.setBounds(0, 0, 360, 120);
        mView.EnableLayout();
        mPage.addAndMakeVisible(mView);

        mPopup = new MessagePopup("MessagePopup");
        mPage.addChildComponent(mPopup);
        mPopup->setBounds(0, 0, 200, 120);
        Add(new Button("MessagePopup Title", true), {0, 0, 200, 20});
        mMessage = Add(new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        mOk = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        Add(new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20});
        mPopup->UpdateAfterChildrenLoading();
        mView.SetMessagePopup(mPopup);
    }
    // Runs before the members are destroyed, so the page is still there to let go of the popup,
    // which it does not own.
    ~SmartFilledBankTests() override
    {
        mPage.removeChildComponent(mPopup);
        delete mPopup;
    }
    // Hands back the component the popup finds by name, which is the one whose text and clicks the
    // tests use.
    DeclarativeUI::SmartComponent* Add(DeclarativeUI::SmartComponent* child, juce::Rectangle<int> bounds)
    {
        mPopup->addChildComponent(child);
        child->setBounds(bounds);
        mPopup->AddRelativeChild(child);
        return mPopup->FindChild(child->getName().toStdString());
    }
    void Bind() { mView.Bind(mModel->GetPacksFilter(), mModel.get()); }
    void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(ClickOn(button, at));
        button.mouseUp(ClickOn(button, at));
    }
    // The condition goes into the statement as it stands, so quotes inside a name must already be
    // doubled. The condition "1" is true for each row and counts the whole table.
    int64_t Rows(const std::string& condition)
    {
        return mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE " + condition);
    }

    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    DeclarativeUI::SmartComponent mPage{"page"};
    SmartFilledBank mView{"Banks", Tiles(), {}};
    MessagePopup* mPopup = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    Button* mOk = nullptr;
};

struct MenuCase
{
    const char* mBank;
    // False leaves the view without filter and model for the case.
    bool mBound;
    std::vector<int> mIds;
};

class SmartFilledBankMenuTests : public SmartFilledBankTests, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(SmartFilledBankMenuTests, EntriesFollowTheBankKind)
{
    if (GetParam().mBound)
        Bind();
    EXPECT_EQ(Ids(mView.MenuItemsFor(GetParam().mBank)), GetParam().mIds);
}

// Banks named as factory banks get no menu at all. Bank A, a factory bank under another name, can
// only be deleted, while the user bank Bank B has all three entries. Unbound, even Bank B is left
// with the deletion alone.
INSTANTIATE_TEST_SUITE_P(
    Banks, SmartFilledBankMenuTests,
    ::testing::Values(MenuCase{"Factory", true, {}}, MenuCase{"Tonehall Factory", true, {}},
                      MenuCase{"Bank A", true, {SmartFilledBank::kMenuDelete}},
                      MenuCase{"Bank B", true,
                               {SmartFilledBank::kMenuDelete, SmartFilledBank::kMenuRename,
                                SmartFilledBank::kMenuExport}},
                      MenuCase{"Bank B", false, {SmartFilledBank::kMenuDelete}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so the spaces
        // are removed. The ending keeps the two Bank B cases apart, as names must not repeat:
        // BankBBound and BankBUnbound.
        std::string name = std::string(info.param.mBank) + (info.param.mBound ? "Bound" : "Unbound");
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

TEST_F(SmartFilledBankTests, TheMenuTextsNameTheBank)
{
    Bind();
    const auto items = mView.MenuItemsFor("Bank B");
    // Stops the test before the indexing below could reach past the end of a shorter list.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].second, "Delete bank Bank B");
    EXPECT_EQ(items[1].second, "Rename bank Bank B");
    EXPECT_EQ(items[2].second, "Export bank Bank B");
}

TEST_F(SmartFilledBankTests, DeleteAsksFirstAndOkRemovesTheBank)
{
    Bind();
    // Hands the menu's result straight to the view, so no menu has to be opened. The bank is
    // remembered as the one to delete until the popup is answered.
    mView.HandleMenuResult(SmartFilledBank::kMenuDelete, "Bank B", "Banks filters button 1");
    EXPECT_EQ(mView.GetBankToDelete(), "Bank B");
    EXPECT_EQ(mMessage->GetText(), "Are you sure you want to delete bank Bank B ? This will delete any presets it "
                                   "contains. This process cannot be undone.");
    EXPECT_EQ(Rows("pack IN (SELECT key_id FROM Packs WHERE name = 'Bank B')"), 3) << "nothing before Ok";
    // Ok takes the three presets of Bank B out of the database and leaves the two of Bank A.
    Press(*mOk);
    EXPECT_EQ(Rows("pack IN (SELECT key_id FROM Packs WHERE name = 'Bank B')"), 0);
    EXPECT_EQ(Rows("1"), 2) << "the other bank stays";
}

TEST_F(SmartFilledBankTests, ADeleteThatCannotFinishIsShown)
{
    Bind();
    const auto notes = mCorpus.mFolder.Path() / "Solvane X3" / "User" / "Bank B" / "notes.txt";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the deletion starts.
    std::ofstream(notes) << "mine";
    mView.HandleMenuResult(SmartFilledBank::kMenuDelete, "Bank B", "Banks filters button 1");
    Press(*mOk);
    const std::string wanted = "The bank Bank B could not be deleted completely: its folder holds other files.";
    // The message need not be there as soon as the click returns, so events are handled until it
    // appears or the time runs out. The check after it then reports the text actually shown.
    JuceTestSupport::PumpMessagesUntil([&] { return mMessage->GetText() == wanted; }, 2000);
    EXPECT_EQ(mMessage->GetText(), wanted);
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_TRUE(std::filesystem::exists(notes)) << "a file that is not a preset stays";
    // The deletion is partial, not undone: the bank's presets have left the database although its
    // folder remains.
    EXPECT_EQ(Rows("pack IN (SELECT key_id FROM Packs WHERE name = 'Bank B')"), 0);
}

TEST_F(SmartFilledBankTests, AnUnboundViewConfirmsNothing)
{
    mView.HandleMenuResult(SmartFilledBank::kMenuDelete, "Bank B", "Banks filters button 1");
    // Calls the confirmation directly, as the popup's Ok would. Without a model it reports false
    // and all five presets remain.
    EXPECT_FALSE(mView.OnDeleteConfirmed());
    EXPECT_EQ(Rows("1"), 5);
}

TEST_F(SmartFilledBankTests, ExportIsHandedOnWithTheBankName)
{
    std::vector<std::string> exported;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mView.GetSignal("ExportPack", entry)) << "registered at construction";
    // The cast must name the signal's exact type, since boost::any_cast throws on any other. The
    // entry holds a pointer, so the test connects to the view's own signal and not to a copy.
    auto* signal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value);
    signal->connect([&](const std::string& bank) { exported.push_back(bank); });
    mView.HandleMenuResult(SmartFilledBank::kMenuExport, "Bank B", "Banks filters button 1");
    // Result 0 is a menu closed without a choice. It must not emit, so the list ends with the
    // single name from the call before.
    mView.HandleMenuResult(0, "Bank B", "Banks filters button 1");
    EXPECT_EQ(exported, (std::vector<std::string>{"Bank B"}));
}

// A name typed into the rename dialog, and whether the bank then carries it.
struct RenameCase
{
    const char* mNewName;
    bool mRenamed;
    // The move check's refusal in the popup (the dialog itself refuses an empty name).
    bool mPopup;
};

class SmartFilledBankRenameTests : public SmartFilledBankTests, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P(SmartFilledBankRenameTests, TheMoveCheckDecides)
{
    Bind();
    mView.HandleMenuResult(SmartFilledBank::kMenuRename, "Bank B", "Banks filters button 1");
    OkCancelDialog* dialog = mView.GetRenameDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetTextEditorCount(), 1u);
    EXPECT_EQ(dialog->GetTextEditor(0)->getText().toStdString(), "Bank B");
    // The false keeps the editor from announcing the change, so the name is simply in place when
    // Ok is clicked.
    dialog->GetTextEditor(0)->setText(GetParam().mNewName, false);
    dialog->buttonClicked(dialog->GetButton(OkCancelDialog::kOkButton));
    // After a refusal the three presets must still be found under the old name.
    std::string wanted = GetParam().mRenamed ? GetParam().mNewName : "Bank B";
    // Doubles each quote for the SQL text. In Bob's the quote is at 3, the insertion gives Bob''s,
    // and the search goes on at 5, past both quotes; starting any earlier would find the second
    // one and never end.
    for (size_t at = wanted.find('\''); at != std::string::npos; at = wanted.find('\'', at + 2))
        wanted.insert(at, 1, '\'');
    EXPECT_EQ(Rows("pack IN (SELECT key_id FROM Packs WHERE name = '" + wanted + "')"), 3);
    EXPECT_EQ(!mMessage->GetText().empty(), GetParam().mPopup) << mMessage->GetText();
    dialog->CloseComponent("");
}

// One case for each outcome: a name with a quote is accepted, a reserved one is refused in the
// popup, and an empty one is refused without the popup.
INSTANTIATE_TEST_SUITE_P(Names, SmartFilledBankRenameTests,
                         ::testing::Values(RenameCase{"Bob's", true, false}, RenameCase{"Factory", false, true},
                                           RenameCase{"", false, false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A rename is checked as a move against the preset manager's mode: a sound
// designer may name a bank "Factory"; anyone else is told it is not allowed.
class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

TEST_F(SmartFilledBankTests, ARenameIsCheckedAgainstThePresetManagersMode)
{
    Bind();
    SoundDesignManager manager;
    mView.SetPresetManager(&manager);
    // The refused pass has to come first: it leaves Bank B under its name for the second pass,
    // which may rename it.
    for (const bool soundDesign : {false, true})
    {
        manager.mSoundDesign = soundDesign;
        // Cleared on each pass, or the refusal from the first would still stand there in the
        // second.
        mMessage->SetText("");
        mView.HandleMenuResult(SmartFilledBank::kMenuRename, "Bank B", "Banks filters button 1");
        OkCancelDialog* dialog = mView.GetRenameDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->GetTextEditor(0)->setText("Factory", false);
        dialog->buttonClicked(dialog->GetButton(OkCancelDialog::kOkButton));
        EXPECT_EQ(mMessage->GetText() == "This bank name is not allowed.", !soundDesign) << mMessage->GetText();
        dialog->CloseComponent("");
    }
    // The manager is local and ends before the view does, so the view must let go of it here.
    mView.SetPresetManager(nullptr);
}

} // namespace

} // namespace SmartFilledBankTestsLocal
