#pragma once
// The text widget with which the user chooses the destination of a mapped
// parameter (a macro's destination entry, a mapped control): it shows the
// destination's name, and a click offers every destination the mapping
// allows, grouped by slot, with "-" (none) and "Assign" (touch a control).
// The mapping manager keeps it registered under its parameter and sets its
// text and signals when mappings change.

#include "DeclarativeUI/SmartComponent.h"
#include "Macros/IMappingHost.h"
#include "Macros/MappingTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::WrapperLib
{

class ParamMappingMgr;

// The menu a click opens, built apart from showing it. Menu id k + 1 is
// items[k]; -1 clears the destination, -2 starts an assignment.
struct SParamSelectorMenu
{
    struct SEntry
    {
        int id = 0;
        std::string text;
        bool ticked = false;
    };
    struct SSubmenu
    {
        std::string name;
        std::vector<SEntry> entries;
    };
    std::vector<SSubmenu> submenus;
    bool clearTicked = false;
    bool withAssign = false;
    std::vector<SSelectorItem> items;
};

class ParamSelector : public JuceQuarvinLib::DeclarativeUI::SmartComponent, public IMappedWidget
{
public:
    static constexpr int kMenuClear = -1;
    static constexpr int kMenuAssign = -2;

    struct SAttributes
    {
        bool mShowPopup = true;
        int32_t mMappingIndex = -1;
        int32_t mIndirection = 0;
        bool mShowPrefix = false;
        uint32_t mArrowColour = 0x00FFFFFFu;
        JuceQuarvinLib::DeclarativeUI::SmartComponent* mRootView = nullptr;
    };

    // The "param-selector" element. Throws CException when the build's root
    // is not the editor's view, or for an attribute its reader refuses.
    static JuceQuarvinLib::DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name,
                                                                 ParamMappingMgr& manager,
                                                                 JuceQuarvinLib::SShared& shared);

    ParamSelector(const std::string& name, ParamMappingMgr& manager, const std::string& paramName,
                  const SAttributes& attributes);
    ~ParamSelector() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateLayout() override;

    // IMappedWidget: the manager's updates.
    void SetMappingText(const std::string& text) override;
    void RepaintMapping() override;
    void EmitBool(const char* signal, bool value) override;
    void EmitInt(const char* signal, int32_t value) override;
    void EnableClicks(bool enabled) override;

    // A click's handling before any menu: ends an assignment, opens the
    // macro panel for a macro's selector; true when the menu is to be shown.
    bool HandleClick();
    SParamSelectorMenu BuildMenu();
    // The menu's answer (0: dismissed).
    void ApplyMenuResult(int result, const SParamSelectorMenu& menu);
    void Reset();

    const SAttributes& GetAttributes() const { return mAttributes; }
    const std::string& GetParamName() const { return mParamName; }
    bool IsRegistered() const { return mRegistered; }
    bool IsClickableAsLoaded() const { return mClickEnabled; }
    const juce::Path& GetArrowPath() const { return mArrow; }

private:
    struct SSignals;

    // The bound parameter's id in slot 0 (false when slot 0 has none).
    bool FindParam(uint32_t& id) const;
    void StartAssignment(uint32_t param, bool paramExists);
    void ShowText(const std::string& text);

    ParamMappingMgr& mManager;
    std::string mParamName;
    SAttributes mAttributes;
    bool mRegistered = false;
    // The click opened the macro panel: the base click behaviour runs.
    bool mMacroShortcut = false;
    juce::Path mArrow;
    std::unique_ptr<SSignals> mSignals;
};

} // namespace Quarvin::WrapperLib
