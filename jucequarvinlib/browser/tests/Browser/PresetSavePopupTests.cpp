// The save popup over a real preset folder: mandatory children, what can be
// typed, saving, the case refusal, the overwrite question, and closing.

#include "Browser/PresetSavePopup.h"

#include "BrowserTestSupport.h"
#include "ComboboxTestSupport.h"
#include "TestSupport.h"

#include "Browser/SimpleFilledComponent.h"

#include "CException.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

// The file's own names: its unity batch holds other test files.
namespace PresetSavePopupTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Stands in for the real manager with one switch, so a test can turn sound design on or off
// between two calls on the same popup.
class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

// Keeps the saved ids and one string for both callbacks, so a test can compare their order as well
// as their number. The space after each word belongs to the expected text: a save followed by
// closing reads "ok closed ".
class RecordingListener : public SavePopupListener
{
public:
    void PopupSaveOk(const PresetDataId& id) override
    {
        mSaved.push_back(id);
        mEvents += "ok ";
    }
    void PopupSaveClosed() override { mEvents += "closed "; }
    std::vector<PresetDataId> mSaved;
    std::string mEvents;
};

TextBox* MakeField(const char* name)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    return new TextBox(name, attributes);
}

// Builds the popup by hand with the children it looks for, next to a message popup under the same
// root. Each test gets a fresh tree, and drives it through the same buttons, fields and menus a
// user would.
class PresetSavePopupTests : public ::testing::Test
{
protected:
    PresetSavePopupTests()
    {
        // The model comes first because the browser is built on it, and the manager needs the
        // browser before any combobox is made with that manager.
        mModel = mCorpus.MakeModel();
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        mManager.SetPresetBrowser(mBrowser.get());
        mRoot.setBounds(0, 0, 600, 400);

        mMessage = new MessagePopup("MessagePopup");
        // The message popup hangs under the root, beside the save popup and not inside it, because
        // InitAfterAllGUILoaded searches from the root it is given.
        Attach(mRoot, mMessage, {0, 0, 300, 140});
        mMessageTitle = Attach(*mMessage, new Button("MessagePopup Title", true), {0, 0, 200, 20});
        mMessageText = Attach(*mMessage, new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        // Attach returns the base type, so the cast gets the Button back for Press.
        mMessageOk = dynamic_cast<Button*>(Attach(*mMessage, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        mMessageCancel =
            dynamic_cast<Button*>(Attach(*mMessage, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20}));
        mMessage->UpdateAfterChildrenLoading();

        mPopup = new PresetSavePopup("PresetSavePopup", &mManager);
        Attach(mRoot, mPopup, {100, 50, 300, 260});
        int y = 0;
        // y grows before each use, so the rows land at 30 for the name, 60 for the author, 90 for
        // the pack, 120 for the type and 150 for the comment, just above the styles viewer at 180.
        for (const char* name : {PresetSavePopup::kNameField, PresetSavePopup::kAuthorField})
            Attach(*mPopup, MakeField(name), {10, y += 30, 200, 22});
        Attach(*mPopup, MakeCombobox(PresetSavePopup::kPackSelector, mManager, BrowserCombobox::kPacks),
               {10, y += 30, 200, 22});
        Attach(*mPopup, MakeCombobox(PresetSavePopup::kTypeSelector, mManager, BrowserCombobox::kTypes),
               {10, y += 30, 200, 22});
        Attach(*mPopup, MakeField(PresetSavePopup::kCommentField), {10, y += 30, 200, 22});
        SmartFilledAttributes styles;
        styles.mItemHeight = 20;
        styles.mElemByRow = 3;
        // The name ends in the characteristic this viewer shows: the viewer test at the end fills
        // it from the "Styles" values.
        mStyles = new SimpleFilledComponent("Save Viewer Characteristics Styles", styles);
        Attach(*mPopup, mStyles, {10, 180, 280, 30});
        Attach(*mPopup, new Button(PresetSavePopup::kTitle, false), {0, 0, 300, 24});
        Attach(*mPopup, new Button(PresetSavePopup::kCancelButton, true), {10, 220, 80, 22});
        Attach(*mPopup, new Button(PresetSavePopup::kOkButton, true), {200, 220, 80, 22});
        // Must follow the last Attach, since a popup without its mandatory children throws here.
        // InitAfterAllGUILoaded comes next and throws in turn if the root holds no message popup.
        mPopup->UpdateAfterChildrenLoading();
        mPopup->InitAfterAllGUILoaded(&mRoot);
        // Freezes the clock, so the save time of a preset can be compared with an exact 42.
        mPopup->SetNowForTest(42);
    }
    // Takes the browser away from the manager while both are still alive; the members are only
    // destroyed after this body.
    ~PresetSavePopupTests() override { mManager.SetPresetBrowser(nullptr); }

    // Registers the child twice, as a JUCE child and as a relative child of the declarative tree.
    // addChildComponent adds it hidden, hence the setVisible. The child is returned so that
    // creating, placing and keeping it fit in one expression.
    static DeclarativeUI::SmartComponent* Attach(DeclarativeUI::SmartComponent& parent,
                                                 DeclarativeUI::SmartComponent* child, juce::Rectangle<int> bounds)
    {
        parent.addChildComponent(child);
        child->setBounds(bounds);
        parent.AddRelativeChild(child);
        child->setVisible(true);
        return child;
    }

    // Prepares for the user preset Gamma and opens.
    void OpenFor(const std::string& name, const std::string& bank)
    {
        // Prepare runs before opening, so the fields already hold this id when the popup shows.
        // Type, subtype and author are the same for all callers; only name and bank vary.
        mPopup->Prepare(MakeId(name, bank, false, "Pad", "Wide", "Ada"), &mListener, 0);
        mPopup->OpenComponent("");
    }
    // Replaces the whole text at once. The limits on typed characters are tested through the
    // editor instead, in FieldsTakeOnlyTheirCharactersAndLengths.
    void Type(TextBox* box, const std::string& text) { box->SetText(text); }
    // A click is a press and a release at the same point. The point (5, 5) lies inside every
    // button the fixture makes, the smallest being 80 by 20.
    void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(ClickOn(button, at));
        button.mouseUp(ClickOn(button, at));
    }

    // The order of these members matters: they are destroyed from the bottom up, so the component
    // tree goes before the manager it points to, and the browser before the model it was built on.
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<PresetManagerBrowser> mBrowser;
    SoundDesignManager mManager;
    DeclarativeUI::SmartComponent mRoot{"root"};
    MessagePopup* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mMessageTitle = nullptr;
    DeclarativeUI::SmartComponent* mMessageText = nullptr;
    Button* mMessageOk = nullptr;
    Button* mMessageCancel = nullptr;
    PresetSavePopup* mPopup = nullptr;
    SimpleFilledComponent* mStyles = nullptr;
    RecordingListener mListener;
};

TEST_F(PresetSavePopupTests, ANewNameSavesOnceAndCloses)
{
    OpenFor("Gamma", "Bank B");
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetPackField()->GetText(), "Bank B");
    // The spaces around the name are there to be trimmed, both in the saved id and in the field
    // itself.
    Type(mPopup->GetNameField(), "  Night Pad  ");
    Press(*mPopup->GetOkButton());
    // An assertion and not an expectation, because the lines below index the first saved id.
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mEvents, "ok closed ");
    EXPECT_EQ(mListener.mSaved[0].mName, "Night Pad");
    EXPECT_EQ(mListener.mSaved[0].mPackName, "Bank B");
    EXPECT_EQ(mListener.mSaved[0].mType, "Pad");
    EXPECT_EQ(mListener.mSaved[0].mTimeLastSave, 42u);
    EXPECT_EQ(mPopup->GetNameField()->GetText(), "Night Pad") << "the field shows the trimmed name";
    EXPECT_FALSE(mPopup->isVisible());
}

