// The browser combobox: the numbering of its types menu, the pack and type
// choices and what they leave in the text box, typing a new subtype, the
// ellipsis slots and the element's errors.

#include "Browser/BrowserCombobox.h"

#include "BrowserTestSupport.h"
#include "BuildFromText.h"
#include "TestSupport.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Widgets/Button.h"
#include "Widgets/TextBox.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace BrowserComboboxTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// A preset manager whose sound design mode is a plain flag. Flipping it makes the next BuildMenu
// of a packs combobox list GetPacksList(2) in place of GetPacksList(1).
class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

// Records what the combobox passes on to its owners.
struct EditEnds : DeclarativeUI::ISmartComponentListener
{
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
    {
        clicks.push_back(component);
    }
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
    {
        doubleClicks.push_back(component);
    }
    std::vector<DeclarativeUI::SmartComponent*> clicks;
    std::vector<DeclarativeUI::SmartComponent*> doubleClicks;
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool validated) override
    {
        // Keeps the flag with the sender, so a test can check that an end names the combobox
        // rather than its text box, and whether the edit was accepted.
        ends.emplace_back(component, validated);
    }
    std::vector<std::pair<DeclarativeUI::SmartComponent*, bool>> ends;
};

// Each test gets its own corpus, model, controller and manager. Comboboxes come from Make and live
// as locals of the test, so they go before the manager and the listener they point to.
class BrowserComboboxTests : public ::testing::Test
{
protected:
    BrowserComboboxTests()
    {
        mModel = mCorpus.MakeModel();
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        // Must precede any Make: the combobox constructor throws when its manager has no
        // controller yet.
        mManager.SetPresetBrowser(mBrowser.get());
    }
    // The manager was given a raw pointer. It is cleared here, while mBrowser still exists,
    // because members are destroyed only after this body has run.
    ~BrowserComboboxTests() override { mManager.SetPresetBrowser(nullptr); }

    // Assembles by hand a combobox of 200 by 20 with its two children: 170 for the text and 30 for
    // the button. The ellipsis tests count on these widths.
    std::unique_ptr<BrowserCombobox> Make(int kind, bool fixedButtonWidth = false)
    {
        auto combo = std::make_unique<BrowserCombobox>("Combo", mManager, fixedButtonWidth);
        combo->setBounds(0, 0, 200, 20);
        TextBox::STextBoxAttribute attributes;
        attributes.editable = true;
        attributes.ellipsize = true;
        auto* text = new TextBox("Combo text", attributes);
        combo->addAndMakeVisible(text);
        text->setBounds(0, 0, 170, 20);
        auto* button = new Button("Combo button", false);
        combo->addAndMakeVisible(button);
        button->setBounds(170, 0, 30, 20);
        combo->SetItemKind(kind);
        // Called once both children are in place. The listener and the TextIsEditable probe are
        // attached afterwards, so nothing sent during this setup is recorded in mEnds or
        // mEditable.
        combo->UpdateAfterChildrenLoading();
        combo->AddListener(&mEnds);
        DeclarativeUI::SSignalSlotEntry entry;
        // The entry holds a pointer to the signal in a boost::any. The cast must name the exact
        // signature, void(int), or it throws.
        if (combo->GetSignal("TextIsEditable", entry))
            boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
                [this](int editable) { mEditable.push_back(editable); });
        return combo;
    }

    // The order of declaration matters: the model is made from the corpus and the controller
    // refers to the model, so destruction in reverse order takes down the users first.
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<PresetManagerBrowser> mBrowser;
    SoundDesignManager mManager;
    EditEnds mEnds;
    std::vector<int> mEditable;
};

// One menu id with the index of the type it should resolve to, -1 for an id outside the numbering,
// and whether it is a type's new entry.
struct IdCase
{
    int id;
    int type;
    bool isNew;
};

