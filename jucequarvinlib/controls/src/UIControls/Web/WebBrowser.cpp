#include "UIControls/Web/WebBrowser.h"

#include "CLog.h"
#include "Resources.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <utility>

#if JUCE_WEB_BROWSER
#include <dlfcn.h>
#endif

namespace Quarvin::JuceQuarvinLib
{

namespace
{
const char* const kLoadingText = "Loading...";
// Built without the web view, a click opens the page in the desktop's browser.
const char* const kOpenOutsideText = "Click to open this page in your web browser:";
}

bool IsLocalPage(const std::string& url)
{
    const juce::String text = juce::String::fromUTF8(url.c_str()).trim();
    return text.startsWithIgnoreCase("file://") || text.equalsIgnoreCase("about:blank");
}

std::string ResolvePage(const std::string& url)
{
    if (url.empty() || url.find(':') != std::string::npos)
        return url;
    // A bare name is a page among the instrument's resources.
    std::string path;
    if (!Resources::GetInstance()->FindFile(url, path, false))
        return url;
    return juce::URL(juce::File(juce::String::fromUTF8(path.c_str()))).toString(false).toStdString();
}

#if JUCE_WEB_BROWSER
namespace
{
// Unloads its page while hidden (JUCE's default).
class QuarvinWebBrowserComponent : public juce::WebBrowserComponent
{
public:
    explicit QuarvinWebBrowserComponent(WebBrowser& owner);

    bool pageAboutToLoad(const juce::String& url) override;
    void pageFinishedLoading(const juce::String& url) override;
    void newWindowAttemptingToLoad(const juce::String& url) override;

private:
    WebBrowser& mOwner;
};

class PlatformPageView : public WebBrowser::PageView
{
public:
    explicit PlatformPageView(WebBrowser& owner) : mBrowser(owner) {}
    juce::Component& GetComponent() override { return mBrowser; }
    void GoTo(const std::string& url) override { mBrowser.goToURL(juce::String::fromUTF8(url.c_str())); }

private:
    QuarvinWebBrowserComponent mBrowser;
};
}  // namespace

QuarvinWebBrowserComponent::QuarvinWebBrowserComponent(WebBrowser& owner)
    : juce::WebBrowserComponent(juce::WebBrowserComponent::Options {}), mOwner(owner)
{
}

bool QuarvinWebBrowserComponent::pageAboutToLoad(const juce::String& url)
{
    const std::string text = url.toStdString();
    if (!IsLocalPage(text))
    {
        CLog::Log("gui", CLog::kInfo, "[WebBrowser] Refused to load url ", text);
        return false;
    }
    CLog::Log("gui", CLog::kInfo, "[WebBrowser] Trying to load url ", text);
    mOwner.AnnounceLoad(text);
    return true;
}

void QuarvinWebBrowserComponent::pageFinishedLoading(const juce::String& url)
{
    const std::string text = url.toStdString();
    CLog::Log("gui", CLog::kInfo, "[WebBrowser] Finished to load url ", text);
    mOwner.AnnounceFinished(text);
}

void QuarvinWebBrowserComponent::newWindowAttemptingToLoad(const juce::String& url)
{
    // No window opens; the page stays.
    CLog::Log("gui", CLog::kInfo, "[WebBrowser] Trying to load window ", url.toStdString());
}
#endif

namespace
{
WebBrowser::PageViewFactory& Factory()
{
    static WebBrowser::PageViewFactory factory;
    return factory;
}

std::unique_ptr<WebBrowser::PageView> MakePageView(WebBrowser& owner)
{
    if (Factory())
        return Factory()(owner);
#if JUCE_WEB_BROWSER
    return std::make_unique<PlatformPageView>(owner);
#else
    return nullptr;
#endif
}
}  // namespace

#if JUCE_WEB_BROWSER
namespace
{
// JUCE loads WebKit when the first browser is made and forks its page
// process right after; threads the libraries start while loading can hold
// a lock at that moment, which the forked process then waits on for good.
// Loaded when the widget is built, they are settled long before.
void PreloadWebKit()
{
    static const bool loaded = [] {
        for (const char* library : {"libgtk-3.so", "libwebkit2gtk-4.0.so"})
            if (dlopen(library, RTLD_LAZY | RTLD_LOCAL) == nullptr)
                return false;
        return true;
    }();
    (void)loaded;
}
}  // namespace
#endif

bool WebBrowser::IsAvailable()
{
    return JUCE_WEB_BROWSER != 0;
}

WebBrowser::PageViewFactory WebBrowser::SetPageViewFactory(PageViewFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

WebBrowser::WebBrowser(const std::string& name) : SmartComponent(name)
{
    RegisterSignal("newurl", DeclarativeUI::e_void_string, &mNewUrl);
    RegisterSignal("newurlfinished", DeclarativeUI::e_void_string, &mNewUrlFinished);
    mBackgroundColour = juce::Colours::white;
    SetTextColour(juce::Colour(0xFF303440u));
    SetText(kLoadingText);
#if JUCE_WEB_BROWSER
    PreloadWebKit();
#endif
}

WebBrowser::~WebBrowser()
{
    if (mView)
    {
        removeChildComponent(&mView->GetComponent());
        mView.reset();
    }
    DisconnectAllIncoming();
}

WebBrowser* WebBrowser::Create(xml_tools::Node*, const std::string& name, SShared&)
{
    return new WebBrowser(name);
}

// The blank page is what a hidden browser shows: no load of the widget's.
void WebBrowser::AnnounceLoad(const std::string& url)
{
    if (url != "about:blank")
        mNewUrl(url);
}

void WebBrowser::AnnounceFinished(const std::string& url)
{
    if (url != "about:blank")
        mNewUrlFinished(url);
}

void WebBrowser::Navigate()
{
    if (!mView)
        return;
    const std::string& url = GetURL();
    if (!url.empty())
        mView->GoTo(url);
    mView->GetComponent().repaint();
}

void WebBrowser::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    FollowShowing();
}

// A browser deep below a parent that shows hears it through this notice only.
void WebBrowser::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    FollowShowing();
}

void WebBrowser::FollowShowing()
{
    try
    {
        if (isShowing() && !mView)
        {
            mView = MakePageView(*this);
            if (!mView)
                return;
            auto& view = mView->GetComponent();
            view.setOpaque(false);
            view.setBounds(getLocalBounds());
            addAndMakeVisible(view);
            Navigate();
        }
        else if (mView && isShowing() != mView->GetComponent().isVisible())
        {
            // JUCE's Linux browser deadlocks when it is deleted while one of
            // its callbacks waits for the message thread, so a hidden one is
            // kept, on a blank page; shown again, it loads the page again.
            const bool showing = isShowing();
            mView->GetComponent().setVisible(showing);
            if (showing)
                Navigate();
            else
                mView->GoTo("about:blank");
        }
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[WebBrowser] ", error.what());
    }
}

void WebBrowser::UpdateAfterChildrenLoading()
{
    Navigate();
}

void WebBrowser::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mView)
        mView->GetComponent().setBounds(getLocalBounds());
}

void WebBrowser::SetURL(const std::string& url)
{
    SmartComponent::SetURL(ResolvePage(url));
#if !JUCE_WEB_BROWSER
    // Without a web view a click hands the page to the desktop's browser.
    SetText(std::string(kOpenOutsideText) + " " + GetURL());
#endif
    Navigate();
}

}  // namespace Quarvin::JuceQuarvinLib
