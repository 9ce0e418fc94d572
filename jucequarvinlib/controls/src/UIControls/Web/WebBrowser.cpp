/*
 * Shows a local page inside the interface, or offers a button that opens it in the desktop's
 * browser when no page view can be made. SetURL resolves and stores the address, and Navigate
 * hands it to the view if there is one. The view is made only when the widget first shows on
 * screen, and FollowShowing then keeps it in step with visibility. Loads are reported through the
 * newurl and newurlfinished signals, whether the page opens inside or outside. A replaceable
 * factory and opener, shared by all browser widgets, can stand in for the platform's view and
 * launcher.
 */
#include "UIControls/Web/WebBrowser.h"

#include "LookAndFeel/AFont.h"

#include "CLog.h"
#include "Resources.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cmath>
#include <utility>

#if JUCE_WEB_BROWSER
#include <dlfcn.h>
#endif

namespace Quarvin::JuceQuarvinLib
{

namespace
{
const char* const kLoadingText = "Loading...";
const char* const kOpenOutsideText = "Open in your web browser";
const char* const kOpensOutsideNote = "The page opens in your desktop's web browser.";
// The interface's panel colours and fonts.
const juce::Colour kPanelColour{0xFF1B1D22u};
const juce::Colour kBorderColour{0xFF2A2D35u};
const juce::Colour kTitleColour{0xFFE8ECF4u};
const juce::Colour kAddressColour{0xFFA9B1C0u};
const juce::Colour kButtonColour{0xFF1E63B5u};
const juce::Colour kButtonHoverColour{0xFF2E78CCu};
const char* const kTitleFont = "Inter-SemiBold.otf";
const char* const kTextFont = "Inter-Regular.otf";

// Called while painting, so a font that cannot be had is logged and replaced by JUCE's default at
// the same height.
juce::Font FontOf(const char* name, float height)
{
    try
    {
        return AFont::GetInstance()->GetFont(name).withHeight(height);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kWarning, "[WebBrowser] ", error.what());
        return juce::Font(height);
    }
}

// The text of a local page's title element, or the file's name.
std::string TitleOfPage(const std::string& url)
{
    const juce::URL address(juce::String::fromUTF8(url.c_str()));
    if (!address.isLocalFile())
        return url;
    const juce::File file = address.getLocalFile();
    juce::String title;
    // Titles sit in the head: the first part of the file is enough.
    if (juce::FileInputStream in(file); in.openedOk())
    {
        juce::MemoryBlock head;
        // Reads at most 64 KiB, however large the page is.
        in.readIntoMemoryBlock(head, 65536);
        const juce::String text = head.toString();
        const int open = text.indexOfIgnoreCase("<title>");
        const int close = open < 0 ? -1 : text.indexOfIgnoreCase(open, "</title>");
        // The 7 skips "<title>" itself: with the tag at 100 and its end tag at 111, characters 107
        // to 110 are the title. With either tag missing the title stays empty and the file name is
        // used.
        if (close > open)
            title = text.substring(open + 7, close)
                        .replace("&amp;", "&")
                        .replace("&lt;", "<")
                        .replace("&gt;", ">")
                        .replace("&quot;", "\"")
                        .replace("&#39;", "'")
                        .trim();
    }
    if (title.isEmpty())
        title = file.getFileNameWithoutExtension();
    return title.toStdString();
}

// An address as a person reads it: a local file by its path.
juce::String ReadableAddress(const std::string& url)
{
    const juce::URL address(juce::String::fromUTF8(url.c_str()));
    return address.isLocalFile() ? address.getLocalFile().getFullPathName() : juce::String::fromUTF8(url.c_str());
}
}  // namespace

// Goes by the text alone and does not check that the file exists. The blank page has to pass,
// because a hidden view is sent there and pageAboutToLoad asks this function first.
bool IsLocalPage(const std::string& url)
{
    const juce::String text = juce::String::fromUTF8(url.c_str()).trim();
    return text.startsWithIgnoreCase("file://") || text.equalsIgnoreCase("about:blank");
}

// An empty address, or one with a colon and so taken to have a scheme, comes back unchanged. A
// bare name becomes the file URL of the resource found; a name that is not found also comes back
// as it was.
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
    // A plain reference: the owner destroys its view in its own destructor, so the browser does
    // not outlive it.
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