// Gamma already exists in Bank B, so "GAMMA" matches it in all but case. That is refused outright:
// the message has no cancel button, since there is nothing to choose.
TEST_F(PresetSavePopupTests, ANameDifferingOnlyByCaseIsRefusedAndThePopupStays)
{
    OpenFor("Gamma", "Bank B");
    Type(mPopup->GetNameField(), "GAMMA");
    Press(*mPopup->GetOkButton());
    EXPECT_TRUE(mListener.mSaved.empty());
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_TRUE(mMessage->isVisible());
    EXPECT_EQ(mMessageTitle->GetText(), "Overwriting (Case-Sensitive)");
    EXPECT_EQ(mMessageText->GetText(), "You are trying to update to an existing preset.\nOperation not permitted.");
    EXPECT_FALSE(mMessageCancel->isVisible());
}

TEST_F(PresetSavePopupTests, AnExistingPresetAsksCancelReopensOkSaves)
{
    OpenFor("Gamma", "Bank B");
    // Nothing was edited, so the fields still name the existing Gamma and OK leads to the
    // question. The save popup hides while the question is up.
    Press(*mPopup->GetOkButton());
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mMessageTitle->GetText(), "Overwrite existing file ?");
    EXPECT_EQ(mMessageText->GetText(), OverwriteQuestion(false));
    Press(*mMessageCancel);
    EXPECT_TRUE(mPopup->isVisible()) << "cancel reopens the popup";
    EXPECT_TRUE(mListener.mSaved.empty());

    // Edited between the two questions: if the id from the first press were kept, the saved
    // comment would still be the old one.
    Type(mPopup->GetCommentField(), "Edited.");
    Press(*mPopup->GetOkButton());
    Press(*mMessageOk);
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mSaved[0].mComment, "Edited.") << "the fields are read again";
    EXPECT_FALSE(mPopup->isVisible());
}

