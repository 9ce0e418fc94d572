#pragma once
// The editing panel of the selected envelope: a selector parameter picks the
// envelope, one parameter per envelope picks its panel (three kinds of
// editor), or switches it between an off and an on panel (MSEG) with an
// optional companion each.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

namespace Panels
{
// The parameter position whose value decides, for a change at position;
// -1 when the change decides nothing. Position 0 is the selector, whose
// index k selects envelope k - 1 and makes position k decide.
int32_t DecidingPosition(int32_t position, int32_t selectorIndex, int32_t selectedEnvelope, int32_t envelopeCount,
                         std::size_t paramCount);
}  // namespace Panels

// Shared reading and selection of both managers.
class PanelManagerBase : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    PanelManagerBase(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, int32_t envelopeCount);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    int32_t GetSelectedEnvelope() const { return mSelectedEnvelope; }

protected:
    static std::vector<uint32_t> ReadIds(xml_tools::Node* node, const std::string& name, SShared& shared);
    static void CheckCount(const std::vector<uint32_t>& ids, int32_t envelopeCount);
    // Applies the deciding parameter's id.
    virtual void Show(uint32_t decidingId) = 0;

    // Panels are the interface's: a panel removed from it is skipped.
    using Panel = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;
    static void OpenOrClose(const Panel& panel, bool open);

    std::vector<uint32_t> mIds;
    int32_t mEnvelopeCount = 0;
    int32_t mSelectedEnvelope = 0;
};

class EnvelopePanelManager : public PanelManagerBase
{
public:
    static constexpr std::size_t kPanelCount = 3;
    using PanelManagerBase::PanelManagerBase;
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    int32_t GetShownPanel() const { return mShownPanel; }

private:
    void Show(uint32_t decidingId) override;
    std::vector<Panel> mPanels;
    int32_t mShownPanel = 0;
};

class MsegPanelManager : public PanelManagerBase
{
public:
    static constexpr std::size_t kPanelCount = 2;
    using PanelManagerBase::PanelManagerBase;
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    bool IsOnShown() const { return mShownOn; }

private:
    void Show(uint32_t decidingId) override;
    std::vector<Panel> mPanels;
    std::vector<Panel> mCompanions;
    bool mShownOn = false;
};

}  // namespace Quarvin::JuceQuarvinLib
