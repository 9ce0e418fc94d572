// The web view: local pages only, bare names found among the resources,
// and, where the build embeds the web view, a browser made when the widget
// shows that signals each load, again after the widget was hidden.
#include "UIControls/Web/WebBrowser.h"

#include "UIControls/ControlsTestSupport.h"

#include "Resources.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <algorithm>

namespace
{

using namespace ControlsTests;

struct PageCase
{
    const char* name;
    const char* url;
    bool local;
};

class WebLocalPages : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(WebLocalPages, OnlyFilesAndBlankPagesLoad)
{
    EXPECT_EQ(IsLocalPage(GetParam().url), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(Table, WebLocalPages,
                         ::testing::Values(PageCase{"File", "file:///usr/share/doc/index.html", true},
                                           PageCase{"FileUpperCase", " FILE:///tmp/a.html", true},
                                           PageCase{"Blank", "about:blank", true},
                                           PageCase{"Https", "https://example.com/", false},
                                           PageCase{"Http", "http://localhost/", false},
                                           PageCase{"Data", "data:text/html,<b>x</b>", false},
                                           PageCase{"FileInQuery", "https://x/?file://y", false},
                                           PageCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class WebPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("web");
        ASSERT_TRUE(folder.createDirectory());
        page = folder.getChildFile("help page.html");
        ASSERT_TRUE(page.replaceWithText("<html><body><p>Help</p><a href='https://example.com'>x</a></body></html>"));
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.getFullPathName().toStdString() + "/");
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The added folder becomes the resources folder: the later tests of the
    // process get theirs back.
    Quarvin::ScopedResourcesFront restore;
    juce::File folder;
    juce::File page;
};

TEST_F(WebPage, BareNamesAreResourceFiles)
{
    const std::string resolved = ResolvePage("help page.html");
    EXPECT_EQ(resolved.rfind("file://", 0), 0u) << resolved;
    EXPECT_NE(resolved.find("help%20page.html"), std::string::npos) << resolved;
    EXPECT_TRUE(IsLocalPage(resolved));
    EXPECT_EQ(ResolvePage("missing.html"), "missing.html");
    EXPECT_EQ(ResolvePage("about:blank"), "about:blank");
}

// Each load is counted through the widget's signals.
struct LoadCounter
{
    explicit LoadCounter(WebBrowser& browser)
    {
        for (const char* name : {"newurl", "newurlfinished"})
        {
            SSignalSlotEntry entry;
            EXPECT_TRUE(browser.GetSignal(name, entry)) << name;
            auto* signal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value);
            int& counter = std::string(name) == "newurl" ? loads : finished;
            signal->connect([&counter](const std::string&) { ++counter; });
        }
    }
    int loads = 0;
    int finished = 0;
};

TEST_F(WebPage, TheBrowserLivesWhileTheWidgetShows)
{
    SmartComponent window("window");
    window.setBounds(0, 0, 320, 200);
    auto* web = new WebBrowser("Help");
    web->setBounds(10, 10, 300, 180);
    window.AddRelativeChild(web);
    LoadCounter counter(*web);

    web->SetURL("help page.html");
    EXPECT_FALSE(web->HasBrowser()) << "set while hidden: only stored";
    EXPECT_TRUE(IsLocalPage(web->GetURL()));
    if (!WebBrowser::IsAvailable())
    {
        EXPECT_TRUE(web->ShowsOutsideForm());
        EXPECT_EQ(web->GetPageTitle(), "help page") << "a page without a title goes by its file's name";
        return;
    }
    EXPECT_EQ(web->GetText(), "Loading...");

    window.addToDesktop(0);
    web->setVisible(true);
    window.setVisible(true);
    ASSERT_TRUE(web->HasBrowser());
    EXPECT_EQ(web->GetBrowser()->getBounds(), juce::Rectangle<int>(0, 0, 300, 180));
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return counter.finished >= 1; }, 30000));
    EXPECT_GE(counter.loads, 1);

    // Hidden, the page is unloaded; shown again, it loads again.
    window.setVisible(false);
    EXPECT_FALSE(web->GetBrowser()->isVisible());
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 500);
    const int before = counter.finished;
    window.setVisible(true);
    EXPECT_TRUE(web->GetBrowser()->isVisible());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return counter.finished > before; }, 30000));

    // An address off this machine is refused before anything loads.
    const int loads = counter.loads;
    web->SetURL("https://example.com/");
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 500);
    EXPECT_EQ(counter.loads, loads);
    // Quiet before the browser goes (JUCE's browser must not be deleted
    // while one of its callbacks waits for this thread).
    window.setVisible(false);
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 500);
    window.removeFromDesktop();
}

// The showing hooks with a stand-in page view, in every build: the view is
// made when the widget first shows (also when only a parent shows it), a
// hidden one stays on a blank page, and shown again it loads the page again.
class StandInPage : public WebBrowser::PageView
{
public:
    explicit StandInPage(std::vector<std::string>& visits) : mVisits(visits) {}
    juce::Component& GetComponent() override { return mComponent; }
    void GoTo(const std::string& url) override { mVisits.push_back(url); }

private:
    juce::Component mComponent;
    std::vector<std::string>& mVisits;
};

