#pragma once
// One envelope page out of up to four, chosen by a discrete tab parameter;
// with a sync switch the third tab shows page 2 (free) or page 3 (synced).

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class EnvelopeTabbedGroup : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kMaxPages = 4;
    static constexpr int32_t kSyncedTab = 2;

    EnvelopeTabbedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, bool hasSync);

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void AddPage(DeclarativeUI::SmartComponent* page);
    int32_t GetShownTab() const { return mShownTab; }

private:
    // Pages the group does not have are skipped.
    void OpenPage(std::size_t page, bool open);

    std::vector<uint32_t> mIds;
    // The interface's pages: one removed from it is skipped.
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mPages;
    int32_t mShownTab = 0;
    bool mSyncOn = false;
    bool mHasSync = true;
};

}  // namespace Quarvin::JuceQuarvinLib
