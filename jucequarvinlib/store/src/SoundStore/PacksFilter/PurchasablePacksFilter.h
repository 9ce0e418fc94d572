#pragma once
// The tiles of one of the store's pack lists ("purchasablepacksfilter"):
// each tile shows the pack's icon, name, preset count and prices (the old
// one struck out while on offer), and carries its own controls: an action
// button, a download button that becomes a "downloaded" mark once the pack
// is installed, a progress ring while it downloads, and a play mark while
// the mouse is over it. A click on a tile chooses the pack; the download
// button installs it. The store page attaches the view to its list.
// The tiles' controls are clones of hidden children of the view (its name
// followed by " Action Template", " Busy Template", " Download Template",
// " Downloaded Template", " Status Bar Template"), placed in each tile where
// the template sits in the view; the view draws those it has no template for.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/FilterControllers.h"
#include "SoundStore/Model/StorePageLayout.h"
#include "Store/StoreTables.h"
#include "Widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class CircularStatusBar;
class PurchasablePacksController;
class SoundStoreController;
namespace Special
{
class Spinner;
}
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class PurchasablePacksFilter : public DeclarativeUI::SmartComponent,
                               public IFilterItemView,
                               public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kActionTemplate = " Action Template";
    static constexpr const char* kBusyTemplate = " Busy Template";
    static constexpr const char* kDownloadTemplate = " Download Template";
    static constexpr const char* kDownloadedTemplate = " Downloaded Template";
    static constexpr const char* kStatusBarTemplate = " Status Bar Template";
    // Kinds of a tile's buttons.
    static constexpr int32_t kActionKind = 0;
    static constexpr int32_t kDownloadKind = 2;

    // A tile's button: which tile it belongs to and what it does. Its whole
    // bounds take clicks, whatever its image looks like.
    class IndexedButton : public Button
    {
    public:
        IndexedButton(const std::string& name, bool toggle, int64_t tileIndex, int32_t buttonKind);
        int64_t index;
        int32_t kind;
    };

    // The controls made for one tile (null: the view has no such template).
    struct TileControls
    {
        IndexedButton* mAction = nullptr;
        Special::Spinner* mBusy = nullptr;
        IndexedButton* mDownload = nullptr;
        DeclarativeUI::SmartComponent* mDownloaded = nullptr;
        CircularStatusBar* mProgress = nullptr;
    };

    // "columns" (2) and "tile-height" (72). Without the store's browser the
    // view logs why and stays empty.
    static PurchasablePacksFilter* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    PurchasablePacksFilter(const std::string& name, SoundStoreController* store, int columns = 2,
                           int tileHeight = 72);
    ~PurchasablePacksFilter() override;

    // The list fills the view from now on (its current names at once).
    void Attach(PurchasablePacksController& list);
    void Detach();
    PurchasablePacksController* GetList() const { return mList; }
    const std::vector<std::string>& GetNames() const { return mNames; }
    PacksFilterLayout Layout() const;
    // The height the view's tiles take.
    int PreferredHeight() const { return Layout().HeightFor(static_cast<int>(mNames.size())); }

    // ---- what the store changes on single tiles, by pack name
    void RefreshDownloadButtons(const std::string& pack);
    void SetPackActionState(const std::string& pack, int32_t tileState);
    void SetPackProgress(const std::string& pack, float fraction);
    float GetPackProgress(const std::string& pack) const;
    void OnStoreDestroyed();

    // The slot "FilterBanks": the list narrows to packs whose name holds text.
    void FilterBanks(const std::string& text);

    // What a click at (x, y) does; the mouse handler's work.
    void ClickAt(int x, int y);
    // The tile under the mouse (its play mark shows), -1 none.
    void HoverAt(int x, int y);
    int GetHoveredTile() const { return mHovered; }

    // ---- IFilterItemView
    void Fill(const std::vector<std::string>& names) override;
    void UpdateItem(int index) override;
    std::string GetViewName() const override { return getName().toStdString(); }
    bool IsOnScreen() const override { return isShowing(); }

    // Finds the templates (and hides them).
    void UpdateAfterChildrenLoading() override;
    void resized() override;
    // A click on a tile's button.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnTileButtonClicked(const IndexedButton& button);
    // Null before the tile's controls are made.
    const TileControls* GetTileControls(int tile) const;
    // The clone takes the template's look; lengths scaled.
    static void CopyTemplateLook(const DeclarativeUI::SmartComponent& source, DeclarativeUI::SmartComponent& clone,
                                 float scale);
    static void CopyButtonTemplateLook(const Button& source, Button& clone, float scale);

    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    // Makes the tile's controls once and places them.
    void UpdateTileLayout(int index);
    void UpdateDownloadButtons(int tile);
    void ShowActionState(int tile, int32_t state);
    void ShowTileProgress(int tile, float fraction);
    void PaintTile(juce::Graphics& g, int index, const std::string& name);
    int FindTile(const std::string& pack) const;
    void RepaintTile(int index);

    SoundStoreController* mStore;
    PurchasablePacksController* mList = nullptr;
    int mColumns;
    int mTileHeight;
    std::vector<std::string> mNames;
    // Pack rows as last read; painting reads the database only for a pack not read yet.
    std::map<std::string, SoundStorePackInfo> mInfos;
    std::map<std::string, float> mProgress;
    int mHovered = -1;
    Button* mActionTemplate = nullptr;
    Special::Spinner* mBusyTemplate = nullptr;
    Button* mDownloadTemplate = nullptr;
    DeclarativeUI::SmartComponent* mDownloadedTemplate = nullptr;
    CircularStatusBar* mProgressTemplate = nullptr;
    std::vector<TileControls> mTileControls;
    std::vector<std::unique_ptr<juce::Component>> mOwnedControls;
    // Controls of tiles that went while one of them may be running its click.
    std::vector<std::unique_ptr<juce::Component>> mRetiredControls;
    bool mInClick = false;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