TEST(BrowserComboboxMenuIds, SubtypesFirstThenOneNewEntryPerType)
{
    const auto ids = BrowserCombobox::NumberTypesMenu(
        {{"Bass", {"Sub", "Reese", "Acid"}}, {"Keys", {"EP", "Organ"}}, {"Pad", {}}});
    EXPECT_EQ(ids.menuSubtypes, (std::vector<std::string>{"Sub", "Reese", "Acid", "EP", "Organ"}));
    // Five subtypes take ids 1 to 5: Bass 1 to 3, Keys 4 and 5, Pad none. The new entries follow
    // in type order as 6, 7 and 8. Both 0, a dismissed menu, and 9, one past the end, belong to no
    // type.
    const std::vector<IdCase> cases = {{0, -1, false}, {1, 0, false}, {3, 0, false}, {4, 1, false}, {5, 1, false},
                                       {6, 0, true},   {7, 1, true},  {8, 2, true},  {9, -1, false}};
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected value, so the check passes only if TypeOf writes
        // the flag, also when it returns -1.
        bool isNew = !c.isNew;
        EXPECT_EQ(ids.TypeOf(c.id, isNew), c.type) << "id " << c.id;
        EXPECT_EQ(isNew, c.isNew) << "id " << c.id;
    }
    // Type index 2 after five subtypes: 5 + 2 + 1 = 8.
    EXPECT_EQ(ids.NewEntryId(2), 8) << "a type without subtypes still has its entry";
}

TEST_F(BrowserComboboxTests, WithoutAControllerItCannotBeMade)
{
    // A fresh manager is needed, since the fixture has already given mManager its controller.
    SoundDesignManager alone;
    try
    {
        BrowserCombobox combo("Combo", alone, false);
        FAIL() << "made without a controller";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
    // Through the element the same failure must come back as a build error with its text kept, not
    // as an exception that leaves the builder.
    BuiltText built("<browsercombobox title=\"Combo\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" item-type=\"Packs\"/>");
    EXPECT_FALSE(built.IsBuilt());
    EXPECT_NE(built.GetError().find("hasn't been created yet"), std::string::npos) << built.GetError();
}

TEST_F(BrowserComboboxTests, PacksMenuTicksTheShownPackAndAChoiceEndsTheEdit)
{
    auto combo = Make(BrowserCombobox::kPacks);
    const auto userPacks = mModel->GetPacksList(1);
    ASSERT_FALSE(userPacks.empty());
    // Shows the last pack, so that the expected tick differs from the first entry whenever there
    // are several packs.
    combo->SetText(userPacks.back());
    const juce::PopupMenu menu = combo->BuildMenu();
    EXPECT_EQ(combo->GetItems(), userPacks);
    std::vector<int> ticked;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().isTicked)
            ticked.push_back(it.getItem().itemID);
    // Pack ids are the list index plus one, so the last of n packs has id n. Comparing the whole
    // list also proves that no other entry is ticked.
    EXPECT_EQ(ticked, std::vector<int>{static_cast<int>(userPacks.size())});

    // JUCE reports 0 for a menu closed without a choice, which is why the ids start at 1.
    combo->OnMenuResult(0);
    EXPECT_EQ(combo->GetChosenIndex(), -1) << "a dismissed menu changes nothing";
    combo->OnMenuResult(1);
    EXPECT_EQ(combo->GetChosenIndex(), 0);
    EXPECT_EQ(combo->GetTextBox()->GetText(), userPacks.front());
    ASSERT_EQ(mEnds.ends.size(), 1u);
    EXPECT_EQ(mEnds.ends[0], std::make_pair(static_cast<DeclarativeUI::SmartComponent*>(combo.get()), true));
    EXPECT_TRUE(combo->GetTextBox()->IsEditable()) << "a new pack name can still be typed";

    // The mode is read when the menu is built, so an existing combobox follows the change without
    // being made again.
    mManager.mSoundDesign = true;
    combo->BuildMenu();
    EXPECT_EQ(combo->GetItems(), mModel->GetPacksList(2));
}

