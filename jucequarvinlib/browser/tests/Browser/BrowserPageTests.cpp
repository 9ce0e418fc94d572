// The demo's browser page from its interface file over a generated corpus:
// the views find their filters, and the painted panel shows rows, filter
// items with counts and a liked preset's filled heart.

#include "BrowserPageSupport.h"
#include "BrowserTestSupport.h"

#include "Browser/ActiveFiltersComponent.h"
#include "Browser/PresetBrowserResultList.h"
#include "Browser/PresetToolbar.h"
#include "Browser/EditableSmartFilledComponent.h"
#include "Browser/SmartFilledComponent.h"
#include "Browser/SmartFilledIcon.h"
#include "Browser/SmartFilledTypes.h"
#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace BrowserPageTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Pixels of the image close to the colour.
int CountColour(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // The image is read pixel by pixel without clipping the area, and BitmapData does no bounds
    // check of its own. The caller must pass an area that lies inside the image; an empty area
    // gives 0.
    int count = 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour c = pixels.getPixelColour(x, y);
            // Each channel may be off by up to 23, so softened edges of glyphs and shapes still
            // count. For the text colour 0xFFE8ECF4 the red channel passes from 209 to 255. Alpha
            // is not compared.
            if (std::abs(c.getRed() - colour.getRed()) < 24 && std::abs(c.getGreen() - colour.getGreen()) < 24 &&
                std::abs(c.getBlue() - colour.getBlue()) < 24)
                ++count;
        }
    return count;
}

// A folder of generated presets and a model that has read them.
class GeneratedCorpus
{
public:
    GeneratedCorpus(const std::string& name, int presets) : mFolder(name)
    {
        // The files must be on disk before Initialize runs, so that the first read of the folder
        // finds all of them.
        WriteGeneratedPresets(mFolder.Path(), presets);
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        // Keep these three calls in this order. The tests read rows, counts and filter items
        // straight after the last one, without running a message loop in between.
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
    }
    PresetBrowserModel& Model() { return *mModel; }
    RecordingLoadTarget& Target() { return mTarget; }
    // The demo's browser page over the model, bound to it once built.
    std::unique_ptr<BrowserPage> OpenPage()
    {
        // The page keeps using the model it is given here, so a test must let the page go before
        // the corpus. The tests declare the corpus first and the page after it, which destroys
        // them in the right order.
        auto page = std::make_unique<BrowserPage>(SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, *mModel);
        // Bind dereferences the page's panel, which is null when the build failed. A page that
        // failed is still returned unbound, so that the test can assert on IsBuilt and print
        // GetError.
        if (page->IsBuilt())
            page->Bind(*mModel);
        return page;
    }

    // Declared first, so it is destroyed last, after the model whose database path comes from it.
    // It is public because a test writes its own page file into the folder.
    ScopedFolder mFolder;

private:
    // The model is given this object's address, so it has to be declared before the model and
    // outlive it.
    RecordingLoadTarget mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
};

} // namespace

// On a first start the page opens before the presets are indexed: the
// styles list (every characteristic) fills when the indexing ends, as the
// types do. It stayed empty until a restart.
TEST(BrowserPageTests, TheStylesListFillsWhenTheFirstIndexingEnds)
{
    // GeneratedCorpus is not used here: its constructor has already read the presets when a page
    // can be opened, and this test needs a page that is older than the index.
    ScopedFolder folder("first-start");
    WriteGeneratedPresets(folder.Path(), 120);
    RecordingLoadTarget target;
    PresetBrowserModel model(folder.DatabasePath(), &target);
    auto page = std::make_unique<BrowserPage>(SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, model);
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    // Binding comes before Initialize on purpose. The views attach to a model that has read
    // nothing, so the item counts checked at the end can only have reached them through updates
    // after the binding.
    page->Bind(model);
    auto* styles = page->Find<SmartFilledComponent>("Styles Filter");
    auto* types = page->Find<SmartFilledComponent>("Types Filter");
    ASSERT_TRUE(styles && types);
    model.Initialize(false);
    model.WaitForSetup();
    model.ProcessDatabaseChanges();
    ASSERT_GT(types->GetItemCount(), 0u);
    EXPECT_GT(styles->GetItemCount(), 1u) << "the styles list stayed empty";
}