TEST_F(PresetSavePopupTests, SoundDesignAsksBeforeReplacingAFactoryPreset)
{
    // Set before Prepare, because the mode decides which banks may be kept: PrepareForSave turns
    // Bank A into "User" without it.
    mManager.mSoundDesign = true;
    mPopup->Prepare(MakeId("Beta", "Bank A", false, "Lead", "Saw", "Bo"), &mListener, 0);
    mPopup->OpenComponent("");
    Press(*mPopup->GetOkButton());
    EXPECT_EQ(mMessageTitle->GetText(), "Overwrite Factory file ?");
    Press(*mMessageOk);
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_TRUE(mListener.mSaved[0].mIsFactory);
}

TEST_F(PresetSavePopupTests, AMissingFieldIsShownAndNothingSaves)
{
    OpenFor("Gamma", "Bank B");
    // Blanks alone count as missing. Gamma exists too, so the title also shows that the mandatory
    // fields are checked before the overwrite question.
    Type(mPopup->GetAuthorField(), "   ");
    Press(*mPopup->GetOkButton());
    EXPECT_EQ(mMessageTitle->GetText(), "Missing information");
    EXPECT_EQ(mMessageText->GetText(), "Author's name is mandatory.");
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_TRUE(mListener.mSaved.empty());
}

TEST_F(PresetSavePopupTests, ReturnSavesFromTextFieldsButNotFromTheSelectors)
{
    OpenFor("Gamma", "Bank B");
    // A new name, so that a save needs no question and a wrong one from the selectors would show
    // up at once in the listener.
    Type(mPopup->GetNameField(), "Fresh");
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetPackField());
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetTypeField());
    EXPECT_TRUE(mListener.mSaved.empty());
    // Goes through the text box's own JUCE callback and not the popup's handler, so the path from
    // the box to the popup is covered as well.
    mPopup->GetCommentField()->textEditorReturnKeyPressed(mPopup->GetCommentField()->GetEditor());
    EXPECT_EQ(mListener.mSaved.size(), 1u);
}

TEST_F(PresetSavePopupTests, CancelEscapeAndOutsideClicksNeverSave)
{
    OpenFor("Gamma", "Bank B");
    mPopup->onSmartComponentClicked(&mPopup->GetPanel(), ClickOn(mPopup->GetPanel()));
    EXPECT_TRUE(mPopup->isVisible()) << "a click outside leaves it open";
    Press(*mPopup->GetCancelButton());
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mListener.mEvents, "closed ");
    // Opened again without a new Prepare: the listener from the first one is still told, once for
    // each closing.
    mPopup->OpenComponent("");
    mPopup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mListener.mEvents, "closed closed ");
}

