#pragma once
// The sound store page ("soundstore"): the packs as tiles with their counts,
// prices, states and download rings, the current pack's information with
// its install button and progress, and the pack's presets, a click on one
// auditioning it. The page sits in a window of its own: showing it opens the
// store, hiding it closes it.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Store/SoundStoreController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class SoundStorePage : public DeclarativeUI::SmartComponent, public ISoundStoreView, private juce::Timer
{
public:
    // CException when the plug-in's browser is not the store's controller;
    // without a browser at all the page only says that the store is missing.
    static SoundStorePage* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    SoundStorePage(const std::string& name, SoundStoreController* store);
    ~SoundStorePage() override;

    void PaintSmartComponent(juce::Graphics& g) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent& event) override;
    // Showing opens the store, hiding (the page or the window holding it) closes it.
    void OnShowingChanged(bool showing) override;

    // What a click at (x, y) does; the mouse handler's work.
    void ClickAt(int x, int y);
    SoundStoreController* GetStore() const { return mStore; }
    const std::vector<std::string>& GetPackNames() const;

    // ---- the controller's view
    void SetCollectionTitle(const std::string& title) override;
    void SetPresetRows(const std::vector<StoreResultListRow>& rows) override;
    void SetPackProgress(const std::string& pack, float fraction) override;
    void SetPackActionState(const std::string& pack, int32_t tileState) override;
    void SetInfoProgress(float fraction) override;
    void ResetInfoProgress() override;
    void UpdateInfoCountAndPrice(int32_t packState) override;
    void SelectPresetByName(const std::string& name) override;
    void SelectFirstPreset() override;
    int GetSelectedRow() override { return mSelectedRow; }
    int GetHighlightedRow() override { return mHighlightedRow; }
    void HighlightRow(int row) override;
    void SelectRow(int row) override;
    void OnStoreDestroyed() override;
    void ClearSearchBar() override;
    void OnDownloadFailed(const std::string& pack) override;
    // The pack whose last download failed, shown under its install button.
    const std::string& GetFailedPack() const { return mFailedPack; }

    // The search field: typing narrows the tiles to the packs found, best first.
    juce::TextEditor& GetSearchField() { return mSearch; }

private:
    void PaintTile(juce::Graphics& g, int index, const std::string& name);
    void PaintInfo(juce::Graphics& g);
    void LoadRow(int row);
    // While the browser's set-up runs the store lists nothing: refreshed once it ends.
    void timerCallback() override;

    SoundStoreController* mStore;
    std::string mTitle = "COLLECTION";
    std::vector<StoreResultListRow> mRows;
    std::map<std::string, float> mProgress;
    float mInfoProgress = 0.0f;
    int mSelectedRow = -1;
    int mHighlightedRow = -1;
    bool mOpen = false;
    juce::TextEditor mSearch;
    std::string mFailedPack;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
