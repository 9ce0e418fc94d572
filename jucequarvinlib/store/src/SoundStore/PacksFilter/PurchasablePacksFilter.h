#pragma once
// The tiles of one of the store's pack lists ("purchasablepacksfilter"):
// each tile shows the pack's icon, name, preset count and prices (the old
// one struck out while on offer), and carries its own controls: an action
// button, a download button that becomes a "downloaded" mark once the pack
// is installed, a progress ring while it downloads, and a play mark while
// the mouse is over it. A click on a tile chooses the pack; the download
// button installs it. The store page attaches the view to its list.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/FilterControllers.h"
#include "SoundStore/Model/StorePageLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class PurchasablePacksController;
class SoundStoreController;
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class PurchasablePacksFilter : public DeclarativeUI::SmartComponent, public IFilterItemView
{
public:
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

    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void PaintTile(juce::Graphics& g, int index, const std::string& name);
    int FindTile(const std::string& pack) const;
    void RepaintTile(int index);

    SoundStoreController* mStore;
    PurchasablePacksController* mList = nullptr;
    int mColumns;
    int mTileHeight;
    std::vector<std::string> mNames;
    std::map<std::string, float> mProgress;
    int mHovered = -1;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