TEST_F(PresetSavePopupTests, FieldsTakeOnlyTheirCharactersAndLengths)
{
    // Empties the editor without a notification, then inserts at the caret, which passes the text
    // through the editor's input filter as typing does. The result is what the filter let through.
    auto typeInto = [](TextBox* box, const std::string& text) {
        box->GetEditor().setText({}, false);
        box->GetEditor().insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
        return box->GetEditor().getText().toStdString();
    };
    // Each string is longer than its field allows, so the result shows the limit: 40 letters give
    // 32 in the name, 30 give 21 in the author and 22 in the bank, and 300 give 250 in the
    // comment.
    EXPECT_EQ(typeInto(mPopup->GetNameField(), std::string(40, 'a')), std::string(32, 'a'));
    // The comma and the slash are dropped while the space stays. The comment field below keeps the
    // slash.
    EXPECT_EQ(typeInto(mPopup->GetNameField(), "Pad, dark/1"), "Pad dark1");
    EXPECT_EQ(typeInto(mPopup->GetAuthorField(), std::string(30, 'b')), std::string(21, 'b'));
    EXPECT_EQ(typeInto(mPopup->GetPackField(), std::string(30, 'c')), std::string(22, 'c'));
    EXPECT_EQ(typeInto(mPopup->GetCommentField(), "Warm; odd: \"x\" <y> #1 = a/b\\c?!"),
              "Warm; odd: \"x\" <y> #1 = a/b\\c?!");
    EXPECT_EQ(typeInto(mPopup->GetCommentField(), std::string(300, 'd')).size(), 250u);
}

TEST_F(PresetSavePopupTests, TheNameFieldTakesTheFocusHalfASecondAfterTheLastOpening)
{
    OpenFor("Gamma", "Bank B");
    // Lets about half of the wait pass before the second opening. If the focus has already
    // arrived, the restart can no longer be observed, hence the skip.
    JuceTestSupport::PumpMessagesUntil([&] { return mPopup->GetNameField()->IsEditing(); }, 250);
    if (mPopup->GetNameField()->IsEditing())
        GTEST_SKIP() << "the machine was too slow to reopen within the wait";
    // Only a lower bound on the time: a loaded machine makes it longer. JUCE's
    // timer thread may fire a fresh timer early by up to its last sleep, so the
    // bound sits between a restarted wait (500 ms) and a kept one (about 250 ms).
    mPopup->OpenComponent("");
    const auto reopened = std::chrono::steady_clock::now();
    EXPECT_FALSE(mPopup->GetNameField()->IsEditing());
    // The 5000 ms only cap the wait. The measured time is checked against 350 ms: a kept timer
    // would end near 250 and a restarted one near 500.
    JuceTestSupport::PumpMessagesUntil([&] { return mPopup->GetNameField()->IsEditing(); }, 5000);
    EXPECT_TRUE(mPopup->GetNameField()->IsEditing());
    EXPECT_GE(std::chrono::steady_clock::now() - reopened, std::chrono::milliseconds(350))
        << "the second opening restarted the wait";
}

TEST_F(PresetSavePopupTests, ApostrophesInNamesAreSavedAsTyped)
{
    OpenFor("Gamma", "Bank B");
    Type(mPopup->GetNameField(), "It's Late");
    Type(mPopup->GetPackField(), "Bob's Bank");
    Press(*mPopup->GetOkButton());
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mSaved[0].mName, "It's Late");
    EXPECT_EQ(mListener.mSaved[0].mPackName, "Bob's Bank");
}

TEST_F(PresetSavePopupTests, TheTypeMenuDecidesTheSavedTypeAndSubtype)
{
    OpenFor("Gamma", "Bank B");
    BrowserCombobox& types = *mPopup->GetTypeSelector();
    // Fixes the order of the types in the menu, which the result numbers below depend on.
    types.SetTypeNames({"Bass", "Pad"});
    types.BuildMenu();
    const auto bass = mModel->GetSubtypesOfType("Bass");
    ASSERT_FALSE(bass.empty());
    Type(mPopup->GetNameField(), "Low One");
    // Menu results count from 1, so this is the first subtype of Bass.
    types.OnMenuResult(1);
    EXPECT_EQ(mPopup->GetCurrentType(), "Bass");
    EXPECT_TRUE(mListener.mSaved.empty()) << "a choice in the menu does not save";
    Press(*mPopup->GetOkButton());
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mSaved[0].mType, "Bass");
    EXPECT_EQ(mListener.mSaved[0].mSubtype, bass.front());

    // A new subtype typed under Pad after " + New".
    mPopup->Prepare(MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"), &mListener, 0);
    mPopup->OpenComponent("");
    Type(mPopup->GetNameField(), "Glass One");
    types.BuildMenu();
    // Each type lists its subtypes and then its own " + New", all counted in one sequence. With 2
    // Bass and 3 Pad subtypes, Bass takes 1 and 2, its new entry 3, Pad 4 to 6, and the new entry
    // of Pad is 7, that is 2 + 3 + 2.
    types.OnMenuResult(static_cast<int>(bass.size() + mModel->GetSubtypesOfType("Pad").size()) + 2);
    ASSERT_TRUE(types.IsNewSubtype());
    EXPECT_TRUE(mPopup->GetTypeField()->IsEditable());
    Type(mPopup->GetTypeField(), "Glassy");
    Press(*mPopup->GetOkButton());
    ASSERT_EQ(mListener.mSaved.size(), 2u);
    EXPECT_EQ(mListener.mSaved[1].mType, "Pad");
    EXPECT_EQ(mListener.mSaved[1].mSubtype, "Glassy");
    EXPECT_FALSE(mPopup->GetTypeField()->IsEditable()) << "closing ends the entry";
}

