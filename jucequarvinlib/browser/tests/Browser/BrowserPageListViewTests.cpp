// The demo browser page's result list in its scrolling view: the rows it
// paints are those the view shows, and a search that leaves fewer rows than
// the scrolled view showed paints them all, not a blank list.

#include "BrowserPageSupport.h"
#include "BrowserTestSupport.h"

#include "Browser/PresetBrowserResultList.h"
#include "Browser/SmartSearchBar.h"
#include "JuceTestEnvironment.h"
#include "TestSupport.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BrowserPageListViewTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// The page's row text colour ("text-color" of "PRL Body").
const juce::Colour kRowText(0xFFE8ECF4u);

// Rows whose band holds row text in the painted list.
std::vector<int> RowsWithText(PresetBrowserResultList& list)
{
    juce::Image image(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    {
        juce::Graphics g(image);
        list.paintEntireComponent(g, false);
    }
    const int rowH = list.GetRowHeight();
    std::vector<int> rows;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int row = 0; (row + 1) * rowH <= image.getHeight(); ++row)
    {
        int count = 0;
        for (int y = row * rowH; y < (row + 1) * rowH; ++y)
            for (int x = 30; x < image.getWidth() / 2; ++x)
            {
                const juce::Colour c = pixels.getPixelColour(x, y);
                if (std::abs(c.getRed() - kRowText.getRed()) < 24 && std::abs(c.getGreen() - kRowText.getGreen()) < 24 &&
                    std::abs(c.getBlue() - kRowText.getBlue()) < 24)
                    ++count;
            }
        if (count > 10)
            rows.push_back(row);
    }
    return rows;
}

// Typing, then the pause after it that starts the search.
void Type(Quarvin::JuceQuarvinLib::Browser::SmartSearchBar& bar, const std::string& text)
{
    bar.GetEditor().setText(juce::String::fromUTF8(text.c_str()), true);
    JuceTests::DispatchPendingMessages();
    bar.timerCallback();
}

std::vector<int> Range(int first, int end)
{
    std::vector<int> rows;
    for (int row = first; row < end; ++row)
        rows.push_back(row);
    return rows;
}

} // namespace

TEST(BrowserPageListView, ASearchUnderAViewScrolledPastItsRowsPaintsTheRowsLeft)
{
    ScopedFolder folder("page-view");
    WriteGeneratedPresets(folder.Path(), 60);
    RecordingLoadTarget target;
    PresetBrowserModel model(folder.DatabasePath(), &target);
    model.Initialize(false);
    model.WaitForSetup();
    model.ProcessDatabaseChanges();
    BrowserPage page(SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, model);
    ASSERT_TRUE(page.IsBuilt()) << page.GetError();
    page.Bind(model);
    auto* list = page.Find<PresetBrowserResultList>("PRL Body");
    auto* bar = page.Find<Quarvin::JuceQuarvinLib::Browser::SmartSearchBar>("searchbar");
    ASSERT_TRUE(list && bar);
    Quarvin::JuceQuarvinLib::Controls::ZoomableComponent* view = list->GetZoomableParent();
    ASSERT_NE(view, nullptr);
    const int rowH = list->GetRowHeight();
    ASSERT_GT(rowH, 0);
    ASSERT_EQ(list->GetNumRows(), 60);
    ASSERT_GT(list->getHeight(), 2 * view->GetViewArea().getHeight()) << "the rows reach below the view";

    // Scrolled to the end: the rows from the one above the view to the last.
    view->SetViewPosition(0, list->getHeight());
    const auto area = view->GetViewArea();
    ASSERT_EQ(area.getBottom(), list->getHeight());
    const int first = area.getY() / rowH - 1;
    EXPECT_EQ(list->GetFirstVisibleRow(), first);
    EXPECT_EQ(list->GetLastVisibleRow(), 60);
    EXPECT_EQ(RowsWithText(*list), Range(first, 60));

    // A search that the last row's name alone answers leaves fewer rows than
    // the view showed, all above where it was scrolled.
    const std::string name = list->GetCellText(59, 0);
    ASSERT_FALSE(name.empty());
    Type(*bar, name);
    const int left = list->GetNumRows();
    ASSERT_GE(left, 1);
    ASSERT_LT(left * rowH, area.getY()) << "every row left is above the scrolled view";
    EXPECT_EQ(list->getHeight(), (left + 1) * rowH) << "the rows and the blank row";
    EXPECT_EQ(view->GetViewArea().getY(), 0);
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    EXPECT_EQ(list->GetLastVisibleRow(), left);
    EXPECT_EQ(RowsWithText(*list), Range(0, left));

    // The whole list back: the view stays at the top.
    Type(*bar, {});
    ASSERT_EQ(list->GetNumRows(), 60);
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    const int shown = (view->GetViewArea().getHeight() - 1) / rowH + 1;
    EXPECT_EQ(list->GetLastVisibleRow(), shown);
    EXPECT_EQ(RowsWithText(*list), Range(0, shown));
}

} // namespace BrowserPageListViewTestsLocal