TEST(BrowserPageTests, ThePageShowsRowsFiltersWithCountsAndALikedHeart)
{
    GeneratedCorpus corpus("page", 300);
    PresetBrowserModel& model = corpus.Model();

    const auto page = corpus.OpenPage();
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    auto* types = page->Find<SmartFilledComponent>("Types Filter");
    auto* styles = page->Find<SmartFilledComponent>("Styles Filter");
    auto* banks = page->Find<SmartFilledComponent>("Banks Filter");
    ASSERT_TRUE(types && styles && banks && page->Find<PresetToolbar>("Preset Toolbar"));
    // The controllers are compared by address: a view has to hold the model's own filter object,
    // not another one with equal contents.
    EXPECT_EQ(types->GetController(), &model.GetFilter(FilterKind::kTypes));
    EXPECT_EQ(styles->GetController(), &model.GetFilter(FilterKind::kCharacteristics));
    auto* tags = page->Find<SmartFilledComponent>("Tags Filter");
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->GetController(), &model.GetFilter(FilterKind::kTags));
    EXPECT_NE(page->Panel().GetActiveFiltersView(), nullptr);
    EXPECT_EQ(page->Panel().GetCountText(), "300 presets");

    // Every generated seventh preset is liked: the first rows hold some.
    PresetBrowser& panel = page->Panel();
    // The loop does not stop at a match, so this ends as the last liked row among the first 15:
    // with rows 2 and 9 liked it is 9. The heart's cell is later placed from this index with no
    // scroll offset, so the row has to be near the top of the list to fall inside the image.
    int liked = -1;
    for (size_t i = 0; i < 15 && i < panel.GetRows().size(); ++i)
        if (panel.GetRows()[i].mFavorite)
            liked = static_cast<int>(i);
    ASSERT_GE(liked, 0);
    const int index = types->IndexOfName("Pad");
    // A missing name gives a negative index, which would turn into a huge one in the size_t cast
    // below.
    ASSERT_GE(index, 0);
    EXPECT_FALSE(types->GetItem(static_cast<size_t>(index)).GetBadge().empty());

    // The panel is painted into an image in memory, so the test needs no window on screen. All
    // areas counted later must therefore be in the panel's coordinates.
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1B1D22u));
        panel.paintEntireComponent(g, true);
    }
    // The picture is written only when the variable names a file; otherwise nothing is left on
    // disk. The path should be absolute, as juce::File expects.
    if (const char* out = std::getenv("SOLVANE_BROWSER_SCREENSHOT"))
    {
        juce::FileOutputStream stream{juce::File(out)};
        // A FileOutputStream opens an existing file at its end. Going back to the start and
        // truncating replaces an earlier picture instead of appending to it.
        stream.setPosition(0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    // The page's list is its own widget: a liked row's heart is drawn filled, others not at all.
    auto* body = page->Find<PresetBrowserResultList>("PRL Body");
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(panel.GetList().isVisible()) << "the built-in list gives way";
    // The list's bounds are converted to the panel's coordinates, because the image was painted
    // from the panel.
    const auto list = panel.getLocalArea(body, body->getLocalBounds());
    const int rowH = body->GetRowHeight();
    const juce::Range<int> zone = body->HeartZone();
    // The cell is the heart's horizontal zone over the height of one row. With rows 20 pixels high
    // and row 3 liked, it starts 60 pixels below the list's top.
    const juce::Rectangle<int> heartCell(list.getX() + zone.getStart(), list.getY() + liked * rowH, zone.getLength(), rowH);
    EXPECT_GT(CountColour(image, heartCell, panel.mHeartColour), 12) << "a filled heart in the page's heart colour";
    // Row 0 serves as the row without a heart unless it is the liked one. It may be liked all the
    // same, because the search above kept the last liked row: with rows 0 and 7 liked, this is 0.
    // The condition below then skips the comparison.
    const int plain = liked == 0 ? 1 : 0;
    if (!panel.GetRows()[static_cast<size_t>(plain)].mFavorite)
    {
        const juce::Rectangle<int> plainCell(heartCell.getX(), list.getY() + plain * rowH, zone.getLength(), rowH);
        EXPECT_LT(CountColour(image, plainCell, panel.mHeartColour), 4) << "no heart on a row not liked";
    }
    const auto typeItem = types->GetItem(0).getBounds().translated(types->getX(), types->getY());
    EXPECT_GT(CountColour(image, typeItem, juce::Colour(0xFF2A2D35u)), 100) << "filter items are drawn";
    EXPECT_GT(CountColour(image, list.withHeight(rowH).withTrimmedLeft(30), juce::Colour(0xFFE8ECF4u)), 10)
        << "row text is drawn";
}

// The page's list under the pointer: a release dragged out below the list
// loads the first preset, and a drag takes the row under the pointer, not
// the one pressed.
TEST(BrowserPageTests, TheListActsOnTheFirstRowBelowItAndDragsTheRowUnderThePointer)
{
    GeneratedCorpus corpus("page-pointer", 40);
    const auto page = corpus.OpenPage();
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    auto* body = page->Find<PresetBrowserResultList>("PRL Body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetZoomableParent(), nullptr);
    // JUCE looks for a drag container among a component's parents, so the page's root is put under
    // a component that is one.
    struct Holder : juce::Component, juce::DragAndDropContainer
    {
    } holder;
    holder.addChildComponent(page->Root());
    // Locals are destroyed in reverse order, so this detaches the root while both the holder and
    // the page still exist, also when an ASSERT leaves the test early. The holder does not own the
    // root.
    struct Remove
    {
        Holder& holder;
        juce::Component& root;
        ~Remove() { holder.removeChildComponent(&root); }
    } remove{holder, page->Root()};
    const int rowH = body->GetRowHeight();
    const juce::Range<int> heart = body->HeartZone();
    // A horizontal position clear of the heart, so that a release means the row and not its heart.
    // A zone from 40 to 60 gives 20, left of it; a zone from 4 to 24 leaves too little room there
    // and gives 32, right of it.
    const float x = static_cast<float>(heart.getStart() > 8 ? heart.getStart() / 2 : heart.getEnd() + 8);
    // The vertical middle of a row: with rows 20 pixels high, row 3 gives 70.
    const auto rowY = [rowH](int row) { return static_cast<float>(row * rowH + rowH / 2); };
    const auto release = [&](float y) {
        body->mouseUp(WidgetTests::MouseAt(*body, {x, y}));
        // If the release left the click timer running, its callback is called by hand, so the
        // outcome can be checked at once instead of after the delay.
        if (body->isTimerRunning(Quarvin::JuceQuarvinLib::Controls::ResultList::kClickTimer))
            body->timerCallback(Quarvin::JuceQuarvinLib::Controls::ResultList::kClickTimer);
    };
    const auto& rows = corpus.Model().GetRows();
    ASSERT_GT(rows.size(), 5u);

    release(rowY(3));
    ASSERT_EQ(corpus.Target().mLoaded.size(), 1u);
    EXPECT_EQ(corpus.Target().mLoaded.back().mId.mName, rows[3].mId.mName);
    release(static_cast<float>(body->getHeight() + 200));
    ASSERT_EQ(corpus.Target().mLoaded.size(), 2u);
    EXPECT_EQ(corpus.Target().mLoaded.back().mId.mName, rows[0].mId.mName);
    // This is a vector holding the single row 0, not an empty one: the release below the list also
    // selects the first row.
    EXPECT_EQ(body->GetSelection(), std::vector<int>{0});

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The event's position is on row 4 and its press position on row 1. Because the two differ,
    // the path checked below shows which of them the list used.
    const juce::MouseEvent drag(source, {x, rowY(4)}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, body, body, now, {x, rowY(1)}, now, 1, false);
    body->mouseDrag(drag);
    EXPECT_EQ(body->GetSingleDraggedPresetPath(), rows[4].mFilePath);
    EXPECT_EQ(corpus.Target().mLoaded.size(), 2u) << "a drag loads nothing";
}

TEST(BrowserPageTests, TheSubtypesWindowShowsEachTypeWithItsOwnSubtypes)
{
    GeneratedCorpus corpus("page-subtypes", 120);
    PresetBrowserModel& model = corpus.Model();

    const auto page = corpus.OpenPage();
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    auto* explorer = page->Find<SmartFilledTypes>("Types Explorer");
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->GetController(), &model.GetFilter(FilterKind::kTypes));
    ASSERT_GE(explorer->GetShownCount(), 2u);
    SmartFilledComponent* nested = explorer->GetSubtypesView(0);
    ASSERT_NE(nested, nullptr);
    const std::string type = explorer->GetItem(0).GetFullText();
    // The nested views share the model's single subtypes filter; there is no filter for each type.
    // A nested view therefore holds the names of all subtypes and shows only those of its own
    // type, which is why its names and its shown count are checked against different lists.
    EXPECT_EQ(nested->GetController(), &model.GetSubtypesFilter());
    EXPECT_EQ(nested->GetNames(), model.GetSubtypesFilter().GetItems()) << "bound to the subtypes filter";
    EXPECT_EQ(nested->GetShownCount(), model.GetSubtypesFilter().GetSubtypesOfType(type).size());

    // Paged one row at a time: the next page starts with the last type of this one.
    explorer->ScrollNext();
    EXPECT_EQ(explorer->GetFirstIndex(), 1);

    auto* window = explorer->getParentComponent();
    ASSERT_NE(window, nullptr);
    window->setVisible(true);
    // The pixels are not checked here. The window is painted after the paging step, and the
    // picture is kept only when the variable below is set.
    juce::Image image(juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1B1D22u));
        window->paintEntireComponent(g, true);
    }
    if (const char* out = std::getenv("SOLVANE_SUBTYPES_SCREENSHOT"))
    {
        juce::FileOutputStream stream{juce::File(out)};
        stream.setPosition(0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
}

// The information window's tag lists sit inside it, under the other lists,
// and overlap neither each other nor the save button.
TEST(BrowserPageTests, TheInformationWindowHoldsTheTagListsClearOfTheOtherFields)
{
    GeneratedCorpus corpus("page-info", 20);
    PresetBrowserModel& model = corpus.Model();

    // The browser file includes the window; here a small file includes it with its button.
    const fs::path wrapper = corpus.mFolder.Path() / "info_only_gui.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the page reads it.
    std::ofstream(wrapper) << "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"800\">"
                              "<button title=\"Preset Info Button\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
                              "<xmlfile_component title=\"Preset Info Area\" filename=\"SolvaneX3_preset_info_gui.xml\"/>"
                              "</components></rootnode>";
    // The wrapper's path starts with a slash, so BrowserPage takes it as it stands, while the
    // included file is still looked up in the resources folder. The wrapper itself declares no
    // "Preset Browser", the widget that IsBuilt, Bind and Panel rest on, so this test uses none of
    // them and goes by GetError.
    BrowserPage page(SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, model, wrapper.string());
    auto* viewer = page.Find<juce::Component>("Preset Info");
    ASSERT_NE(viewer, nullptr) << page.GetError();
    EXPECT_EQ(page.GetError(), "");
    std::vector<juce::Rectangle<int>> boxes;
    EXPECT_NE(page.Find<EditableSmartFilledComponent>("Tags Set"), nullptr) << "typed tags widen their field";
    for (const char* name : {"Characteristics Set Characteristics", "preset_viewer_tags", "Tags Set",
                             "Tag Choices Next", "Preset Info Save As", "Preset Info Save"})
    {
        auto* widget = page.Find<juce::Component>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->getParentComponent(), viewer) << name;
        EXPECT_TRUE(viewer->getLocalBounds().contains(widget->getBounds())) << name;
        // Each widget is compared with those before it, so the six names give 15 pairs, each
        // checked once. The bounds can be compared directly because all the widgets must have the
        // viewer as their parent. Boxes that only touch at an edge do not intersect.
        for (const auto& other : boxes)
            EXPECT_FALSE(other.intersects(widget->getBounds())) << name;
        boxes.push_back(widget->getBounds());
    }
}