class WebHooks : public WebPage
{
protected:
    void SetUp() override
    {
        WebPage::SetUp();
        mPrevious = WebBrowser::SetPageViewFactory([this](WebBrowser&) {
            ++made;
            return std::make_unique<StandInPage>(visits);
        });
    }
    void TearDown() override
    {
        WebBrowser::SetPageViewFactory(mPrevious);
        WebPage::TearDown();
    }

    std::vector<std::string> visits;
    int made = 0;

private:
    WebBrowser::PageViewFactory mPrevious;
};

TEST_F(WebHooks, ANestedBrowserFollowsWhatItsParentShows)
{
    SmartComponent window("window");
    window.setBounds(0, 0, 320, 200);
    auto* panel = new SmartComponent("panel");
    panel->setBounds(0, 0, 320, 200);
    window.AddRelativeChild(panel);
    auto* web = new WebBrowser("Help");
    web->setBounds(10, 10, 300, 180);
    panel->AddRelativeChild(web);
    LoadCounter counter(*web);
    web->setVisible(true);
    panel->setVisible(false);
    window.addToDesktop(0);
    window.setVisible(true);
    web->SetURL("help page.html");
    const std::string page = web->GetURL();
    EXPECT_EQ(made, 0) << "not showing yet: no page view";

    panel->setVisible(true);
    ASSERT_EQ(made, 1);
    ASSERT_TRUE(web->HasBrowser());
    EXPECT_EQ(web->GetBrowser()->getBounds(), juce::Rectangle<int>(0, 0, 300, 180));
    EXPECT_EQ(visits, std::vector<std::string>{page});

    panel->setVisible(false);
    EXPECT_FALSE(web->GetBrowser()->isVisible());
    EXPECT_EQ(visits.back(), "about:blank");
    panel->setVisible(true);
    EXPECT_TRUE(web->GetBrowser()->isVisible());
    EXPECT_EQ(visits.back(), page);
    EXPECT_EQ(made, 1) << "the hidden view is kept, not made again";

    web->setBounds(10, 10, 200, 100);
    web->UpdateLayout();
    EXPECT_EQ(web->GetBrowser()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));

    // The blank page of a hidden view is no load of the widget's.
    web->AnnounceLoad("about:blank");
    web->AnnounceFinished("about:blank");
    EXPECT_EQ(counter.loads + counter.finished, 0);
    web->AnnounceLoad(page);
    web->AnnounceFinished(page);
    EXPECT_EQ(counter.loads, 1);
    EXPECT_EQ(counter.finished, 1);
    window.removeFromDesktop();
}

// Without the web view the page shows as a finished panel: its title and
// address readable, and a button that hands it to the desktop's browser
// with the two load signals.
TEST(WebOutsideForm, TheHelpPageShowsItsTitleAndTheButtonOpensIt)
{
    if (WebBrowser::IsAvailable())
        GTEST_SKIP() << "built with the web view";
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("web_gui.xml")) << ui.builder.GetLastError();
    auto* web = ui.Find<WebBrowser>("Help Page");
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(web->ShowsOutsideForm());
    EXPECT_EQ(web->GetPageTitle(), "Solvane X3 Help");
    ASSERT_TRUE(IsLocalPage(web->GetURL()));

    std::vector<std::string> opened;
    bool desktopOpens = true;
    const auto previous = WebBrowser::SetPageOpener([&](const std::string& url) {
        opened.push_back(url);
        return desktopOpens;
    });
    LoadCounter counter(*web);
    const auto click = [&](juce::Point<float> at) {
        web->mouseDown(WidgetTests::MouseAt(*web, at));
        web->mouseUp(WidgetTests::MouseAt(*web, at));
    };
    click({5.0f, 5.0f});
    EXPECT_TRUE(opened.empty()) << "only the button opens the page";
    const auto button = web->GetOpenButtonBounds();
    ASSERT_FALSE(button.isEmpty());
    click(button.getCentre().toFloat());
    EXPECT_EQ(opened, std::vector<std::string>{web->GetURL()});
    EXPECT_EQ(counter.loads, 1);
    EXPECT_EQ(counter.finished, 1);
    // A desktop that opens nothing: the load is announced, its end is not.
    desktopOpens = false;
    click(button.getCentre().toFloat());
    EXPECT_EQ(counter.loads, 2);
    EXPECT_EQ(counter.finished, 1);
    WebBrowser::SetPageOpener(previous);

    // Light text on the dark panel above the button, the button in the accent colour.
    juce::Image image(juce::Image::ARGB, web->getWidth(), web->getHeight(), true);
    {
        juce::Graphics g(image);
        web->paintEntireComponent(g, false);
    }
    int light = 0;
    for (int y = 0; y < button.getY(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            light += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(light, 100) << "no readable title or address";
    int note = 0;
    for (int y = button.getBottom() + 4; y < std::min(image.getHeight(), button.getBottom() + 44); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            note += image.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT(note, 50) << "nothing under the button says the page opens in the desktop's browser";
    EXPECT_EQ(image.getPixelAt(button.getX() + 6, button.getY() + 3).getARGB(), 0xFF1E63B5u);
    EXPECT_LT(image.getPixelAt(2, 2).getBrightness(), 0.2f) << "a panel in the interface's look, not a white box";
}

}  // namespace