TEST_F(BrowserComboboxTests, SubtypeChoiceSetsTheTypeAndNewEntryLetsTheUserType)
{
    auto combo = Make(BrowserCombobox::kTypes);
    combo->SetTypeNames({"Bass", "Pad"});
    combo->BuildMenu();
    const auto bass = mModel->GetSubtypesOfType("Bass");
    const auto pad = mModel->GetSubtypesOfType("Pad");
    ASSERT_FALSE(bass.empty());
    // The new entries come after all subtypes, in the order given to SetTypeNames: Bass first, Pad
    // second. With 3 Bass and 2 Pad subtypes, Pad's entry would be 3 + 2 + 2 = 7.
    const int firstPadNew = static_cast<int>(bass.size() + pad.size()) + 2;

    combo->OnMenuResult(1);
    EXPECT_EQ(combo->GetCurrentType(), "Bass");
    EXPECT_EQ(combo->GetTextBox()->GetText(), bass.front());
    EXPECT_EQ(combo->GetSubtypes(), bass);
    EXPECT_FALSE(combo->GetTextBox()->IsEditable()) << "types come from the menu only";
    EXPECT_EQ(mEditable, std::vector<int>{0});

    // " + New" under Pad, then an empty entry: the type shown before returns.
    combo->OnMenuResult(firstPadNew);
    EXPECT_TRUE(combo->IsNewSubtype());
    EXPECT_EQ(combo->GetCurrentType(), "Pad");
    // The type being replaced is kept until the typing ends, because a refused entry has to
    // restore it.
    EXPECT_EQ(combo->GetPreviousType(), "Bass");
    EXPECT_TRUE(combo->GetTextBox()->GetText().empty());
    EXPECT_TRUE(combo->GetTextBox()->IsEditable());
    EXPECT_EQ(mEditable, (std::vector<int>{0, 1}));
    // False stands for an entry that was not accepted: the type goes back to Bass and the text
    // closes again.
    combo->GetTextBox()->NotifyTextValidated(false);
    EXPECT_EQ(combo->GetCurrentType(), "Bass");
    EXPECT_FALSE(combo->GetTextBox()->IsEditable());

    // A typed name keeps the new type.
    combo->OnMenuResult(firstPadNew);
    combo->GetTextBox()->SetText("Glassy");
    combo->GetTextBox()->NotifyTextValidated(true);
    EXPECT_EQ(combo->GetCurrentType(), "Pad");
    EXPECT_EQ(combo->GetTextBox()->GetText(), "Glassy");
    // The three ends are the subtype chosen from the menu, the refused entry and the typed name.
    // Picking a new entry only opens the text, so it ends nothing.
    EXPECT_EQ(mEnds.ends.size(), 3u);
}

TEST_F(BrowserComboboxTests, OtherItemKindsHaveAnEmptyMenuAndStayEditable)
{
    auto combo = Make(BrowserCombobox::kNoItems);
    EXPECT_EQ(combo->BuildMenu().getNumItems(), 0);
    // Disabling hides the menu button and enabling shows it again. For this kind enabling also
    // leaves the text open, announced as 1.
    combo->setEnabled(false);
    EXPECT_FALSE(combo->GetMenuButton()->isVisible());
    combo->setEnabled(true);
    EXPECT_TRUE(combo->GetMenuButton()->isVisible());
    EXPECT_TRUE(combo->GetTextBox()->IsEditable());
    EXPECT_EQ(mEditable.back(), 1);
}

TEST_F(BrowserComboboxTests, TypesTextIsTypedOnlyAfterNewEntry)
{
    auto combo = Make(BrowserCombobox::kTypes);
    combo->SetTypeNames({"Bass"});
    combo->setEnabled(false);
    combo->setEnabled(true);
    EXPECT_FALSE(combo->GetTextBox()->IsEditable());
    // Disabling and enabling together announce the closed text once, not twice.
    EXPECT_EQ(mEditable, std::vector<int>{0});

    TextBox& text = *combo->GetTextBox();
    combo->onSmartComponentClicked(&text, ClickOn(text));
    EXPECT_FALSE(text.IsEditable()) << "a click alone does not open the text";

    combo->BuildMenu();
    // Bass is the only type, so its new entry directly follows its n subtypes, at n + 1.
    const int newEntry = static_cast<int>(mModel->GetSubtypesOfType("Bass").size()) + 1;
    combo->OnMenuResult(newEntry);
    // Closes the text box directly, behind the combobox's back, so no signal is sent. The state of
    // typing a new subtype remains, and the next click relies on it.
    text.SetEditable(false);
    combo->onSmartComponentClicked(&text, ClickOn(text));
    EXPECT_TRUE(text.IsEditable()) << "a click while a new subtype is typed opens it again";
    // The 0 comes from enabling, the first 1 from the new entry and the second from the click. The
    // earlier click, before any new entry, added nothing.
    EXPECT_EQ(mEditable, (std::vector<int>{0, 1, 1}));
}