// The row of bank icons shares the banks' filter and shows each bank's
// picture; the instruments view follows its filter's presence, title included.
TEST(BrowserPageTests, BankIconsInstrumentsAndEditableTagsAreBound)
{
    GeneratedCorpus corpus("page-icons", 40);
    PresetBrowserModel& model = corpus.Model();

    for (const bool listedApart : {false, true})
    {
        SCOPED_TRACE(listedApart ? "variations listed apart" : "no variations listed");
        // The filter is switched before the page is opened, and each pass builds a new page, so
        // the views take the state when they are built and bound rather than from a later change.
        model.GetFilter(FilterKind::kVariations).SetEnabled(listedApart);
        const auto page = corpus.OpenPage();
        ASSERT_TRUE(page->IsBuilt()) << page->GetError();

        auto* icons = page->Find<SmartFilledIcon>("Bank Icons");
        ASSERT_NE(icons, nullptr);
        EXPECT_EQ(icons->GetController(), &model.GetFilter(FilterKind::kPacks));
        ASSERT_GT(icons->GetShownCount(), 0u);
        const EditableButton& first = icons->GetItem(0);
        ASSERT_TRUE(first.GetBackgroundImage().isValid()) << "a bank without its own picture shows the default one";
        // The expected width is worked out from the picture's own size and the button's height, so
        // the check holds for whichever picture was loaded.
        EXPECT_EQ(first.getWidth(), IconWidthForHeight(first.GetBackgroundImage().getWidth(),
                                                       first.GetBackgroundImage().getHeight(), first.getHeight()));

        auto* instruments = page->Find<SmartFilledComponent>("Instruments Filter");
        auto* title = page->Find<juce::Component>("Instruments Title");
        ASSERT_TRUE(instruments != nullptr && title != nullptr);
        EXPECT_EQ(instruments->GetController(), &model.GetFilter(FilterKind::kVariations));
        EXPECT_EQ(instruments->isVisible(), listedApart);
        EXPECT_EQ(title->isVisible(), listedApart);
        for (const char* arrow : {"Instruments Previous", "Instruments Next"})
        {
            auto* component = page->Find<juce::Component>(arrow);
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->isVisible(), listedApart) << arrow << " goes with its view";
        }
        // Checked in both passes: a disabled filter hides the view, its title and its arrows, but
        // the view still holds the names.
        EXPECT_EQ(instruments->GetNames(), model.GetFilter(FilterKind::kVariations).GetItems());
        EXPECT_FALSE(instruments->GetNames().empty()) << "the database's instruments";
    }
    model.GetFilter(FilterKind::kVariations).SetEnabled(false);
}

