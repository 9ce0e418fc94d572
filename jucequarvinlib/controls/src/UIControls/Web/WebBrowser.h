#pragma once
// A page of local content shown inside the interface through the
// platform's web view. The embedded browser is made when the widget first
// shows and unloads its page while hidden; every load and finished load is
// logged and signalled. Pages come
// from local files only: anything else is refused, nothing is downloaded.
// Built without the web view, the widget shows the address, and a click
// opens it in the desktop's web browser.
// Only WebBrowser.cpp is compiled with JUCE's web view switched on, so this
// header declares the same class either way. Message thread only.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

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
    // Whether this build embeds the platform's web view.
    static bool IsAvailable();

    explicit WebBrowser(const std::string& name);
    ~WebBrowser() override;

    static WebBrowser* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void visibilityChanged() override;
    void OnShowingChanged(bool showing) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetURL(const std::string& url) override;

    // True once the widget has shown.
    bool HasBrowser() const { return mBrowser != nullptr; }
    juce::Component* GetBrowser() const { return mBrowser.get(); }

    // Called by the embedded browser.
    void AnnounceLoad(const std::string& url);
    void AnnounceFinished(const std::string& url);

private:
    void FollowShowing();
    void Navigate();

    std::unique_ptr<juce::Component> mBrowser;
    boost::signals2::signal<void(const std::string&)> mNewUrl;
    boost::signals2::signal<void(const std::string&)> mNewUrlFinished;
};

}  // namespace Quarvin::JuceQuarvinLib