// Returning false makes JUCE drop the navigation. The check covers links followed within a page as
// well as addresses set through GoTo, and a refused address is not announced.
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
// A static inside a function is built at first use, so a factory can be set without depending on
// the order in which global objects are built. It starts empty, which means the platform's own
// view.
WebBrowser::PageViewFactory& Factory()
{
    static WebBrowser::PageViewFactory factory;
    return factory;
}

// An installed factory comes before the platform view, even where JUCE has a browser. The result
// can be null, so the caller has to check it.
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
    // The initialiser runs once, at the first widget, and its result is kept even if a library
    // failed to load. The handles are not closed, so the libraries stay loaded.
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

// Returns the previous factory so that a caller can put it back. Only views made afterwards are
// affected; a widget that has its view keeps it.
WebBrowser::PageViewFactory WebBrowser::SetPageViewFactory(PageViewFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

namespace
{
WebBrowser::PageOpener& Opener()
{
    static WebBrowser::PageOpener opener;
    return opener;
}
}  // namespace

WebBrowser::PageOpener WebBrowser::SetPageOpener(PageOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}

// True only with no view, no factory and no browser in this build. Painting and mouse handling
// both ask this, so the button reacts just where it is drawn.
bool WebBrowser::ShowsOutsideForm() const
{
    return mView == nullptr && !Factory() && !IsAvailable();
}

// In a 400 by 300 widget the button is 220 wide at x 90, y 174. Below a width of 24 the computed
// width turns negative and is raised to 0, which leaves an empty rectangle that contains no point.
juce::Rectangle<int> WebBrowser::GetOpenButtonBounds() const
{
    const int w = std::min(getWidth() - 24, 220);
    const int h = 30;
    return {(getWidth() - w) / 2, getHeight() / 2 + 24, std::max(0, w), h};
}

// Follows the same signal order as an embedded page: the load is announced before the attempt, the
// finish only after it succeeded. A failed attempt therefore sends newurl alone. Finished means
// here that the page was handed over, not that it has been displayed.
void WebBrowser::OpenOutside()
{
    const std::string url = GetURL();
    if (url.empty() || !IsLocalPage(url))
    {
        CLog::Log("gui", CLog::kInfo, "[WebBrowser] Refused to load url ", url);
        return;
    }
    CLog::Log("gui", CLog::kInfo, "[WebBrowser] Trying to load url ", url);
    AnnounceLoad(url);
    bool opened = false;
    try
    {
        // Without an opener set, JUCE launches the desktop's default browser. An exception leaves
        // opened false and ends in the same failure path.
        opened = Opener() ? Opener()(url) : juce::URL(juce::String::fromUTF8(url.c_str())).launchInDefaultBrowser();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[WebBrowser] ", error.what());
    }
    if (!opened)
    {
        CLog::Log("gui", CLog::kError, "[WebBrowser] The desktop's web browser did not open ", url);
        return;
    }
    CLog::Log("gui", CLog::kInfo, "[WebBrowser] Finished to load url ", url);
    AnnounceFinished(url);
}

void WebBrowser::PaintSmartComponent(juce::Graphics& g)
{
    if (!ShowsOutsideForm())
    {
        SmartComponent::PaintSmartComponent(g);
        return;
    }
    const auto bounds = getLocalBounds();
    g.setColour(kPanelColour);
    g.fillRect(bounds);
    g.setColour(kBorderColour);
    g.drawRect(bounds, 1);
    const int margin = 12;
    const int width = std::max(0, getWidth() - 2 * margin);
    const auto button = GetOpenButtonBounds();
    // Title and address stand above the button; long ones wrap, never cut.
    const juce::Font title = FontOf(kTitleFont, 17.0f);
    g.setFont(title);
    g.setColour(kTitleColour);
    const juce::String titleText = juce::String::fromUTF8(mPageTitle.c_str());
    const int titleHeight = static_cast<int>(std::ceil(title.getHeight())) * 2;
    const int addressHeight = 16 * 3;
    // Stacks the texts upwards from the button: at height 300 the button starts at 174, so top is
    // 174 - 10 - 48 - 34 = 82. The address then ends at 168, just above the button. In a low
    // widget the margin is the upper limit.
    const int top = std::max(margin, button.getY() - 10 - addressHeight - titleHeight);
    g.drawFittedText(titleText, margin, top, width, titleHeight, juce::Justification::centredBottom, 2, 1.0f);
    g.setFont(FontOf(kTextFont, 12.0f));
    g.setColour(kAddressColour);
    g.drawFittedText(ReadableAddress(GetURL()), margin, top + titleHeight + 4, width, addressHeight,
                     juce::Justification::centredTop, 3, 1.0f);
    // With no address there is nothing to open, so note and button are left out; mouseDown makes
    // the same test before it accepts a press.
    if (button.isEmpty() || GetURL().empty())
        return;
    // Says why there is no page here: it opens outside.
    g.setFont(FontOf(kTextFont, 12.0f));
    g.setColour(kAddressColour);
    g.drawFittedText(kOpensOutsideNote, margin, button.getBottom() + 10, width, 32, juce::Justification::centredTop, 2,
                     1.0f);
    g.setColour(mButtonHovered || mButtonPressed ? kButtonHoverColour : kButtonColour);
    g.fillRoundedRectangle(button.toFloat(), 4.0f);
    g.setColour(kTitleColour);
    g.setFont(FontOf(kTitleFont, 13.0f));
    g.drawFittedText(kOpenOutsideText, button.reduced(8, 0), juce::Justification::centred, 1, 1.0f);
}

void WebBrowser::mouseDown(const juce::MouseEvent& event)
{
    // The page opens from the button only, never from a click elsewhere.
    if (!ShowsOutsideForm())
        return;
    mButtonPressed = !GetURL().empty() && GetOpenButtonBounds().contains(event.getPosition());
    repaint(GetOpenButtonBounds());
}

void WebBrowser::mouseUp(const juce::MouseEvent& event)
{
    if (!ShowsOutsideForm())
        return;
    // Any release ends the press, wherever it happens. The page opens only if both press and
    // release were on the button, so dragging off it cancels.
    const bool pressed = std::exchange(mButtonPressed, false);
    repaint(GetOpenButtonBounds());
    if (pressed && GetOpenButtonBounds().contains(event.getPosition()))
        OpenOutside();
}

void WebBrowser::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    // Also false once a view exists, so a leftover hover state and hand cursor are reset at the
    // next move.
    const bool over = ShowsOutsideForm() && GetOpenButtonBounds().contains(event.getPosition());
    if (over != mButtonHovered)
    {
        mButtonHovered = over;
        setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        repaint(GetOpenButtonBounds());
    }
}