namespace
{
struct DesignersCase
{
    // Used in the folder's name and as the test's name suffix, where GoogleTest takes only
    // letters, digits and underscores.
    const char* mName;
    int mPresets; // spread over 20 designers
    // Whether the designers have enough presets to be offered; if not, the hint is expected.
    bool mListed;
};
class BrowserPageDesignersTests : public ::testing::TestWithParam<DesignersCase>
{
};
} // namespace

// Only designers with 15 presets or more are offered: the paged view then
// shows its first page of them; without any, a hint takes its place.
TEST_P(BrowserPageDesignersTests, TheDesignersViewShowsAPageOfDesignersOrItsHint)
{
    const DesignersCase& c = GetParam();
    GeneratedCorpus corpus(std::string("page-designers-") + c.mName, c.mPresets);
    PresetBrowserModel& model = corpus.Model();

    const auto page = corpus.OpenPage();
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    auto* designers = page->Find<SmartFilledComponent>("Designers Filter");
    auto* hint = page->Find<juce::Component>("Designers Hint");
    ASSERT_TRUE(designers != nullptr && hint != nullptr);
    EXPECT_EQ(designers->GetController(), &model.GetFilter(FilterKind::kDesigners));
    const auto names = model.GetFilter(FilterKind::kDesigners).GetItems();
    // The shown count covers the items on all pages, not just those visible now: item 5 below is
    // counted although it is hidden.
    EXPECT_EQ(designers->GetShownCount(), names.size());
    EXPECT_EQ(hint->isVisible(), !c.mListed);
    // With no designers there are no items to ask for, so the checks on single items must not be
    // reached.
    if (!c.mListed)
    {
        EXPECT_TRUE(names.empty());
        return;
    }
    // Five items fill the page, so a sixth is needed to show that the next page's items are
    // hidden.
    ASSERT_GE(names.size(), 6u);
    EXPECT_TRUE(designers->isVisible());
    const auto area = designers->getLocalBounds();
    for (size_t i = 0; i < 5; ++i)
    {
        const EditableButton& item = designers->GetItem(i);
        EXPECT_TRUE(item.isVisible()) << i;
        EXPECT_TRUE(area.contains(item.getBounds())) << i << " " << item.getBounds().toString();
    }
    EXPECT_FALSE(designers->GetItem(5).isVisible()) << "the next page";

    PresetBrowser& panel = page->Panel();
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1B1D22u));
        panel.paintEntireComponent(g, true);
    }
    // An item's bounds are relative to its view and have to be converted to the panel's
    // coordinates, in which the image was painted.
    const auto first = panel.getLocalArea(designers, designers->GetItem(0).getBounds());
    EXPECT_GT(CountColour(image, first, juce::Colour(0xFFE8ECF4u)), 6) << "the first designer's name is drawn";
}

