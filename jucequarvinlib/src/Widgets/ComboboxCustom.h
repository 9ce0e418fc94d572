#pragma once
// A combobox whose list is a panel defined at the root of the interface: one
// button per value ("<panel>_Item<n>") and an optional close button
// ("<panel>_Close"). A click opens the panel next to the combobox; a click on
// an item writes its value and closes the panel after a short delay.

#include "Widgets/Combobox.h"

namespace Quarvin::JuceQuarvinLib
{

class Button;

class ComboboxCustom : public Combobox, public DeclarativeUI::ISmartComponentListener, private juce::Timer
{
public:
    static constexpr int kPlacementNone = 128;

    // Where the panel goes: explicit coordinates, or a placement code.
    struct SPanelPlacement
    {
        float x = -1.0f;
        float y = -1.0f;
        bool relative = false;
        int placement = kPlacementNone;
        int margin = 0;
    };

    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                   DeclarativeUI::SmartComponent* panel, const SPanelPlacement& placement, bool movePanel);
    ~ComboboxCustom() override;

    // The XML factory of "combobox-custom".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The code of a placement text ("BOC", "TO", "C"...); throws CException.
    static int ParsePlacement(const std::string& text);
    // The panel's top-left corner in its parent for a combobox at combo (in
    // the same coordinates); throws CException when it does not fit.
    static juce::Point<float> PlacePanel(const SPanelPlacement& placement, bool movePanel,
                                         juce::Rectangle<int> combo, int panelWidth, int panelHeight,
                                         int parentWidth, int parentHeight, const std::string& name);

    void OpenCustomComponent();
    virtual void CloseCustomComponent();
    void BuildItems();
    void UpdateItems();
    bool IsOpen() const { return mOpen; }
    DeclarativeUI::SmartComponent* GetPanel() const { return mPanel; }
    Button* GetItem(int index) const;
    Button* GetCloseButton() const { return mCloseButton; }
    // The panel's position as fractions of its parent's size.
    juce::Point<float> GetPanelFraction() const { return {mX, mY}; }

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    void Init();
    void timerCallback() override;
    void ChooseItem(int index);
    void MovePanel();

    DeclarativeUI::SmartComponent* mPanel;
    std::string mPanelName;
    std::string mPanelText;
    float mX;
    float mY;
    bool mRelative;
    bool mMovePanel;
    int mPlacement;
    int mMargin;
    bool mOpen = false;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    std::vector<Button*> mItems;
    Button* mCloseButton = nullptr;
    int mCloseDelay = 300;
};

}  // namespace Quarvin::JuceQuarvinLib
