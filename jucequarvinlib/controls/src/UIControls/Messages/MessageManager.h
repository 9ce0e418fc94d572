#pragma once
// The message area: a notification line laid over its parent (a long text
// takes a second row) and a speech-bubble popup beside the hovered widget.
// The controlled variant also asks the engine for a description of the
// hovered parameter: it writes the parameter's id into a request parameter
// and shows the text that comes back in an answer parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "UIControls/Messages/TooltipComponent.h"
#include "UIControls/Messages/TooltipText.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::MultiTimer
{
public:
    enum ETimer : int
    {
        kRequestTimer = 0,
        kHoldTimer = 1,
    };
    // Period of the description request while a parameter widget is hovered.
    static constexpr int kRequestPeriodMs = 20;

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    void parentHierarchyChanged() override;
    // Finishes the line and the popup from the area's own look; throws
    // CException when the parent is not a smart component.
    void UpdateAfterChildrenLoading() override;

    // Shows a text on the line unless a held message is on display.
    virtual void ShowMessage(const std::string& text);
    // Shows a text and holds it for that time against other texts and hides.
    void ShowMessageFor(const std::string& text, int milliseconds);
    // Shows a text whatever is held.
    void ShowNotification(const std::string& text);
    // Shows one entry of the list in the popup: the highlighted one, else the first.
    virtual void ShowPopup(const std::vector<DeclarativeUI::STooltipEntry>& entries);
    // Points the popup at a widget and starts its delay.
    void AnchorPopup(DeclarativeUI::SmartComponent* widget);
    void HideMessage();

    void timerCallback(int timerId) override;

    bool IsHolding() const { return isTimerRunning(kHoldTimer); }
    TooltipText::EShowDescription GetShowDescription() const { return mShowDescription; }
    void SetShowDescription(int mode) { mShowDescription = TooltipText::ShowDescriptionFromInt(mode); }
    bool IsPopupActive() const { return mPopupActive; }
    bool IsTextPopupActive() const { return mTextPopupActive; }
    void SetPopupAllowed(bool allowed) { mPopupAllowed = allowed; }
    juce::Colour GetPopupTextColour() const { return mPopupTextColour; }

    DeclarativeUI::SmartComponent& GetNotificationLine() { return *mLine; }
    TooltipComponent& GetPopup() { return *mPopup; }
    // Reads the area's own attributes (after the smart-component ones).
    void ReadAttributes(xml_tools::Node* node, SShared& shared);

protected:
    void SetNotificationText(const std::string& text);
    void HideLineAndPopup();
    void HidePopup();
    float LineFontHeight() const;
    DeclarativeUI::SmartComponent* GetAttachedParent() const { return mParent; }

private:
    void Attach();
    // Whether the line shows its whole text, every row of it, uncut.
    bool LineHoldsWholeText() const;

    std::unique_ptr<DeclarativeUI::SmartComponent> mLine;
    std::unique_ptr<TooltipComponent> mPopup;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    float mRelativeFontHeight = 0.0f;
    TooltipText::EShowDescription mShowDescription = TooltipText::EShowDescription::kNamesWithValues;
    bool mPopupActive = true;
    bool mTextPopupActive = false;
    bool mPopupAllowed = false;
    juce::Colour mPopupBackgroundColour{0xFF000000u};
    juce::Colour mPopupTextColour;
    bool mPopupTextColourGiven = false;
};

class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    MessageManagerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds);
    ~MessageManagerControlled() override;

    // The plain area without a "multiple_params" child, else the controlled one.
    static MessageManager* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void ShowMessage(const std::string& text) override;
    void ShowPopup(const std::vector<DeclarativeUI::STooltipEntry>& entries) override;
    void timerCallback(int timerId) override;
    // Reacts to the answer parameter only.
    void UpdateViewFromModel(uint32_t paramId) override;

    // A widget's parameter becomes the one described; none ends the request.
    void SetHoveredParameter(DeclarativeUI::IViewControlled* widget);

    const std::string& GetDescription() const { return mDescription; }
    uint32_t GetHoveredParamId() const { return mHoveredParamId; }
    // Requests for the hovered control's description sent so far (three at most).
    int GetRequestsSent() const { return mRequestsSent; }

private:
    static uint32_t MainParamId(DeclarativeUI::IViewControlled& widget);
    // What the request parameter is given for a parameter, and what an
    // answer that names its request names.
    static float RequestFor(uint32_t paramId);
    void RefreshRawValue();
    // A hovered control with a hint sends the line both the hint and its
    // name with its value, each refreshed: the hint stands until the value
    // moves under the pointer, then the value does.
    bool TakesLine(const std::string& text);

    DeclarativeUI::IViewControlled* mHovered = nullptr;
    uint32_t mHoveredParamId = kNoParam;
    std::string mNameText;
    std::string mDescription;
    std::string mRawValueText;
    std::string mParamNameText;
    // The hovered widget's own line, which an answer ending in "@" completes.
    std::string mWidgetLine;
    // The hovered control's value line as it came first, and whether the
    // value has moved since.
    std::string mValueLineAtHover;
    bool mValueMoved = false;
    // Requests sent for the hovered control. An answer that names its
    // request is taken for the hovered control only; one from an engine
    // that names none is taken from the third request on, as before it may
    // still be the previous control's (it waits for a block and the drain).
    static constexpr int kRequestsBeforeAnswers = 3;
    int mRequestsSent = 0;
    // The last answer ending in "@", without it: the line completes the
    // description at once, and the bubble still shows the engine's own words.
    std::string mBubbleText;
};

}  // namespace Quarvin::JuceQuarvinLib
