// The preset menu of the loaders over a real preset database: packs, types
// and presets of the current instrument, ticks on the selection, and what a
// choice does to the loader.

#include "Loaders/PresetLoaderComponent.h"
#include "Loaders/PresetPopupMenu.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib::Loaders
{
namespace
{

using TestSupport::MakeId;
using TestSupport::WritePreset;

// A copy by value of what the tests compare, so it does not depend on the menu it was read from.
struct MenuItem
{
    std::string mText;
    bool mTicked;
    int mId;
    bool mSubmenu;
};

// Lists one level of a menu in display order. Separators are dropped so that indexes and sizes
// count real entries; submenus are flagged but not entered, which is what Submenu() is for.
std::vector<MenuItem> Items(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            items.push_back({it.getItem().text.toStdString(), it.getItem().isTicked, it.getItem().itemID,
                             it.getItem().subMenu != nullptr});
    return items;
}

// Takes the first item with exactly this text. The result is null when no item matches and also
// when the match has no submenu, so callers assert before they dereference it. The pointer belongs
// to the menu passed in and must not outlive it.
const juce::PopupMenu* Submenu(const juce::PopupMenu& menu, const std::string& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text.toStdString() == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// Bank A holds a Bass and a Lead preset, Mine only a Bass one, so a wrong filter by pack or by
// type shows up as a wrong count or name.
class PresetMenuTest : public ::testing::Test
{
protected:
    PresetMenuTest() : mFolder("menu")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo"));
        WritePreset(mFolder.Path(), MakeId("Gamma", "Mine", false, "Bass", "Wide", "Ada"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), nullptr);
        // The set-up is waited for and the changes are then processed here, before the browser is
        // made, so that the tests do not race the filling of the database.
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        mManager.SetPresetBrowser(mBrowser.get());
        // The menu takes its instrument filter from the manager's current preset; the first test
        // reads this 6 back through GetInstrumentFilter().
        mManager.GetState().mPresetData.mId.mInstrumentId = 6;
    }
    // The manager holds a raw pointer to the browser, so it is cleared while both still exist.
    ~PresetMenuTest() override { mManager.SetPresetBrowser(nullptr); }

    // Members are destroyed in reverse order: the manager, the browser, the model it refers to,
    // and last the folder that the model's database lies in.
    TestSupport::ScopedFolder mFolder;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<PresetManagerBrowser> mBrowser;
    IPresetManager mManager;
};

TEST_F(PresetMenuTest, PacksTypesAndPresetsOfTheInstrument)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    menu.mWithFilterSubmenu = false;
    menu.SetSelected(MakeId("Gamma", "Mine", false, "Bass", "Wide", "Ada"), 0);
    const juce::PopupMenu packs = menu.Build(PresetPopupMenu::kPackMenu);
    EXPECT_EQ(menu.GetInstrumentFilter(), 6);
    const auto top = Items(packs);
    // Two packs and the "All Packs" entry make three items. The tick follows the selected preset:
    // Gamma lies in Mine, so Mine is ticked and Bank A is not.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].mText, "All Packs");
    EXPECT_EQ(top[1].mText, "Bank A");
    EXPECT_FALSE(top[1].mTicked);
    EXPECT_EQ(top[2].mText, "Mine");
    EXPECT_TRUE(top[2].mTicked);

    const juce::PopupMenu* bankA = Submenu(packs, "Bank A");
    ASSERT_NE(bankA, nullptr);
    const auto types = Items(*bankA);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].mText, "All Types");
    EXPECT_EQ(types[1].mText, "Bass");
    EXPECT_EQ(types[2].mText, "Lead");
    const juce::PopupMenu* lead = Submenu(*bankA, "Lead");
    ASSERT_NE(lead, nullptr);
    // Beta is the only preset that is both in Bank A and of type Lead; Alpha drops out by its
    // type, Gamma by its pack.
    const auto presets = Items(*lead);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mText, "Beta");

    // Every item id names its entry; a choice becomes the selection.
    EXPECT_EQ(menu.Choose(presets[0].mId), presets[0].mId);
    EXPECT_EQ(menu.GetSelected().mName, "Beta");
    // One past the number of entries and 0 are both outside the entry ids. Choose() answers 0 for
    // them and leaves the selection on Beta.
    EXPECT_EQ(menu.Choose(static_cast<int>(menu.GetEntries().size()) + 1), 0);
    EXPECT_EQ(menu.Choose(0), 0);
    EXPECT_EQ(menu.GetSelected().mName, "Beta");
}