// With 20 designers, 80 presets give 4 each, below the limit of 15, and 700 give 35 each, above
// it.
INSTANTIATE_TEST_SUITE_P(Cases, BrowserPageDesignersTests,
                         ::testing::Values(DesignersCase{"FewPresetsEach", 80, false},
                                           DesignersCase{"ManyPresetsEach", 700, true}),
                         [](const ::testing::TestParamInfo<DesignersCase>& info) { return std::string(info.param.mName); });

namespace
{
// The names, in the page file, of a view and of the two arrows that page it.
struct PagedColumn
{
    const char* mView;
    const char* mPrevious;
    const char* mNext;
};
class BrowserPageArrowsTests : public ::testing::TestWithParam<PagedColumn>
{
};

// Calls the button's mouse handlers directly, with press and release at the same point, so no
// window or real pointer is needed. The caller checks first that the button is enabled.
void Press(Quarvin::JuceQuarvinLib::Button& button)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {2.f, 2.f},
                                 juce::ModifierKeys::leftButtonModifier, 1.f, 0.f, 0.f, 0.f, 0.f, &button, &button, now,
                                 {2.f, 2.f}, now, 1, false);
    button.mouseDown(click);
    button.mouseUp(click);
}
} // namespace

// Every name of a one-row view can be reached with its arrows, which are
// disabled where no step is left.
TEST_P(BrowserPageArrowsTests, TheArrowsReachEveryNameAndStopAtTheEnds)
{
    const PagedColumn& c = GetParam();
    // The process id in the folder's name keeps apart test processes that run at the same time.
    GeneratedCorpus corpus(std::string("page-arrows-") + std::to_string(::getpid()), 300);
    PresetBrowserModel& model = corpus.Model();
    // The instruments view and its arrows are hidden while this filter is disabled, so it is
    // enabled before the page is built. The other columns do not depend on it.
    model.GetFilter(FilterKind::kVariations).SetEnabled(true);
    const auto page = corpus.OpenPage();
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    // The common type of all the views listed in the cases, including the types explorer, which is
    // not looked up as a SmartFilledComponent elsewhere.
    auto* view = page->Find<SimpleFilledComponent>(c.mView);
    auto* previous = page->Find<Quarvin::JuceQuarvinLib::Button>(c.mPrevious);
    auto* next = page->Find<Quarvin::JuceQuarvinLib::Button>(c.mNext);
    ASSERT_TRUE(view != nullptr && previous != nullptr && next != nullptr);
    ASSERT_GT(view->GetShownCount(), 0u);

    // A set, because a step may leave some names of the previous page in view, and those must
    // count once.
    std::set<std::string> seen;
    const auto look = [&] {
        for (size_t i = 0; i < view->GetShownCount(); ++i)
            if (view->GetItem(i).isVisible())
                seen.insert(view->GetItem(i).GetFullText());
    };
    look();
    EXPECT_FALSE(previous->isEnabled()) << "the first page";
    // The limit of 200 steps ends the loop if the arrow never becomes disabled; the check on the
    // next arrow below then fails instead of the test hanging.
    for (int step = 0; step < 200 && next->isEnabled(); ++step)
    {
        Press(*next);
        look();
    }
    const std::vector<std::string> names = view->GetNames();
    // The shown items are taken to be the first ones in the list of names: with 12 names and 9
    // shown, exactly the first 9 must have been seen. A name skipped by a step, or one that should
    // not be shown, makes the sets differ.
    EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.begin() + static_cast<long>(view->GetShownCount())));
    EXPECT_FALSE(next->isEnabled());
    // A view whose names all fit on one page never moves from index 0, so both of its arrows stay
    // disabled.
    EXPECT_EQ(previous->isEnabled(), view->GetFirstIndex() > 0);
    for (int step = 0; step < 200 && previous->isEnabled(); ++step)
        Press(*previous);
    EXPECT_EQ(view->GetFirstIndex(), 0);
    model.GetFilter(FilterKind::kVariations).SetEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(Columns, BrowserPageArrowsTests,
                         ::testing::Values(PagedColumn{"Banks Filter", "Banks Previous", "Banks Next"},
                                           PagedColumn{"Designers Filter", "Designers Previous", "Designers Next"},
                                           PagedColumn{"Tags Filter", "Tags Previous", "Tags Next"},
                                           PagedColumn{"Instruments Filter", "Instruments Previous", "Instruments Next"},
                                           PagedColumn{"Types Explorer", "Subtypes Previous", "Subtypes Next"}),
                         [](const auto& info) {
                             std::string name = info.param.mView;
                             // GoogleTest allows no spaces in a test's name, so "Banks Filter"
                             // becomes "BanksFilter".
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// The button beside the preset's name opens the toolbar's preset menu.
TEST(BrowserPageMenuTests, ThePresetMenuButtonOpensThePresetMenu)
{
    GeneratedCorpus corpus(std::string("page-menu-") + std::to_string(::getpid()), 20);
    auto page = corpus.OpenPage();
    ASSERT_TRUE(page->IsBuilt()) << page->GetError();
    auto* button = page->Find<Quarvin::JuceQuarvinLib::Button>("Preset Menu Button");
    ASSERT_NE(button, nullptr);
    page->Root().setBounds(0, 0, 736, 668);
    // The root gets a native window here, unlike in the other tests, which paint into images or
    // call handlers directly.
    page->Root().addToDesktop(0);
    page->Root().setVisible(true);
    // Closes a menu left open by an earlier test, so that the check below can be met only by the
    // menu this press opens.
    juce::PopupMenu::dismissAllActiveMenus();
    Press(*button);
    // The menu may appear only after messages have been handled, so the check is repeated.
    // dismissAllActiveMenus returns true only if it found an open menu, so the one call both
    // proves that the menu opened and closes it.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000));
    // Reached even when the check above fails, since EXPECT does not leave the test; the root is
    // off the desktop before the page is destroyed.
    page->Root().removeFromDesktop();
}

} // namespace BrowserPageTestsLocal
