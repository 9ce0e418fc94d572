/*
 * Builds the header row above a preset list: column labels, the favourites and featured toggles,
 * and the texts that show the result count. The constructor sets up the columns,
 * UpdateAfterChildrenLoading finds the buttons by name and listens to them, and
 * InitAfterAllGUILoaded then finds the popup and lays everything out. A click on a toggle goes
 * through onSmartComponentClicked to the header's listeners, while other clicks stay with the base
 * class. The header does no filtering itself.
 */
#include "Browser/PresetBrowserResultListHeader.h"

#include "Browser/BrowserLook.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

PresetBrowserResultListHeader::PresetBrowserResultListHeader(const std::string& name,
                                                             const Controls::SResultListInfos& style, bool twoColumns,
                                                             bool effectProduct)
    : ResultListHeader(name, style), mTwoColumns(twoColumns)
{
    RegisterSignal("NumSelectedText", DeclarativeUI::e_void_string, &mNumSelectedText);
    RegisterSignal("NumSelectedShowResultsText", DeclarativeUI::e_void_string, &mNumSelectedShowResultsText);
    struct ColumnLook
    {
        std::vector<std::string> labels;
        float width;
        float zone;
    };
    // The widths equal those of PresetBrowserResultList in its two- and three-column modes, which
    // keeps each label above its column. A width changed in one place has to be changed in the
    // other. The indents differ slightly, for instance 0.067 here against 0.07 there.
    std::vector<ColumnLook> looks;
    if (twoColumns)
        looks = {{{"NAME"}, 0.61f, 0.07f}, {{"TYPE"}, 0.35f, 0.f}};
    else
        looks = {{{"NAME"}, 0.36f, 0.067f},
                 {{"TYPE"}, 0.30f, 0.021f},
                 {effectProduct ? std::vector<std::string>{"DESIGNER"} : std::vector<std::string>{"DESIGNER", "BANK"},
                  0.30f, 0.046f}};
    for (const ColumnLook& look : looks)
    {
        Controls::SResultListColumn column;
        column.choices = look.labels;
        // The first label is the one shown at the start, so each column needs at least one.
        column.choiceText = look.labels.front();
        column.widthRatio = look.width;
        column.indentRatio = look.zone;
        column.justification = juce::Justification::centredLeft;
        mColumns.push_back(column);
    }
}

PresetBrowserResultListHeader::~PresetBrowserResultListHeader()
{
    // Connections and button listeners both lead back to this object and are released before its
    // members go. The buttons are tested for null because they are set only in
    // UpdateAfterChildrenLoading.
    DisconnectAllIncoming();
    for (Button* button : {mFavorites, mFeatured})
        if (button != nullptr)
            button->RemoveListener(this);
}

DeclarativeUI::SmartComponent* PresetBrowserResultListHeader::Create(xml_tools::Node* node, const std::string& name,
                                                                     SShared& shared)
{
    Controls::SResultListInfos style;
    Controls::ReadResultListStyle(style, node, name, shared);
    const xml_tools::Node* predefined = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const std::string two =
        UIBuilderUtils::GetAttributeString("display-only-two-columns", node, predefined, "0", shared);
    return new PresetBrowserResultListHeader(name, style, two == "1" || two == "true");
}

// The children are found by the header's own name plus a suffix: a header named "Results" needs
// "Results Favorites Button" and "Results Featured Button". Renaming the header in the layout
// therefore means renaming its buttons. Either one missing throws.
void PresetBrowserResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    mFavorites = dynamic_cast<Button*>(FindChild(name + " Favorites Button", true));
    if (mFavorites == nullptr)
        throw CException("PRL component is missing : PRL Header Favorites Button", __FILE__, __LINE__);
    mFavorites->AddListener(this);
    mFeatured = dynamic_cast<Button*>(FindChild(name + " Featured Button", true));
    if (mFeatured == nullptr)
        throw CException("PRL component is missing : PRL Header Featured Button", __FILE__, __LINE__);
    mFeatured->AddListener(this);
    // Unlike the other two, this button is optional: if it is not found the pointer is null, and
    // no listener is added.
    mRandom = dynamic_cast<Button*>(FindChild(name + " Random", true));
}

void PresetBrowserResultListHeader::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    ResultListHeader::InitAfterAllGUILoaded(root);
    // A null root is handled like a missing popup: both end in the exception below.
    mMessagePopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
    if (mMessagePopup == nullptr)
        throw CException("Mandatory component MessagePopup not found", __FILE__, __LINE__);
    // Both toggles are known by now, so this pass can place them.
    UpdateLayout();
}

void PresetBrowserResultListHeader::UpdateLayout()
{
    // The base class goes first, because the positions below are derived from the column values in
    // mColumns.
    ResultListHeader::UpdateLayout();
    if (mColumns.empty())
        return;
    const auto& first = mColumns[0];
    const int margin = static_cast<int>(static_cast<float>(getWidth()) * mHorizontalMargin);
    // Over the list's hearts and featured marks.
    if (mFavorites != nullptr)
        mFavorites->setTopLeftPosition(margin + (first.textX - first.x) / 2 - mFavorites->getWidth() / 2,
                                       mFavorites->getY());
    // Centred 40 scaled pixels left of the first column's right edge, the offset the list uses for
    // its featured mark. With a margin of 10, a column width of 300, a button 20 wide and a scale
    // of 1, the left edge is 260 and the middle 270.
    if (mFeatured != nullptr)
        mFeatured->setTopLeftPosition(margin + first.width - mFeatured->getWidth() / 2 -
                                          static_cast<int>(40.f * GetGlobalScale()),
                                      mFeatured->getY());
}

void PresetBrowserResultListHeader::NotifyFavorites(bool on, bool byUser)
{
    // Iterates over a copy, so a listener may add or remove listeners during the call without
    // invalidating the loop. Those that implement only the base interface are passed over.
    const auto listeners = mListeners;
    for (ResultListHeader::IListener* listener : listeners)
        if (auto* own = dynamic_cast<IListener*>(listener))
            own->OnFavoritesOnlyToggled(on, byUser);
}

void PresetBrowserResultListHeader::NotifyFeatured(bool on, bool byUser)
{
    const auto listeners = mListeners;
    for (ResultListHeader::IListener* listener : listeners)
        if (auto* own = dynamic_cast<IListener*>(listener))
            own->OnFeaturedToggled(on, byUser);
}

// The null tests matter because mFavorites and mFeatured can themselves be null, and a null
// component would otherwise match them. The new state is read from the button itself, and byUser
// is true since a click led here.
void PresetBrowserResultListHeader::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                            const juce::MouseEvent& event)
{
    Guarded("PresetBrowserResultListHeader click", [&] {
        if (component != nullptr && component == mFavorites)
            NotifyFavorites(mFavorites->GetToggleState(), true);
        else if (component != nullptr && component == mFeatured)
            NotifyFeatured(mFeatured->GetToggleState(), true);
        else
            ResultListHeader::onSmartComponentClicked(component, event);
    });
}

// The count text is passed on as the caller worded it, while the second text is built from the
// number: 42 gives "Show results (42)". The two are not checked against each other.
void PresetBrowserResultListHeader::SetResultCount(const std::string& countText, size_t resultCount)
{
    mNumSelectedText(countText);
    mNumSelectedShowResultsText("Show results (" + std::to_string(resultCount) + ")");
    repaint();
}

} // namespace Quarvin::JuceQuarvinLib::Browser
