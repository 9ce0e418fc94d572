#pragma once
// Wraps one control and its label: while the control's sound design tip is
// shown, the control gets a border in the highlight colour (or draws the
// region itself, for a highlightable knob) and the label the highlight's text
// colour, toggle or open state; the container darkens its background while
// the tips button is hovered and reports whether it shows a tip
// ("HasHighlight"). While tips are edited, a small edit button adds or
// removes the region; it shows while the mouse is inside the container, which
// it follows through its descendants and, once inside, through the global
// mouse listener. It registers with the highlight overlay, which must be
// built first, and unregisters when it goes. Message thread only.

#include "UISpecial/Highlight/HighlightModel.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "UIActions/IViewControlledWithParamList.h"

#include "Widgets/Button.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Sliders
{
class Highlightable;
}

namespace Quarvin::JuceQuarvinLib::Special
{

class HighlightOverlay;

class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    enum Role : std::size_t
    {
        kOn,
        kEdit,
        kHover,
        kRegion,
        kRoleCount
    };
    enum class Method
    {
        kKnob,
        kBorder,
        kNone
    };
    enum class LabelMethod
    {
        kTextColour,
        kToggle,
        kOpenClose
    };
    struct Attributes
    {
        std::string comp;
        std::string label;
        juce::Colour colour{0xFFFFFF00u};
        Method method = Method::kKnob;
        LabelMethod labelMethod = LabelMethod::kTextColour;
        bool hoverOnly = false;
        // Edit button bounds in pixels; -1 takes the default.
        int editX = -1, editY = -1, editW = -1, editH = -1;
    };

    HighlightContainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                       Attributes attributes);
    ~HighlightContainer() override;

    // Throws CException for an unknown method, a missing role or overlay.
    static HighlightContainer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The colour, the methods, "hover-only", the edit button's bounds, and the
    // registration with the overlay (which must already be built).
    void SetSpecificAttributes(xml_tools::Node* node, const xml_tools::Node* style, const std::string& name,
                               SShared& shared);
    static const std::vector<std::string>& RoleNames();

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // Places the edit button (defaults 6, 6, 24, 34) once the container has a size.
    void SetEditButtonBounds(int x, int y, int w, int h);
    void UpdateEditButton();
    void UpdateBackground();
    void SetMouseInside(bool inside);
    bool IsMouseInside() const { return mMouseInside; }
    Button* GetEditButton() { return mEditButton.getComponent(); }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    const Attributes& GetAttributes() const { return mAttributes; }
    HighlightModel::Region GetRegion();
    HighlightModel::Switches GetSwitches();
    bool IsShown();
    void RemoveHighlight();

private:
    float RoleValue(Role role);
    void UpdateHighlightState();
    void SetEditButtonColours();
    juce::Colour LabelHighlightColour() const;
    void WriteRegion(HighlightModel::Region region);
    void ListenToDescendants(DeclarativeUI::SmartComponent& parent);
    bool OwnEvent(const juce::MouseEvent& event) const { return event.eventComponent == this; }
    // The event's position in this container's coordinates.
    juce::Point<int> PositionHere(const juce::MouseEvent& event) const;

    Attributes mAttributes;
    HighlightOverlay* mOverlay = nullptr;
    juce::Component::SafePointer<juce::Component> mOverlayAlive;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComp;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLabel;
    Sliders::Highlightable* mHighlightable = nullptr;
    // Owned here until it becomes a relative child, then by the child list.
    std::unique_ptr<Button> mOwnedEditButton;
    juce::Component::SafePointer<Button> mEditButton;
    bool mMouseInside = false;
    juce::Colour mCompNormalBorder{0x00FFFFFFu};
    juce::Colour mLabelNormalText{0x00FFFFFFu};
    bool mReported = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasHighlight;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
