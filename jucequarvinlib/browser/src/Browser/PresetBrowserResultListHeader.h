#pragma once
// The column header above the browser's result list: NAME, TYPE and a
// third column showing the designer or the bank, a favourites toggle that
// keeps favourites only, a featured toggle, and the two count texts.

#include "UIControls/Lists/ResultListHeader.h"

#include <boost/signals2/signal.hpp>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class PresetBrowserResultListHeader : public Controls::ResultListHeader
{
public:
    class IListener : public ResultListHeader::IListener
    {
    public:
        virtual void OnFavoritesOnlyToggled(bool on, bool byUser) = 0;
        virtual void OnFeaturedToggled(bool on, bool byUser) = 0;
    };

    PresetBrowserResultListHeader(const std::string& name, const Controls::SResultListInfos& style, bool twoColumns,
                                  bool effectProduct = false);
    ~PresetBrowserResultListHeader() override;

    // "presetbrowserresultlistheader": the result-list style and "display-only-two-columns".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException when the favourites or the featured button is missing.
    void UpdateAfterChildrenLoading() override;
    // Throws when the interface has no "MessagePopup".
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // "NumSelectedText" and "NumSelectedShowResultsText" for that many results.
    void SetResultCount(const std::string& countText, size_t resultCount);
    Button* GetFavoritesButton() const { return mFavorites; }
    Button* GetFeaturedButton() const { return mFeatured; }
    Button* GetRandomButton() const { return mRandom; }
    bool IsTwoColumns() const { return mTwoColumns; }
    // Tells the listeners of the header's own interface.
    void NotifyFavorites(bool on, bool byUser);
    void NotifyFeatured(bool on, bool byUser);
    void NotifyColumnChoice(size_t column, int choice) { NotifyChoiceChanged(column, choice); }

private:
    bool mTwoColumns;
    Button* mFavorites = nullptr;
    Button* mFeatured = nullptr;
    Button* mRandom = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    boost::signals2::signal<void(const std::string&)> mNumSelectedText;
    boost::signals2::signal<void(const std::string&)> mNumSelectedShowResultsText;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
