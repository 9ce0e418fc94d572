#pragma once
// A velocity curve editor with a list button: the button's menu lists the
// factory and user profiles, loads one into the editor, deletes a user one
// (its cross at the right end of the entry) and saves the current curve
// under a new name through a dialog.

#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Button;
class OkCancelDialog;
class QuarvinDialog;
struct VelocityCurveMenu;

class VelocityCurvePopupItem : public DeclarativeUI::SmartComponent
{
public:
    VelocityCurvePopupItem(const std::string& name, bool isUser, bool isCurrent, VelocityCurveMenu* menu);

    void mouseDown(const juce::MouseEvent& event) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    bool IsUser() const { return mIsUser; }
    bool IsCurrent() const { return mIsCurrent; }
    bool IsHighlighted() const;

    juce::Colour mSelectedTextColour;
    juce::Colour mItemTextColour;
    juce::Colour mHoverColour;
    juce::Colour mBackgroundColour{0x00000000u};
    std::optional<juce::Font> mIconFont;

private:
    bool mIsUser;
    bool mIsCurrent;
    VelocityCurveMenu* mMenuState;
};

// One opening of the menu; it lives until the menu's last answer.
struct VelocityCurveMenu
{
    juce::PopupMenu menu;
    std::vector<std::unique_ptr<VelocityCurvePopupItem>> items;
    bool deleteRequested = false;
    int itemHeight = 52;
};

class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kDesignedItemHeight = 52;

    explicit BrowsableVelocityEditor(const std::string& name);
    ~BrowsableVelocityEditor() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    void ListVelocityCurveFiles();
    // False when nothing changed: a missing file, a point without
    // coordinates, or an error (logged).
    bool LoadProfile(int index);
    // The save dialog's OK: false keeps the dialog open.
    bool SaveVelocityCurveFile(QuarvinDialog& dialog);

    // The menu as it is shown; the answer comes through OnMenuResult.
    std::shared_ptr<VelocityCurveMenu> BuildMenu();
    void ShowMenu(const std::shared_ptr<VelocityCurveMenu>& state);
    void OnMenuResult(const std::shared_ptr<VelocityCurveMenu>& state, int result);
    void OpenSaveDialog();

    DeprecatedVelocityCurveEditor* GetCurveEditor() const { return mCurveEditor; }
    Button* GetListButton() const { return mListButton; }
    OkCancelDialog* GetSaveDialog() const { return mSaveDialog.get(); }
    const std::vector<std::string>& GetCurveNames() const { return mCurveNames; }
    const std::vector<bool>& GetUserFlags() const { return mIsUserCurve; }
    const std::string& GetCurrentCurveName() const { return mCurrentCurveName; }
    int GetCurrentCurveIndex() const { return mCurrentCurveIndex; }
    // Folders, for tests; by default the profile folders.
    void SetFolders(const std::string& factory, const std::string& user);
    std::string FactoryFolder() const;
    std::string UserFolder() const;

    juce::Colour mBrowserTextColour{0x00000000u};
    juce::Colour mBrowserHoverColour{0x00000000u};
    int mDesignedItemHeight = kDesignedItemHeight;

private:
    static void AddItems(VelocityCurveMenu& state);

    DeprecatedVelocityCurveEditor* mCurveEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<std::string> mCurveNames;
    std::vector<bool> mIsUserCurve;
    std::string mCurrentCurveName;
    int mCurrentCurveIndex = -1;
    float mItemHeightRatio = 1.0f;
    std::string mFactoryFolder;
    std::string mUserFolder;
    std::unique_ptr<OkCancelDialog> mSaveDialog;
};

}  // namespace Quarvin::JuceQuarvinLib
