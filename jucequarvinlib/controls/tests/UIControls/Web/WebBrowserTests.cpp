// The web view: local pages only, bare names found among the resources,
// and, where the build embeds the web view, a browser made when the widget
// shows that signals each load, again after the widget was hidden.
#include "UIControls/Web/WebBrowser.h"

#include "UIControls/ControlsTestSupport.h"

#include "Resources.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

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
        EXPECT_NE(web->GetText().find("open this page in your web browser"), std::string::npos);
        EXPECT_NE(web->GetText().find(web->GetURL()), std::string::npos);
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

}  // namespace