TEST_F(BrowserComboboxTests, TheButtonOpensTheRealMenuAndTheChoiceArrivesLater)
{
    auto combo = Make(BrowserCombobox::kPacks);
    const auto userPacks = mModel->GetPacksList(1);
    ASSERT_GE(userPacks.size(), 1u);
    juce::Component window;
    window.setBounds(100, 100, 300, 200);
    window.addAndMakeVisible(*combo);
    // Gives the window a native peer, so that the combobox is really on screen when its menu
    // opens.
    window.addToDesktop(0);
    window.setVisible(true);
    Button& button = *combo->GetMenuButton();
    // The click is a press followed by a release on the button. Both calls return with the menu
    // not yet answered, so the test must pump messages to see it.
    button.mouseDown(ClickOn(button));
    button.mouseUp(ClickOn(button));
    ASSERT_EQ(mEnds.clicks.size(), 1u) << "the combobox's own click goes first";
    EXPECT_EQ(mEnds.clicks[0], combo.get());
    EXPECT_EQ(combo->GetChosenIndex(), -1) << "nothing is chosen while the menu is open";

    juce::Component* menu = nullptr;
    JuceTestSupport::PumpMessagesUntil([&] { return (menu = juce::Component::getCurrentlyModalComponent()) != nullptr; },
                                       2000);
    ASSERT_NE(menu, nullptr) << "the menu opened without blocking";
    // The down key highlights the first entry and return picks it, which is id 1 and therefore
    // index 0. The result comes through the message loop, hence the second wait.
    menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    JuceTestSupport::PumpMessagesUntil([&] { return combo->GetChosenIndex() >= 0; }, 2000);
    EXPECT_EQ(combo->GetChosenIndex(), 0);
    EXPECT_EQ(combo->GetTextBox()->GetText(), userPacks.front());
    ASSERT_EQ(mEnds.ends.size(), 1u);
    EXPECT_TRUE(mEnds.ends[0].second);

    // A menu left open when the combobox goes is dismissed without a call.
    button.mouseDown(ClickOn(button));
    button.mouseUp(ClickOn(button));
    JuceTestSupport::PumpMessagesUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000);
    window.removeChildComponent(combo.get());
    // The combobox is destroyed while its menu is still open, so the menu's pending result must
    // not reach it.
    combo.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // Waits for the menu to be gone before counting, so that a late result would still show up as
    // a second end.
    JuceTestSupport::PumpMessagesUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
    EXPECT_EQ(mEnds.ends.size(), 1u);
}

TEST_F(BrowserComboboxTests, DoubleClicksOnTheChildrenReachTheOwners)
{
    auto combo = Make(BrowserCombobox::kTypes);
    TextBox& text = *combo->GetTextBox();
    text.mouseDoubleClick(ClickOn(text));
    combo->GetMenuButton()->mouseDoubleClick(ClickOn(*combo->GetMenuButton()));
    // Both entries are the combobox itself: owners never see which child was hit.
    EXPECT_EQ(mEnds.doubleClicks,
              (std::vector<DeclarativeUI::SmartComponent*>{combo.get(), combo.get()}));
}

class BrowserComboboxEllipsis : public BrowserComboboxTests, public ::testing::WithParamInterface<bool>
{
};