TEST_F(PresetSavePopupTests, PackMenuChoiceFillsTheBankWithoutSaving)
{
    OpenFor("Gamma", "Bank B");
    // Switched on before BuildMenu, which fills the list the test searches.
    mManager.mSoundDesign = true;  // every bank
    BrowserCombobox& packs = *mPopup->GetPackSelector();
    packs.BuildMenu();
    const auto& items = packs.GetItems();
    // Looks for a bank other than the current one, as choosing Bank B again would leave the field
    // unchanged and prove nothing.
    const auto other = std::find_if(items.begin(), items.end(), [](const std::string& p) { return p != "Bank B"; });
    ASSERT_NE(other, items.end());
    // Copied, because items refers to the selector's own list and the name is compared again after
    // the save.
    const std::string chosen = *other;
    // The index counts from 0 and the menu results from 1, so the item at index 0 is result 1.
    packs.OnMenuResult(static_cast<int>(other - items.begin()) + 1);
    EXPECT_EQ(mPopup->GetPackField()->GetText(), chosen);
    EXPECT_TRUE(mListener.mSaved.empty());
    EXPECT_TRUE(mPopup->isVisible());
    Type(mPopup->GetNameField(), "Moved");
    Press(*mPopup->GetOkButton());
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mSaved[0].mPackName, chosen);
}

TEST_F(PresetSavePopupTests, ReturnInTheTypeSelectorEndsItsEntryOnly)
{
    OpenFor("Gamma", "Bank B");
    std::vector<int> editable;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mPopup->GetTypeSelector()->GetSignal("TextIsEditable", entry));
    // The entry holds a pointer to the signal in a boost::any. The cast must name the exact signal
    // type, otherwise it throws bad_any_cast.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
        [&](int value) { editable.push_back(value); });
    BrowserCombobox& types = *mPopup->GetTypeSelector();
    types.SetTypeNames({"Bass"});
    types.BuildMenu();
    // Bass is the only type here, so the result after its last subtype is its " + New", which
    // makes the type field editable.
    types.OnMenuResult(static_cast<int>(mModel->GetSubtypesOfType("Bass").size()) + 1);
    ASSERT_TRUE(mPopup->GetTypeField()->IsEditable());
    // Return from the selector closes the subtype entry and goes no further; the last signal
    // value, 0, tells listeners that the text is no longer editable.
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetTypeSelector());
    EXPECT_FALSE(mPopup->GetTypeField()->IsEditable());
    EXPECT_EQ(editable.back(), 0);
    EXPECT_TRUE(mListener.mSaved.empty());
}

TEST_F(PresetSavePopupTests, ValuesTypedIntoAViewerAreSixteenCharactersAtMost)
{
    ASSERT_EQ(mPopup->GetViewers().size(), 1u);
    // Filled after the fixture built the popup, so these items did not exist when the popup set up
    // its children. Item 1 is the add element, the one a user types a new value into.
    mStyles->Fill({"Warm", SimpleFilledComponent::kAddElementName}, false, true);
    ASSERT_EQ(mStyles->GetItemCount(), 2u);
    EditableButton& add = mStyles->GetItem(1);
    add.StartEdit();
    ASSERT_NE(add.GetEditor(), nullptr);
    // 24 letters and a comma go in and 16 letters remain.
    add.GetEditor()->insertTextAtCaret(juce::String(std::string(24, 'v')) + ",");
    EXPECT_EQ(add.GetEditor()->getText().toStdString(), std::string(16, 'v'))
        << "an item made after the popup was built is restricted too";
}

struct TitleCase
{
    // Becomes part of the test's name through the generator below, so it has to be unique and made
    // of letters, digits or underscores.
    const char* label;
    int part;
    int32_t instrument;
    int32_t mode;
    const char* title;
};