// A single-mode menu offers the parts of a multi preset, each by its label.
TEST(PresetMenuParts, AMultiPresetOffersItsPartsByName)
{
    TestSupport::ScopedFolder folder("menu-parts");
    PresetDataId duo = MakeId("Duo", "Bank A", false, "Pad", "", "Ada");
    duo.mInstrumentId = 60;
    duo.mMode = 1;
    WritePreset(folder.Path(), duo);
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    model.Initialize(false);
    model.WaitForSetup();
    model.ProcessDatabaseChanges();
    PresetManagerBrowser browser(model);
    IPresetManager manager;
    manager.SetPresetBrowser(&browser);
    // Must equal the 60 given to Duo, since the menu filters by the manager's current instrument.
    manager.GetState().mPresetData.mId.mInstrumentId = 60;

    PresetPopupMenu menu(&manager, PresetPopupMenu::kSingle, true);
    menu.mWithFilterSubmenu = false;
    const juce::PopupMenu types = menu.Build(PresetPopupMenu::kTypesMenu);
    // kTypesMenu starts at the types, without a pack level. Duo is itself a submenu below "All
    // Types", because its parts are what can be chosen.
    const juce::PopupMenu* all = Submenu(types, "All Types");
    ASSERT_NE(all, nullptr);
    const juce::PopupMenu* parts = Submenu(*all, "Duo");
    ASSERT_NE(parts, nullptr);
    const auto items = Items(*parts);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mText, "Part 1");
    EXPECT_EQ(items[1].mText, "Part 2");
    // Labels count from 1 and children from 0, so choosing "Part 2" selects child 1.
    EXPECT_EQ(menu.Choose(items[1].mId), items[1].mId);
    EXPECT_EQ(menu.GetSelectedChild(), 1);
    manager.SetPresetBrowser(nullptr);
}

TEST_F(PresetMenuTest, WithoutABrowserTheMenuIsRefused)
{
    // This manager never gets a browser, unlike the fixture's, and Build() throws rather than
    // return an empty menu.
    IPresetManager alone;
    PresetPopupMenu menu(&alone, PresetPopupMenu::kAll, true);
    EXPECT_THROW(menu.Build(PresetPopupMenu::kPackMenu), std::runtime_error);
}

TEST_F(PresetMenuTest, TheLoaderShowsTheChoiceAndTheModifiedMark)
{
    PresetLoaderComponent loader("Loader", &mManager, PresetPopupMenu::kAll, true, true);
    loader.GetMenu().mWithFilterSubmenu = false;
    const juce::PopupMenu packs = loader.GetMenu().Build(PresetPopupMenu::kPackMenu);
    const juce::PopupMenu* mine = Submenu(packs, "Mine");
    ASSERT_NE(mine, nullptr);
    const juce::PopupMenu* bass = Submenu(*mine, "Bass");
    ASSERT_NE(bass, nullptr);
    // Mine has one Bass preset, so item 0 is Gamma.
    loader.OnMenuResult(Items(*bass)[0].mId);
    EXPECT_EQ(loader.GetText(), "Gamma");
    // JUCE reports 0 for a menu closed without a choice; the shown name has to survive that.
    loader.OnMenuResult(0);
    EXPECT_EQ(loader.GetText(), "Gamma");

    mManager.GetState().mModified = true;
    // Refreshed twice to show that the mark is not added to the text already shown, which would
    // give "Gamma**".
    loader.RefreshPresetName();
    loader.RefreshPresetName();
    EXPECT_EQ(loader.GetText(), "Gamma*");

    // The last constructor argument is false here. The choice still reaches the menu's selection,
    // but the loader shows no text.
    PresetLoaderComponent silent("Silent", &mManager, PresetPopupMenu::kAll, true, false);
    silent.SetSelectedPreset(MakeId("Beta", "Bank A", true, "Lead", "", ""), true);
    EXPECT_EQ(silent.GetText(), "");
    EXPECT_EQ(silent.GetMenu().GetSelected().mName, "Beta");
}

// Disabled, by itself or through a panel, the loader takes its colour set's
// disabled colours; enabled again, nothing is painted over it.
TEST_F(PresetMenuTest, DisablingTakesTheDisabledColours)
{
    juce::Component panel;
    PresetLoaderComponent loader("Loader", &mManager, PresetPopupMenu::kAll, true, true);
    panel.addAndMakeVisible(loader);
    loader.SetTextColour(juce::Colour(0xFFE8ECF4u));
    loader.SetBackgroundDisableColour(juce::Colour(0x80111015u));
    ASSERT_TRUE(loader.RegisterSlotImpl("SetTextDisableColor"));
    DeclarativeUI::SSignalSlotEntry slot;
    ASSERT_TRUE(loader.GetSlot("SetTextDisableColor", slot));
    // The slot's value is type-erased, and any_cast throws unless the std::function type matches
    // exactly. The colour is passed as ARGB hex text, so "FF8A8F99" is read back below as
    // 0xFF8A8F99.
    boost::any_cast<std::function<void(const std::string&)>>(slot.value)("FF8A8F99");
    // Still unset although a colour was given above: the getter yields the disabled colour only
    // while the loader is disabled.
    EXPECT_EQ(loader.GetDisableColour().getARGB(), DeclarativeUI::kColourNotSet);
    // A JUCE component counts as disabled when it or a parent is, so both ways are tried. Each
    // round enables again, so the second starts from the same state as the first.
    for (juce::Component* disabled : {static_cast<juce::Component*>(&panel), static_cast<juce::Component*>(&loader)})
    {
        disabled->setEnabled(false);
        EXPECT_EQ(loader.GetDisableColour().getARGB(), 0x80111015u);
        EXPECT_EQ(loader.GetTextColour(), 0xFF8A8F99u);
        disabled->setEnabled(true);
        EXPECT_EQ(loader.GetDisableColour().getARGB(), DeclarativeUI::kColourNotSet);
        EXPECT_EQ(loader.GetTextColour(), 0xFFE8ECF4u);
    }
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Loaders