// The ellipsis takes 20 from the text, 170 to 150, and the second SetEllipsis must not take
// another 20. A button that is not fixed goes from 30 to 20.
TEST_P(BrowserComboboxEllipsis, NarrowsOnceAndResizesTheButtonUnlessFixed)
{
    const bool fixed = GetParam();
    auto combo = Make(BrowserCombobox::kPacks, fixed);
    const int buttonWidth = fixed ? 30 : 20;
    combo->SetEllipsis();
    combo->SetEllipsis();
    EXPECT_TRUE(combo->IsEllipsisShown());
    EXPECT_EQ(combo->GetTextBox()->getWidth(), 150);
    EXPECT_EQ(combo->GetMenuButton()->getWidth(), buttonWidth);
    combo->SetNoEllipsis();
    EXPECT_FALSE(combo->IsEllipsisShown());
    EXPECT_EQ(combo->GetTextBox()->getWidth(), 170);
    combo->setEnabled(false);
    combo->setEnabled(true);
    EXPECT_EQ(combo->GetTextBox()->getWidth(), 170) << "disabling widens, enabling narrows back";
    // After the toggle the button is at its ellipsis width again, 20 unless fixed, although the
    // text keeps its full 170.
    EXPECT_EQ(combo->GetMenuButton()->getWidth(), buttonWidth);
}

INSTANTIATE_TEST_SUITE_P(FixedButton, BrowserComboboxEllipsis, ::testing::Bool());

// A builder that hands out the fixture's preset manager.
class ManagedBuilder : public TextBuilder
{
public:
    ManagedBuilder(DeclarativeUI::SmartComponent* root, IPresetManager& manager) : TextBuilder(root), mManager(manager)
    {
    }
    // Lets the element reach a manager that has a controller. The manager is held by reference and
    // must outlive the builder.
    IPresetManager* GetPresetManager() override { return &mManager; }
    IPresetManager& mManager;
};

// A non-empty error means the build must fail with a message containing it, and kind is then not
// looked at.
struct ElementCase
{
    const char* name;
    const char* attributes;
    const char* error;  // empty: builds
    int kind;
};

class BrowserComboboxElement : public BrowserComboboxTests, public ::testing::WithParamInterface<ElementCase>
{
};

TEST_P(BrowserComboboxElement, ReadsItsAttributes)
{
    const auto& c = GetParam();
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(SOLVANE_PACKAGED_FONTS_DIR);
    RegisterUIBrowser();
    DeclarativeUI::SmartComponent root("View Component");
    ManagedBuilder builder(&root, mManager);
    // createTempFile only picks an unused name, so the folder has to be created before the file is
    // written into it.
    const juce::File folder = juce::File::createTempFile("combo");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("gui.xml");
    file.replaceWithText(std::string("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">") +
                         "<browsercombobox title=\"Combo\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" " + c.attributes +
                         "/></components></rootnode>");
    std::string error;
    // A failed build may either throw or return false. Both ways end in the one error string, and
    // GetLastError is asked only when nothing was thrown.
    bool built = false;
    try
    {
        built = builder.BuildUI(file.getFullPathName().toStdString(), "", true);
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    if (!built && error.empty())
        error = builder.GetLastError();
    // Removed before the checks, because a failing ASSERT returns at once and would leave the
    // folder behind.
    folder.deleteRecursively();
    if (std::string(c.error).empty())
    {
        ASSERT_TRUE(built) << error;
        auto* combo = dynamic_cast<BrowserCombobox*>(builder.FindWidget("Combo"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetItemKind(), c.kind);
    }
    else
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// An unknown item-type such as "Banks" still builds, as kNoItems, while a missing one is an error.
// The names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserComboboxElement,
    ::testing::Values(ElementCase{"Types", "item-type=\"Types\" fixed-button-w=\"1\"", "", BrowserCombobox::kTypes},
                      ElementCase{"Packs", "item-type=\"Packs\"", "", BrowserCombobox::kPacks},
                      ElementCase{"Other", "item-type=\"Banks\"", "", BrowserCombobox::kNoItems},
                      ElementCase{"Missing", "", "Attribute (item-type) required not defined", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace BrowserComboboxTestsLocal
