#pragma once
// A page of local content shown inside the interface through the
// platform's web view. The embedded browser is made when the widget first
// shows and unloads its page while hidden; every load and finished load is
// logged and signalled. Pages come
// from local files only: anything else is refused, nothing is downloaded.
// Built without the web view, the widget shows the page's title and
// address, and its button opens the page in the desktop's web browser.
// Only WebBrowser.cpp is compiled with JUCE's web view switched on, so this
// header declares the same class either way. Message thread only.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class WebBrowser;

// Local files and blank pages load; every other address is refused.
bool IsLocalPage(const std::string& url);
// An address without a scheme names a file among the resources: its file
// URL, or the text unchanged when no such file exists.
std::string ResolvePage(const std::string& url);


class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    // The page view inside the widget: the platform's web view, or what a
    // factory of the caller's makes in its place.
    class PageView
    {
    public:
        virtual ~PageView() = default;
        virtual juce::Component& GetComponent() = 0;
        virtual void GoTo(const std::string& url) = 0;
    };
    using PageViewFactory = std::function<std::unique_ptr<PageView>(WebBrowser&)>;

    // Whether this build embeds the platform's web view.
    static bool IsAvailable();
    // Page views are made by this factory from now on; an empty one goes
    // back to the platform's (none without the web view). Gives the previous one.
    static PageViewFactory SetPageViewFactory(PageViewFactory factory);
    // What hands a page to the desktop's web browser (true when it went);
    // an empty one goes back to JUCE's. Gives the previous one.
    using PageOpener = std::function<bool(const std::string& url)>;
    static PageOpener SetPageOpener(PageOpener opener);

    explicit WebBrowser(const std::string& name);
    ~WebBrowser() override;

    static WebBrowser* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void visibilityChanged() override;
    void OnShowingChanged(bool showing) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetURL(const std::string& url) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // Without a page view: the page is shown as its title and address with
    // a button that opens it outside.
    bool ShowsOutsideForm() const;
    const std::string& GetPageTitle() const { return mPageTitle; }
    juce::Rectangle<int> GetOpenButtonBounds() const;
    // Hands the page to the desktop's web browser, signalling the load.
    void OpenOutside();

    // True once the widget has shown.
    bool HasBrowser() const { return mView != nullptr; }
    juce::Component* GetBrowser() const { return mView ? &mView->GetComponent() : nullptr; }

    // Called by the embedded browser.
    void AnnounceLoad(const std::string& url);
    void AnnounceFinished(const std::string& url);

private:
    void FollowShowing();
    void Navigate();

    std::unique_ptr<PageView> mView;
    std::string mPageTitle;
    bool mButtonHovered = false;
    bool mButtonPressed = false;
    boost::signals2::signal<void(const std::string&)> mNewUrl;
    boost::signals2::signal<void(const std::string&)> mNewUrlFinished;
};

}  // namespace Quarvin::JuceQuarvinLib
