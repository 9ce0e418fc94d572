// The save popup over a real preset folder: mandatory children, what can be
// typed, saving, the case refusal, the overwrite question, and closing.

#include "Browser/PresetSavePopup.h"

#include "BrowserTestSupport.h"
#include "TestSupport.h"

#include "CException.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include <gtest/gtest.h>

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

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

class PresetSavePopupTests : public ::testing::Test
{
protected:
    PresetSavePopupTests()
    {
        mModel = mCorpus.MakeModel();
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        mManager.SetPresetBrowser(mBrowser.get());
        mRoot.setBounds(0, 0, 600, 400);

        mMessage = new MessagePopup("MessagePopup");
        Attach(mRoot, mMessage, {0, 0, 300, 140});
        mMessageTitle = Attach(*mMessage, new Button("MessagePopup Title", true), {0, 0, 200, 20});
        mMessageText = Attach(*mMessage, new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        mMessageOk = dynamic_cast<Button*>(Attach(*mMessage, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        mMessageCancel =
            dynamic_cast<Button*>(Attach(*mMessage, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20}));
        mMessage->UpdateAfterChildrenLoading();

        mPopup = new PresetSavePopup("PresetSavePopup", &mManager);
        Attach(mRoot, mPopup, {100, 50, 300, 260});
        int y = 0;
        for (const char* name : {PresetSavePopup::kNameField, PresetSavePopup::kAuthorField,
                                 PresetSavePopup::kPackSelector, PresetSavePopup::kTypeSelector,
                                 PresetSavePopup::kCommentField})
            Attach(*mPopup, MakeField(name), {10, y += 30, 200, 22});
        Attach(*mPopup, new Button(PresetSavePopup::kTitle, false), {0, 0, 300, 24});
        Attach(*mPopup, new Button(PresetSavePopup::kCancelButton, true), {10, 220, 80, 22});
        Attach(*mPopup, new Button(PresetSavePopup::kOkButton, true), {200, 220, 80, 22});
        mPopup->UpdateAfterChildrenLoading();
        mPopup->InitAfterAllGUILoaded(&mRoot);
        mPopup->SetNowForTest(42);
    }
    ~PresetSavePopupTests() override { mManager.SetPresetBrowser(nullptr); }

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
        mPopup->Prepare(MakeId(name, bank, false, "Pad", "Wide", "Ada"), &mListener, 0);
        mPopup->OpenComponent("");
    }
    void Type(TextBox* box, const std::string& text) { box->SetText(text); }
    void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(ClickOn(button, at));
        button.mouseUp(ClickOn(button, at));
    }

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
    RecordingListener mListener;
};

TEST_F(PresetSavePopupTests, ANewNameSavesOnceAndCloses)
{
    OpenFor("Gamma", "Bank B");
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetPackField()->GetText(), "Bank B");
    Type(mPopup->GetNameField(), "  Night Pad  ");
    Press(*mPopup->GetOkButton());
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mEvents, "ok closed ");
    EXPECT_EQ(mListener.mSaved[0].mName, "Night Pad");
    EXPECT_EQ(mListener.mSaved[0].mPackName, "Bank B");
    EXPECT_EQ(mListener.mSaved[0].mType, "Pad");
    EXPECT_EQ(mListener.mSaved[0].mTimeLastSave, 42u);
    EXPECT_EQ(mPopup->GetNameField()->GetText(), "Night Pad") << "the field shows the trimmed name";
    EXPECT_FALSE(mPopup->isVisible());
}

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
    Press(*mPopup->GetOkButton());
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mMessageTitle->GetText(), "Overwrite existing file ?");
    EXPECT_EQ(mMessageText->GetText(), OverwriteQuestion(false));
    Press(*mMessageCancel);
    EXPECT_TRUE(mPopup->isVisible()) << "cancel reopens the popup";
    EXPECT_TRUE(mListener.mSaved.empty());

    Type(mPopup->GetCommentField(), "Edited.");
    Press(*mPopup->GetOkButton());
    Press(*mMessageOk);
    ASSERT_EQ(mListener.mSaved.size(), 1u);
    EXPECT_EQ(mListener.mSaved[0].mComment, "Edited.") << "the fields are read again";
    EXPECT_FALSE(mPopup->isVisible());
}

TEST_F(PresetSavePopupTests, SoundDesignAsksBeforeReplacingAFactoryPreset)
{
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
    Type(mPopup->GetNameField(), "Fresh");
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetPackField());
    mPopup->onSmartComponentReturnKeyPressed(mPopup->GetTypeField());
    EXPECT_TRUE(mListener.mSaved.empty());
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
    mPopup->OpenComponent("");
    mPopup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mListener.mEvents, "closed closed ");
}

TEST_F(PresetSavePopupTests, FieldsTakeOnlyTheirCharactersAndLengths)
{
    auto typeInto = [](TextBox* box, const std::string& text) {
        box->GetEditor().setText({}, false);
        box->GetEditor().insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
        return box->GetEditor().getText().toStdString();
    };
    EXPECT_EQ(typeInto(mPopup->GetNameField(), std::string(40, 'a')), std::string(32, 'a'));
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
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 300);
    mPopup->OpenComponent("");
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 300);
    EXPECT_FALSE(mPopup->GetNameField()->IsEditing()) << "the second opening restarted the wait";
    JuceTestSupport::PumpMessagesUntil([&] { return mPopup->GetNameField()->IsEditing(); }, 1000);
    EXPECT_TRUE(mPopup->GetNameField()->IsEditing());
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

TEST(PresetSavePopupBuildTests, MandatoryChildrenAndTheMessagePopup)
{
    PresetSavePopup popup("PresetSavePopup", nullptr);
    EXPECT_THROW(popup.UpdateAfterChildrenLoading(), ::Quarvin::CException);
    DeclarativeUI::SmartComponent root("root");
    try
    {
        popup.InitAfterAllGUILoaded(&root);
        FAIL() << "no message popup";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Mandatory component MessagePopup not found");
    }
}

} // namespace
