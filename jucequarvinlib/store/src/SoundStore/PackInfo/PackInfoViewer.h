#pragma once
// The chosen pack's information ("pack-info-viewer"): name, tag line,
// icon, price and sound count, the instruments it belongs to, its
// description, its install button and the download's progress bar, and a
// failed download's message. It keeps its own copy of the pack it shows;
// the store page hands it the store's changes. The XML gives it named
// children for each part ("Pack Info Name", "Pack Action Button", ...);
// the viewer draws nothing itself: a part without its child is not shown.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Store/StoreTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class SoundStoreController;
class IPresetManager;
class Button;
class IStatusBar;
namespace Controls
{
class ZoomableComponent;
}
namespace Browser
{
class SmartFilledComponent;
}
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class PackInfoViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    using FontMap = std::map<std::string, std::string>;
    using ColourMap = std::map<std::string, juce::Colour>;

    // Reads the constants "STORE_FONT" and "STORE_BOLD_FONT" (throws when
    // one is missing) and the colours "STORE_TEXT_COLOR" and
    // "STORE_BRIGHT_TEXT_COLOR". Throws when the preset manager's browser is
    // not the store's; without any browser (no data folder) the viewer
    // shows nothing, as the page says the store is not available.
    static PackInfoViewer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The preset manager tells which of a pack's instruments is this one.
    PackInfoViewer(const std::string& name, SoundStoreController* store, FontMap fonts = {}, ColourMap colours = {},
                   IPresetManager* presetManager = nullptr);
    ~PackInfoViewer() override;

    // Finds the named children and listens to the action button.
    void UpdateAfterChildrenLoading() override;
    // The instruments' icons sit just above the busy indicator's place.
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // The action button's work: installs the current pack while it is
    // available, cancels its download while that runs.
    void OnActionButtonClicked();

    void SetPackInfo(const SoundStoreItem& pack);
    // The price and count line for the store's current pack state.
    void UpdateCountAndPrice(int32_t packState);
    // The install button for the pack's tile state.
    void SetActionButton(int32_t tileState);
    void SetProgress(float fraction);
    // While the pack downloads the progress bar shows.
    void SetDownloading(bool downloading);
    // The pack whose last download or install failed ("" none), and why.
    void SetFailedPack(const std::string& pack, const std::string& message = kDownloadFailedText);
    const std::string& GetFailureText() const { return mFailureText; }
    void OnStoreDestroyed();

    // Opening shows the store's current pack, whatever was shown before.
    void OpenComponent(const std::string& text) override;
    bool RegisterSlotImpl(const std::string& name) override;

    const SoundStorePackInfo& GetPackInfo() const { return mPackInfo; }
    const std::string& GetPriceText() const { return mPriceText; }
    const std::string& GetCountText() const { return mCountText; }
    const std::string& GetInstrumentsText() const { return mInstrumentsText; }
    const std::vector<std::string>& GetInstrumentIcons() const { return mInstrumentIcons; }
    const std::string& GetActionText() const { return mActionText; }
    // What the button shows: "Cancel" while the pack downloads.
    std::string GetButtonText() const { return mDownloading ? std::string(kCancelDownloadText) : mActionText; }
    bool IsButtonEnabled() const { return mDownloading || mActionEnabled; }
    bool IsActionEnabled() const { return mActionEnabled; }
    bool IsShowingFailure() const { return !mFailedPack.empty() && mFailedPack == mPackInfo.name && !mDownloading; }
    const FontMap& GetFonts() const { return mFonts; }
    const ColourMap& GetColours() const { return mColours; }

    // The named children found (null when missing or of another class).
    struct Children
    {
        DeclarativeUI::SmartComponent* mFailure = nullptr;
        DeclarativeUI::SmartComponent* mName = nullptr;
        DeclarativeUI::SmartComponent* mBaseline = nullptr;
        DeclarativeUI::SmartComponent* mDescription = nullptr;
        DeclarativeUI::SmartComponent* mDescriptionShort = nullptr;
        Controls::ZoomableComponent* mDescViewport = nullptr;
        DeclarativeUI::SmartComponent* mPrice = nullptr;
        DeclarativeUI::SmartComponent* mCount = nullptr;
        DeclarativeUI::SmartComponent* mIcon = nullptr;
        DeclarativeUI::SmartComponent* mInstruments = nullptr;
        Browser::SmartFilledComponent* mInstIcons = nullptr;
        Button* mAction = nullptr;
        IStatusBar* mStatusBar = nullptr;
        DeclarativeUI::SmartComponent* mBusy = nullptr;
    };
    const Children& GetChildren() const { return mChildren; }

private:
    void ShowIcon();
    void ShowDownloadInButton();
    void ShowFailure();
    void PlaceCount();

    Children mChildren;
    SoundStoreController* mStore;
    IPresetManager* mPresetManager;
    FontMap mFonts;
    ColourMap mColours;
    SoundStorePackInfo mPackInfo;
    std::string mDescription;
    std::string mPriceText;
    std::string mCountText;
    std::string mInstrumentsText;
    std::vector<std::string> mInstrumentIcons;
    std::string mActionText = "Install";
    bool mActionEnabled = true;
    float mProgress = 0.0f;
    bool mDownloading = false;
    std::string mFailedPack;
    std::string mFailureText = kDownloadFailedText;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