// WithParamInterface adds only the parameter. The fixture already derives from ::testing::Test,
// and TestWithParam would bring in a second one.
class PresetSaveTitleTests : public PresetSavePopupTests, public ::testing::WithParamInterface<TitleCase>
{
};

TEST_P(PresetSaveTitleTests, TheTitleNamesWhatIsSaved)
{
    const TitleCase& c = GetParam();
    PresetDataId id = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    id.mInstrumentId = c.instrument;
    id.mMode = c.mode;
    // The title is set while preparing, so the popup need not be opened to read it.
    mPopup->PrepareForSave(id, &mListener, c.part);
    auto* title = dynamic_cast<Button*>(mPopup->FindChild(PresetSavePopup::kTitle, true));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), c.title);
}

// The cases differ in as little as possible. Instrument 60 changes its title with mode 1 only, and
// part 2 reads "Lower" for instrument 7 but falls back to its number for instrument 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetSaveTitleTests,
    ::testing::Values(TitleCase{"WholePreset", 0, 6, 0, "Save As"},
                      TitleCase{"HostMulti", 0, 60, 1, "Save As Tonehall Preset"},
                      TitleCase{"HostSingle", 0, 60, 0, "Save As"},
                      TitleCase{"FmPart", 2, 7, 0, "Save As (Lower)"},
                      TitleCase{"PartWithoutName", 2, 6, 0, "Save As (Part 2)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PresetSavePopupTests, PrepareOffersOnlyBanksTheUserMaySaveInto)
{
    // Sets the mode before preparing, since the bank is chosen there. A bank the user may not save
    // into, or one that does not exist such as "Nowhere", is replaced by "User".
    const auto bankFor = [&](const std::string& bank, bool soundDesign) {
        mManager.mSoundDesign = soundDesign;
        mPopup->PrepareForSave(MakeId("Gamma", bank, false, "Pad", "Wide", "Ada"), &mListener, 0);
        return mPopup->GetPackField()->GetText();
    };
    EXPECT_EQ(bankFor("Bank B", false), "Bank B");
    EXPECT_EQ(bankFor("Bank A", false), "User") << "a factory bank";
    EXPECT_EQ(bankFor("Bank A", true), "Bank A");
    EXPECT_EQ(bankFor("Factory", false), "User");
    EXPECT_EQ(bankFor("Factory", true), "Factory");
    EXPECT_EQ(bankFor("Nowhere", false), "User");
}

TEST_F(PresetSavePopupTests, PrepareFillsTheViewersWithEveryKnownValue)
{
    PresetDataId id = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    id.mCharacteristics["Styles"] = {"Dark"};
    std::vector<std::string> known = mModel->GetCharacteristicsByType()["Styles"];
    // Makes sure the selected value is among the known ones, so that selecting it adds nothing to
    // the list compared below.
    ASSERT_NE(std::find(known.begin(), known.end(), "Dark"), known.end());
    mPopup->SetEditableCharacteristics(false);
    mPopup->PrepareForSave(id, &mListener, 0);
    EXPECT_EQ(mStyles->GetNames(), known) << "no add element";
    EXPECT_EQ(mStyles->GetSelectedNames(), std::vector<std::string>{"Dark"});
    // With editing allowed, the viewer shows the same values plus the add element, in last place.
    // The switch is set before PrepareForSave, which fills the viewer.
    known.push_back(SimpleFilledComponent::kAddElementName);
    mPopup->SetEditableCharacteristics(true);
    mPopup->PrepareForSave(id, &mListener, 0);
    EXPECT_EQ(mStyles->GetNames(), known);
}

// Uses no fixture, because it needs a popup without children and a root without a message popup.
TEST(PresetSavePopupBuildTests, MandatoryChildrenAndTheMessagePopup)
{
    PresetSavePopup popup("PresetSavePopup", nullptr);
    EXPECT_THROW(popup.UpdateAfterChildrenLoading(), ::Quarvin::CException);
    DeclarativeUI::SmartComponent root("root");
    try
    {
        // Caught by hand and not with EXPECT_THROW, because the text of the exception is checked
        // too. FAIL ends the test if nothing is thrown.
        popup.InitAfterAllGUILoaded(&root);
        FAIL() << "no message popup";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Mandatory component MessagePopup not found");
    }
}

} // namespace

} // namespace PresetSavePopupTestsLocal
