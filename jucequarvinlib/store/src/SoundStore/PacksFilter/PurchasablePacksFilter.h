#pragma once
// The tiles of one of the store's pack lists ("purchasablepacksfilter"): a
// filter view whose items are the packs of the list it is bound to. Every
// tile carries the item drawables the XML declares for the view; those
// named "Sound Bank Name", "Sound Bank Count", "Sound Bank Price 1",
// "Sound Bank Price 2", "Sound Bank Price Strikethrough" (a line),
// "Sound Bank Baseline", "Sound Bank Icon" (an image) and "Sound Bank Play"
// show the pack's catalogue row (the old price struck out while on offer)
// and, while the mouse is over the tile, the play mark. Each tile also gets
// its own controls, clones of hidden children of the view (its name
// followed by " Action Template", " Busy Template", " Download Template",
// " Downloaded Template", " Status Bar Template") placed in the tile where
// the template sits in the view: an action button, a busy spinner, a
// download button that becomes a "downloaded" mark once the pack is
// installed, and a progress ring while it downloads. A click on a tile
// chooses the pack; the download button installs it.

#include "Browser/SmartFilledComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Store/StoreTables.h"
#include "Widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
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

class PurchasablePacksFilter : public Browser::SmartFilledComponent
{
public:
    static constexpr const char* kActionTemplate = " Action Template";
    static constexpr const char* kBusyTemplate = " Busy Template";
    static constexpr const char* kDownloadTemplate = " Download Template";
    static constexpr const char* kDownloadedTemplate = " Downloaded Template";
    static constexpr const char* kStatusBarTemplate = " Status Bar Template";
    // The item drawables a tile fills.
    static constexpr const char* kNameDrawable = "Sound Bank Name";
    static constexpr const char* kCountDrawable = "Sound Bank Count";
    static constexpr const char* kPrice1Drawable = "Sound Bank Price 1";
    static constexpr const char* kPrice2Drawable = "Sound Bank Price 2";
    static constexpr const char* kStrikeDrawable = "Sound Bank Price Strikethrough";
    static constexpr const char* kBaselineDrawable = "Sound Bank Baseline";
    static constexpr const char* kIconDrawable = "Sound Bank Icon";
    static constexpr const char* kPlayDrawable = "Sound Bank Play";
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

    // The tiles of a view made in code: two 72-pixel tiles a row, 8 apart.
    static Browser::SmartFilledAttributes DefaultAttributes();
    // The filter view's attributes ("item-h" required). Without the store's
    // browser the view logs why and stays empty.
    static PurchasablePacksFilter* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    PurchasablePacksFilter(const std::string& name, SoundStoreController* store,
                           const Browser::SmartFilledAttributes& attributes = DefaultAttributes());
    ~PurchasablePacksFilter() override;

    // The list fills the view from now on (its current names at once).
    void Attach(PurchasablePacksController& list);
    void Detach();
    PurchasablePacksController* GetList() const;
    // The height the view's tiles take.
    int PreferredHeight() const;
    // Where tile index lies in the view; empty past the shown tiles.
    juce::Rectangle<int> GetTileBounds(int index) const;

    // ---- what the store changes on single tiles, by pack name
    void RefreshDownloadButtons(const std::string& pack);
    void SetPackActionState(const std::string& pack, int32_t tileState);
    void SetPackProgress(const std::string& pack, float fraction);
    void OnStoreDestroyed();

    // The slot "FilterBanks": the list narrows to packs whose name holds text.
    void FilterBanks(const std::string& text);

    // A click at (x, y) as the mouse would give it: a tile's control, else the tile.
    void ClickAt(int x, int y);
    void OnTileButtonClicked(const IndexedButton& button);
    // Null before the tile's controls are made.
    const TileControls* GetTileControls(int tile) const;
    // The clone takes the template's look; lengths scaled.
    static void CopyTemplateLook(const DeclarativeUI::SmartComponent& source, DeclarativeUI::SmartComponent& clone,
                                 float scale);
    static void CopyButtonTemplateLook(const Button& source, Button& clone, float scale);

    // The pack's catalogue row for this browser's instrument, its tile state read.
    SoundStorePackInfo ReadPackInfo(const std::string& name) const;
    // Writes a pack's row into the tile's drawables.
    void FillTile(Browser::EditableButton& tile, const std::string& name, bool selected);
    void ShowPrices(Browser::EditableButton& tile, const SoundStorePackInfo& pack, bool installed);
    // The play mark shows while the mouse is over the tile.
    void OnTileMouseEnter(Browser::EditableButton& tile);
    void OnTileMouseExit(Browser::EditableButton& tile);
    // The store hid under the pointer: no tile hears it leave.
    void HidePlayMarks();
    // Makes the tile's controls once and places them.
    void UpdateTileLayout(int index);

    // ---- the filter view
    // Finds the templates (and hides them); the item drawables go to the tiles.
    void UpdateAfterChildrenLoading() override;
    void SetUpItem(Browser::EditableButton& item, const std::string& name, bool selected, bool matching) override;
    void LayoutItem(size_t index) override;
    // A tile click chooses its pack (and only it).
    void AddOrRemoveName(bool add, const std::string& name, bool multiple, bool notify) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void ShowPlayMark(Browser::EditableButton& tile, bool shown);
    void UpdateDownloadButtons(int tile);
    // With the pack's id and installed state already known.
    void UpdateDownloadButtons(int tile, int32_t id, bool installed);
    void ShowActionState(int tile, int32_t state, const std::string& name, bool refreshPrices);
    int FindTile(const std::string& pack) const;
    void PlaceStrikeLine(Browser::EditableButton& tile);
    void RepaintTile(int index);

    SoundStoreController* mStore;
    juce::Colour mPriceColour;
    juce::Colour mBaselineColour{0x00FFFFFFu};
    Button* mActionTemplate = nullptr;
    Special::Spinner* mBusyTemplate = nullptr;
    Button* mDownloadTemplate = nullptr;
    DeclarativeUI::SmartComponent* mDownloadedTemplate = nullptr;
    CircularStatusBar* mProgressTemplate = nullptr;
    // By tile index; tiles live as long as the view, and so do their controls.
    std::vector<TileControls> mTileControls;
    // The struck old price's width, by tile, while the tile shows one.
    std::map<const Browser::EditableButton*, int> mStruckWidths;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
