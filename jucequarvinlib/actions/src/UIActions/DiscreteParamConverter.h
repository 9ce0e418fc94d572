#pragma once
// "discrete_param_converter": a discrete converter fed by one discrete
// parameter (any type) or two ("int_int": the first parameter's item picks
// the first int, the second's the second), with slots that set the
// parameter(s) by item.

#include "UIActions/DiscreteConverters.h"

#include "DeclarativeUI/IViewControlled.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class DiscreteParamConverter : public DeclarativeUI::IViewControlled, public DiscreteSignalConverter
{
public:
    static DiscreteParamConverter* Create(xml_tools::Node* element, const std::string& name, SShared& shared);

    DiscreteParamConverter(const std::string& name, EType type, std::vector<SChildInfo> children,
                           DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);

    // The item a value shows: value x items, truncated, clamped to the items.
    static int32_t ItemIndex(float value, int32_t items);
    // The value of an item: item / (items - 1), 0 for a single item.
    static float ItemValue(int32_t item, int32_t items);

    void ConvertFromParameters();
    void SetParamValue(int32_t item);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onAllGUILoaded() override;

private:
    // Reads the bound parameters, fills the entries they imply and checks
    // the counts; registers the parameter slots.
    void BindParameters();
    int32_t IndexOf(std::size_t binding);
    int32_t ItemsOf(std::size_t binding);
    template <typename F>
    void Guarded(const char* slotName, F&& body);

    bool mSignalOnParamChanged = true;
    // Set while SetParamValue writes: the controller tells the converter of
    // its own write at once, and a skin that lights its row from the output
    // would write again from inside the write.
    bool mWritingOwnValue = false;
};

}  // namespace Quarvin::JuceQuarvinLib