void WebBrowser::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mButtonHovered)
    {
        mButtonHovered = false;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        repaint(GetOpenButtonBounds());
    }
}

// Makes no page view yet; that waits for FollowShowing, so a widget that never shows costs no
// browser.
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
    // The page component is a child of this widget but owned by the view, so it is detached before
    // the view is destroyed. This happens while the widget is still whole, as the view holds a
    // reference to it.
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

// Without a view this does nothing, and the stored address is loaded when FollowShowing makes one.
// An empty address leaves the current page in place and only repaints.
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

// Reached from both visibility notices, possibly twice for one change. It compares the real state
// with the view's, so a repeated call finds nothing to do.
void WebBrowser::FollowShowing()
{
    try
    {
        if (isShowing() && !mView)
        {
            mView = MakePageView(*this);
            // Without a view the widget keeps its outside form, and the next notice tries again.
            if (!mView)
                return;
            auto& view = mView->GetComponent();
            view.setOpaque(false);
            // Sized and attached before Navigate, so the page loads into a view that already has
            // its place.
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
            // Made visible before the page is loaded again, because the browser unloads its page
            // while hidden.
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

// An address set before the view existed needs no load here: Navigate returns at once and
// FollowShowing does it later.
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
    // The resolved address is stored first, since the title and Navigate both read it back through
    // GetURL.
    SmartComponent::SetURL(ResolvePage(url));
    // The title is read from the file once per address, so painting does not touch the disk for
    // it.
    mPageTitle = TitleOfPage(GetURL());
    Navigate();
    // Needed for the outside form, where title and address are drawn by the widget itself.
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib
