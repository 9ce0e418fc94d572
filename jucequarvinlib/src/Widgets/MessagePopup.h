#pragma once
// The message box of the interface: a popup with a title, a message it
// grows to fit, up to three buttons with callbacks and an optional checkbox.
// Code finds it by name, resets it, fills it in and opens it.

#include "Widgets/TopLevel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Button;

class MessagePopup : public ATopLevelComponent
{
public:
    using Callback = std::function<bool()>;

    explicit MessagePopup(const std::string& name);
    ~MessagePopup() override;

    // The XML factory of "message-popup".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    // Keeps the rest height up to date, except while the popup fits itself.
    void UpdateLayout() override;
    // A lone button opens in the middle; two or three keep their places.
    void OpenComponent(const std::string& text) override;
    void Reset();
    void SetTitle(const std::string& text);
    void SetMessage(const std::string& text);
    // An index above 2 throws std::out_of_range. An empty callback counts as
    // one that returns true.
    void SetButton(unsigned index, const std::string& text, Callback callback, bool visible, bool closeOnClick);
    Button* GetButton(unsigned index) const;
    void SetCheckbox(const std::string& text, Callback callback, const std::vector<int>& buttonIndices, bool ticked);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // The message height for a text height: 15 % of the rest of the popup above it.
    static int MessageHeight(int restHeight, float textHeight);
    int GetRestHeight() const { return mRestHeight; }
    bool mKeepOpenOnOtherClicks = false;
    // Counts the resets: a callback that sets the popup up again keeps it open.
    uint32_t mResetCount = 0;

private:
    struct PopupButton
    {
        Button* button = nullptr;
        Callback callback;
        bool closeOnClick = true;
    };
    void FitToMessage(const std::string& text);
    void PlaceButtons();
    // Runs a caller's callback; what it throws is logged, not passed to JUCE.
    void RunCallback(const Callback& callback, const char* what) const;

    std::string mNamePrefix;
    Button* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<PopupButton, 3> mButtons{};
    // Each button's centre as a fraction of the popup's width, as laid out.
    std::array<float, 3> mButtonCentres{};
    Button* mCheckboxBox = nullptr;
    DeclarativeUI::SmartComponent* mCheckboxText = nullptr;
    Callback mCheckboxCallback;
    std::vector<int> mCheckboxButtons;
    bool mCheckboxUsed = false;
    int mRestHeight = 0;
    bool mLayoutInProgress = false;
};

}  // namespace Quarvin::JuceQuarvinLib
