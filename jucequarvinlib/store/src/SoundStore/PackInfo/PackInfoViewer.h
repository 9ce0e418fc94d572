#pragma once
// The chosen pack's information ("pack-info-viewer"): name, tag line,
// icon, price and sound count, the instruments it belongs to, its
// description, its install button and the download's progress bar, and a
// failed download's message. It keeps its own copy of the pack it shows;
// the store page hands it the store's changes.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Store/StoreTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class SoundStoreController;
}

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class PackInfoViewer : public DeclarativeUI::SmartComponent
{
public:
    // Without the store's browser the viewer logs why and shows nothing.
    static PackInfoViewer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    PackInfoViewer(const std::string& name, SoundStoreController* store);
    ~PackInfoViewer() override;

    void SetPackInfo(const SoundStoreItem& pack);
    // The price and count line for the store's current pack state.
    void UpdateCountAndPrice(int32_t packState);
    // The install button for the pack's tile state.
    void SetActionButton(int32_t tileState);
    void SetProgress(float fraction);
    // While the pack downloads the progress bar shows.
    void SetDownloading(bool downloading);
    // The pack whose last download failed ("" none).
    void SetFailedPack(const std::string& pack);
    void OnStoreDestroyed();

    // Opening shows the store's current pack, whatever was shown before.
    void OpenComponent(const std::string& text) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool RegisterSlotImpl(const std::string& name) override;
    // What a click at (x, y) does.
    void ClickAt(int x, int y);

    const SoundStorePackInfo& GetPackInfo() const { return mPackInfo; }
    const std::string& GetPriceText() const { return mPriceText; }
    const std::string& GetCountText() const { return mCountText; }
    const std::string& GetInstrumentsText() const { return mInstrumentsText; }
    const std::vector<std::string>& GetInstrumentIcons() const { return mInstrumentIcons; }
    const std::string& GetActionText() const { return mActionText; }
    bool IsActionEnabled() const { return mActionEnabled; }
    bool IsShowingFailure() const { return !mFailedPack.empty() && mFailedPack == mPackInfo.name && !mDownloading; }

private:
    SoundStoreController* mStore;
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
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
