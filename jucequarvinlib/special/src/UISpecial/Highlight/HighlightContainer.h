#pragma once
// Wraps one control and its label: while the control's sound design tip is
// shown, the control gets a border in the highlight colour and the label the
// highlight's text colour; the container darkens its background while the
// tips button is hovered and reports whether it shows a tip ("HasHighlight").
// It registers with the highlight overlay, which must be built first, and
// unregisters when it goes. Message thread only.

#include "UISpecial/Highlight/HighlightModel.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "UIActions/IViewControlledWithParamList.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class HighlightOverlay;

class HighlightContainer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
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
    };

    HighlightContainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                       Attributes attributes, HighlightOverlay& overlay);
    ~HighlightContainer() override;

    // Throws CException for an unknown method, a missing role or overlay.
    static HighlightContainer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static const std::vector<std::string>& RoleNames();

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    const Attributes& GetAttributes() const { return mAttributes; }
    HighlightModel::Region GetRegion();
    HighlightModel::Switches GetSwitches();
    bool IsShown();
    void RemoveHighlight();

private:
    float RoleValue(Role role);
    void UpdateBackground();
    void UpdateHighlightState();

    Attributes mAttributes;
    HighlightOverlay* mOverlay;
    juce::Component::SafePointer<juce::Component> mOverlayAlive;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComp;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLabel;
    juce::Colour mCompNormalBorder{0x00FFFFFFu};
    juce::Colour mLabelNormalText{0x00FFFFFFu};
    bool mReported = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasHighlight;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
